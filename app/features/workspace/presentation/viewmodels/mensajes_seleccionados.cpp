/*
 * Reads messages of the active chat out of the controller's maps into plain records, joining
 * stored fields with answers that depend on the controller's state, such as whether a message can
 * be edited or is already a task. The records are snapshots: after a change in the chat or the
 * selection, they have to be asked for again. The other functions answer single questions about
 * the active chat.
 */
#include "features/workspace/presentation/viewmodels/mensajes_seleccionados.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/menu_de_mensaje.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

QString textoODe(const Json& m, const char* clave) { return textoDe(m, clave).value_or(QString()); }

MensajeSeleccionado leer(const WorkspaceController& c, const Json& m) {
    MensajeSeleccionado s;
    s.id = textoODe(m, "id");
    s.time = textoODe(m, "time");
    s.sender = textoODe(m, "sender");
    s.text = textoODe(m, "text");
    s.mediaUrl = textoODe(m, "mediaUrl");
    s.isMe = esVerdadero(m, "isMe");
    s.deleted = esVerdadero(m, "deleted");
    s.starred = WorkspaceController::esDestacado(m);
    s.noEnviado = WorkspaceController::esNoEnviado(m);
    s.fijable = WorkspaceController::sePuedeFijar(m);
    s.editable = c.puedoEditar(m);
    // Needs both a text and a kind that allows copying; the type goes in as an optional, so a
    // missing one is left for textoCopiableDe to judge.
    s.copiable = !s.text.isEmpty() && textoCopiableDe(textoDe(m, "type"));
    s.yaEsTarea = c.mensajeYaEsHito(m);
    // Uses the same rule by which the reduced menu drops its task entry, so the island and that
    // menu do not both offer the task.
    s.llevaIslaDeTarea = _llevaIslaDeTarea(c, m);
    const QString mia = textoODe(m, "myReaction");
    if (!mia.isEmpty()) s.myReaction = mia;
    return s;
}

}  // namespace

std::vector<MensajeSeleccionado> mensajesSeleccionados(const WorkspaceController& c) {
    std::vector<MensajeSeleccionado> r;
    for (const Json& m : c.seleccionadosEnOrden()) r.push_back(leer(c, m));
    return r;
}

bool chatActivoLlevaTareas(const WorkspaceController& c) { return WorkspaceController::llevaTickets(c.activeChat()); }

bool chatActivoAdmiteReacciones(const WorkspaceController& c) { return c.puedoReaccionarEn(c.activeChat()); }

bool mensajeDelChatActivoEsTarea(const WorkspaceController& c, const QString& messageId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId());
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    return m && c.mensajeYaEsHito(*m);
}

std::optional<QString> ultimoMensajeSeleccionable(const WorkspaceController& c) {
    const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId());
    if (!mensajes) return std::nullopt;
    // Walks from the back, where the newest message is, and stops at the first that passes; a chat
    // with nothing selectable gives nothing.
    for (auto it = mensajes->rbegin(); it != mensajes->rend(); ++it)
        if (mensajeSeleccionable(*it)) return textoODe(*it, "id");
    return std::nullopt;
}

}  // namespace tolvan
