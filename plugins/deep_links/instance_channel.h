#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <list>

class QSocketNotifier;

namespace tolvan {

// Keeps one instance of the program per user. The first start takes a lock on a file and
// listens on a local socket beside it; a later start finds the lock taken and hands its
// link over the socket. The lock makes overlapping starts safe: only one can hold it.
// Both files live in a folder of the user's own (the runtime folder); connections from
// another user are refused.
//
// A hand-over is a 4-byte big-endian length and that many bytes of UTF-8, answered with one
// byte (1). The socket is a plain system socket watched by the event loop, so that a start
// needs no network library before its first window.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,     // this process holds the lock and receives later starts' links
        HandedOver,  // a running instance took the link
        Alone,       // the lock is held but its holder could not be reached
    };

    explicit InstanceChannel(QString folder, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Becomes the primary instance, or hands link (maybe empty) to the running one, waiting
    // up to waitMs for it to answer (it may be starting itself).
    Role claim(const QString& link, int waitMs = 5000);

    QString lockPath() const;
    QString socketPath() const;

    // The longest link a hand-over carries.
    static constexpr int kMaxLinkBytes = 64 * 1024;

Q_SIGNALS:
    // A later start handed over its link (empty when it had none).
    void linkReceived(const QString& link);

private:
    // A later start's connection while its hand-over arrives.
    struct Conexion {
        int fd = -1;
        QByteArray recibido;
        QSocketNotifier* aviso = nullptr;
    };

    bool tomarCandado(bool& ocupado);
    bool listen(QString& error);
    bool handOver(const QString& link, int waitMs);
    void acceptConnection();
    void readHandOver(std::list<Conexion>::iterator conexion);
    void cerrar(std::list<Conexion>::iterator conexion);

    QString folder_;
    // The lock file's descriptor while this process holds it (flock), else -1. The system
    // lets go of it when the process ends, however it ends.
    int lock_ = -1;
    // The listening socket while this process is the primary instance, else -1.
    int server_ = -1;
    QSocketNotifier* avisoDeEscucha_ = nullptr;
    std::list<Conexion> conexiones_;
};

// Whether the peer of a connected local socket runs as this process's user.
bool peerIsSameUser(qintptr socketDescriptor);

}  // namespace tolvan
