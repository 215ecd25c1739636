/*
 * Turns mouse drags and arrow keys on a thin strip into signals of distance and velocity. It
 * resizes nothing itself: whoever listens applies the distances and reports the new width through
 * setValor. A press starts the clock, moves emit their distance and update the velocity, and the
 * release emits the last velocity.
 */
#include "features/escritorio/divisor_redimensionable.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tolvan {

DivisorRedimensionable::DivisorRedimensionable(const QString& etiqueta, QWidget* parent) : QWidget(parent) {
    setFixedWidth(kAncho);
    setCursor(Qt::SizeHorCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(etiqueta);
}

void DivisorRedimensionable::setValor(double valor) {
    valor_ = valor;
    setAccessibleDescription(textoDelValor(valor));
}

QString DivisorRedimensionable::textoDelValor(double valor) const {
    return QString::number(std::lround(valor)) + QStringLiteral(" píxeles");
}

void DivisorRedimensionable::_conTeclado(double distancia) {
    Q_EMIT arrastrado(distancia);
    Q_EMIT soltado(0);
}

void DivisorRedimensionable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // One pixel wide, centred: with a width of 8 it spans x from 3.5 to 4.5.
    p.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), TolvanColorsX::colors(this).divisor);
}

void DivisorRedimensionable::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    arrastrando_ = true;
    // Global coordinates, because the divider may itself move while its pane is resized, which
    // would shift local ones.
    ultimaX_ = xAnterior_ = event->globalPosition().x();
    reloj_.start();
    msAnterior_ = 0;
    velocidad_ = 0;
}

void DivisorRedimensionable::mouseMoveEvent(QMouseEvent* event) {
    if (!arrastrando_) return;
    const double x = event->globalPosition().x();
    const double d = x - ultimaX_;
    ultimaX_ = x;
    const qint64 ahora = reloj_.elapsed();
    // Moves within the same millisecond leave xAnterior_ alone, so the next later sample includes
    // their distance and the division is never by zero. For example, 6 px in 12 ms gives 500 px
    // per second.
    if (ahora > msAnterior_) {
        velocidad_ = (x - xAnterior_) * 1000.0 / double(ahora - msAnterior_);
        xAnterior_ = x;
        msAnterior_ = ahora;
    }
    if (d != 0) Q_EMIT arrastrado(d);
}

void DivisorRedimensionable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !arrastrando_) return;
    arrastrando_ = false;
    // A pointer that stood still before letting go flings nothing.
    const double velocidad = reloj_.elapsed() - msAnterior_ > 100 ? 0 : velocidad_;
    Q_EMIT soltado(velocidad);
}

void DivisorRedimensionable::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this in place of the second press, so arrastrando_ stays false and the release that
    // follows emits no soltado.
    if (event->button() == Qt::LeftButton) Q_EMIT dobleClic();
}

void DivisorRedimensionable::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        _conTeclado(-paso_);
    } else if (event->key() == Qt::Key_Right) {
        _conTeclado(paso_);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace tolvan
