#pragma once

// Who may do what in a work group, and the small readings of its members that the group
// dialog shows. Rights need the own user id: while it is unknown they are refused when a
// server decides them, and all granted in the demo workspace, which has no one to ask.

#include "core/json.h"
#include "features/workspace/domain/models/member.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace tolvan {

struct QuienSoy {
    std::optional<QString> miUserId;
    // A server decides the rights (not the demo workspace).
    bool conServidor = true;
};

// The owner, or a member marked as administrator.
bool esAdministradorDe(const Json& chat, const QuienSoy& yo);
// Everyone when `adminsOnlyManage` is exactly false; else as esAdministradorDe.
bool puedeAdministrar(const Json& chat, const QuienSoy& yo);
// When the group has responsible members, only they; else as esAdministradorDe.
bool puedeEliminarElGrupo(const Json& chat, const QuienSoy& yo);
// A responsible member or the owner: the dialog offers no removal for them.
bool esMiembroProtegidoEn(const Json& chat, const Member& miembro);

// Member name (trimmed) to photo URL; members without either are skipped, a later one of
// the same name wins. Anything that is not a list gives none.
std::map<QString, QString> fotosPorNombreDe(const Json& miembros);
// Every member's trimmed name that is not empty, in member order.
QStringList nombresDe(const Json& miembros);

}  // namespace tolvan
