/*
 * Turns the navigator's pilaVacia signal into one queued check; being the navigator's child, the
 * guard and its pending timer end with it.
 */
#include "core/ui/navigation/guardia_de_pila_vacia.h"

#include "core/log.h"
#include "core/ui/navigation/navigator.h"

#include <QTimer>

namespace tolvan {

GuardiaDePilaVacia::GuardiaDePilaVacia(Navigator& navigator, Recuperar recuperar)
    : QObject(&navigator), navigator_(&navigator), recuperar_(std::move(recuperar)) {
    connect(&navigator, &Navigator::pilaVacia, this, &GuardiaDePilaVacia::alVaciarse);
}

void GuardiaDePilaVacia::alVaciarse() {
    // Further signals before the timer fires share the same check.
    if (programada_) return;
    programada_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before recovering, so a stack emptied again meanwhile can schedule another
        // check.
        programada_ = false;
        if (!navigator_ || navigator_->profundidad() > 0) return;
        logLine("nav", "GuardiaDePilaVacia: la pila quedó vacía; se vuelve al inicio.");
        if (recuperar_) recuperar_(*navigator_);
    });
}

}  // namespace tolvan
