#pragma once

#include "features/auth/signin/pairing_waiter.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class ApiClient;
class Clock;
class SessionStore;

// The answer to an invitation check.
struct InviteInfo {
    bool valid = false;
    std::optional<QString> displayName;
    std::optional<QString> username;
    bool reaccess = false;
    std::optional<QString> error;  // why the check failed
};

// Sign-in by invitation, device linking and sign-out, over the one HTTP client of the
// process and the session store. Holds no state of its own; one per process.
//
// Server errors come out as ApiException; a malformed answer as std::runtime_error.
class AuthRepository {
public:
    using TimezoneReader = std::function<QString()>;

    static constexpr int64_t kLogoutLimitMs = 3000;
    static constexpr int64_t kPairingLifetimeMs = 120'000;

    AuthRepository(ApiClient& api, SessionStore& session, Clock& clock, TimezoneReader timezone = {});

    ApiClient& api() { return api_; }
    SessionStore& session() { return session_; }
    Clock& clock() { return clock_; }

    // GET /api/invite/<code>. Never fails with ApiException: a failed request gives an
    // invalid answer whose `error` is the request's message.
    QCoro::Task<InviteInfo> checkInvite(QString code);
    // Claims the invitation and stores the session it opens.
    QCoro::Task<void> activate(QString code, QString kind, std::optional<QString> username,
                               std::optional<QString> displayName, std::optional<QString> phone);
    // Tells the server (at most 3 s, failures only logged), then forgets the session.
    QCoro::Task<void> logout();

    // Asks the server for a pairing to show as a QR code.
    QCoro::Task<Pairing> startPairing(QString kind);
    // Opens the pairing socket and waits on it; returns at once.
    std::shared_ptr<PairingWaiter> waitForPairing(const Pairing& pairing);
    // Approves a pairing shown by another device (signed-in side).
    QCoro::Task<void> confirmPairing(QString pairingToken);

private:
    ApiClient& api_;
    SessionStore& session_;
    Clock& clock_;
    TimezoneReader timezone_;
};

}  // namespace tolvan
