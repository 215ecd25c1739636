/*
 * Keeps a list of turns per chat and writes envelopes from its head. Reserving, filling, releasing
 * and store results change a turn, and those that may free the head end in despacharTurnos(),
 * which sends until it meets a turn that isn't ready. A written turn leaves the list and lives on
 * as a timer in plazos_ under its id, until confirmation, expiry or removal. The waits for the
 * store have their own timers, so a slow write delays a chat for a limited time.
 */
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

ColaDeEnvios::ColaDeEnvios(Clock& clock, ContextoDelControlador& contexto, Anfitrion& anfitrion)
    : clock_(clock), contexto_(contexto), anfitrion_(anfitrion) {}

ColaDeEnvios::~ColaDeEnvios() { cerrar(); }

void ColaDeEnvios::reservarTurno(const QString& chatId, const QString& id) {
    auto& turnos = turnosPorChat_[chatId];
    const bool ya = std::any_of(turnos.begin(), turnos.end(), [&](const TurnoDeEnvio& t) { return t.id == id; });
    if (!ya) turnos.push_back(TurnoDeEnvio{id, nullptr});
}

void ColaDeEnvios::mandarEnOrden(const QString& chatId, const QString& id, Json sobre) {
    auto& turnos = turnosPorChat_[chatId];
    // An id that already has a turn keeps its place and its count of pending writes; just the
    // envelope is replaced.
    auto it = std::find_if(turnos.rbegin(), turnos.rend(), [&](const TurnoDeEnvio& t) { return t.id == id; });
    auto compartido = std::make_shared<const Json>(std::move(sobre));
    if (it != turnos.rend())
        it->sobre = std::move(compartido);
    else
        turnos.push_back(TurnoDeEnvio{id, std::move(compartido)});
    despacharTurnos(chatId);
}

void ColaDeEnvios::soltarTurno(const QString& chatId, const QString& id) {
    const auto it = turnosPorChat_.find(chatId);
    if (it == turnosPorChat_.end()) return;
    std::erase_if(it->second, [&](const TurnoDeEnvio& t) { return t.id == id; });
    despacharTurnos(chatId);
}

void ColaDeEnvios::despacharTurnos(const QString& chatId) {
    // A write may call back into the queue (a socket that answers at once); the outer
    // loop then picks up whatever became ready.
    if (!despachando_.insert(chatId).second) return;
    while (true) {
        // The queue is looked up again on each pass, because the host's calls below may add turns,
        // remove them or clear the map.
        auto it = turnosPorChat_.find(chatId);
        if (it == turnosPorChat_.end()) break;
        auto& turnos = it->second;
        if (turnos.empty()) {
            turnosPorChat_.erase(it);
            break;
        }
        // With A reserved and B filled, nothing leaves; once A gets its envelope, one run of the
        // loop writes A and then B.
        if (!turnos.front().sobre || turnos.front().guardando > 0 || descartado()) break;
        // The turn is taken out before the host is called, so a callback that changes the vector
        // can't invalidate it or send it twice.
        TurnoDeEnvio turno = std::move(turnos.front());
        turnos.erase(turnos.begin());
        const bool bloqueado = anfitrion_.peerBloqueado(chatId);
        anfitrion_.escribir(*turno.sobre, bloqueado);
        armarPlazo(chatId, turno.id, bloqueado);
    }
    despachando_.erase(chatId);
}

void ColaDeEnvios::esperarGuardado(const QString& chatId, const QString& id) {
    auto& turnos = turnosPorChat_[chatId];
    auto it = std::find_if(turnos.rbegin(), turnos.rend(), [&](const TurnoDeEnvio& t) { return t.id == id; });
    if (it != turnos.rend())
        ++it->guardando;
    else
        turnos.push_back(TurnoDeEnvio{id, nullptr, 1});
    // The time limit belongs to the id, not to one write: a further wait for the same id starts
    // the period again.
    esperasDeGuardado_[id] = clock_.singleShot(kEsperaDeGuardadoMs, [this, chatId, id] {
        auto espera = esperasDeGuardado_.find(id);
        if (espera == esperasDeGuardado_.end()) return;
        // Holding the timer in a local keeps it alive until its own callback ends, while the map
        // entry is already free for a new wait.
        Timer propio = std::move(espera->second);
        esperasDeGuardado_.erase(espera);
        soltarGuardado(chatId, id, true);
    });
}

void ColaDeEnvios::guardado(const QString& chatId, const QString& id) { soltarGuardado(chatId, id, false); }

void ColaDeEnvios::soltarGuardado(const QString& chatId, const QString& id, bool porPlazo) {
    const auto it = turnosPorChat_.find(chatId);
    if (it == turnosPorChat_.end()) return;
    auto turno = std::find_if(it->second.begin(), it->second.end(),
                              [&](const TurnoDeEnvio& t) { return t.id == id && t.guardando > 0; });
    if (turno == it->second.end()) return;
    // Two waits give 2, and one finished write leaves 1, which still holds the envelope; the time
    // limit drops the count straight to 0. A write that reports after that finds no waiting turn
    // above and is ignored.
    turno->guardando = porPlazo ? 0 : turno->guardando - 1;
    if (turno->guardando == 0 && !porPlazo) {
        const auto espera = esperasDeGuardado_.find(id);
        if (espera != esperasDeGuardado_.end()) {
            espera->second.cancel();
            esperasDeGuardado_.erase(espera);
        }
    }
    // The host hears of the missing write before the dispatch that may send the envelope.
    if (porPlazo && !descartado()) anfitrion_.sinGuardar(chatId, id);
    despacharTurnos(chatId);
}

void ColaDeEnvios::armarPlazo(const QString& chatId, const QString& id) {
    armarPlazo(chatId, id, anfitrion_.peerBloqueado(chatId));
}

void ColaDeEnvios::armarPlazo(const QString& chatId, const QString& id, bool bloqueado) {
    cancelarPlazo(id);
    if (bloqueado) {
        // Even with no delay the failure goes through plazos_, so cancelarPlazo() can still
        // withdraw it, and the host isn't called back from inside the dispatch loop.
        plazos_[id] = clock_.singleShot(0, [this, chatId, id] {
            auto it = plazos_.find(id);
            if (it == plazos_.end()) return;
            Timer propio = std::move(it->second);
            plazos_.erase(it);
            if (descartado()) return;
            anfitrion_.alBloqueado(chatId, id);
        });
        return;
    }
    plazos_[id] = clock_.singleShot(kPlazoDeConfirmacionMs, [this, chatId, id] {
        auto it = plazos_.find(id);
        if (it == plazos_.end()) return;
        Timer propio = std::move(it->second);
        plazos_.erase(it);
        if (descartado()) return;
        anfitrion_.alVencer(chatId, id);
    });
}

bool ColaDeEnvios::cancelarPlazo(const QString& id) {
    const auto it = plazos_.find(id);
    if (it == plazos_.end()) return false;
    Timer timer = std::move(it->second);
    plazos_.erase(it);
    // Read before cancel(), since the result tells whether the timer was still running when the
    // call came.
    const bool activo = timer.isActive();
    timer.cancel();
    return activo;
}

bool ColaDeEnvios::tienePlazo(const QString& id) const { return plazos_.count(id) > 0; }

void ColaDeEnvios::quitar(const QString& chatId, const QString& id) {
    cancelarPlazo(id);
    if (const auto espera = esperasDeGuardado_.find(id); espera != esperasDeGuardado_.end()) {
        espera->second.cancel();
        esperasDeGuardado_.erase(espera);
    }
    // Comes last because it dispatches: removing a head turn can send the messages held behind it
    // right away.
    soltarTurno(chatId, id);
}

std::vector<TurnoDeEnvio> ColaDeEnvios::turnosDe(const QString& chatId) const {
    const auto it = turnosPorChat_.find(chatId);
    return it == turnosPorChat_.end() ? std::vector<TurnoDeEnvio>{} : it->second;
}

void ColaDeEnvios::cerrar() {
    for (auto& [id, timer] : plazos_) timer.cancel();
    plazos_.clear();
    for (auto& [id, timer] : esperasDeGuardado_) timer.cancel();
    esperasDeGuardado_.clear();
    // A dispatch loop still on the stack finds no queue on its next pass and ends.
    turnosPorChat_.clear();
}

}  // namespace tolvan
