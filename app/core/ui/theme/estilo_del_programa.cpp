/*
 * Paints check box indicators with the palette's colours and lets the base style handle every
 * other primitive and metric. The metric reported to layouts and the box painted share one
 * constant, so the space reserved matches what is drawn. The palette is looked up again at each
 * paint for the widget at hand, so a theme change needs nothing reset here.
 */
#include "core/ui/theme/estilo_del_programa.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

#include <algorithm>

namespace tolvan {
namespace {

// A box of the check box's side centred in the rectangle the style was given, on whole pixels
// so that its outline stays sharp.
QRectF cajaEn(const QRect& r) {
    // A rectangle smaller than 20 px shrinks the box instead of letting it spill over. The integer
    // halving drops the odd pixel: a 25 by 30 rectangle at the origin puts the box at (2, 5).
    const int lado = std::min({EstiloDelPrograma::kLadoDeCasilla, r.width(), r.height()});
    return QRectF(r.x() + (r.width() - lado) / 2, r.y() + (r.height() - lado) / 2, lado, lado);
}

void pintarCasilla(QPainter& p, const QStyleOption& opcion, const TolvanColors& c) {
    const bool activa = opcion.state & QStyle::State_Enabled;
    const bool tildada = opcion.state & QStyle::State_On;
    const bool intermedia = opcion.state & QStyle::State_NoChange;
    const QRectF caja = cajaEn(opcion.rect);
    QColor borde = (opcion.state & QStyle::State_HasFocus) && activa ? c.acento : c.textoSecundario;
    QColor relleno = c.acento;
    QColor tinta = c.sobreAcento;
    if (!activa) {
        borde.setAlphaF(0.5f);
        relleno.setAlphaF(0.38f);
        tinta.setAlphaF(0.7f);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (tildada || intermedia) {
        QPainterPath forma;
        forma.addRoundedRect(caja, 3, 3);
        p.fillPath(forma, relleno);
        // The set's glyph fills the whole box: smaller, its stroke is too thin to read.
        pintarIcono(p, intermedia ? NombreDeIcono("remove") : NombreDeIcono("check"), caja, tinta);
    } else {
        p.setPen(QPen(borde, 2));
        p.setBrush(Qt::NoBrush);
        // The 2 px pen is centred on its path, so the path is inset by 1 to keep the outline
        // within the box.
        p.drawRoundedRect(caja.adjusted(1, 1, -1, -1), 2, 2);
    }
    p.restore();
}

}  // namespace

EstiloDelPrograma::EstiloDelPrograma(QStyle* base) : QProxyStyle(base) {}

void EstiloDelPrograma::drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcion, QPainter* p,
                                      const QWidget* widget) const {
    if (opcion && p && (elemento == PE_IndicatorCheckBox || elemento == PE_IndicatorItemViewItemCheck)) {
        pintarCasilla(*p, *opcion, TolvanColorsX::colors(widget));
        return;
    }
    QProxyStyle::drawPrimitive(elemento, opcion, p, widget);
}

int EstiloDelPrograma::pixelMetric(PixelMetric metrica, const QStyleOption* opcion, const QWidget* widget) const {
    if (metrica == PM_IndicatorWidth || metrica == PM_IndicatorHeight) return kLadoDeCasilla;
    return QProxyStyle::pixelMetric(metrica, opcion, widget);
}

}  // namespace tolvan
