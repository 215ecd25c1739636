/*
 * Keeps, for each message id in chat.acuses, the times at which its recipients got and read it,
 * and raises the stored message's status once they all have. anotarDestinatarios has to open a
 * message's record first, because anotarEntrega and anotarLectura skip messages without one. Those
 * two stamp times and return only the ids that changed, grouped by sender; that result goes to
 * avisar, which pushes the events and lifts statuses from the times just stamped. respuesta only
 * reads the same record.
 */
#include "acuses.h"

#include "server_context.h"
#include "socket_hub.h"
#include "workspace_extras.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver::acuses {
namespace {

// A missing key and a value that is not text both give an empty string, so callers can compare the
// result without checking first.
std::string textoDe(const Json& m, const char* key) {
    const auto it = m.find(key);
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json persona(ServerContext& ctx, const std::string& userId, const WorkspaceState::Acuse* acuse, bool miembro) {
    const auto& fotos = extras(ctx).avatarUrl;
    const auto foto = fotos.find(userId);
    Json p = {{"userId", userId},
              {"name", support::userName(ctx, userId)},
              {"avatarUrl", foto != fotos.end() ? Json(foto->second) : Json()}};
    // The key is written only for people who left; its absence means the person is still a member.
    if (!miembro) p["isMember"] = false;
    // Without a record there is no state to tell: the message went out before the person
    // joined, or it never went out live.
    if (!acuse) return p;
    // readAt is tested first because a read person has deliveredAt set too. With deliveredAt 100
    // and no readAt the answer is "delivered".
    p["status"] = acuse->readAt ? "read" : acuse->deliveredAt ? "delivered" : "pending";
    if (acuse->deliveredAt) p["deliveredAt"] = *acuse->deliveredAt;
    if (acuse->readAt) p["readAt"] = *acuse->readAt;
    return p;
}

}  // namespace

void anotarDestinatarios(WorkspaceState::ChatRecord& chat, const Json& stored) {
    const std::string id = textoDe(stored, "id");
    const std::string remitente = textoDe(stored, "senderId");
    if (id.empty() || remitente.empty() || textoDe(stored, "type") == "system") return;
    auto& porPersona = chat.acuses[id];
    // The recipients are the members at this moment, so whoever joins later gets no entry.
    // try_emplace keeps the times already noted if the same message is recorded twice.
    for (const auto& miembro : chat.memberIds)
        if (miembro != remitente) porPersona.try_emplace(miembro);
}

PorRemitente anotarEntrega(WorkspaceState::ChatRecord& chat, const std::vector<const Json*>& mensajes,
                           const std::string& userId, int64_t at) {
    PorRemitente r;
    for (const Json* m : mensajes) {
        const std::string id = textoDe(*m, "id");
        const auto registro = chat.acuses.find(id);
        if (registro == chat.acuses.end()) continue;
        const auto acuse = registro->second.find(userId);
        // Skips the sender, people who joined later and anyone already reached. A second device
        // fetching the same message therefore yields no second receipt, and the first time stands.
        if (acuse == registro->second.end() || acuse->second.deliveredAt) continue;
        acuse->second.deliveredAt = at;
        r[textoDe(*m, "senderId")].push_back(id);
    }
    return r;
}

PorRemitente anotarLectura(WorkspaceState::ChatRecord& chat, const std::string& userId, int64_t at) {
    PorRemitente r;
    for (const Json& m : chat.messages) {
        const std::string id = textoDe(m, "id");
        const auto registro = chat.acuses.find(id);
        if (registro == chat.acuses.end()) continue;
        const auto acuse = registro->second.find(userId);
        if (acuse == registro->second.end() || acuse->second.readAt) continue;
        acuse->second.readAt = at;
        // Reading implies delivery, but an earlier delivery time is kept: delivered at 100 and
        // read at 250 stays 100 and 250, while an undelivered message gets 250 for both.
        if (!acuse->second.deliveredAt) acuse->second.deliveredAt = at;
        r[textoDe(m, "senderId")].push_back(id);
    }
    return r;
}

namespace {

// Orders the statuses so that they only climb. Any other word, or the empty text of a missing
// status, ranks 1 and can still rise to "delivered" or "read"; "failed" tops them all.
int rango(const std::string& status) {
    if (status == "pending") return 0;
    if (status == "delivered") return 2;
    if (status == "read") return 3;
    if (status == "failed") return 255;
    return 1;
}

// Whether every member the message was for (and still in the chat) reached `status`; when so,
// the stored message takes it unless it stood there or beyond already. True when it rose.
bool subir(WorkspaceState::ChatRecord& chat, const std::string& id, const std::string& status) {
    const auto registro = chat.acuses.find(id);
    if (registro == chat.acuses.end()) return false;
    int cuantos = 0;
    for (const auto& [persona, acuse] : registro->second) {
        // People who left do not count, otherwise one of them could hold the message back for
        // good.
        if (std::find(chat.memberIds.begin(), chat.memberIds.end(), persona) == chat.memberIds.end()) continue;
        ++cuantos;
        if (!(status == "read" ? acuse.readAt.has_value() : acuse.deliveredAt.has_value())) return false;
    }
    // With no recipient left the loop above proves nothing, so the status must not rise.
    if (cuantos == 0) return false;
    for (Json& m : chat.messages) {
        if (textoDe(m, "id") != id) continue;
        const std::string actual = textoDe(m, "status");
        // A message at "read" (3) is not pulled back by "delivered" (2), and a repeat of the same
        // status is not announced again.
        if (actual == "failed" || rango(actual) >= rango(status)) return false;
        m["status"] = status;
        return true;
    }
    return false;
}

}  // namespace

// Call it after the times are stamped, with the status that matches the map: "delivered" for
// anotarEntrega, "read" for anotarLectura.
void avisar(SocketHub& sockets, WorkspaceState::ChatRecord& chat, const std::string& chatId,
            const PorRemitente& porRemitente, const std::string& userId, const char* status, int64_t at) {
    for (const auto& [remitente, ids] : porRemitente) {
        if (remitente.empty() || ids.empty()) continue;
        sockets.push(Json{{"type", "message.receipt"},
                          {"chatId", chatId},
                          {"payload", {{"messageIds", ids}, {"userId", userId}, {"status", status}, {"at", at}}}},
                     remitente);
        // Of two recipients, the first to get a message causes just the receipt; the second causes
        // the receipt and then the event for the whole message.
        std::vector<std::string> completos;
        for (const std::string& id : ids)
            if (subir(chat, id, status)) completos.push_back(id);
        if (completos.empty()) continue;
        sockets.push(Json{{"type", std::string("message.") + status},
                          {"chatId", chatId},
                          {"payload", {{"messageIds", completos}}}},
                     remitente);
    }
}

Json respuesta(ServerContext& ctx, const WorkspaceState::ChatRecord& chat, const Json& message) {
    const std::string id = textoDe(message, "id");
    const std::string remitente = textoDe(message, "senderId");
    const auto registro = chat.acuses.find(id);
    const std::map<std::string, WorkspaceState::Acuse>* porPersona =
        registro == chat.acuses.end() ? nullptr : &registro->second;
    Json recipients = Json::array();
    for (const auto& miembro : chat.memberIds) {
        if (miembro == remitente) continue;
        // Stays null for a member who joined after the message went out, so persona leaves out the
        // status.
        const WorkspaceState::Acuse* acuse = nullptr;
        if (porPersona)
            if (const auto it = porPersona->find(miembro); it != porPersona->end()) acuse = &it->second;
        recipients.push_back(persona(ctx, miembro, acuse, true));
    }
    if (porPersona) {
        for (const auto& [userId, acuse] : *porPersona) {
            const bool sigue = std::find(chat.memberIds.begin(), chat.memberIds.end(), userId) != chat.memberIds.end();
            if (!sigue) recipients.push_back(persona(ctx, userId, &acuse, false));
        }
    }
    Json r = {{"messageId", id}};
    if (const auto at = message.find("createdAtMs"); at != message.end() && at->is_number_integer())
        r["sentAt"] = at->get<int64_t>();
    r["recipients"] = std::move(recipients);
    return r;
}

}  // namespace tolvan::devserver::acuses
