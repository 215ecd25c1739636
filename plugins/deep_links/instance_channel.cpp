#include "instance_channel.h"

#include "tolvan/native_log.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvan {
namespace {

constexpr char kAcknowledge = '\x01';

void logLine(const QString& message) { nativeLogLine("deep_links", message); }

}  // namespace

bool peerIsSameUser(qintptr socketDescriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == geteuid();
}

InstanceChannel::InstanceChannel(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

InstanceChannel::~InstanceChannel() {
    if (server_) server_->close();
    if (lock_ >= 0) ::close(lock_);
}

// An advisory lock on the file: nothing is written to it and nothing is synced to the disk,
// and a holder that dies lets go of it. Answers whether it was taken; `ocupado` tells a
// lock held by another process from a file that cannot be used.
bool InstanceChannel::tomarCandado(bool& ocupado) {
    ocupado = false;
    if (lock_ >= 0) return true;
    const QByteArray ruta = QFile::encodeName(lockPath());
    const int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock_ = fd;
        return true;
    }
    ocupado = errno == EWOULDBLOCK;
    ::close(fd);
    return false;
}

QString InstanceChannel::lockPath() const { return QDir(folder_).filePath(QStringLiteral("tolvan-instance.lock")); }

QString InstanceChannel::socketPath() const { return QDir(folder_).filePath(QStringLiteral("tolvan-instance.socket")); }

InstanceChannel::Role InstanceChannel::claim(const QString& link, int waitMs) {
    QDeadlineTimer deadline(waitMs);
    while (true) {
        bool ocupado = false;
        if (tomarCandado(ocupado)) {
            if (!listen()) logLine(QStringLiteral("cannot listen for later starts: ") + server_->errorString());
            return Role::Primary;
        }
        if (!ocupado) {
            logLine(QStringLiteral("cannot use the instance lock %1").arg(lockPath()));
            return Role::Alone;
        }
        // The holder may still be starting: try again until the time is up.
        if (handOver(link, static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1000)))) return Role::HandedOver;
        if (deadline.hasExpired()) break;
        QThread::msleep(50);
    }
    logLine(QStringLiteral("the running instance does not answer"));
    return Role::Alone;
}

bool InstanceChannel::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::acceptConnection);
    // A socket file left by a holder that died is ours to replace: we hold the lock.
    QLocalServer::removeServer(socketPath());
    return server_->listen(socketPath());
}

bool InstanceChannel::handOver(const QString& link, int waitMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(qMax(1, waitMs))) return false;
    QByteArray bytes = link.toUtf8();
    if (bytes.size() > kMaxLinkBytes) bytes.clear();
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), frame.data());
    frame.append(bytes);
    socket.write(frame);
    if (!socket.waitForBytesWritten(qMax(1, waitMs))) return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(qMax(1, waitMs))) return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kAcknowledge;
}

void InstanceChannel::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket->socketDescriptor())) {
            logLine(QStringLiteral("refused a hand-over from another user"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readHandOver(socket); });
        readHandOver(socket);
    }
}

void InstanceChannel::readHandOver(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4) return;
    const QByteArray header = socket->peek(4);
    const quint32 size = qFromBigEndian<quint32>(header.constData());
    if (size > static_cast<quint32>(kMaxLinkBytes)) {
        logLine(QStringLiteral("refused an oversized hand-over"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size)) return;
    socket->skip(4);
    const QString link = QString::fromUtf8(socket->read(size));
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->putChar(kAcknowledge);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT linkReceived(link);
}

}  // namespace tolvan
