/*
 * Announces haptic requests as a signal: both static calls emit from one shared object, so
 * receivers connect to instancia().
 */
#include "core/ui/tactil/respuesta_tactil.h"

namespace tolvan {

RespuestaTactil& RespuestaTactil::instancia() {
    static RespuestaTactil* unica = new RespuestaTactil();  // lives until the process ends
    return *unica;
}

void RespuestaTactil::impactoLeve() { Q_EMIT instancia().pedida(Tipo::impactoLeve); }

void RespuestaTactil::clicDeSeleccion() { Q_EMIT instancia().pedida(Tipo::clicDeSeleccion); }

}  // namespace tolvan
