#pragma once

#include "core/clock.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace tolvan {

class ToastView;

// What a toast shows besides its text.
struct OpcionesDeToast {
    QString accion;                  // label of the action button; none when empty
    QString descripcion;             // second line, at most two lines shown
    int64_t duracion = 3500;         // ms on screen (longer while hovered)
    bool error = false;              // failure style: error icon in the danger colour
    std::optional<QIcon> icono;      // icon instead of the check (ignored for failures)
    std::function<void()> onAccion;  // run by the action button before closing
};

// Handle on a window's overlay through which a view shows the one toast of the program.
// A new toast replaces the one on screen at once. Cheap to make; views make one when they
// need it.
class Toaster {
public:
    // The toaster of the window the widget lives in. Throws std::logic_error when the
    // widget is absent.
    static Toaster of(QWidget* context, Clock& clock = Clock::system());
    // The same, or none when there is no widget to take the window from.
    static std::optional<Toaster> maybeOf(QWidget* context, Clock& clock = Clock::system());

    // True while the window the toaster was made from still exists.
    bool mounted() const { return !overlay_.isNull(); }

    // Shows the toast, replacing the one on screen without animation. Does nothing when
    // the window is gone.
    void mostrar(const QString& texto, OpcionesDeToast opciones = {});

    // Removes the toast on screen at once, if any.
    static void ocultar();
    // The toast on screen, or nullptr.
    static ToastView* enPantalla();

    // Distance from the bottom of the window to the bottom of the toast: 88 above an
    // on-screen keyboard, or 8 when less than 208 pixels of the window remain above it.
    static double desplazamientoInferior(double alturaTeclado, double alturaVentana);

private:
    Toaster(QWidget* overlay, Clock& clock) : overlay_(overlay), clock_(&clock) {}

    QPointer<QWidget> overlay_;
    Clock* clock_;
};

}  // namespace tolvan
