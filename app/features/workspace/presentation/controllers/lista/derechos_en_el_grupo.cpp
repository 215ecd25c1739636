/*
 * Answers who may manage or delete a group, and reads member names and photos, straight from the
 * JSON on each call, keeping no state. puedeAdministrar and puedeEliminarElGrupo both end in
 * esAdministradorDe when their own rule does not settle the matter.
 */
#include "features/workspace/presentation/controllers/lista/derechos_en_el_grupo.h"

#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

QString texto(const Json& map, const char* clave) { return textoDe(map, clave).value_or(QString()); }

const Json* miembrosDe(const Json& chat) {
    const Json* m = campo(chat, "members");
    return m && m->is_array() ? m : nullptr;
}

// Nothing when the answer does not depend on the chat: the id is unknown.
std::optional<bool> sinId(const QuienSoy& yo) {
    // An empty id counts as unknown. Otherwise it would equal the empty text that texto gives for
    // a missing ownerId, and the user would pass as owner.
    if (yo.miUserId && !yo.miUserId->isEmpty()) return std::nullopt;
    return !yo.conServidor;
}

}  // namespace

bool esAdministradorDe(const Json& chat, const QuienSoy& yo) {
    if (const auto r = sinId(yo)) return *r;
    const QString& id = *yo.miUserId;
    if (texto(chat, "ownerId") == id) return true;
    if (const Json* miembros = miembrosDe(chat))
        for (const auto& m : *miembros)
            if (m.is_object() && texto(m, "id") == id && esVerdadero(m, "isAdmin")) return true;
    return false;
}

bool puedeAdministrar(const Json& chat, const QuienSoy& yo) {
    const Json* soloAdmins = campo(chat, "adminsOnlyManage");
    // Read before the own id is looked at, so an open group grants this even while the id is
    // unknown. A missing, null or non-boolean value leaves the administrator check in force.
    if (soloAdmins && soloAdmins->is_boolean() && !soloAdmins->get<bool>()) return true;
    return esAdministradorDe(chat, yo);
}

bool puedeEliminarElGrupo(const Json& chat, const QuienSoy& yo) {
    if (const auto r = sinId(yo)) return *r;
    bool hayResponsables = false;
    if (const Json* miembros = miembrosDe(chat)) {
        for (const auto& m : *miembros) {
            if (!m.is_object() || !esVerdadero(m, "isResponsable")) continue;
            // Noted before the id is compared: with A and B responsible, owner C is refused,
            // because the fallback to esAdministradorDe is left for groups with nobody
            // responsible.
            hayResponsables = true;
            if (texto(m, "id") == *yo.miUserId) return true;
        }
    }
    return hayResponsables ? false : esAdministradorDe(chat, yo);
}

bool esMiembroProtegidoEn(const Json& chat, const Member& miembro) {
    // Without the empty check, a member with no id would match a chat with no ownerId.
    return miembro.isResponsable || (!miembro.id.isEmpty() && texto(chat, "ownerId") == miembro.id);
}

std::map<QString, QString> fotosPorNombreDe(const Json& miembros) {
    std::map<QString, QString> r;
    if (!miembros.is_array()) return r;
    for (const auto& m : miembros) {
        if (!m.is_object()) continue;
        const QString nombre = texto(m, "name").trimmed();
        const QString foto = texto(m, "avatarUrl");
        if (nombre.isEmpty() || foto.isEmpty()) continue;
        r[nombre] = foto;
    }
    return r;
}

QStringList nombresDe(const Json& miembros) {
    QStringList r;
    if (!miembros.is_array()) return r;
    for (const auto& m : miembros) {
        if (!m.is_object()) continue;
        const QString nombre = texto(m, "name").trimmed();
        if (!nombre.isEmpty()) r << nombre;
    }
    return r;
}

}  // namespace tolvan
