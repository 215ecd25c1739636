/*
 * Builds the board picker and keeps its rows, highlight and scroll position in step with the
 * search text. The constructor orders the boards and makes the widgets once; from then on
 * aplicarBusqueda recomputes visibles_ and shows or hides what exists. resaltado_ is an index into
 * visibles_, so both have to change together. Keys typed in the search field pass through
 * eventFilter to _alTeclear, and both Enter and a click on a row end in _elegir, which only emits
 * a signal and leaves closing to its receiver.
 */
#include "features/workspace/presentation/widgets/tableros/lista_de_tableros.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/fila_de_tablero.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {

// The colour goes in through the palette's WindowText, the role a QLabel draws its text with. The
// parent owns the label.
QLabel* texto(const QString& t, int tamano, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    QFont f = l->font();
    f.setPixelSize(tamano);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

}  // namespace

ListaDeTableros::ListaDeTableros(Modo modo, Datos datos, QWidget* parent)
    : QWidget(parent), modo_(modo), datos_(std::move(datos)) {
    setObjectName(QStringLiteral("selector-de-tableros-cuerpo"));
    const TolvanColors c = TolvanColorsX::colors(this);
    // My board is the row without an id; the rest of the class recognises it by that. It and the
    // ordered boards have to be ready before construirSecciones reads them.
    mio_ = {std::nullopt, QStringLiteral("Mi tablero"), datos_.misAbiertas, std::nullopt};
    ordenados_ = ordenarTableros(datos_.tableros, datos_.recientes);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(8, 8, 8, 8);
    v->setSpacing(6);
    busqueda_ = new QLineEdit(this);
    busqueda_->setObjectName(QStringLiteral("selector-de-tableros-buscar"));
    busqueda_->setAccessibleName(QStringLiteral("Buscar tablero"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar tablero"));
    busqueda_->addAction(glifoDeTablero(GlifoDeTablero::lupa, c.textoSecundario), QLineEdit::LeadingPosition);
    busqueda_->setMinimumHeight(40);
    busqueda_->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-radius: 20px; padding: 0 12px;"
                                            " background: %1; color: %2; font-size: 14px; }")
                                 .arg(c.superficieMasAlta.name(QColor::HexArgb), c.texto.name(QColor::HexArgb)));
    // In the sheet the field takes the keyboard only when tapped, so no on-screen keyboard
    // covers the list at once.
    busqueda_->setFocusPolicy(modo_ == Modo::desplegable ? Qt::StrongFocus : Qt::ClickFocus);
    // The filter sees the keys before the field does, so the list can be driven while the keyboard
    // focus stays in the search.
    busqueda_->installEventFilter(this);
    connect(busqueda_, &QLineEdit::textChanged, this, &ListaDeTableros::aplicarBusqueda);
    v->addWidget(busqueda_);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("selector-de-tableros-lista"));
    area_->setAccessibleName(QStringLiteral("Tableros"));
    area_->setFrameShape(QFrame::NoFrame);
    // Keeps the focus from moving to the scroll area, where the filter on the field would no
    // longer see the arrows.
    area_->setFocusPolicy(Qt::NoFocus);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    contenido_ = new QWidget(area_);
    // The layout and rows are made before setWidget, since QScrollArea expects the widget to have
    // its layout by then.
    construirSecciones();
    area_->setWidget(contenido_);
    // The rows lie on the card's own surface (setWidget turned the fill on).
    contenido_->setAutoFillBackground(false);
    v->addWidget(area_, 1);

    if (modo_ == Modo::desplegable) {
        auto* linea = new QFrame(this);
        linea->setFixedHeight(1);
        linea->setStyleSheet(QStringLiteral("background: %1;").arg(c.divisor.name(QColor::HexArgb)));
        v->addWidget(linea);
        auto* pista = texto(QStringLiteral("↑ ↓ elegir · Enter abrir · Ctrl K desde cualquier lado"), 11,
                            c.textoSecundario, this);
        pista->setObjectName(QStringLiteral("selector-de-tableros-pista"));
        // The arrows name keys here: they are content of the hint, not icons.
        pista->setProperty("simbolosDeContenido", true);
        pista->setContentsMargins(6, 0, 6, 2);
        v->addWidget(pista);
    }
    // Run once with an empty search to fill visibles_, highlight the first row and hide the "none
    // found" label, which is created along with the rows.
    aplicarBusqueda(QString());
}

QWidget* ListaDeTableros::encabezado(const QString& titulo, IconoDeSeccion icono) {
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* fila = new QWidget(contenido_);
    fila->setObjectName(QStringLiteral("selector-de-tableros-seccion"));
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(10, 10, 10, 4);
    h->setSpacing(6);
    if (icono != IconoDeSeccion::ninguno) {
        auto* i = new QLabel(fila);
        const auto glifo = icono == IconoDeSeccion::fijo ? GlifoDeTablero::fijo : GlifoDeTablero::reloj;
        i->setPixmap(glifoDeTablero(glifo, c.textoSecundario).pixmap(14, 14));
        h->addWidget(i);
    }
    auto* t = texto(titulo.toUpper(), 11, c.textoSecundario, fila);
    QFont f = t->font();
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    t->setFont(f);
    // Gives assistive technology the title as written rather than the capitals on screen.
    t->setAccessibleName(titulo);
    h->addWidget(t, 1);
    return fila;
}

// Fills filas_ and encabezados_, which the later searches rely on: a row or heading not made here
// could never be shown by them. The headings are keyed by title, so two sections must not share
// one.
void ListaDeTableros::construirSecciones() {
    auto* v = new QVBoxLayout(contenido_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    const bool enHoja = modo_ == Modo::hoja;
    // Without a search the sections hold every row, in the order a search keeps too: My
    // board, the recent boards, the others.
    for (const SeccionDelSelector& s : _secciones(mio_, ordenados_, QString())) {
        QWidget* e = encabezado(s.titulo, s.icono);
        encabezados_[s.titulo] = e;
        v->addWidget(e);
        for (const FilaDelSelector& f : s.filas) {
            // With no current id, only My board matches. With an empty one, no row is marked: My
            // board has no id, which differs from an empty id. With "a7", the row whose id is "a7"
            // matches.
            const bool actual = datos_.actual ? f.id == datos_.actual : !f.id;
            auto* fila = new FilaDeTablero(f, actual, enHoja, contenido_);
            // The id is copied into the lambda because the sections being walked are temporary and
            // gone by the time of a click.
            connect(fila, &QAbstractButton::clicked, this, [this, id = f.id] { _elegir(id); });
            // The row's object name serves as its key, so it has to equal what claveDeFila gives
            // for the same id; filaDe and the search look rows up that way.
            filas_[fila->objectName()] = fila;
            v->addWidget(fila);
        }
    }
    vacio_ = new QLabel(QStringLiteral("Ningún tablero se llama así."), contenido_);
    vacio_->setObjectName(QStringLiteral("selector-de-tableros-vacio"));
    vacio_->setAlignment(Qt::AlignCenter);
    vacio_->setContentsMargins(16, 24, 16, 24);
    v->addWidget(vacio_);
    v->addStretch(1);
}

FilaDeTablero* ListaDeTableros::filaDe(const std::optional<QString>& id) const {
    const auto it = filas_.find(claveDeFila(id));
    return it == filas_.end() ? nullptr : it->second;
}

// Runs at every change of the text. The widgets keep their place in the layout, so the visible
// rows follow the order they were built in, and visibles_ has to list them in that same order for
// the arrows to move as seen.
void ListaDeTableros::aplicarBusqueda(const QString& texto) {
    const auto secciones = _secciones(mio_, ordenados_, texto);
    visibles_ = _visibles(secciones);
    // The first section decides for all of them: an untitled one means search results, and then no
    // heading is shown.
    const bool conTitulos = !secciones.empty() && !secciones.front().titulo.isEmpty();
    for (auto& [titulo, e] : encabezados_) {
        const bool esta =
            std::any_of(secciones.begin(), secciones.end(), [&](const auto& s) { return s.titulo == titulo; });
        e->setVisible(conTitulos && esta);
    }
    for (auto& [clave, fila] : filas_) {
        const bool esta = std::any_of(visibles_.begin(), visibles_.end(),
                                      [&](const FilaDelSelector& f) { return claveDeFila(f.id) == clave; });
        fila->setVisible(esta);
    }
    vacio_->setVisible(visibles_.empty());
    // The old index could point past the end of the shorter list, so it goes back to 0 before the
    // highlight is redrawn. No scrolling is asked for, as the list returns to the top right after.
    resaltado_ = 0;
    marcarResaltado(false, true);
    area_->verticalScrollBar()->setValue(0);
    // Hidden rows take no room in the layout, so the height wanted by sizeHint has changed and the
    // parent layout must ask again.
    updateGeometry();
}

void ListaDeTableros::marcarResaltado(bool desplazar, bool haciaAbajo) {
    // With no visible rows there is no key, and the loop below then takes the highlight off every
    // row.
    const std::optional<QString> clave =
        resaltado_ < static_cast<int>(visibles_.size())
            ? std::optional<QString>(claveDeFila(visibles_[static_cast<size_t>(resaltado_)].id))
            : std::nullopt;
    for (auto& [k, fila] : filas_) fila->setResaltada(clave && k == *clave);
    if (!desplazar || !clave) return;
    // The row comes into view at the end when moving down, at the start when moving up; a
    // row already in view stays where it is.
    FilaDeTablero* fila = filas_.at(*clave);
    // Measured inside contenido_, the position is in the same units as the scroll bar's value.
    // With a 200 px view at 0, a 40 px row at y = 220 ends at 260; moving down sets the bar to 60,
    // which puts the row's end on the lower edge.
    const int y = fila->mapTo(contenido_, QPoint(0, 0)).y();
    QScrollBar* barra = area_->verticalScrollBar();
    const int alto = area_->viewport()->height();
    if (y < barra->value() || y + fila->height() > barra->value() + alto)
        barra->setValue(haciaAbajo ? y + fila->height() - alto : y);
}

// False leaves the key to the search field, so letters and editing keys go on working there.
bool ListaDeTableros::_alTeclear(int tecla) {
    const int n = static_cast<int>(visibles_.size());
    switch (tecla) {
        case Qt::Key_Escape:
            Q_EMIT cierrePedido();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            // With nothing to highlight the arrows are not consumed, and moverResaltado is not
            // called with a count of zero.
            if (n == 0) return false;
            resaltado_ = moverResaltado(resaltado_, tecla == Qt::Key_Down ? 1 : -1, n);
            marcarResaltado(true, tecla == Qt::Key_Down);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Without a row to choose, nothing is emitted and Enter passes on to the field.
            if (const auto i = filaParaElegir(resaltado_, n)) {
                _elegir(visibles_[static_cast<size_t>(*i)].id);
                return true;
            }
            return false;
        default:
            return false;
    }
}

// My board goes out as an empty id with true; the flag, not the empty text, is what tells the
// receiver so.
void ListaDeTableros::_elegir(const std::optional<QString>& id) { Q_EMIT elegido(id.value_or(QString()), !id); }

bool ListaDeTableros::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == busqueda_ && evento->type() == QEvent::KeyPress) {
        // Returning true stops the event here; otherwise a handled key would also act on the text
        // field.
        if (_alTeclear(static_cast<QKeyEvent*>(evento)->key())) return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

QSize ListaDeTableros::sizeHint() const {
    // As tall as all the rows: the card that holds the list caps the height.
    QSize s = QWidget::sizeHint();
    // The base hint counts the scroll area at its own preferred height, so that share is swapped
    // for the height of the content. With a hint of 300, of which the area takes 190, and 500 of
    // rows, the result is 610.
    s.setHeight(s.height() - area_->sizeHint().height() + contenido_->sizeHint().height());
    s.setWidth(std::max(s.width(), 320));
    return s;
}

}  // namespace tolvan
