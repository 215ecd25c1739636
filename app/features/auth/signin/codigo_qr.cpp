/*
 * Encodes a text as a grid of QR modules and paints it on a white card, using an encoder loaded
 * from a separate library on first use. setTexto drops the old grid before encoding and stores a
 * new one only on success. A width of zero therefore stands for an empty text, a missing encoder
 * or a failed encoding, and paintEvent then draws just the card.
 */
#include "features/auth/signin/codigo_qr.h"

#include "core/carpeta_de_partes.h"
#include "core/log.h"
#include "features/auth/signin/parte_qr.h"

#include <QDir>
#include <QLibrary>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {
namespace {

// Quiet zone around the code, in modules (the standard asks for four).
constexpr int kZonaLibre = 4;

// The encoder of the QR part, loaded once; nullptr (logged) when the part is missing.
FabricaDeQr::Codificar codificadorDeLaParte() {
    static bool intentado = false;
    static FabricaDeQr fabrica;
    if (!intentado) {
        // Set before the attempt, so a failed load is neither repeated nor logged again.
        intentado = true;
        // Destroying a QLibrary does not unload the library, so the function pointer kept in
        // fabrica stays valid after lib goes away.
        QLibrary lib(QDir(carpetaDePartes()).filePath(QStringLiteral("tolvan_parte_qr")));
        auto iniciar = lib.load() ? reinterpret_cast<tolvan_qr_iniciar_fn>(lib.resolve("tolvan_qr_iniciar")) : nullptr;
        if (!iniciar || iniciar(&fabrica) != 0) {
            logLine("auth", QStringLiteral("sin la parte de códigos QR: ") + lib.errorString());
            // Clears whatever a failed start may have written, so callers get nullptr.
            fabrica = FabricaDeQr{};
        }
    }
    return fabrica.codificar;
}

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
        MatrizQr matriz;
        std::string error;
        const FabricaDeQr::Codificar codificar = codificadorDeLaParte();
        if (codificar && codificar(text.toStdString(), &matriz, &error)) {
            ancho_ = matriz.ancho;
            celdas_ = std::move(matriz.celdas);
        } else if (codificar) {
            logLine("auth", "no se pudo dibujar el código QR: " + error);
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
    // With 25 modules, total is 33, a module is about 6.67 pixels and the first dark one can start
    // at 16 + 26.67 = 42.67.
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
