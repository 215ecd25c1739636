/*
 * Keeps a literal text search over the messages of the active chat and tells the context after
 * each change. Typing rebuilds the match list from scratch, moving the focus only walks that list,
 * and opening or closing resets both, so the focus index never outlives its list.
 */
#include "features/workspace/presentation/controllers/mensajes/busqueda_en_el_chat.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// The message's text in lower case; a missing or null text is empty, any other value is
// read in its JSON form.
QString textoEnMinusculas(const Json& message) {
    const Json* v = campo(message, "text");
    if (!v || v->is_null()) return {};
    if (v->is_string()) return QString::fromStdString(v->get<std::string>()).toLower();
    return QString::fromStdString(v->dump()).toLower();
}

}  // namespace

void BusquedaEnElChat::vaciar(bool abierta) {
    abierta_ = abierta;
    consulta_.clear();
    coincidencias_.clear();
    foco_ = -1;
    contexto_.notificar();
}

void BusquedaEnElChat::abrir() { vaciar(true); }

void BusquedaEnElChat::cerrar() { vaciar(false); }

void BusquedaEnElChat::actualizar(const QString& texto) {
    consulta_ = texto;
    coincidencias_.clear();
    // Blank text, such as three spaces, gives an empty needle, which every message would contain;
    // it yields no matches instead.
    const QString aguja = texto.trimmed().toLower();
    const CronologiaDelChat* mensajes = aguja.isEmpty() ? nullptr : anfitrion_.mensajesDelChatActivo();
    if (mensajes) {
        int posicion = 0;
        for (const Json& m : *mensajes) {
            if (textoEnMinusculas(m).contains(aguja)) coincidencias_.push_back(posicion);
            ++posicion;
        }
    }
    // The last match is the newest; without matches this gives -1.
    foco_ = static_cast<int>(coincidencias_.size()) - 1;
    contexto_.notificar();
}

void BusquedaEnElChat::avanzar(int paso) {
    if (coincidencias_.empty()) return;
    const int n = static_cast<int>(coincidencias_.size());
    // The second modulo handles negative steps: with n = 3, focus 0 and step -1 give -1, then 2.
    foco_ = ((foco_ + paso) % n + n) % n;
    contexto_.notificar();
}

std::optional<int> BusquedaEnElChat::indiceEnFoco() const {
    if (foco_ < 0 || foco_ >= static_cast<int>(coincidencias_.size())) return std::nullopt;
    return coincidencias_[static_cast<size_t>(foco_)];
}

}  // namespace tolvan
