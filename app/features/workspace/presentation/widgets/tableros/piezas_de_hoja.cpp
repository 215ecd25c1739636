/*
 * Builds the visible parts of a sheet and makes its rows answer the keyboard and paint themselves.
 * The two free functions return widgets owned by the given parent, which the caller then adds to
 * its own layout. A row receives all but its text colour at construction, and its paint code draws
 * from those stored values instead of the platform style. Keys pass through elegirConEnter first
 * and reach QPushButton when it declines them, so every way of choosing ends in the same clicked
 * signal.
 */
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tolvan {

QWidget* encabezadoDeHoja(QWidget* parent, const QString& titulo, const QString& bajada) {
    auto* caja = new QWidget(parent);
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(20, 8, 20, 8);
    v->setSpacing(2);
    auto* t = new QLabel(titulo, caja);
    t->setObjectName(QStringLiteral("hoja-titulo"));
    QFont f = t->font();
    f.setPixelSize(17);
    f.setWeight(QFont::Bold);
    t->setFont(f);
    v->addWidget(t);
    // With an empty line the title stands alone, with no blank label taking up height below it.
    if (!bajada.isEmpty()) {
        auto* b = new QLabel(caja);
        b->setObjectName(QStringLiteral("hoja-bajada"));
        b->setProperty("estilo", QStringLiteral("secundario"));
        QFont fb = b->font();
        fb.setPixelSize(13);
        b->setFont(fb);
        // Measured with fb, the font the label really uses, so that the cut falls at 560 pixels;
        // the tooltip keeps the whole text.
        b->setText(QFontMetrics(fb).elidedText(bajada, Qt::ElideRight, 560));
        b->setToolTip(bajada);
        v->addWidget(b);
    }
    return caja;
}

QLabel* rotuloDeSeccion(QWidget* parent, const QString& texto) {
    auto* r = new QLabel(texto, parent);
    r->setProperty("estilo", QStringLiteral("secundario"));
    QFont f = r->font();
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    r->setFont(f);
    // The left margin of 20 lines the label up with the header's title and the rows' icons, which
    // start at 20 too.
    r->setContentsMargins(20, 12, 20, 4);
    return r;
}

bool elegirConEnter(QAbstractButton& fila, const QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // The keypad's Enter arrives with KeypadModifier set, so that bit is dropped before asking for
    // no modifiers: keypad Enter passes, Ctrl+Enter does not.
    const Qt::KeyboardModifiers sinTeclado = event.modifiers() & ~Qt::KeypadModifier;
    if (!enter || sinTeclado != Qt::NoModifier || !fila.isEnabled()) return false;
    // A held key chooses once: its repeats would reach whatever takes the keyboard after
    // the sheet closes (the opener would open it again).
    if (!event.isAutoRepeat()) fila.click();
    return true;
}

FilaDeHoja::FilaDeHoja(const QString& texto, std::optional<GlifoDeTablero> icono, QColor color, bool elegida,
                       bool punto, QWidget* parent)
    : QPushButton(texto, parent), icono_(icono), color_(color), elegida_(elegida), punto_(punto) {
    setAccessibleName(texto);
    setCheckable(true);
    setChecked(elegida);
    // The row already in force is disabled, so neither a click nor a key can choose it, and it
    // takes no focus.
    setEnabled(!elegida);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    setFlat(true);
}

void FilaDeHoja::keyPressEvent(QKeyEvent* event) {
    if (!elegirConEnter(*this, *event)) QPushButton::keyPressEvent(event);
}

void FilaDeHoja::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if ((underMouse() && isEnabled()) || hasFocus()) p.fillRect(rect(), c.superficieAlta);
    const double cy = height() / 2.0;
    // Only the glyph uses this adjusted colour; the dot below keeps the exact one, since it stands
    // for a column's own colour.
    const QColor color = c.legible(color_.isValid() ? color_ : c.texto);
    if (punto_) {
        p.setPen(Qt::NoPen);
        p.setBrush(color_.isValid() ? color_ : c.azul);
        // Centred at x = 30, the middle of the 20 to 40 box an icon would fill, so dots and icons
        // share one axis.
        p.drawEllipse(QPointF(20 + 10, cy), 7, 7);
    } else if (icono_) {
        pintarGlifoDeTablero(p, *icono_, QRectF(20, cy - 10, 20, 20), color);
    }
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(tinta_.isValid() ? tinta_ : c.texto);
    // The text runs from 56 to 48 short of the right edge. In a row 400 wide that is 56 to 352,
    // and the tick fills 360 to 380, so they never meet.
    p.drawText(QRectF(56, 0, width() - 56 - 48, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(text(), Qt::ElideRight, width() - 104));
    // Drawn from elegida_, not isChecked(): a click flips the button's checked state but leaves
    // elegida_ as constructed.
    if (elegida_) pintarGlifoDeTablero(p, GlifoDeTablero::marca, QRectF(width() - 40, cy - 10, 20, 20), c.acento);
}

}  // namespace tolvan
