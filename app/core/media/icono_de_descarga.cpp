/*
 * Draws a square widget that mirrors the save state of one media address. The constructor reads
 * the shared state and subscribes to its changes; seguir() copies each one, starts or stops the
 * spin timer and asks for a repaint, and pintar() turns the copy into strokes. pintar() is static
 * and takes all it needs as arguments, so it can also draw without a widget instance.
 */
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
        // Eight degrees each 16 ms is 45 ticks, about 0.72 s, per turn.
        angulo_ = (angulo_ + 8) % 360;
        update();
    });
    if (url) {
        auto& estado = Descargas::de(*url);
        // The current value is taken first, so an icon built halfway through a download shows its
        // ring at once.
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
    // Only a ring of unknown size moves by timer; with a known progreso each change repaints it.
    if (bajando && !estado.progreso) {
        giro_.start();
    } else {
        giro_.stop();
    }
    update();
}

void IconoDeDescarga::paintEvent(QPaintEvent*) {
    QPainter p(this);
    pintar(p, QRectF(0, 0, tamano_, tamano_), estado_, color_, colorGuardado_, angulo_);
}

void IconoDeDescarga::pintar(QPainter& p, const QRectF& caja, const EstadoDeDescarga& estado, const QColor& color,
                             const QColor& colorGuardado, int angulo) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(caja.topLeft());
    const double s = caja.width();
    if (estado.fase == FaseDeDescarga::bajando) {
        const QRectF anillo = QRectF(0, 0, s, s).adjusted(2, 2, -2, -2);
        QColor pista = color;
        pista.setAlphaF(0.2f);
        p.setPen(QPen(pista, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(anillo);
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        if (estado.progreso) {
            // Qt counts sixteenths of a degree anticlockwise from three o'clock, so this starts at
            // the top and the negative span runs clockwise: 0.25 gives -1440, a quarter turn.
            p.drawArc(anillo, 90 * 16, -static_cast<int>(*estado.progreso * 360 * 16));
        } else {
            p.drawArc(anillo, -angulo * 16, 90 * 16);
        }
        p.restore();
        return;
    }
    const bool lista = estado.fase == FaseDeDescarga::lista;
    p.setPen(QPen(lista ? colorGuardado : color, std::max(1.5, s / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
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
    p.restore();
}

}  // namespace tolvan
