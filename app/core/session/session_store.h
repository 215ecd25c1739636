#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

class TokenStorage;

// Hooks told when a session opens or closes (home-screen bridges on phones; the desktop
// build leaves them empty).
struct SessionBridges {
    std::function<QCoro::Task<void>(QString token)> guardarSesion;  // status bridge
    std::function<QCoro::Task<void>()> cerrarSesionEstado;          // status bridge
    std::function<QCoro::Task<void>()> cerrarSesionTareas;          // tasks bridge
};

// The signed-in device's session: the token in memory for the whole process, persisted
// with the user's id and name through a TokenStorage, forgotten at sign-out.
class SessionStore {
public:
    explicit SessionStore(TokenStorage& storage, SessionBridges bridges = {});

    bool isLoggedIn() const { return token_ && !token_->isEmpty(); }
    // The device token in memory, read afresh by every request.
    const std::optional<QString>& token() const { return token_; }

    // Reads the persisted token into memory and sets the media headers from it.
    QCoro::Task<void> load();
    // Stores a new session. The token in memory changes at once; the writes follow in
    // order ("device_token", "user_id", then "username" when given).
    QCoro::Task<void> save(QString token, QString userId, std::optional<QString> username = std::nullopt);
    // Forgets the session: token, media headers, and every "tolvan_" preference.
    QCoro::Task<void> clear();
    // The session will not outlive this run: the storage keeps it in memory only.
    bool soloEnMemoria() const;

private:
    TokenStorage& storage_;
    SessionBridges bridges_;
    std::optional<QString> token_;
};

}  // namespace tolvan
