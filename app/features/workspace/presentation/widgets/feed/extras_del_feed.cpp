/*
 * Decides when the scroll button shows and what it counts, paints it, and works out the dots'
 * pulse and the pairing of presses. Scroll and input changes go into EstadoDelBotonAlFondo, which
 * knows nothing of widgets. BotonAlFondo reads that state, so whoever changes it through estado()
 * must call actualizar afterwards to show the result. The dots and the double click share no state
 * with the button.
 */
#include "features/workspace/presentation/widgets/feed/extras_del_feed.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvan {

// ---- To-bottom button ----

bool EstadoDelBotonAlFondo::alDesplazar(double desdeAbajo) {
    const bool visible = desdeAbajo > kDistanciaParaMostrar;
    if (visible == visible_) return false;
    visible_ = visible;
    if (visible_) {
        // The unread count goes in once: hiding the button marks it as counted, and later shows
        // start from 0 until alCambiarEntradas brings a different unread number.
        if (!noLeidosContados_) contador_ += noLeidos_.value_or(0);
    } else {
        contador_ = 0;
        noLeidosContados_ = true;
    }
    return true;
}

void EstadoDelBotonAlFondo::alCambiarEntradas(int cantidadDeMensajes, int noLeidos) {
    if (noLeidos_ && *noLeidos_ != noLeidos) noLeidosContados_ = false;
    // Arrivals count only while the button is visible. The first call just sets the baseline, and
    // a shrinking list leaves the counter alone.
    if (visible_ && cantidad_ && cantidadDeMensajes > *cantidad_) contador_ += cantidadDeMensajes - *cantidad_;
    cantidad_ = cantidadDeMensajes;
    noLeidos_ = noLeidos;
}

// Moves the baseline so that history is not taken for arrivals: with 50 messages and k = 30 it
// becomes 80, and a later total of 81 adds 1. It has to run before the alCambiarEntradas that
// brings the grown total.
void EstadoDelBotonAlFondo::alAnteponer(int k) {
    if (cantidad_) *cantidad_ += k;
}

BotonAlFondo::BotonAlFondo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("boton-al-fondo"));
    setToolTip(QStringLiteral("Ir al último mensaje"));
    setAccessibleName(QStringLiteral("Ir al último mensaje"));
    setCursor(Qt::PointingHandCursor);
    // Room for the badge above and to the right of the circle.
    setFixedSize(44 + 28, 44 + 8);
    hide();
}

QRect BotonAlFondo::geometriaEn(QSize parent) {
    // The circle's bottom-right corner 16 from the right and 12 from the bottom; the widget
    // reaches past the circle for the badge.
    const int x = parent.width() - 16 - 44;
    // The extra 8 is the badge strip above the circle: in a 400 × 600 parent the widget sits at
    // (340, 536) and the circle ends at 384 and 588.
    const int y = parent.height() - 12 - 44 - 8;
    return QRect(x, y, 44 + 28, 44 + 8);
}

void BotonAlFondo::actualizar() {
    setVisible(estado_.visible());
    setProperty("contador", estado_.contador());
    update();
}

void BotonAlFondo::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circulo(0, 8, 44, 44);
    // A soft shadow, then the surface.
    QColor sombra(0, 0, 0, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(sombra);
    p.drawEllipse(circulo.translated(0, 1.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    p.setBrush(encima_ ? c.superficieMasAlta : c.superficie);
    p.drawEllipse(circulo);
    // The down arrow, 22 px.
    QPen pluma(c.texto, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pluma);
    const QPointF centro = circulo.center();
    p.drawLine(centro + QPointF(0, -7), centro + QPointF(0, 7));
    QPainterPath punta;
    punta.moveTo(centro + QPointF(-6, 1));
    punta.lineTo(centro + QPointF(0, 7));
    punta.lineTo(centro + QPointF(6, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(punta);
    const int n = estado_.contador();
    if (n <= 0) return;
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    const QString texto = QString::number(n);
    const QFontMetricsF fm(f);
    const double ancho = fm.horizontalAdvance(texto) + 10;
    const double alto = fm.height() + 2;
    // 4 px above the circle and 2 px right of it.
    const QRectF insignia(44 + 2 - ancho, 8 - 4, std::max(ancho, alto), alto);
    p.setPen(Qt::NoPen);
    p.setBrush(c.acento);
    p.drawRoundedRect(insignia, 10, 10);
    p.setPen(c.sobreAcento);
    p.drawText(insignia, Qt::AlignCenter, texto);
}

void BotonAlFondo::mouseReleaseEvent(QMouseEvent* event) {
    // The hit area is the circle's 44 px square, so a release on the strips left for the badge
    // does nothing.
    if (event->button() == Qt::LeftButton && QRectF(0, 8, 44, 44).contains(event->position())) Q_EMIT pulsado();
}

void BotonAlFondo::enterEvent(QEnterEvent*) {
    encima_ = true;
    update();
}

void BotonAlFondo::leaveEvent(QEvent*) {
    encima_ = false;
    update();
}

// ---- Typing dots ----

double PuntitosAnimados::opacidad(int i, double t) {
    double fase = std::fmod(t - i / 3.0, 1.0);
    // fmod keeps the sign of its input: dot 1 at t = 0 gives -0.33, which wraps to 0.67, a wave of
    // 0.67 and an opacity of about 0.77.
    if (fase < 0) fase += 1;
    const double onda = fase < 0.5 ? 2 * fase : 2 * (1 - fase);
    return 0.3 + 0.7 * onda;
}

// ---- Double click ----

bool DobleClic::presion(int64_t ms, QPointF pos, bool soloPrimario) {
    if (!soloPrimario) return false;
    if (anterior_ && ms - anterior_->first <= kMaxMs && ms >= anterior_->first &&
        std::hypot(pos.x() - anterior_->second.x(), pos.y() - anterior_->second.y()) <= kMaxDistancia) {
        // Forgetting the pair keeps a third quick press from completing another double click.
        anterior_.reset();
        return true;
    }
    // A press that misses becomes the first of the next pair: at 0, 400 and 600 ms in one spot,
    // the last one completes.
    anterior_ = std::make_pair(ms, pos);
    return false;
}

}  // namespace tolvan
