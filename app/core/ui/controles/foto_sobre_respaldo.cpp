#include "core/ui/controles/foto_sobre_respaldo.h"

#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <algorithm>

namespace tolvan {

namespace {

// Listens for one photo; drops the answer when the control died or listens to another one.
QCoro::Task<void> esperarFoto(QPointer<FotoSobreRespaldo> self, FuenteDeImagenes* fuente, QString url, int lado,
                              std::function<void(const QImage&)> alLlegar) {
    auto pedido = fuente->imagen(url, lado);
    const QImage imagen = co_await pedido;
    if (!self) co_return;
    alLlegar(imagen);
}

}  // namespace

FotoSobreRespaldo::FotoSobreRespaldo(FuenteDeImagenes* fuente, std::optional<QColor> fondo, QWidget* parent)
    : QWidget(parent), fuente_(fuente), fondo_(std::move(fondo)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("avatar-foto"));
}

void FotoSobreRespaldo::setFoto(const QString& url, int lado) {
    if (url == url_ && lado == lado_) return;
    url_ = url;
    lado_ = lado;
    poner(false);
    _escuchar();
}

void FotoSobreRespaldo::_escuchar() {
    const uint64_t generacion = ++generacion_;
    imagen_ = {};
    if (!fuente_ || url_.isEmpty()) return;
    const QImage enMemoria = fuente_->enMemoria(url_, lado_);
    if (!enMemoria.isNull()) {
        _llego(enMemoria, true);
        return;
    }
    QPointer<FotoSobreRespaldo> self(this);
    auto alLlegar = [self, generacion](const QImage& imagen) {
        if (!self || self->generacion_ != generacion) return;
        if (imagen.isNull())
            self->_fallo();
        else
            self->_llego(imagen, false);
    };
    esperarFoto(self, fuente_, url_, lado_, std::move(alLlegar));
}

void FotoSobreRespaldo::_llego(const QImage& imagen, bool enElActo) {
    imagen_ = imagen;
    if (cargada_) return;
    cargada_ = true;
    // A picture already in memory needs no separate repaint: the first paint shows it.
    if (!enElActo) update();
    Q_EMIT cargadaCambio(true);
}

void FotoSobreRespaldo::_fallo() {
    // An error before the photo loaded changes nothing: the fallback is still there.
    if (!cargada_) return;
    imagen_ = {};
    poner(false);
}

void FotoSobreRespaldo::poner(bool cargada) {
    if (cargada_ == cargada) return;
    cargada_ = cargada;
    update();
    Q_EMIT cargadaCambio(cargada);
}

void FotoSobreRespaldo::paintEvent(QPaintEvent*) {
    if (!cargada_ || imagen_.isNull()) return;
    const QColor fondo = fondo_.value_or(TolvanColorsX::colors(this).superficieAlta);
    const double proporcion = devicePixelRatioF();
    // Scaling the photo through a round clip at every paint made Qt hand the scaling to its
    // thread pool and wait for it; the cut photo is made once for what it shows.
    const QString clave = QStringLiteral("%1x%2 %3 %4 %5")
                              .arg(width())
                              .arg(height())
                              .arg(proporcion)
                              .arg(fondo.rgba())
                              .arg(imagen_.cacheKey());
    if (clave != claveDelCirculo_) {
        QImage lienzo(size() * proporcion, QImage::Format_ARGB32_Premultiplied);
        lienzo.setDevicePixelRatio(proporcion);
        lienzo.fill(Qt::transparent);
        QPainter q(&lienzo);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area = QRectF(rect());
        QPainterPath circulo;
        circulo.addEllipse(area);
        q.setClipPath(circulo);
        q.fillRect(area, fondo);
        // Cover the circle, cropping the longer side.
        const QSizeF fuente = imagen_.size();
        const double escala = std::max(area.width() / fuente.width(), area.height() / fuente.height());
        const QSizeF tam(area.width() / escala, area.height() / escala);
        const QRectF origen((fuente.width() - tam.width()) / 2, (fuente.height() - tam.height()) / 2, tam.width(),
                            tam.height());
        q.drawImage(area, imagen_, origen);
        q.end();
        circulo_ = QPixmap::fromImage(std::move(lienzo));
        claveDelCirculo_ = clave;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, circulo_);
}

}  // namespace tolvan
