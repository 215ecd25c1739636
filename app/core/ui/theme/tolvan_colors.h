#pragma once

#include <QColor>
#include <QMetaType>

#include <optional>

class QWidget;

namespace tolvan {

// The 22 colour slots every view takes its colours from. Three fixed palettes exist:
// light, dark and high contrast. The last two slots are only set in high contrast.
struct TolvanColors {
    QColor fondo;              // page background
    QColor superficie;         // cards, dialogs, sheets, bars; default background of legible()
    QColor superficieAlta;     // menus, hovered rows, default card fill
    QColor superficieMasAlta;  // toasts, snack bars, image placeholders
    QColor burbuja;            // other people's bubbles
    QColor burbujaPropia;      // own bubbles
    QColor texto;              // primary text and icons
    QColor textoSecundario;    // secondary text, hints, inactive icons
    QColor divisor;            // dividers, outlines, borders
    QColor acento;             // primary buttons, links, focus, selection
    QColor sobreAcento;        // ink on the accent
    QColor exito;
    QColor verde;
    QColor naranja;
    QColor magenta;
    QColor azul;
    QColor amarillo;
    QColor rojo;
    QColor advertencia;
    QColor peligro;
    std::optional<QColor> bordePropio;      // border of own bubbles
    std::optional<QColor> fondoDeChatLiso;  // plain chat wallpaper

    static const TolvanColors& light();
    static const TolvanColors& dark();
    static const TolvanColors& highContrast();

    // Every slot interpolated channel by channel at t; a slot present on one side only
    // fades in or out through its alpha.
    TolvanColors lerp(const TolvanColors& other, double t) const;

    // WCAG 2 contrast ratio of two colours (alpha ignored), 1 to 21.
    static double contrast(const QColor& a, const QColor& b);
    // Relative luminance (alpha ignored), 0 to 1.
    static double luminance(const QColor& color);
    // Dark ink 0xFF14200F or white, whichever contrasts better (dark on a tie).
    static QColor inkOn(const QColor& background);
    // The colour, adjusted in lightness until it contrasts at least `min` with `on`
    // (default: superficie). A colour that already passes comes back untouched.
    QColor legible(const QColor& color, const std::optional<QColor>& on = std::nullopt, double min = 3) const;

    bool operator==(const TolvanColors& other) const = default;
};

// The palette of the theme a widget is shown with: the nearest widget up the parent
// chain (or the application) that carries one; the dark palette when none does.
struct TolvanColorsX {
    static TolvanColors colors(const QWidget* widget);
    // Name of the dynamic property that carries a palette on a widget or the application.
    static const char* const kPropiedad;
};

// Layout breakpoints by logical window width.
struct AppBreakpoints {
    static bool isTablet(double width) { return width >= 600 && width <= 900; }
    static bool isDesktop(double width) { return width > 900; }
    static bool isTablet(const QWidget* widget);
    static bool isDesktop(const QWidget* widget);
};

struct AppText {
    // Font size of message text: 14 on the desktop layout, 15 otherwise.
    static double tamanoMensaje(double width) { return AppBreakpoints::isDesktop(width) ? 14 : 15; }
    static double tamanoMensaje(const QWidget* widget);
};

}  // namespace tolvan

Q_DECLARE_METATYPE(tolvan::TolvanColors)
