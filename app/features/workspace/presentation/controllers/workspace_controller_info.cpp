// What the contact and people panels ask of the controller besides the profile's operations:
// the other person of a chat, and a people search that reports its failure.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include "core/log.h"
#include "core/texto_de_error.h"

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

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::quitarFotoDelGrupo() {
    WorkspaceController& c = controlador();
    auto servidor = c.conducta_.cambiaEnElServidor ? c.servidor_ : nullptr;
    if (!servidor) co_return std::nullopt;
    const std::weak_ptr<int> vida = c.vida_;
    try {
        auto pedido = servidor->patchChat(c.activeChatId_, Json{{"avatarUrl", nullptr}});
        const Json respuesta = co_await pedido;
        if (!vida.expired() && !c.disposed_) c._applyChatUpdate(respuesta);
        co_return std::nullopt;
    } catch (...) {
        logLine("chat", QStringLiteral("no se pudo quitar la foto del grupo: ") + textoDeError(std::current_exception()));
    }
    co_return QStringLiteral("No se pudo quitar la foto del grupo");
}

}  // namespace tolvan
