/*
 * Builds the fixed palettes, blends and compares colours, and finds the palette that applies to a
 * widget. Each fixed palette is made once on first use and handed out by reference. Blending works
 * slot by slot on 8-bit channels, and the legibility search rests on the luminance and contrast
 * formulas defined here. Widget lookup climbs from the widget to its parents, then to the
 * application, and ends at the dark palette.
 */
#include "core/ui/theme/tolvan_colors.h"

#include <QApplication>
#include <QByteArray>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

// fromRgba() keeps the alpha byte, which the QColor(QRgb) constructor would drop; the translucent
// bordePropio depends on it.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

TolvanColors makeLight() {
    TolvanColors c;
    c.fondo = argb(0xFFF4F5F5);
    c.superficie = argb(0xFFFFFFFF);
    c.superficieAlta = argb(0xFFE4E7E4);
    c.superficieMasAlta = argb(0xFFDDE3DD);
    c.burbuja = argb(0xFFFFFFFF);
    c.burbujaPropia = argb(0xFFFCE6D3);
    c.texto = argb(0xFF171D17);
    c.textoSecundario = argb(0xFF4D584F);
    c.divisor = argb(0xFFD1D6D1);
    c.acento = argb(0xFFA34A0E);
    c.sobreAcento = argb(0xFFFFFFFF);
    c.exito = argb(0xFF288822);
    c.verde = argb(0xFF53F745);
    c.naranja = argb(0xFFF79045);
    c.magenta = argb(0xFFEA45F7);
    c.azul = argb(0xFF45ACF7);
    c.amarillo = argb(0xFFFDF52A);
    c.rojo = argb(0xFFF74553);
    c.advertencia = argb(0xFF855D00);
    c.peligro = argb(0xFFC80918);
    return c;
}

TolvanColors makeDark() {
    TolvanColors c;
    c.fondo = argb(0xFF171D17);
    c.superficie = argb(0xFF1E251E);
    c.superficieAlta = argb(0xFF252924);
    c.superficieMasAlta = argb(0xFF2A302A);
    c.burbuja = argb(0xFF252924);
    c.burbujaPropia = argb(0xFF3A2A1C);
    c.texto = argb(0xFFE3F2E3);
    c.textoSecundario = argb(0xFF9AA69A);
    c.divisor = argb(0xFF343C34);
    c.acento = argb(0xFFF79045);
    c.sobreAcento = argb(0xFF171D17);
    c.exito = argb(0xFF53F745);
    c.verde = argb(0xFF53F745);
    c.naranja = argb(0xFFF79045);
    c.magenta = argb(0xFFEA45F7);
    c.azul = argb(0xFF45ACF7);
    c.amarillo = argb(0xFFFDF52A);
    c.rojo = argb(0xFFF74553);
    c.advertencia = argb(0xFFFDF52A);
    c.peligro = argb(0xFFF86570);
    return c;
}

TolvanColors makeHighContrast() {
    TolvanColors c;
    c.fondo = argb(0xFF000000);
    c.superficie = argb(0xFF0A0A0A);
    c.superficieAlta = argb(0xFF141414);
    c.superficieMasAlta = argb(0xFF1E1E1E);
    c.burbuja = argb(0xFF141414);
    c.burbujaPropia = argb(0xFF1A130C);
    c.texto = argb(0xFFFFFFFF);
    c.textoSecundario = argb(0xFFB0B0B0);
    // Outlines and dividers stand at least 3:1 against every surface of this palette: a darker
    // grey (0xFF333333 is 1.66:1 on black) leaves the edges of fields and cards unseen.
    c.divisor = argb(0xFF707070);
    c.acento = argb(0xFFF79045);
    c.sobreAcento = argb(0xFF000000);
    c.exito = argb(0xFF53F745);
    c.verde = argb(0xFF53F745);
    c.naranja = argb(0xFFF79045);
    c.magenta = argb(0xFFEA45F7);
    c.azul = argb(0xFF45ACF7);
    c.amarillo = argb(0xFFFDF52A);
    c.rojo = argb(0xFFF74553);
    c.advertencia = argb(0xFFFDF52A);
    c.peligro = argb(0xFFF86570);
    // Alpha 0x73 is 115 of 255, about 45 % opaque.
    c.bordePropio = argb(0x73F79045);
    c.fondoDeChatLiso = argb(0xFF000000);
    return c;
}

// Rounds to the nearest step, so 0 to 255 at t = 0.5 gives 127.5 and then 128. The clamp keeps a t
// outside 0 to 1 from producing an invalid channel.
int lerpChannel(int a, int b, double t) { return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255); }

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

QColor scaleAlpha(QColor c, double factor) {
    c.setAlpha(std::clamp(static_cast<int>(std::lround(c.alpha() * factor)), 0, 255));
    return c;
}

std::optional<QColor> lerpOptional(const std::optional<QColor>& a, const std::optional<QColor>& b, double t) {
    if (a && b) return lerpColor(*a, *b, t);
    // A slot set on one side fades by alpha with its colour unchanged: alpha 115 scaled by 0.75
    // becomes 86. Faded out completely it is still set, with alpha 0, so the result does not
    // compare equal to a palette where the slot is empty.
    if (a) return scaleAlpha(*a, 1.0 - t);
    if (b) return scaleAlpha(*b, t);
    return std::nullopt;
}

double linearise(int channel) {
    const double c = channel / 255.0;
    // Undoes the sRGB transfer curve: nearly black channels follow a straight line, the rest a
    // power curve. Channel 10 takes the linear branch, since 10 / 255 is 0.0392, and 11 takes the
    // power branch.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double windowWidth(const QWidget* widget) {
    // Without a widget the width is 0, which counts as neither tablet nor desktop and gives
    // message text of 15.
    if (!widget) return 0;
    const QWidget* window = widget->window();
    return window ? window->width() : widget->width();
}

}  // namespace

const TolvanColors& TolvanColors::light() {
    static const TolvanColors palette = makeLight();
    return palette;
}

const TolvanColors& TolvanColors::dark() {
    static const TolvanColors palette = makeDark();
    return palette;
}

const TolvanColors& TolvanColors::highContrast() {
    static const TolvanColors palette = makeHighContrast();
    return palette;
}

TolvanColors TolvanColors::lerp(const TolvanColors& o, double t) const {
    // A slot added to the struct needs a line here as well, or the blend would leave it as an
    // invalid default QColor.
    TolvanColors r;
    r.fondo = lerpColor(fondo, o.fondo, t);
    r.superficie = lerpColor(superficie, o.superficie, t);
    r.superficieAlta = lerpColor(superficieAlta, o.superficieAlta, t);
    r.superficieMasAlta = lerpColor(superficieMasAlta, o.superficieMasAlta, t);
    r.burbuja = lerpColor(burbuja, o.burbuja, t);
    r.burbujaPropia = lerpColor(burbujaPropia, o.burbujaPropia, t);
    r.texto = lerpColor(texto, o.texto, t);
    r.textoSecundario = lerpColor(textoSecundario, o.textoSecundario, t);
    r.divisor = lerpColor(divisor, o.divisor, t);
    r.acento = lerpColor(acento, o.acento, t);
    r.sobreAcento = lerpColor(sobreAcento, o.sobreAcento, t);
    r.exito = lerpColor(exito, o.exito, t);
    r.verde = lerpColor(verde, o.verde, t);
    r.naranja = lerpColor(naranja, o.naranja, t);
    r.magenta = lerpColor(magenta, o.magenta, t);
    r.azul = lerpColor(azul, o.azul, t);
    r.amarillo = lerpColor(amarillo, o.amarillo, t);
    r.rojo = lerpColor(rojo, o.rojo, t);
    r.advertencia = lerpColor(advertencia, o.advertencia, t);
    r.peligro = lerpColor(peligro, o.peligro, t);
    r.bordePropio = lerpOptional(bordePropio, o.bordePropio, t);
    r.fondoDeChatLiso = lerpOptional(fondoDeChatLiso, o.fondoDeChatLiso, t);
    return r;
}

double TolvanColors::luminance(const QColor& color) {
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * linearise(color.red()) + 0.7152 * linearise(color.green()) + 0.0722 * linearise(color.blue());
}

double TolvanColors::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    const double hi = std::max(la, lb);
    const double lo = std::min(la, lb);
    // The 0.05 terms keep the divisor above zero: white on black gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (hi + 0.05) / (lo + 0.05);
}

QColor TolvanColors::inkOn(const QColor& background) {
    const QColor darkInk = argb(0xFF14200F);
    const QColor white = argb(0xFFFFFFFF);
    return contrast(darkInk, background) >= contrast(white, background) ? darkInk : white;
}

QColor TolvanColors::legible(const QColor& color, const std::optional<QColor>& on, double min) const {
    const QColor background = on.value_or(superficie);
    QColor opaque = color;
    opaque.setAlpha(255);
    // The test runs on the opaque copy, but a colour that passes is returned with its own alpha;
    // adjusted ones come back opaque.
    if (contrast(opaque, background) >= min) return color;

    // Light backgrounds push the colour darker and others push it lighter. The 25 steps of 0.04 in
    // the loop below span the whole lightness range, whatever lightness the colour starts from.
    const double step = luminance(background) > 0.5 ? -0.04 : 0.04;
    float hue = 0, saturation = 0, lightness = 0;
    opaque.getHslF(&hue, &saturation, &lightness);
    double l = lightness;
    for (int i = 0; i < 25; ++i) {
        l = std::clamp(l + step, 0.0, 1.0);
        const QColor candidate = QColor::fromHslF(hue, saturation, static_cast<float>(l));
        if (contrast(candidate, background) >= min) return candidate;
    }
    // Not even the end of the range passed, so the palette's primary text colour stands in.
    return texto;
}

const char* const TolvanColorsX::kPropiedad = "tolvanColors";

TolvanColors TolvanColorsX::colors(const QWidget* widget) {
    // Asked on every paint: only widgets that were given colours are asked for them (reading a
    // property by name first searches every declared property of the widget's classes).
    static const QByteArray nombre(kPropiedad);
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->dynamicPropertyNames().contains(nombre)) continue;
        const QVariant v = w->property(kPropiedad);
        // A property of another type does not end the search, which goes on to the parent.
        if (v.canConvert<TolvanColors>() && v.isValid()) return v.value<TolvanColors>();
    }
    if (qApp) {
        const QVariant v = qApp->property(kPropiedad);
        if (v.isValid() && v.canConvert<TolvanColors>()) return v.value<TolvanColors>();
    }
    return TolvanColors::dark();
}

// These overloads measure the top-level window, so a narrow panel in a wide window still counts as
// desktop.
bool AppBreakpoints::isTablet(const QWidget* widget) { return isTablet(windowWidth(widget)); }
bool AppBreakpoints::isDesktop(const QWidget* widget) { return isDesktop(windowWidth(widget)); }
double AppText::tamanoMensaje(const QWidget* widget) { return tamanoMensaje(windowWidth(widget)); }

}  // namespace tolvan
