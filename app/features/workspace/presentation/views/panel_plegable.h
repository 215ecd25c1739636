#pragma once

// A side panel of the wide layout that folds away to no width, for panoramic mode: the rail,
// and the chat list with its divider. The pieces keep their full width while they fold or
// open (240 ms, at once without animations) and only the left part the opening leaves
// shows; meanwhile they take no clicks and the focus leaves them. Folded, they are hidden.
// The screen places the pieces through colocar() on every layout and on every step.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QObject>

#include <cstdint>
#include <initializer_list>

class QWidget;

namespace tolvan {

class PanelPlegable : public QObject {
    Q_OBJECT

public:
    static constexpr int64_t kDuracionMs = 240;
    // `duracionPanoramica`: 240 ms, or 0 with the interface's animations off.
    static int64_t duracionPanoramica();
    // The width that shows of a row of `anchoCompleto` at an opening from 0 to 1.
    static int anchoVisible(double apertura, int anchoCompleto);

    explicit PanelPlegable(Clock& clock, QObject* parent = nullptr);

    // Opens or folds. The first call takes effect at once, as does every call without
    // animations.
    void setAbierto(bool abierto);
    // Opens at once (a layout where nothing folds).
    void abrirDeUnaVez();
    bool abierto() const { return abierto_; }
    // 0 folded … 1 open.
    double apertura() const { return apertura_; }
    bool animando() const { return cuadros_.isActive(); }

    struct Pieza {
        QWidget* widget;
        int ancho;
    };
    // Lays the pieces side by side from (x, y), each at its full width and the given height,
    // and shows only the left part of the row that the opening leaves. Answers the width
    // that shows.
    int colocar(int x, int y, int alto, std::initializer_list<Pieza> piezas);
    // Undoes what folding did to a widget (its clip and its deafness to clicks).
    static void sinPliegue(QWidget* widget);

Q_SIGNALS:
    // One step of a fold or an opening: the screen places the pieces again.
    void aperturaCambiada();

private:
    Clock& clock_;
    bool abierto_ = true;
    bool puesto_ = false;
    double apertura_ = 1;
    double desde_ = 1;
    int64_t inicio_ = 0;
    Timer cuadros_;
};

}  // namespace tolvan
