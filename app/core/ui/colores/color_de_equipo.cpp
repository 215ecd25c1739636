/*
 * Converts team colours between text and QColor, blends them and paints the team's square. A
 * missing text and one the parser rejects take the same path to the fallback, so callers of
 * colorDeEquipo have no error to handle.
 */
#include "core/ui/colores/color_de_equipo.h"

#include "core/color_hexadecimal.h"

#include <QPainter>

#include <algorithm>

namespace tolvan {

std::optional<QColor> colorFromHex(const QString& texto) {
    const auto argb = argbDeHexadecimal(QStringView(texto).trimmed());
    if (!argb) return std::nullopt;
    return QColor::fromRgba(*argb);
}

QString colorToHex(const QColor& color) {
    // The mask leaves six digits at most and the padding keeps leading zeros: red 10, green 0,
    // blue 255 give "#0A00FF".
    const QRgb rgb = color.rgba() & 0xFFFFFFu;
    return u'#' + QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

QColor colorDeEquipo(const TolvanColors& colores, const std::optional<QString>& texto) {
    if (texto) {
        if (const auto color = colorFromHex(*texto)) return *color;
    }
    return colores.textoSecundario;
}

QColor mezclaSobre(const QColor& color, double alfa, const QColor& fondo) {
    // 200 at 0.25 over 100 gives 50 + 75 = 125. The alpha of both colours is ignored.
    const auto canal = [alfa](int arriba, int abajo) { return qRound(arriba * alfa + abajo * (1 - alfa)); };
    return QColor(canal(color.red(), fondo.red()), canal(color.green(), fondo.green()),
                  canal(color.blue(), fondo.blue()));
}

void pintarCuadradoDeEquipo(QPainter& p, const QRectF& caja, const QColor& color) {
    // The shorter side counts: a box of 16 by 12 gets a radius of 3.
    const double radio = std::min(caja.width(), caja.height()) / 4;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(caja, radio, radio);
    p.restore();
}

}  // namespace tolvan
