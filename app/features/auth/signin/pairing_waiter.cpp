/*
 * Waits for the server to announce a linked device and turns that message into a stored session.
 * Text frames go through a strict filter; an accepted token is saved by a coroutine, which then
 * reports the outcome. Success, storage failure, socket error and cancellation all meet in
 * terminar(), where the first to arrive wins. That outcome is kept in the object, so future() can
 * be awaited before or after the end.
 */
#include "features/auth/signin/pairing_waiter.h"

#include "core/json.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/session/session_store.h"

#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <nlohmann/json.hpp>
#include <qcoro/qcorosignal.h>

namespace tolvan {
namespace {

// The device token of a "device.linked" frame, or nothing for any other frame.
std::optional<QString> tokenDeVinculacion(const QString& text) {
    // The shape is checked at each level before a value is read, so an unexpected frame gives
    // nothing instead of a type error.
    const auto frame = tryParseJson(text.toStdString());
    if (!frame || !frame->is_object()) return std::nullopt;
    const auto type = frame->find("type");
    if (type == frame->end() || !type->is_string() || type->get<std::string>() != "device.linked") {
        return std::nullopt;
    }
    const auto payload = frame->find("payload");
    if (payload == frame->end() || !payload->is_object()) return std::nullopt;
    const auto token = payload->find("token");
    if (token == payload->end() || !token->is_string()) return std::nullopt;
    return QString::fromStdString(token->get<std::string>());
}

// Stores the session of a linked device, then ends the wait (once). A failure to store
// ends the wait with that failure, so that the page does not wait for nothing.
QCoro::Task<void> guardarYTerminar(QPointer<PairingWaiter> waiter, SessionStore& session, QString token,
                                   std::function<void(std::exception_ptr)> terminar) {
    std::exception_ptr error;
    try {
        co_await session.save(token, QString());
    } catch (...) {
        error = std::current_exception();
        logLine("auth", "no se pudo guardar la sesión del dispositivo vinculado");
    }
    // The waiter may have been destroyed during the save, and the callback holds a raw pointer to
    // it, so the guarded pointer is checked first.
    if (waiter) terminar(error);
}

}  // namespace

PairingWaiter::PairingWaiter(const QString& address, SessionStore& session, Clock& clock)
    : session_(session), clock_(clock), socket_(std::make_unique<QWebSocket>()) {
    connect(socket_.get(), &QWebSocket::textMessageReceived, this, &PairingWaiter::alTexto);
    connect(socket_.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                logLine("auth", "se cortó el socket de vinculación: " + socket_->errorString().toStdString());
                terminar(std::make_exception_ptr(ApiException(std::nullopt, QStringLiteral("Conexión perdida"))));
            });
    socket_->open(QUrl(address));
}

PairingWaiter::~PairingWaiter() {
    if (socket_) {
        // Cut the signals before aborting, so that the abort cannot call back into an object being
        // destroyed.
        socket_->disconnect(this);
        socket_->blockSignals(true);
        socket_->abort();
    }
}

void PairingWaiter::alTexto(const QString& text) {
    if (terminada_) return;
    std::optional<QString> token;
    try {
        token = tokenDeVinculacion(text);
    } catch (...) {
        token.reset();  // a frame that cannot be read is ignored
    }
    if (!token) return;
    guardarYTerminar(QPointer<PairingWaiter>(this), session_, *token,
                     [this](std::exception_ptr error) { terminar(error); });
}

void PairingWaiter::terminar(std::exception_ptr error) {
    if (terminada_) return;
    terminada_ = true;
    // The result must be in place before the signal, because a coroutine waiting in future() reads
    // it on resuming.
    error_ = error;
    Q_EMIT fin();
}

QCoro::Task<void> PairingWaiter::future() {
    // Waiting for the signal after the end would never finish, since it is emitted once; a
    // finished wait goes straight to its stored result.
    if (!terminada_) {
        QPointer<PairingWaiter> self(this);
        co_await qCoro(this, &PairingWaiter::fin);
        if (!self) throw EsperaCancelada();
    }
    if (error_) std::rethrow_exception(error_);
}

QCoro::Task<void> PairingWaiter::cancel() {
    QPointer<PairingWaiter> self(this);
    // Detached first, so that closing the socket is not reported as a lost connection.
    socket_->disconnect(this);
    terminar(std::make_exception_ptr(EsperaCancelada()));
    if (socket_->state() == QAbstractSocket::UnconnectedState) co_return;
    // While still connecting there is no open WebSocket to close politely, so the attempt is
    // dropped.
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        socket_->abort();
        co_return;
    }
    // A server that does not answer the close is cut off after a while.
    QPointer<QWebSocket> socket(socket_.get());
    cierre_ = clock_.singleShot(kCloseLimitMs, [socket] {
        if (socket) socket->abort();
    });
    socket_->close();
    // The close may already have completed inside the call; awaiting the signal then would hang.
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        co_await qCoro(socket_.get(), &QWebSocket::disconnected);
    }
    // The timer is a member, so it is touched only if the waiter outlived the wait.
    if (self) cierre_.cancel();
}

}  // namespace tolvan
