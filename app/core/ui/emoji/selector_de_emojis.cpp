/*
 * Builds the picker and turns clicks, presses and keys into either a new list of emoji or a
 * choice. Lists from setCategoria, buscar and setRecientes go through mostrar, which fills the
 * single model and switches between the grid and the label for no recents. Taps, keyboard
 * activation and the skin tone menu end in elegir, which updates recientes_ and emits the signal.
 * The event filter on the grid and its viewport handles the mouse gestures, sends typed letters to
 * the search and keeps the columns fitted to the width.
 */
#include "core/ui/emoji/selector_de_emojis.h"

#include "core/ui/emoji/recientes_de_emojis.h"
#include "core/ui/foco/tecla_que_escribe.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

struct DatosDeCategoria {
    CategoriaDeEmoji categoria;
    NombreDeIcono icono;
    const char* nombre;
};

// The constructor makes one button per row, and setCategoria pairs categorias_[i] with
// kCategorias[i], so both must keep the same order. The button's object name uses the enum's
// number, not the row.
constexpr DatosDeCategoria kCategorias[] = {
    {CategoriaDeEmoji::recientes, "schedule", "Recientes"},
    {CategoriaDeEmoji::caras, "emoji_emotions", "Caras y personas"},
    {CategoriaDeEmoji::animales, "emoji_nature", "Animales y naturaleza"},
    {CategoriaDeEmoji::comida, "emoji_food_beverage", "Comida y bebida"},
    {CategoriaDeEmoji::actividades, "emoji_events", "Actividades"},
    {CategoriaDeEmoji::viajes, "emoji_transportation", "Viajes y lugares"},
    {CategoriaDeEmoji::objetos, "emoji_objects", "Objetos"},
    {CategoriaDeEmoji::simbolos, "emoji_symbols", "Símbolos"},
    {CategoriaDeEmoji::banderas, "emoji_flags", "Banderas"},
};

QFont fuenteDeEmojis(int px) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Color Emoji")});
    f.setPixelSize(px);
    return f;
}

// One cell of the grid: the emoji centred, a soft round background under the pointer.
class CeldaDeEmoji : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The whole cell of the grid: the emoji is larger than a line of the view's text, and a
    // press anywhere in the cell picks it.
    QSize sizeHint(const QStyleOptionViewItem& opcion, const QModelIndex& index) const override {
        // The grid size stays unset until the viewport's first resize reaches eventFilter; before
        // that the base class measures the item.
        if (const auto* vista = qobject_cast<const QListView*>(opcion.widget); vista && vista->gridSize().isValid())
            return vista->gridSize();
        return QStyledItemDelegate::sizeHint(opcion, index);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& opcion, const QModelIndex& index) const override {
        const TolvanColors c = TolvanColorsX::colors(opcion.widget);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (opcion.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            p->setPen(Qt::NoPen);
            p->setBrush(c.superficieAlta);
            // The shorter side rules, so a 40 by 44 cell gets a 38-pixel square centred in it,
            // which leaves a gap between neighbours.
            const int lado = std::min(opcion.rect.width(), opcion.rect.height()) - 2;
            QRect r(0, 0, lado, lado);
            r.moveCenter(opcion.rect.center());
            p->drawRoundedRect(r, 8, 8);
        }
        p->setFont(fuenteDeEmojis(SelectorDeEmojis::kTamanoDeEmoji));
        p->setPen(c.texto);
        // Without TextDontClip, a glyph larger than its cell would lose its edges.
        p->drawText(opcion.rect, Qt::AlignCenter | Qt::TextDontClip, index.data().toString());
        p->restore();
    }
};

QToolButton* botonDeBarra(NombreDeIcono icono, const QString& clave, const QString& etiqueta, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setObjectName(clave);
    b->setIcon(tolvan::icono(icono, RanuraDeColor::textoSecundario, padre));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(etiqueta);
    b->setAccessibleName(etiqueta);
    b->setAutoRaise(true);
    b->setMinimumSize(36, 36);
    // The selected category shows by the accent line under it (painted by the picker).
    b->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 8px; }"
                       "QToolButton:hover { background: rgba(127, 127, 127, 40); }"));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

SelectorDeEmojis::SelectorDeEmojis(QWidget* parent, QStringList recientes)
    : QWidget(parent), recientes_(std::move(recientes)) {
    setObjectName(QStringLiteral("selector-emojis"));
    setMinimumHeight(kAlto);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    barraDeCategorias_ = new QWidget(this);
    barraDeCategorias_->setObjectName(QStringLiteral("emoji-categorias"));
    auto* fila = new QHBoxLayout(barraDeCategorias_);
    fila->setContentsMargins(4, 2, 4, 2);
    fila->setSpacing(0);
    for (const auto& d : kCategorias) {
        auto* b = botonDeBarra(d.icono, QStringLiteral("emoji-categoria-%1").arg(static_cast<int>(d.categoria)),
                               QString::fromUtf8(d.nombre), barraDeCategorias_);
        b->setCheckable(true);
        // Uses clicked and not toggled, since setCategoria itself calls setChecked and would
        // otherwise call itself again. A click on the category already open unchecks its button,
        // and setCategoria checks it back.
        connect(b, &QToolButton::clicked, this, [this, cat = d.categoria] { setCategoria(cat); });
        categorias_ << b;
        fila->addWidget(b, 1);
    }
    columna->addWidget(barraDeCategorias_);
    busqueda_ = new QLineEdit(this);
    busqueda_->setObjectName(QStringLiteral("emoji-busqueda"));
    busqueda_->setAccessibleName(QStringLiteral("Buscar emoji"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar emoji"));
    busqueda_->setClearButtonEnabled(true);
    // Hidden explicitly so that showing the picker doesn't show it too. It and the category bar
    // take turns at the top.
    busqueda_->hide();
    // Typing, the clear button and alternarBusqueda all refresh the grid through this one
    // connection.
    connect(busqueda_, &QLineEdit::textChanged, this, &SelectorDeEmojis::buscar);
    columna->addWidget(busqueda_);

    cuerpo_ = new QStackedWidget(this);
    grilla_ = new QListView(cuerpo_);
    grilla_->setObjectName(QStringLiteral("emojis-grilla"));
    grilla_->setAccessibleName(QStringLiteral("Emojis"));
    grilla_->setViewMode(QListView::IconMode);
    grilla_->setMovement(QListView::Static);
    grilla_->setResizeMode(QListView::Adjust);
    // The view may measure a single item for all of them, which holds because the delegate answers
    // the same grid size for each cell.
    grilla_->setUniformItemSizes(true);
    grilla_->setSelectionMode(QAbstractItemView::NoSelection);
    grilla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grilla_->setFrameShape(QFrame::NoFrame);
    grilla_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grilla_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grilla_->setMouseTracking(true);
    grilla_->viewport()->setAttribute(Qt::WA_Hover);
    grilla_->viewport()->setAutoFillBackground(false);
    grilla_->setItemDelegate(new CeldaDeEmoji(grilla_));
    modelo_ = new QStringListModel(grilla_);
    grilla_->setModel(modelo_);
    // Item views get mouse and resize events on their viewport but key presses on the view itself,
    // so the filter is needed on both.
    grilla_->viewport()->installEventFilter(this);
    grilla_->installEventFilter(this);
    connect(grilla_, &QListView::activated, this, [this](const QModelIndex& i) { elegir(i.data().toString()); });
    cuerpo_->addWidget(grilla_);
    sinRecientes_ = new QLabel(QStringLiteral("Sin emojis recientes"), cuerpo_);
    sinRecientes_->setObjectName(QStringLiteral("emojis-sin-recientes"));
    sinRecientes_->setAlignment(Qt::AlignCenter);
    sinRecientes_->setProperty("estilo", QStringLiteral("secundario"));
    QFont f = sinRecientes_->font();
    f.setPixelSize(14);
    sinRecientes_->setFont(f);
    cuerpo_->addWidget(sinRecientes_);
    columna->addWidget(cuerpo_, 1);

    auto* abajo = new QWidget(this);
    abajo->setObjectName(QStringLiteral("emoji-barra-inferior"));
    auto* filaAbajo = new QHBoxLayout(abajo);
    filaAbajo->setContentsMargins(4, 2, 4, 2);
    auto* lupa = botonDeBarra("search", QStringLiteral("emoji-buscar"), QStringLiteral("Buscar emoji"), abajo);
    connect(lupa, &QToolButton::clicked, this, &SelectorDeEmojis::alternarBusqueda);
    filaAbajo->addWidget(lupa);
    filaAbajo->addStretch(1);
    auto* borrar = botonDeBarra("backspace", QStringLiteral("emoji-borrar"), QStringLiteral("Borrar"), abajo);
    connect(borrar, &QToolButton::clicked, this, &SelectorDeEmojis::borrarPedido);
    filaAbajo->addWidget(borrar);
    columna->addWidget(abajo);

    pulsacionLarga_.setSingleShot(true);
    pulsacionLarga_.setInterval(kPulsacionLargaMs);
    connect(&pulsacionLarga_, &QTimer::timeout, this, [this] {
        // The flag is set only when a menu did open: holding an emoji without tones for longer
        // than 500 ms still picks it on release.
        if (abrirTonos(puntoPresionado_)) tonosAbiertos_ = true;
    });
    // Comes last because it uses the buttons, the search field, the model and the stack, which
    // must all exist by now.
    setCategoria(CategoriaDeEmoji::recientes);
}

void SelectorDeEmojis::setCategoria(CategoriaDeEmoji categoria) {
    categoria_ = categoria;
    // The chosen category's icon in the accent colour, the others in the secondary text's.
    for (int i = 0; i < categorias_.size(); ++i) {
        const bool elegida = kCategorias[i].categoria == categoria;
        categorias_[i]->setChecked(elegida);
        categorias_[i]->setIcon(
            icono(kCategorias[i].icono, elegida ? RanuraDeColor::acento : RanuraDeColor::textoSecundario, this));
    }
    if (busqueda_->isVisible()) {
        // Clearing the field would run buscar and fill the grid once for nothing, as the list is
        // set just below.
        const QSignalBlocker bloqueo(busqueda_);
        busqueda_->clear();
        busqueda_->hide();
        barraDeCategorias_->show();
    }
    if (categoria == CategoriaDeEmoji::recientes) {
        mostrar(recientes_, true);
    } else {
        mostrar(CatalogoDeEmojis::instancia().deCategoria(categoria), false);
    }
}

void SelectorDeEmojis::buscar(const QString& consulta) {
    // Spaces alone count as blank; any other query goes to the catalogue with its spaces.
    if (consulta.trimmed().isEmpty()) {
        if (categoria_ == CategoriaDeEmoji::recientes) {
            mostrar(recientes_, true);
        } else {
            mostrar(CatalogoDeEmojis::instancia().deCategoria(categoria_), false);
        }
        return;
    }
    mostrar(CatalogoDeEmojis::instancia().buscar(consulta), false);
}

void SelectorDeEmojis::teclear(const QString& texto) {
    if (texto.isEmpty()) return;
    // alternarBusqueda is a toggle: called with the search already open, it would close it and
    // erase the text.
    if (!busqueda_->isVisible()) alternarBusqueda();
    busqueda_->setFocus(Qt::OtherFocusReason);
    // Moves the caret to the end and drops any selection, which insert would replace. With "ga" in
    // the field, typing "t" gives "gat".
    busqueda_->end(false);
    busqueda_->insert(texto);
}

void SelectorDeEmojis::alternarBusqueda() {
    // isVisible is also false while an ancestor is hidden, so the toggle reads the real state only
    // once the picker is on screen.
    const bool abrir = !busqueda_->isVisible();
    busqueda_->setVisible(abrir);
    barraDeCategorias_->setVisible(!abrir);
    if (abrir) {
        busqueda_->setFocus(Qt::OtherFocusReason);
    } else {
        // If there was text, this fires buscar with a blank query, which brings the category back.
        // If there was none, the grid already shows the category.
        busqueda_->clear();
    }
}

void SelectorDeEmojis::mostrar(const QStringList& emojis, bool enRecientes) {
    modelo_->setStringList(emojis);
    grilla_->scrollToTop();
    // The label stands in only for an empty recent list; a search that finds nothing leaves the
    // grid empty.
    cuerpo_->setCurrentWidget(enRecientes && emojis.isEmpty() ? static_cast<QWidget*>(sinRecientes_) : grilla_);
}

QStringList SelectorDeEmojis::visibles() const {
    return cuerpo_->currentWidget() == grilla_ ? modelo_->stringList() : QStringList{};
}

void SelectorDeEmojis::elegir(const QString& emoji) {
    if (emoji.isEmpty()) return;
    // The grid isn't refilled here, so the cells don't shift under the pointer while choosing from
    // the recent ones. The new order appears the next time the category is shown.
    recientes_ = RecientesDeEmojis::con(recientes_, emoji);
    Q_EMIT emojiElegido(emoji);
}

// Takes the point in viewport coordinates, as indexAt expects. Answers null outside the cells, for
// a text the catalogue doesn't find and for an emoji without tones.
QWidget* SelectorDeEmojis::abrirTonos(const QPoint& enLaGrilla) {
    const QModelIndex index = grilla_->indexAt(enLaGrilla);
    if (!index.isValid()) return nullptr;
    const Emoji* emoji = CatalogoDeEmojis::instancia().porTexto(index.data().toString());
    if (!emoji || emoji->tonos.isEmpty()) return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("emoji-tonos"));
    menu->setAccessibleName(QStringLiteral("Tonos de piel"));
    // The menu deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(fuenteDeEmojis(22));
    // The plain form comes first, so five tones give a menu of six entries.
    for (const QString& forma : QStringList{emoji->texto} + emoji->tonos) {
        QAction* accion = menu->addAction(forma);
        connect(accion, &QAction::triggered, this, [this, forma] { elegir(forma); });
    }
    // popup wants screen coordinates, while visualRect answers in the viewport's; the menu opens
    // at the cell's lower left corner.
    menu->popup(grilla_->viewport()->mapToGlobal(grilla_->visualRect(index).bottomLeft()));
    return menu;
}

void SelectorDeEmojis::setRecientes(QStringList recientes) {
    recientes_ = std::move(recientes);
    // With the search open the list is only stored, so that the results stay in place; closing the
    // search shows it.
    if (categoria_ == CategoriaDeEmoji::recientes && !busqueda_->isVisible()) mostrar(recientes_, true);
}

void SelectorDeEmojis::keyPressEvent(QKeyEvent* evento) {
    // A letter typed on a category button or on the picker goes to the search.
    if (const QString texto = textoQueEscribe(*evento); !texto.isEmpty()) {
        teclear(texto);
        return;
    }
    QWidget::keyPressEvent(evento);
}

bool SelectorDeEmojis::eventFilter(QObject* objeto, QEvent* evento) {
    // The grid would take a letter for its own item search, which finds no emoji.
    if (objeto == grilla_ && evento->type() == QEvent::KeyPress) {
        if (const QString texto = textoQueEscribe(*static_cast<QKeyEvent*>(evento)); !texto.isEmpty()) {
            teclear(texto);
            return true;
        }
        // Keys that write no text, such as the arrows, go on to the grid for moving between cells.
        return QWidget::eventFilter(objeto, evento);
    }
    if (objeto != grilla_->viewport()) return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
        case QEvent::Resize: {
            // Eight columns over the width the grid has now.
            const int ancho = std::max(1, grilla_->viewport()->width() / kColumnas);
            // Setting the grid size lays the items out again, so it is skipped while the column
            // width stays the same, as from 320 to 327 pixels.
            if (grilla_->gridSize().width() != ancho) grilla_->setGridSize(QSize(ancho, 44));
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(evento);
            // Each press starts afresh: a flag left from an earlier menu would make the release
            // ignore this tap.
            tonosAbiertos_ = false;
            puntoPresionado_ = e->position().toPoint();
            if (e->button() == Qt::RightButton) {
                abrirTonos(puntoPresionado_);
                tonosAbiertos_ = true;
                return true;
            }
            if (e->button() == Qt::LeftButton) pulsacionLarga_.start();
            break;
        }
        case QEvent::MouseMove:
            // A small drift is allowed while holding. Moving 6 across and 5 down adds up to 11,
            // over the limit of 10, and cancels the long press but not the tap.
            if (pulsacionLarga_.isActive() &&
                (static_cast<QMouseEvent*>(evento)->position().toPoint() - puntoPresionado_).manhattanLength() > 10)
                pulsacionLarga_.stop();
            break;
        case QEvent::MouseButtonRelease: {
            // Stopped first, so that a short tap doesn't open the tone menu after the button is
            // up.
            pulsacionLarga_.stop();
            auto* e = static_cast<QMouseEvent*>(evento);
            if (e->button() != Qt::LeftButton || tonosAbiertos_) return true;
            const QModelIndex index = grilla_->indexAt(e->position().toPoint());
            // Press and release must fall on the same cell: dragging from one emoji to another
            // picks neither.
            if (index.isValid() && index == grilla_->indexAt(puntoPresionado_)) elegir(index.data().toString());
            return true;
        }
        default:
            break;
    }
    return QWidget::eventFilter(objeto, evento);
}

void SelectorDeEmojis::paintEvent(QPaintEvent*) {
    // The bars on the raised colour with a divider, the grid on the surface.
    QPainter p(this);
    const TolvanColors c = TolvanColorsX::colors(this);
    p.fillRect(rect(), c.superficie);
    // The upper band belongs to whichever of the category bar and the search is showing. The lower
    // bar is found by the object name given in the constructor, so the two names must stay equal.
    for (QWidget* barra : {barraDeCategorias_->isVisible() ? barraDeCategorias_ : static_cast<QWidget*>(busqueda_),
                           findChild<QWidget*>(QStringLiteral("emoji-barra-inferior"))}) {
        if (!barra) continue;
        p.fillRect(barra->geometry(), c.superficieAlta);
    }
    // The column has no spacing, so these lines fall on the last row of the upper bar and the
    // first of the lower one. They are drawn after the fills, which would cover them.
    p.fillRect(QRect(0, cuerpo_->geometry().top() - 1, width(), 1), c.divisor);
    p.fillRect(QRect(0, cuerpo_->geometry().bottom() + 1, width(), 1), c.divisor);
    // The selected category's indicator.
    for (QToolButton* b : categorias_) {
        if (!b->isChecked() || !barraDeCategorias_->isVisible()) continue;
        const QRect r = b->geometry().translated(barraDeCategorias_->pos());
        p.fillRect(QRect(r.left() + 6, r.bottom() - 1, r.width() - 12, 2), c.acento);
    }
}

}  // namespace tolvan
