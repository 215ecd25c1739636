/*
 * Copies out of the workspace controller what the composer needs of the open chat and of the
 * message being answered, so it handles plain values and no JSON. Each function gives none when
 * there is nothing to read.
 */
#include "features/workspace/presentation/viewmodels/datos_del_compositor.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<ChatDelCompositor> chatDelCompositor(const WorkspaceController& c) {
    const Json& chat = c.activeChat();
    if (!chat.is_object() || c.chatCerrado()) return std::nullopt;
    ChatDelCompositor r;
    r.id = textoDe(chat, "id").value_or(QString());
    r.esGrupo = esVerdadero(chat, "isGroup");
    r.nombre = textoDe(chat, "name");
    // A group leaves bloqueadoId empty; in a direct chat it is set only if the person is known and
    // blocked.
    if (!r.esGrupo) {
        const std::optional<QString> persona = c.personaDelChat(chat);
        if (persona && c.estaBloqueado(persona)) r.bloqueadoId = persona;
    }
    return r;
}

std::optional<RespuestaEnCurso> respuestaEnCurso(const WorkspaceController& c) {
    const std::shared_ptr<const Message> r = c.respondiendoA();
    if (!r) return std::nullopt;
    // A string_view need not end in a null character, so its length goes along with the pointer.
    const std::string_view tipo = r->type.name();
    return RespuestaEnCurso{r->sender, QString::fromUtf8(tipo.data(), static_cast<qsizetype>(tipo.size())), r->text};
}

}  // namespace tolvan
