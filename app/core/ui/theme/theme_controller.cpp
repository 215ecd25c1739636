/*
 * Keeps the theme choice of the process in memory and mirrors it to the preferences as a short
 * text key. load() brings the stored key in without a signal, while setTema() changes the choice,
 * signals and then writes. Both log standard exceptions from the preferences and go on, so a
 * broken store costs persistence but not the running choice.
 */
#include "core/ui/theme/theme_controller.h"

#include "core/log.h"
#include "core/preferences.h"

#include <exception>

namespace tolvan {

const char* const ThemeController::kClave = "tolvan_theme_mode";

const TemaTolvan (&todosLosTemas())[4] {
    static const TemaTolvan all[4] = {TemaTolvan::claro, TemaTolvan::oscuro, TemaTolvan::altoContraste,
                                      TemaTolvan::sistema};
    return all;
}

QString claveDe(TemaTolvan tema) {
    // These keys are the stored format: changing one makes load() fall back to sistema for choices
    // already saved under the old text.
    switch (tema) {
        case TemaTolvan::claro:
            return QStringLiteral("light");
        case TemaTolvan::oscuro:
            return QStringLiteral("dark");
        case TemaTolvan::altoContraste:
            return QStringLiteral("high_contrast");
        case TemaTolvan::sistema:
            return QStringLiteral("system");
    }
    return QStringLiteral("system");
}

QString etiquetaDe(TemaTolvan tema) {
    switch (tema) {
        case TemaTolvan::claro:
            return QStringLiteral("Claro");
        case TemaTolvan::oscuro:
            return QStringLiteral("Oscuro");
        case TemaTolvan::altoContraste:
            return QStringLiteral("Oscuro de alto contraste");
        case TemaTolvan::sistema:
            return QStringLiteral("Según el sistema");
    }
    return {};
}

std::optional<TemaTolvan> deClave(const std::optional<QString>& clave) {
    if (!clave) return std::nullopt;
    for (TemaTolvan tema : todosLosTemas()) {
        // Searching through claveDe() keeps the mapping in one place.
        if (claveDe(tema) == *clave) return tema;
    }
    return std::nullopt;
}

ThemeController::ThemeController(Preferences* preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {}

Preferences& ThemeController::preferences() const { return preferences_ ? *preferences_ : Preferences::shared(); }

ThemeController::Modo ThemeController::mode() const {
    switch (tema_) {
        case TemaTolvan::claro:
            return Modo::claro;
        case TemaTolvan::oscuro:
        case TemaTolvan::altoContraste:
            // Modo has no value of its own for high contrast, which counts as dark.
            return Modo::oscuro;
        case TemaTolvan::sistema:
            return Modo::sistema;
    }
    return Modo::sistema;
}

void ThemeController::load() {
    std::optional<QString> stored;
    try {
        stored = preferences().getString(QString::fromLatin1(kClave));
    } catch (const std::exception& e) {
        logLine("tema", std::string("no se pudo leer el tema: ") + e.what());
    }
    tema_ = deClave(stored).value_or(TemaTolvan::sistema);
}

void ThemeController::setTema(TemaTolvan tema) {
    if (tema == tema_) return;
    tema_ = tema;
    // tema_ is already updated here, so a listener that reads tema() sees the new choice, though
    // it is not stored yet.
    Q_EMIT cambiado();
    try {
        preferences().setString(QString::fromLatin1(kClave), claveDe(tema));
    } catch (const std::exception& e) {
        logLine("tema", std::string("no se pudo guardar el tema: ") + e.what());
    }
}

ThemeController& themeController() {
    // Never deleted, so the reference stays usable even while other static objects are destroyed
    // at exit.
    static ThemeController* instance = new ThemeController();
    return *instance;
}

}  // namespace tolvan
