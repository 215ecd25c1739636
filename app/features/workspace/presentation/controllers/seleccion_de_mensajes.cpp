/*
 * Keeps message ids in selection order without duplicates and signals each real change once. The
 * changing methods edit the list first and then call cambio(), so a listener receives the finished
 * list as a copy. Calls that alter nothing stay silent.
 */
#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

void SeleccionDeMensajes::cambio() {
    if (descartado_) return;
    Q_EMIT cambiada(QStringList(ids_.begin(), ids_.end()));
}

void SeleccionDeMensajes::dispose() {
    descartado_ = true;
    blockSignals(true);
}

void SeleccionDeMensajes::agregar(const std::vector<QString>& ids) {
    const size_t antes = ids_.size();
    // Checked against the growing list, so repeats inside the argument are dropped too: {a, b}
    // plus {b, c, c} gives {a, b, c} and one signal.
    for (const auto& id : ids)
        if (!contiene(id)) ids_.push_back(id);
    if (ids_.size() != antes) cambio();
}

bool SeleccionDeMensajes::quitar(const QString& id) {
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it == ids_.end()) return false;
    ids_.erase(it);
    cambio();
    return true;
}

void SeleccionDeMensajes::alternar(const QString& id) {
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    if (it != ids_.end())
        ids_.erase(it);
    else
        ids_.push_back(id);
    cambio();
}

void SeleccionDeMensajes::limpiar() {
    if (ids_.empty()) return;
    ids_.clear();
    cambio();
}

void SeleccionDeMensajes::retener(const std::function<bool(const QString&)>& condicion) {
    const size_t antes = ids_.size();
    // The condition runs in the middle of the erasure, so it must not change this selection.
    std::erase_if(ids_, [&](const QString& id) { return !condicion(id); });
    if (ids_.size() != antes) cambio();
}

bool SeleccionDeMensajes::contiene(const QString& id) const {
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

bool mensajeSeleccionable(const Json& message) {
    if (!message.is_object()) return false;
    const auto id = message.find("id");
    // The is_string test must come before get_ref, which throws on another type. A missing or
    // non-text "type" still counts as selectable.
    if (id == message.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return false;
    const auto type = message.find("type");
    return !(type != message.end() && type->is_string() && *type == "system");
}

}  // namespace tolvan
