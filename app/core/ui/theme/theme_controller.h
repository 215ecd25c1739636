#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tolvan {

class Preferences;

// The four appearances the user can choose, in the order the settings list them.
enum class TemaTolvan { claro, oscuro, altoContraste, sistema };

// Stored key and Spanish label of each choice.
QString claveDe(TemaTolvan tema);
QString etiquetaDe(TemaTolvan tema);
// The choice whose key is exactly `clave` (case-sensitive), or none.
std::optional<TemaTolvan> deClave(const std::optional<QString>& clave);
// All choices in list order.
const TemaTolvan (&todosLosTemas())[4];

// Holds the theme choice of the process, tells listeners when it changes and keeps it in
// the preference "tolvan_theme_mode".
class ThemeController : public QObject {
    Q_OBJECT
public:
    enum class Modo { claro, oscuro, sistema };

    // Keeps the choice in the given preferences, or in the process-wide ones (looked up at
    // each use) when none is given.
    explicit ThemeController(Preferences* preferences = nullptr, QObject* parent = nullptr);

    TemaTolvan tema() const { return tema_; }
    // Light, dark or follow the system, for the choice.
    Modo mode() const;

    // Reads the stored choice (sistema when missing, unknown or unreadable). Does not
    // notify: it runs before any window exists.
    void load();
    // Changes the choice, notifies at once and stores it; choosing the current one does
    // nothing. A failing store is ignored.
    void setTema(TemaTolvan tema);

    static const char* const kClave;

Q_SIGNALS:
    void cambiado();

private:
    Preferences& preferences() const;

    Preferences* preferences_;
    TemaTolvan tema_ = TemaTolvan::sistema;
};

// The process-wide theme choice, on the process-wide preferences.
ThemeController& themeController();

}  // namespace tolvan
