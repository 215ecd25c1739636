#pragma once

// A minimal HTTP/1.1 server on loopback for client tests: records each request and answers
// it as the test says, or never.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace tolvan::test {

struct TinyRequest {
    QByteArray method;
    QByteArray target;                      // path and query as sent
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct TinyResponse {
    TinyResponse(int s = 200, QByteArray type = "application/json", QByteArray b = {}, QByteArray where = {})
        : status(s), contentType(std::move(type)), body(std::move(b)), location(std::move(where)) {}
    int status;
    QByteArray contentType;
    QByteArray body;
    QByteArray location;  // sent as a Location header when set
};

class TinyHttpServer : public QObject {
    Q_OBJECT
public:
    // Answers each request; nothing keeps the request hanging.
    using Handler = std::function<std::optional<TinyResponse>(const TinyRequest&)>;

    TinyHttpServer();
    ~TinyHttpServer() override;

    QString base() const;  // "http://127.0.0.1:<port>"
    quint16 port() const { return server_.serverPort(); }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // When false the server stops reading request bodies after the headers.
    void setReadBodies(bool read) { readBodies_ = read; }

    // Answers every request that was left hanging.
    void answerHanging(const TinyResponse& response);

    const QList<TinyRequest>& requests() const { return requests_; }
    qint64 bodyBytesSeen() const { return bodyBytesSeen_; }

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);

    struct Pending {
        QByteArray buffer;
        std::optional<TinyRequest> request;
        qint64 contentLength = 0;
    };

    QTcpServer server_;
    Handler handler_;
    bool readBodies_ = true;
    QList<TinyRequest> requests_;
    QHash<QTcpSocket*, Pending> pending_;
    QList<QTcpSocket*> hanging_;
    qint64 bodyBytesSeen_ = 0;
};

}  // namespace tolvan::test
