/*
 * A label that lays out and paints its own text when it is plain and holds emoji, and leaves the
 * rest to QLabel. pintaConEmojis makes that choice for the size hints, the height and the painting
 * alike, and disponer does the layout for all of them. Measuring and painting therefore have to
 * use the same font, formats and text box, or lines would be cut or break elsewhere.
 */
#include "core/ui/emoji/etiqueta_con_emojis.h"

#include "core/ui/emoji/texto_con_emojis.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// The label's text laid out in `ancho` (wrapping at words, or only at its line breaks),
// with its emoji in the colour face; returns the lines' size.
QSizeF disponer(QTextLayout& layout, const QString& texto, const QFont& fuente, double ancho, bool envolver) {
    QString conSaltos = texto;
    // QTextLayout breaks lines at LineSeparator, not at a newline. One character replaces one, so
    // positions in the text do not shift.
    conSaltos.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(conSaltos);
    layout.setFont(fuente);
    QTextOption opcion;
    opcion.setWrapMode(envolver ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(opcion);
    layout.setFormats(formatosDeEmojis(conSaltos));
    layout.beginLayout();
    double y = 0, w = 0;
    for (QTextLine linea = layout.createLine(); linea.isValid(); linea = layout.createLine()) {
        // Without wrapping, the line gets a width no ordinary label reaches; with it, at least 1,
        // since a narrow label can leave a zero or negative width.
        linea.setLineWidth(envolver ? std::max(1.0, ancho) : 1e6);
        linea.setPosition(QPointF(0, y));
        y += linea.height();
        w = std::max(w, linea.naturalTextWidth());
    }
    layout.endLayout();
    return {w, y};
}

}  // namespace

EtiquetaConEmojis::EtiquetaConEmojis(QWidget* parent) : QLabel(parent) {}

EtiquetaConEmojis::EtiquetaConEmojis(const QString& texto, QWidget* parent) : QLabel(texto, parent) {}

bool EtiquetaConEmojis::pintaConEmojis() const {
    if (textFormat() == Qt::RichText || text().isEmpty()) return false;
    // In AutoText mode this is the test QLabel applies, so markup is left for it to render.
    if (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())) return false;
    return !emojisDe(text()).empty();
}

int EtiquetaConEmojis::sangria() const {
    if (indent() >= 0) return indent();
    // QLabel's own: half an "x" when there is a frame.
    return frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0;
}

QRect EtiquetaConEmojis::cajaDelTexto(const QRect& contenido) const {
    QRect caja = contenido.adjusted(margin(), margin(), -margin(), -margin());
    // Resolves leading and trailing alignment for the layout direction, so that in a right-to-left
    // label the indent falls on the right side. A centred axis gets no indent.
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    if (a & Qt::AlignLeft) caja.setLeft(caja.left() + sangria());
    if (a & Qt::AlignRight) caja.setRight(caja.right() - sangria());
    if (a & Qt::AlignTop) caja.setTop(caja.top() + sangria());
    if (a & Qt::AlignBottom) caja.setBottom(caja.bottom() - sangria());
    return caja;
}

QSize EtiquetaConEmojis::sizeHint() const {
    const QSize base = QLabel::sizeHint();
    if (!pintaConEmojis() || wordWrap()) return base;
    QTextLayout layout;
    const QSizeF s = disponer(layout, text(), font(), 0, false);
    // QLabel's hint measures the text in the plain font, so only the excess of the emoji layout is
    // added: 58 against 50.5 gives 7.5, rounded up to 8.
    const QSize extra(
        std::max(0, static_cast<int>(std::ceil(s.width() - QFontMetricsF(font()).horizontalAdvance(text())))), 0);
    return (base + extra).expandedTo(QSize(base.width(), static_cast<int>(std::ceil(s.height())) + 2 * margin()));
}

QSize EtiquetaConEmojis::minimumSizeHint() const {
    if (!pintaConEmojis() || wordWrap()) return QLabel::minimumSizeHint();
    return QLabel::minimumSizeHint().expandedTo(QSize(0, sizeHint().height()));
}

int EtiquetaConEmojis::heightForWidth(int ancho) const {
    if (!pintaConEmojis() || !wordWrap()) return QLabel::heightForWidth(ancho);
    const QMargins m = contentsMargins();
    // Only the width of this box is used; the huge height is a placeholder, as the real one is
    // what is being worked out.
    const QRect caja = cajaDelTexto(QRect(0, 0, ancho - m.left() - m.right(), 1'000'000));
    QTextLayout layout;
    const QSizeF s = disponer(layout, text(), font(), caja.width(), true);
    return static_cast<int>(std::ceil(s.height())) + 2 * margin() + m.top() + m.bottom();
}

void EtiquetaConEmojis::paintEvent(QPaintEvent* event) {
    if (!pintaConEmojis()) {
        QLabel::paintEvent(event);
        return;
    }
    // Goes past QLabel to draw only the frame; QLabel's own painting would put the text there a
    // second time.
    QFrame::paintEvent(event);
    const QRect caja = cajaDelTexto(contentsRect());
    QTextLayout layout;
    const QSizeF s = disponer(layout, text(), font(), caja.width(), wordWrap());
    const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
    double y = caja.top();
    // QRect::bottom() is the last row inside the box, hence the + 1: a box from 0 with height 20
    // and text of 16 gives 19 + 1 - 16 = 4.
    if (a & Qt::AlignBottom)
        y = caja.bottom() + 1 - s.height();
    else if (a & Qt::AlignVCenter)
        y = caja.top() + (caja.height() - s.height()) / 2;
    if (layout.lineCount() == 1 && (a & Qt::AlignVCenter)) {
        // One line: its baseline where QLabel puts that of the font alone, level with the
        // labels beside it (the colour face's line is taller).
        const QFontMetricsF medidas(font());
        // In a box of 40 from 0, with a font height of 20 and ascent of 16 and a line ascent of
        // 19, y is 10 + 16 - 19 = 7, so the baseline falls at 7 + 19 = 26, as with the font alone.
        y = caja.top() + (caja.height() - medidas.height()) / 2 + medidas.ascent() - layout.lineAt(0).ascent();
    }
    // Each line where the alignment puts it.
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine linea = layout.lineAt(i);
        double x = 0;
        if (a & Qt::AlignRight)
            x = caja.width() - linea.naturalTextWidth();
        else if (a & Qt::AlignHCenter)
            x = (caja.width() - linea.naturalTextWidth()) / 2;
        // Only x changes; y keeps the stacking that disponer gave the lines.
        linea.setPosition(QPointF(x, linea.y()));
    }
    QPainter p(this);
    const QPalette::ColorGroup grupo = isEnabled() ? QPalette::Active : QPalette::Disabled;
    p.setPen(palette().color(grupo, foregroundRole()));
    // Text larger than the label is cut at the contents and does not run over the frame.
    p.setClipRect(contentsRect());
    layout.draw(&p, QPointF(caja.left(), y));
}

}  // namespace tolvan
