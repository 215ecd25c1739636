#pragma once

// Colours that keep shapes apart from what lies behind them: the band behind selected
// messages, which must never swallow a bubble, and the outlines that the high-contrast
// palette gives bubbles so that their edges can be seen.

#include "core/ui/theme/tolvan_colors.h"

#include <QColor>

#include <optional>

namespace tolvan {

// The least contrast a selection band keeps against either bubble fill.
inline constexpr double kContrasteDeBanda = 1.3;
// The least contrast of an outline against what is behind it.
inline constexpr double kContrasteDeContorno = 3.0;

// The chat's wallpaper colour under the feed: the plain wallpaper when the palette has one,
// else the base of the default wallpaper of the palette's brightness.
QColor fondoBajoElFeed(const TolvanColors& c);

// The accent, at the lowest opacity from 18 % up to 50 % whose mix over `debajo` stands at
// least kContrasteDeBanda against both bubble fills (the most distinct one when none does).
QColor bandaDeSeleccion(const TolvanColors& c, const QColor& debajo);

// The outline of own bubbles: the palette's `bordePropio`, made opaque enough that, over the
// own bubble, it stands kContrasteDeContorno against `debajo`. None when the palette has none.
std::optional<QColor> bordeDeBurbujaPropia(const TolvanColors& c, const QColor& debajo);

// The outline of other people's bubbles: the divider in the high-contrast palette (the one with
// an own bubble's border), none in the others, whose bubbles stand on their fill.
std::optional<QColor> bordeDeBurbujaAjena(const TolvanColors& c);

// The colour `arriba` shows as when painted over the opaque `debajo`.
QColor mezclaSobre(const QColor& arriba, const QColor& debajo);

}  // namespace tolvan
