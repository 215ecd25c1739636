#pragma once

#include "core/clock.h"
#include "core/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>

namespace tolvan {

// The demo workspace's stand-in for uploads: a message's progress grows on a timer from
// 0.1 by a step per tick; once complete, the message shows 1.0 and the legacy text goes
// out as a plain frame. Nothing is uploaded.
class SubidasSimuladas {
public:
    struct Enlaces {
        // The message with that id in the active chat, or null.
        std::function<Json*(const QString& id)> mensajeActivo;
        std::function<void()> notificar;
        std::function<bool()> descartado;
        // Writes the legacy text as a raw frame when the demo socket is connected.
        std::function<void(const QString& texto)> escribirTexto;
    };

    SubidasSimuladas(Clock& clock, Enlaces enlaces) : clock_(clock), enlaces_(std::move(enlaces)) {}

    void simular(int64_t periodoMs, const QString& id, const QString& textoFinal, double paso);
    size_t activas() const { return timers_.size(); }
    void cerrar() { timers_.clear(); }

private:
    struct Simulada {
        Timer timer;
        double valor = 0.1;
    };
    void tic(const QString& id, const QString& textoFinal, double paso);
    void terminar(const QString& id) { timers_.erase(id); }

    Clock& clock_;
    Enlaces enlaces_;
    std::map<QString, Simulada> timers_;
};

}  // namespace tolvan
