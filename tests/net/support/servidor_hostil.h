#pragma once

// A loopback HTTP server that answers badly on purpose, for the tests of the roads that
// fetch media or carry a credential. It answers every request the same way, in the mode
// the test chose last:
// - redirigirA(otraBase): 302 to the same path under `otraBase` (another server: another
//   origin);
// - sinFin(inicio, largo): 200 with a body that starts with `inicio` and does not end,
//   written as fast as the client reads it; with `largo` the answer announces that
//   Content-Length (a lie), without it the body runs until the connection closes. The
//   server stops on its own after kTopeSinFin bytes of one answer, so that a client that
//   never stops cannot fill the test machine;
// - goteo(cuerpo, bytes, intervaloMs): 200 with the body's true Content-Length, the body
//   written `bytes` at a time every `intervaloMs`.
// The head of every request (method, target, headers) is recorded.

#include "support/tiny_http_server.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <optional>

class QTcpSocket;

namespace tolvan::test {

class ServidorHostil : public QObject {
public:
    static constexpr qint64 kTopeSinFin = qint64{512} * 1024 * 1024;

    ServidorHostil();
    ~ServidorHostil() override;

    QString base() const;  // "http://127.0.0.1:<port>"

    void redirigirA(const QString& otraBase);
    void sinFin(QByteArray inicio, std::optional<qint64> largoAnunciado = std::nullopt);
    void goteo(QByteArray cuerpo, int bytesPorPaso, int intervaloMs);

    const QList<TinyRequest>& pedidos() const { return pedidos_; }
    // Body bytes written so far, over every answer.
    qint64 bytesEnviados() const { return bytesEnviados_; }
    // Connections still open.
    int abiertas() const;

private:
    enum class Modo { redirigir, sinFin, goteo };

    void alConectar();
    void alLeer(QTcpSocket* socket);
    void responder(QTcpSocket* socket, const TinyRequest& pedido);
    void bombear(QTcpSocket* socket, qint64& escritos);
    void gotear(QTcpSocket* socket);

    QTcpServer server_;
    Modo modo_ = Modo::redirigir;
    QString otraBase_;
    QByteArray cuerpo_;  // the start of an endless body, or the whole dripped one
    std::optional<qint64> largoAnunciado_;
    int bytesPorPaso_ = 1;
    int intervaloMs_ = 100;
    QList<TinyRequest> pedidos_;
    qint64 bytesEnviados_ = 0;
};

}  // namespace tolvan::test
