#pragma once

// The arithmetic of the swipe back of the narrow main screen: the page follows the finger as
// a fraction of the width and, at the release, either completes the step back or springs
// back, over a time proportional to what is left. An alternative action taken at the press
// (clearing a selection) replaces the step back and runs on a long enough swipe to the right.

#include <functional>
#include <optional>

namespace tolvan {

class VolverDeslizando {
public:
    using Accion = std::function<void()>;

    // How the finishing animation goes: to 1 (completed) or back to 0, over `duracionMs`.
    struct Final {
        bool completado;
        int duracionMs;
    };

    // The width of the swiped box, at least 1.
    void ponerAncho(double ancho);
    double ancho() const { return ancho_; }

    // A press that may start a swipe; `alternativa` is the action the press offers instead of
    // going back (none for a plain step back).
    void presionar(std::optional<Accion> alternativa);
    // The drag starts: a plain swipe starts from 0 and becomes the dragging one.
    void empezar();
    // A horizontal move of the finger by `delta` pixels.
    void mover(double delta);
    // The finger leaves at `velocidad` pixels per second. A plain swipe gives how it finishes;
    // an alternative swipe runs its action when it qualifies and gives none.
    std::optional<Final> soltar(double velocidad);
    // The gesture is cancelled: a plain swipe springs back.
    std::optional<Final> cancelar();
    // The finishing animation ended: dragging stops and the progress goes back to 0.
    void terminado();

    double avance() const { return avance_; }
    bool arrastrando() const { return arrastrando_; }
    bool terminando() const { return terminando_; }

    // floor(restante × 350) ms, at least 1.
    static int duracionPara(double restante);

private:
    Final terminar(bool completado);

    double ancho_ = 1;
    double avance_ = 0;
    bool arrastrando_ = false;
    bool terminando_ = false;
    std::optional<Accion> alternativa_;
    double distancia_ = 0;
};

}  // namespace tolvan
