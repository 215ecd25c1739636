/*
 * Counts nested batches and delivers a held notification once the outermost one ends.
 */
#include "features/workspace/presentation/controllers/agrupador.h"

#include <utility>

namespace tolvan {

Agrupador::Agrupador(std::function<void()> llamar, std::function<bool()> descartado)
    : llamar_(std::move(llamar)), descartado_(std::move(descartado)) {}

void Agrupador::pedirAviso() {
    if (profundidad_ < 1) {
        llamar_();
        return;
    }
    pendiente_ = true;
}

void Agrupador::agrupar(const std::function<void()>& accion) {
    ++profundidad_;
    try {
        accion();
    } catch (...) {
        terminar();
        throw;
    }
    terminar();
}

void Agrupador::terminar() {
    const bool exterior = profundidad_ == 1;
    --profundidad_;
    if (exterior && pendiente_) {
        // Cleared before the call: a listener that opens a new batch would otherwise find the old
        // flag and be called again.
        pendiente_ = false;
        if (!descartado_()) llamar_();
    }
}

}  // namespace tolvan
