/*
 * Reads the visitor bar's data from a chat map, with missing or mistyped fields left at their
 * defaults.
 */
#include "features/workspace/presentation/viewmodels/visita_del_chat.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

VisitaDelChat VisitaDelChat::delChatActivo(const WorkspaceController& controller) {
    // The active chat is asked for only when one is open and the list has chats; otherwise the
    // empty visit is returned.
    const bool abierto = !controller.chatCerrado() && !controller.chats().empty();
    return abierto ? de(controller.activeChat()) : VisitaDelChat{};
}

VisitaDelChat VisitaDelChat::de(const Json& chat) {
    VisitaDelChat v;
    if (!chat.is_object()) return v;
    v.visita = esVerdadero(chat, "visita");
    v.equipoId = textoDe(chat, "equipoId");
    v.equipoColor = textoDe(chat, "equipoColor");
    // A value that EquipoRef cannot read as a team leaves the name empty without undoing the
    // visit.
    if (const Json* desde = campo(chat, "visitaDesde")) {
        if (const auto equipo = EquipoRef::desde(*desde)) v.visitaDesde = equipo->nombre;
    }
    return v;
}

}  // namespace tolvan
