#pragma once

// A team's colour as the interface shows it, and the small rounded square painted in it
// wherever a team is named (task lines, pills, team choices, team pages).

#include "core/ui/theme/tolvan_colors.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace tolvan {

// "#" and six hexadecimal digits, after trimming, as an opaque colour; nothing otherwise.
std::optional<QColor> colorFromHex(const QString& texto);
// "#" and the six upper-case hexadecimal digits of the colour's red, green and blue; its alpha
// is dropped.
QString colorToHex(const QColor& color);
// A team's colour: the colour of a valid "#RRGGBB" text, else the theme's secondary text.
QColor colorDeEquipo(const TolvanColors& colores, const std::optional<QString>& texto);
// `color` at `alfa` laid over `fondo`, as one opaque colour (a team's tinted background).
QColor mezclaSobre(const QColor& color, double alfa, const QColor& fondo);
// The square of a team: `caja` filled with `color`, corners rounded by a quarter of its side.
void pintarCuadradoDeEquipo(QPainter& p, const QRectF& caja, const QColor& color);

}  // namespace tolvan
