/*
 * Measures and paints the reactions pill straight onto a painter, without a widget and without
 * keeping state. `vista` gathers the emojis, the total and the natural width from the reactions;
 * `ancho` caps that width for a screen; `pintar` draws the result into the rectangle it is given.
 * `pintar` measures the content again, so it needs the same base font as `vista`.
 */
#include "features/workspace/presentation/widgets/contenido/pastilla_de_reacciones.h"

#include "core/ui/emoji/texto_con_emojis.h"

#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_reacciones.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tolvan {

namespace {

// A weighted mean for each channel, always opaque: with `alfa` 0.16, a channel of 0 over 1 gives
// 0.84.
QColor mezcla(const QColor& arriba, double alfa, const QColor& abajo) {
    return QColor::fromRgbF(static_cast<float>(arriba.redF() * alfa + abajo.redF() * (1 - alfa)),
                            static_cast<float>(arriba.greenF() * alfa + abajo.greenF() * (1 - alfa)),
                            static_cast<float>(arriba.blueF() * alfa + abajo.blueF() * (1 - alfa)));
}

// The width of the content: emojis 4 px apart, then 6 px and the total.
double anchoDelContenido(const PastillaDeReacciones::Vista& v, const QFont& base) {
    // Must follow the same fonts and gaps as `pintar`. Two emojis of 19 px and a total of 8 px
    // give 19 + 4 + 19 + 6 + 8 = 56.
    const QFont fe = fuenteDe(base, 15);
    double w = 0;
    for (int i = 0; i < v.emojis.size(); ++i) w += anchoConEmojis(v.emojis[i], fe) + (i ? 4 : 0);
    if (v.total) w += 6 + QFontMetricsF(fuenteDe(base, 12.5, 600)).horizontalAdvance(*v.total);
    return w;
}

}  // namespace

PastillaDeReacciones::Vista PastillaDeReacciones::vista(const ReaccionesDeMensaje& r, const QFont& base) {
    Vista v;
    v.emojis = ReglasDeReacciones::emojisDeLaPastilla(r);
    v.total = ReglasDeReacciones::totalDeLaPastilla(r);
    v.mia = r.miReaccion().has_value();
    // Comes last because it measures the emojis and total set above. The 16 px are the 8 px
    // paddings that `pintar` takes off again, so a content of 56 makes a pill of 72; without
    // emojis the width is 0.
    v.ancho = v.emojis.isEmpty() ? 0 : std::ceil(anchoDelContenido(v, base)) + 16;
    return v;
}

double PastillaDeReacciones::ancho(const Vista& v, double anchoDePantalla) {
    return std::min(v.ancho, 0.6 * anchoDePantalla);
}

void PastillaDeReacciones::pintar(QPainter& p, const QRectF& r, const Vista& v, const TolvanColors& c,
                                  const QFont& base) {
    if (v.emojis.isEmpty()) return;
    const QColor relleno = v.mia ? mezcla(c.acento, 0.16, c.superficieAlta) : c.superficieAlta;
    // The border is chosen against the background around the pill, not against its fill.
    const QColor borde = v.mia ? c.legible(c.acento, c.fondo) : c.fondo;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(borde, 1.5));
    p.setBrush(relleno);
    p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), r.height() / 2, r.height() / 2);
    const double contenido = anchoDelContenido(v, base);
    // Capped at 1, so content is never enlarged: 224 px of content in a 216 px pill is scaled by
    // 200 / 224, about 0.89. The inner `max` avoids dividing by zero.
    const double escala = std::min(1.0, (r.width() - 16) / std::max(1.0, contenido));
    // The origin moves to the left end of the content at mid-height, so scaling keeps it
    // vertically centred and everything below is placed around y = 0.
    p.translate(r.left() + 8, r.center().y());
    p.scale(escala, escala);
    const QFont fe = fuenteDe(base, 15);
    const QFontMetricsF me(fe);
    double x = 0;
    p.setFont(fe);
    p.setPen(c.texto);
    for (const QString& e : v.emojis) {
        const double w = anchoConEmojis(e, fe);
        pintarConEmojis(p, QRectF(x, -me.height() / 2, w + 1, me.height()), Qt::AlignLeft | Qt::AlignVCenter, e);
        x += w + 4;
    }
    if (v.total) {
        const QFont ft = fuenteDe(base, 12.5, 600);
        const QFontMetricsF mt(ft);
        p.setFont(ft);
        p.setPen(v.mia ? c.legible(c.acento, relleno) : c.textoSecundario);
        // The loop has already left 4 px after the last emoji; these 2 make up the 6 px that were
        // measured.
        x += 2;
        p.drawText(QRectF(x, -mt.height() / 2, mt.horizontalAdvance(*v.total) + 1, mt.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, *v.total);
    }
    p.restore();
}

}  // namespace tolvan
