#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/theme/app_theme.h"

#include <QObject>

#include <functional>
#include <optional>

class QApplication;

namespace tolvan {

class ThemeController;

// Keeps the application dressed in the theme the controller's choice asks for: the light
// theme, or the dark one (high contrast when chosen), following the system when the choice
// is "sistema". A change of choice moves the palette over 200 ms so windows repaint with
// the new colours gradually; every step repaints all open windows.
class AplicadorDeTema : public QObject {
    Q_OBJECT
public:
    // `sistemaOscuro` tells whether the system asks for dark; by default it reads the
    // palette the platform gave the application before any theme was applied.
    AplicadorDeTema(ThemeController& controller, QApplication& app, Clock& clock,
                    std::function<bool()> sistemaOscuro = {}, QObject* parent = nullptr);

    // The theme the current choice stands for.
    AppTheme temaElegido() const;
    // The palette on screen right now (between two themes while moving).
    const TolvanColors& colorsActuales() const { return actual_; }
    bool animando() const { return frames_.isActive(); }

    static constexpr int64_t kDuracionMs = 200;
    static constexpr int64_t kPasoMs = 33;

Q_SIGNALS:
    // A theme (or a step towards one) was put on the application.
    void aplicado();

private:
    void alCambiar();
    void poner(const AppTheme& theme);

    ThemeController& controller_;
    QApplication& app_;
    Clock& clock_;
    std::function<bool()> sistemaOscuro_;
    TolvanColors actual_;
    TolvanColors desde_;
    Timer frames_;
    int64_t inicio_ = 0;
};

}  // namespace tolvan
