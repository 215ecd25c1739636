// What the contact and people panels ask of the controller besides the profile's operations:
// the other person of a chat, and a people search that reports its failure.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<QString> OperacionesDePerfil::personaDelChat(const Json& chat) const {
    return controlador()._availabilityUserIdForChat(chat);
}

QCoro::Task<JsonList> OperacionesDePerfil::buscarPersonasOFallar(QString query) {
    const WorkspaceController& c = controlador();
    auto servidor = c.conducta_.cambiaEnElServidor ? c.servidor_ : nullptr;
    if (!servidor || query.trimmed().size() < 2) co_return JsonList{};
    auto pedido = servidor->searchUsers(query.trimmed());
    JsonList usuarios = co_await pedido;
    co_return usuarios;
}

}  // namespace tolvan
