/*
 * Decides whether a footer shares the last line of a text or goes under it, and gives the total
 * size and both offsets.
 */
#include "features/workspace/presentation/widgets/feed/texto_con_hora.h"

#include <algorithm>

namespace tolvan {

TextoConHora::Resultado TextoConHora::layout(const Restricciones& c, const Medidas& m) {
    const double fin = m.finDelUltimoRenglon.value_or(m.texto.width());
    const double alLado = fin + kSeparacion + m.hora.width();
    // A comparison with a value that is not a number is false: it counts as not fitting.
    const bool cabe = alLado <= c.maxAncho;
    Resultado r;
    r.horaAlLado = cabe;
    // Text 100x40 ending at 60 with a 30x12 footer needs 60 + 6 + 30 = 96: the box stays 100x40
    // and the footer lands at (70, 28). Ending at 90 it needs 126, which widens the box.
    const QSizeF natural = cabe ? QSizeF(std::max(m.texto.width(), alLado), std::max(m.texto.height(), m.hora.height()))
                                : QSizeF(std::max(m.texto.width(), m.hora.width()), m.texto.height() + m.hora.height());
    r.tamano = c.limitar(natural);
    r.posicionTexto = QPointF(0, 0);
    r.posicionHora = QPointF(r.tamano.width() - m.hora.width(), r.tamano.height() - m.hora.height());
    return r;
}

QSizeF TextoConHora::dryLayout(const Restricciones& c, QSizeF texto, QSizeF hora) {
    return c.limitar(QSizeF(std::max(texto.width(), hora.width()), texto.height() + hora.height()));
}

}  // namespace tolvan
