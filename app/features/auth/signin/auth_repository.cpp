/*
 * Turns the steps of signing in, linking a device and signing out into HTTP calls, and keeps the
 * session store in line with their results. checkInvite folds a failed request into its result,
 * while activate, startPairing and confirmPairing go through pedir, so their callers see
 * ApiException. logout only logs a failed call and goes on to clear the session. Answers are read
 * through small tolerant helpers, and a missing value causes a throw only where the step can't go
 * on without it. waitForPairing needs the token and secret that startPairing returns, so it comes
 * second.
 */
#include "features/auth/signin/auth_repository.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/api_exception.h"
#include "core/net/cancel_token.h"
#include "core/session/device_timezone.h"
#include "core/session/session_store.h"

#include <QUrl>
#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace tolvan {
namespace {

// Keeps any text inside one path segment: "a/b" becomes "a%2Fb" and can't add a level to the path.
// The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
QString segmento(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// A text value of an object, or nothing when the key is missing or not a text.
std::optional<QString> texto(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// An optional text of the server's records: taken only when it is not blank.
std::optional<QString> textoNoVacio(const Json& object, const char* key) {
    auto value = texto(object, key);
    // Trimming serves only the test, and the text is returned as it came: " Ana " keeps its
    // spaces, while three spaces give nothing.
    if (!value || value->trimmed().isEmpty()) return std::nullopt;
    return value;
}

// Only a JSON true counts. A missing key, the number 1 and the text "true" all give false, and
// get<bool>() is not reached for another type, where it would throw.
bool esVerdadero(const Json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Runs a request, turning the client's error into ApiException.
template <typename F>
QCoro::Task<Json> pedir(F request) {
    try {
        // The await has to stay inside the try, since the error appears when the task is awaited.
        // Exceptions other than RequestError pass through unchanged.
        co_return co_await request();
    } catch (const RequestError& e) {
        throw ApiException::from(e);
    }
}

}  // namespace

// An empty reader is replaced by the system's timezone name, so timezone_ can be called without a
// test. The three references must outlive this object and its running tasks.
AuthRepository::AuthRepository(ApiClient& api, SessionStore& session, Clock& clock, TimezoneReader timezone)
    : api_(api),
      session_(session),
      clock_(clock),
      timezone_(timezone ? std::move(timezone) : TimezoneReader(&DeviceTimezone::systemName)) {}

// The code is taken by value because the coroutine's frame then keeps it across the suspension,
// where a reference could dangle.
QCoro::Task<InviteInfo> AuthRepository::checkInvite(QString code) {
    Json answer;
    try {
        answer = co_await api_.get(QStringLiteral("/api/invite/") + segmento(code));
    } catch (const RequestError& e) {
        InviteInfo failed;
        failed.error = ApiException::from(e).message;
        co_return failed;
    }
    InviteInfo info;
    // A refusal by the server leaves `error` unset, so valid == false without an error means the
    // request worked but the invitation was not accepted.
    info.valid = esVerdadero(answer, "valid");
    if (answer.is_object()) {
        const auto user = answer.find("user");
        if (user != answer.end() && user->is_object()) {
            info.displayName = textoNoVacio(*user, "displayName");
            info.username = textoNoVacio(*user, "username");
        }
    }
    info.reaccess = esVerdadero(answer, "reaccess");
    co_return info;
}

QCoro::Task<void> AuthRepository::activate(QString code, QString kind, std::optional<QString> username,
                                           std::optional<QString> displayName, std::optional<QString> phone) {
    Json body = Json::object();
    // An absent username or display name is left out of the body, but a present empty one is sent
    // as "". An empty phone is dropped like an absent one.
    if (username) body["username"] = username->toStdString();
    if (displayName) body["displayName"] = displayName->toStdString();
    if (phone && !phone->isEmpty()) body["phone"] = phone->toStdString();
    body["kind"] = kind.toStdString();
    if (const auto zone = co_await DeviceTimezone::read(timezone_)) body["timezone"] = zone->toStdString();

    const QString path = QStringLiteral("/api/invite/") + segmento(code) + QStringLiteral("/claim");
    // Lambdas handed to pedir() are named locals: g++ 12 destroys a closure written inside a
    // co_await expression twice.
    auto reclamar = [&] { return api_.post(path, body); };
    const Json answer = co_await pedir(reclamar);

    // Without a token and the member's id there is no session to store.
    const auto token = textoNoVacio(answer, "token");
    // A missing user becomes a JSON null, on which textoNoVacio finds no id, so that case ends in
    // the same throw as a missing token.
    const Json user = answer.is_object() && answer.contains("user") ? answer["user"] : Json();
    const auto userId = textoNoVacio(user, "id");
    if (!token || !userId) throw std::runtime_error("la activación no devolvió token ni usuario");
    // Reached only with both values present, so an incomplete answer leaves the stored session
    // untouched. The username may be absent here.
    co_await session_.save(*token, *userId, texto(user, "username"));
    logLine("auth", "invitación activada");
}

QCoro::Task<void> AuthRepository::logout() {
    // Shared by the timer's callback and the request options, so the token stays alive for
    // whichever of them uses it last.
    auto cancel = std::make_shared<CancelToken>();
    Timer limite = clock_.singleShot(kLogoutLimitMs, [cancel] { cancel->cancel(QStringLiteral("tiempo agotado")); });
    try {
        RequestOptions options;
        options.cancel = cancel;
        co_await api_.send("POST", QStringLiteral("/api/auth/logout"), {}, std::nullopt, options);
    } catch (const RequestError& e) {
        logLine("auth", "no se pudo avisar el cierre de sesión: " + ApiException::from(e).toString().toStdString());
    } catch (const std::exception& e) {
        logLine("auth", std::string("no se pudo avisar el cierre de sesión: ") + e.what());
    }
    limite.cancel();
    // Outside the try, so it runs after a success and after either caught failure. It also follows
    // the request, so the session is still stored while the server is being told.
    co_await session_.clear();
}

QCoro::Task<Pairing> AuthRepository::startPairing(QString kind) {
    const Json body = {{"kind", kind.toStdString()}};
    auto empezar = [&] { return api_.post(QStringLiteral("/api/devices/link/start"), body); };
    const Json answer = co_await pedir(empezar);
    const auto token = texto(answer, "pairingToken");
    const auto secret = texto(answer, "waitSecret");
    if (!token || !secret) throw std::runtime_error("la vinculación no devolvió pairingToken y waitSecret");
    Pairing pairing{*token, *secret, 0};
    // Finding pairingToken has already shown that the answer is an object, so this lookup needs no
    // check of its own.
    const auto expires = answer.find("expiresAt");
    if (expires != answer.end() && expires->is_number() && std::isfinite(expires->get<double>())) {
        // An integer is read directly rather than through a double; a fraction is cut, so 1500.9
        // becomes 1500.
        pairing.expiresAt = expires->is_number_integer() ? expires->get<int64_t>()
                                                         : static_cast<int64_t>(std::trunc(expires->get<double>()));
    } else {
        // Without a usable expiry the lifetime counts from the local clock: at 1,000,000 ms the
        // pairing is taken to end at 1,120,000.
        pairing.expiresAt = clock_.now() + kPairingLifetimeMs;
    }
    co_return pairing;
}

std::shared_ptr<PairingWaiter> AuthRepository::waitForPairing(const Pairing& pairing) {
    return std::make_shared<PairingWaiter>(ApiConfig::wsPairingUrl(pairing.pairingToken, pairing.waitSecret), session_,
                                           clock_);
}

QCoro::Task<void> AuthRepository::confirmPairing(QString pairingToken) {
    const Json body = {{"pairingToken", pairingToken.toStdString()}};
    auto confirmar = [&] { return api_.post(QStringLiteral("/api/devices/link/confirm"), body); };
    // The answer's content is not used: returning without an exception is the confirmation.
    co_await pedir(confirmar);
}

}  // namespace tolvan
