/*
 * Keeps one shared notifier for each upload id, so that later progress reaches the views already
 * holding it.
 */
#include "features/workspace/presentation/controllers/send/progreso_de_subidas.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

void FraccionNotificada::set(double valor) {
    if (valor == valor_) return;
    valor_ = valor;
    Q_EMIT cambiada(valor);
}

void ProgresoDeSubidas::poner(const QString& id, double x) {
    // NaN is caught apart because std::clamp does not bound it: NaN gives 0, 1.2 gives 1.
    const double v = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    auto& slot = porId_[id];
    if (!slot)
        slot = std::make_shared<FraccionNotificada>(v);
    else
        slot->set(v);
}

void ProgresoDeSubidas::terminar(const QString& id) { porId_.erase(id); }

std::shared_ptr<FraccionNotificada> ProgresoDeSubidas::de(const QString& id) const {
    const auto it = porId_.find(id);
    return it == porId_.end() ? nullptr : it->second;
}

}  // namespace tolvan
