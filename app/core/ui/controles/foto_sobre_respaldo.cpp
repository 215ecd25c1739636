#include "core/ui/controles/foto_sobre_respaldo.h"

#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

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
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = QRectF(rect());
    QPainterPath circulo;
    circulo.addEllipse(area);
    p.setClipPath(circulo);
    p.fillRect(area, fondo_.value_or(TolvanColorsX::colors(this).superficieAlta));
    // Cover the circle, cropping the longer side.
    const QSizeF fuente = imagen_.size();
    const double escala = std::max(area.width() / fuente.width(), area.height() / fuente.height());
    const QSizeF tam(area.width() / escala, area.height() / escala);
    const QRectF origen((fuente.width() - tam.width()) / 2, (fuente.height() - tam.height()) / 2, tam.width(),
                        tam.height());
    p.drawImage(area, imagen_, origen);
}

}  // namespace tolvan
