#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tolvan {

// The store writes that sends wait for before their frames leave (write-ahead), grouped by
// chat: a chat's first write goes to the store at once, and the ones asked for while it
// runs go together in one write when it ends. A burst of sends costs a few store
// transactions instead of one each, and its frames leave in as many steps.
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
    // Drops a write of that id not started yet (the message was removed).
    void quitar(const QString& chatId, const QString& id);
    // Writes waiting to start, over all chats.
    size_t esperando() const;
    // Forgets the waiting writes; a running one ends without telling.
    void cerrar();

private:
    struct Lote {
        QStringList ids;
        std::vector<Json> copias;
    };
    struct DelChat {
        bool escribiendo = false;
        Lote siguiente;
    };

    void empezar(const QString& chatId, Lote lote);
    QCoro::Task<void> correr(QString chatId, Lote lote);

    Escribir escribir_;
    AlTerminar alTerminar_;
    std::map<QString, DelChat> chats_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
