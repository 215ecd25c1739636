// Device linking: a new device asks for a pairing, shows its token as a QR code and waits
// on the pairing socket; the member's phone approves it and the server pushes the new
// device token to the waiting socket. Also the activation of new members' invitations.

#include "pairing_handlers.h"

#include "core/clock.h"
#include "core/log.h"
#include "handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "workspace_state.h"

#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebSocket>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <vector>

namespace tolvan::devserver {
namespace {

// WebSocket codes 4000-4999 are left to applications, so Qt's enum has no name for this one and it
// is cast where it is used.
constexpr int kRejectedCloseCode = 4401;

// Two digits per byte, so 16 bytes give 32 characters. A byte of 167 becomes "a7": 167 >> 4 is 10
// and 167 & 15 is 7.
std::string randomHex(int bytes) {
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>(QRandomGenerator::system()->bounded(256));
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Gathers the differences over the whole length instead of stopping at the first, so the time
// taken does not show how many leading characters matched. Only a different length returns early,
// and the secrets made here all have the same length.
bool sameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

// The open pairings of one server, kept as a child of its socket hub so that they end
// with the server.
class PairingBook : public QObject {
public:
    struct Pairing {
        // Handed out once, in the answer that opens the pairing; a socket must present it to wait
        // on the pairing. Approving needs only the token, which is the map key.
        std::string secret;
        std::string kind;
        // Milliseconds on the state's clock, fixed when the pairing starts. The pairing is already
        // expired when the clock equals this value.
        int64_t expiresAt = 0;
        // Adopted sockets delete themselves after disconnecting, which turns these pointers null,
        // so check each one before use.
        std::vector<QPointer<QWebSocket>> sockets;
    };

    // of() finds the book by this name, so the two strings must stay equal; otherwise each call
    // would create a new, empty book.
    explicit PairingBook(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("pairingBook")); }

    // Creates the book on first use and leaves it owned by the hub. The class has no Q_OBJECT, so
    // a search by type could not tell it from other QObjects; the cast relies on no other direct
    // child of the hub having this name.
    static PairingBook& of(ServerContext& ctx) {
        auto* book = ctx.sockets.findChild<QObject*>(QStringLiteral("pairingBook"), Qt::FindDirectChildrenOnly);
        if (!book) book = new PairingBook(&ctx.sockets);
        return *static_cast<PairingBook*>(book);
    }

    // The pairing while it is still accepted.
    Pairing* find(const std::string& token, int64_t now) {
        const auto it = pairings.find(token);
        if (it == pairings.end()) return nullptr;
        // Expiry is noticed on lookup, not by a timer. A pairing started at 1000 with a lifetime
        // of 120000 expires at 121000: a lookup at 120999 still finds it, one at 121000 removes
        // it.
        if (it->second.expiresAt <= now) {
            // Close before erasing: the entry holds the list of waiting sockets, and erasing it
            // alone would leave them open, since the book is their parent.
            closeAll(it->second, QStringLiteral("Vinculación vencida"));
            pairings.erase(it);
            return nullptr;
        }
        // Map nodes do not move, so the pointer survives other insertions, but not the erasure of
        // this entry.
        return &it->second;
    }

    void closeAll(Pairing& pairing, const QString& reason) {
        for (auto& socket : pairing.sockets) {
            if (socket) socket->close(QWebSocketProtocol::CloseCodeNormal, reason);
        }
        pairing.sockets.clear();
    }

    // Sends a frame to every socket waiting on the pairing; how many got it.
    static int send(Pairing& pairing, const QString& text) {
        int n = 0;
        for (auto& socket : pairing.sockets) {
            // Sockets that are gone or already closing are skipped and not counted.
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                socket->sendTextMessage(text);
                ++n;
            }
        }
        return n;
    }

    std::map<std::string, Pairing> pairings;
    // Without a value, pairings still expire: startPairing falls back to 120000 ms and only hides
    // the time from the answer.
    std::optional<int64_t> lifetimeMs = 120'000;  // nothing: answers leave out expiresAt
};

// Shared by the member's approval and the control route. The token is issued only after a live
// pairing with a connected socket is found, so a failed attempt creates no credentials. The caller
// must have settled who `userId` is; it is not checked here.
Reply linkPairing(ServerContext& ctx, const std::string& pairingToken, const std::string& userId) {
    PairingBook& book = PairingBook::of(ctx);
    PairingBook::Pairing* pairing = book.find(pairingToken, ctx.state.clock().now());
    if (!pairing)
        return Reply::error(404, QStringLiteral("Este código ya no es válido. Pedí uno nuevo en la computadora."));
    std::erase_if(pairing->sockets,
                  [](const QPointer<QWebSocket>& s) { return !s || s->state() != QAbstractSocket::ConnectedState; });
    // The pairing is kept on this path, so a device that reconnects before the expiry can still be
    // approved with the same code.
    if (pairing->sockets.empty()) {
        return Reply::error(409, QStringLiteral("La computadora ya no está esperando. Pedí un código nuevo."));
    }
    const std::string token = ctx.state.issueToken(userId);
    const Json frame = {{"type", "device.linked"}, {"payload", {{"token", token}}}};
    // Every socket still waiting on the pairing receives the same token.
    PairingBook::send(*pairing, QString::fromStdString(encodeJson(frame)));
    // `pairing` dangles from here on. The sockets are not closed by this; they belong to the book
    // and stay until they disconnect.
    book.pairings.erase(pairingToken);  // a pairing links one device
    logLine("auth", "dispositivo vinculado para " + userId);
    return Reply::json(200, Json{{"ok", true}});
}

// A missing field and one of another type both give an empty string, so callers report a number in
// place of text as a missing field.
std::string textOf(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// False means the request has no "pairing" item and the caller still owns the socket. True means
// the socket was taken over, even when it is then rejected, and the caller's pointer is empty.
bool adoptPairingSocket(ServerContext& ctx, std::unique_ptr<QWebSocket>& socket) {
    const QUrlQuery query(socket->requestUrl());
    if (!query.hasQueryItem(QStringLiteral("pairing"))) return false;
    const std::string token = query.queryItemValue(QStringLiteral("pairing")).toStdString();
    const std::string secret = query.queryItemValue(QStringLiteral("secret")).toStdString();
    PairingBook& book = PairingBook::of(ctx);
    PairingBook::Pairing* pairing = book.find(token, ctx.state.clock().now());

    // From here the book owns the socket, and disconnecting schedules its deletion. The connection
    // is made before the check below so that a rejected socket is cleaned up the same way.
    QWebSocket* raw = socket.release();
    raw->setParent(&book);
    QObject::connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
    // An unknown or expired code and a wrong secret get the same answer, so the client cannot tell
    // which one failed. The null test must come first, as the secret is read through the pointer.
    if (!pairing || !sameSecret(pairing->secret, secret)) {
        logLine("ws", "socket de vinculación rechazado: código o secreto no válido");
        raw->close(QWebSocketProtocol::CloseCode(kRejectedCloseCode), QStringLiteral("Vinculación no válida"));
        return true;
    }
    // Several sockets may wait on one pairing, for example after a reconnect; dead entries are
    // dropped when the pairing is approved.
    pairing->sockets.emplace_back(raw);
    logLine("ws", "socket de vinculación abierto");
    return true;
}

namespace handlers {

// POST /api/devices/link/start {"kind"} -> {"pairingToken", "waitSecret", "expiresAt"}
static Reply startPairing(ServerContext& ctx, const Request& request) {
    // A body without a JSON object counts as an empty one and ends in the error for the missing
    // field.
    const Json body = request.jsonObject().value_or(Json::object());
    const auto kind = body.find("kind");
    if (kind == body.end() || !kind->is_string() || kind->get<std::string>().empty()) {
        return Reply::error(400, QStringLiteral("Falta el tipo de dispositivo (campo kind)."));
    }
    PairingBook& book = PairingBook::of(ctx);
    const int64_t now = ctx.state.clock().now();
    // find() only removes the pairing it is asked for, so abandoned ones would pile up without
    // this sweep at each start.
    std::erase_if(book.pairings, [now](const auto& entry) { return entry.second.expiresAt <= now; });

    const std::string token = randomHex(16);
    PairingBook::Pairing pairing;
    pairing.secret = randomHex(16);
    pairing.kind = kind->get<std::string>();
    pairing.expiresAt = now + book.lifetimeMs.value_or(120'000);
    // Built before the pairing is moved into the map, since it reads the secret from it.
    Json answer = {{"pairingToken", token}, {"waitSecret", pairing.secret}};
    if (book.lifetimeMs) answer["expiresAt"] = pairing.expiresAt;
    book.pairings.emplace(token, std::move(pairing));
    return Reply::json(200, answer);
}

// POST /api/devices/link/confirm {"pairingToken"}: the signed-in device approves.
static Reply confirmPairing(ServerContext& ctx, const Request& request) {
    const Json body = request.jsonObject().value_or(Json::object());
    const std::string token = textOf(body, "pairingToken");
    if (token.empty()) return Reply::error(400, QStringLiteral("Falta el código de vinculación (campo pairingToken)."));
    return linkPairing(ctx, token, request.userId);
}

// POST /api/invite/<code>/claim: stores a new member's profile, then claims.
static Reply claimInviteWithProfile(ServerContext& ctx, const Request& request) {
    const auto* invitation = ctx.state.invitation(request.param("code"));
    // An unknown code or a re-access invitation skips the profile and goes straight to
    // claimInvite, which gives the reply.
    if (invitation && !invitation->reaccess) {
        const Json body = request.jsonObject().value_or(Json::object());
        const QString name = QString::fromStdString(textOf(body, "displayName")).trimmed();
        const QString username = QString::fromStdString(textOf(body, "username")).trimmed();
        static const QRegularExpression usernameRe(
            QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_]{2,32}")));
        // All checks come before the first write, so a refused profile leaves the stored user as
        // it was.
        if (name.isEmpty()) return Reply::error(400, QStringLiteral("Escribí tu nombre para mostrar."));
        if (!usernameRe.match(username).hasMatch()) {
            return Reply::error(400,
                                QStringLiteral("El usuario debe tener 2-32 caracteres: letras, números o guion bajo."));
        }
        // Names that differ only in case collide: "Ana" is refused if another member has "ana".
        // The invited user is left out, so sending the same name again does not clash with itself.
        for (const auto& other : ctx.state.users()) {
            if (other.id != invitation->userId &&
                QString::fromStdString(other.username).compare(username, Qt::CaseInsensitive) == 0) {
                return Reply::error(409, QStringLiteral("Ese @usuario ya está en uso. Elegí otro."));
            }
        }
        if (auto* user = ctx.state.user(invitation->userId)) {
            user->name = name.toStdString();
            user->username = username.toStdString();
            // Optional: a missing phone is stored as an empty string, replacing any earlier one.
            user->phone = QString::fromStdString(textOf(body, "phone")).trimmed().toStdString();
        }
    }
    // Copied before the claim, so nothing after it has to read through `invitation`, which points
    // into state that the claim may change.
    const std::string code = request.param("code");
    const bool wasNew = invitation && !invitation->reaccess;
    const std::string userId = invitation ? invitation->userId : std::string();
    Reply reply = claimInvite(ctx, request);
    // Once the member exists, the invitation only lets them in again on another device.
    if (wasNew && reply.status == 200) ctx.state.addInvitation({code, userId, true});
    return reply;
}

// Control: {"code", "displayName"?}: an invitation for a person who is not a member yet.
static Reply controlAddInvitation(ServerContext& ctx, const Request& request) {
    const Json body = request.jsonObject().value_or(Json::object());
    const std::string code = textOf(body, "code");
    if (code.empty()) return Reply::error(400, QStringLiteral("Hace falta \"code\"."));
    // The username stays empty until the person claims the invitation and picks one.
    WorkspaceState::User user;
    user.id = ctx.state.newId("u-nuevo-");
    user.name = textOf(body, "displayName");
    ctx.state.addUser(user);
    // The last value is `reaccess`; false makes the claim ask for a profile. The user is added
    // first so that the id in the invitation refers to someone.
    ctx.state.addInvitation({code, user.id, false});
    return Reply::json(200, Json{{"ok", true}, {"userId", user.id}});
}

// Control: {"pairingToken", "userId"?}: approves a pairing as that member's phone
// (the demo user by default).
static Reply controlConfirmPairing(ServerContext& ctx, const Request& request) {
    const Json body = request.jsonObject().value_or(Json::object());
    const std::string token = textOf(body, "pairingToken");
    std::string userId = textOf(body, "userId");
    if (userId.empty()) userId = "u-demo";
    if (token.empty()) return Reply::error(400, QStringLiteral("Hace falta \"pairingToken\"."));
    // Checked here because linkPairing would issue a token for whatever id it is given.
    if (!ctx.state.user(userId)) return Reply::error(404, QStringLiteral("No existe ese usuario."));
    return linkPairing(ctx, token, userId);
}

// Control: {"pairingToken", "text"}: sends a raw text frame (or each of a list of them,
// back to back) to the pairing's sockets.
static Reply controlPairingFrame(ServerContext& ctx, const Request& request) {
    const Json body = request.jsonObject().value_or(Json::object());
    const std::string token = textOf(body, "pairingToken");
    // Unlike an approval, sending frames leaves the pairing open, so it can be used again until it
    // expires.
    PairingBook::Pairing* pairing = PairingBook::of(ctx).find(token, ctx.state.clock().now());
    if (!pairing) return Reply::error(404, QStringLiteral("No hay una vinculación abierta con ese código."));
    // "text" may also be a list: its frames go out back to back.
    std::vector<std::string> texts;
    const auto text = body.find("text");
    if (text != body.end() && text->is_array()) {
        // List entries that are not strings are sent as their JSON text: the number 5 goes out as
        // "5".
        for (const auto& t : *text) texts.push_back(t.is_string() ? t.get<std::string>() : t.dump());
    } else {
        // A missing or non-string "text" sends one empty frame.
        texts.push_back(textOf(body, "text"));
    }
    int n = 0;
    // `n` is overwritten each time, so "count" is the number of sockets the last frame reached,
    // not a total: three frames to two connected sockets give 2. An empty list gives 0.
    for (const auto& t : texts) n = PairingBook::send(*pairing, QString::fromStdString(t));
    return Reply::json(200, Json{{"ok", true}, {"count", n}});
}

// Control: {"expiresInMs": n or null}: lifetime of later pairings; null leaves
// "expiresAt" out of the answer.
static Reply controlPairingSettings(ServerContext& ctx, const Request& request) {
    const Json body = request.jsonObject().value_or(Json::object());
    const auto it = body.find("expiresInMs");
    // A missing field is an error, while an explicit null is a valid setting, so the two are told
    // apart before the value is read.
    if (it == body.end()) return Reply::error(400, QStringLiteral("Hace falta \"expiresInMs\" (número o null)."));
    PairingBook& book = PairingBook::of(ctx);
    if (it->is_null()) {
        book.lifetimeMs.reset();
    } else if (it->is_number_integer() && it->get<int64_t>() > 0) {
        // Only whole numbers above zero get here; 0, -5 and 1.5 are refused and the earlier
        // setting stays. Open pairings keep the expiry they were given at the start.
        book.lifetimeMs = it->get<int64_t>();
    } else {
        return Reply::error(400, QStringLiteral("\"expiresInMs\" debe ser un número positivo o null."));
    }
    return Reply::json(200, Json{{"ok", true}});
}

// Claiming an invitation with a profile, pairing a device, and their test controls.
const Route kRutasDeEmparejamiento[] = {
    {"POST", "/api/invite/<code>/claim", Access::Public, &claimInviteWithProfile},
    {"POST", "/api/devices/link/start", Access::Public, &startPairing},
    {"POST", "/api/devices/link/confirm", Access::Device, &confirmPairing},
    {"POST", "/__control/invitations", Access::Control, &controlAddInvitation},
    {"POST", "/__control/pairing/confirm", Access::Control, &controlConfirmPairing},
    {"POST", "/__control/pairing/send", Access::Control, &controlPairingFrame},
    {"POST", "/__control/pairing/settings", Access::Control, &controlPairingSettings},
};

// The table has static storage, so the span stays valid for the whole run, and its length follows
// the array when a route is added.
std::span<const Route> rutasDeEmparejamiento() { return kRutasDeEmparejamiento; }

}  // namespace handlers
}  // namespace tolvan::devserver
