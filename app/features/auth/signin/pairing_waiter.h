#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>

class QWebSocket;

namespace tolvan {

class SessionStore;

// One pairing attempt: the token shown as a QR code, the secret that only this device
// knows, and when the server stops accepting it.
struct Pairing {
    QString pairingToken;
    QString waitSecret;
    int64_t expiresAt = 0;  // ms since the epoch
};

// The wait of a pairing ended because it was cancelled.
class EsperaCancelada : public std::runtime_error {
public:
    EsperaCancelada() : std::runtime_error("espera de vinculación cancelada") {}
};

// Listens on the pairing socket until the server sends the new device token in a
// "device.linked" frame, stores the session and completes. The socket is only listened
// to, never written. A socket error fails the wait with ApiException "Conexión perdida".
class PairingWaiter : public QObject {
    Q_OBJECT
public:
    static constexpr int64_t kCloseLimitMs = 2000;

    // Opens the socket to `address` at once.
    PairingWaiter(const QString& address, SessionStore& session, Clock& clock);
    ~PairingWaiter() override;

    // Completes when the session has been stored; fails with ApiException on a socket
    // error, with the storage's error when storing failed, and with EsperaCancelada after
    // cancel(). Ends at once when the wait already ended.
    QCoro::Task<void> future();
    // Stops listening, then closes the socket (waits until it closed, at most 2 s).
    QCoro::Task<void> cancel();

    bool terminada() const { return terminada_; }

Q_SIGNALS:
    void fin();

private:
    void alTexto(const QString& text);
    void terminar(std::exception_ptr error);

    SessionStore& session_;
    Clock& clock_;
    std::unique_ptr<QWebSocket> socket_;
    bool terminada_ = false;
    bool guardando_ = false;
    std::exception_ptr error_;
    Timer cierre_;
};

}  // namespace tolvan
