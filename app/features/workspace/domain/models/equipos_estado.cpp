/*
 * Turns a loosely typed JSON map into the teams state and answers lookups on it.
 * EquiposEstado::fromJson reads the top level and hands each object in "equipos" to
 * Equipo::fromJson, which does the same with "miembros"; array items that are not objects are
 * dropped. A value of the wrong kind falls back to a default rather than rejecting the team. The
 * lookups scan the teams in their JSON order.
 */
#include "features/workspace/domain/models/equipos_estado.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {
EquipoMiembro EquipoMiembro::fromJson(const Json& map) {
    return EquipoMiembro{formaDeTexto(map, "userId"), esTexto(campo(map, "rol"), "responsable")};
}

Equipo Equipo::fromJson(const Json& map) {
    Equipo e;
    e.id = formaDeTexto(map, "id");
    e.nombre = formaDeTexto(map, "nombre");
    e.color = soloTexto(campo(map, "color")).value_or(QString::fromLatin1(kColorDeEquipoPorDefecto));
    // Blankness is tested on a trimmed copy; the stored description keeps its outer spaces.
    if (auto d = soloTexto(campo(map, "descripcion")); d && !d->trimmed().isEmpty()) {
        e.descripcion = d;
    }
    e.reservado = esTexto(campo(map, "visibilidad"), "reservado");
    e.chatId = soloTexto(campo(map, "chatId"));
    e.responsableId = soloTexto(campo(map, "responsableId"));
    // An array wins even when it is empty: the single "responsableId" fills the list only when
    // there is no array.
    if (const Json* ids = campo(map, "responsableIds"); ids && ids->is_array()) {
        for (const Json& id : *ids) {
            if (id.is_string()) e.responsableIds << textoDeUtf8(id.get_ref<const std::string&>());
        }
    } else if (e.responsableId) {
        e.responsableIds << *e.responsableId;
    }
    if (const Json* ms = campo(map, "miembros"); ms && ms->is_array()) {
        for (const Json& m : *ms) {
            if (m.is_object()) e.miembros.push_back(EquipoMiembro::fromJson(m));
        }
    }
    const Json* cantidad = campo(map, "cantidadMiembros");
    // A count of 12 beside 3 listed members stays 12; a missing count, or one written as 12.0,
    // gives 3.
    e.cantidadMiembros = (cantidad && cantidad->is_number_integer())
                             ? parteEntera(cantidad).value_or(static_cast<int64_t>(e.miembros.size()))
                             : static_cast<int64_t>(e.miembros.size());
    e.soyMiembro = esTrue(campo(map, "soyMiembro"));
    e.soyVisita = esTrue(campo(map, "soyVisita"));
    const Json* abiertas = campo(map, "tareasAbiertas");
    e.tareasAbiertas = (abiertas && abiertas->is_number_integer()) ? parteEntera(abiertas).value_or(0) : 0;
    return e;
}

bool Equipo::esResponsable(const std::optional<QString>& userId) const {
    if (!userId) return false;
    // Both sources are checked, since an array may omit the single id. An unset responsableId
    // never equals the id given here.
    return responsableIds.contains(*userId) || responsableId == userId;
}

std::optional<EquipoRef> EquipoRef::desde(const Json& value) {
    const auto nombre = soloTexto(campo(value, "nombre"));
    if (!nombre || nombre->trimmed().isEmpty()) return std::nullopt;
    return EquipoRef{formaDeTexto(value, "id"), *nombre,
                     soloTexto(campo(value, "color")).value_or(QString::fromLatin1(kColorDeEquipoPorDefecto))};
}

const EquiposEstado& EquiposEstado::desactivado() {
    static const EquiposEstado estado;
    return estado;
}

EquiposEstado EquiposEstado::fromJson(const Json& value) {
    // Without a true "habilitado" the rest is ignored, "soyAdmin" and the teams included.
    if (!value.is_object() || !esTrue(campo(value, "habilitado"))) return desactivado();
    EquiposEstado e;
    e.habilitado = true;
    e.soyAdmin = esTrue(campo(value, "soyAdmin"));
    if (const Json* org = campo(value, "organizacion"); org && org->is_object()) {
        e.organizacionNombre = soloTexto(campo(*org, "nombre"));
        e.permitirVisitas = esTrue(campo(*org, "permitirVisitas"));
        e.permitirPedidos = esTrue(campo(*org, "permitirPedidos"));
    }
    if (const Json* lista = campo(value, "equipos"); lista && lista->is_array()) {
        for (const Json& m : *lista) {
            if (m.is_object()) e.equipos.push_back(Equipo::fromJson(m));
        }
    }
    return e;
}

std::vector<Equipo> EquiposEstado::mios() const {
    std::vector<Equipo> out;
    for (const Equipo& e : equipos) {
        if (e.soyMiembro) out.push_back(e);
    }
    return out;
}

std::vector<Equipo> EquiposEstado::otros() const {
    std::vector<Equipo> out;
    for (const Equipo& e : equipos) {
        if (!e.soyMiembro) out.push_back(e);
    }
    return out;
}

// The pointer leads into equipos, so it lasts only until that vector changes or this state is
// destroyed. With duplicate ids the first team wins.
const Equipo* EquiposEstado::porId(const QString& id) const {
    for (const Equipo& e : equipos) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

const Equipo* EquiposEstado::porChat(const std::optional<QString>& chatId) const {
    // Two empty optionals compare equal, so without this check an absent chat would match the
    // first team that has none.
    if (!chatId) return nullptr;
    for (const Equipo& e : equipos) {
        if (e.chatId == chatId) return &e;
    }
    return nullptr;
}

}  // namespace tolvan
