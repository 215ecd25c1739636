/*
 * Shows a task board as one row of state groups, each with a bracket header over its columns,
 * inside a horizontal scroller. Each snapshot enters through `mostrar`, which either refreshes the
 * columns that changed or has `sincronizar` create, move and delete column slots. `colocar` then
 * computes every position by hand from the shown order, and headers and bodies are made only as
 * their columns come near the view. While a column is dragged, a still picture of the board may
 * lie over it, so whatever moves, scrolls or repaints underneath has to refresh or drop that
 * picture. Menus and new columns run as coroutines started from the headers' signals.
 */
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"

#include "core/ui/animaciones.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/imagenes_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/pieza_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tolvan {

namespace {

// The column width when the board is not panoramic; it then scrolls sideways instead of fitting
// its columns to the view.
constexpr double kAnchoFijo = 236;
// The floor for panoramic columns: below it they stop shrinking and the board scrolls.
constexpr double kAnchoMinimo = 160;
// The gap inside a state's group; the wider one below separates neighbouring groups. `colocar` and
// the width rule both use the pair, so they have to agree on them.
constexpr double kEntreColumnas = 8;
constexpr double kEntreEstados = 16;
constexpr double kBajoElCorchete = 8;
constexpr double kRadio = 14;
// How long the board stays still after a scroll or a new size before a held column's way is
// pictured again.
constexpr int kEsperaTrasMoverse = 120;

QColor colorDe(const QWidget* w, TaskWorkflow estado) { return workflowColor(w, estado.name()); }

// For text, dots and glyphs, which must be readable on the surface colour. Strokes and tints take
// the plain `colorDe`.
QColor legibleDe(const QWidget* w, TaskWorkflow estado) {
    const TolvanColors c = TolvanColorsX::colors(w);
    return c.legible(colorDe(w, estado), c.superficie, 4.5);
}

QFont fuente(const QWidget* w, double px, int peso) {
    QFont f = w->font();
    f.setPixelSize(int(std::round(px)));
    f.setWeight(QFont::Weight(peso));
    return f;
}

// A 32 px wide icon button of the board's headers.
QToolButton* botonDeCabecera(QWidget* parent, GlifoDeTablero glifo, double alto) {
    auto* b = new QToolButton(parent);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(18, 18));
    b->setFixedSize(32, int(alto));
    b->setAutoRaise(true);
    b->setIcon(glifoDeTablero(glifo, TolvanColorsX::colors(parent).textoSecundario));
    // Starts hidden explicitly, so that `isHidden` already tells the truth before the window is
    // shown; the owner's `mostrar` decides whether it appears.
    b->hide();
    return b;
}

QString ayudaDeMenu(const QString& nombre) { return QStringLiteral("Opciones de la columna ") + nombre; }

}  // namespace

// ---- Rules ----

double anchoDeColumnaDeEstados(bool panoramico, double disponible, double margen, int columnas) {
    // Panoramic columns share what the margins and gaps leave. The gap count takes three states
    // with at least one column each: two gaps between states, the other columnas - 3 between
    // columns. With 1400 available, a margin of 16 and 5 columns, the gaps are 2 * 8 + 2 * 16 = 48
    // and each column gets (1400 - 32 - 48) / 5 = 264. With 800 the result would be 144, so 160
    // applies.
    if (!panoramico) return kAnchoFijo;
    if (columnas <= 0) return kAnchoMinimo;
    const double huecos = (columnas - 3) * kEntreColumnas + 2 * kEntreEstados;
    return std::max(kAnchoMinimo, (disponible - 2 * margen - huecos) / columnas);
}

// True when the state's one column bears the state's own name, so that a second header would only
// repeat the bracket. A single column with another name does not count, nor does a state without
// columns.
bool estadoSolo(const TableroPorEstado::Columnas& columnas, TaskWorkflow estado) {
    return columnas.size() == 1 && mismoNombre(columnas.front().nombre, estado.etiqueta());
}

QString textoDeColumnas(int columnas) {
    return columnas == 1 ? QStringLiteral("1 columna") : QStringLiteral("%1 columnas").arg(columnas);
}

QString textoDeTareas(int tareas) {
    return tareas == 1 ? QStringLiteral("1 tarea") : QStringLiteral("%1 tareas").arg(tareas);
}

QString etiquetaDelCorchete(TaskWorkflow estado, int tareas, int columnas) {
    return estado.etiqueta() + QStringLiteral(", ") + textoDeTareas(tareas) + QStringLiteral(", ") +
           textoDeColumnas(columnas);
}

QString etiquetaDeCabeceraDeColumna(const ColumnaDeEstado& columna, int tareas, bool conEntrada) {
    QString r = columna.nombre + QStringLiteral(", ") + columna.estado.etiqueta() + QStringLiteral(", ") +
                textoDeTareas(tareas);
    if (conEntrada) r += QStringLiteral(", entrada");
    return r;
}

QString ayudaDeEntrada(TaskWorkflow estado) {
    // The completed state has its own sentence because tasks get there by being completed.
    if (estado == TaskWorkflow::completed) return QStringLiteral("Entrada: acá caen las tareas que se completan");
    return QStringLiteral("Entrada de ") + estado.etiqueta() +
           QStringLiteral(": acá caen las tareas que llegan a este estado");
}

// ---- The state's bracket header ----

CorcheteDeEstado::CorcheteDeEstado(const QString& prefijo, TaskWorkflow estado, QWidget* parent)
    : QWidget(parent), prefijo_(prefijo), estado_(estado) {
    setObjectName(prefijo + QStringLiteral("-corchete-") + estado.name());
    // A placeholder count of 0 tasks and 1 column, replaced by the first `mostrar`.
    setAccessibleName(etiquetaDelCorchete(estado, 0, 1));
    mas_ = botonDeCabecera(this, GlifoDeTablero::mas, alto_);
    mas_->setObjectName(prefijo + QStringLiteral("-mas-") + estado.name());
    const QString ayuda = QStringLiteral("Nueva columna en ") + estado.etiqueta();
    mas_->setToolTip(ayuda);
    mas_->setAccessibleName(ayuda);
    connect(mas_, &QToolButton::clicked, this, [this] { Q_EMIT nuevaColumnaPedida(estado_); });
    menu_ = botonDeCabecera(this, GlifoDeTablero::masOpciones, alto_);
    // The button serves just the state whose single column has no header of its own.
    // `columnaSola_` is read at the click, so it is the column of the latest snapshot.
    connect(menu_, &QToolButton::clicked, this, [this] {
        if (!columnaSola_.isEmpty()) Q_EMIT menuPedido(columnaSola_, menu_);
    });
}

void CorcheteDeEstado::mostrar(int tareas, int columnas, bool solo, double alto, bool puedeArmar,
                               const QString& columnaSola) {
    tareas_ = tareas;
    columnas_ = columnas;
    solo_ = solo;
    alto_ = alto;
    // Empty unless the state is reduced to its one column and columns may be edited. The menu's
    // visibility, its key and its click all hang on this one value, so they can't disagree.
    columnaSola_ = solo && puedeArmar ? columnaSola : QString();
    setAccessibleName(etiquetaDelCorchete(estado_, tareas, columnas));
    setFixedHeight(int(alto));
    const QColor tinta = legibleDe(this, estado_);
    // The icons are made again on each call, so they take the ink of the current theme.
    mas_->setIcon(glifoDeTablero(GlifoDeTablero::mas, tinta));
    mas_->setVisible(puedeArmar);
    menu_->setIcon(glifoDeTablero(GlifoDeTablero::masOpciones, tinta));
    menu_->setVisible(!columnaSola_.isEmpty());
    // Only the menu that shows bears the column's menu key.
    menu_->setObjectName(columnaSola_.isEmpty() ? QString()
                                                : prefijo_ + QStringLiteral("-menu-columna-") + columnaSola_);
    // After the visibility is set, because a hidden button gives its place to the next one.
    colocarBotones();
    update();
}

void CorcheteDeEstado::resizeEvent(QResizeEvent*) { colocarBotones(); }

// Packs the buttons from the right edge inwards. In a bracket 300 wide the plus goes to x 256 and
// the menu to 224; without the plus, the menu takes 256. It asks `isHidden` and not `isVisible`,
// which would be false for both until the window is shown.
void CorcheteDeEstado::colocarBotones() {
    int x = width() - 12;
    for (QToolButton* b : {mas_, menu_}) {
        if (b->isHidden()) continue;
        b->setFixedSize(32, int(alto_));
        x -= 32;
        b->move(x, 0);
    }
}

// The same wording that paintEvent draws in three fonts, for example a label followed by "  3 · 2
// columnas"; a change in one has to be made in the other.
QString CorcheteDeEstado::texto() const {
    QString t = estado_.etiqueta() + QStringLiteral("  ") + QString::number(tareas_);
    if (!solo_) t += QStringLiteral(" · ") + textoDeColumnas(columnas_);
    return t;
}

QSize CorcheteDeEstado::sizeHint() const { return {200, int(alto_)}; }

// Paints in layers: the bracket's line across the full width, then patches of page colour that
// interrupt it under the buttons and the label, then the dot and the text. Another order would let
// the line show through.
void CorcheteDeEstado::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double anchoTotal = width();
    const double alto = height();
    // The bracket: up from the bottom left, a curve into the middle line, along it, and down
    // at the right.
    QPainterPath camino;
    // The path stays 1 px inside the edges so that the 2 px pen is not cut off. At a height of 30
    // the line runs at y 15 and the legs start at 21.
    camino.moveTo(1, alto);
    camino.lineTo(1, alto / 2 + 6);
    camino.quadTo(1, alto / 2, 7, alto / 2);
    camino.lineTo(anchoTotal - 7, alto / 2);
    camino.quadTo(anchoTotal - 1, alto / 2, anchoTotal - 1, alto / 2 + 6);
    camino.lineTo(anchoTotal - 1, alto);
    QPen trazo(colorDe(this, estado_), 2);
    trazo.setCapStyle(Qt::RoundCap);
    p.setPen(trazo);
    p.drawPath(camino);
    // The buttons at the right sit on the page's colour, as the label does.
    for (const QToolButton* b : {mas_, menu_})
        if (!b->isHidden()) p.fillRect(QRectF(b->geometry()).adjusted(-2, 0, 2, 0), c.fondo);

    // The label on the page's colour, so that the line does not run through it.
    const QFont nombre = fuente(this, 13, 800);
    const QFont cuenta = fuente(this, 12, 700);
    const QFont columnas = fuente(this, 11, 400);
    const QString tNombre = estado_.etiqueta();
    const QString tCuenta = QStringLiteral("  ") + QString::number(tareas_);
    const QString tColumnas = solo_ ? QString() : QStringLiteral(" · ") + textoDeColumnas(columnas_);
    // Each part is measured in its own font; the sum is the width the patch needs when nothing is
    // cut.
    const double anchoTexto = QFontMetricsF(nombre).horizontalAdvance(tNombre) +
                              QFontMetricsF(cuenta).horizontalAdvance(tCuenta) +
                              QFontMetricsF(columnas).horizontalAdvance(tColumnas);
    const double botones = (mas_->isHidden() ? 0 : 32) + (menu_->isHidden() ? 0 : 32);
    // Keeps the label's patch clear of the buttons. With a width of 236 and two buttons the text
    // gets 236 - 50 - 64 = 122, so the patch ends at 12 + 26 + 122 = 160, just where the leftmost
    // button begins. Very narrow brackets get 0 instead of a negative width.
    const double maximo = std::max(0.0, anchoTotal - 24 - 12 - 14 - botones);
    const double ancho = std::min(anchoTexto, maximo);
    const QRectF etiqueta(12, 0, 6 + 8 + 6 + ancho + 6, alto);
    p.setPen(Qt::NoPen);
    p.setBrush(c.fondo);
    p.drawRect(etiqueta);
    const QColor tinta = legibleDe(this, estado_);
    p.setBrush(tinta);
    p.drawEllipse(QRectF(etiqueta.left() + 6, alto / 2 - 4, 8, 8));
    double x = etiqueta.left() + 20;
    const double fin = etiqueta.right() - 6;
    // Writes one piece at the shared `x` and moves it on by what was really drawn. Earlier pieces
    // take the room first: when space is short the number of columns is cut before the count, and
    // the count before the name.
    auto escribir = [&](const QFont& f, const QColor& color, const QString& texto) {
        if (texto.isEmpty() || x >= fin) return;
        const QFontMetricsF m(f);
        const QString visible = m.elidedText(texto, Qt::ElideRight, fin - x);
        p.setFont(f);
        p.setPen(color);
        p.drawText(QRectF(x, 0, fin - x, alto), Qt::AlignVCenter | Qt::AlignLeft, visible);
        x += m.horizontalAdvance(visible);
    };
    escribir(nombre, tinta, tNombre);
    escribir(cuenta, tinta, tCuenta);
    escribir(columnas, c.textoSecundario, tColumnas);
}

// ---- The column header ----

namespace {

// The column's name on one line, cut with an ellipsis at the width it is given; the whole
// name is its tooltip while it is cut. It asks for the whole name's width, so what it shows
// does not change the width it gets.
class NombreDeColumna final : public QLabel {
public:
    using QLabel::QLabel;

    void ponerNombre(const QString& nombre) {
        if (nombre == nombre_) return;  // every snapshot sets it again
        nombre_ = nombre;
        setAccessibleName(nombre);
        // The size hint depends on the name, so the layout must be told before the text is cut to
        // the present width.
        updateGeometry();
        recortar();
    }
    // Measures `nombre_` and not the label's text, which may already be cut. Otherwise a shortened
    // name would ask for less room and never grow back.
    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        return {fontMetrics().horizontalAdvance(nombre_) + m.left() + m.right() + 2 * margin(),
                QLabel::sizeHint().height()};
    }
    // QLabel's own minimum would be the width of the text now shown and would keep the column from
    // narrowing; the explicit minimum width takes its place.
    QSize minimumSizeHint() const override { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        recortar();
    }

private:
    void recortar() {
        const QString visible = fontMetrics().elidedText(nombre_, Qt::ElideRight, contentsRect().width());
        // Setting a text can make the label ask for a new layout, so an unchanged one is left
        // alone and a resize doesn't set off another.
        if (text() != visible) setText(visible);
        setToolTip(visible != nombre_ ? nombre_ : QString());
    }

    QString nombre_;
};

}  // namespace

CabeceraDeColumnaDeEstado::CabeceraDeColumnaDeEstado(const QString& prefijo, const QString& columnaId, QWidget* parent)
    : QWidget(parent) {
    setObjectName(prefijo + QStringLiteral("-cabecera-") + columnaId);
    setMinimumHeight(40);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 0, 8, 0);
    fila->setSpacing(6);
    asa_ = new QLabel(this);
    asa_->setObjectName(prefijo + QStringLiteral("-asa-") + columnaId);
    asa_->setCursor(Qt::OpenHandCursor);
    asa_->hide();
    fila->addWidget(asa_);
    entrada_ = new QLabel(this);
    entrada_->setObjectName(prefijo + QStringLiteral("-entrada-") + columnaId);
    nombre_ = new NombreDeColumna(this);
    nombre_->setFont(fuente(this, 13, 700));
    // The name is typed by people: as plain text, anything like markup in it is shown as written.
    nombre_->setTextFormat(Qt::PlainText);
    // NombreDeColumna reports this as its minimum, so the name can shrink to 20 px before the
    // counter or the buttons give way.
    nombre_->setMinimumWidth(20);
    contador_ = new QLabel(this);
    contador_->setObjectName(prefijo + QStringLiteral("-contador-") + columnaId);
    contador_->setFont(fuente(this, 12, 700));
    fila->addWidget(entrada_);
    // The stretch gives the name the spare width and pushes the counter and the menu to the right
    // edge.
    fila->addWidget(nombre_, 1);
    fila->addWidget(contador_);
    menu_ = botonDeCabecera(this, GlifoDeTablero::masOpciones, 30);
    menu_->setObjectName(prefijo + QStringLiteral("-menu-columna-") + columnaId);
    fila->addWidget(menu_);
}

// Sets everything that depends on the snapshot and on the permission to edit columns. It can be
// called again and again: each part is set both ways, so a permission that is lost also takes away
// the handle, the menu and the drag cursor.
void CabeceraDeColumnaDeEstado::mostrar(const ColumnaDeEstado& columna, int tareas, bool conEntrada, bool puedeArmar) {
    estado_ = columna.estado;
    puedeArmar_ = puedeArmar;
    setCursor(puedeArmar ? Qt::OpenHandCursor : Qt::ArrowCursor);
    const TolvanColors c = TolvanColorsX::colors(this);
    asa_->setVisible(puedeArmar);
    if (puedeArmar) asa_->setPixmap(glifoDeTablero(GlifoDeTablero::asa, c.textoSecundario).pixmap(16, 16));
    menu_->setVisible(puedeArmar);
    menu_->setToolTip(ayudaDeMenu(columna.nombre));
    menu_->setAccessibleName(ayudaDeMenu(columna.nombre));
    // With the handle and the menu shown, the side margins shrink from 12 and 8 to 8 and 0, since
    // both bring space of their own.
    layout()->setContentsMargins(puedeArmar ? 8 : 12, 0, puedeArmar ? 0 : 8, 0);
    entrada_->setVisible(conEntrada);
    if (conEntrada) {
        entrada_->setPixmap(glifoDeTablero(GlifoDeTablero::entrada, legibleDe(this, columna.estado)).pixmap(15, 15));
        entrada_->setToolTip(ayudaDeEntrada(columna.estado));
    }
    static_cast<NombreDeColumna*>(nombre_)->ponerNombre(columna.nombre);  // made as one in the constructor
    // The counter takes the same palette, so both follow the theme's text colour at each snapshot.
    QPalette pal = nombre_->palette();
    pal.setColor(QPalette::WindowText, c.texto);
    nombre_->setPalette(pal);
    contador_->setPalette(pal);
    contador_->setText(QString::number(tareas));
    setAccessibleName(etiquetaDeCabeceraDeColumna(columna, tareas, conEntrada));
    update();
}

// Only remembers where a possible drag began. Other buttons, and presses without permission, go to
// QWidget, which lets the parent have them.
void CabeceraDeColumnaDeEstado::mousePressEvent(QMouseEvent* event) {
    if (!puedeArmar_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    presion_ = event->position().toPoint();
    event->accept();
}

void CabeceraDeColumnaDeEstado::mouseMoveEvent(QMouseEvent* event) {
    if (!presion_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    // Only a sideways drag moves the column.
    if (std::abs(event->position().x() - presion_->x()) < QApplication::startDragDistance()) return;
    // Cleared before the signal, so one press starts one drag at most; later moves of the same
    // press fall to the first line. The position goes out in global coordinates, since the board
    // uses another origin than this header.
    presion_.reset();
    Q_EMIT arrastreEmpezado(event->globalPosition().toPoint());
}

void CabeceraDeColumnaDeEstado::mouseReleaseEvent(QMouseEvent* event) {
    // Reached with `presion_` set only when the press never became a drag; a plain click just
    // forgets it.
    if (!presion_) return QWidget::mouseReleaseEvent(event);
    presion_.reset();
}

void CabeceraDeColumnaDeEstado::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QColor tinte = colorDe(this, estado_);
    tinte.setAlphaF(0.12);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    // The bottom is not pulled in like the other sides, so that no line of background shows
    // between the header and the body under it.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
    const double radio = kRadio - 1;
    forma.moveTo(r.left(), r.bottom());
    forma.lineTo(r.left(), r.top() + radio);
    forma.quadTo(r.left(), r.top(), r.left() + radio, r.top());
    forma.lineTo(r.right() - radio, r.top());
    forma.quadTo(r.right(), r.top(), r.right(), r.top() + radio);
    forma.lineTo(r.right(), r.bottom());
    forma.closeSubpath();
    p.setPen(Qt::NoPen);
    // The opaque surface goes first and the 12 % tint over it, so the tint doesn't mix with
    // whatever lies behind the header. Only the top corners are round; the bottom ones are square
    // to meet the body.
    p.setBrush(c.superficie);
    p.drawPath(forma);
    p.setBrush(tinte);
    p.drawPath(forma);
}

// ---- The board ----

namespace {

// The content of the board's scroller: it takes the width its host computed.
class FilaDeEstados : public QWidget {
public:
    explicit FilaDeEstados(const QString& prefijo) { setObjectName(prefijo + QStringLiteral("-estados")); }
    void setAncho(double ancho) {
        // Also ends a loop: `colocar` sets the width, the new width can resize this widget, and
        // the resize calls `colocar` again, which now finds the same value.
        if (ancho == ancho_) return;
        ancho_ = ancho;
        updateGeometry();
    }
    // Rounded up so the last column isn't clipped by a fraction of a pixel. The 400 is only a
    // preferred height; `colocar` works from the real one.
    QSize sizeHint() const override { return {int(std::ceil(ancho_)), 400}; }
    std::function<void()> alRedimensionar;

protected:
    void resizeEvent(QResizeEvent*) override {
        if (alRedimensionar) alRedimensionar();
    }

private:
    double ancho_ = 0;
};

}  // namespace

TableroDeEstados::TableroDeEstados(AnfitrionDeColumnas& anfitrion, Opciones opciones, QWidget* parent)
    : QWidget(parent), anfitrion_(anfitrion), opciones_(std::move(opciones)) {
    setObjectName(opciones_.prefijo + QStringLiteral("-tablero-de-estados"));
    auto* fila = new FilaDeEstados(opciones_.prefijo);
    fila_ = fila;
    // Groups and brackets are made once per state and indexed by `estado.index()`; snapshots only
    // change the slots inside them.
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        auto* grupo = new QWidget(fila_);
        grupo->setObjectName(opciones_.prefijo + QStringLiteral("-estado-") + estado.name());
        grupos_[std::size_t(estado.index())] = grupo;
        auto* corchete = new CorcheteDeEstado(opciones_.prefijo, estado, grupo);
        corchetes_[std::size_t(estado.index())] = corchete;
        connect(corchete, &CorcheteDeEstado::nuevaColumnaPedida, this, &TableroDeEstados::nuevaColumna);
        connect(corchete, &CorcheteDeEstado::menuPedido, this, &TableroDeEstados::abrirMenuDeColumna);
    }
    TableroDesplazable::Opciones o;
    const int m = int(opciones_.margen);
    o.relleno = QMargins(m, 8, m, m);
    o.claveDelScroll = opciones_.prefijo + QStringLiteral("-tablero-por-estado");
    o.mostrarBarra = true;
    o.reloj = opciones_.reloj;
    desplazable_ = new TableroDesplazable(fila_, o, this);
    // The columns are as high as the row, so each resize of the row places them again.
    fila->alRedimensionar = [this] { colocar(); };
    connect(&desplazable_->desplazador(), &DesplazadorDeTablero::desplazado, this,
            &TableroDeEstados::alCambiarLoVisible);
    // A column drag follows the pointer (also when the board scrolls under it) and ends with
    // the drag controller's.
    ControlDeArrastre& arrastre = anfitrion_.arrastre();
    arrastre.registrar(this);
    connect(&arrastre, &ControlDeArrastre::movido, this, &TableroDeEstados::recalcularArrastre);
    // The signal's own flag is ignored: whether the column was dropped is read from the board's
    // drag. A drag the board has already ended, or one that isn't of a column, leaves `arrastre_`
    // empty and nothing happens.
    connect(&arrastre, &ControlDeArrastre::terminado, this, [this](bool) {
        if (arrastre_) terminarArrastre(!arrastre_->soltada);
    });
    aterrizaje_.setDuration(PiezaDeColumna::kAterrizajeMs);
    aterrizaje_.setStartValue(0.0);
    aterrizaje_.setEndValue(1.0);
    aterrizaje_.setEasingCurve(QEasingCurve::OutCubic);
    // The piece flies sideways only, keeping its height. Flying from 200 to 440, it is at 320 when
    // the eased value is 0.5. The piece may be gone while the animation still runs.
    connect(&aterrizaje_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (!pieza_) return;
        const double t = v.toDouble();
        pieza_->ubicar(QPointF(inicioDelVuelo_ + (finDelVuelo_ - inicioDelVuelo_) * t, pieza_->esquina().y()));
        pieza_->setAterrizaje(t);
    });
    connect(&aterrizaje_, &QVariantAnimation::finished, this, &TableroDeEstados::aterrizar);
    esperaDelFondo_.setSingleShot(true);
    // One timer serves both cases: an existing picture is refreshed whole, and one that was
    // dropped while the board moved is taken anew.
    connect(&esperaDelFondo_, &QTimer::timeout, this, [this] {
        if (fondo_)
            fondo_->refrescar(fondo_->geometry());
        else
            tomarFondo();
    });
    // Pictures that arrive repaint cards the still picture may cover: it is taken again.
    connect(&anfitrion_.imagenes(), &ImagenesDelTablero::llegaron, this, [this] {
        if (fondo_) programarFondo(0);
    });
    // The board scrolled under a held column: its picture waits until it is still.
    connect(&desplazable_->desplazador(), &DesplazadorDeTablero::desplazado, this, [this] {
        if (!arrastre_) return;
        soltarFondo();
        programarFondo(kEsperaTrasMoverse);
    });
}

TableroDeEstados::~TableroDeEstados() {
    // Unregisters and disconnects before cancelling, so that the end of the drag does not call
    // back into a board being destroyed. The cancel is still needed, or the shared controller
    // would go on with a column that no longer exists.
    anfitrion_.arrastre().quitar(this);
    disconnect(&anfitrion_.arrastre(), nullptr, this, nullptr);
    if (arrastre_) anfitrion_.arrastre().cancelar();
    aterrizaje_.stop();
    // Deleting a null pointer does nothing, so these need no test when no drag is under way.
    delete fondo_;
    delete pieza_;
    delete aviso_;
    // The bodies unregister from the drag before the host goes.
    qDeleteAll(ranuras_);
    ranuras_.clear();
}

CorcheteDeEstado* TableroDeEstados::corchete(TaskWorkflow estado) const {
    return corchetes_[std::size_t(estado.index())];
}

std::vector<RanuraDeColumnaDeEstado*> TableroDeEstados::ranurasDe(TaskWorkflow estado) const {
    std::vector<RanuraDeColumnaDeEstado*> r;
    // Follows `orden_`, the order on screen, which is kept apart from the snapshot's order in
    // `delTablero_`. Ids without a slot are left out.
    for (const QString& id : orden_[std::size_t(estado.index())])
        if (auto* s = ranuras_.value(id)) r.push_back(s);
    return r;
}

void TableroDeEstados::setPanoramico(bool panoramico) {
    if (panoramico == panoramico_) return;
    panoramico_ = panoramico;
    colocar();
}

void TableroDeEstados::mostrar(const FotoDelTablero& foto, const CambioDelTablero& cambio) {
    // Any change in the set of columns, or in the permission to edit them, needs the full pass.
    // The size test also catches the first snapshot, when there are no slots, and a slot kept
    // hidden while its piece lands.
    if (cambio.columnas || ranuras_.size() != qsizetype(foto.columnasPorEstado.size()) ||
        foto.puedeArmarColumnas != puedeArmar_) {
        sincronizar(foto);
        if (fondo_) programarFondo(0);
        return;
    }
    for (const ColumnaDeEstadoDelTablero& col : foto.columnasPorEstado) {
        if (!cambio.columnasConCambios.contains(col.columna.id)) continue;
        auto* ranura = ranuras_.value(col.columna.id);
        if (!ranura) continue;
        const auto& deSuEstado = foto.estados.de(col.columna.estado);
        // The entry mark appears only if the state has several columns; with a single one there is
        // no doubt where tasks arrive.
        ranura->mostrar(col, estadoSolo(deSuEstado, col.columna.estado), col.columna.entrada && deSuEstado.size() > 1,
                        puedeArmar_, cambio.tarjetas);
    }
    // The counts of the brackets follow the cards.
    for (TaskWorkflow estado : TaskWorkflow::values()) mostrarCorchete(foto, estado);
    // Under a held column the picture shows the new cards once they are laid out.
    if (fondo_) programarFondo(0);
}

void TableroDeEstados::mostrarCorchete(const FotoDelTablero& foto, TaskWorkflow estado) {
    int tareas = 0;
    const auto& columnas = foto.estados.de(estado);
    // Adds up the cards of the state's columns, so columns with 4 and 3 show 7. A column without
    // an entry in the snapshot adds nothing.
    for (const ColumnaDeEstado& col : columnas)
        if (const auto* c = foto.columnaPorEstado(col.id)) tareas += int(c->tarjetas.size());
    const bool solo = estadoSolo(columnas, estado);
    // `front` is read only when `solo` holds, which already means there is exactly one column.
    corchete(estado)->mostrar(tareas, int(columnas.size()), solo, altoDeCorchete_, puedeArmar_,
                              solo ? columnas.front().id : QString());
}

void TableroDeEstados::abrirMenuDeColumna(const QString& columnaId, QWidget* ancla) {
    // The QCoro task begins at once and carries on after its handle `t` is gone, which lets a
    // plain slot start it without waiting.
    auto t = menuDeColumna(columnaId, ancla);
}

// The parameters are taken by value and the anchor as a QPointer, since the coroutine outlives the
// signal that started it and the button may disappear while the menu is open.
QCoro::Task<void> TableroDeEstados::menuDeColumna(QString columnaId, QPointer<QWidget> ancla) {
    QPointer<TableroDeEstados> yo(this);
    const auto foto = anfitrion_.foto();
    if (!puedeArmar_ || !acciones_ || !foto) co_return;
    // The board as the menu opened on it: the runner works from it.
    const TableroPorEstado tablero = foto->estados;
    // Points into the local copy `tablero`, not into the host's snapshot, which may be replaced
    // while the menu is open.
    const ColumnaDeEstado* columna = tablero.columna(columnaId);
    if (!columna) co_return;
    const ColumnaDeEstado elegida = *columna;
    auto menu = mostrarMenuDeColumna(this, ancla, opcionesDeColumna(tablero, elegida));
    const std::optional<AccionDeColumna> accion = co_await menu;
    // The board may have been destroyed during the wait, so this test must come before `this` or
    // `acciones_` is touched again.
    if (!yo || !accion) co_return;
    auto corrida = correrAccionDeColumna(this, acciones_, tablero, elegida, *accion);
    co_await corrida;
}

void TableroDeEstados::nuevaColumna(TaskWorkflow estado) {
    // The plus is hidden without permission, yet the rule is checked here too, along with
    // `acciones_`, which may not be set.
    if (!puedeArmar_ || !acciones_) return;
    auto t = accionNuevaColumna(this, acciones_, estado);
}

// Brings the slots into line with the snapshot in a fixed order: end a drag that lost its column,
// delete slots of columns that are gone, then create, move and fill the rest state by state, and
// place them last. Slots are reused by column id, so those that stay keep their widgets.
void TableroDeEstados::sincronizar(const FotoDelTablero& foto) {
    puedeArmar_ = foto.puedeArmarColumnas;
    // A dragged column that left the board or its state puts its drag down.
    if (arrastre_) {
        const ColumnaDeEstado* arrastrada = foto.estados.columna(arrastre_->columna.id);
        // Cancelled before the loop below deletes slots, so that the drag ends while the slot of
        // its column still exists. Losing the permission to edit columns ends it too.
        if (!arrastrada || arrastrada->estado != arrastre_->columna.estado || !puedeArmar_)
            anfitrion_.arrastre().cancelar();
    }
    QSet<QString> vigentes;
    for (const auto& col : foto.columnasPorEstado) vigentes.insert(col.columna.id);
    for (auto it = ranuras_.begin(); it != ranuras_.end();) {
        if (vigentes.contains(it.key())) {
            ++it;
            continue;
        }
        // The slot of a column still landing stays until its piece has landed.
        if (aterrizando_ == it.key()) {
            // Being hidden also keeps `hacerColumnasCerca` from making its contents.
            it.value()->hide();
            ++it;
            continue;
        }
        delete it.value();
        it = ranuras_.erase(it);
    }
    // One height serves all the brackets, so the columns of every state begin at the same y: 26 +
    // 8 = 34 when each state is a lone column, 38 as soon as one is not.
    bool todosSolos = true;
    for (TaskWorkflow estado : TaskWorkflow::values())
        todosSolos = todosSolos && estadoSolo(foto.estados.de(estado), estado);
    altoDeCorchete_ = todosSolos ? 26 : 30;
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        const auto& columnas = foto.estados.de(estado);
        const bool solo = estadoSolo(columnas, estado);
        QWidget* grupo = grupos_[std::size_t(estado.index())];
        QStringList& orden = delTablero_[std::size_t(estado.index())];
        orden.clear();
        for (const ColumnaDeEstado& columna : columnas) {
            const ColumnaDeEstadoDelTablero* col = foto.columnaPorEstado(columna.id);
            if (!col) continue;
            // `operator[]` adds a null entry for a new id, and the reference lets the creation
            // below fill that same entry.
            RanuraDeColumnaDeEstado*& ranura = ranuras_[columna.id];
            if (!ranura) {
                ranura = new RanuraDeColumnaDeEstado(anfitrion_, opciones_.prefijo, columna, grupo);
                connect(ranura, &RanuraDeColumnaDeEstado::corrida, this, &TableroDeEstados::colocar);
                connect(ranura, &RanuraDeColumnaDeEstado::menuPedido, this, &TableroDeEstados::abrirMenuDeColumna);
                connect(ranura, &RanuraDeColumnaDeEstado::arrastreEmpezado, this,
                        &TableroDeEstados::empezarArrastreDeColumna);
                // A child added to a parent that is already visible stays hidden until it is
                // shown.
                ranura->show();
            } else if (ranura->parentWidget() != grupo) {
                // A column passed to another state starts over in its new group.
                ranura->setParent(grupo);
                ranura->ubicar(-1, 0);
                ranura->show();
            }
            ranura->mostrar(*col, solo, columna.entrada && columnas.size() > 1, puedeArmar_, {});
            orden.push_back(columna.id);
        }
        mostrarCorchete(foto, estado);
    }
    // After the loop, since the order needs the list of every state; what is visible is looked at
    // once the slots have their places.
    reordenar();
    alCambiarLoVisible();
}

// Places groups, brackets and slots from left to right. It runs on resizes, on each step of a
// sliding column and after changes of order, so it only reads state and can be repeated at will.
void TableroDeEstados::colocar() {
    // What moves under the picture of a held column's way is pictured again.
    QRegion movido;
    const bool conFondo = fondo_ && fondo_->isVisible();
    auto ponerEn = [&](QWidget* w, QRect caja) {
        const QRect antes = w->geometry();
        w->setGeometry(caja);
        // Compares with the geometry the widget really took, which its size limits may have
        // changed from `caja`. Both the old and the new place are gathered, in window coordinates,
        // because the picture must lose the widget in one and gain it in the other.
        if (!conFondo || antes == w->geometry()) return;
        const QPoint origen = w->parentWidget()->mapTo(window(), QPoint(0, 0));
        movido += antes.translated(origen);
        movido += w->geometry().translated(origen);
    };
    int n = 0;
    for (const QStringList& orden : orden_) n += int(orden.size());
    ancho_ = anchoDeColumnaDeEstados(panoramico_, desplazable_->width(), opciones_.margen, n);
    const double paso = ancho_ + kEntreColumnas;
    const double altoFila = fila_->height();
    double x = 0;
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        const std::size_t i = std::size_t(estado.index());
        // A state without columns keeps the width of one, so its bracket still has room.
        const int k = std::max(1, int(orden_[i].size()));
        const double anchoGrupo = k * ancho_ + (k - 1) * kEntreColumnas;
        ponerEn(grupos_[i], QRect(int(std::round(x)), 0, int(std::round(anchoGrupo)), int(altoFila)));
        if (velos_[i] && velos_[i]->isVisible()) ponerVelo(i);
        ponerEn(corchetes_[i], QRect(0, 0, int(std::round(anchoGrupo)), int(altoDeCorchete_)));
        const double y = altoDeCorchete_ + kBajoElCorchete;
        int indice = 0;
        for (const QString& id : orden_[i]) {
            RanuraDeColumnaDeEstado* ranura = ranuras_.value(id);
            if (!ranura) continue;
            // The slot learns its index and the step between columns first, and then says how far
            // it still is from its place. With a step of 244, the column at index 1 with an offset
            // of 122 is drawn at 366, halfway to the next position.
            ranura->ubicar(indice, paso);
            const double izquierda = indice * paso + ranura->corrimiento();
            // Rounded for each column from the exact sum, so fractions don't build up along the
            // row. The height stops at 0 when the row is shorter than the bracket.
            ponerEn(ranura, QRect(int(std::round(izquierda)), int(y), int(std::round(ancho_)),
                                  std::max(0, int(altoFila - y))));
            ++indice;
        }
        x += anchoGrupo + kEntreEstados;
    }
    // Removes the gap added after the last group. Groups of 480, 236 and 236 make x 1000 and the
    // row 984 wide.
    static_cast<FilaDeEstados*>(fila_)->setAncho(std::max(0.0, x - kEntreEstados));
    hacerColumnasCerca();
    // Last, so the picture is refreshed with everything in its final place, and only where
    // something moved.
    if (!movido.isEmpty() && fondo_) fondo_->refrescar(movido);
}

void TableroDeEstados::alCambiarLoVisible() {
    // Columns that have just come near are made first, so their bodies are already among those
    // told below. A slot not yet made gives null and is passed over.
    hacerColumnasCerca();
    for (RanuraDeColumnaDeEstado* r : ranuras_)
        if (CuerpoDeColumna* c = r->cuerpoHecho()) c->alCambiarLoVisible();
}

void TableroDeEstados::hacerColumnasCerca() {
    // Most of a large board lies beyond the view: a column's header and body (their widgets,
    // its card heights) are made once the column comes within a column's width of the view.
    QWidget* area = desplazable_->area();
    // At the fixed width this is 244 px on either side, so a column is ready before scrolling
    // brings it in.
    const int margen = int(std::ceil(ancho_ + kEntreColumnas));
    const QRect cerca = area->rect().adjusted(-margen, 0, margen, 0);
    for (RanuraDeColumnaDeEstado* r : ranuras_) {
        // A slot without width hasn't been placed yet and its position would mean nothing.
        if (r->hecha() || r->width() <= 0 || r->isHidden()) continue;
        if (QRect(r->mapTo(area, QPoint(0, 0)), r->size()).intersects(cerca)) r->hacer();
    }
}

void TableroDeEstados::showEvent(QShowEvent*) {
    // Cards laid out while the board was hidden kept their estimated heights.
    QTimer::singleShot(0, this, &TableroDeEstados::alCambiarLoVisible);
}

void TableroDeEstados::resizeEvent(QResizeEvent*) {
    if (arrastre_) {
        // The picture was taken at the old size and can't be patched, so it is dropped and taken
        // again when the resizing pauses.
        soltarFondo();
        programarFondo(kEsperaTrasMoverse);
    }
    // The scroller goes first because `colocar` reads its width. The explicit call is needed too:
    // the row may keep its own size, and then its resize hook stays silent.
    desplazable_->setGeometry(rect());
    colocar();
}

}  // namespace tolvan
