#pragma once

// Measures the event loop from inside: while it measures, a precise 5 ms timer ticks, and
// the gap between two ticks is how long the loop took to come back to it. The longest gap
// is the longest loop turn (plus at most one tick); gaps over the limit count as long turns.
// It costs nothing while it does not measure.

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>

namespace tolvan {

class MedidorDeTurnos {
public:
    static constexpr int kTicMs = 5;

    explicit MedidorDeTurnos(int64_t largoMs = 50);

    // Starts over: no turn seen yet.
    void empezar();
    void parar();
    bool midiendo() const { return tic_.isActive(); }

    double maximoMs() const { return static_cast<double>(maximoNs_) / 1e6; }
    // Gaps longer than the limit.
    int largos() const { return largos_; }
    int64_t largoMs() const { return largoMs_; }

private:
    void anotar();

    QTimer tic_;
    QElapsedTimer reloj_;
    int64_t largoMs_;
    int64_t anteriorNs_ = 0;
    int64_t maximoNs_ = 0;
    int largos_ = 0;
};

}  // namespace tolvan
