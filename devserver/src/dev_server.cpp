#include "dev_server.h"

#include "control_panel.h"
#include "core/clock.h"
#include "core/log.h"
#include "demo_seed.h"
#include "demo_vitrina.h"
#include "handlers.h"
#include "media_handlers.h"
#include "teselas_handlers.h"
#include "pairing_handlers.h"
#include "repo_handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "state_file.h"
#include "workspace_state.h"
// AI agents.
#include "agentes_handlers.h"
// [escritorio] The companion programs' link endpoints.
#include "puente_handlers.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>
#include <nlohmann/json.hpp>

namespace tolvan::devserver {
namespace {

using namespace handlers;

// Every route the server answers. To serve a new endpoint add one row here and write its
// handler in the file of its family (see handlers.h).
const Route kRoutes[] = {
    {"GET", "/api/invite/<code>", Access::Public, &checkInvite},
    {"POST", "/api/invite/<code>/claim", Access::Public, &claimInviteWithProfile},
    {"POST", "/api/auth/logout", Access::Device, &logout},
    {"POST", "/api/devices/timezone", Access::Device, &reportTimezone},
    {"POST", "/api/devices/link/start", Access::Public, &startPairing},
    {"POST", "/api/devices/link/confirm", Access::Device, &confirmPairing},

    {"POST", "/api/upload", Access::Device, &upload},
    {"GET", "/uploads/<name>", Access::Device, &serveUpload},

    {"GET", "/api/me", Access::Device, &me},
    {"GET", "/api/chats", Access::Device, &chats},
    {"GET", "/api/chats/<chatId>/messages", Access::Device, &chatMessages},

    // Chats, members and access links.
    {"POST", "/api/chats", Access::Device, &createChat},
    {"POST", "/api/chats/self", Access::Device, &openSelfChat},
    {"PATCH", "/api/chats/<chatId>", Access::Device, &patchChat},
    {"DELETE", "/api/chats/<chatId>", Access::Device, &deleteChat},
    {"POST", "/api/chats/<chatId>/read", Access::Device, &markRead},
    {"POST", "/api/chats/<chatId>/unread", Access::Device, &markUnread},
    {"POST", "/api/chats/<chatId>/mute", Access::Device, &muteChat},
    {"POST", "/api/chats/<chatId>/hide", Access::Device, &hideChat},
    {"POST", "/api/chats/<chatId>/mostrar", Access::Device, &showChat},
    {"POST", "/api/chats/<chatId>/pin", Access::Device, &pinChat},
    {"POST", "/api/chats/<chatId>/archive", Access::Device, &archiveChat},
    {"PATCH", "/api/chats/<chatId>/agentes", Access::Device, &allowAssistants},
    {"GET", "/api/chats/<chatId>/links", Access::Device, &chatLinks},
    {"POST", "/api/chats/<chatId>/links", Access::Device, &createChatLink},
    {"DELETE", "/api/chats/<chatId>/links/<linkId>", Access::Device, &revokeChatLink},
    {"POST", "/api/chats/<chatId>/members", Access::Device, &addMember},
    {"PATCH", "/api/chats/<chatId>/members/<userId>", Access::Device, &setMemberAdmin},
    {"DELETE", "/api/chats/<chatId>/members/<userId>", Access::Device, &removeMember},

    // Messages.
    {"PATCH", "/api/chats/<chatId>/messages/<messageId>", Access::Device, &editMessage},
    {"DELETE", "/api/chats/<chatId>/messages/<messageId>", Access::Device, &deleteMessage},
    {"POST", "/api/messages/<messageId>/report", Access::Device, &reportMessage},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/react", Access::Device, &reactToMessage},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/star", Access::Device, &starMessage},
    {"DELETE", "/api/chats/<chatId>/messages/<messageId>/star", Access::Device, &unstarMessage},
    {"POST", "/api/chats/<chatId>/pinned-message", Access::Device, &pinMessage},
    {"DELETE", "/api/chats/<chatId>/pinned-message", Access::Device, &unpinMessage},
    {"GET", "/api/chats/<chatId>/messages/<messageId>/receipts", Access::Device, &messageReceipts},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/poll/vote", Access::Device, &votePoll},
    {"POST", "/api/chats/<chatId>/messages/<messageId>/event/rsvp", Access::Device, &answerEvent},
    {"PATCH", "/api/chats/<chatId>/messages/<messageId>/event", Access::Device, &changeEvent},

    // Tasks of groups, labels, board order, per-state columns, work log.
    {"POST", "/api/chats/<chatId>/milestones", Access::Device, &createTask},
    {"PATCH", "/api/milestones/<taskId>", Access::Device, &patchTask},
    {"PUT", "/api/milestones/<taskId>/columna", Access::Device, &moveTaskToColumn},
    {"POST", "/api/milestones/<taskId>/attachments", Access::Device, &addTaskAttachment},
    {"DELETE", "/api/milestones/<taskId>/attachments/<attachmentId>", Access::Device, &removeTaskAttachment},
    {"POST", "/api/milestones/<taskId>/checklist", Access::Device, &addChecklistItem},
    {"PATCH", "/api/checklist/<itemId>", Access::Device, &setChecklistDone},
    {"POST", "/api/milestones/<taskId>/answer", Access::Device, &answerQuestion},
    {"POST", "/api/chats/<chatId>/labels", Access::Device, &createLabel},
    {"PATCH", "/api/labels/<labelId>", Access::Device, &patchLabel},
    {"DELETE", "/api/labels/<labelId>", Access::Device, &deleteLabel},
    {"PUT", "/api/chats/<chatId>/board-order", Access::Device, &setBoardOrder},
    {"POST", "/api/chats/<chatId>/tablero/columnas", Access::Device, &createStateColumn},
    {"PATCH", "/api/tablero/columnas/<columnaId>", Access::Device, &changeStateColumn},
    {"DELETE", "/api/tablero/columnas/<columnaId>", Access::Device, &deleteStateColumn},
    {"PUT", "/api/chats/<chatId>/tablero/orden", Access::Device, &orderStateColumns},
    {"POST", "/api/milestones/<taskId>/trabajo", Access::Device, &addWorkLog},
    {"PATCH", "/api/milestones/<taskId>/trabajo/<entryId>", Access::Device, &editWorkLog},
    {"DELETE", "/api/milestones/<taskId>/trabajo/<entryId>", Access::Device, &deleteWorkLog},
    {"GET", "/api/milestones/<taskId>/historial", Access::Device, &taskHistory},
    {"DELETE", "/api/checklist/<itemId>", Access::Device, &deleteChecklistItem},

    // Sections: availability, task lists, teams, the personal board.
    {"GET", "/api/availability", Access::Device, &availabilityPeople},
    {"GET", "/api/me/availability-options", Access::Device, &availabilityOptions},
    {"POST", "/api/me/availability-options", Access::Device, &createAvailabilityOption},
    {"PATCH", "/api/me/availability-options/<optionId>", Access::Device, &updateAvailabilityOption},
    {"DELETE", "/api/me/availability-options/<optionId>", Access::Device, &deleteAvailabilityOption},
    {"PATCH", "/api/me/availability", Access::Device, &selectAvailability},
    {"GET", "/api/me/tasks", Access::Device, &myTasks},
    {"GET", "/api/users/<userId>/tasks", Access::Device, &userTasks},
    {"GET", "/api/equipos", Access::Device, &teams},
    {"GET", "/api/equipos/<equipoId>/tareas", Access::Device, &teamTasks},
    {"POST", "/api/equipos/<equipoId>/tareas", Access::Device, &askTeam},
    {"POST", "/api/equipos/<equipoId>/visita", Access::Device, &visitTeam},
    {"DELETE", "/api/equipos/<equipoId>/visita", Access::Device, &leaveVisit},
    {"GET", "/api/me/tablero", Access::Device, &myBoard},
    {"POST", "/api/me/tablero/columnas", Access::Device, &createBoardColumn},
    {"PUT", "/api/me/tablero/columnas/orden", Access::Device, &orderBoardColumns},
    {"PATCH", "/api/me/tablero/columnas/<columnaId>", Access::Device, &changeBoardColumn},
    {"DELETE", "/api/me/tablero/columnas/<columnaId>", Access::Device, &deleteBoardColumn},
    {"PUT", "/api/me/tablero/ubicaciones/<taskId>", Access::Device, &placeTask},

    // Profile, blocks, starred messages, filters, contacts, agents, stickers, own links.
    {"PATCH", "/api/me", Access::Device, &patchMe},
    {"DELETE", "/api/me", Access::Device, &deleteAccount},
    {"GET", "/api/me/blocks", Access::Device, &blockedUsers},
    {"POST", "/api/users/<userId>/block", Access::Device, &blockUser},
    {"DELETE", "/api/users/<userId>/block", Access::Device, &unblockUser},
    {"GET", "/api/me/destacados", Access::Device, &starredMessages},
    {"GET", "/api/me/chat-filters", Access::Device, &chatFilters},
    {"POST", "/api/me/chat-filters", Access::Device, &createChatFilter},
    {"GET", "/api/me/chat-filters/orden", Access::Device, &chatFilterOrder},
    {"PUT", "/api/me/chat-filters/orden", Access::Device, &saveChatFilterOrder},
    {"PATCH", "/api/me/chat-filters/<filterId>", Access::Device, &updateChatFilter},
    {"DELETE", "/api/me/chat-filters/<filterId>", Access::Device, &deleteChatFilter},
    {"GET", "/api/contacts", Access::Device, &contacts},
    {"GET", "/api/contacts/search", Access::Device, &searchUsers},
    {"GET", "/api/agents", Access::Device, &agents},
    {"GET", "/api/stickers", Access::Device, &stickers},
    {"POST", "/api/stickers", Access::Device, &addSticker},
    {"DELETE", "/api/stickers", Access::Device, &removeSticker},
    {"POST", "/api/links", Access::Device, &createOwnLink},
    {"GET", "/api/links/mine", Access::Device, &myLinks},
    {"DELETE", "/api/links/claims/<claimId>", Access::Device, &cancelClaim},
    {"DELETE", "/api/links/<linkId>", Access::Device, &revokeOwnLink},
    {"POST", "/api/links/<linkId>/reasignar", Access::Device, &reassignOwnLink},
    {"POST", "/api/links/<linkId>/rotate", Access::Device, &rotateOwnLink},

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
    {"POST", "/__control/capacidades", Access::Control, &controlCapacidades},
    {"POST", "/__control/invitations", Access::Control, &controlAddInvitation},
    {"POST", "/__control/pairing/confirm", Access::Control, &controlConfirmPairing},
    {"POST", "/__control/pairing/send", Access::Control, &controlPairingFrame},
    {"POST", "/__control/pairing/settings", Access::Control, &controlPairingSettings},

    // AI agents: delegated access grants, connection requests, the OAuth metadata probe.
    {"GET", "/api/me/agentes", Access::Device, &listAgents},
    {"POST", "/api/me/agentes", Access::Device, &createAgent},
    {"POST", "/api/me/agentes/solicitud", Access::Device, &agentRequest},
    {"POST", "/api/me/agentes/aprobar", Access::Device, &approveAgent},
    {"POST", "/api/me/agentes/rechazar", Access::Device, &rejectAgent},
    {"POST", "/api/me/agentes/<accesoId>/link", Access::Device, &rotateAgentLink},
    {"DELETE", "/api/me/agentes/<accesoId>", Access::Device, &revokeAgent},
    {"PATCH", "/api/me/agentes/<accesoId>", Access::Device, &patchAgent},
    {"GET", "/api/me/agentes/<accesoId>/chats", Access::Device, &agentChats},
    {"PUT", "/api/me/agentes/<accesoId>/chats", Access::Device, &saveAgentChats},
    {"POST", "/api/agente-delegado/canjear", Access::Device, &redeemAgentCode},
    {"GET", "/.well-known/oauth-authorization-server", Access::Public, &oauthMetadata},
    // Media: link previews and the media faults of tests (media_handlers.cpp).
    {"GET", "/api/link-preview", Access::Device, &linkPreview},
    {"POST", "/__control/media", Access::Control, &controlMediaFault},
    {"GET", "/__control/media/pedidos", Access::Control, &controlMediaRequests},
    // [ubicacion] Map tiles drawn on the fly, and what tests read of their requests.
    {"GET", "/tiles/<z>/<x>/<y>", Access::Public, &tile},
    {"GET", "/__control/teselas", Access::Control, &controlTiles},
    // [escritorio] A companion program's link: typing, messages and read marks with the link's
    // own credential (puente_handlers.cpp).
    {"POST", "/api/links/typing", Access::Public, &linkTyping},
    {"POST", "/api/links/messages", Access::Public, &linkSendMessage},
    {"POST", "/api/links/read", Access::Public, &linkRead},
    {"POST", "/__control/links/credencial", Access::Control, &controlLinkCredential},
    {"POST", "/__control/links/presencia", Access::Control, &controlLinkPresence},
};

// One request counted in the control panel's in-flight figures until its answer is written
// (or its connection is gone).
class EnVuelo {
public:
    EnVuelo(ControlPanel& control, QString route) : control_(control), route_(std::move(route)) {
        control_.requestStarted(route_);
    }
    ~EnVuelo() { terminar(); }
    EnVuelo(const EnVuelo&) = delete;
    EnVuelo& operator=(const EnVuelo&) = delete;
    void terminar() {
        if (terminado_) return;
        terminado_ = true;
        control_.requestEnded(route_);
    }

private:
    ControlPanel& control_;
    QString route_;
    bool terminado_ = false;
};

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            return "OTHER";
    }
}

std::string bearerToken(const QHttpServerRequest& request) {
    const QByteArray header = request.value("Authorization").trimmed();
    if (header.size() > 7 && header.first(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
        return header.sliced(7).trimmed().toStdString();
    }
    return {};
}

void writeReply(QHttpServerResponder& responder, const Reply& reply) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    if (!reply.filePath.isEmpty()) {
        QFile file(reply.filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            const Reply missing = Reply::error(404, QStringLiteral("El archivo ya no está en el servidor."));
            responder.write(missing.body, missing.contentType.constData(),
                            static_cast<QHttpServerResponder::StatusCode>(missing.status));
            return;
        }
        responder.write(file.readAll(), reply.contentType.constData(), status);
        return;
    }
    responder.write(reply.body, reply.contentType.constData(), status);
}

}  // namespace

DevServer::DevServer(const ServerOptions& options, Clock& clock, QObject* parent)
    : QAbstractHttpServer(parent),
      options_(options),
      clock_(clock),
      state_(std::make_unique<WorkspaceState>(clock)),
      control_(std::make_unique<ControlPanel>()) {
    sockets_ = std::make_unique<SocketHub>(*state_, *control_);
    context_ = std::make_unique<ServerContext>(*state_, *control_, *sockets_, options_.uploadsDir);
    context_->columnasPorEstado = options_.columnasPorEstado ? 1 : 0;
    if (options_.seed == QLatin1String("empty")) {
        seedPeopleOnly(*context_);
    } else {
        seedDemoWorkspace(*context_);
        // [pantalla principal] The demo workspace with the showcase on top.
        if (options_.seed == QLatin1String("vitrina")) seedVitrina(*context_);
    }
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptSockets);
}

DevServer::~DevServer() = default;

bool DevServer::restoreState(QString* error) {
    if (options_.stateFile.isEmpty()) return true;
    stateFile_ = std::make_unique<StateFile>(options_.stateFile, *context_, clock_);
    if (!stateFile_->load(error)) {
        stateFile_.reset();
        return false;
    }
    stateFile_->watch();
    // The first write also stores a fresh seed, so that a restart finds the same workspace.
    if (stateFile_->save()) return true;
    if (error) *error = QStringLiteral("no pude escribir ") + options_.stateFile;
    return false;
}

bool DevServer::saveState() { return !stateFile_ || stateFile_->save(); }

std::span<const Route> DevServer::routes() { return kRoutes; }

quint16 DevServer::listenOnLoopback(quint16 port) { return listen(QHostAddress::LocalHost, port); }

void DevServer::acceptSockets() {
    while (hasPendingWebSocketConnections()) {
        auto socket = nextPendingWebSocketConnection();
        if (socket && !adoptPairingSocket(*context_, socket)) sockets_->adopt(std::move(socket));
    }
}

bool DevServer::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket) {
    Request request;
    request.method = methodName(httpRequest.method());
    request.path = httpRequest.url().path(QUrl::FullyEncoded);
    request.query = httpRequest.query();

    // A WebSocket upgrade is accepted by returning true without answering; false makes
    // missingHandler answer (503 while refusing, 404 on any other path) and close.
    if (httpRequest.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        if (request.path != QLatin1String("/ws")) return false;
        return !(options_.testMode && control_->refuseSockets);
    }

    request.body = httpRequest.body();
    request.contentType = httpRequest.value("Content-Type");
    request.userAgent = httpRequest.value("User-Agent");
    const bool isControl = request.path.startsWith(QLatin1String("/__control/"));
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(httpRequest, socket));

    if (isControl && !(options_.testMode && httpRequest.remoteAddress().isLoopback())) {
        // Without --test the control interface does not exist.
        writeReply(*responder, Reply::error(404, QStringLiteral("Ruta no disponible en el servidor de desarrollo: ") +
                                                     QString::fromLatin1(request.method) + u' ' + request.path));
        return true;
    }

    std::optional<ControlPanel::Failure> failure;
    int64_t delayMs = 0;
    std::shared_ptr<EnVuelo> enVuelo;
    if (options_.testMode && !isControl) {
        control_->recordRequest(request.method, request.path, request.query.toString(QUrl::FullyEncoded),
                                request.contentType, request.body);
        delayMs = control_->takeDelay(request.path, request.method);
        failure = control_->takeFailure(request.path, request.method);
        const RouteMatch match = findRoute(kRoutes, request.method, request.path);
        enVuelo = std::make_shared<EnVuelo>(
            *control_, QString::fromLatin1(request.method) + u' ' +
                           (match.route ? QString::fromLatin1(match.route->pattern) : request.path));
    }
    // Media files are written by media_handlers.cpp (lengths, byte ranges, injected faults)
    // unless a generic fail or delay rule of the control panel applies to them.
    if (!failure && delayMs <= 0 && serveMedia(*context_, httpRequest, socket, options_.testMode)) return true;

    // The token is read now and checked when the answer is made, after any delay.
    const std::string token = bearerToken(httpRequest);

    auto answer = [this, responder, request = std::move(request), failure, token, enVuelo]() mutable {
        if (failure) {
            Reply reply;
            reply.status = failure->status;
            reply.body = failure->body.isEmpty() ? encodeJsonBytes(Json{{"error", "Falla provocada por la prueba."}})
                                                 : failure->body;
            writeReply(*responder, reply);
        } else {
            request.token = token;
            writeReply(*responder, route(request));
        }
        if (enVuelo) enVuelo->terminar();
    };

    if (delayMs <= 0) {
        answer();
        return true;
    }
    // Timers that already fired are dropped here, never from inside their own callback.
    std::erase_if(delayed_, [](const auto& entry) { return !entry.second.isActive(); });
    QPointer<QTcpSocket> alive(socket);
    delayed_.emplace(++nextDelay_, clock_.singleShot(delayMs, [alive, enVuelo, answer = std::move(answer)]() mutable {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            answer();
        else if (enVuelo)
            enVuelo->terminar();
    }));
    return true;
}

Reply DevServer::route(Request& request) {
    const RouteMatch match = findRoute(kRoutes, request.method, request.path);
    if (!match.route) {
        const QString text = QStringLiteral("Ruta no disponible en el servidor de desarrollo: ") +
                             QString::fromLatin1(request.method) + u' ' + request.path;
        return Reply::error(match.pathKnown ? 405 : 404, text);
    }
    request.params = match.params;
    if (match.route->access == Access::Device) {
        const auto userId = state_->userForToken(request.token);
        if (!userId) {
            return Reply::error(401, QStringLiteral("Tu sesión no es válida o se cerró. Volvé a entrar."));
        }
        request.userId = *userId;
    }
    Reply reply;
    try {
        reply = match.route->handler(*context_, request);
    } catch (const std::exception& e) {
        logLine("server", std::string("error interno en ") + request.path.toStdString() + ": " + e.what());
        reply = Reply::error(500, QStringLiteral("Error interno del servidor de desarrollo."));
    }
    // Handlers change chat maps in place; any request that may change something (even one
    // that failed half-way) is taken as a change of the state.
    if (request.method != "GET") state_->touch();
    return reply;
}

void DevServer::missingHandler(const QHttpServerRequest& httpRequest, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(httpRequest, socket);
    const QString path = httpRequest.url().path();
    if (path == QLatin1String("/ws") && control_->refuseSockets) {
        writeReply(responder,
                   Reply::error(503, QStringLiteral("El servidor no acepta conexiones en tiempo real ahora.")));
        return;
    }
    writeReply(responder, Reply::error(404, QStringLiteral("Ruta no disponible en el servidor de desarrollo: ") +
                                                QString::fromLatin1(methodName(httpRequest.method())) + u' ' + path));
}

}  // namespace tolvan::devserver
