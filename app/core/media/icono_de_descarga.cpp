#include "core/media/icono_de_descarga.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvan {

IconoDeDescarga::IconoDeDescarga(std::optional<QString> url, double tamano, QColor color,
                                 std::optional<QColor> colorGuardado, QWidget* parent)
    : QWidget(parent), tamano_(tamano), color_(color), colorGuardado_(colorGuardado.value_or(color)) {
    setFixedSize(sizeHint());
    giro_.setInterval(16);
    connect(&giro_, &QTimer::timeout, this, [this] {
        angulo_ = (angulo_ + 8) % 360;
        update();
    });
    if (url) {
        auto& estado = Descargas::de(*url);
        seguir(estado.valor());
        estado.alCambiar(this, [this](const EstadoDeDescarga& nuevo) { seguir(nuevo); });
    }
}

QSize IconoDeDescarga::sizeHint() const {
    const int lado = static_cast<int>(std::ceil(tamano_));
    return QSize(lado, lado);
}

void IconoDeDescarga::seguir(const EstadoDeDescarga& estado) {
    estado_ = estado;
    const bool bajando = estado.fase == FaseDeDescarga::bajando;
    setAccessibleName(bajando ? QStringLiteral("Descargando") : QString());
    if (bajando && !estado.progreso) {
        giro_.start();
    } else {
        giro_.stop();
    }
    update();
}

void IconoDeDescarga::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = tamano_;
    const QRectF caja(0, 0, s, s);
    if (estado_.fase == FaseDeDescarga::bajando) {
        const QRectF anillo = caja.adjusted(2, 2, -2, -2);
        QColor pista = color_;
        pista.setAlphaF(0.2f);
        p.setPen(QPen(pista, 2));
        p.drawEllipse(anillo);
        p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
        if (estado_.progreso) {
            p.drawArc(anillo, 90 * 16, -static_cast<int>(*estado_.progreso * 360 * 16));
        } else {
            p.drawArc(anillo, -angulo_ * 16, 90 * 16);
        }
        return;
    }
    const bool lista = estado_.fase == FaseDeDescarga::lista;
    p.setPen(QPen(lista ? colorGuardado_ : color_, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath trazo;
    if (lista) {  // a check above the tray
        trazo.moveTo(s * 0.25, s * 0.42);
        trazo.lineTo(s * 0.43, s * 0.6);
        trazo.lineTo(s * 0.75, s * 0.26);
    } else {  // an arrow down into the tray
        trazo.moveTo(s * 0.5, s * 0.15);
        trazo.lineTo(s * 0.5, s * 0.62);
        trazo.moveTo(s * 0.3, s * 0.44);
        trazo.lineTo(s * 0.5, s * 0.64);
        trazo.lineTo(s * 0.7, s * 0.44);
    }
    trazo.moveTo(s * 0.2, s * 0.82);
    trazo.lineTo(s * 0.8, s * 0.82);
    p.drawPath(trazo);
}

}  // namespace tolvan
