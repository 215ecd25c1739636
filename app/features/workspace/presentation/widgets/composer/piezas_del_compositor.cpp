/*
 * Holds the hand-painted parts of the composer: its buttons, the outline of the input box and the
 * lock hint. They keep only display state and take their colours from the theme while painting.
 * The send and microphone button carries the most logic: a timer turns a held press into a long
 * press, whose moves and end are reported by signals instead of a click. The other parts repaint
 * when their state is set and leave all decisions to their owner.
 */
#include "features/workspace/presentation/widgets/composer/piezas_del_compositor.h"

#include "core/ui/animaciones.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace tolvan {

// These share the signature that BotonDeIconoDelCompositor takes as its colour function, so they
// can be passed to it directly.
QColor colorTextoSecundario(const QWidget* w) { return TolvanColorsX::colors(w).textoSecundario; }
QColor colorAcento(const QWidget* w) { return TolvanColorsX::colors(w).acento; }
QColor colorRojo(const QWidget* w) { return TolvanColorsX::colors(w).rojo; }

// ---- BotonRedondo ----

BotonRedondo::BotonRedondo(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("compositor.enviar"));
    setFixedSize(kLado, kLado);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    presion_.setSingleShot(true);
    presion_.setInterval(kPresionLargaMs);
    connect(&presion_, &QTimer::timeout, this, [this] {
        // The mode may have changed during the wait, or the pointer may have slid off and lifted
        // the button, so all conditions are tested again when the timer fires.
        if (desktopMode_ || modo_ != ModoDelBoton::microfono || !isDown()) return;
        enPresionLarga_ = true;
        Q_EMIT presionLargaEmpezada();
    });
    setModo(ModoDelBoton::microfono, false, false, true);
}

void BotonRedondo::setModo(ModoDelBoton modo, bool grabando, bool cancelada, bool desktopMode) {
    modo_ = modo;
    grabando_ = grabando;
    cancelada_ = cancelada;
    desktopMode_ = desktopMode;
    const QString etiqueta = etiquetaDelBoton(modo, grabando);
    setAccessibleName(etiqueta);
    setToolTip(desktopMode ? etiqueta : QString());
    irAEscala(grabando ? 1.2 : 1.0);
    update();
}

QColor BotonRedondo::colorDelCirculo() const {
    const TolvanColors c = TolvanColorsX::colors(this);
    return grabando_ && cancelada_ ? c.rojo : c.acento;
}

void BotonRedondo::irAEscala(double escala) {
    // An equal scale is not enough to stop here: a running animation would carry on towards its
    // old target.
    if (escala == escala_ && !animacion_) return;
    delete animacion_;
    animacion_ = nullptr;
    if (!animacionesActivas() || !isVisible()) {
        escala_ = escala;
        update();
        return;
    }
    animacion_ = new QVariantAnimation(this);
    // Starting from the current scale lets a change of direction happen without a jump: stopped at
    // 1.1 on the way to 1.2, it goes from 1.1 back to 1.0.
    animacion_->setStartValue(escala_);
    animacion_->setEndValue(escala);
    animacion_->setDuration(100);
    connect(animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        escala_ = v.toDouble();
        update();
    });
    connect(animacion_, &QVariantAnimation::finished, this, [this] {
        // The animation is still emitting finished at this point, so it must not be deleted on the
        // spot.
        animacion_->deleteLater();
        animacion_ = nullptr;
    });
    animacion_->start();
}

// The area that takes a press does not depend on escala_, so it stays the same while the circle
// grows.
bool BotonRedondo::hitButton(const QPoint& pos) const {
    const QRect area((width() - kArea) / 2, (height() - kArea) / 2, kArea, kArea);
    return area.contains(pos);
}

void BotonRedondo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro = QRectF(rect()).center();
    // 28 px at rest and 33.6 px at scale 1.2, with the focus ring 2 px further out; the icon below
    // keeps its 22 px.
    const double radio = 28 * escala_;
    p.setPen(Qt::NoPen);
    p.setBrush(colorDelCirculo());
    p.drawEllipse(centro, radio, radio);
    if (hasFocus()) {
        p.setPen(QPen(TolvanColorsX::colors(this).texto, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centro, radio + 2, radio + 2);
    }
    const QRectF icono(centro.x() - 11, centro.y() - 11, 22, 22);
    pintarIconoDelCompositor(p,
                             modo_ == ModoDelBoton::enviar ? IconoDelCompositor::avion : IconoDelCompositor::microfono,
                             icono, TolvanColorsX::colors(this).sobreAcento);
}

void BotonRedondo::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    enPresionLarga_ = false;
    inicio_ = event->position();
    // The base class runs first because it decides isDown() from the mouse button and hitButton; a
    // press it refuses must not start the timer.
    if (!desktopMode_ && isDown()) presion_.start();
}

void BotonRedondo::mouseMoveEvent(QMouseEvent* event) {
    // The base class is skipped during a long press, as it would lift the button once the pointer
    // leaves the hit area. The offset is measured from the point of the press, not from the last
    // move.
    if (enPresionLarga_) {
        Q_EMIT presionLargaMovida(event->position() - inicio_);
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void BotonRedondo::mouseReleaseEvent(QMouseEvent* event) {
    // Released before the timer fires, the press ends as an ordinary click through the base class.
    presion_.stop();
    if (enPresionLarga_) {
        // Cleared before the signal, so that a receiver that hides the button does not also set
        // off presionLargaCancelada from hideEvent.
        enPresionLarga_ = false;
        // The base release is not called on this path, which avoids a click after the long press
        // but leaves the down state to be reset by hand.
        setDown(false);
        Q_EMIT presionLargaTerminada();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// Hiding the button ends a long press as cancelled, not finished, so each started one still gets a
// closing signal.
void BotonRedondo::hideEvent(QHideEvent* event) {
    presion_.stop();
    if (enPresionLarga_) {
        enPresionLarga_ = false;
        Q_EMIT presionLargaCancelada();
    }
    QAbstractButton::hideEvent(event);
}

// ---- CajaDeEntrada ----

CajaDeEntrada::CajaDeEntrada(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("compositor.caja"));
    setMinimumHeight(56);
}

void CajaDeEntrada::setGrabando(bool grabando) {
    if (grabando == grabando_) return;
    grabando_ = grabando;
    update();
}

void CajaDeEntrada::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(grabando_ ? c.acento : c.divisor, 1));
    p.setBrush(c.superficie);
    const double r = radio();
    p.drawRoundedRect(contorno(), r, r);
}

// A 1 px pen is centred on its path, so the half-pixel inset makes the line cover whole pixels and
// stay inside the widget.
QRectF CajaDeEntrada::contorno() const { return QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5); }
// At the minimum height of 56 the outline is 55 tall and the radius 27.5, giving fully round ends;
// from 57 upwards it stays at 28.
double CajaDeEntrada::radio() const { return std::min(28.0, contorno().height() / 2); }

QPainterPath CajaDeEntrada::soloRelleno() const {
    // The outline's line is 1 px wide around the outline's path; two more pixels inside it
    // are clear of its antialiasing and of the rounding of a region made from this path.
    constexpr double kDentro = 2.0;
    QPainterPath camino;
    const double r = radio();
    // A box too low for the inset gives an empty path, which callers must expect, instead of a
    // negative radius.
    if (r <= kDentro) return camino;
    // The radius shrinks by the same amount as the rectangle, so the inner curve runs parallel to
    // the outline.
    camino.addRoundedRect(contorno().adjusted(kDentro, kDentro, -kDentro, -kDentro), r - kDentro, r - kDentro);
    return camino;
}

// ---- BotonCircular ----

BotonCircular::BotonCircular(IconoDelCompositor icono, int ladoIcono, QWidget* parent)
    : QAbstractButton(parent), icono_(icono), ladoIcono_(ladoIcono) {
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
}

void BotonCircular::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro = QRectF(rect()).center();
    p.setPen(Qt::NoPen);
    p.setBrush(isDown() ? c.acento.darker(115) : c.acento);
    p.drawEllipse(centro, 20, 20);
    const double m = ladoIcono_ / 2.0;
    pintarIconoDelCompositor(p, icono_, QRectF(centro.x() - m, centro.y() - m, ladoIcono_, ladoIcono_), c.sobreAcento);
}

// ---- BotonDeIconoDelCompositor ----

BotonDeIconoDelCompositor::BotonDeIconoDelCompositor(IconoDelCompositor icono, int ladoIcono,
                                                     QColor (*color)(const QWidget*), QWidget* parent)
    : QAbstractButton(parent), icono_(icono), ladoIcono_(ladoIcono), color_(color) {
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void BotonDeIconoDelCompositor::setLadoIcono(int lado) {
    ladoIcono_ = lado;
    update();
}

void BotonDeIconoDelCompositor::enterEvent(QEnterEvent* event) {
    encima_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void BotonDeIconoDelCompositor::leaveEvent(QEvent* event) {
    encima_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void BotonDeIconoDelCompositor::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (encima_ || isDown() || hasFocus()) {
        QColor fondo = c.texto;
        // Hover and keyboard focus share the faint tint; a press, by mouse or key, gets the
        // stronger one.
        fondo.setAlphaF(isDown() ? 0.14 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QPointF centro = QRectF(rect()).center();
    const double m = ladoIcono_ / 2.0;
    // The colour function is called on each paint, so the icon follows the theme without being
    // told of a change.
    pintarIconoDelCompositor(p, icono_, QRectF(centro.x() - m, centro.y() - m, ladoIcono_, ladoIcono_), color_(this));
}

// ---- PistaDeCandado ----

PistaDeCandado::PistaDeCandado(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("compositor.candado"));
    setFixedSize(32, 32);
    // The hint lets the pointer through, so it cannot interrupt a drag passing over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PistaDeCandado::setRespuesta(const RespuestaAlArrastre& respuesta) {
    // Setting an equal response again costs no repaint, which matters as a drag can send many.
    if (respuesta == respuesta_) return;
    respuesta_ = respuesta;
    update();
}

void PistaDeCandado::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so that disc, border and icon fade together.
    p.setOpacity(respuesta_.opacidadDeCandado);
    const QColor tinta = respuesta_.candadoCerrado ? c.acento : c.textoSecundario;
    p.setPen(QPen(respuesta_.candadoCerrado ? c.acento : c.divisor, 1));
    p.setBrush(c.superficie);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    pintarIconoDelCompositor(
        p, respuesta_.candadoCerrado ? IconoDelCompositor::candadoCerrado : IconoDelCompositor::candadoAbierto,
        QRectF(7, 7, 18, 18), tinta);
}

}  // namespace tolvan
