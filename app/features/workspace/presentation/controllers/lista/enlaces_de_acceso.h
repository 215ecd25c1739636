#pragma once

// Access links through which outside programs reach chats on the user's behalf: personal
// links and the active chat's, each one REST call with its own way of reporting failure.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class EnlacesDeAcceso {
public:
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        virtual QString idDelChatActivo() const = 0;
        virtual void ponerUltimoError(const QString& texto) = 0;
        // Reloads the active chat's links.
        virtual QCoro::Task<void> recargarEnlaces() = 0;
    };

    EnlacesDeAcceso(ContextoDeLaSesion& contexto, Anfitrion& anfitrion) : contexto_(contexto), anfitrion_(anfitrion) {}

    // The link, or nothing (the failure's text then in ultimoError).
    QCoro::Task<std::optional<Json>> crearPersonal(QString etiqueta, QString nombreDelChat);
    QCoro::Task<std::optional<Json>> misEnlaces();
    // The active chat's link; its list reloads without waiting.
    QCoro::Task<std::optional<Json>> crearDelChat(QString etiqueta);
    QCoro::Task<bool> revocarDelChat(QString linkId);
    // Nothing, or the error as text ("Sin conexión" without a server).
    QCoro::Task<std::optional<QString>> revocar(QString linkId);
    QCoro::Task<std::optional<QString>> reasignar(QString linkId, QString chatId);
    QCoro::Task<std::optional<QString>> cancelarAcceso(QString claimId);
    // The new credential, or nothing.
    QCoro::Task<std::optional<QString>> rotar(QString linkId);
    QCoro::Task<JsonList> agentes();

    // The whole error as text: an ApiException's printed form, else its message.
    static QString formaDeTexto(const std::exception_ptr& error);

private:
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan
