#pragma once

// REST calls of the user's personal AI assistants and their delegated access grants, over
// the process's one ApiClient. The repository keeps nothing between calls. Failed requests
// raise ApiException; an answer of the wrong shape raises ErrorDeFormato. Every grant id is
// percent-encoded as one path segment (an empty id, "." or ".." is refused with
// std::invalid_argument before anything is sent).

#include "features/workspace/domain/models/acceso_delegado.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class ApiClient;

class AgentesRepository {
public:
    virtual ~AgentesRepository() = default;

    virtual QCoro::Task<std::vector<AccesoDelegado>> listar() = 0;
    virtual QCoro::Task<CodigoDeAgente> crear(QString etiqueta, bool escritura) = 0;
    virtual QCoro::Task<LinkDeAgente> crearConLink(QString etiqueta, bool escritura) = 0;
    virtual QCoro::Task<LinkDeAgente> rotarLink(QString accesoId) = 0;
    virtual QCoro::Task<AccesoDelegado> revocar(QString accesoId) = 0;
    virtual QCoro::Task<AccesoDelegado> cambiarPermiso(QString accesoId, bool escritura) = 0;
    virtual QCoro::Task<AccesoDelegado> cambiarChats(QString accesoId, std::optional<bool> chatsTodos = std::nullopt,
                                                     std::optional<bool> chatsDirectos = std::nullopt) = 0;
    virtual QCoro::Task<std::vector<ChatElegible>> chatsDelAgente(QString accesoId) = 0;
    virtual QCoro::Task<void> guardarChatsDelAgente(QString accesoId, QStringList chatIds) = 0;
    // The key the code is exchanged for.
    virtual QCoro::Task<QString> canjear(QString codigo) = 0;
    // The three calls on a code shown by a connecting assistant's page send it trimmed.
    virtual QCoro::Task<SolicitudDeConexion> verSolicitud(QString codigo) = 0;
    virtual QCoro::Task<AccesoDelegado> aprobarConexion(QString codigo, bool escritura) = 0;
    virtual QCoro::Task<void> rechazarConexion(QString codigo) = 0;
    // Whether the server publishes OAuth authorization-server metadata. Never fails.
    virtual QCoro::Task<bool> conexionPorUrlDisponible() = 0;

protected:
    AgentesRepository() = default;
    AgentesRepository(const AgentesRepository&) = default;
    AgentesRepository& operator=(const AgentesRepository&) = default;
};

class HttpAgentesRepository : public AgentesRepository {
public:
    explicit HttpAgentesRepository(ApiClient& client) : client_(&client) {}

    ApiClient& client() const { return *client_; }

    QCoro::Task<std::vector<AccesoDelegado>> listar() override;
    QCoro::Task<CodigoDeAgente> crear(QString etiqueta, bool escritura) override;
    QCoro::Task<LinkDeAgente> crearConLink(QString etiqueta, bool escritura) override;
    QCoro::Task<LinkDeAgente> rotarLink(QString accesoId) override;
    QCoro::Task<AccesoDelegado> revocar(QString accesoId) override;
    QCoro::Task<AccesoDelegado> cambiarPermiso(QString accesoId, bool escritura) override;
    QCoro::Task<AccesoDelegado> cambiarChats(QString accesoId, std::optional<bool> chatsTodos = std::nullopt,
                                             std::optional<bool> chatsDirectos = std::nullopt) override;
    QCoro::Task<std::vector<ChatElegible>> chatsDelAgente(QString accesoId) override;
    QCoro::Task<void> guardarChatsDelAgente(QString accesoId, QStringList chatIds) override;
    QCoro::Task<QString> canjear(QString codigo) override;
    QCoro::Task<SolicitudDeConexion> verSolicitud(QString codigo) override;
    QCoro::Task<AccesoDelegado> aprobarConexion(QString codigo, bool escritura) override;
    QCoro::Task<void> rechazarConexion(QString codigo) override;
    QCoro::Task<bool> conexionPorUrlDisponible() override;

private:
    ApiClient* client_;
};

}  // namespace tolvan
