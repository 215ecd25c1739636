/*
 * Accepts loopback connections and gives each one a single answer, faulty or slow as the test last
 * asked. alConectar gathers bytes until leerCabeza finds a whole head, records it and hands the
 * socket to responder, which branches on modo_. The redirect is written in one go, while the
 * endless body is refilled on bytesWritten and the dripped one by a timer, so the event loop must
 * run. Sockets are children of this object, which is how abiertas and the destructor find them.
 */
#include "support/servidor_hostil.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace tolvan::test {
namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kPieza = 64 * 1024;

// The head of the request at the start of `buffer`, once it is all there.
std::optional<TinyRequest> leerCabeza(QByteArray& buffer) {
    // Until the blank line arrives the buffer is left as it is, so the next readyRead can add to
    // it and try again.
    const qsizetype fin = buffer.indexOf("\r\n\r\n");
    if (fin < 0) return std::nullopt;
    TinyRequest pedido;
    // Splitting on the line feed leaves a carriage return on each line, which trimmed() takes off;
    // value() gives an empty array where the request line has too few words.
    const QList<QByteArray> lineas = buffer.left(fin).split('\n');
    const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
    pedido.method = primera.value(0);
    pedido.target = primera.value(1);
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const qsizetype dos = lineas[i].indexOf(':');
        // A line with no colon, or with nothing before it, is skipped. Names go to lower case, so
        // "Host: a" is stored as "host" with "a".
        if (dos > 0) pedido.headers.insert(lineas[i].left(dos).trimmed().toLower(), lineas[i].mid(dos + 1).trimmed());
    }
    buffer.remove(0, fin + 4);
    return pedido;
}

}  // namespace

ServidorHostil::ServidorHostil() {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &ServidorHostil::alConectar);
}

ServidorHostil::~ServidorHostil() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        // Left alone, the sockets would live until ~QObject deletes its children, after the
        // members are gone, so callbacks into this object are cut here and the connections dropped
        // at once.
        socket->disconnect(this);
        socket->abort();
    }
}

QString ServidorHostil::base() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(server_.serverPort());
}

void ServidorHostil::redirigirA(const QString& otraBase) {
    modo_ = Modo::redirigir;
    otraBase_ = otraBase;
}

void ServidorHostil::sinFin(QByteArray inicio, std::optional<qint64> largoAnunciado) {
    modo_ = Modo::sinFin;
    cuerpo_ = std::move(inicio);
    largoAnunciado_ = largoAnunciado;
}

void ServidorHostil::goteo(QByteArray cuerpo, int bytesPorPaso, int intervaloMs) {
    modo_ = Modo::goteo;
    cuerpo_ = std::move(cuerpo);
    // At least one byte a step, or the drip would never reach the end; a 10-byte body at 4 a step
    // goes out as 4, 4 and 2.
    bytesPorPaso_ = std::max(1, bytesPorPaso);
    intervaloMs_ = std::max(1, intervaloMs);
}

int ServidorHostil::abiertas() const {
    int n = 0;
    for (const QTcpSocket* socket : findChildren<QTcpSocket*>())
        n += socket->state() == QAbstractSocket::ConnectedState;
    return n;
}

void ServidorHostil::alConectar() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        auto respondido = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, respondido] {
            *buffer += socket->readAll();  // a body after the head is read and dropped
            if (*respondido) return;
            if (const auto pedido = leerCabeza(*buffer)) {
                *respondido = true;
                pedidos_.append(*pedido);
                responder(socket, *pedido);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ServidorHostil::responder(QTcpSocket* socket, const TinyRequest& pedido) {
    switch (modo_) {
        case Modo::redirigir: {
            const QByteArray destino = otraBase_.toUtf8() + pedido.target;
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + destino +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        case Modo::sinFin: {
            QByteArray cabeza = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
            if (largoAnunciado_) cabeza += "Content-Length: " + QByteArray::number(*largoAnunciado_) + "\r\n";
            socket->write(cabeza + "\r\n");
            auto escritos = std::make_shared<qint64>(0);
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, escritos] { bombear(socket, *escritos); });
            bombear(socket, *escritos);
            return;
        }
        case Modo::goteo: {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                          QByteArray::number(cuerpo_.size()) + "\r\nConnection: close\r\n\r\n");
            gotear(socket);
            return;
        }
    }
}

// Keeps about 1 MiB waiting in the socket, so the body goes as fast as the client reads.
void ServidorHostil::bombear(QTcpSocket* socket, qint64& escritos) {
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kMiB) {
        // Tested before each write, so an answer can pass the limit by less than one piece.
        if (escritos >= kTopeSinFin) {
            socket->disconnectFromHost();
            return;
        }
        // Only the first pass takes cuerpo_: with a 10-byte start it writes 10 + 65,536 bytes, and
        // after that escritos is past the start and the pieces are pure filler.
        QByteArray pieza = escritos < cuerpo_.size() ? cuerpo_.mid(escritos) : QByteArray();
        pieza += QByteArray(kPieza, 'x');
        socket->write(pieza);
        escritos += pieza.size();
        bytesEnviados_ += pieza.size();
    }
}

void ServidorHostil::gotear(QTcpSocket* socket) {
    auto enviados = std::make_shared<qsizetype>(0);
    // The timer belongs to the socket and dies with it, so its lambda never sees a deleted socket.
    // The first piece leaves after one interval, not at once.
    auto* reloj = new QTimer(socket);
    connect(reloj, &QTimer::timeout, socket, [this, socket, enviados, reloj] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            reloj->stop();
            return;
        }
        const QByteArray pieza = cuerpo_.mid(*enviados, bytesPorPaso_);
        socket->write(pieza);
        *enviados += pieza.size();
        bytesEnviados_ += pieza.size();
        if (*enviados >= cuerpo_.size()) {
            reloj->stop();
            socket->disconnectFromHost();
        }
    });
    reloj->start(intervaloMs_);
}

}  // namespace tolvan::test
