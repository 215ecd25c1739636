#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "core/json.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tolvan {

// One place in a chat's send queue: the message's temporary id, its "message.send"
// envelope, absent while the turn is only reserved (an attachment still uploading), and
// the store writes of the message the envelope still waits for.
struct TurnoDeEnvio {
    QString id;
    std::shared_ptr<const Json> sobre;
    int guardando = 0;
};

// The per-chat ordered send queue and the confirmation timers of the workspace
// controller. Envelopes leave each chat in the order the user sent them: a reserved turn
// at the head holds back everything behind it in that chat, and only in that chat. Every
// envelope written gets a 12 s confirmation timer, cancelled by the confirmation (the
// server's copy with the same `clientTempId`), a rejection or the message's removal.
//
// Write-ahead: a turn may wait for the store to commit its message before the envelope
// leaves (esperarGuardado, then guardado once the write is done), so that whatever the
// server has, the cache has too, even when the process dies right after the send. A write
// that fails counts as done, and a write that has not come back after
// kEsperaDeGuardadoMs is no longer waited for: a broken store must not hold the chat's
// queue forever, and the server's copy comes back to the cache through the live events.
class ColaDeEnvios {
public:
    static constexpr int64_t kPlazoDeConfirmacionMs = 12'000;
    static constexpr int64_t kEsperaDeGuardadoMs = 3000;

    // What the queue needs of its owner.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Hands over an envelope whose turn came, for the outbox (which holds it while
        // the socket is down). `bloqueado`: the chat's peer is blocked (asked once per
        // turn), and nothing must leave. The timer starts either way.
        virtual void escribir(const Json& sobre, bool bloqueado) = 0;
        // Whether the chat is a direct chat whose peer the user blocked.
        virtual bool peerBloqueado(const QString& chatId) const = 0;
        // The 12 s ran out without confirmation.
        virtual void alVencer(const QString& chatId, const QString& id) = 0;
        // A send to a blocked peer: called on the next turn of the loop instead of a timer.
        virtual void alBloqueado(const QString& chatId, const QString& id) = 0;
        // A turn stopped waiting for its store write after kEsperaDeGuardadoMs.
        virtual void sinGuardar(const QString& chatId, const QString& id) = 0;
    };

    // The owner outlives the queue.
    ColaDeEnvios(Clock& clock, ContextoDelControlador& contexto, Anfitrion& anfitrion);
    ~ColaDeEnvios();
    ColaDeEnvios(const ColaDeEnvios&) = delete;
    ColaDeEnvios& operator=(const ColaDeEnvios&) = delete;

    // Appends an empty turn for the id unless the chat's queue already holds one.
    void reservarTurno(const QString& chatId, const QString& id);
    // Gives the id's turn (the last one with that id, or a new one at the end) its
    // envelope and dispatches the chat's queue.
    void mandarEnOrden(const QString& chatId, const QString& id, Json sobre);
    // Drops the id's turns and dispatches the chat's queue.
    void soltarTurno(const QString& chatId, const QString& id);
    // Writes the ready turns at the head of the chat's queue, arming their timers.
    void despacharTurnos(const QString& chatId);

    // The id's turn (the last one with that id, or a new one at the end) waits for one
    // more store write of its message before its envelope leaves.
    void esperarGuardado(const QString& chatId, const QString& id);
    // One store write of the id's message is done (committed or failed): its turn stops
    // waiting for it and the chat's queue is dispatched.
    void guardado(const QString& chatId, const QString& id);

    // Starts (or restarts) the id's confirmation timer; for a blocked peer schedules the
    // failure on the next turn of the loop instead.
    void armarPlazo(const QString& chatId, const QString& id);
    // Cancels the id's timer; true when one was running.
    bool cancelarPlazo(const QString& id);
    bool tienePlazo(const QString& id) const;

    // Withdraws an unsent message completely: its waiting turn (so it never leaves after
    // the upload ahead of it) and its timer.
    void quitar(const QString& chatId, const QString& id);

    // The chat's turns in order (empty when it has no queue).
    std::vector<TurnoDeEnvio> turnosDe(const QString& chatId) const;
    size_t chatsConCola() const { return turnosPorChat_.size(); }
    size_t plazosActivos() const { return plazos_.size(); }

    // Cancels every timer and forgets every queue (the owner's disposal).
    void cerrar();

private:
    // The owner was disposed: nothing more is written.
    bool descartado() const { return contexto_.descartado(); }
    void armarPlazo(const QString& chatId, const QString& id, bool bloqueado);
    void soltarGuardado(const QString& chatId, const QString& id, bool porPlazo);

    Clock& clock_;
    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    std::map<QString, std::vector<TurnoDeEnvio>> turnosPorChat_;
    std::map<QString, Timer> plazos_;
    // The write-ahead time limits, by temporary id (one per id: the latest wait).
    std::map<QString, Timer> esperasDeGuardado_;
    std::set<QString> despachando_;
};

}  // namespace tolvan
