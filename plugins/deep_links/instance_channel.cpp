#include "instance_channel.h"

#include "tolvan/native_log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tolvan {
namespace {

constexpr char kAcknowledge = '\x01';

void logLine(const QString& message) { nativeLogLine("deep_links", message); }

QString textoDeError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The socket's address, or false when its path does not fit one.
bool direccionDe(const QString& ruta, sockaddr_un& direccion) {
    const QByteArray bytes = QFile::encodeName(ruta);
    if (bytes.isEmpty() || static_cast<size_t>(bytes.size()) >= sizeof direccion.sun_path) return false;
    direccion = sockaddr_un{};
    direccion.sun_family = AF_UNIX;
    std::memcpy(direccion.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

timeval plazo(int ms) {
    ms = qMax(1, ms);
    return timeval{ms / 1000, static_cast<suseconds_t>((ms % 1000) * 1000)};
}

// Sends all of bytes on a blocking socket whose send timeout is set.
bool enviarTodo(int fd, const QByteArray& bytes) {
    qsizetype enviados = 0;
    while (enviados < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + enviados, static_cast<size_t>(bytes.size() - enviados), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        enviados += n;
    }
    return true;
}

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
    while (!conexiones_.empty()) cerrar(conexiones_.begin());
    if (server_ >= 0) {
        delete avisoDeEscucha_;
        // The socket file is ours while we hold the lock: it goes before the lock does, so
        // that it never removes the socket of an instance that started after us.
        QFile::remove(socketPath());
        ::close(server_);
    }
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
            QString error;
            if (!listen(error)) logLine(QStringLiteral("cannot listen for later starts: ") + error);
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

bool InstanceChannel::listen(QString& error) {
    sockaddr_un direccion{};
    if (!direccionDe(socketPath(), direccion)) {
        error = QStringLiteral("the socket's path is too long");
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = textoDeError(errno);
        return false;
    }
    // A socket file left by a holder that died is ours to replace: we hold the lock.
    ::unlink(direccion.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0 ||
        ::chmod(direccion.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 16) != 0) {
        error = textoDeError(errno);
        ::close(fd);
        return false;
    }
    server_ = fd;
    avisoDeEscucha_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(avisoDeEscucha_, &QSocketNotifier::activated, this, &InstanceChannel::acceptConnection);
    return true;
}

bool InstanceChannel::handOver(const QString& link, int waitMs) {
    sockaddr_un direccion{};
    if (!direccionDe(socketPath(), direccion)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Every step waits at most waitMs: connecting and sending by the send timeout, the
    // answer by the receive timeout.
    const timeval espera = plazo(waitMs);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    QByteArray bytes = link.toUtf8();
    if (bytes.size() > kMaxLinkBytes) bytes.clear();
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), frame.data());
    frame.append(bytes);
    bool entregado = false;
    int conectado = -1;
    do {
        conectado = ::connect(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion);
    } while (conectado != 0 && errno == EINTR);
    if (conectado == 0 && enviarTodo(fd, frame)) {
        char answer = 0;
        ssize_t n = 0;
        do {
            n = ::recv(fd, &answer, 1, 0);
        } while (n < 0 && errno == EINTR);
        entregado = n == 1 && answer == kAcknowledge;
    }
    ::close(fd);
    return entregado;
}

void InstanceChannel::acceptConnection() {
    while (true) {
        const int fd = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waiting (or a passing failure: the next start tries again)
        }
        if (!peerIsSameUser(fd)) {
            logLine(QStringLiteral("refused a hand-over from another user"));
            ::close(fd);
            continue;
        }
        auto conexion = conexiones_.insert(conexiones_.end(), Conexion{fd, {}, nullptr});
        conexion->aviso = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        // The list keeps its elements in place, and a connection's notifier goes with it.
        connect(conexion->aviso, &QSocketNotifier::activated, this, [this, conexion] { readHandOver(conexion); });
        readHandOver(conexion);
    }
}

void InstanceChannel::readHandOver(std::list<Conexion>::iterator conexion) {
    bool terminado = false;
    char trozo[4096];
    while (conexion->recibido.size() <= 4 + static_cast<qsizetype>(kMaxLinkBytes)) {
        const ssize_t n = ::recv(conexion->fd, trozo, sizeof trozo, 0);
        if (n > 0) {
            conexion->recibido.append(trozo, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing more for now, or the other side went away (or failed).
        terminado = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    const QByteArray& recibido = conexion->recibido;
    const quint32 size = recibido.size() >= 4 ? qFromBigEndian<quint32>(recibido.constData()) : 0;
    if (size > static_cast<quint32>(kMaxLinkBytes)) {
        logLine(QStringLiteral("refused an oversized hand-over"));
        cerrar(conexion);
        return;
    }
    if (recibido.size() < 4 || recibido.size() < 4 + static_cast<qsizetype>(size)) {
        // A hand-over cut short is dropped; otherwise the rest is still on its way.
        if (terminado) cerrar(conexion);
        return;
    }
    const QString link = QString::fromUtf8(recibido.constData() + 4, static_cast<qsizetype>(size));
    ::send(conexion->fd, &kAcknowledge, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    cerrar(conexion);
    Q_EMIT linkReceived(link);
}

void InstanceChannel::cerrar(std::list<Conexion>::iterator conexion) {
    // The notifier may be the one whose signal is being delivered: it goes once that is over.
    conexion->aviso->setEnabled(false);
    conexion->aviso->deleteLater();
    ::close(conexion->fd);
    conexiones_.erase(conexion);
}

}  // namespace tolvan
