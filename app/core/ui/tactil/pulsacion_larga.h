#pragma once

// A long press: a finger, a pen or the mouse's primary button held down for half a second
// without moving away. The owner reports the press, its moves and its release; `cumplida`
// fires once per press, on the owner's clock. Widgets that paint rows of their own (the feed)
// use it; the chat list and the pickers keep their own timers with the same duration.

#include <QObject>
#include <QPoint>
#include <QPointF>

#ifndef Q_MOC_RUN
#include "core/clock.h"
#endif

namespace tolvan {

class PulsacionLarga final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMs = 500;
    // A press that moves further than this (Manhattan distance, logical pixels) is a drag or
    // a scroll, not a long press.
    static constexpr double kHolgura = 10;

    explicit PulsacionLarga(Clock& reloj = Clock::system(), QObject* parent = nullptr);

    // Whatever runs now is dropped; later presses count on that clock.
    void setReloj(Clock& reloj);

    // A press at `punto` (in the owner's coordinates) and at `global` on the screen.
    void empezar(QPointF punto, QPoint global);
    // The pointer moved while pressed: far enough away, the press stops counting.
    void mover(QPointF punto);
    // The release: whether the press had already become a long press (then the release is
    // not a tap).
    bool soltar();
    // Something else took the press (a drag, a scroll, a double click).
    void cancelar();

    // The press moved further than kHolgura since it started.
    bool seMovio() const { return movida_; }
    QPointF punto() const { return punto_; }
    QPoint global() const { return global_; }

    // Whether `hasta` lies further than kHolgura from `desde`.
    static bool lejos(QPointF desde, QPointF hasta);

Q_SIGNALS:
    // Held long enough: where it started, in the owner's coordinates and on the screen.
    void cumplida(const QPointF& punto, const QPoint& global);

private:
    Clock* reloj_;
    Timer temporizador_;
    QPointF punto_;
    QPoint global_;
    bool hecha_ = false;
    bool movida_ = false;
};

}  // namespace tolvan
