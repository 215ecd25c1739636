#pragma once

// The small pieces the chat feed places around its rows: the to-bottom button with its
// counter of what waits below, the pulsing dots of the typing bubble, and the double click
// that answers a message.

#include <QPointF>
#include <QWidget>

#include <cstdint>
#include <optional>

class QVariantAnimation;

namespace tolvan {

// When the to-bottom button shows and what its badge counts.
class EstadoDelBotonAlFondo {
public:
    static constexpr double kDistanciaParaMostrar = 300;

    // The list moved: `desdeAbajo` is its distance from the newest message. Answers whether
    // the button appeared or went.
    bool alDesplazar(double desdeAbajo);
    // The feed was given new inputs: how many messages it has and the unread count kept
    // when the chat was opened.
    void alCambiarEntradas(int cantidadDeMensajes, int noLeidos);
    // `k` older messages were put above the oldest: the count grows without counting them.
    void alAnteponer(int k);

    bool visible() const { return visible_; }
    int contador() const { return contador_; }

private:
    bool visible_ = false;
    int contador_ = 0;
    bool noLeidosContados_ = false;
    std::optional<int> cantidad_;
    std::optional<int> noLeidos_;
};

// The circular button, 44 × 44, with the badge over its top right corner.
class BotonAlFondo : public QWidget {
    Q_OBJECT

public:
    explicit BotonAlFondo(QWidget* parent);

    EstadoDelBotonAlFondo& estado() { return estado_; }
    // Shows or hides the button after a change of the state.
    void actualizar();
    // Where it goes inside a parent of that size: 16 from the right, 12 from the bottom.
    static QRect geometriaEn(QSize parent);

Q_SIGNALS:
    void pulsado();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    EstadoDelBotonAlFondo estado_;
    bool encima_ = false;
};

// The typing bubble's dots: each pulses between 0.3 and 1 once per 1200 ms, a third of a
// cycle after the one before it.
struct PuntitosAnimados {
    static constexpr int kCicloMs = 1200;
    // Opacity of dot i (0, 1 or 2) at animation value t in 0..1.
    static double opacidad(int i, double t);
};

// Two primary mouse presses at most 300 ms and 100 px apart make a double click; any other
// press starts a new pair, and presses of other buttons are ignored.
class DobleClic {
public:
    static constexpr int64_t kMaxMs = 300;
    static constexpr double kMaxDistancia = 100;

    // A press at `ms` and `pos`; answers true when it completes a double click.
    bool presion(int64_t ms, QPointF pos, bool soloPrimario);

private:
    std::optional<std::pair<int64_t, QPointF>> anterior_;
};

}  // namespace tolvan
