#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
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
    // What the simulation needs of its owner.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Runs `cambio` on the message with that id in that chat; false when there is none.
        virtual bool cambiarMensaje(const QString& chatId, const QString& id,
                                    const std::function<void(Json&)>& cambio) = 0;
        // Writes the legacy text as a raw frame when the demo socket is connected.
        virtual void escribirTexto(const QString& texto) = 0;
    };

    // The owner outlives the simulation.
    SubidasSimuladas(Clock& clock, ContextoDelControlador& contexto, Anfitrion& anfitrion)
        : clock_(clock), contexto_(contexto), anfitrion_(anfitrion) {}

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
    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    std::map<QString, Simulada> timers_;
};

}  // namespace tolvan
