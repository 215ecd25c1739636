#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tolvan {

// What the block and report dialogs need of the workspace: the blocked set, blocking,
// unblocking and reporting a message. The three operations answer nothing on success or a
// Spanish error text.
class OperacionesDeBloqueo {
public:
    virtual ~OperacionesDeBloqueo() = default;
    virtual bool estaBloqueado(const std::optional<QString>& userId) const = 0;
    virtual QCoro::Task<std::optional<QString>> bloquear(QString userId) = 0;
    virtual QCoro::Task<std::optional<QString>> desbloquear(QString userId) = 0;
    virtual QCoro::Task<std::optional<QString>> denunciarMensaje(QString messageId, QString motivo,
                                                                 QString detalles) = 0;
};

// Blocks or unblocks a user: unblocking at once, blocking after a destructive confirmation;
// the outcome as a toast while the context lives.
QCoro::Task<void> alternarBloqueo(QWidget* context, OperacionesDeBloqueo& operaciones, QString nombre, QString userId);

// What the report dialog needs of a message: its id (nothing is reported without one), its
// sender's id (blocking is offered with one) and name.
struct MensajeADenunciar {
    std::optional<QString> id;
    std::optional<QString> senderId;
    std::optional<QString> sender;
};

// The report dialog for a message: a reason, optional details and, when possible, blocking
// the sender too; then the report and its toast.
QCoro::Task<void> mostrarDenunciarMensaje(QWidget* context, OperacionesDeBloqueo& operaciones,
                                          MensajeADenunciar mensaje);
// The same for a message map ("id", "senderId", "sender").
QCoro::Task<void> mostrarDenunciarMensaje(QWidget* context, OperacionesDeBloqueo& operaciones, Json mensaje);

}  // namespace tolvan
