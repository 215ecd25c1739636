/*
 * Measures and paints the choice controls by hand: pills, a card, radio rows and single lines of
 * text that end in an ellipsis when room runs out. Texts and the selected or open state come in
 * through the constructors. The chip and the rows look up the theme colours at each paint, while
 * the labels and icons inside the destination card get theirs once, as the card is built. The
 * wrapping layout uses one routine both to measure its height and to place its items. A list takes
 * its rows through filas() and then needs ajustar(), which fixes its height from them.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tolvan {
namespace {

// Adding 0.5 before the truncating cast rounds a positive size to the nearest pixel: 13.4 gives 13
// and 13.5 gives 14. The weight is cast unchecked, so it has to be on QFont's own scale; the
// callers here pass 400 to 700.
QFont fuenteDeOpcion(const QFont& base, double px, int peso) {
    QFont f = base;
    f.setPixelSize(static_cast<int>(px + 0.5));
    f.setWeight(static_cast<QFont::Weight>(peso));
    return f;
}

// Icon sides in px for the wide and the compact chip. Both sizeHint and paintEvent read them, so a
// change here keeps the measured and the painted width in step.
constexpr int kLadoDeIconoAncho = 18;
constexpr int kLadoDeIconoCompacto = 16;

// One line of text cut with an ellipsis when it does not fit.
class LineaCortada : public QWidget {
public:
    LineaCortada(const QString& texto, QFont fuente, QColor color, QWidget* parent)
        : QWidget(parent), texto_(texto), fuente_(std::move(fuente)), color_(color) {
        // Assistive tools get the full text even while the painted one is cut.
        setAccessibleName(texto);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(fuente_);
        return {fm.horizontalAdvance(texto_) + 1, fm.height()};
    }
    // Only 20 px are demanded, so a layout may squeeze the line far below its text; paintEvent
    // then shortens it.
    QSize minimumSizeHint() const override { return {20, QFontMetrics(fuente_).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(fuente_);
        p.setPen(color_);
        // The cut is worked out from the current width at each paint, so the line needs no
        // handling of resizes.
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(fuente_).elidedText(texto_, Qt::ElideRight, width()));
    }

private:
    QString texto_;
    QFont fuente_;
    QColor color_;
};

}  // namespace

// ---- OpcionDeHito ----

OpcionDeHito::OpcionDeHito(std::optional<IconoDeHito> icono, const QString& texto, bool seleccionada, bool compacta,
                           QWidget* parent, const QString& etiquetaAccesible)
    : QAbstractButton(parent), icono_(icono), compacta_(compacta) {
    setText(texto);
    // This has to come before setChecked, which does nothing on a button that is not checkable.
    setCheckable(true);
    setChecked(seleccionada);
    setAccessibleName(etiquetaAccesible.isEmpty() ? texto : etiquetaAccesible);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    fuente_ = fuenteDeOpcion(font(), 13, 600);
    // Maximum lets a layout shrink the chip below its hint but not stretch it, so spare room stays
    // outside the pill.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The width is both side margins, the text plus one spare pixel and, with an icon, its side and
// the gap after it. For a 60 px text with an icon, the wide chip asks for 28 + 61 + 18 + 6 = 113
// px and the compact one for 20 + 61 + 16 + 4 = 101 px. The height is 44 in both forms.
QSize OpcionDeHito::sizeHint() const {
    const int lado = compacta_ ? kLadoDeIconoCompacto : kLadoDeIconoAncho;
    const int extremos = compacta_ ? 10 : 14;
    int ancho = extremos * 2 + QFontMetrics(fuente_).horizontalAdvance(text()) + 1;
    if (icono_) ancho += lado + (compacta_ ? 4 : 6);
    return {ancho, 44};
}

// A chip may be squeezed to 80 px, with its text elided, but one that asks for less keeps its own
// width: a hint of 113 gives 80, a hint of 60 stays 60.
QSize OpcionDeHito::minimumSizeHint() const { return {std::min(sizeHint().width(), 80), 44}; }

// The half-pixel inset centres a 1 px outline on whole pixels, so it comes out sharp and inside
// the widget. In a 44 px compact chip the rectangle starts at (44 - 34) / 2 + 0.5 = 5.5 and is 33
// high, so the stroke covers 5 to 39; in a wide chip it covers the full height.
QRectF OpcionDeHito::pastilla() const {
    const double alto = compacta_ ? 34 : height();
    return QRectF(0.5, (height() - alto) / 2 + 0.5, width() - 1, alto - 1);
}

void OpcionDeHito::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const bool sel = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = pastilla();
    QColor relleno = c.acento;
    relleno.setAlphaF(0.14);
    p.setBrush(sel ? relleno : c.superficieMasAlta);
    p.setPen(QPen(sel ? c.acento : c.divisor, hasFocus() ? 2 : 1));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor tinta = sel ? c.legible(c.acento, c.superficie) : c.texto;
    const int lado = compacta_ ? kLadoDeIconoCompacto : kLadoDeIconoAncho;
    // From here x walks the same margin, icon side and gap that sizeHint adds up. Changing a
    // number in just one of the two would cut the text early or leave a hole at the end.
    double x = r.left() + (compacta_ ? 10 : 14);
    if (icono_) {
        // Centres the icon on the middle of the pill: in a 44 px chip that is 22, so a 16 px icon
        // starts at 14 and an 18 px one at 13.
        const QRect caja(static_cast<int>(x), static_cast<int>(r.center().y() - lado / 2.0), lado, lado);
        iconoDeHito(*icono_, tinta, lado).paint(&p, caja);
        x += lado + (compacta_ ? 4 : 6);
    }
    p.setPen(tinta);
    p.setFont(fuente_);
    // At its hint of 113 px, a wide chip with an icon starts the text at 38.5 and leaves 112.5 -
    // 38.5 - 14 + 2 = 62 px for 60 px of text, so nothing is cut. A narrower chip leaves less, and
    // the text is elided to it.
    const QRectF textoR(x, r.top(), r.right() - x - (compacta_ ? 10 : 14) + 2, r.height());
    p.drawText(textoR, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(fuente_).elidedText(text(), Qt::ElideRight, static_cast<int>(textoR.width())));
}

// ---- DisposicionQueSeParte ----

DisposicionQueSeParte::DisposicionQueSeParte(int entreOpciones, int entreLineas, QWidget* parent)
    : QLayout(parent), entreOpciones_(entreOpciones), entreLineas_(entreLineas) {
    // The margins have to stay at zero, because neither disponer nor sizeHint takes them into
    // account.
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not the widgets in them: deleting a widget item leaves the widget
// to its parent.
DisposicionQueSeParte::~DisposicionQueSeParte() {
    for (QLayoutItem* i : items_) delete i;
}

void DisposicionQueSeParte::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* DisposicionQueSeParte::itemAt(int index) const {
    // Qt walks a layout by raising the index until it gets null, so an index out of range must be
    // answered and not asserted.
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

// The item leaves the layout without being deleted, so the caller owns it from here on; the items
// after it move down one index.
QLayoutItem* DisposicionQueSeParte::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* i = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    return i;
}

// A dry run of disponer that moves nothing. The height of 0 does no harm, as disponer reads only
// the position and width of the rectangle.
int DisposicionQueSeParte::heightForWidth(int ancho) const { return disponer(QRect(0, 0, ancho, 0), false); }

// Large enough for the widest and the tallest item alone, since in the narrowest case each one
// sits on its own line.
QSize DisposicionQueSeParte::minimumSize() const {
    QSize s;
    for (QLayoutItem* i : items_) s = s.expandedTo(i->minimumSize());
    return s;
}

// The size with everything on a single line: widths 50, 60 and 70 with a gap of 8 give 50 + 68 +
// 78 = 196. Narrower widths are answered by heightForWidth.
QSize DisposicionQueSeParte::sizeHint() const {
    int ancho = 0;
    int alto = 0;
    for (QLayoutItem* i : items_) {
        ancho += i->sizeHint().width() + (ancho ? entreOpciones_ : 0);
        alto = std::max(alto, i->sizeHint().height());
    }
    return {ancho, alto};
}

void DisposicionQueSeParte::setGeometry(const QRect& rect) {
    // The base class stores the rectangle that geometry() returns, so this call has to stay.
    QLayout::setGeometry(rect);
    disponer(rect, true);
}

// Places the items line by line, or only measures when aplicar is false, and returns the height
// used. With a width of 200, gaps of 8 and items 44 high and 90, 80 and 70 wide, the second ends
// at 178 and fits; the third would end at 256, so it moves to y = 52 and the result is 96.
int DisposicionQueSeParte::disponer(const QRect& rect, bool aplicar) const {
    int x = rect.x();
    int y = rect.y();
    int altoDeLinea = 0;
    for (QLayoutItem* i : items_) {
        // A hidden widget takes neither room nor a gap, so the ones after it close up.
        if (i->isEmpty()) continue;
        // An item wider than the line is cut down to it and the chip elides its text; the inner
        // max keeps the width positive when the rectangle has none.
        const int ancho = std::min(i->sizeHint().width(), std::max(1, rect.width()));
        const int alto = i->sizeHint().height();
        // The first test keeps an item at the start of a line from wrapping again and leaving an
        // empty line above it. The + 1 is there because QRect::right() is x + width - 1.
        if (x > rect.x() && x + ancho > rect.right() + 1) {
            x = rect.x();
            y += altoDeLinea + entreLineas_;
            altoDeLinea = 0;
        }
        if (aplicar) i->setGeometry(QRect(x, y, ancho, alto));
        x += ancho + entreOpciones_;
        altoDeLinea = std::max(altoDeLinea, alto);
    }
    return y + altoDeLinea - rect.y();
}

// The row becomes the parent of the widgets, so they are deleted with it. They keep the order of
// the vector, and none may be null.
QWidget* filaDeOpciones(const std::vector<QWidget*>& opciones, bool compacta, QWidget* parent) {
    auto* fila = new QWidget(parent);
    auto* d = new DisposicionQueSeParte(compacta ? 6 : 8, compacta ? 0 : 8, fila);
    for (QWidget* w : opciones) {
        w->setParent(fila);
        d->addWidget(w);
    }
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Marks the height as depending on the width, since a narrower row wraps onto more lines.
    politica.setHeightForWidth(true);
    fila->setSizePolicy(politica);
    return fila;
}

// ---- DestinoElegido ----

DestinoElegido::DestinoElegido(const QString& nombre, const QString& detalle, bool privado, bool abierto, bool compacta,
                               QWidget* parent)
    : QAbstractButton(parent), abierto_(abierto) {
    setObjectName(QStringLiteral("hito-destino"));
    setAccessibleName(QStringLiteral("Tablero de destino: ") + nombre + QStringLiteral(". Cambiar"));
    // The arrow shows the open state only as a picture, so it is also given here in words.
    setAccessibleDescription(abierto ? QStringLiteral("Abierto") : QStringLiteral("Cerrado"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(compacta ? 44 : 52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, compacta ? 4 : 8, 8, compacta ? 4 : 8);
    fila->setSpacing(10);
    const int lado = compacta ? 18 : 20;
    auto* icono = new QLabel(this);
    icono->setPixmap(
        iconoDeHito(privado ? IconoDeHito::candado : IconoDeHito::grupo, c.acento, lado).pixmap(lado, lado));
    fila->addWidget(icono);
    // Compact puts name and detail on one line, wide stacks them. Both branches give the name the
    // same object name, so a lookup works in either form; the detail has an object of its own only
    // in the wide one. The stretch of 1 gives the texts all the spare width and keeps the action
    // and the arrow at the right edge.
    if (compacta) {
        auto* nd = new NombreYDetalle(nombre, detalle, this);
        nd->setObjectName(QStringLiteral("hito-destino-nombre"));
        fila->addWidget(nd, 1);
    } else {
        auto* textos = new QVBoxLayout;
        textos->setSpacing(1);
        auto* n = new LineaCortada(nombre, fuenteDeOpcion(font(), 14, 600), c.texto, this);
        n->setObjectName(QStringLiteral("hito-destino-nombre"));
        textos->addWidget(n);
        auto* d = new LineaCortada(detalle, fuenteDeOpcion(font(), 12, 400), c.textoSecundario, this);
        d->setObjectName(QStringLiteral("hito-destino-detalle"));
        textos->addWidget(d);
        fila->addLayout(textos, 1);
    }
    auto* cambiar = new QLabel(QStringLiteral("Cambiar"), this);
    cambiar->setFont(fuenteDeOpcion(font(), 13, 600));
    cambiar->setStyleSheet(QStringLiteral("color: %1;").arg(c.legible(c.acento, c.superficie).name()));
    fila->addWidget(cambiar);
    auto* flecha = new QLabel(this);
    flecha->setPixmap(
        iconoDeHito(abierto ? IconoDeHito::flechaArriba : IconoDeHito::flechaAbajo, c.acento, 20).pixmap(20, 20));
    fila->addWidget(flecha);
    // The labels would otherwise be the targets of the mouse; with this, a press anywhere on the
    // card reaches the button itself. It has to run after the last child is created, as later ones
    // would not be covered.
    for (auto* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize DestinoElegido::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(200, minimumHeight()); }

void DestinoElegido::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Keyboard focus shares the accent outline with the open state.
    p.setPen(QPen(abierto_ || hasFocus() ? c.acento : c.divisor, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// ---- ListaElegible ----

ListaElegible::ListaElegible(int tope, QWidget* parent) : QScrollArea(parent), tope_(tope) {
    setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so the rows fill it; with the horizontal bar
    // off, long names are left to the rows to elide.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contenido = new QWidget;
    filas_ = new QVBoxLayout(contenido);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    // The content has its layout before it is handed over, as QScrollArea requires, and belongs to
    // the scroll area afterwards.
    setWidget(contenido);
    viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the background filling of its widget on.
    contenido->setAutoFillBackground(false);
}

// With a limit of 200 and five rows of 52 px, the content needs 260. The loop accepts 52, 104 and
// 156, stops at 208, and the list ends up 156 px high. A list that fits takes exactly the height
// of its content.
void ListaElegible::ajustar() {
    const int contenido = widget()->sizeHint().height();
    // Scrolling, the rows keep the height they ask for (the content would otherwise be given
    // only the rows' minimum, squeezing those with a second line).
    widget()->setMinimumHeight(contenido);
    int alto = std::min(tope_, contenido);
    if (contenido > tope_) {
        // A list longer than the limit stops at the lower edge of its last whole row, so that
        // no row is cut through its text; the scroll bar tells there is more.
        int fin = 0;
        for (int i = 0; i < filas_->count(); ++i) {
            const int siguiente = fin + (i > 0 ? filas_->spacing() : 0) + filas_->itemAt(i)->sizeHint().height();
            if (siguiente > tope_) break;
            fin = siguiente;
        }
        // When even the first row is taller than the limit, fin stays 0 and the height remains the
        // limit instead of collapsing.
        if (fin > 0) alto = fin;
    }
    setMinimumHeight(alto);
    setMaximumHeight(alto);
}

// ---- FilaConRadio ----

FilaConRadio::FilaConRadio(const QString& nombre, const QString& segunda, bool elegida, int altoConSegunda,
                           QWidget* parent)
    : QAbstractButton(parent), segunda_(segunda), altoConSegunda_(altoConSegunda) {
    setText(nombre);
    setAccessibleName(nombre);
    setCheckable(true);
    setChecked(elegida);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The 240 is only a starting width, as the Expanding policy lets the row fill its list.
QSize FilaConRadio::sizeHint() const { return {240, segunda_.isEmpty() ? 48 : altoConSegunda_}; }

// Paints from back to front: highlight, radio button, whatever the subclass puts in front, then
// the texts from the x that the subclass returns.
void FilaConRadio::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.superficieAlta);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    const bool sel = isChecked();
    // The radio button sits in a 22 px box after a margin of 8, so its centre is at 19. The ring's
    // inner edge is at radius 8 and the dot ends at 5, which leaves 3 px between them.
    const QPointF centro(8 + 11, height() / 2.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(sel ? c.acento : c.textoSecundario, 2));
    p.drawEllipse(centro, 9, 9);
    if (sel) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.acento);
        p.drawEllipse(centro, 5, 5);
    }
    // The front part starts at 42, 12 px after the radio button's box. FilaDeGrupo returns 42 + 18
    // + 8 = 68, so a 240 px row has 164 px left for its texts.
    const double x = pintarDelante(p, c, 8 + 22 + 12);
    const QFont fNombre = fuenteDeOpcion(font(), 14, sel ? 700 : 500);
    const QFont fSegunda = fuenteDeOpcion(font(), 12, 400);
    const double ancho = width() - x - 8;
    const double altoNombre = QFontMetrics(fNombre).height();
    const double altoSegunda = segunda_.isEmpty() ? 0 : QFontMetrics(fSegunda).height();
    // Centres the two lines as one block: with heights of 18 and 15 in a 52 px row, the name
    // starts at 9.5. Without a second line its height counts as 0 and the name is centred alone.
    const double y = (height() - altoNombre - altoSegunda) / 2;
    p.setFont(fNombre);
    p.setPen(c.texto);
    p.drawText(QRectF(x, y, ancho, altoNombre), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(fNombre).elidedText(text(), Qt::ElideRight, static_cast<int>(ancho)));
    if (!segunda_.isEmpty()) {
        p.setFont(fSegunda);
        p.setPen(c.textoSecundario);
        p.drawText(QRectF(x, y + altoNombre, ancho, altoSegunda), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(fSegunda).elidedText(segunda_, Qt::ElideRight, static_cast<int>(ancho)));
    }
}

// ---- FilaDeGrupo ----

FilaDeGrupo::FilaDeGrupo(const QString& nombre, const QString& detalle, IconoDeHito icono, bool elegida,
                         QWidget* parent)
    : FilaConRadio(nombre, detalle, elegida, 52, parent), icono_(icono) {}

// The caller sets font, pen and text position after this returns, so the painter may be left with
// other settings.
double FilaDeGrupo::pintarDelante(QPainter& p, const TolvanColors& c, double x) {
    iconoDeHito(icono_, c.textoSecundario, 18).paint(&p, QRect(static_cast<int>(x), height() / 2 - 9, 18, 18));
    return x + 18 + 8;
}

// ---- NombreYDetalle ----

NombreYDetalle::NombreYDetalle(const QString& nombre, const QString& detalle, QWidget* parent)
    : QWidget(parent), nombre_(nombre), detalle_(detalle), fuente_(fuenteDeOpcion(font(), 14, 600)) {
    setAccessibleName(nombre);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Asks for 80 px beyond the name, enough to pass the 28 px that muestraDetalle requires.
QSize NombreYDetalle::sizeHint() const {
    const QFontMetrics fm(fuente_);
    return {fm.horizontalAdvance(nombre_) + 80, fm.height()};
}
QSize NombreYDetalle::minimumSizeHint() const { return {40, QFontMetrics(fuente_).height()}; }

// The room is measured against the uncut name: a 100 px name shows its detail from a width of 128
// on. A name that is itself being cut gives a negative rest, so the detail disappears before the
// name loses a letter.
bool NombreYDetalle::muestraDetalle() const {
    return !detalle_.isEmpty() && width() - QFontMetrics(fuente_).horizontalAdvance(nombre_) >= 28;
}

void NombreYDetalle::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setFont(fuente_);
    p.setPen(c.texto);
    const QFontMetrics fmNombre(fuente_);
    const int anchoNombre = std::min(width(), fmNombre.horizontalAdvance(nombre_) + 1);
    p.drawText(QRect(0, 0, anchoNombre, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fmNombre.elidedText(nombre_, Qt::ElideRight, anchoNombre));
    if (!muestraDetalle()) return;
    const QFont f = fuenteDeOpcion(fuente_, 12, 400);
    p.setFont(f);
    p.setPen(c.textoSecundario);
    const QFontMetrics fm(f);
    // The dot has 6 px on each side, and the detail is elided into whatever is left after it.
    int x = anchoNombre + 6;
    p.drawText(QRect(x, 0, fm.horizontalAdvance(QStringLiteral("·")), height()), Qt::AlignVCenter, QStringLiteral("·"));
    x += fm.horizontalAdvance(QStringLiteral("·")) + 6;
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(detalle_, Qt::ElideRight, width() - x));
}

}  // namespace tolvan
