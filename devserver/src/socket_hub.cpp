/*
 * Keeps the open WebSocket connections and carries live traffic between them and the workspace
 * state. adopt ties a socket to the user of its token, onText records and dispatches each text
 * frame, and forget removes the connection when the socket ends. A sent message is validated in
 * handleSend, stored, and then delivered by entregarMensajeNuevo, while push serves events raised
 * elsewhere. All of them share one list of connections, whose stalled and muted marks imitate an
 * unresponsive server. Presence is announced only when a user's first socket opens or the last one
 * closes.
 */
#include "socket_hub.h"

#include "acuses.h"
#include "contenido_handlers.h"
#include "control_panel.h"
#include "core/clock.h"
#include "core/log.h"
#include "workspace_state.h"

#include <QUrlQuery>
#include <QWebSocket>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <set>

namespace tolvan::devserver {
namespace {

// Counted in UTF-16 units, as QString::size does, so a character outside the basic plane, such as
// most emoji, uses two.
constexpr qsizetype kMaxTextUnits = 8000;
const std::set<std::string> kSendableTypes = {"user",    "image", "video", "audio",    "file",
                                              "sticker", "poll",  "event", "location", "contact"};
const std::set<std::string> kMediaTypes = {"image", "video", "audio", "file", "sticker"};

// A missing key and a value that is not a string both read as "", so callers need a single check
// for either.
std::string textOf(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// False for a missing key, a non-number, zero and negatives, which lets callers leave such values
// out of the message.
bool positiveNumber(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_number() && it->get<double>() > 0;
}

// A poll as stored, from the payload of a new poll; nothing when it is not valid.
std::optional<Json> pollFrom(const Json& payload) {
    const auto it = payload.find("poll");
    if (it == payload.end() || !it->is_object()) return std::nullopt;
    const Json& p = *it;
    const std::string question = textOf(p, "question");
    const auto options = p.find("options");
    // Options are limited to 2 to 12 below, and a single blank or non-text option voids the whole
    // poll instead of being skipped.
    if (QString::fromStdString(question).trimmed().isEmpty() || options == p.end() || !options->is_array())
        return std::nullopt;
    if (options->size() < 2 || options->size() > 12) return std::nullopt;
    // Only a JSON true turns these on; 1 or "true" reads as false.
    Json poll = {{"question", question},
                 {"multiple", p.value("multiple", Json()) == Json(true)},
                 {"hideVoters", p.value("hideVoters", Json()) == Json(true)}};
    if (p.contains("closesAtMs") && p["closesAtMs"].is_number()) poll["closesAtMs"] = p["closesAtMs"].get<int64_t>();
    poll["closed"] = false;
    Json list = Json::array();
    int n = 0;
    for (const Json& option : *options) {
        if (!option.is_string() || QString::fromStdString(option.get<std::string>()).trimmed().isEmpty())
            return std::nullopt;
        // Ids follow the position: the options ["Sí", "No"] become op1 and op2. Counts and voters
        // start empty whatever the payload says.
        list.push_back(
            Json{{"id", "op" + std::to_string(++n)}, {"text", option}, {"count", 0}, {"voters", Json::array()}});
    }
    poll["options"] = std::move(list);
    poll["myVotes"] = Json::array();
    poll["totalVoters"] = 0;
    return poll;
}

}  // namespace

// One open socket and its user; a person with several devices has several of these. They are held
// by unique_ptr, so their address stays fixed while the list grows, and the signal handlers can
// keep a raw pointer.
struct SocketHub::Connection {
    std::unique_ptr<QWebSocket> socket;
    std::string token;
    std::string userId;
    // Incoming frames are recorded but not handled, and nothing is sent to it.
    bool stalled = false;
    bool muted = false;  // frames are handled, but nothing is sent to it
};

SocketHub::SocketHub(WorkspaceState& state, ControlPanel& control, QObject* parent)
    : QObject(parent), state_(state), control_(control) {}

SocketHub::~SocketHub() {
    for (auto& c : connections_) {
        if (c->socket) {
            // Must precede abort, which can emit disconnected at once; forget would then erase
            // from the list that this loop is walking.
            c->socket->disconnect(this);
            c->socket->abort();
        }
    }
}

void SocketHub::adopt(std::unique_ptr<QWebSocket> socket) {
    const std::string token = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token")).toStdString();
    const auto userId = state_.userForToken(token);
    if (!userId) {
        logLine("ws", "socket con un token desconocido o revocado: cierro con 4401");
        // The socket has to outlive this call for the close frame to go out, so it passes from the
        // unique_ptr to the hub as its parent and deletes itself once disconnected. It never
        // enters connections_.
        QWebSocket* raw = socket.release();
        raw->setParent(this);
        connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
        raw->close(QWebSocketProtocol::CloseCode(kRevokedCloseCode), QStringLiteral("Sesión no válida"));
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->socket = std::move(socket);
    connection->token = token;
    connection->userId = *userId;
    Connection* c = connection.get();
    connect(c->socket.get(), &QWebSocket::textMessageReceived, this,
            [this, c](const QString& text) { onText(c, text); });
    connect(c->socket.get(), &QWebSocket::disconnected, this, [this, c] { forget(c); });
    // Asked before the new connection is added, because afterwards it would be true every time. A
    // second socket of the same person is thus not announced.
    const bool yaEstaba = enLinea(c->userId);
    connections_.push_back(std::move(connection));
    logLine("ws", "socket abierto para " + c->userId);
    if (!yaEstaba) avisarPresencia(c->userId, true);
}

// One connection is enough, and stalled or muted ones count as well.
bool SocketHub::enLinea(const std::string& userId) const {
    return std::any_of(connections_.begin(), connections_.end(), [&](const auto& c) { return c->userId == userId; });
}

// Goes to everyone but the person concerned, whose own sockets are skipped.
void SocketHub::avisarPresencia(const std::string& userId, bool online) {
    const Json frame = {{"type", "presence"}, {"payload", {{"userId", userId}, {"online", online}}}};
    for (auto& c : connections_) {
        if (c->userId == userId || c->stalled || c->muted) continue;
        sendTo(*c, frame);
    }
}

void SocketHub::forget(Connection* connection) {
    const auto it =
        std::find_if(connections_.begin(), connections_.end(), [&](const auto& c) { return c.get() == connection; });
    if (it == connections_.end()) return;
    // This runs inside the socket's own disconnected signal, so the socket cannot be destroyed
    // here; it is released and deleted later from the event loop.
    QWebSocket* socket = (*it)->socket.release();
    socket->disconnect(this);
    socket->deleteLater();
    // Copied because erase destroys the connection that holds it. The online check must follow the
    // erase, so that only the last socket announces the person as offline.
    const std::string userId = (*it)->userId;
    connections_.erase(it);
    if (!enLinea(userId)) avisarPresencia(userId, false);
}

// The common gate for outgoing frames: stalled and muted connections are skipped here, whoever
// calls.
void SocketHub::sendTo(Connection& connection, const Json& frame) {
    if (connection.stalled || connection.muted || !connection.socket) return;
    connection.socket->sendTextMessage(QString::fromStdString(encodeJson(frame)));
}

void SocketHub::onText(Connection* connection, const QString& text) {
    const std::string raw = text.toStdString();
    // Recorded before the stalled check, so that the control panel also sees frames that get no
    // handling.
    control_.recordFrame(connection->userId, raw, connection->stalled);
    if (connection->stalled) return;
    const auto frame = tryParseJson(raw);
    if (!frame || !frame->is_object()) {
        logLine("ws", "frame que no es un objeto JSON: lo ignoro");
        return;
    }
    const std::string type = textOf(*frame, "type");
    if (type == "ping") {
        sendTo(*connection, Json{{"type", "pong"}});
    } else if (type == "message.send") {
        handleSend(*connection, *frame);
    } else if (type == "typing") {
        handleTyping(*connection, *frame);
    } else {
        logLine("ws", "frame de tipo desconocido: " + type);
    }
}

namespace {

// The quote of the message the payload replies to (when the chat holds it) and the
// mentioned user ids.
void addReplyAndMentions(Json& message, const Json& payload, const WorkspaceState::ChatRecord& chat) {
    // The quote is built from the stored message, not from what the client sent. An id that the
    // chat does not hold leaves the message without "replyTo" instead of rejecting it.
    const std::string replyToId = textOf(payload, "replyToId");
    if (!replyToId.empty()) {
        for (const Json& m : chat.messages) {
            if (m.value("id", std::string()) != replyToId) continue;
            Json reply = {{"id", m["id"]},
                          {"sender", m.value("sender", std::string())},
                          {"text", m.value("text", std::string())},
                          {"type", m.value("type", std::string("user"))}};
            if (m.contains("mediaUrl")) reply["mediaUrl"] = m["mediaUrl"];
            message["replyTo"] = std::move(reply);
            break;
        }
    }
    if (payload.contains("mentions") && payload["mentions"].is_array()) {
        Json mentions = Json::array();
        for (const Json& id : payload["mentions"]) {
            // Entries that are not text are dropped, and if none remain the message gets no
            // "mentions" key.
            if (id.is_string()) mentions.push_back(id);
        }
        if (!mentions.empty()) message["mentions"] = std::move(mentions);
    }
}

}  // namespace

// Checks the frame, builds the message field by field from known keys, stores it and delivers it.
// Every rejection returns before appendMessage, so a refused message leaves no trace in the chat.
void SocketHub::handleSend(Connection& connection, const Json& frame) {
    const std::string chatId = textOf(frame, "chatId");
    const auto tempIt = frame.find("clientTempId");
    const bool hasTemp = tempIt != frame.end() && tempIt->is_string();
    // Answers only the connection that sent the frame and returns its "clientTempId", so the
    // client can tell which pending message failed.
    auto reject = [&](const char* reason) {
        Json out = {{"type", "message.rejected"}, {"chatId", chatId}};
        if (hasTemp) out["clientTempId"] = *tempIt;
        out["payload"] = Json{{"error", reason}};
        sendTo(connection, out);
    };

    WorkspaceState::ChatRecord* chat = state_.chat(chatId);
    if (!chat) return reject("El chat no existe.");
    if (!WorkspaceState::isMember(*chat, connection.userId)) return reject("No sos miembro de este chat.");
    const auto payloadIt = frame.find("payload");
    if (payloadIt == frame.end() || !payloadIt->is_object()) return reject("El mensaje no tiene contenido.");
    const Json& payload = *payloadIt;

    std::string type = textOf(payload, "type");
    // A payload without a type is a plain text message, which is then held to the rule against
    // blank text.
    if (type.empty()) type = "user";
    if (!kSendableTypes.count(type)) return reject("Ese tipo de mensaje no se puede enviar.");
    const std::string text = textOf(payload, "text");
    const QString qtext = QString::fromStdString(text);
    if (qtext.size() > kMaxTextUnits) return reject("El texto es demasiado largo (máximo 8.000 caracteres).");
    if (type == "user" && qtext.trimmed().isEmpty()) return reject("El mensaje está vacío.");
    if (kMediaTypes.count(type) && textOf(payload, "mediaUrl").empty()) return reject("Falta el archivo del mensaje.");

    const WorkspaceState::User* sender = state_.user(connection.userId);
    Json message = Json::object();
    // Sender name and id come from the connection's user; values for them in the payload are not
    // read.
    message["sender"] = sender ? sender->name : std::string();
    message["text"] = text;
    message["type"] = type;
    message["senderId"] = connection.userId;
    if (sender) message["senderUsername"] = sender->username;
    if (!textOf(payload, "mediaUrl").empty()) message["mediaUrl"] = payload["mediaUrl"];
    if (positiveNumber(payload, "duration")) message["duration"] = payload["duration"].get<int64_t>();
    if (!textOf(payload, "size").empty()) message["size"] = payload["size"];
    // Width and height go in together or not at all, since one alone gives no proportions.
    if (positiveNumber(payload, "width") && positiveNumber(payload, "height")) {
        message["width"] = payload["width"].get<int64_t>();
        message["height"] = payload["height"].get<int64_t>();
    }
    message["status"] = "sent";
    if (payload.value("forwarded", Json()) == Json(true)) message["forwarded"] = true;
    addReplyAndMentions(message, payload, *chat);
    if (type == "poll") {
        auto poll = pollFrom(payload);
        if (!poll) return reject("La encuesta no es válida.");
        message["poll"] = std::move(*poll);
    }
    // These three types carry their content under a key equal to the type, and it must be an
    // object.
    for (const char* key : {"contact", "event", "location"}) {
        if (type == key) {
            if (!payload.contains(key) || !payload[key].is_object()) return reject("Falta el contenido del mensaje.");
            message[key] = payload[key];
        }
    }
    // A shared contact comes as the person's id: the card (name, user name, phone) is the
    // workspace's to give, as the person is now.
    if (type == "contact") {
        const std::string userId = textOf(payload["contact"], "userId");
        // Without a "userId" the contact object stays as it was sent. With one, it is replaced
        // whole, and an empty user name or phone is left out of the card.
        if (!userId.empty()) {
            const WorkspaceState::User* persona = state_.user(userId);
            if (!persona) return reject("Ese contacto no existe.");
            Json tarjeta = {{"userId", persona->id}, {"name", persona->name}};
            if (!persona->username.empty()) tarjeta["username"] = persona->username;
            if (!persona->phone.empty()) tarjeta["phone"] = persona->phone;
            message["contact"] = std::move(tarjeta);
        }
    }
    // [contenido] A new event takes answers: nobody answered yet. A forwarded copy starts
    // without the original's answers, and without attendance.
    if (type == "event" && !message.contains("forwarded") && !message["event"].contains("attendance"))
        message["event"]["attendance"] = asistenciaSinRespuestas(state_, chat->memberIds, connection.userId);

    const Json& stored = state_.appendMessage(*chat, std::move(message));
    entregarMensajeNuevo(chatId, stored, hasTemp ? &*tempIt : nullptr);
}

int SocketHub::entregarMensajeNuevo(const std::string& chatId, const Json& stored, const Json* clientTempId) {
    WorkspaceState::ChatRecord* chat = state_.chat(chatId);
    if (!chat) return 0;
    // The recipients are noted before any delivery is, since anotarEntrega below works on the same
    // chat and message.
    acuses::anotarDestinatarios(*chat, stored);
    const std::string remitente = stored.value("senderId", std::string());
    std::vector<std::string> alcanzados;  // recipients with a socket that took it
    int n = 0;
    for (auto& c : connections_) {
        if (!WorkspaceState::isMember(*chat, c->userId)) continue;
        Json out = {{"type", "message.new"}, {"chatId", chatId}};
        if (clientTempId) out["clientTempId"] = *clientTempId;
        // Rendered anew for each recipient, because the same stored message can look different to
        // each member.
        out["payload"] = WorkspaceState::messageFor(stored, c->userId);
        sendTo(*c, out);
        ++n;
        // Leaves out the sender's own sockets and those that sendTo skips, so a muted recipient is
        // not reported as delivered.
        if (c->userId != remitente && c->socket && !c->stalled && !c->muted) alcanzados.push_back(c->userId);
    }
    // One time is read for the whole batch. The receipts wait until the loop is over, so every
    // member's "message.new" goes out before the notices about its delivery.
    const int64_t at = state_.clock().now();
    for (const std::string& userId : alcanzados)
        acuses::avisar(*this, *chat, chatId, acuses::anotarEntrega(*chat, {&stored}, userId, at), userId, "delivered",
                       at);
    return n;
}

void SocketHub::handleTyping(Connection& connection, const Json& frame) {
    const std::string chatId = textOf(frame, "chatId");
    WorkspaceState::ChatRecord* chat = state_.chat(chatId);
    // Typing is only a hint, so a frame for an unknown chat or from a non-member is dropped
    // without an answer.
    if (!chat || !WorkspaceState::isMember(*chat, connection.userId)) return;
    const auto payloadIt = frame.find("payload");
    const bool typing =
        payloadIt != frame.end() && payloadIt->is_object() && payloadIt->value("isTyping", Json()) == Json(true);
    const WorkspaceState::User* sender = state_.user(connection.userId);
    const Json out = {
        {"type", "typing"},
        {"chatId", chatId},
        {"payload", {{"isTyping", typing}, {"userId", connection.userId}, {"name", sender ? sender->name : ""}}}};
    for (auto& c : connections_) {
        // The typist's other devices are skipped as well, since the comparison is by user and not
        // by connection.
        if (c->userId == connection.userId || !WorkspaceState::isMember(*chat, c->userId)) continue;
        sendTo(*c, out);
    }
}

// An empty userId means everyone. Returns how many connections the frame was handed to, so 0 can
// mean that the user is offline or that their sockets are stalled or muted.
int SocketHub::push(const Json& frame, const std::string& userId) {
    int n = 0;
    for (auto& c : connections_) {
        if (!userId.empty() && c->userId != userId) continue;
        if (c->stalled || c->muted) continue;
        sendTo(*c, frame);
        ++n;
    }
    return n;
}

std::vector<QWebSocket*> SocketHub::socketsWhere(const std::function<bool(const Connection&)>& pick) const {
    // Closing or aborting may emit disconnected at once, which removes the connection:
    // callers work on this copy.
    std::vector<QWebSocket*> sockets;
    for (const auto& c : connections_) {
        if (pick(*c)) sockets.push_back(c->socket.get());
    }
    return sockets;
}

// Closes every socket opened with that token and leaves the user's other sessions alone. The count
// comes from the copied list, as connections_ may already have shrunk.
int SocketHub::closeToken(const std::string& token, int code, const QString& reason) {
    const auto sockets = socketsWhere([&](const Connection& c) { return c.token == token; });
    for (QWebSocket* s : sockets) s->close(QWebSocketProtocol::CloseCode(code), reason);
    return int(sockets.size());
}

int SocketHub::closeAll(int code, const QString& reason) {
    const auto sockets = socketsWhere([](const Connection&) { return true; });
    for (QWebSocket* s : sockets) s->close(QWebSocketProtocol::CloseCode(code), reason);
    return int(sockets.size());
}

// abort cuts the connection without the closing handshake, so clients see a lost link and no close
// code.
int SocketHub::dropAll() {
    const auto sockets = socketsWhere([](const Connection&) { return true; });
    for (QWebSocket* s : sockets) s->abort();
    return int(sockets.size());
}

// Marks only the connections open now; one adopted later starts unmarked.
int SocketHub::stallAll() {
    for (auto& c : connections_) c->stalled = true;
    return int(connections_.size());
}

int SocketHub::muteAll() {
    for (auto& c : connections_) c->muted = true;
    return int(connections_.size());
}

// Lifts both marks. Frames that arrived during a stall are not replayed, and events skipped
// meanwhile are not sent again.
void SocketHub::releaseAll() {
    for (auto& c : connections_) {
        c->stalled = false;
        c->muted = false;
    }
}

int SocketHub::openCount() const { return int(connections_.size()); }

}  // namespace tolvan::devserver
