/*
 * Builds a row of column chips over a paged view and keeps the two on the same page index. A
 * change signalled by the controller or by the column order asks for a rebuild, which reads the
 * controller's snapshot, remakes the pages and chips and publishes the state of the page in view.
 * A page change reported by the view moves the index, remakes the chips and publishes, but leaves
 * the pages alone. A chip press only asks the view to animate, and the index follows when the view
 * reports the new page.
 */
#include "features/workspace/presentation/widgets/mi_tablero/tablero_deslizable.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/medidas_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/acciones_de_columnas_propias.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/filas_de_tareas.h"
#include "features/workspace/presentation/widgets/mi_tablero/hoja_ordenar_columnas.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

constexpr int kAltoDeChip = 44;
// Pixels, not characters. The size hint and the painting both cap the name with it, so the width
// reserved is the width drawn.
constexpr int kNombreMaximo = 140;

// A column without an own record must have a state, since `estado` is dereferenced unchecked.
QColor colorDe(const TolvanColors& c, const ColumnaDeMiTablero& col) {
    return col.propia ? _colorDeColumna(c, *col.propia) : MilestoneState::base(c, *col.estado).colour;
}

// Measuring and painting both take their font from here; with different fonts the text would no
// longer fit the width that sizeHint reserves.
QFont fuenteDeChip(const QWidget* w, bool negrita) {
    QFont f = w->font();
    f.setPixelSize(13);
    f.setWeight(negrita ? QFont::Bold : QFont::Normal);
    return f;
}

QString textoDeVacio(const ColumnaDeMiTablero& col) {
    if (col.propia) return QString::fromUtf8("Vacía. Mantené apretada una tarea para traerla acá.");
    return textoDeSeccionVacia(*col.estado, TaskGesture::swipe);
}

// The card of a page, painted in the theme's colours: the surface with corners of 16 (on a
// phone square at the bottom, under a 4-px strip in the column's colour), or, for the
// new-column page, the surface at 60 % with a border in the divider colour.
class MarcoDePagina final : public QWidget {
public:
    // `franja` sets the shape and the strip, `velo` the fill and the border. A column page on a
    // phone passes the first, the new-column page the second, and a column page elsewhere neither.
    // The column is held by value, so the card does not depend on the board's list.
    MarcoDePagina(std::optional<ColumnaDeMiTablero> franja, bool velo, QWidget* parent)
        : QWidget(parent), franja_(std::move(franja)), velo_(velo) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-px border on whole pixels, so it stays sharp and
        // inside the widget.
        const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath forma;
        if (franja_) {
            forma.moveTo(caja.bottomLeft());
            forma.lineTo(caja.left(), caja.top() + 16);
            // Qt measures angles counter-clockwise from three o'clock: the arc starts at 180 (the
            // left side) and sweeps -90, clockwise to the top. The box of 32 gives the radius of
            // 16.
            forma.arcTo(QRectF(caja.left(), caja.top(), 32, 32), 180, -90);
            forma.lineTo(caja.right() - 16, caja.top());
            forma.arcTo(QRectF(caja.right() - 32, caja.top(), 32, 32), 90, -90);
            forma.lineTo(caja.bottomRight());
            forma.closeSubpath();
        } else {
            forma.addRoundedRect(caja, 16, 16);
        }
        QColor fondo = c.superficie;
        if (velo_) fondo.setAlphaF(0.6);
        p.fillPath(forma, fondo);
        if (velo_) p.strokePath(forma, QPen(c.divisor, 1));
        if (franja_) {
            // The strip is a plain rectangle; the clip makes it follow the rounded top corners.
            p.setClipPath(forma);
            p.fillRect(QRectF(0, 0, width(), 4), colorDe(c, *franja_));
        }
    }

private:
    std::optional<ColumnaDeMiTablero> franja_;
    bool velo_;
};

}  // namespace

// ---- ChipDeColumna ----

ChipDeColumna::ChipDeColumna(ColumnaDeMiTablero columna, int cantidad, bool elegida, QWidget* parent)
    : QAbstractButton(parent), columna_(std::move(columna)), cantidad_(cantidad), elegida_(elegida) {
    // alCambiarDePagina finds the chip by this name, so the prefix and key must match there.
    setObjectName(QStringLiteral("mi-tablero-chip-") + columna_.clave());
    // Being chosen is fixed at construction: a page change makes new chips instead of toggling
    // these.
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kAltoDeChip);
    setAccessibleName(columna_.nombre() + QStringLiteral(", ") + QString::number(cantidad_));
    setProperty("elegida", elegida_);
}

// Takes ownership of the control, which must not be null. setParent hides a widget, hence the
// show(). The size hint grows with the menu, and resizeEvent is called by hand to place it even if
// the chip's size does not change; that handler ignores its argument, so null is fine.
void ChipDeColumna::setMenu(QWidget* menu) {
    menu_ = menu;
    menu_->setParent(this);
    menu_->show();
    updateGeometry();
    resizeEvent(nullptr);
}

// Adds up the same steps that paintEvent walks with `x`. A name 200 wide is cut to 140, so with a
// count 8 wide the chip takes 12 + 16 + 6 + 140 + 8 + 8 + 12 = 202, or 234 when the menu's 44
// replaces the last 12.
QSize ChipDeColumna::sizeHint() const {
    const QFontMetrics nombre(fuenteDeChip(this, elegida_));
    const QFontMetrics cuenta(fuenteDeChip(this, true));
    const int ancho = 12 + 16 + 6 + std::min(kNombreMaximo, nombre.horizontalAdvance(columna_.nombre())) + 8 +
                      cuenta.horizontalAdvance(QString::number(cantidad_)) + (menu_ ? 44 : 12);
    return {ancho, kAltoDeChip};
}

void ChipDeColumna::resizeEvent(QResizeEvent*) {
    if (menu_) menu_->setGeometry(width() - 44, 0, 44, 44);
}

void ChipDeColumna::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const QColor color = colorDe(c, columna_);
    const QColor tinta = c.legible(color, c.superficie, 3);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF caja = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (elegida_) {
        // The veil is translucent, so the surface is painted first; otherwise whatever lies behind
        // the chip would show through. The veil and its border go on with the drawRoundedRect
        // shared by both branches.
        QColor velo = color;
        velo.setAlphaF(0.18);
        p.setBrush(c.superficie);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
        p.setBrush(velo);
        p.setPen(QPen(tinta, 1.5));
    } else {
        p.setBrush(c.superficie);
        p.setPen(QPen(c.divisor, 1));
    }
    p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    if (hasFocus()) {
        // Without clearing the brush, the focus ring would fill the chip again.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.acento, 2));
        p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    }
    double x = 12;
    const double cy = height() / 2.0;
    // An own column has no state, so it gets an empty MilestoneState and falls to the dot, as does
    // a state with no icon. The dot is 10 wide, centred in the same 16-px slot as the glyph.
    const MilestoneState e = columna_.estado ? MilestoneState::base(c, *columna_.estado) : MilestoneState{};
    if (columna_.estado && e.icon) {
        pintarGlifoDeTablero(p, *e.icon, QRectF(x, cy - 8, 16, 16), tinta);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(tinta);
        p.drawEllipse(QRectF(x + 3, cy - 5, 10, 10));
    }
    x += 16 + 6;
    const QFont fn = fuenteDeChip(this, elegida_);
    const QFontMetrics mn(fn);
    const QString nombre = mn.elidedText(columna_.nombre(), Qt::ElideRight, kNombreMaximo);
    p.setFont(fn);
    p.setPen(c.texto);
    // The elided name is measured again, so the count sits right after a short name and never
    // starts beyond the space reserved for a long one.
    const double anchoNombre = std::min(kNombreMaximo, mn.horizontalAdvance(nombre));
    p.drawText(QRectF(x, 0, anchoNombre + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, nombre);
    x += anchoNombre + 8;
    p.setFont(fuenteDeChip(this, true));
    p.setPen(elegida_ ? c.texto : c.textoSecundario);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, QString::number(cantidad_));
}

// ---- TableroDeslizable ----

TableroDeslizable::TableroDeslizable(MobileWorkspaceController& controller, bool telefono, QWidget* parent,
                                     OrdenMiTablero* orden)
    : QWidget(parent),
      controller_(&controller),
      telefono_(telefono),
      orden_(orden ? *orden : OrdenMiTablero::instancia()),
      filaDeChips_(new QScrollArea(this)),
      chips_(new QWidget),
      capasDeChips_(new QHBoxLayout(chips_)),
      vista_(new VistaPaginada(this)),
      ejecutor_(new EjecutorDeMovidas(controller, this)) {
    // `orden_` is a reference: an order passed in must outlive the board. Null picks the shared
    // instance.
    setObjectName(QStringLiteral("mi-tablero-tablero"));
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(8);
    filaDeChips_->setObjectName(QStringLiteral("mi-tablero-columnas-fila"));
    filaDeChips_->setFrameShape(QFrame::NoFrame);
    filaDeChips_->setWidgetResizable(true);
    filaDeChips_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filaDeChips_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The 4 extra pixels are the margins of 2 above and below the chips.
    filaDeChips_->setFixedHeight(kAltoDeChip + 4);
    capasDeChips_->setContentsMargins(16, 2, 16, 2);
    capasDeChips_->setSpacing(8);
    filaDeChips_->setWidget(chips_);
    capas->addWidget(filaDeChips_);
    vista_->setObjectName(QStringLiteral("mi-tablero-deslizable"));
    capas->addWidget(vista_, 1);
    connect(vista_, &VistaPaginada::paginaCambiada, this, &TableroDeslizable::alCambiarDePagina);

    // Joins a burst of signals into one rebuild on the next turn of the event loop, which also
    // lets the code that raised the signal finish before the pages are replaced. With `this` as
    // context, the timer is dropped if the board is destroyed first.
    const auto pedir = [this] {
        if (pendiente_) return;
        pendiente_ = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a change signalled during it asks for another one
            // instead of being lost.
            pendiente_ = false;
            reconstruir();
        });
    };
    connect(&controller, &MobileWorkspaceController::cambiado, this, pedir);
    connect(&orden_, &OrdenMiTablero::cambiado, this, pedir);
    // The first build runs at once, so the board has its pages when the constructor returns.
    // Nobody can be connected to `estadoVisible` yet; the starting state is read from
    // estadoPublicado().
    reconstruir();
}

int TableroDeslizable::paginas() const {
    // The flag is the same test by which reconstruir adds the last page, and the two must agree.
    // Once the controller is gone there are no pages.
    return controller_ ? paginasDelDeslizable(int(columnas_.size()), controller_->columnas().has_value()) : 0;
}

void TableroDeslizable::reconstruir() {
    if (!controller_) return;
    // Each column keeps where its list was scrolled to.
    for (int i = 0; i < vista_->cantidad(); ++i)
        if (auto* lista = vista_->pagina(i) ? vista_->pagina(i)->findChild<QScrollArea*>() : nullptr)
            desplazamientos_.insert(lista->objectName(), lista->verticalScrollBar()->value());
    // The order matters here: the offsets above are read while the old pages are still in the
    // view, and paginas() below counts the new `columnas_`.
    columnas_ = _columnasDeMiTablero(*controller_->foto(), orden_);
    const int total = paginas();
    actual_ = paginaAcotada(actual_, total);
    std::vector<QWidget*> hechas;
    // Pages are made in column order, so one index serves the column, its page and its chip. The
    // last page, when there is one, has index columnas_.size().
    for (int i = 0; i < int(columnas_.size()); ++i) hechas.push_back(pagina(columnas_[std::size_t(i)], i));
    if (controller_->columnas()) hechas.push_back(paginaNuevaColumna(int(columnas_.size())));
    vista_->setPaginas(hechas);
    // `actual_` is already set, so if the view reports this page as a change, alCambiarDePagina
    // ignores it.
    vista_->saltarA(actual_);
    llenarChips();
    publicar();
}

// A full rebuild is needed because margins, head, strip and the place of the own column's menu all
// depend on the flag.
void TableroDeslizable::setTelefono(bool telefono) {
    if (telefono == telefono_) return;
    telefono_ = telefono;
    reconstruir();
}

void TableroDeslizable::conectarFila(QObject* fila) {
    // The cast is unchecked: the object passed must be a TaskRow.
    auto* f = static_cast<TaskRow*>(fila);
    connect(f, &TaskRow::alAbrir, this, &TableroDeslizable::alAbrir);
    ejecutor_->seguir(f);
}

// The page's head: on a phone a 4-px strip in the column's colour, else its coloured header
// (with the own column's menu).
QWidget* TableroDeslizable::cabeza(const ColumnaDeMiTablero& col, int cantidad, QWidget* tarjeta) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const QString clave = col.clave();
    const QColor color = colorDe(c, col);
    if (telefono_) {
        auto* franja = new QWidget(tarjeta);
        franja->setObjectName(QStringLiteral("mi-tablero-franja-") + clave);
        franja->setFixedHeight(4);
        franja->setAccessibleName(col.nombre() + QStringLiteral(", ") + QString::number(cantidad));
        // The page's card paints the strip.
        return franja;
    }
    auto* encabezado = new EncabezadoDeColumna(clave, col.esPropia(), tarjeta);
    encabezado->setCursor(Qt::ArrowCursor);
    encabezado->setAsa(false);
    // An own column has no state to take a look from, so one is put together from its name and
    // colour, without an icon.
    const MilestoneState e =
        col.propia ? MilestoneState{col.nombre(), color, std::nullopt} : MilestoneState::base(c, *col.estado);
    encabezado->mostrar(e, cantidad);
    if (QToolButton* menu = encabezado->botonDeMenu()) {
        menu->setObjectName(QStringLiteral("mi-columna-menu-") + col.propia->id);
        // Copied because `col` refers into `columnas_`, which a rebuild replaces while the button
        // may still be pressed.
        const ColumnaPropia propia = *col.propia;
        connect(menu, &QToolButton::clicked, this, [this, menu, propia] {
            auto t = mostrarMenuColumnaPropia(this, controller_, propia, false, menu, orden_);
        });
    }
    return encabezado;
}

// `_ColumnaDeslizable`.
QWidget* TableroDeslizable::pagina(const ColumnaDeMiTablero& col, int indice) {
    const auto foto = controller_->foto();
    const QString clave = col.clave();
    const std::vector<MobileTask> tareas = col.tareas(*foto);
    auto* marco = new QWidget;
    auto* afuera = new QVBoxLayout(marco);
    // The first page starts at 16, in line with the first chip; the others leave 4 on each side,
    // so 8 between cards. Off the phone the 88 below is kept free outside the card; on a phone the
    // card reaches the bottom and the list leaves that space inside.
    afuera->setContentsMargins(indice == 0 ? 16 : 4, 0, 4, telefono_ ? 0 : 88);
    auto* tarjeta = new MarcoDePagina(telefono_ ? std::optional<ColumnaDeMiTablero>(col) : std::nullopt, false, marco);
    tarjeta->setObjectName(QStringLiteral("mi-tablero-columna-") + clave);
    afuera->addWidget(tarjeta);
    auto* v = new QVBoxLayout(tarjeta);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(cabeza(col, int(tareas.size()), tarjeta));
    auto* lista = new QScrollArea(tarjeta);
    // Also the key under which reconstruir saves the scroll offset, so it has to stay the same
    // from one build to the next.
    lista->setObjectName(QStringLiteral("mi-tablero-lista-") + clave);
    lista->setFrameShape(QFrame::NoFrame);
    lista->setWidgetResizable(true);
    lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cuerpo = new QWidget;
    lista->viewport()->setAutoFillBackground(false);
    auto* filas = new QVBoxLayout(cuerpo);
    const int fin = telefono_ ? 88 : 8;
    if (tareas.empty()) {
        auto* vacio = lineaDeVacio(textoDeVacio(col), QStringLiteral("vacio-deslizable-") + clave, cuerpo);
        // An empty column keeps at least 16 below: 88 on a phone, and 16 elsewhere, where `fin` is
        // 8.
        filas->setContentsMargins(16, 16, 16, std::max(16, fin));
        filas->addWidget(vacio);
    } else {
        filas->setContentsMargins(8, 8, 8, fin);
        filas->setSpacing(8);
        // A long column makes only the rows near the view.
        auto* hechas = filasDeSeccion(tareas, foto, controller_, TaskGesture::none, col.esPropia(), nullptr, cuerpo);
        connect(hechas, &FilasDeTareas::filaHecha, this, [this](TaskRow* fila) { conectarFila(fila); });
        filas->addWidget(hechas);
    }
    // Takes the spare height, so a few rows stay at the top.
    filas->addStretch(1);
    lista->setWidget(cuerpo);
    // The page's card shows through the list (setWidget turns the fill on).
    cuerpo->setAutoFillBackground(false);
    v->addWidget(lista, 1);
    if (const auto it = desplazamientos_.constFind(lista->objectName()); it != desplazamientos_.constEnd()) {
        const int valor = *it;
        // Waits for the new list to be laid out: until then the scroll bar has no range and would
        // clamp the value to 0. If the list is destroyed first, the call is dropped with it.
        QTimer::singleShot(0, lista, [lista, valor] { lista->verticalScrollBar()->setValue(valor); });
    }
    return marco;
}

// `_PaginaNuevaColumna`.
QWidget* TableroDeslizable::paginaNuevaColumna(int indice) {
    auto* marco = new QWidget;
    auto* afuera = new QVBoxLayout(marco);
    // The index is the number of columns, so the margin of 16 applies only when there are none.
    afuera->setContentsMargins(indice == 0 ? 16 : 4, 0, 4, telefono_ ? 0 : 88);
    auto* tarjeta = new MarcoDePagina(std::nullopt, true, marco);
    tarjeta->setObjectName(QStringLiteral("mi-tablero-pagina-nueva-columna"));
    auto* v = new QVBoxLayout(tarjeta);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);
    auto* titulo = new QLabel(QStringLiteral("Tus columnas"), tarjeta);
    QFont f = titulo->font();
    f.setPixelSize(16);
    f.setWeight(QFont::DemiBold);
    titulo->setFont(f);
    v->addWidget(titulo);
    auto* linea = new QLabel(
        QString::fromUtf8("Sumá columnas tuyas para ordenar tus tareas a tu manera. Solo las ves vos."), tarjeta);
    linea->setProperty("estilo", QStringLiteral("secundario"));
    linea->setWordWrap(true);
    v->addWidget(linea);
    auto* nueva = new QPushButton(QStringLiteral("Nueva columna"), tarjeta);
    nueva->setObjectName(QStringLiteral("mi-tablero-deslizable-nueva-columna"));
    nueva->setProperty("estilo", QStringLiteral("relleno"));
    nueva->setIcon(icono("add", RanuraDeColor::sobreAcento, nueva));
    connect(nueva, &QPushButton::clicked, this, [this] { auto t = _crearColumna(this, controller_); });
    v->addWidget(nueva);
    auto* ordenar = new QPushButton(QStringLiteral("Ordenar columnas"), tarjeta);
    ordenar->setObjectName(QStringLiteral("mi-tablero-deslizable-ordenar"));
    ordenar->setProperty("estilo", QStringLiteral("contorno"));
    ordenar->setIcon(icono("swap_vert", RanuraDeColor::acento, ordenar));
    connect(ordenar, &QPushButton::clicked, this,
            [this] { auto t = mostrarOrdenarColumnas(this, controller_, orden_); });
    v->addWidget(ordenar);
    afuera->addWidget(tarjeta);
    // The stretch is outside the card, so the card is only as tall as its content, unlike a
    // column's page, which fills the height.
    afuera->addStretch(1);
    return marco;
}

void TableroDeslizable::llenarChips() {
    while (QLayoutItem* item = capasDeChips_->takeAt(0)) {
        // takeAt hands over the layout item but not its widget, so each is freed apart.
        // deleteLater lets a chip or menu whose click led here finish its handler.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto foto = controller_->foto();
    for (int i = 0; i < int(columnas_.size()); ++i) {
        const ColumnaDeMiTablero& col = columnas_[std::size_t(i)];
        // On the new-column page `actual_` equals the number of columns, so no chip is chosen.
        auto* chip = new ChipDeColumna(col, int(col.tareas(*foto).size()), i == actual_, chips_);
        connect(chip, &QAbstractButton::clicked, this, [this, i] { irA(i); });
        // On a phone the page's head is only a strip with no room for a button, so the chosen chip
        // carries the menu. Elsewhere the column's header has it, under the same object name.
        if (telefono_ && i == actual_ && col.propia) {
            auto* menu = new QToolButton;
            menu->setObjectName(QStringLiteral("mi-columna-menu-") + col.propia->id);
            menu->setToolTip(QStringLiteral("Opciones de la columna"));
            menu->setAccessibleName(QStringLiteral("Opciones de la columna"));
            menu->setAutoRaise(true);
            menu->setIcon(glifoDeTablero(GlifoDeTablero::masOpciones, TolvanColorsX::colors(this).legible(
                                                                          colorDe(TolvanColorsX::colors(this), col))));
            const ColumnaPropia propia = *col.propia;
            connect(menu, &QToolButton::clicked, this, [this, menu, propia] {
                auto t = mostrarMenuColumnaPropia(this, controller_, propia, false, menu, orden_);
            });
            chip->setMenu(menu);
        }
        capasDeChips_->addWidget(chip);
    }
    capasDeChips_->addStretch(1);
}

void TableroDeslizable::publicar() {
    const TaskWorkflow estado = estadoDePagina(columnas_, actual_);
    // Moving between pages that give the same state emits nothing, nor does a first page whose
    // state is pending, the initial value.
    if (estado == publicado_) return;
    // Stored before the signal, so a listener that calls estadoPublicado() reads the new state.
    publicado_ = estado;
    Q_EMIT estadoVisible(estado);
}

// `_alCambiarDePagina`.
void TableroDeslizable::alCambiarDePagina(int indice) {
    if (indice == actual_) return;
    // Set first, because llenarChips and publicar both read it.
    actual_ = indice;
    llenarChips();
    publicar();
    // The new-column page has no chip to centre.
    if (indice < int(columnas_.size())) {
        // The name is captured rather than the chip, since the chips may be remade before the
        // timer fires; if the column has gone by then, the search gives null.
        const QString clave = QStringLiteral("mi-tablero-chip-") + columnas_[std::size_t(indice)].clave();
        // The chip is centred in the row once the row has its new chips laid out.
        QTimer::singleShot(0, this, [this, clave] {
            auto* chip = chips_->findChild<ChipDeColumna*>(clave);
            if (!chip) return;
            // Forces the pending layout now; otherwise the chip's geometry and the bar's range
            // could still be the old ones.
            capasDeChips_->activate();
            chips_->adjustSize();
            QScrollBar* barra = filaDeChips_->horizontalScrollBar();
            // With the chip's centre at 500 and a view 360 wide, the bar goes to 500 - 180 = 320.
            // A centre at 60 gives -120, which the bar clamps to 0, so the first chips stay at the
            // left edge.
            barra->setValue(chip->geometry().center().x() - filaDeChips_->viewport()->width() / 2);
        });
    }
}

// `_irA`.
void TableroDeslizable::irA(int pagina) {
    // Does not touch `actual_`; that changes when the view reports the page.
    if (vista_->width() <= 0) return;
    vista_->animarA(pagina, 280, QEasingCurve(QEasingCurve::OutCubic));
}

void TableroDeslizable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double nueva = fraccionDePagina(width());
    // The view is touched only when the new width gives a different fraction. The board's width
    // serves for the view's, as the layout has no side margins.
    if (!mismaFraccion(vista_->fraccion(), nueva)) vista_->setFraccion(nueva);
}

}  // namespace tolvan
