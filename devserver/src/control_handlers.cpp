// The control interface for tests (only with --test, only from loopback).

#include "control_panel.h"
#include "handlers.h"
#include "media_handlers.h"
#include "teselas_handlers.h"
#include "inundacion_de_mensajes.h"
#include "server_context.h"
#include "socket_hub.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

namespace tolvan::devserver::handlers {
namespace {

Reply pedidoInvalido(const char* text) { return Reply::error(400, QString::fromUtf8(text)); }

// A missing body becomes an empty object, so the handlers' own field checks give the answer.
Json bodyOf(const Request& request) { return request.jsonObject().value_or(Json::object()); }

// Absent and not a string both read as empty, which the handlers that require a text treat as
// missing.
QString textField(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// A value of the wrong type also gives the fallback: "count": "3" reads as 1 in controlFail. A
// fallback outside the accepted range makes a field compulsory, as -1 does for "ms" and "code".
int intField(const Json& body, const char* key, int fallback) {
    const auto it = body.find(key);
    return it != body.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

Reply counted(int n) { return Reply::json(200, Json{{"ok", true}, {"count", n}}); }

}  // namespace

// {"path": "/api/chats", "method"?: "GET", "count"?: 1, "status"?: 500, "body"?: {...}}
static Reply controlFail(ServerContext& ctx, const Request& request) {
    const Json body = bodyOf(request);
    const QString path = textField(body, "path");
    const int count = intField(body, "count", 1);
    const int status = intField(body, "status", 500);
    if (path.isEmpty() || count < 1 || status < 100 || status > 599) {
        return pedidoInvalido("Hace falta \"path\", \"count\" >= 1 y un \"status\" HTTP.");
    }
    QByteArray answer;
    // A body that is absent or null leaves the answer empty, while an empty object is encoded and
    // sent as one.
    if (body.contains("body") && !body["body"].is_null()) answer = encodeJsonBytes(body["body"]);
    // Queues a rule that later requests use up; nothing fails yet. A "method" left out is kept
    // empty, which matches each method. The count in the answer is the number asked for, not the
    // number of requests failed so far.
    ctx.control.failNext(path, textField(body, "method"), count, status, answer);
    return counted(count);
}

// {"path": "/api/chats", "method"?: "GET", "count"?: 1, "ms": 3000}
static Reply controlDelay(ServerContext& ctx, const Request& request) {
    const Json body = bodyOf(request);
    const QString path = textField(body, "path");
    const int count = intField(body, "count", 1);
    const int ms = intField(body, "ms", -1);
    if (path.isEmpty() || count < 1 || ms < 0)
        return pedidoInvalido("Hace falta \"path\", \"count\" >= 1 y \"ms\" >= 0.");
    // Kept in a separate queue from the failures, so the same request can be given both a delay
    // and a failure.
    ctx.control.delayNext(path, textField(body, "method"), count, ms);
    return counted(count);
}

static Reply controlDropSockets(ServerContext& ctx, const Request&) { return counted(ctx.sockets.dropAll()); }

// {"refuse": true|false}
static Reply controlRefuseSockets(ServerContext& ctx, const Request& request) {
    const Json body = bodyOf(request);
    if (!body.contains("refuse") || !body["refuse"].is_boolean())
        return pedidoInvalido("Hace falta \"refuse\" (booleano).");
    // Stays in force until another request changes it or controlReset sets it back to false.
    ctx.control.refuseSockets = body["refuse"].get<bool>();
    return Reply::json(200, Json{{"ok", true}});
}

// {"code": 4401, "reason"?: "..."}
static Reply controlCloseSockets(ServerContext& ctx, const Request& request) {
    const Json body = bodyOf(request);
    const int code = intField(body, "code", -1);
    // Without a "code" the value is -1, which this same range check refuses.
    if (code < 1000 || code > 4999) return pedidoInvalido("Hace falta un \"code\" de cierre entre 1000 y 4999.");
    return counted(ctx.sockets.closeAll(code, textField(body, "reason")));
}

static Reply controlStallSockets(ServerContext& ctx, const Request&) { return counted(ctx.sockets.stallAll()); }

static Reply controlMuteSockets(ServerContext& ctx, const Request&) { return counted(ctx.sockets.muteAll()); }

static Reply controlReleaseSockets(ServerContext& ctx, const Request&) {
    ctx.sockets.releaseAll();
    return Reply::json(200, Json{{"ok", true}});
}

// {"frame": {...}, "userId"?: "u-demo"}
static Reply controlPush(ServerContext& ctx, const Request& request) {
    const Json body = bodyOf(request);
    // Only the shape is checked: what the object holds goes to the hub as given, so tests can push
    // frames of their own making.
    if (!body.contains("frame") || !body["frame"].is_object()) return pedidoInvalido("Hace falta \"frame\" (objeto).");
    return counted(ctx.sockets.push(body["frame"], textField(body, "userId").toStdString()));
}

// {"token": "..."}
// {"chatId": "3", "senderId": "u-contacto-h", "perSecond": 10000, "seconds": 10}: starts a
// flood of texts from that member (ending one that runs); GET gives how far it got.
static Reply controlStartFlood(ServerContext& ctx, const Request& request) {
    const Json body = bodyOf(request);
    const auto segundos = body.find("seconds");
    // Checked here because a missing duration has no fallback. Fractions are allowed: 2.5 seconds
    // become 2500 ms, and what is left below a millisecond is cut off.
    if (segundos == body.end() || !segundos->is_number()) return pedidoInvalido("Hace falta \"seconds\" (número).");
    QString error;
    // The other fields are passed on as empty or 0 when missing. When empezar returns false, the
    // text it left in error becomes the 400 answer.
    if (!ctx.inundacion().empezar(textField(body, "chatId").toStdString(), textField(body, "senderId").toStdString(),
                                  intField(body, "perSecond", 0), int64_t(segundos->get<double>() * 1000), error))
        return Reply::error(400, error);
    return Reply::json(200, Json{{"ok", true}});
}

static Reply controlFloodState(ServerContext& ctx, const Request&) { return Reply::json(200, ctx.inundacion().estado()); }

static Reply controlRevoke(ServerContext& ctx, const Request& request) {
    const std::string token = textField(bodyOf(request), "token").toStdString();
    if (token.empty()) return pedidoInvalido("Hace falta \"token\".");
    // The result only goes into "revoked". Whatever it is, the sockets of the token are closed
    // next and the answer is 200, with the number closed in "count".
    const bool known = ctx.state.revokeToken(token);
    const int closed = ctx.sockets.closeToken(token, SocketHub::kRevokedCloseCode, QStringLiteral("Sesión revocada"));
    return Reply::json(200, Json{{"ok", true}, {"revoked", known}, {"count", closed}});
}

// Gives a copy of the logs and leaves them as they are; controlReset is what empties them.
static Reply controlReceived(ServerContext& ctx, const Request&) { return Reply::json(200, ctx.control.received()); }

// Brings the test controls back to rest between tests: queued failures and delays, the logs, the
// refusal of sockets, held sockets, a running flood, and the media and tile counts. It does not
// set the capabilities of /__control/capacidades, so a test that changed them has to put them
// back.
static Reply controlReset(ServerContext& ctx, const Request&) {
    ctx.control.reset();
    ctx.sockets.releaseAll();
    ctx.inundacion().parar();
    resetMediaFaults();  // media faults and counts (media_handlers.cpp)
    resetTeselas();      // map tile counts (teselas_handlers.cpp)
    return Reply::json(200, Json{{"ok", true}});
}

// The control interface of tests.
const Route kRutasDeControl[] = {
    {"POST", "/__control/fail", Access::Control, &controlFail},
    {"POST", "/__control/delay", Access::Control, &controlDelay},
    {"POST", "/__control/sockets/drop", Access::Control, &controlDropSockets},
    {"POST", "/__control/sockets/refuse", Access::Control, &controlRefuseSockets},
    {"POST", "/__control/sockets/close", Access::Control, &controlCloseSockets},
    {"POST", "/__control/sockets/stall", Access::Control, &controlStallSockets},
    {"POST", "/__control/sockets/mute", Access::Control, &controlMuteSockets},
    {"POST", "/__control/sockets/release", Access::Control, &controlReleaseSockets},
    {"POST", "/__control/push", Access::Control, &controlPush},
    {"POST", "/__control/flood", Access::Control, &controlStartFlood},
    {"GET", "/__control/flood", Access::Control, &controlFloodState},
    {"POST", "/__control/revoke", Access::Control, &controlRevoke},
    {"GET", "/__control/received", Access::Control, &controlReceived},
    {"POST", "/__control/reset", Access::Control, &controlReset},
};

// The span views a static table, so it holds for the whole run. /__control/capacidades is not in
// it: that route is in rutasDeColumnas.
std::span<const Route> rutasDeControl() { return kRutasDeControl; }

}  // namespace tolvan::devserver::handlers
