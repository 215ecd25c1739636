/*
 * Makes the widgets that the pages and panels are put together from. The functions in piezas
 * return ready-made Qt widgets owned by the parent they are given, and the classes below combine
 * them into bars, rows, cards and a switch. The two row classes are buttons whose texts let the
 * mouse through, so a click on them counts for the whole row. Backgrounds take their colours from
 * the theme at each paint, while several text colours are read once, at construction.
 */
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include "core/net/api_config.h"
#include "core/ui/emoji/etiqueta_con_emojis.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace piezas {

// Adds just the icon: size, key, tooltip and the other settings come from botonRedondo.
QToolButton* botonDeIcono(NombreDeIcono nombre, const QString& clave, const QString& etiqueta, QWidget* padre) {
    QToolButton* b = botonRedondo(clave, etiqueta, padre);
    b->setIcon(icono(nombre, RanuraDeColor::texto, b));
    return b;
}

// The button shows no text, so etiqueta serves both as its accessible name and as its tooltip. 44
// is a minimum, and a layout may make the button larger.
QToolButton* botonRedondo(const QString& clave, const QString& etiqueta, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setIconSize(QSize(22, 22));
    b->setObjectName(clave);
    b->setAccessibleName(etiqueta);
    b->setToolTip(etiqueta);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setMinimumSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The label is an EtiquetaConEmojis handed out as a QLabel. The weight is cast unchecked to Qt's
// scale, where 400 is normal and 800 extra bold, and px must be above zero. secundario sets no
// colour here; it marks the label with a property.
QLabel* etiqueta(const QString& texto, int px, QWidget* padre, int peso, bool secundario) {
    auto* l = new EtiquetaConEmojis(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    if (secundario) l->setProperty("estilo", QStringLiteral("secundario"));
    return l;
}

// Either the secondary mark or the accent colour applies, never both. The accent is read from the
// parent's theme once, when the caption is built.
QLabel* rotuloDeSeccion(const QString& texto, QWidget* padre, bool acento) {
    auto* l = etiqueta(texto, 11, padre, 800, !acento);
    QFont f = l->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    l->setFont(f);
    if (acento) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, TolvanColorsX::colors(padre).acento);
        l->setPalette(p);
    }
    return l;
}

// A blank path gives no address, which leaves the avatar to its fallback. Trimming serves the test
// alone: the path is passed on as it came.
std::optional<QString> direccionDeFoto(const QString& ruta) {
    if (ruta.trimmed().isEmpty()) return std::nullopt;
    return ApiConfig::mediaUrl(ruta);
}

// takeAt hands each item over to this function, so the layout no longer deletes it. Widgets are
// deleted on the spot, not later, so a slot of a widget inside the layout must not call this
// directly. The layout itself stays and can be filled again.
void vaciar(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A nested layout is its own item: emptied, then deleted once.
        if (QLayout* l = item->layout()) {
            // Emptied first because deleting a layout does not delete the widgets it arranges;
            // they would stay on their parent.
            vaciar(l);
            delete l;
            continue;
        }
        // For a spacer widget() is null and this delete does nothing; the item still has to be
        // deleted.
        delete item->widget();
        delete item;
    }
}

// Replaces any style sheet the label already had. The colour is written with its alpha first, so
// opaque red becomes "color: #ffff0000;", and it stays fixed until the next call.
void colorearTexto(QLabel* etiqueta, const QColor& color) {
    etiqueta->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

// The action belongs to the field and goes with it. Each call adds another icon, so call it once
// per field. A larger minimum height is kept: 50 stays 50, while 0 becomes 44.
void ponerLupa(QLineEdit* campo) {
    auto* lupa = new QAction(icono("search", RanuraDeColor::textoSecundario, campo), QString(), campo);
    lupa->setObjectName(QStringLiteral("lupa"));
    campo->addAction(lupa, QLineEdit::LeadingPosition);
    // The program's one field: 44 high, or the style draws it square.
    campo->setMinimumHeight(std::max(campo->minimumHeight(), 44));
}

// The content is resized with the viewport, which is what makes it take the width given. Turning
// off the viewport's fill is half of the transparency; the caller does the same for its content
// after setWidget.
QScrollArea* desplazable(QWidget* padre) {
    auto* scroll = new QScrollArea(padre);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

}  // namespace piezas

// The accessible name and the tooltip hold the full text, whatever part of it fits on screen.
TextoRecortado::TextoRecortado(const QString& texto, int px, int peso, QWidget* parent)
    : QWidget(parent), texto_(texto) {
    QFont f = font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    setFont(f);
    setAccessibleName(texto);
    setToolTip(texto);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Rounded up, since a width of 81.2 cut to 81 would already shorten a text that was given all it
// asked for; 82 holds it.
QSize TextoRecortado::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(anchoConEmojis(texto_, font()))), QFontMetrics(font()).height());
}

// A minimum width of 0 lets a layout squeeze the text instead of widening the row; the height
// stays one line.
QSize TextoRecortado::minimumSizeHint() const { return QSize(0, QFontMetrics(font()).height()); }

// Shortens the text for the current width at each paint and keeps no shortened copy. The colour
// comes from the palette, so callers recolour this widget through its palette.
void TextoRecortado::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    pintarConEmojis(p, rect(), Qt::AlignLeft | Qt::AlignVCenter, recortarConEmojis(texto_, font(), width()));
}

// The button's click is passed on as alVolver, and the page that owns the bar decides what closing
// means. The title takes all the width left over.
BarraDePagina::BarraDePagina(const QString& titulo, const QString& etiquetaAtras, QWidget* parent) : QWidget(parent) {
    setFixedHeight(56);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(4, 0, 16, 0);
    fila->setSpacing(0);
    atras_ = piezas::botonDeIcono("arrow_back", QStringLiteral("pagina-atras"), etiquetaAtras, this);
    connect(atras_, &QToolButton::clicked, this, [this] { Q_EMIT alVolver(); });
    fila->addWidget(atras_);
    auto* t = piezas::etiqueta(titulo, 20, this, 800);
    QFont f = t->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    t->setFont(f);
    t->setObjectName(QStringLiteral("pagina-titulo"));
    fila->addWidget(t, 1);
}

// The divider is the last pixel row inside the bar, y 55 of its 56, so it adds nothing to the
// height.
void BarraDePagina::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.superficie);
    p.fillRect(QRect(0, height() - 1, width(), 1), c.divisor);
}

// datos is moved into datos_ first, so the body must read datos_ and not the emptied parameter.
// The avatar is followed by the texts, then the optional end text and end icon.
FilaDePersona::FilaDePersona(Datos datos, QWidget* parent) : QAbstractButton(parent), datos_(std::move(datos)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(datos_.nombre);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 8, 16, 8);
    fila->setSpacing(12);
    DatosDeAvatar a;
    a.radius = datos_.radio;
    a.imageUrl = piezas::direccionDeFoto(datos_.foto);
    if (datos_.inicial) a.inicial = datos_.inicial;
    if (datos_.iconoDeRespaldo) a.icono = icono(*datos_.iconoDeRespaldo, RanuraDeColor::acento, this);
    // A given initial or fallback icon builds the avatar directly; with neither, fromName works
    // from the person's name.
    auto* avatar = datos_.inicial || datos_.iconoDeRespaldo ? new UserAvatar(a, this)
                                                            : UserAvatar::fromName(datos_.nombre, a, this);
    // The parts of the row ignore the mouse; otherwise a press on the avatar or a text could miss
    // the button underneath.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    fila->addWidget(avatar);
    auto* textos = new QVBoxLayout();
    textos->setSpacing(2);
    auto* nombre = new TextoRecortado(datos_.nombre, 14, 600, this);
    nombre->setObjectName(QStringLiteral("fila-nombre"));
    nombre->setAttribute(Qt::WA_TransparentForMouseEvents);
    textos->addWidget(nombre);
    if (!datos_.subtitulo.isEmpty()) {
        auto* sub = new TextoRecortado(datos_.subtitulo, 12, 400, this);
        sub->setProperty("estilo", QStringLiteral("secundario"));
        // TextoRecortado paints with its palette's text colour, so the secondary colour is set
        // there.
        QPalette pal = sub->palette();
        pal.setColor(QPalette::WindowText, TolvanColorsX::colors(parent).textoSecundario);
        sub->setPalette(pal);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        textos->addWidget(sub);
    }
    fila->addLayout(textos, 1);
    if (!datos_.final.isEmpty()) {
        // The accent flag picks size and colour together: 20 px in the accent colour, or 11 px in
        // the secondary style. The flag is true unless the caller changes it.
        final_ = piezas::etiqueta(datos_.final, datos_.finalEnAcento ? 20 : 11, this, 400, !datos_.finalEnAcento);
        final_->setAttribute(Qt::WA_TransparentForMouseEvents);
        final_->setObjectName(QStringLiteral("fila-final"));
        if (datos_.finalEnAcento) piezas::colorearTexto(final_, TolvanColorsX::colors(parent).acento);
        fila->addWidget(final_);
    }
    if (datos_.iconoFinal) {
        // This local name hides the icono function until the end of the block.
        auto* icono = new VistaDeIcono(*datos_.iconoFinal, 20, RanuraDeColor::acento, this);
        icono->setAttribute(Qt::WA_TransparentForMouseEvents);
        icono->setObjectName(QStringLiteral("fila-icono-final"));
        fila->addWidget(icono);
    }
}

// At least 56 high: a layout asking for 48 gets 56, one asking for 70 keeps 70.
QSize FilaDePersona::sizeHint() const { return QSize(320, std::max(56, layout()->sizeHint().height())); }

// QAbstractButton leaves painting to its subclasses. At rest nothing is drawn and the parent's
// background shows.
void FilaDePersona::paintEvent(QPaintEvent*) {
    // Hovered, focused or chosen (a checkable row that is checked).
    if (!isEnabled() || !(underMouse() || hasFocus() || isChecked())) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.superficieAlta);
}

// Starts empty; callers add their rows to the layout that filas() returns. The margins keep those
// rows off the rounded edge.
Tarjeta::Tarjeta(QWidget* parent, double radio) : QWidget(parent), radio_(radio) {
    filas_ = new QVBoxLayout(this);
    filas_->setContentsMargins(4, 6, 4, 6);
    filas_->setSpacing(0);
}

void Tarjeta::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.superficieAlta);
    p.drawRoundedRect(QRectF(rect()), radio_, radio_);
}

// A control that is passed in becomes a child of the row and is deleted with it. The accessible
// name takes the whole label, note included.
FilaDeAccion::FilaDeAccion(NombreDeIcono nombre, const QString& rotulo, QWidget* parent, bool peligro, QWidget* control,
                           double tamano)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(rotulo);
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 8, 14, 8);
    fila->setSpacing(14);
    icono_ = new VistaDeIcono(nombre, 20, peligro ? RanuraDeColor::peligro : RanuraDeColor::textoSecundario, this);
    // A second line of the label is its note, smaller and in the secondary colour.
    const qsizetype corte = rotulo.indexOf(QLatin1Char('\n'));
    // The first line break splits the label: "Uno\nDos" has it at 3, so left(3) gives "Uno" and
    // mid(4) gives "Dos". Without one the index is -1 and the whole text is used. Later breaks
    // stay in the note.
    auto* texto = new QLabel(corte < 0 ? rotulo : rotulo.left(corte), this);
    QFont f = texto->font();
    // Pixel sizes are whole numbers; the default 14.5 becomes 15.
    f.setPixelSize(qRound(tamano));
    texto->setFont(f);
    texto->setObjectName(QStringLiteral("fila-rotulo"));
    texto->setWordWrap(true);  // a long label takes two lines instead of widening the panel
    QLabel* nota = nullptr;
    if (corte >= 0) {
        nota = piezas::etiqueta(rotulo.mid(corte + 1), 12, this, 400, true);
        nota->setObjectName(QStringLiteral("fila-nota"));
        nota->setWordWrap(true);
        nota->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    texto->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (peligro) piezas::colorearTexto(texto, c.peligro);
    // The icon sits in a 24 px column, level with the label's first line.
    fila->addWidget(icono_, 0, Qt::AlignVCenter);
    fila->addSpacing(4);
    auto* textos = new QVBoxLayout();
    textos->setSpacing(2);
    textos->addWidget(texto);
    if (nota) textos->addWidget(nota);
    fila->addLayout(textos, 1);
    // Unlike the texts, the control is not made transparent to the mouse here, so it can take its
    // own clicks.
    if (control) {
        control->setParent(this);
        fila->addWidget(control);
    }
}

QSize FilaDeAccion::sizeHint() const { return QSize(280, heightForWidth(280)); }

// Wrapped labels make the height depend on the width the row is given.
bool FilaDeAccion::hasHeightForWidth() const { return true; }

// Asks the layout for the height with its margins at that width, never less than 48: a result of
// 36 becomes 48, while a wrapped label needing 60 gets 60.
int FilaDeAccion::heightForWidth(int ancho) const { return std::max(48, layout()->totalHeightForWidth(ancho)); }

// Either value replaces the colour chosen at construction, the danger one included.
void FilaDeAccion::setIconoEnAcento(bool acento) {
    icono_->setRanura(acento ? RanuraDeColor::acento : RanuraDeColor::textoSecundario);
}

// The highlight stays 2 px from the sides and 1 px from top and bottom, so neighbouring rows do
// not touch when lit. There is no checked state here, unlike in FilaDePersona.
void FilaDeAccion::paintEvent(QPaintEvent*) {
    if (!isEnabled() || !(underMouse() || hasFocus())) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.superficieMasAlta);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 12, 12);
}

// Being checkable is all the state there is: QAbstractButton flips it on a click and the paint
// reads isChecked().
Interruptor::Interruptor(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(sizeHint());
}

void Interruptor::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 48 × 24 track sits in a 52 × 32 widget, leaving 2 px at the sides and 4 above and below
    // for the focus ring.
    const QRectF pista(2, 4, 48, 24);
    QColor fondo = isChecked() ? c.acento : c.superficieMasAlta;
    QColor borde = isChecked() ? c.acento : c.textoSecundario;
    QColor pulgar = isChecked() ? c.sobreAcento : c.textoSecundario;
    if (!isEnabled()) {
        fondo.setAlphaF(0.38);
        borde.setAlphaF(0.38);
        pulgar.setAlphaF(0.5);
    }
    p.setPen(QPen(borde, 2));
    p.setBrush(fondo);
    // Moved in by 1, half the pen's width, so the outer edge of the border falls exactly on the
    // track.
    p.drawRoundedRect(pista.adjusted(1, 1, -1, -1), 11, 11);
    const double d = isChecked() ? 18 : 14;
    // Switched on, the thumb is 18 wide and starts at 50 - 4 - 18 = 28, ending 4 px before the
    // track's right edge. Switched off, it is 14 wide and starts at 2 + 6 = 8. Both are centred on
    // y 16.
    const double x = isChecked() ? pista.right() - 4 - d : pista.left() + 6;
    p.setPen(Qt::NoPen);
    p.setBrush(pulgar);
    p.drawEllipse(QRectF(x, pista.center().y() - d / 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pista.adjusted(-2, -2, 2, 2), 14, 14);
    }
}

}  // namespace tolvan
