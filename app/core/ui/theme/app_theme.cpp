/*
 * Turns one set of named colours into what Qt needs to paint with it, a palette and a style sheet,
 * and puts both on the application. They are rebuilt from the stored colours at each call, so a
 * palette mixed halfway through a fade takes the same path as a fixed theme. Many sheet rules
 * select widgets by their dynamic property "estilo", which is how a button or label asks for its
 * look. Text styles are separate: fuente() derives a font from a base and leaves its colour to the
 * palette and the sheet.
 */
#include "core/ui/theme/app_theme.h"

#include "core/ui/menus/esquinas_de_menus.h"
#include "core/ui/theme/estilo_del_programa.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QVariant>

namespace tolvan {
namespace {

// Replaces the colour's own alpha instead of scaling it. The argument is a copy, so the theme's
// colour stays as it was.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// rgba() text for a style sheet.
QString css(const QColor& c) {
    // Alpha is written from 0 to 255, which Qt style sheets accept: an opacity of 0.38 comes out
    // as 97.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Accent with a state overlay of the ink on top (hover, press).
QColor overlay(const QColor& base, const QColor& ink, double amount) {
    // Each channel moves from base towards ink: 1.0 over an ink of 0.0 at 0.08 gives 0.92. The
    // result is opaque, so a filled button doesn't let its background through on hover as a
    // translucent wash would.
    return QColor::fromRgbF(base.redF() + (ink.redF() - base.redF()) * amount,
                            base.greenF() + (ink.greenF() - base.greenF()) * amount,
                            base.blueF() + (ink.blueF() - base.blueF()) * amount, 1.0f);
}

}  // namespace

AppTheme AppTheme::light() { return AppTheme(false, TolvanColors::light()); }
AppTheme AppTheme::dark() { return AppTheme(true, TolvanColors::dark()); }
// High contrast carries the dark flag, so code that asks oscuro() treats it as a dark theme.
AppTheme AppTheme::altoContraste() { return AppTheme(true, TolvanColors::highContrast()); }
// The flag is taken as given, not derived from the colours. During a fade AplicadorDeTema passes
// the target's flag with the mixed colours, so the flag switches at the first step while the
// colours are still moving.
AppTheme AppTheme::conPaleta(bool oscuro, const TolvanColors& colors) { return AppTheme(oscuro, colors); }

QPalette AppTheme::palette() const {
    const TolvanColors& c = colors_;
    QPalette p;
    // All three groups are filled because a role left out would come from Qt's default palette
    // instead of the theme. Inactive gets the same colours as Active, so a window doesn't change
    // its look when it loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Disabled text keeps the theme's hue at 38% opacity, so it fades into whatever surface
        // lies under it. The sheet uses the same 0.38 for disabled buttons.
        const QColor ink = disabled ? withAlpha(c.texto, 0.38) : c.texto;
        p.setColor(group, QPalette::Window, c.fondo);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Base, c.superficie);
        p.setColor(group, QPalette::AlternateBase, c.superficieAlta);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::PlaceholderText, c.textoSecundario);
        p.setColor(group, QPalette::Button, c.superficie);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::BrightText, c.peligro);
        // From here to Shadow are the roles that styles use for bevels and frames; they run from
        // the highest surface to the secondary text colour.
        p.setColor(group, QPalette::Light, c.superficieMasAlta);
        p.setColor(group, QPalette::Midlight, c.superficieAlta);
        p.setColor(group, QPalette::Mid, c.divisor);
        p.setColor(group, QPalette::Dark, c.textoSecundario);
        // Black at 77 of 255, about 30%, in every theme.
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 77));
        p.setColor(group, QPalette::Highlight, disabled ? withAlpha(c.acento, 0.5) : c.acento);
        p.setColor(group, QPalette::HighlightedText, c.sobreAcento);
        p.setColor(group, QPalette::Link, c.acento);
        p.setColor(group, QPalette::LinkVisited, c.acento);
        p.setColor(group, QPalette::ToolTipBase, c.superficieMasAlta);
        p.setColor(group, QPalette::ToolTipText, c.texto);
    }
    return p;
}

// Long on purpose: one style sheet, one rule per widget kind, read best in one piece.
QString AppTheme::styleSheet() const {
    // Within each block the numbered places are filled by position, so adding a colour means
    // extending the arg() list in the same order. The colours already turned to text here are the
    // ones that several rules share.
    const TolvanColors& c = colors_;
    const QString texto = css(c.texto);
    const QString secundario = css(c.textoSecundario);
    const QString divisor = css(c.divisor);
    const QString acento = css(c.acento);
    const QString sobreAcento = css(c.sobreAcento);
    // Between rules of equal weight the later one wins, so the order of the blocks matters.
    // QTextEdit, for example, first gets the 22 radius shared with line edits and then 16 from the
    // rule right after it.
    QString s;
    s += QStringLiteral(
             "QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
             " padding: 4px 8px; }\n")
             .arg(css(c.superficieMasAlta), texto, divisor);
    // Filled buttons: accent with its ink, stadium shape, 16 × 12 inner spacing.
    s += QStringLiteral(
             "QPushButton[estilo=\"relleno\"] { background: %1; color: %2; border: none;"
             " border-radius: 22px; padding: 12px 16px; min-height: 20px; font-size: 14px;"
             " font-weight: 600; }\n"
             "QPushButton[estilo=\"relleno\"]:hover { background: %3; }\n"
             "QPushButton[estilo=\"relleno\"]:pressed { background: %4; }\n"
             "QPushButton[estilo=\"relleno\"]:disabled { background: %5; color: %6; }\n")
             .arg(acento, sobreAcento, css(overlay(c.acento, c.sobreAcento, 0.08)),
                  css(overlay(c.acento, c.sobreAcento, 0.16)), css(withAlpha(c.texto, 0.12)),
                  css(withAlpha(c.texto, 0.38)));
    // The outline button pads 11 instead of 12 because its border takes 1 more on each side: 20 +
    // 22 + 2 = 44, the same height as the filled button's 20 + 24. A radius of 22 is half of that,
    // which gives the round ends; a taller button would keep straight sides between its corners.
    s += QStringLiteral(
             "QPushButton[estilo=\"contorno\"] { background: transparent; color: %1;"
             " border: 1px solid %2; border-radius: 22px; padding: 11px 16px; min-height: 20px;"
             " font-size: 14px; font-weight: 600; }\n"
             "QPushButton[estilo=\"contorno\"]:hover { background: %3; }\n"
             "QPushButton[estilo=\"texto\"] { background: transparent; color: %4; border: none;"
             " border-radius: 22px; padding: 12px 12px; min-height: 20px; font-size: 14px;"
             " font-weight: 600; }\n"
             "QPushButton[estilo=\"texto\"]:hover { background: %5; }\n"
             "QPushButton[estilo=\"texto\"]:pressed { background: %6; }\n"
             "QPushButton[estilo=\"texto\"]:disabled, QPushButton[estilo=\"contorno\"]:disabled { color: %7; }\n")
             .arg(texto, divisor, css(withAlpha(c.texto, 0.08)), acento, css(withAlpha(c.acento, 0.08)),
                  css(withAlpha(c.acento, 0.12)), css(withAlpha(c.texto, 0.38)));
    // At the minimum size of 44 × 44 the 22 radius makes the hover and press fills circles. That
    // size already equals kLadoMinimoDeToque, so an AreaTactil around such a button would add
    // nothing. The fills are translucent because the button has no colour of its own to mix with.
    s += QStringLiteral(
             "QToolButton[estilo=\"icono\"] { background: transparent; color: %1; border: none;"
             " border-radius: 22px; min-width: 44px; min-height: 44px; }\n"
             "QToolButton[estilo=\"icono\"]:hover { background: %2; }\n"
             "QToolButton[estilo=\"icono\"]:pressed { background: %3; }\n")
             .arg(texto, css(withAlpha(c.texto, 0.08)), css(withAlpha(c.acento, 0.12)));
    // Danger: a text button, or an icon button, in the danger colour (a destructive action).
    s += QStringLiteral(
             "QPushButton[estilo=\"peligro\"] { background: transparent; color: %1; border: none;"
             " border-radius: 22px; padding: 12px 12px; min-height: 20px; font-size: 14px;"
             " font-weight: 600; }\n"
             "QToolButton[estilo=\"peligro\"] { background: transparent; color: %1; border: none;"
             " border-radius: 22px; min-width: 44px; min-height: 44px; }\n"
             "QPushButton[estilo=\"peligro\"]:hover, QToolButton[estilo=\"peligro\"]:hover { background: %2; }\n"
             "QPushButton[estilo=\"peligro\"]:pressed, QToolButton[estilo=\"peligro\"]:pressed { background: %3; }\n"
             "QPushButton[estilo=\"peligro\"]:disabled { color: %4; }\n")
             .arg(css(c.peligro), css(withAlpha(c.peligro, 0.08)), css(withAlpha(c.peligro, 0.12)),
                  css(withAlpha(c.texto, 0.38)));
    // Round accent buttons laid over a picture (the profile photo's camera): a 44 circle.
    s += QStringLiteral(
             "QToolButton[estilo=\"redondo\"] { background: %1; color: %2; border: none;"
             " border-radius: 22px; min-width: 44px; min-height: 44px; max-width: 44px; max-height: 44px; }\n"
             "QToolButton[estilo=\"redondo\"]:hover { background: %3; }\n"
             "QToolButton[estilo=\"redondo\"]:pressed { background: %4; }\n"
             "QToolButton[estilo=\"redondo\"]:disabled { background: %5; }\n")
             .arg(acento, sobreAcento, css(overlay(c.acento, c.sobreAcento, 0.08)),
                  css(overlay(c.acento, c.sobreAcento, 0.16)), css(withAlpha(c.texto, 0.12)));
    // Floating action buttons: the accent with its ink, rounded 16.
    s += QStringLiteral(
             "QToolButton[estilo=\"flotante\"] { background: %1; color: %2; border: none;"
             " border-radius: 16px; }\n"
             "QToolButton[estilo=\"flotante\"]:hover { background: %3; }\n"
             "QToolButton[estilo=\"flotante\"]:pressed { background: %4; }\n")
             .arg(acento, sobreAcento, css(overlay(c.acento, c.sobreAcento, 0.08)),
                  css(overlay(c.acento, c.sobreAcento, 0.16)));
    // Text fields: not filled, 1-pixel outline, 1.5 in the accent when focused.
    s += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit { background: %1; color: %2;"
             " border: 1px solid %3; border-radius: 22px; padding: 11px 16px; font-size: 14px;"
             " selection-background-color: %4; selection-color: %2; }\n"
             "QPlainTextEdit, QTextEdit { border-radius: 16px; }\n"
             // 20 of text between the padding and the outline: 44 in all, so the 22 of
             // rounding fits (a shorter field drew its corners square).
             "QLineEdit { min-height: 20px; }\n"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border: 2px solid %5;"
             " padding: 10px 15px; }\n")
             .arg(css(c.superficie), texto, divisor, css(withAlpha(c.acento, 0.3)), acento);
    // Line edits inside spin boxes and combo boxes, and read-only rich text views, are
    // parts of other controls, not fields of their own.
    s += QStringLiteral(
        "QAbstractSpinBox QLineEdit, QComboBox QLineEdit, QTextBrowser, QTextBrowser:focus {"
        " border: none; border-radius: 0px; padding: 0px; min-height: 0px; background: transparent; }\n");
    // The divider colour fills %3 twice, for the outline and the separator. Items are transparent
    // so the menu's own fill shows through, and the 6 of padding holds the first and last
    // highlight off the top and bottom edges.
    s += QStringLiteral(
             "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
             " padding: 6px 0px; }\n"
             "QMenu::item { padding: 10px 20px; background: transparent; }\n"
             "QMenu::item:selected { background: %4; }\n"
             "QMenu::separator { height: 1px; background: %3; margin: 4px 0px; }\n")
             .arg(css(c.superficieAlta), texto, divisor, css(withAlpha(c.acento, 0.12)));
    // The places are not used in numerical order: the accent label takes %5 and the divider frame
    // %4. The arguments must therefore stay as surface, secondary, danger, divider, accent. Equal
    // minimum and maximum heights hold the divider at 1 pixel whatever its layout offers.
    s += QStringLiteral(
             "QDialog { background: %1; }\n"
             "QLabel[estilo=\"secundario\"] { color: %2; }\n"
             "QLabel[estilo=\"error\"] { color: %3; }\n"
             "QLabel[estilo=\"acento\"] { color: %5; }\n"
             "QFrame[estilo=\"divisor\"] { border: none; background: %4; min-height: 1px; max-height: 1px; }\n")
             .arg(css(c.superficie), secundario, css(c.peligro), divisor, acento);
    // Check boxes: the text only; the box and its tick are the program's style's
    // (EstiloDelPrograma), which a rule for the indicator here would take over.
    s += QStringLiteral("QCheckBox { color: %1; spacing: 10px; }\n").arg(texto);
    // Sliders: active track and handle in the accent, inactive track half secondary.
    s += QStringLiteral(
             "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }\n"
             "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }\n"
             "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0px;"
             " border-radius: 9px; background: %2; }\n")
             .arg(css(withAlpha(c.textoSecundario, 0.5)), acento);
    // A 10-pixel bar less 2 of margin on each side leaves a 6-pixel handle, so a radius of 3
    // rounds its ends fully. The 32 minimum keeps the handle easy to grab in very long content,
    // and zero-sized add and sub lines remove the arrow buttons.
    s += QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }\n"
             "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
             " min-height: 32px; }\n"
             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }\n"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }\n"
             "QScrollBar::handle:horizontal { background: %1; border-radius: 3px;"
             " min-width: 32px; }\n"
             "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }\n"
             "QScrollArea { background: transparent; border: none; }\n")
             .arg(css(withAlpha(c.textoSecundario, 0.5)));
    return s;
}

// Only size, weight and letter spacing change; the family, italics and the rest come from the base
// font.
QFont AppTheme::fuente(EstiloDeTexto estilo, const QFont& base) {
    QFont f = base;
    auto set = [&f](double px, int weight, double spacing) {
        // setPixelSize() takes whole numbers, so 12.5 would be cut to 12. As points it becomes
        // 9.375, which is 12.5 pixels at 96 dpi but grows with a higher logical dpi, unlike the
        // whole sizes.
        if (px == static_cast<int>(px)) {
            f.setPixelSize(static_cast<int>(px));
        } else {
            f.setPointSizeF(px * 0.75);  // pixel sizes are whole; 12.5 px as points at 96 dpi
        }
        f.setWeight(static_cast<QFont::Weight>(weight));
        // Absolute spacing is in pixels, so negative values draw the letters of the large titles
        // together.
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    };
    // There is no default case, so a compiler can warn about a style added to the enum but not
    // here; such a style would return the base font unchanged.
    switch (estilo) {
        case EstiloDeTexto::displaySmall:
        case EstiloDeTexto::headlineMedium:
        case EstiloDeTexto::headlineSmall:
            set(24, 800, -0.4);
            break;
        case EstiloDeTexto::titleLarge:
            set(20, 800, -0.3);
            break;
        case EstiloDeTexto::titleMedium:
            set(17, 700, -0.2);
            break;
        case EstiloDeTexto::titleSmall:
            set(14, 600, 0);
            break;
        case EstiloDeTexto::bodyMedium:
            set(14, 400, 0);
            break;
        case EstiloDeTexto::bodySmall:
            set(12.5, 400, 0);
            break;
        case EstiloDeTexto::labelLarge:
            set(14, 600, 0);
            break;
        case EstiloDeTexto::labelSmall:
            set(11, 500, 0.3);
            break;
    }
    return f;
}

void AppTheme::aplicar(QApplication& app) const {
    // Fusion under the program's style, once per process. Once a style sheet is on, app.style() is the sheet's own style,
    // which has no name: asking it would put a new Fusion on at every theme step, deleting the
    // style that the widgets on screen are still painted with.
    static constexpr const char* kConFusion = "tolvan_con_fusion";
    if (!app.property(kConFusion).toBool()) {
        // The factory returns null when it has no such style. The flag then stays unset and the
        // next aplicar() tries again.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            // The application takes ownership of the style, so nothing here deletes it.
            app.setStyle(new EstiloDelPrograma(fusion));
            app.setProperty(kConFusion, true);
        }
    }
    QFont font = app.font();
    // A font sized in points reports -1 and is set to 14 as well. Skipping an unchanged font
    // spares the widgets a font change at every step of a fade.
    if (font.pixelSize() != 14) {
        font.setPixelSize(14);
        app.setFont(font);
    }
    // Set before the palette and the sheet, because those two send change events to widgets, and a
    // handler that reads the colours from this property must find the new ones.
    app.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(colors_));
    // Covers what the sheet has no rule for, including widgets that paint themselves from their
    // palette.
    app.setPalette(palette());
    // Makes Qt restyle the existing widgets, which is the heavy part of each fade step; more rules
    // or a shorter step interval add to that cost.
    app.setStyleSheet(styleSheet());
    // Reached at every fade step as well, so instalar() has to bear repeated calls.
    EsquinasDeMenus::instalar();
}

}  // namespace tolvan
