/*
 * Serves HTTP on loopback for client tests, with several requests per connection. onConnection
 * gives each socket an entry in pending_, and onReadable fills it, cuts head and body out of the
 * bytes, records the request and asks the handler for an answer. Without an answer the socket
 * joins hanging_ until answerHanging writes to it. With body reading off, onReadable stops after
 * the head and never answers.
 */
#include "support/tiny_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <utility>

namespace tolvan::test {
namespace {
QByteArray encode(const TinyResponse& answer) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    if (!answer.location.isEmpty()) out += "Location: " + answer.location + "\r\n";
    // The length tells the client where the body ends, as the connection stays open.
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    out += answer.body;
    return out;
}
}  // namespace

void TinyHttpServer::answerHanging(const TinyResponse& response) {
    // The list is emptied before writing. A socket with two hanging requests is in it twice and
    // gets the answer twice; one that has closed is no longer in pending_ and is skipped.
    for (QTcpSocket* socket : std::exchange(hanging_, {}))
        if (pending_.contains(socket)) socket->write(encode(response));
}

TinyHttpServer::TinyHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &TinyHttpServer::onConnection);
}

TinyHttpServer::~TinyHttpServer() = default;

QString TinyHttpServer::base() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(server_.serverPort());
}

void TinyHttpServer::onConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // A server that stops reading must also stop the socket from buffering for it.
        if (!readBodies_) socket->setReadBufferSize(64 * 1024);
        pending_.insert(socket, Pending{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Both tables drop the pointer before the socket is deleted, so neither keeps a
            // dangling one.
            pending_.remove(socket);
            hanging_.removeAll(socket);
            socket->deleteLater();
        });
    }
}

void TinyHttpServer::onReadable(QTcpSocket* socket) {
    auto it = pending_.find(socket);
    if (it == pending_.end()) return;
    Pending& p = *it;
    // Unread bytes stay in the socket, whose buffer is capped at 64 KiB, so the client's sending
    // comes to a stop.
    if (p.request && !readBodies_) return;
    p.buffer += socket->readAll();
    for (;;) {
        if (!p.request) {
            const int end = p.buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            TinyRequest request;
            const QList<QByteArray> lines = p.buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            p.contentLength = request.headers.value("content-length", "0").toLongLong();
            p.buffer.remove(0, end + 4);
            p.request = request;
            if (!readBodies_) {
                requests_.append(*p.request);
                return;
            }
        }
        // Takes no more than this body still lacks: with a length of 10, 4 bytes held and 9 in the
        // buffer, it takes 6 and leaves 3 for the next request.
        const qint64 take = std::min<qint64>(p.contentLength - p.request->body.size(), p.buffer.size());
        p.request->body += p.buffer.left(take);
        bodyBytesSeen_ += take;
        p.buffer.remove(0, take);
        if (p.request->body.size() < p.contentLength) return;
        const TinyRequest done = *p.request;
        // Cleared before the loop goes round, so that the bytes left are read as a new head.
        p.request.reset();
        requests_.append(done);
        const std::optional<TinyResponse> answer =
            handler_ ? handler_(done) : std::optional<TinyResponse>(TinyResponse{200, "application/json", "{}"});
        if (!answer) {  // keep it hanging
            hanging_.append(socket);
            return;
        }
        socket->write(encode(*answer));
        if (p.buffer.isEmpty()) return;
    }
}

}  // namespace tolvan::test
