#pragma once

// An animation's progress from 0 to 1 and back, on the program's clock: forward it takes its
// forward duration for the whole way, backward its reverse duration, and from a value between
// only the matching share of it (a close from halfway takes half the reverse duration). It
// ticks about 60 times a second while it runs and keeps no timer at rest; the last frame falls on the end. With the
// interface's animations turned off (`animacionesActivas`), every run jumps to its end.
//
// Curves that differ by direction follow `vuelveConSuCurva`: the direction is fixed when the
// animation leaves a rest (0 or 1) and kept until it comes to rest again, so that turning
// back halfway goes on along the curve it was drawn with instead of jumping to the other.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/curvas.h"

#include <QObject>

#include <cstdint>
#include <optional>

namespace tolvan {

class AnimacionDeAvance final : public QObject {
    Q_OBJECT

public:
    // Rest at 0 (`cerrada`), running up (`avanzando`) or down (`volviendo`), rest at 1.
    enum class Estado { cerrada, avanzando, volviendo, completa };
    static constexpr int64_t kCuadroMs = 16;

    AnimacionDeAvance(int64_t msIda, int64_t msVuelta, Clock& reloj = Clock::system(), QObject* parent = nullptr);

    double valor() const { return valor_; }
    Estado estado() const { return estado_; }
    bool corriendo() const { return estado_ == Estado::avanzando || estado_ == Estado::volviendo; }

    // Runs toward 1 or toward 0 from the current value.
    void avanzar();
    void retroceder();
    // Jumps to the value (0..1) and stops; the state follows from it.
    void fijar(double valor);
    // Stops where it is.
    void detener();

    // Whether the reverse curve applies now (see above).
    bool vuelveConSuCurva() const;
    // The value through one of two curves: `ida` while going forward, `vuelta` back.
    double curvado(const TramoDeCurva& ida, const TramoDeCurva& vuelta) const;

Q_SIGNALS:
    void avanzo(double valor);
    void estadoCambio(AnimacionDeAvance::Estado estado);

private:
    void correr(bool haciaArriba);
    void programar();
    void tic();
    void ponerEstado(Estado estado);

    int64_t msIda_;
    int64_t msVuelta_;
    Clock& reloj_;
    Timer tic_;
    double valor_ = 0.0;
    double valorInicial_ = 0.0;
    int64_t inicio_ = 0;
    int64_t duracion_ = 0;  // of the run under way
    Estado estado_ = Estado::cerrada;
    std::optional<bool> direccionDeCurva_;  // true: the reverse curve
};

}  // namespace tolvan
