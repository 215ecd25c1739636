/*
 * Keeps the session token in step across memory, the media headers, the storage and the bridges.
 * load, save and clear each set token_ and the media token together; save and clear do so before
 * their first wait, so requests see the change while the storage is still working. Bridges are
 * told last, and unset ones are skipped.
 */
#include "core/session/session_store.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/session/token_storage.h"

namespace tolvan {
namespace {

// Starts a bridge call without waiting for it; its failure is only logged.
QCoro::Task<void> detached(std::function<QCoro::Task<void>()> call) {
    // call is a parameter of this coroutine, so the function and its captures stay alive until the
    // awaited task ends, even though the caller drops the returned task.
    try {
        co_await call();
    } catch (const std::exception& e) {
        logLine("auth", std::string("aviso de sesión falló: ") + e.what());
    }
}

}  // namespace

SessionStore::SessionStore(TokenStorage& storage, SessionBridges bridges)
    : storage_(storage), bridges_(std::move(bridges)) {}

QCoro::Task<void> SessionStore::load() {
    token_ = co_await storage_.read(QStringLiteral("device_token"));
    ApiConfig::setMediaToken(token_);
    if (isLoggedIn()) {
        if (bridges_.guardarSesion) {
            auto call = bridges_.guardarSesion;
            auto token = *token_;
            detached([call, token] { return call(token); });
        }
    } else {
        if (bridges_.cerrarSesionEstado) detached(bridges_.cerrarSesionEstado);
        if (bridges_.cerrarSesionTareas) detached(bridges_.cerrarSesionTareas);
    }
}

QCoro::Task<void> SessionStore::save(QString token, QString userId, std::optional<QString> username) {
    token_ = token;
    ApiConfig::setMediaToken(token_);
    co_await storage_.write(QStringLiteral("device_token"), token);
    co_await storage_.write(QStringLiteral("user_id"), userId);
    if (username) co_await storage_.write(QStringLiteral("username"), *username);
    // Awaited, unlike in load, so a bridge failure reaches whoever awaits save, with the session
    // already written.
    if (bridges_.guardarSesion) co_await bridges_.guardarSesion(token);
}

bool SessionStore::soloEnMemoria() const { return storage_.soloEnMemoria(); }

QCoro::Task<void> SessionStore::clear() {
    token_.reset();
    ApiConfig::setMediaToken(std::nullopt);
    co_await storage_.deleteAll();
    if (bridges_.cerrarSesionEstado) co_await bridges_.cerrarSesionEstado();
    if (bridges_.cerrarSesionTareas) co_await bridges_.cerrarSesionTareas();
}

}  // namespace tolvan
