/*
 * Measures, lays out and paints the task card that floats over the board list. The fonts and their
 * fixed widths are worked out once by FuentesDeTarjetaFlotante::de and then handed to the rest.
 * disponerHoverMilestoneCard places the parts in rectangles relative to the card's corner, and
 * pintarHoverMilestoneCard draws into them, so both need the same task, fonts and labels.
 * estimarAltoDeHoverMilestoneCard gives a height without measuring the title, through the same sum
 * as the layout.
 */
#include "features/workspace/presentation/widgets/barra_derecha/hover_milestone_card.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

QFont fuente(const QFont& base, double px, int peso) {
    QFont f = base;
    // Pixel sizes are whole and must be above 0, hence the rounding and the floor of 1. Halves go
    // up: 11.5 becomes 12 and 12.5 becomes 13.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(peso));
    return f;
}

QColor mezcla(const QColor& a, const QColor& b, double t) {
    // 0 gives a and 1 gives b; the clamp keeps the channels within what fromRgbF accepts when t
    // overshoots.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The title in at most two lines, the second cut with an ellipsis.
void pintarTitulo(QPainter& p, const QRectF& caja, const QString& texto, const QFont& f, int lineas) {
    const QFontMetricsF fm(f);
    p.setFont(f);
    if (lineas <= 1) {
        p.drawText(caja, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   fm.elidedText(texto, Qt::ElideRight, caja.width()));
        return;
    }
    // The layout serves just to find where the first line breaks; both lines are then drawn by
    // hand, because the second holds all the rest and must be elided.
    QTextLayout capa(texto, f);
    capa.beginLayout();
    QTextLine primera = capa.createLine();
    primera.setLineWidth(caja.width());
    capa.endLayout();
    // Without a valid line the whole text goes on top and the second line stays empty.
    const int corte = primera.isValid() ? primera.textLength() : int(texto.size());
    // Trimming both halves drops the space at the break, which would otherwise indent the second
    // line.
    const QString arriba = texto.left(corte).trimmed();
    const QString abajo = fm.elidedText(texto.mid(corte).trimmed(), Qt::ElideRight, caja.width());
    const double alto = fm.height();
    p.drawText(QRectF(caja.left(), caja.top(), caja.width(), alto), Qt::AlignLeft | Qt::TextSingleLine, arriba);
    p.drawText(QRectF(caja.left(), caja.top() + alto, caja.width(), alto), Qt::AlignLeft | Qt::TextSingleLine, abajo);
}

// The card's height from what decides it: the origin line, the title's lines and whether the
// state chip is a button; the rows below are the same on every card.
double altoDeTarjeta(bool conDerivada, int lineasDeTitulo, bool conCambio, const FuentesDeTarjetaFlotante& f) {
    const double pad = HoverMilestoneCard::kRelleno;
    // The gaps here repeat those of disponerHoverMilestoneCard and must change together with them,
    // or the height would no longer fit the rectangles.
    double y = pad + (conDerivada ? 16 + 4 : 0);
    y += f.altoDeTitulo * lineasDeTitulo + (conCambio ? 4 : 6);
    y += HoverMilestoneCard::kAltoDeChip + (conCambio ? 6 : 8);
    y += f.altoDeMeta + 8;
    y += 3 + pad;
    // Font heights can be fractions; rounding up keeps the last row from being cut.
    return std::ceil(y);
}

double anchoParaElTitulo(const TarjetaFlotante& t, double ancho) {
    const double interior = std::max(40.0, ancho - 2 * HoverMilestoneCard::kRelleno);
    // A finished task gives up 22 for its mark: 18 of icon and 4 of gap.
    return interior - (tareaCumplida(t.avance) ? 22 : 0);
}

}  // namespace

double estimarAltoDeHoverMilestoneCard(const TarjetaFlotante& t, double ancho, const FuentesDeTarjetaFlotante& fuentes,
                                       bool conCambio) {
    // The title's width is guessed as its length times the average character: 30 units of 7 make
    // 210, which takes two lines in a width of 200. The layout measures the real text, so wide or
    // narrow letters can make the two differ by a line.
    const int lineas = double(t.titulo.size()) * fuentes.medioDeTitulo > anchoParaElTitulo(t, ancho) ? 2 : 1;
    return altoDeTarjeta(t.derivadaDe.has_value(), lineas, conCambio, fuentes);
}

FuentesDeTarjetaFlotante FuentesDeTarjetaFlotante::de(const QFont& base) {
    FuentesDeTarjetaFlotante f{fuente(base, 11.5, QFont::Bold), fuente(base, 12.5, QFont::Bold),
                               fuente(base, 11, QFont::Bold), fuente(base, 12, QFont::Normal),
                               fuente(base, 12, QFont::DemiBold)};
    f.altoDeTitulo = QFontMetricsF(f.titulo).height();
    const QFontMetricsF meta(f.meta);
    f.altoDeMeta = meta.height();
    // Room for "100%" is kept whatever the progress, so the due date beside it has the same width
    // on cards of equal width.
    f.anchoDeAvance = meta.horizontalAdvance(QStringLiteral("100%")) + 2;
    f.anchoDeImportante = anchoDeInsigniaDeImportante(f.chip);
    f.medioDeTitulo = QFontMetricsF(f.titulo).averageCharWidth();
    // One width for each workflow, stored by its index, which is how the layout looks it up. The
    // light palette is enough because just the width is kept.
    for (TaskWorkflow w : TaskWorkflow::values())
        f.anchoDeEstado[std::size_t(w.index())] =
            anchoDeChipDeEstado(MilestoneState::base(TolvanColors::light(), w), true, f.chip);
    return f;
}

QRectF HoverMilestoneCard::toqueDeEstado() const {
    // Widens the touch area to a height of 44 without moving the chip: one 20 high lacks 24 and
    // gets 12 above and 12 below. A taller chip stays as it is.
    const double falta = std::max(0.0, 44 - estado.height());
    return estado.adjusted(0, -falta / 2, 0, falta / 2);
}

MilestoneState estadoDeTarjeta(const TolvanColors& c, const TarjetaFlotante& t) {
    return MilestoneState::base(c, t.workflow);
}

// Layout and painting both come here, so the chip drawn is the one whose width was measured,
// whatever the palette.
std::optional<MilestoneState> columnaDeTarjeta(const TolvanColors& c, const TarjetaFlotante& t,
                                               const std::vector<EtiquetaDelTablero>& etiquetas) {
    return MilestoneState::columnOf(c, t.labelId, t.workflow, etiquetas);
}

HoverMilestoneCard disponerHoverMilestoneCard(const TarjetaFlotante& t, double ancho,
                                              const FuentesDeTarjetaFlotante& fuentes,
                                              const std::vector<EtiquetaDelTablero>& etiquetas, bool conCambio) {
    HoverMilestoneCard d;
    const double pad = HoverMilestoneCard::kRelleno;
    // The floor of 40 keeps the widths positive on a very narrow card; the estimate uses the same
    // one.
    const double interior = std::max(40.0, ancho - 2 * pad);
    double y = pad;
    if (t.derivadaDe) {
        d.derivada = QRectF(pad, y, interior, 16);
        y += 16 + 4;
    }
    const bool cumplida = tareaCumplida(t.avance);
    const double anchoDeTitulo = interior - (cumplida ? 22 : 0);
    d.lineasDeTitulo = QFontMetricsF(fuentes.titulo).horizontalAdvance(t.titulo) > anchoDeTitulo ? 2 : 1;
    d.titulo = QRectF(pad, y, anchoDeTitulo, fuentes.altoDeTitulo * d.lineasDeTitulo);
    if (cumplida) d.cumplida = QRectF(pad + interior - 18, y, 18, 18);
    y += d.titulo.height() + (conCambio ? 4 : 6);
    // The chips in a row; what does not fit is left out, the state chip always shows.
    const TolvanColors& medida = TolvanColors::light();
    const double alto = HoverMilestoneCard::kAltoDeChip;
    const double anchoDeEstado = fuentes.anchoDeEstado[std::size_t(t.workflow.index())];
    // Narrowed to the interior and not left out when it does not fit, as it is the chip that must
    // show.
    d.estado = QRectF(pad, y, std::min(anchoDeEstado, interior), alto);
    double x = d.estado.right() + 6;
    if (const auto col = columnaDeTarjeta(medida, t, etiquetas)) {
        const double w = anchoDeChipDeEstado(*col, true, fuentes.chip);
        // The right edge must stay within the padding: with pad 10 and interior 200, x + w may
        // reach 210. x moves on just when the chip is placed, so a column left out frees its room
        // for the important badge.
        if (x + w <= pad + interior) {
            d.columna = QRectF(x, y, w, alto);
            x += w + 6;
        }
    }
    if (t.importante) {
        const double w = fuentes.anchoDeImportante;
        if (x + w <= pad + interior) d.importante = QRectF(x, y, w, alto);
    }
    y += alto + (conCambio ? 6 : 8);
    const double altoDeMeta = fuentes.altoDeMeta;
    const double anchoDeAvance = fuentes.anchoDeAvance;
    d.avance = QRectF(pad + interior - anchoDeAvance, y, anchoDeAvance, altoDeMeta);
    // The due date takes what the progress leaves, less a gap of 8, so the two texts cannot
    // overlap.
    d.vence = QRectF(pad, y, interior - anchoDeAvance - 8, altoDeMeta);
    y += altoDeMeta + 8;
    d.barra = QRectF(pad, y, interior, 3);
    y += 3 + pad;
    // Taken from the shared sum and not from y, so it is rounded up in the same way as the
    // estimate.
    d.alto = altoDeTarjeta(t.derivadaDe.has_value(), d.lineasDeTitulo, conCambio, fuentes);
    return d;
}

QColor rellenoDeTarjeta(const TolvanColors& c, double brillo) {
    // brillo runs from 0, the resting card, to 1, fully lit; mezcla clamps values outside.
    return mezcla(c.superficie, c.superficieMasAlta, brillo);
}

QColor bordeDeTarjeta(const TolvanColors& c, double brillo) { return mezcla(c.divisor, c.acento, brillo); }

QColor colorDeVencimiento(const TolvanColors& c, const FechaLimiteVista& vence) {
    // An overdue flag with a blank text does not count. pintarHoverMilestoneCard makes the same
    // test for the font, and the two must agree or colour and weight would part.
    const bool vencida = vence.vencida && !vence.texto.trimmed().isEmpty();
    return vencida ? ColoresDeEstado::vencida(c) : c.textoSecundario;
}

void pintarHoverMilestoneCard(QPainter& p, const QRectF& caja, const TarjetaFlotante& t, const HoverMilestoneCard& d,
                              const FuentesDeTarjetaFlotante& fuentes, const TolvanColors& c,
                              const std::vector<EtiquetaDelTablero>& etiquetas, double brillo) {
    p.save();
    // Drawn before the translation because caja is in the painter's coordinates; the rectangles of
    // d are relative to its corner and need it.
    pintarMarcoRedondeado(p, caja, HoverMilestoneCard::kRadio, rellenoDeTarjeta(c, brillo), bordeDeTarjeta(c, brillo));
    p.translate(caja.topLeft());
    if (d.derivada) {
        // The accent is adjusted against the fill at this brillo, not the resting one, since the
        // background under the text changes as the card lights up.
        const QColor acento = c.legible(c.acento, rellenoDeTarjeta(c, brillo), 4.5);
        pintarIcono(p, "call_split", QRectF(d.derivada->left(), d.derivada->top() + 1, 14, 14), acento);
        p.setPen(acento);
        p.setFont(fuentes.derivada);
        const QRectF texto = d.derivada->adjusted(18, 0, 0, 0);
        // Read without a check of its own: d.derivada is set just when the task laid out had
        // derivadaDe, so d must come from this same t.
        const QString linea = QStringLiteral("Derivada de: ") + *t.derivadaDe;
        p.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(fuentes.derivada).elidedText(linea, Qt::ElideRight, texto.width()));
    }
    p.setPen(c.texto);
    pintarTitulo(p, d.titulo, t.titulo, fuentes.titulo, d.lineasDeTitulo);
    if (d.cumplida) pintarIcono(p, "check_circle", *d.cumplida, c.exito);
    pintarChipDeEstado(p, d.estado, estadoDeTarjeta(c, t), true, fuentes.chip, c);
    if (d.columna)
        if (const auto col = columnaDeTarjeta(c, t, etiquetas))
            pintarChipDeEstado(p, *d.columna, *col, true, fuentes.chip, c);
    if (d.importante) pintarInsigniaDeImportante(p, *d.importante, fuentes.chip, c);
    const bool vencida = t.vence.vencida && !t.vence.texto.trimmed().isEmpty();
    p.setFont(vencida ? fuentes.metaVencida : fuentes.meta);
    p.setPen(colorDeVencimiento(c, t.vence));
    // Elided with p.font(), the font just chosen, because the overdue one can have other widths.
    p.drawText(d.vence, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(textoDeVencimiento(t.vence), Qt::ElideRight, d.vence.width()));
    p.setFont(fuentes.meta);
    p.setPen(c.textoSecundario);
    p.drawText(d.avance, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, textoDeAvance(t.avance));
    // The bar: the progress in the state's colour on the third surface.
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing);
    // At full brillo the fill becomes superficieMasAlta and a track of that colour would vanish,
    // so the divider's colour takes its place.
    p.setBrush(c.superficieMasAlta == rellenoDeTarjeta(c, brillo) ? c.divisor : c.superficieMasAlta);
    p.drawRoundedRect(d.barra, 2, 2);
    // std::clamp would let a NaN through, so a progress that is not finite counts as 0. A value of
    // 1.3 fills the bar and 0.4 fills 40 of 100.
    const double fraccion = std::clamp(std::isfinite(t.avance) ? t.avance : 0.0, 0.0, 1.0);
    // At zero the coloured part is skipped and just the track shows.
    if (fraccion > 0) {
        p.setBrush(estadoDeTarjeta(c, t).colour);
        p.drawRoundedRect(QRectF(d.barra.topLeft(), QSizeF(d.barra.width() * fraccion, d.barra.height())), 2, 2);
    }
    p.restore();
}

QString descripcionDeTarjetaFlotante(const TarjetaFlotante& t) {
    // State, due date and progress go in whatever the task; the origin and the importance just
    // when present, in the order the card shows them.
    QStringList partes;
    if (t.derivadaDe) partes << QStringLiteral("Derivada de: ") + *t.derivadaDe;
    partes << QStringLiteral("Estado: ") + t.workflow.etiqueta();
    if (t.importante) partes << QStringLiteral("Importante");
    partes << textoDeVencimiento(t.vence);
    partes << QStringLiteral("Avance ") + textoDeAvance(t.avance);
    return partes.join(QStringLiteral(", "));
}

}  // namespace tolvan
