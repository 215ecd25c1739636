#pragma once

// The write-throughs of one loop turn: the chats and messages changed during the turn are
// noted and handed to the local store once, when control returns to the event loop (the chats
// in one batch, the messages in one batch per chat). A write that cannot wait starts at once,
// after the noted ones, so that the store sees every write in the order it was asked for.

#include "core/clock.h"
#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tolvan {

class LocalStore;

class EscriturasDelTurno {
public:
    using Escritura = std::function<QCoro::Task<void>(LocalStore&)>;
    // The held chat map with that id as it is now, or nullptr when it is gone.
    using ChatPorId = std::function<const Json*(const QString& chatId)>;

    EscriturasDelTurno(Clock& clock, std::shared_ptr<LocalStore> store, ChatPorId chatPorId);

    // Starts a store write without waiting; its failure is ignored. The noted writes start
    // first.
    void guardarSinEsperar(Escritura escritura);
    // Notes the last copy of a message (by its id) for the end of the turn; a message
    // without an id is not stored.
    void guardarMensaje(const QString& chatId, Json message);
    // Notes a held chat for the end of the turn; its map is copied when the writes start.
    void guardarChat(const QString& chatId);
    // Starts the noted writes now.
    void vaciar();
    // Starts the noted writes and stops the end-of-turn timer: nothing noted is lost.
    void cerrar();

private:
    void empezar(Escritura escritura);
    void programar();

    Clock& clock_;
    std::shared_ptr<LocalStore> store_;
    ChatPorId chatPorId_;
    std::vector<QString> chats_;
    std::set<QString> chatsAnotados_;
    std::vector<std::pair<QString, Json>> mensajes_;
    std::map<std::string, size_t> indiceDeMensaje_;
    Timer vaciado_;
    bool programado_ = false;
};

}  // namespace tolvan
