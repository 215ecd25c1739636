/*
 * Puts the chosen theme on the application at construction and fades to a new one when the
 * controller reports a change. Each timer step mixes the starting palette with the current target
 * and applies the result as a full theme.
 */
#include "core/ui/theme/aplicador_de_tema.h"

#include "core/ui/theme/theme_controller.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace tolvan {

AplicadorDeTema::AplicadorDeTema(ThemeController& controller, QApplication& app, Clock& clock,
                                 std::function<bool()> sistemaOscuro, QObject* parent)
    : QObject(parent), controller_(controller), app_(app), clock_(clock) {
    if (sistemaOscuro) {
        sistemaOscuro_ = std::move(sistemaOscuro);
    } else {
        // Read once, before poner() below replaces the palette; a later reading would see this
        // class's own colours.
        const bool oscuro = app.palette().color(QPalette::Window).lightness() < 128;
        sistemaOscuro_ = [oscuro] { return oscuro; };
    }
    poner(temaElegido());
    connect(&controller_, &ThemeController::cambiado, this, &AplicadorDeTema::alCambiar);
}

AppTheme AplicadorDeTema::temaElegido() const {
    const TemaTolvan tema = controller_.tema();
    bool oscuro = false;
    switch (controller_.mode()) {
        case ThemeController::Modo::claro:
            oscuro = false;
            break;
        case ThemeController::Modo::oscuro:
            oscuro = true;
            break;
        case ThemeController::Modo::sistema:
            oscuro = sistemaOscuro_();
            break;
    }
    if (!oscuro) return AppTheme::light();
    return tema == TemaTolvan::altoContraste ? AppTheme::altoContraste() : AppTheme::dark();
}

void AplicadorDeTema::poner(const AppTheme& theme) {
    actual_ = theme.colors();
    theme.aplicar(app_);
    Q_EMIT aplicado();
}

void AplicadorDeTema::alCambiar() {
    const AppTheme destino = temaElegido();
    // While a fade runs, even a return to the colours now showing restarts it, since the old fade
    // would move on.
    if (destino.colors() == actual_ && !frames_.isActive()) return;
    desde_ = actual_;
    inicio_ = clock_.now();
    frames_ = clock_.repeating(kPasoMs, [this] {
        const AppTheme meta = temaElegido();
        // Progress follows the clock, not the step count: 66 ms gives t = 0.33, and a late step
        // past 200 ms gives 1.
        const double t = std::clamp(static_cast<double>(clock_.now() - inicio_) / kDuracionMs, 0.0, 1.0);
        if (t >= 1.0) {
            frames_.cancel();
            poner(meta);
            return;
        }
        poner(AppTheme::conPaleta(meta.oscuro(), desde_.lerp(meta.colors(), t)));
    });
}

}  // namespace tolvan
