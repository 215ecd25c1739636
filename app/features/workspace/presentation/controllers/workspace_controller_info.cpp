// What the contact and people panels ask of the controller besides the profile's operations:
// the other person of a chat, a people search that reports its failure, and a contact typed
// by hand in the workspace without a server.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

// Serves the panels from what the controller holds in memory, except for the people search, which
// asks the server and lets an exception reach the awaiting caller. The two adding methods change a
// list, put it in order and then notify, so listeners find it already sorted.
std::optional<QString> OperacionesDePerfil::personaDelChat(const Json& chat) const {
    return controlador()._availabilityUserIdForChat(chat);
}

QCoro::Task<JsonList> OperacionesDePerfil::buscarPersonasOFallar(QString query) {
    const WorkspaceController& c = controlador();
    auto servidor = c.conducta_.cambiaEnElServidor ? c.servidor_ : nullptr;
    // Without a server, or with fewer than two characters left after trimming, no request is made:
    // " a " counts as 1 and gives an empty list.
    if (!servidor || query.trimmed().size() < 2) co_return JsonList{};
    auto pedido = servidor->searchUsers(query.trimmed());
    JsonList usuarios = co_await pedido;
    co_return usuarios;
}

void OperacionesDePerfil::agregarContacto(const QString& name, const QString& phone, const QString& info) {
    WorkspaceController& c = controlador();
    // With a server the call is ignored without telling the caller.
    if (c.modoServidor()) return;
    c._contacts.push_back(
        Json{{"name", name.toStdString()}, {"phone", phone.toStdString()}, {"info", info.toStdString()}});
    // Ignores case, and a contact without a text name sorts as an empty one. Being stable, it
    // leaves "ana" behind an "Ana" that was added earlier.
    std::stable_sort(c._contacts.begin(), c._contacts.end(), [](const Json& a, const Json& b) {
        return textoDe(a, "name").value_or(QString()).compare(textoDe(b, "name").value_or(QString()),
                                                              Qt::CaseInsensitive) < 0;
    });
    c.notifyListeners();
}

QString OperacionesDePerfil::agregarChatLocalCon(const QString& name) {
    WorkspaceController& c = controlador();
    // The clock reading as decimal text becomes the chat's id, and it is returned so that the
    // caller can refer to the new chat.
    const std::string id = std::to_string(c.clock().now());
    const std::string nombre = name.toStdString();
    Json chat = {{"id", id},
                 {"name", nombre},
                 {"isGroup", false},
                 {"unreadCount", 0},
                 {"lastMessage", "Conversación iniciada hoy"},
                 {"lastMessageTime", "Ahora"},
                 {"milestones", Json::array()},
                 {"messages", Json::array({Json{{"id", "dm_init"},
                                                {"sender", "Sistema"},
                                                {"text", "Empezaste un chat privado con " + nombre + "."},
                                                {"type", "system"},
                                                {"time", "Ahora"}}})}};
    c._chats.agregar(std::move(chat));
    c._sortChats();
    c.notifyListeners();
    return QString::fromStdString(id);
}

}  // namespace tolvan
