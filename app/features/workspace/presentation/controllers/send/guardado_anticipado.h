#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace tolvan {

// The store writes that sends wait for before their frames leave (write-ahead). Each one is
// handed to the store's worker at once, when the send is made: never held for a later turn
// of the event loop or behind a write still running, so that a text the screen shows is on
// disk within the worker's own commit even while the UI thread is busy. The worker runs the
// writes in the order they were handed over, and they end in that order.
class GuardadoAnticipado {
public:
    // Stores the messages of a chat in one batch.
    using Escribir = std::function<QCoro::Task<void>(QString chatId, std::vector<Json> mensajes)>;
    // A write ended: the ids it stored, and its error when it failed.
    using AlTerminar = std::function<void(const QString& chatId, const QStringList& ids, std::exception_ptr error)>;

    GuardadoAnticipado(Escribir escribir, AlTerminar alTerminar);
    ~GuardadoAnticipado();
    GuardadoAnticipado(const GuardadoAnticipado&) = delete;
    GuardadoAnticipado& operator=(const GuardadoAnticipado&) = delete;

    void guardar(const QString& chatId, const QString& id, Json copia);
    // The writes running now end without telling.
    void cerrar();

private:
    QCoro::Task<void> correr(QString chatId, QString id, Json copia);

    Escribir escribir_;
    AlTerminar alTerminar_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
