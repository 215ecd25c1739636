/*
 * Turns each HTTP request on the development server into one reply, and builds the workspace,
 * control panel, sockets and context that the replies work on. The constructor seeds the
 * workspace, and restoreState may then replace that seed from a file, so it belongs before
 * listening. handleRequest sorts out WebSocket upgrades, control paths and media, and in test mode
 * applies the control panel's delays and failures. What remains goes to route, which finds the
 * row, checks the session, runs the handler and marks the state as changed. Upgrades it accepts
 * come back later through acceptSockets.
 */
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
#include "server_context.h"
#include "socket_hub.h"
#include "state_file.h"
#include "workspace_state.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>
#include <nlohmann/json.hpp>

#include <span>
#include <vector>

namespace tolvan::devserver {
namespace {

using namespace handlers;

// Every route the server answers, family by family: each family's table is in the file of its
// handlers (see handlers.h). No path matches two routes of one method (route_table_test checks
// it), so which family comes first decides nothing.
const std::vector<Route>& tablaDeRutas() {
    // Built on the first call and never changed afterwards, so the span given by routes() and the
    // route pointers found in it stay good for the life of the process.
    static const std::vector<Route> tabla = [] {
        std::vector<Route> todas;
        for (const std::span<const Route> familia : {
             rutasDeSesion(),
             rutasDeEmparejamiento(),
             rutasDeSubidas(),
             rutasDeChats(),
             rutasDeAdministracionDeChats(),
             rutasDeMensajes(),
             rutasDeTareas(),
             rutasDeColumnas(),
             rutasDeEdiciones(),
             rutasDeSecciones(),
             rutasDePerfil(),
             rutasDeControl(),
             rutasDeAgentes(),
             rutasDeMedios(),
             rutasDeTeselas(),
             rutasDelPuente()})
            todas.insert(todas.end(), familia.begin(), familia.end());
        return todas;
    }();
    return tabla;
}

// One request counted in the control panel's in-flight figures until its answer is written
// (or its connection is gone).
class EnVuelo {
public:
    EnVuelo(ControlPanel& control, QString route) : control_(control), route_(std::move(route)) {
        control_.requestStarted(route_);
    }
    // Covers the ways out that never call terminar, such as a media file served directly: the
    // count ends when the last holder lets go. The panel must outlive this object.
    ~EnVuelo() { terminar(); }
    EnVuelo(const EnVuelo&) = delete;
    EnVuelo& operator=(const EnVuelo&) = delete;
    // The flag makes a second call do nothing, so an explicit end followed by the destructor takes
    // only one request off the figures.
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

// The upper-case names are what the route tables are matched against, and route compares with
// "GET" to decide whether the state was touched. A method not listed here becomes "OTHER".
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

// Gives the token of an "Authorization: Bearer abc" header ("abc"), or an empty string when the
// header is absent or of another scheme. The 7 is the length of "Bearer " with its space; a bare
// "Bearer" is trimmed to 6 characters and so counts as no token.
std::string bearerToken(const QHttpServerRequest& request) {
    const QByteArray header = request.value("Authorization").trimmed();
    if (header.size() > 7 && header.first(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
        return header.sliced(7).trimmed().toStdString();
    }
    return {};
}

// A reply with a filePath sends that file, read whole into memory, and its body is ignored. A file
// that cannot be opened turns the answer into a 404, whatever status the reply had.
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
    // The hub is built on the state and the panel, and the context on all three, so this order
    // cannot change. Seeding comes after them because it works through the context.
    sockets_ = std::make_unique<SocketHub>(*state_, *control_);
    context_ = std::make_unique<ServerContext>(*state_, *control_, *sockets_, options_.uploadsDir);
    context_->columnasPorEstado = options_.columnasPorEstado ? 1 : 0;
    // Any name other than "empty" gets the demo workspace, and "vitrina" adds to it; an unknown
    // name is not rejected here, main does that before.
    if (options_.seed == QLatin1String("empty")) {
        seedPeopleOnly(*context_);
    } else {
        seedDemoWorkspace(*context_);
        // [pantalla principal] The demo workspace with the showcase on top.
        if (options_.seed == QLatin1String("vitrina")) seedVitrina(*context_);
    }
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &DevServer::acceptSockets);
}

// Members go in reverse order of declaration: the pending delays first, then the state file, the
// context and the hub, and last the panel and the workspace they were built on. Moving a field in
// the header changes this.
DevServer::~DevServer() = default;

bool DevServer::restoreState(QString* error) {
    if (options_.stateFile.isEmpty()) return true;
    stateFile_ = std::make_unique<StateFile>(options_.stateFile, *context_, clock_);
    if (!stateFile_->load(error)) {
        // Dropping the object makes a later saveState do nothing, so a file that could not be read
        // is not overwritten at shutdown.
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

std::span<const Route> DevServer::routes() { return tablaDeRutas(); }

quint16 DevServer::listenOnLoopback(quint16 port) { return listen(QHostAddress::LocalHost, port); }

void DevServer::acceptSockets() {
    // One signal may find several sockets waiting, so the queue is emptied. The pairing code gets
    // first pick of each socket, and the hub takes those it declines.
    while (hasPendingWebSocketConnections()) {
        auto socket = nextPendingWebSocketConnection();
        if (socket && !adoptPairingSocket(*context_, socket)) sockets_->adopt(std::move(socket));
    }
}

bool DevServer::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket) {
    Request request;
    request.method = methodName(httpRequest.method());
    // Kept percent-encoded, so that a %2F inside an id does not look like a separator when the
    // route is matched.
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
    // Shared because a delayed answer is written after this function has returned.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(httpRequest, socket));

    // Both conditions are needed: test mode and a loopback client. Otherwise the answer is worded
    // like the one for an unknown route.
    if (isControl && !(options_.testMode && httpRequest.remoteAddress().isLoopback())) {
        // Without --test the control interface does not exist.
        writeReply(*responder, Reply::error(404, QStringLiteral("Ruta no disponible en el servidor de desarrollo: ") +
                                                     QString::fromLatin1(request.method) + u' ' + request.path));
        return true;
    }

    std::optional<ControlPanel::Failure> failure;
    int64_t delayMs = 0;
    // Stays null outside test mode and for control requests. When serveMedia answers, this is the
    // last holder and the count ends on return.
    std::shared_ptr<EnVuelo> enVuelo;
    // Control requests are left out, so a test's own calls are neither recorded nor held up by the
    // rules they set.
    if (options_.testMode && !isControl) {
        control_->recordRequest(request.method, request.path, request.query.toString(QUrl::FullyEncoded),
                                request.contentType, request.body);
        delayMs = control_->takeDelay(request.path, request.method);
        failure = control_->takeFailure(request.path, request.method);
        // In-flight figures are grouped by pattern: deleting items a and b both count under
        // "DELETE /api/checklist/<itemId>". A path without a route counts under itself.
        const RouteMatch match = findRoute(tablaDeRutas(), request.method, request.path);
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
        // An injected failure replaces the whole request: no session check, no handler and no
        // change of the state.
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
        // Ended right after writing, without waiting for the lambda and its copy of the pointer to
        // be destroyed.
        if (enVuelo) enVuelo->terminar();
    };

    if (delayMs <= 0) {
        answer();
        return true;
    }
    // Timers that already fired are dropped here, never from inside their own callback.
    std::erase_if(delayed_, [](const auto& entry) { return !entry.second.isActive(); });
    // The client may leave during the delay. The pointer turns null if the socket is destroyed,
    // and the state check covers one that still exists but is disconnected; in both cases the
    // handler does not run.
    QPointer<QTcpSocket> alive(socket);
    delayed_.emplace(++nextDelay_, clock_.singleShot(delayMs, [alive, enVuelo, answer = std::move(answer)]() mutable {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            answer();
        else if (enVuelo)
            enVuelo->terminar();
    }));
    // True means the request is taken care of, even though its answer is still pending.
    return true;
}

// Runs at answer time, so a session closed during a delay already gets the 401. The 404, 405 and
// 401 returns come before any handler and leave the state untouched.
Reply DevServer::route(Request& request) {
    const RouteMatch match = findRoute(tablaDeRutas(), request.method, request.path);
    if (!match.route) {
        const QString text = QStringLiteral("Ruta no disponible en el servidor de desarrollo: ") +
                             QString::fromLatin1(request.method) + u' ' + request.path;
        return Reply::error(match.pathKnown ? 405 : 404, text);
    }
    request.params = match.params;
    // Only Access::Device rows have their token checked and userId filled in; handlers of other
    // rows cannot count on a userId.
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

// Reached when handleRequest returns false, which it does only for upgrades: a /ws refused by the
// panel, or any other path. The refusal needs no second look at test mode, because outside it /ws
// is accepted.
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
