#pragma once

#include "core/ui/theme/tolvan_colors.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace tolvan {

// Text styles of the type scale.
enum class EstiloDeTexto {
    displaySmall,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelSmall,
};

// One complete theme: brightness, palette, the Qt palette and the style sheet that dress
// Qt's stock controls from the palette's slots.
//
// Stock controls take the role they play from the dynamic property "estilo":
//   QPushButton  "relleno" (filled, accent), "contorno" (outlined), "texto" (text button)
//   QToolButton  "icono" (round icon button, 44×44)
//   QLabel       "secundario" (secondary text), "error" (danger colour), "acento" (accent)
//   QFrame       "divisor" (a 1-pixel line in the divider colour)
class AppTheme {
public:
    static AppTheme light();
    static AppTheme dark();
    static AppTheme altoContraste();
    // Light or dark theme with an arbitrary palette (used while animating between themes).
    static AppTheme conPaleta(bool oscuro, const TolvanColors& colors);

    bool oscuro() const { return oscuro_; }
    const TolvanColors& colors() const { return colors_; }

    QPalette palette() const;
    QString styleSheet() const;

    // The font of a text style, built on the given base font.
    static QFont fuente(EstiloDeTexto estilo, const QFont& base = QFont());

    // Puts the theme on the application: Fusion style, palette, style sheet, base font
    // and the palette property that our own painted widgets read.
    void aplicar(QApplication& app) const;

private:
    AppTheme(bool oscuro, const TolvanColors& colors) : oscuro_(oscuro), colors_(colors) {}

    bool oscuro_;
    TolvanColors colors_;
};

}  // namespace tolvan
