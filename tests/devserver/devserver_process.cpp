/*
 * Runs the built tolvan-devserver as a child process and talks to it over HTTP on the loopback
 * address. Starting it launches the program and reads the port from its first output line; the
 * base and WebSocket addresses are built from that port, so they are useful only after a
 * successful start. The control helpers are thin wrappers that post a small JSON rule through one
 * shared request path, which waits for the answer and returns it as a value. Stopping asks
 * politely first and kills only after a time limit.
 */
#include "devserver/devserver_process.h"

#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include <csignal>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>
#endif

#ifndef TOLVAN_DEVSERVER_PATH
#error "TOLVAN_DEVSERVER_PATH must name the built tolvan-devserver"
#endif

namespace tolvan::test {
namespace {

// The port follows this text directly, so it must match the server's announcement to the last
// character.
constexpr char kListening[] = "tolvan-devserver listening on 127.0.0.1:";

}  // namespace

Json DevServer::Response::json() const { return parseJsonBytes(body); }

DevServer::DevServer() : DevServer(Options{}) {}

DevServer::DevServer(Options options)
    : options_(std::move(options)), network_(std::make_unique<QNetworkAccessManager>()) {
    // Loopback requests must not go to a proxy configured on the machine.
    network_->setProxy(QNetworkProxy::NoProxy);
}

DevServer::~DevServer() {
    // SIGTERM first, so that the server removes its temporary uploads folder; SIGKILL only
    // when it does not go.
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process_->processId()), SIGCONT);
    // A process held by pause() would leave SIGTERM pending until it continues, which is why
    // SIGCONT goes first.
    process_->terminate();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

bool DevServer::isRunning() const { return process_ && process_->state() == QProcess::Running; }

int DevServer::exitCode() const {
    // -1 covers a server not yet started, one still running and one ended by a signal; only a
    // normal exit has a code to give.
    if (!process_ || process_->state() != QProcess::NotRunning || process_->exitStatus() != QProcess::NormalExit)
        return -1;
    return process_->exitCode();
}

bool DevServer::start(int timeoutMs) { return launch(options_.port, timeoutMs); }

bool DevServer::launch(quint16 port, int timeoutMs) {
    lastError_.clear();
    process_ = std::make_unique<QProcess>();
    // Only stderr is passed on to the test program's own; stdout stays readable here for the port
    // announcement.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // The server goes when the test program does. A program that ends without its destructors
    // (a sanitizer finding, a crash) would leave it running with the program's stderr, and
    // ctest, waiting for that pipe to close, would report a time-out instead of the failure.
    const pid_t programa = ::getpid();
    // Runs in the child between fork and exec, so it keeps to plain system calls.
    process_->setChildProcessModifier([programa] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the test program died before prctl took effect, no signal will come. The child then
        // has another parent, and it leaves at once.
        if (::getppid() != programa) ::_exit(1);
    });
#endif
    QStringList args = {QStringLiteral("--port"), QString::number(port), QStringLiteral("--seed"), options_.seed};
    if (options_.testMode) args << QStringLiteral("--test");
    if (!options_.stateFile.isEmpty()) args << QStringLiteral("--state") << options_.stateFile;
    args << options_.extraArguments;
    process_->start(QStringLiteral(TOLVAN_DEVSERVER_PATH), args);
    if (!process_->waitForStarted(timeoutMs)) {
        lastError_ = QStringLiteral("no arrancó: ") + process_->errorString();
        return false;
    }
    QProcess* p = process_.get();
    // An early exit ends the wait too, so a server that dies at startup does not use up the whole
    // timeout. The result is not needed: the check below asks for the line itself.
    waitUntil([p] { return p->canReadLine() || p->state() == QProcess::NotRunning; }, timeoutMs);
    if (!process_->canReadLine()) {
        lastError_ = QStringLiteral("no anunció su puerto a tiempo");
        return false;
    }
    const QByteArray line = process_->readLine().trimmed();
    if (!line.startsWith(kListening)) {
        lastError_ = QStringLiteral("primera línea inesperada: ") + QString::fromUtf8(line);
        return false;
    }
    bool ok = false;
    port_ = static_cast<quint16>(line.mid(sizeof(kListening) - 1).toUInt(&ok));
    if (!ok || port_ == 0) {
        lastError_ = QStringLiteral("puerto ilegible: ") + QString::fromUtf8(line);
        return false;
    }
    return true;
}

void DevServer::stop() {
    if (!isRunning()) return;
    // A stopped process cannot act on SIGTERM, so it has to continue first.
    resume();
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool DevServer::restart() {
    // Reuses the port actually announced, not the one in the options, so addresses already handed
    // out stay valid. It is copied first because launch() overwrites port_.
    const quint16 port = port_;
    stop();
    // The port was just freed; a new listener may need a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (launch(port, 10000)) return true;
        // Gives a failed attempt up to a second to exit before the next launch() replaces its
        // QProcess.
        if (process_) process_->waitForFinished(1000);
        // The condition is never true, so this is simply a pause of 100 ms between attempts.
        waitUntil([] { return false; }, 100);
    }
    return false;
}

void DevServer::pause() {
    if (isRunning()) ::kill(static_cast<pid_t>(process_->processId()), SIGSTOP);
}

void DevServer::resume() {
    if (isRunning()) ::kill(static_cast<pid_t>(process_->processId()), SIGCONT);
}

QString DevServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QUrl DevServer::wsUrl(const QString& token) const {
    QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port_));
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, and a server may read that as a space; encoded
    // beforehand, "a+b" travels as "a%2Bb".
    query.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    url.setQuery(query);
    return url;
}

// Waits for one answer and returns it by value. A status of 0 means that no HTTP status came; the
// timeout case also explains itself in networkError.
DevServer::Response DevServer::request(const QByteArray& method, const QString& path, const QByteArray& body,
                                       const QString& token, const QByteArray& contentType, int timeoutMs) {
    QNetworkRequest req(QUrl(baseUrl() + path));
    if (!body.isEmpty()) req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!token.isEmpty()) req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // The QPointer turns null if the reply is destroyed during the wait, which both the wait and
    // the check after it rely on.
    QPointer<QNetworkReply> reply = network_->sendCustomRequest(req, method, body);
    const bool done = waitUntil([&] { return !reply || reply->isFinished(); }, timeoutMs);
    Response response;
    if (!reply) return response;
    if (!done) {
        reply->abort();
        response.networkError = QStringLiteral("sin respuesta en %1 ms").arg(timeoutMs);
        reply->deleteLater();
        return response;
    }
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    // Qt reports HTTP statuses such as 404 as errors too, so networkError can be set next to a
    // valid status and body.
    if (reply->error() != QNetworkReply::NoError) response.networkError = reply->errorString();
    reply->deleteLater();
    return response;
}

DevServer::Response DevServer::get(const QString& path, const QString& token) {
    return request("GET", path, {}, token);
}

DevServer::Response DevServer::post(const QString& path, const Json& body, const QString& token) {
    return request("POST", path, encodeJsonBytes(body), token);
}

DevServer::Session DevServer::signInDemo() { return signIn(QString::fromLatin1(kDemoInvitation)); }

DevServer::Session DevServer::signIn(const QString& invitationCode) {
    // Encoding keeps a slash or question mark in the code from changing the path.
    const QString code = QString::fromLatin1(QUrl::toPercentEncoding(invitationCode));
    const Response r = post(QStringLiteral("/api/invite/%1/claim").arg(code), Json{{"kind", "desktop"}});
    // Session has no field for a failure, so a refused claim throws instead of returning empty
    // credentials.
    if (r.status != 200) {
        throw std::runtime_error("sign-in failed: HTTP " + std::to_string(r.status) + " " + r.body.toStdString());
    }
    const Json answer = r.json();
    Session session;
    session.token = QString::fromStdString(answer.at("token").get<std::string>());
    session.userId = QString::fromStdString(answer.at("user").at("id").get<std::string>());
    // The username may be missing and is then empty; at() makes a missing token or id throw.
    session.username = QString::fromStdString(answer.at("user").value("username", std::string()));
    return session;
}

// Optional parts are left out of the rule, not sent empty. failNext("/api/me", 503, 2) with no
// body or method posts only path, status 503 and count 2. body is a pointer so that a JSON null
// can still be given as the answer.
DevServer::Response DevServer::failNext(const QString& path, int status, int count, const Json* body,
                                        const QString& method) {
    Json rule = {{"path", path.toStdString()}, {"status", status}, {"count", count}};
    if (body) rule["body"] = *body;
    if (!method.isEmpty()) rule["method"] = method.toStdString();
    return post(QStringLiteral("/__control/fail"), rule);
}

DevServer::Response DevServer::delayNext(const QString& path, int ms, int count, const QString& method) {
    Json rule = {{"path", path.toStdString()}, {"ms", ms}, {"count", count}};
    if (!method.isEmpty()) rule["method"] = method.toStdString();
    return post(QStringLiteral("/__control/delay"), rule);
}

// Sends an empty object instead of no body, so request() also sets the content type.
DevServer::Response DevServer::dropSockets() { return post(QStringLiteral("/__control/sockets/drop"), Json::object()); }

DevServer::Response DevServer::refuseSockets(bool refuse) {
    return post(QStringLiteral("/__control/sockets/refuse"), Json{{"refuse", refuse}});
}

DevServer::Response DevServer::closeSockets(int code, const QString& reason) {
    return post(QStringLiteral("/__control/sockets/close"), Json{{"code", code}, {"reason", reason.toStdString()}});
}

DevServer::Response DevServer::stallSockets() {
    return post(QStringLiteral("/__control/sockets/stall"), Json::object());
}

DevServer::Response DevServer::muteSockets() { return post(QStringLiteral("/__control/sockets/mute"), Json::object()); }

DevServer::Response DevServer::releaseSockets() {
    return post(QStringLiteral("/__control/sockets/release"), Json::object());
}

// Without a userId the key is left out of the request.
DevServer::Response DevServer::push(const Json& frame, const QString& userId) {
    Json body = {{"frame", frame}};
    if (!userId.isEmpty()) body["userId"] = userId.toStdString();
    return post(QStringLiteral("/__control/push"), body);
}

// The rate times the duration gives the size: 2000 per second for 0.1 s is about 200 messages.
DevServer::Response DevServer::flood(const QString& chatId, const QString& senderId, int perSecond, double seconds) {
    return post(QStringLiteral("/__control/flood"), Json{{"chatId", chatId.toStdString()},
                                                         {"senderId", senderId.toStdString()},
                                                         {"perSecond", perSecond},
                                                         {"seconds", seconds}});
}

Json DevServer::floodState() { return get(QStringLiteral("/__control/flood")).json(); }

DevServer::Response DevServer::revoke(const QString& token) {
    return post(QStringLiteral("/__control/revoke"), Json{{"token", token.toStdString()}});
}

Json DevServer::received() {
    const Response r = get(QStringLiteral("/__control/received"));
    // Throws so that an error answer is not mistaken for the record of requests.
    if (r.status != 200) throw std::runtime_error("control: received failed with HTTP " + std::to_string(r.status));
    return r.json();
}

// Clears state inside the running server, such as pending faults; the process and its port stay
// the same.
DevServer::Response DevServer::reset() { return post(QStringLiteral("/__control/reset"), Json::object()); }

}  // namespace tolvan::test
