/*
 * Keeps callbacks under increasing ids and runs them from a snapshot, rechecking the live list
 * before each call.
 */
#include "features/workspace/presentation/controllers/notificador.h"

#include <algorithm>

namespace tolvan {

uint64_t Notificador::addListener(Oyente oyente) {
    const uint64_t id = siguiente_++;
    oyentes_.emplace_back(id, std::make_shared<Oyente>(std::move(oyente)));
    return id;
}

void Notificador::removeListener(uint64_t id) {
    std::erase_if(oyentes_, [id](const auto& e) { return e.first == id; });
}

void Notificador::dispose() {
    descartado_ = true;
    oyentes_.clear();
}

void Notificador::llamarOyentes() {
    if (descartado_) return;
    // The copy shares ownership of each callback, so one that removes itself stays alive until it
    // returns; listeners added meanwhile wait for the next round.
    const auto copia = oyentes_;
    for (const auto& [id, oyente] : copia) {
        if (descartado_) return;
        const bool sigue =
            std::any_of(oyentes_.begin(), oyentes_.end(), [id = id](const auto& e) { return e.first == id; });
        if (sigue) (*oyente)();
    }
}

}  // namespace tolvan
