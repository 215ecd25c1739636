/*
 * Walks the controller's held chats to fill the picker's rows and to find the one chat a pin
 * permission is asked for.
 */
#include "features/workspace/presentation/viewmodels/chats_para_elegir.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Only the name is lower-cased here, so the caller must pass the query in lower case: "Ana" would
// not match a chat named Ana, while "ana" does. An empty query keeps all chats but the excluded
// one.
std::vector<ChatElegido> chatsParaElegir(const WorkspaceController& c, const QString& excluido, const QString& query) {
    std::vector<ChatElegido> r;
    for (const Json& chat : c.chats()) {
        ChatElegido e;
        e.id = textoDe(chat, "id").value_or(QString());
        if (e.id == excluido) continue;
        e.nombre = textoDe(chat, "name").value_or(QString());
        if (!e.nombre.toLower().contains(query)) continue;
        e.fotoUrl = ApiConfig::mediaUrl(textoDe(chat, "avatarUrl"));
        e.esGrupo = esVerdadero(chat, "isGroup");
        r.push_back(std::move(e));
    }
    return r;
}

bool puedoFijarMensajesEn(const WorkspaceController& c, const QString& chatId) {
    for (const Json& chat : c.chats()) {
        const auto id = chat.find("id");
        // The type is tested before the text is taken, because get would throw on an id that is
        // not a string.
        if (id != chat.end() && id->is_string() && QString::fromStdString(id->get<std::string>()) == chatId)
            return c.puedoFijarMensajes(chat);
    }
    return false;
}

}  // namespace tolvan
