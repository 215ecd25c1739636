#pragma once

// What the agents' screens need of the signed-in workspace, typed: a repository of
// assistants on the signed-in client, the user's name and chats, and the operations on the
// user's own access links; and, for the group panel, the active chat's agents and their
// removal. The screens take these narrow interfaces; the workspace's implementations read
// the controller and parse its maps into the records the screens show.

#include "features/workspace/data/agentes_repository.h"
#include "features/workspace/domain/models/enlace_de_acceso.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// A chat of the chat list: its id and name, in the list's order.
struct ChatDeLaLista {
    QString id;
    QString nombre;
    bool operator==(const ChatDeLaLista&) const = default;
};

class FuenteDeAgentes {
public:
    virtual ~FuenteDeAgentes() = default;

    // A new repository on the signed-in user's client; nullptr without a server.
    virtual std::unique_ptr<AgentesRepository> repositorioDeAgentes() = 0;
    // The user's display name; may be empty.
    virtual QString nombrePropio() const = 0;
    virtual std::vector<ChatDeLaLista> chats() const = 0;
    // The user's own links and pending claims; nothing on any failure.
    virtual QCoro::Task<std::optional<MisEnlaces>> cargarMisEnlaces() = 0;
    // Nothing on success, else the failure's text ("Sin conexión" without a server).
    virtual QCoro::Task<std::optional<QString>> cancelarAcceso(QString token) = 0;
    virtual QCoro::Task<std::optional<QString>> reasignarEnlace(QString id, QString chatId) = 0;
    virtual QCoro::Task<std::optional<QString>> revocarEnlace(QString id) = 0;
    // The new credential, or nothing.
    virtual QCoro::Task<std::optional<QString>> rotarEnlace(QString id) = 0;

protected:
    FuenteDeAgentes() = default;
};

class FuenteDeAgentesDelWorkspace : public FuenteDeAgentes {
public:
    explicit FuenteDeAgentesDelWorkspace(WorkspaceController& controller);

    std::unique_ptr<AgentesRepository> repositorioDeAgentes() override;
    QString nombrePropio() const override;
    std::vector<ChatDeLaLista> chats() const override;
    QCoro::Task<std::optional<MisEnlaces>> cargarMisEnlaces() override;
    QCoro::Task<std::optional<QString>> cancelarAcceso(QString token) override;
    QCoro::Task<std::optional<QString>> reasignarEnlace(QString id, QString chatId) override;
    QCoro::Task<std::optional<QString>> revocarEnlace(QString id) override;
    QCoro::Task<std::optional<QString>> rotarEnlace(QString id) override;

private:
    QPointer<WorkspaceController> controller_;
};

// Takes an agent out of the active group: true on success.
class SacarAgente {
public:
    virtual ~SacarAgente() = default;
    virtual QCoro::Task<bool> sacarAgenteDelGrupo(EnlaceDeAcceso enlace) = 0;

protected:
    SacarAgente() = default;
};

class SacarAgenteDelWorkspace : public SacarAgente {
public:
    explicit SacarAgenteDelWorkspace(WorkspaceController& controller);
    QCoro::Task<bool> sacarAgenteDelGrupo(EnlaceDeAcceso enlace) override;

private:
    QPointer<WorkspaceController> controller_;
};

// The active chat's access links as the controller holds them, assistants included.
std::vector<EnlaceDeAcceso> enlacesDelChatActivo(const WorkspaceController& controller);

// A new one-person access link, its name as label and chat name; nothing on any failure.
QCoro::Task<std::optional<EnlaceDeAcceso>> crearEnlaceSolo(WorkspaceController& controller, QString nombre);
// A new access link to the active chat under that label; nothing on any failure.
QCoro::Task<std::optional<EnlaceDeAcceso>> crearEnlaceDelChat(WorkspaceController& controller, QString label);

// An agent the user can chat with, as the agents sheet lists it (texts empty when missing).
struct AgenteParaCharlar {
    QString id;
    QString nombre;
    QString avatarUrl;  // media path
};
// The controller's enabled agents, in its order; an empty list without a server or on any error.
QCoro::Task<std::vector<AgenteParaCharlar>> agentesParaCharlar(WorkspaceController& controller);

}  // namespace tolvan
