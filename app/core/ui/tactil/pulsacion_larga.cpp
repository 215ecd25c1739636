/*
 * Times a held press: empezar() arms a one-shot timer, a far move or cancelar() stops it, and
 * soltar() tells the owner whether it had already fired.
 */
#include "core/ui/tactil/pulsacion_larga.h"

#include <cmath>

namespace tolvan {

PulsacionLarga::PulsacionLarga(Clock& reloj, QObject* parent) : QObject(parent), reloj_(&reloj) {}

void PulsacionLarga::setReloj(Clock& reloj) {
    cancelar();
    reloj_ = &reloj;
}

bool PulsacionLarga::lejos(QPointF desde, QPointF hasta) {
    const QPointF d = hasta - desde;
    // Steps of 6 and 4 make exactly 10 and still count as near; 6 and 5 make 11 and are far.
    return std::abs(d.x()) + std::abs(d.y()) > kHolgura;
}

void PulsacionLarga::empezar(QPointF punto, QPoint global) {
    punto_ = punto;
    global_ = global;
    hecha_ = false;
    movida_ = false;
    temporizador_ = reloj_->singleShot(kMs, [this] {
        hecha_ = true;
        Q_EMIT cumplida(punto_, global_);
    });
}

void PulsacionLarga::mover(QPointF punto) {
    if (movida_ || !lejos(punto_, punto)) return;
    movida_ = true;
    temporizador_.cancel();
}

bool PulsacionLarga::soltar() {
    temporizador_.cancel();
    // Read before the reset, so a second soltar() returns false.
    const bool era = hecha_;
    hecha_ = false;
    return era;
}

void PulsacionLarga::cancelar() {
    temporizador_.cancel();
    hecha_ = false;
}

}  // namespace tolvan
