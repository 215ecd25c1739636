/*
 * Judges translucent colours by how they look once flattened over their background. The band and
 * the own bubble's outline both gain opacity step by step until the flattened colour stands out
 * enough, and are returned still carrying that opacity for the caller to paint.
 */
#include "core/ui/colores/contraste_de_formas.h"

#include "core/ui/colores/fondo_de_chat.h"

#include <algorithm>

namespace tolvan {

QColor mezclaSobre(const QColor& arriba, const QColor& debajo) {
    const double a = arriba.alphaF();
    const auto canal = [a](int x, int y) { return qRound(a * x + (1 - a) * y); };
    return QColor(canal(arriba.red(), debajo.red()), canal(arriba.green(), debajo.green()),
                  canal(arriba.blue(), debajo.blue()));
}

QColor fondoBajoElFeed(const TolvanColors& c) {
    if (c.fondoDeChatLiso) return *c.fondoDeChatLiso;
    return FondoDeChat::predeterminado(TolvanColors::luminance(c.fondo) < 0.5).base;
}

QColor bandaDeSeleccion(const TolvanColors& c, const QColor& debajo) {
    const auto separacion = [&](double alfa) {
        QColor banda = c.acento;
        banda.setAlphaF(alfa);
        const QColor vista = mezclaSobre(banda, debajo);
        // The weaker contrast decides: 1.6 against one bubble and 1.2 against the other count as
        // 1.2, which is too little.
        return std::min(TolvanColors::contrast(vista, c.burbujaPropia), TolvanColors::contrast(vista, c.burbuja));
    };
    double mejor = 0.18;
    // Counting in whole percents avoids accumulated rounding. The first opacity that passes wins;
    // until then `mejor` keeps the most distinct one, the lower on a tie.
    for (int paso = 18; paso <= 50; paso += 2) {
        const double alfa = paso / 100.0;
        if (separacion(alfa) >= kContrasteDeBanda) {
            mejor = alfa;
            break;
        }
        if (separacion(alfa) > separacion(mejor)) mejor = alfa;
    }
    QColor banda = c.acento;
    banda.setAlphaF(mejor);
    return banda;
}

std::optional<QColor> bordeDeBurbujaPropia(const TolvanColors& c, const QColor& debajo) {
    if (!c.bordePropio) return std::nullopt;
    QColor borde = *c.bordePropio;
    // Reaching full opacity ends the loop even when the contrast is still too low.
    while (borde.alphaF() < 1.0 &&
           TolvanColors::contrast(mezclaSobre(borde, c.burbujaPropia), debajo) < kContrasteDeContorno)
        borde.setAlphaF(std::min(1.0, borde.alphaF() + 0.05));
    return borde;
}

std::optional<QColor> bordeDeBurbujaAjena(const TolvanColors& c) {
    if (!c.bordePropio) return std::nullopt;
    return c.divisor;
}

}  // namespace tolvan
