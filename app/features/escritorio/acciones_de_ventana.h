#pragma once

// The window actions every part of the frame uses (caption buttons, drag band, resize
// strip, window menu), behind one small interface: AccionesDeVentanaQt does them on the
// program's top-level widget through the platform's own move and resize loops; tests give
// a fake. An action never throws into the views: a failure is logged with "Ventana: ".

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QMenu;

namespace tolvan {

class AccionesDeVentana {
public:
    virtual ~AccionesDeVentana() = default;
    // Starts moving the window with the mouse (the platform's move loop).
    virtual void arrastrar() = 0;
    // In full screen nothing; maximised: restores; otherwise maximises.
    virtual void alternarMaximizado() = 0;
    // Opens the window menu at a point of the screen.
    virtual void menuDeVentana(QPoint global) = 0;
    // Asks the window to close (the tray may turn this into hiding).
    virtual void cerrar() = 0;
    virtual void minimizar() = 0;
    // Starts resizing the window from the given edge (top-left, top or top-right).
    virtual void redimensionar(Qt::Edges borde) = 0;
    // False when the question fails.
    virtual bool estaMaximizada() = 0;
    virtual bool estaEnPantallaCompleta() = 0;
    // True when the question fails.
    virtual bool estaEnfocada() = 0;

    void dobleClic() { alternarMaximizado(); }
};

// Acts on the top-level widget that `vista` lives in at the time of each action.
class AccionesDeVentanaQt : public AccionesDeVentana {
public:
    explicit AccionesDeVentanaQt(QWidget* vista) : vista_(vista) {}

    void arrastrar() override;
    void alternarMaximizado() override;
    // The platform offers no window menu of its own here: the program's small menu.
    void menuDeVentana(QPoint global) override;
    void cerrar() override;
    void minimizar() override;
    void redimensionar(Qt::Edges borde) override;
    bool estaMaximizada() override;
    bool estaEnPantallaCompleta() override;
    bool estaEnfocada() override;

private:
    QWidget& ventana();
    QPointer<QWidget> vista_;
};

// The small window menu: "Restaurar" (only while maximised), "Minimizar", "Maximizar"
// (only while not maximised), then "Cerrar"; in full screen neither restore nor maximise
// is offered. Each entry runs its action on `acciones`. The menu deletes itself when it
// closes.
QMenu* crearMenuDeVentana(AccionesDeVentana& acciones, QWidget* parent = nullptr);

}  // namespace tolvan
