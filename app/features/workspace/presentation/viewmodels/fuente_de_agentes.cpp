/*
 * Connects the agents and access-link screens to the workspace controller, turning its JSON
 * answers into typed values. The two classes hold the controller through a guarded pointer and
 * give a fixed answer once it is gone, while the free functions at the end take a reference and
 * expect a live controller. Each request is started, awaited and then converted, and a missing
 * answer stays missing.
 */
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {
const QString kSinConexion = QStringLiteral("Sin conexión");
}  // namespace

FuenteDeAgentesDelWorkspace::FuenteDeAgentesDelWorkspace(WorkspaceController& controller) : controller_(&controller) {}

// Gives null when the controller is gone or disposed or has no repository, so callers must check;
// otherwise each call makes a new object that the caller owns.
std::unique_ptr<AgentesRepository> FuenteDeAgentesDelWorkspace::repositorioDeAgentes() {
    if (!controller_ || controller_->disposed()) return nullptr;
    WorkspaceRepository* repo = controller_->repository();
    if (!repo) return nullptr;
    return std::make_unique<HttpAgentesRepository>(repo->agentes());
}

QString FuenteDeAgentesDelWorkspace::nombrePropio() const {
    return controller_ ? controller_->profileName() : QString();
}

std::vector<ChatDeLaLista> FuenteDeAgentesDelWorkspace::chats() const {
    std::vector<ChatDeLaLista> r;
    if (!controller_) return r;
    for (const Json& chat : controller_->chats()) {
        const auto id = textoDe(chat, "id");
        // A chat without a text id is left out, since it could not be named as a destination; one
        // without a name stays, with empty text.
        if (!id) continue;
        r.push_back({*id, textoDe(chat, "name").value_or(QString())});
    }
    return r;
}

QCoro::Task<std::optional<MisEnlaces>> FuenteDeAgentesDelWorkspace::cargarMisEnlaces() {
    QPointer<WorkspaceController> c = controller_;
    // None stands both for a controller that is gone and for a load that brought no data; the
    // caller cannot tell them apart.
    if (!c) co_return std::nullopt;
    auto carga = c->cargarMisEnlaces();
    const std::optional<Json> datos = co_await carga;
    if (!datos) co_return std::nullopt;
    co_return MisEnlaces::fromMap(*datos);
}

// With the controller gone the result is the kSinConexion text, as in reasignarEnlace and
// revocarEnlace.
QCoro::Task<std::optional<QString>> FuenteDeAgentesDelWorkspace::cancelarAcceso(QString token) {
    QPointer<WorkspaceController> c = controller_;
    if (!c) co_return kSinConexion;
    auto pedido = c->cancelarAcceso(std::move(token));
    co_return co_await pedido;
}

QCoro::Task<std::optional<QString>> FuenteDeAgentesDelWorkspace::reasignarEnlace(QString id, QString chatId) {
    QPointer<WorkspaceController> c = controller_;
    if (!c) co_return kSinConexion;
    auto pedido = c->reasignarEnlace(std::move(id), std::move(chatId));
    co_return co_await pedido;
}

QCoro::Task<std::optional<QString>> FuenteDeAgentesDelWorkspace::revocarEnlace(QString id) {
    QPointer<WorkspaceController> c = controller_;
    if (!c) co_return kSinConexion;
    auto pedido = c->revocarEnlace(std::move(id));
    co_return co_await pedido;
}

QCoro::Task<std::optional<QString>> FuenteDeAgentesDelWorkspace::rotarEnlace(QString id) {
    QPointer<WorkspaceController> c = controller_;
    // A missing controller gives none here, not kSinConexion, so this result cannot be read like
    // that of the other link requests.
    if (!c) co_return std::nullopt;
    auto pedido = c->rotarEnlace(std::move(id));
    co_return co_await pedido;
}

SacarAgenteDelWorkspace::SacarAgenteDelWorkspace(WorkspaceController& controller) : controller_(&controller) {}

// Looks the link up by id among those of the chat and sends the map found, or a small one built
// from the typed link, to the controller's removal. False also when the controller is gone.
QCoro::Task<bool> SacarAgenteDelWorkspace::sacarAgenteDelGrupo(EnlaceDeAcceso enlace) {
    QPointer<WorkspaceController> c = controller_;
    if (!c) co_return false;
    // The held map of that link when the controller still has it; otherwise the fields the
    // removal reads.
    Json mapa = Json::object();
    bool hallado = false;
    if (enlace.id) {
        for (const Json& m : c->enlacesDelChat()) {
            // enlace.id has a value here, so a map without a text id never matches.
            if (textoDe(m, "id") == enlace.id) {
                // A copy, so the map does not depend on the controller's list while the removal is
                // pending.
                mapa = m;
                hallado = true;
                break;
            }
        }
    }
    // A link with id "a1" that is not in the list becomes a map with "id", "tipo" and "mine"; a
    // link without an id gets only the last two.
    if (!hallado) {
        if (enlace.id) mapa["id"] = enlace.id->toStdString();
        mapa["tipo"] = enlace.tipo.toStdString();
        mapa["mine"] = enlace.mine;
    }
    auto pedido = c->sacarAgenteDelGrupo(std::move(mapa));
    co_return co_await pedido;
}

std::vector<EnlaceDeAcceso> enlacesDelChatActivo(const WorkspaceController& controller) {
    return EnlaceDeAcceso::deLista(controller.enlacesDelChat());
}

QCoro::Task<std::optional<EnlaceDeAcceso>> crearEnlaceSolo(WorkspaceController& controller, QString nombre) {
    // The same name fills both arguments, so it is passed as it is and not moved.
    auto pedido = controller.createSoloAccessLink(nombre, nombre);
    const std::optional<Json> link = co_await pedido;
    if (!link) co_return std::nullopt;
    co_return EnlaceDeAcceso::fromMap(*link);
}

QCoro::Task<std::optional<EnlaceDeAcceso>> crearEnlaceDelChat(WorkspaceController& controller, QString label) {
    auto pedido = controller.createChatAccessLink(std::move(label));
    const std::optional<Json> link = co_await pedido;
    if (!link) co_return std::nullopt;
    co_return EnlaceDeAcceso::fromMap(*link);
}

QCoro::Task<std::vector<AgenteParaCharlar>> agentesParaCharlar(WorkspaceController& controller) {
    auto pedido = controller.fetchAvailableAgents();
    const JsonList agentes = co_await pedido;
    std::vector<AgenteParaCharlar> r;
    r.reserve(agentes.size());
    // Unlike chats(), this keeps an agent without an id, with empty text in its place, so the
    // result is as long as the answer and in its order.
    for (const Json& a : agentes)
        r.push_back({textoDe(a, "id").value_or(QString()), textoDe(a, "name").value_or(QString()),
                     textoDe(a, "avatarUrl").value_or(QString())});
    co_return r;
}

}  // namespace tolvan
