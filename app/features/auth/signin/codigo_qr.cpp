#include "features/auth/signin/codigo_qr.h"

#include "core/log.h"

#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QPainterPath>

#include <exception>

namespace tolvan {
namespace {

// Quiet zone around the code, in modules (the standard asks for four).
constexpr int kZonaLibre = 4;

}  // namespace

CodigoQr::CodigoQr(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vincular.qr"));
    setAccessibleName(QStringLiteral("Código QR de vinculación"));
    setFixedSize(sizeHint());
}

void CodigoQr::setTexto(const QString& text) {
    texto_ = text;
    ancho_ = 0;
    celdas_.clear();
    if (!text.isEmpty()) {
        try {
            ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
            writer.setMargin(0);
            writer.setEccLevel(4);  // M: 15 % of the code may be lost
            const ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 0);
            ancho_ = matrix.width();
            celdas_.resize(static_cast<size_t>(ancho_) * static_cast<size_t>(matrix.height()));
            for (int y = 0; y < matrix.height(); ++y) {
                for (int x = 0; x < ancho_; ++x) celdas_[static_cast<size_t>(y * ancho_ + x)] = matrix.get(x, y);
            }
        } catch (const std::exception& e) {
            logLine("auth", std::string("no se pudo dibujar el código QR: ") + e.what());
            ancho_ = 0;
            celdas_.clear();
        }
    }
    update();
}

void CodigoQr::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(card, Qt::white);
    if (ancho_ <= 0) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    const int total = ancho_ + 2 * kZonaLibre;
    const double modulo = static_cast<double>(kLado) / total;
    const double origen = kMargen + kZonaLibre * modulo;
    const int alto = static_cast<int>(celdas_.size()) / ancho_;
    for (int y = 0; y < alto; ++y) {
        for (int x = 0; x < ancho_; ++x) {
            if (!celdas_[static_cast<size_t>(y * ancho_ + x)]) continue;
            // Whole-pixel edges, so that neighbouring modules leave no seams.
            const QPointF a(origen + x * modulo, origen + y * modulo);
            const QPointF b(origen + (x + 1) * modulo, origen + (y + 1) * modulo);
            p.fillRect(QRectF(a, b).toAlignedRect(), Qt::black);
        }
    }
}

}  // namespace tolvan
