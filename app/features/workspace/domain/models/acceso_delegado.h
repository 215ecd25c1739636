#pragma once

// Records of the delegated accesses that outside AI agents get to the workspace: the
// access itself, the answers to creating one by code or by link, an agent's connection
// request and a chat an agent may be allowed to read. The readers throw ErrorDeFormato
// on a present value of the wrong kind.

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tolvan {

struct AccesoDelegado {
    QString id;
    QString etiqueta;
    QStringList alcance;
    QString estado;  // "pendiente", "activo", "revocado", "vencido"
    int64_t creadoEn = 0;
    std::optional<int64_t> canjeadoEn;
    std::optional<int64_t> ultimoUso;
    std::optional<int64_t> revocadoEn;
    std::optional<int64_t> codigoVenceEn;
    std::optional<QString> clienteHost;
    std::optional<QString> motivo;
    int64_t chats = 0;
    bool chatsDisponible = false;
    bool chatsTodos = false;
    bool chatsDirectos = false;
    bool chatsTodosDisponible = false;
    QString origen = QStringLiteral("codigo");  // "oauth", "link" or "codigo"

    static AccesoDelegado fromMap(const Json& map);

    struct Cambios {
        std::optional<int64_t> chats = std::nullopt;
        std::optional<bool> chatsDisponible = std::nullopt;
        std::optional<QString> estado = std::nullopt;
    };
    AccesoDelegado copyWith(const Cambios& cambios) const;

    bool puedeEscribir() const;
    bool activo() const;
    bool pendiente() const;
    bool desconectable() const;
    QString permisoLegible() const;
    QString estadoLegible() const;
};

struct CodigoDeAgente {
    AccesoDelegado acceso;
    QString codigo;
    int64_t venceEn = 0;

    static CodigoDeAgente fromMap(const Json& map);
};

struct LinkDeAgente {
    AccesoDelegado acceso;
    QString link;

    static LinkDeAgente fromMap(const Json& map);
};

struct SolicitudDeConexion {
    QString nombre = QStringLiteral("Agente");
    QString host;
    bool pideEscritura = false;

    static SolicitudDeConexion fromMap(const Json& map);
};

struct ChatElegible {
    QString id;
    QString nombre;
    QString tipo = QStringLiteral("grupo");
    std::optional<QString> equipoNombre;
    std::optional<QString> equipoColor;
    bool fijado = false;
    std::optional<int64_t> ultimoMensajeAt;
    bool permitido = true;
    bool elegido = false;

    static ChatElegible fromMap(const Json& map);
    bool esDirecto() const { return tipo == QLatin1String("directo"); }
};

}  // namespace tolvan
