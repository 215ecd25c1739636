/*
 * Puts a header over two stacked boards, one of status and label columns and one of states, and
 * keeps the one that applies in step with the model. Each change signalled by the model reaches
 * `aplicar`, which picks the page and then either refreshes the changed columns or has
 * `sincronizarColumnas` rebuild the set and `colocarColumnas` place it. `columnas_` finds a view
 * by key while `orden_` holds the left-to-right order, so the two are updated together. Gestures
 * come back through the host methods, which read the current snapshot and then call the model or
 * emit a signal. Both boards share one drag controller, which must outlive their columns.
 */
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"

#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/widgets/tableros/accesibilidad_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/cabecera_de_tablero.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/imagenes_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "features/workspace/presentation/widgets/tableros/zonas_del_tablero.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// Both the size hint and the placement use this gap, so the width the row asks for matches where
// its last column ends.
constexpr int kHuecoEntreColumnas = 12;

// The row of columns: it places them side by side at the board's column width.
class FilaDeColumnas : public QWidget {
public:
    explicit FilaDeColumnas(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("board-columnas")); }
    // The row borrows these pointers and does not own the columns. After a column is deleted a new
    // list must be set before the row is next resized, because `resizeEvent` walks the old one.
    // `colocar` is called directly since a new order can leave the row's size unchanged, and then
    // no resize would come.
    void fijar(std::vector<VistaDeColumna*> columnas, double ancho) {
        columnas_ = std::move(columnas);
        ancho_ = ancho;
        updateGeometry();
        colocar();
    }
    QSize sizeHint() const override {
        const int n = int(columnas_.size());
        // Gaps go only between columns: three columns of 280 ask for 3 * 280 + 2 * 12 = 864
        // pixels. The empty row is handled apart because the formula would give -12.
        return {n == 0 ? 0 : int(n * ancho_ + (n - 1) * kHuecoEntreColumnas), 400};
    }

protected:
    void resizeEvent(QResizeEvent*) override { colocar(); }

private:
    void colocar() {
        // The position is summed in fractions and cut to whole pixels only when a column is
        // placed, so rounding does not pile up. With a width of 250.5 the columns start at 0, 262
        // and 525.
        double x = 0;
        for (VistaDeColumna* c : columnas_) {
            c->setGeometry(int(x), 0, int(ancho_), height());
            x += ancho_ + kHuecoEntreColumnas;
        }
    }
    std::vector<VistaDeColumna*> columnas_;
    double ancho_ = 280;
};

// The buttons carry no text, so the help text serves both as tooltip and as the name that
// assistive tools read.
QToolButton* botonDeIcono(QWidget* parent, const QString& clave, const QString& ayuda, GlifoDeTablero glifo) {
    auto* b = new QToolButton(parent);
    b->setObjectName(clave);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setToolTip(ayuda);
    b->setAccessibleName(ayuda);
    b->setCursor(Qt::PointingHandCursor);
    b->setIconSize(QSize(20, 20));
    b->setIcon(glifoDeTablero(glifo, TolvanColorsX::colors(parent).textoSecundario));
    return b;
}

QWidget* tituloPorDefecto(QWidget* parent, const QString& texto) {
    auto* caja = new QWidget(parent);
    caja->setObjectName(QStringLiteral("board-titulo"));
    auto* h = new QHBoxLayout(caja);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* icono = new QLabel(caja);
    icono->setPixmap(glifoDeTablero(GlifoDeTablero::kanban, TolvanColorsX::colors(parent).texto).pixmap(22, 22));
    auto* t = new QLabel(texto, caja);
    // `aplicar` looks the label up by this object name to write a changed title. Renaming it here
    // alone would leave the default title frozen.
    t->setObjectName(QStringLiteral("board-titulo-texto"));
    QFont f = t->font();
    f.setPixelSize(17);
    f.setWeight(QFont::Bold);
    t->setFont(f);
    h->addWidget(icono);
    h->addWidget(t);
    return caja;
}

}  // namespace

// The panoramic value and a clock passed in the options are kept by reference, so they must
// outlive the view. The model is held through a guarded pointer, which the gesture handlers test
// before they use it. Columns are created only by the `aplicar` call at the end, once the boards,
// the pictures and the connections are in place.
MilestoneBoardView::MilestoneBoardView(ModeloDelTablero& modelo, ValorObservable<bool>& panoramico, Opciones opciones,
                                       QWidget* parent)
    : QWidget(parent),
      modelo_(&modelo),
      panoramico_(panoramico),
      reloj_(opciones.reloj ? *opciones.reloj : Clock::system()),
      fuentes_(FuentesDeTarjeta::de(font())) {
    setObjectName(QStringLiteral("milestone-board-view"));
    AccesibilidadDeColumna::instalar();
    // `imagenes()` dereferences this pointer, so it is set before there are columns that could ask
    // their host for it.
    imagenes_ = new ImagenesDelTablero(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // The header comes before the boards exist. That works because its click handlers read
    // `estados_` when pressed, not when connected.
    construirCabecera(opciones.titulo, opciones.conCerrar);
    v->addWidget(cabecera_);
    paginas_ = new QStackedWidget(this);
    fila_ = new FilaDeColumnas(nullptr);
    TableroDesplazable::Opciones o;
    o.reloj = &reloj_;
    tablero_ = new TableroDesplazable(fila_, o, paginas_);
    paginas_->addWidget(tablero_);
    TableroDeEstados::Opciones oe;
    oe.reloj = &reloj_;
    estados_ = new TableroDeEstados(*this, oe, paginas_);
    estados_->setAcciones(modelo_->accionesDeColumnas());
    paginas_->addWidget(estados_);
    v->addWidget(paginas_, 1);

    // A drag scrolls the board that shows; a board moved under a resting pointer asks the
    // drag where it is again.
    connect(&arrastre_, &ControlDeArrastre::movido, this,
            [this](QPoint global) { desplazadorActivo().arrastrando(global, arrastre_.soloHorizontal()); });
    connect(&arrastre_, &ControlDeArrastre::terminado, this, [this](bool) { desplazadorActivo().soltado(); });
    for (DesplazadorDeTablero* d : {&tablero_->desplazador(), &estados_->desplazable()->desplazador()})
        connect(d, &DesplazadorDeTablero::contenidoMovidoBajoElPuntero, &arrastre_, &ControlDeArrastre::reevaluar);
    connect(modelo_, &ModeloDelTablero::cambiado, this, &MilestoneBoardView::aplicar);
    // Columns that come into view lay out their cards; those about to, get them ready.
    connect(&tablero_->desplazador(), &DesplazadorDeTablero::desplazado, this, [this] {
        for (VistaDeColumna* c : columnas_) c->cuerpo()->alCambiarLoVisible();
        adelantarColumnas();
    });
    connect(imagenes_, &ImagenesDelTablero::llegaron, this, [this] {
        // `update()` only queues a repaint, so several pictures arriving before the next paint
        // cost one pass. Both boards are told, because either may be the one on screen.
        for (VistaDeColumna* c : columnas_) c->cuerpo()->viewport()->update();
        for (TaskWorkflow estado : TaskWorkflow::values())
            for (RanuraDeColumnaDeEstado* r : estados_->ranurasDe(estado)) r->repintarTarjetas();
    });
    panoramico_.alCambiar(this, [this](const bool& si) {
        colocarColumnas();
        estados_->setPanoramico(si);
    });
    // The board of states is handed the value in force now. The label board needs no such call, as
    // `colocarColumnas` reads the value itself.
    estados_->setPanoramico(panoramico_.valor());
    // A hand-made change that marks the columns as changed fills the view from the present
    // snapshot, without waiting for the model's first signal.
    CambioDelTablero todo;
    todo.columnas = true;
    aplicar(todo);
}

// The order matters: left to `QWidget`, the child widgets would be deleted only after this class's
// own members, the drag controller among them, had been destroyed.
MilestoneBoardView::~MilestoneBoardView() {
    // Cancelled while both boards still exist, since the handler of `terminado` goes through
    // `desplazadorActivo()` to one of their scrollers.
    arrastre_.cancelar();
    // The columns unregister from the drag before it goes, and so do the board of states'
    // columns: they ask this view, their host, for the drag as they go.
    qDeleteAll(columnas_);
    columnas_.clear();
    delete estados_;
    estados_ = nullptr;
}

void MilestoneBoardView::construirCabecera(QWidget* titulo, bool conCerrar) {
    auto* nuevaColumna = new BotonNuevaColumnaDeCabecera(QStringLiteral("board-nueva-columna"), this);
    connect(nuevaColumna, &QPushButton::clicked, this, [this] {
        if (!modelo_) return;
        // The same button has two meanings. On a board of states it starts a column under the
        // active state; on the label board it opens the prompt for a new label column.
        if (modelo_->foto()->porEstado) {
            estados_->nuevaColumna(TaskWorkflow::active);
            return;
        }
        // A QCoro task starts running at once and carries on after its handle is dropped, so this
        // handler returns while the prompt is still open. The other handlers that leave a task in
        // an unused local rely on the same thing.
        auto t = showNewStatePrompt(this, *modelo_);
    });
    auto* nuevaTarea = new QPushButton(QStringLiteral("Nueva tarea"), this);
    nuevaTarea->setObjectName(QStringLiteral("board-nueva-tarea"));
    nuevaTarea->setAccessibleName(QStringLiteral("Nueva tarea"));
    nuevaTarea->setProperty("estilo", QStringLiteral("relleno"));
    nuevaTarea->setCursor(Qt::PointingHandCursor);
    nuevaTarea->setIcon(glifoDeTablero(GlifoDeTablero::mas, TolvanColorsX::colors(this).sobreAcento));
    nuevaTarea->setIconSize(QSize(18, 18));
    // The header takes the same path as a column's own button, with the key of the pending state.
    // On a board of states, if that key names no column there, `crearTareaEn` turns it into the
    // pending entry.
    connect(nuevaTarea, &QPushButton::clicked, this,
            [this] { crearTareaEn(BoardColumn::deEstado(TaskWorkflow::pending).key()); });
    auto* panoramico = new BotonPanoramico(panoramico_, this);
    auto* actualizar = botonDeIcono(this, QStringLiteral("board-actualizar"), QStringLiteral("Actualizar"),
                                    GlifoDeTablero::actualizar);
    connect(actualizar, &QToolButton::clicked, this, &MilestoneBoardView::alActualizar);
    CabeceraDeTablero::Datos datos;
    datos.titulo = titulo ? titulo : tituloPorDefecto(this, modelo_->foto()->titulo);
    datos.botones = {nuevaColumna, nuevaTarea, panoramico, actualizar};
    if (conCerrar) {
        auto* volver = botonDeIcono(this, QStringLiteral("board-volver-al-chat"), QStringLiteral("Volver al chat"),
                                    GlifoDeTablero::volver);
        connect(volver, &QToolButton::clicked, this, &MilestoneBoardView::alCerrar);
        datos.botones.push_back(volver);
    }
    datos.compacta = true;
    cabecera_ = new CabeceraDeTablero(std::move(datos), this);
}

void MilestoneBoardView::setTitulo(QWidget* titulo) {
    // Null brings back the default title with the snapshot's current text. Because that title has
    // the label `aplicar` looks for, it follows later changes again.
    cabecera_->setTitulo(titulo ? titulo : tituloPorDefecto(this, modelo_->foto()->titulo));
}

// Walks `orden_` because a `QHash` has no useful order of its own. A key without a view is
// skipped, so the result never holds a null.
std::vector<VistaDeColumna*> MilestoneBoardView::columnasEnOrden() const {
    std::vector<VistaDeColumna*> r;
    for (const QString& k : orden_)
        if (auto* c = columnas_.value(k)) r.push_back(c);
    return r;
}

void MilestoneBoardView::aplicar(const CambioDelTablero& cambio) {
    const auto foto = modelo_->foto();
    // The page is chosen on every change, since the snapshot decides which kind of board applies.
    // The cast gives both branches of the choice a common type.
    paginas_->setCurrentWidget(foto->porEstado ? static_cast<QWidget*>(estados_) : tablero_);
    // A title set from outside normally has no label of this name, and then its text is left
    // alone.
    if (auto* t = findChild<QLabel*>(QStringLiteral("board-titulo-texto"))) t->setText(foto->titulo);
    // On a board of states the header's new column is offered only where columns may be
    // edited.
    if (auto* b = findChild<QWidget*>(QStringLiteral("board-nueva-columna")))
        b->setVisible(!foto->porEstado || foto->puedeArmarColumnas);
    if (foto->porEstado) {
        estados_->mostrar(*foto, cambio);
        return;
    }
    // A change in the set or order of columns takes the full path, which also refreshes every
    // column, so the partial update below would add nothing.
    if (cambio.columnas) {
        sincronizarColumnas();
        return;
    }
    const TolvanColors c = TolvanColorsX::colors(this);
    for (const ColumnaDelTablero& col : foto->columnas) {
        if (!cambio.columnasConCambios.contains(col.columna.key())) continue;
        // Here the view also receives the set of changed cards, which the full path leaves out. A
        // changed column that has no view is passed over.
        if (auto* vista = columnas_.value(col.columna.key()))
            vista->mostrar(col, boardColumnState(c, col, foto->etiquetas), col.columna.esDeEtiqueta(), cambio.tarjetas);
    }
}

// Brings the views in line with the snapshot while reusing those whose key survives. With views
// for A, B and C and a snapshot of C, A and D, it deletes B, creates D, and numbers C, A and D as
// 0, 1 and 2.
void MilestoneBoardView::sincronizarColumnas() {
    const auto foto = modelo_->foto();
    const TolvanColors c = TolvanColorsX::colors(this);
    QStringList claves = foto->clavesDeColumnas();
    for (auto it = columnas_.begin(); it != columnas_.end();) {
        if (claves.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        // `erase` already returns the next entry, so the loop moves on here without the increment
        // used for surviving keys.
        it = columnas_.erase(it);
    }
    int indice = 0;
    for (const ColumnaDelTablero& col : foto->columnas) {
        // `operator[]` adds a null entry for an unknown key, and the reference lets the new view
        // be stored straight into it.
        VistaDeColumna*& vista = columnas_[col.columna.key()];
        if (!vista) {
            vista = new VistaDeColumna(*this, col.columna, fila_);
            // Qt keeps a child hidden when it is added to a parent that is already visible, so a
            // column created later has to be shown explicitly.
            vista->show();
        }
        vista->setIndice(indice++);
        vista->mostrar(col, boardColumnState(c, col, foto->etiquetas), col.columna.esDeEtiqueta());
    }
    // Must precede `colocarColumnas`, which takes both the count and the order from `orden_`. That
    // call also replaces the row's old list, which may still point at views deleted above.
    orden_ = claves;
    colocarColumnas();
}

void MilestoneBoardView::adelantarColumnas() {
    // Within a column and a half beyond either edge, a few cards per step: a column that
    // scrolls in has its cards ready and its first frame only copies their pictures.
    constexpr int kTarjetasPorPaso = 4;
    QWidget* area = tablero_->area();
    const QRect vista = area->rect();
    // With columns of 280 the margin is 420 pixels, so on a board 1000 wide the near zone runs
    // from -420 to 1420.
    const int margen = int(std::ceil(anchoDeColumnas_ * 1.5));
    const QRect cerca = vista.adjusted(-margen, 0, margen, 0);
    int presupuesto = kTarjetasPorPaso;
    for (VistaDeColumna* c : columnasEnOrden()) {
        const QRect caja(c->mapTo(area, QPoint(0, 0)), c->size());
        // Columns already in view are left out, because the scroll handler has just had them lay
        // out their visible cards. Those beyond the margin wait for a later step.
        if (caja.intersects(vista) || !caja.intersects(cerca)) continue;
        // Each column takes from what the earlier ones left. If the first reports 3 cards, the
        // next may prepare 1, and once that is used the rest wait for another scroll step.
        presupuesto -= c->cuerpo()->adelantar(presupuesto);
        if (presupuesto <= 0) return;
    }
}

void MilestoneBoardView::colocarColumnas() {
    const int n = int(orden_.size());
    // The width depends on the mode, the number of columns and the board's width, so this runs
    // again after a change in any of them that affects it.
    anchoDeColumnas_ = anchoDeColumna(panoramico_.valor(), n, tablero_->width());
    // The cast holds because `fila_` is assigned once, in the constructor, with a
    // `FilaDeColumnas`. The header can name only `QWidget`, as the class is local to this source.
    static_cast<FilaDeColumnas*>(fila_)->fijar(columnasEnOrden(), anchoDeColumnas_);
}

void MilestoneBoardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Outside panoramic mode the columns keep their last width, and the row's own `resizeEvent` is
    // enough to follow a new height.
    if (panoramico_.valor()) colocarColumnas();
}

void MilestoneBoardView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).fondo);
}

void MilestoneBoardView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Assigned in place, so a reference obtained earlier through `fuentes()` shows the new fonts
    // as well.
    if (event->type() == QEvent::FontChange) fuentes_ = FuentesDeTarjeta::de(font());
}

// ---- What the columns ask ----

void MilestoneBoardView::abrirTarjeta(const QString& taskId) {
    if (!taskId.isEmpty()) Q_EMIT alAbrirTarea(taskId);
}

void MilestoneBoardView::moverTarjetaA(const QString& taskId) {
    if (taskId.isEmpty() || !modelo_) return;
    auto t = showMilestoneStateSelector(this, *modelo_, taskId, QStringLiteral("Mover a…"));
}

DesplazadorDeTablero& MilestoneBoardView::desplazadorActivo() {
    return paginas_->currentWidget() == estados_ ? estados_->desplazable()->desplazador() : tablero_->desplazador();
}

void MilestoneBoardView::soltarTarjeta(const QString& taskId, const QString& columna,
                                       const std::optional<QString>& antesDe) {
    if (!modelo_) return;
    const auto foto = modelo_->foto();
    if (foto->porEstado) {
        const ColumnaDeEstadoDelTablero* destino = foto->columnaPorEstado(columna);
        // The snapshot may have changed during the drag. A drop on a column that is no longer
        // there does nothing.
        if (!destino) return;
        auto t = moverTareaPorEstadoConAviso(Toaster::maybeOf(this), modelo_, taskId, destino->columna,
                                             ordenAlSoltar(destino->tarjetas, taskId, antesDe));
        return;
    }
    const int i = foto->indiceDeColumna(columna);
    if (i < 0) return;
    const ColumnaDelTablero& col = foto->columnas[std::size_t(i)];
    // The column lists card keys, but the order is sent as task ids. Cards that cannot be found or
    // have no id are left out of it.
    QStringList ids;
    for (const QString& clave : col.tarjetas)
        if (const auto t = foto->tarjeta(clave); t && !t->id.isEmpty()) ids.push_back(t->id);
    MovimientoDeTarjeta movimiento;
    // A drop on a status column sets the state and takes the label off. A drop on a label column
    // sets only the label, and the request says nothing about the state.
    if (col.columna.workflow()) {
        movimiento.workflow = col.columna.workflow();
        movimiento.clearLabel = true;
    } else {
        movimiento.labelId = col.columna.labelId();
    }
    auto t = moveMilestoneWithNotice(Toaster::maybeOf(this), modelo_, taskId, movimiento,
                                     ordenAlSoltar(ids, taskId, antesDe));
}

void MilestoneBoardView::crearTareaEn(const QString& columna) {
    const auto foto = modelo_->foto();
    if (foto->porEstado) {
        const ColumnaDeEstado* col = foto->estados.columna(columna);
        // The key may be a label-board key rather than a column id, as with the header's button.
        // Any key that parses as one lands in the pending entry, and anything else is ignored.
        if (!col && BoardColumn::parse(columna)) col = &foto->estados.entrada(TaskWorkflow::pending);
        if (!col) return;
        // A task is never created done: a completed column starts it in the pending entry.
        if (col->estado == TaskWorkflow::completed) col = &foto->estados.entrada(TaskWorkflow::pending);
        // A base column is identified by its state alone, so it sends no label. Any other column
        // sends its own id as the label.
        Q_EMIT alCrearTarea(foto->chatId, col->nombre, col->base ? std::nullopt : std::optional<QString>(col->id),
                            col->estado);
        return;
    }
    const auto c = BoardColumn::parse(columna);
    if (!c) return;
    const TolvanColors colores = TolvanColorsX::colors(this);
    const int i = foto->indiceDeColumna(columna);
    // A column missing from the snapshot still gets a name, that of its state, or of pending when
    // it has none.
    const QString nombre = i >= 0 ? boardColumnState(colores, foto->columnas[std::size_t(i)], foto->etiquetas).text
                                  : c->workflow().value_or(TaskWorkflow::pending).etiqueta();
    // A label column has no state of its own, so its new task starts as pending and carries the
    // label id.
    Q_EMIT alCrearTarea(foto->chatId, nombre, c->labelId(), c->workflow().value_or(TaskWorkflow::pending));
}

void MilestoneBoardView::soltarColumna(int desde, int hasta) {
    if (!modelo_) return;
    const auto nuevo = columnasReordenadas(modelo_->foto()->clavesDeColumnas(), desde, hasta);
    // No new order comes back when the move has nothing to change or save, and then no request is
    // made.
    if (!nuevo) return;
    auto operacion = modelo_->ordenarColumnas(*nuevo);
    auto t = avisarSiFalla(this, std::move(operacion), QStringLiteral("No se guardó el orden de las columnas"));
}

void MilestoneBoardView::abrirMenuDeColumna(const QString& columna, QWidget* ancla) {
    auto t = menuDeColumna(columna, ancla);
}

// The arguments are held by value, and the anchor as a guarded pointer, because the coroutine goes
// on after its caller has returned and the caller's references may be gone.
QCoro::Task<void> MilestoneBoardView::menuDeColumna(QString clave, QPointer<QWidget> ancla) {
    QPointer<MilestoneBoardView> yo(this);
    const auto c = BoardColumn::parse(clave);
    // Only label columns have this menu. A status column, or a key that does not parse, ends here.
    if (!c || !c->labelId()) co_return;
    const auto etiqueta = modelo_->foto()->etiqueta(*c->labelId());
    if (!etiqueta) co_return;
    auto contenido = [](QWidget* tarjeta) -> QWidget* {
        const TolvanColors colores = TolvanColorsX::colors(tarjeta);
        auto* cuerpo = new QWidget(tarjeta);
        auto* v = new QVBoxLayout(cuerpo);
        v->setContentsMargins(0, 6, 0, 6);
        v->setSpacing(0);
        // Each `valor` is both the end of the row's object name and the menu's result, so it must
        // match the comparisons made after the wait.
        const struct {
            const char* texto;
            const char* valor;
            GlifoDeTablero glifo;
            bool peligro;
        } entradas[] = {{"Renombrar", "rename", GlifoDeTablero::columna, false},
                        {"Cambiar color", "color", GlifoDeTablero::fotos, false},
                        {"Eliminar", "delete", GlifoDeTablero::papelera, true}};
        for (const auto& e : entradas) {
            auto* fila = new FilaDeHoja(QString::fromUtf8(e.texto), e.glifo,
                                        e.peligro ? colores.peligro : colores.texto, false, false, cuerpo);
            fila->setObjectName(QStringLiteral("menu-columna-") + QString::fromLatin1(e.valor));
            fila->setFixedHeight(48);
            if (e.peligro) fila->setTinta(colores.peligro);
            const QString valor = QString::fromLatin1(e.valor);
            QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, valor] {
                if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(valor);
            });
            v->addWidget(fila);
        }
        return cuerpo;
    };
    OpcionesDeMenuAdaptativo o;
    o.ancla = ancla;
    auto menu = mostrarMenuAdaptativo(this, contenido, 240, o);
    const QVariant elegido = co_await menu;
    // The view may have been destroyed while the menu was open, so `yo` is checked before any
    // member is used. An invalid result means the menu closed without a choice.
    if (!yo || !elegido.isValid()) co_return;
    const QString accion = elegido.toString();
    if (accion == QLatin1String("rename")) {
        auto t = renombrar(etiqueta->id, etiqueta->name);
        co_await t;
    } else if (accion == QLatin1String("color")) {
        auto t = recolorear(etiqueta->id, etiqueta->color);
        co_await t;
    } else if (accion == QLatin1String("delete")) {
        auto t = eliminar(etiqueta->id, etiqueta->name);
        co_await t;
    }
}

QCoro::Task<void> MilestoneBoardView::renombrar(QString labelId, QString nombre) {
    QPointer<MilestoneBoardView> yo(this);
    auto pregunta = showBoardTextPrompt(this, QStringLiteral("Renombrar columna"), QStringLiteral("Nombre"), nombre);
    const std::optional<QString> texto = co_await pregunta;
    // `yo` is tested before `modelo_`, because reading a member of a destroyed view is undefined.
    // A cancelled prompt or a name of only spaces changes nothing.
    if (!yo || !texto || texto->trimmed().isEmpty() || !modelo_) co_return;
    auto operacion = modelo_->renombrarEtiqueta(labelId, texto->trimmed());
    auto aviso = avisarSiFalla(this, std::move(operacion), QStringLiteral("No se renombró la columna"));
    co_await aviso;
}

QCoro::Task<void> MilestoneBoardView::recolorear(QString labelId, std::optional<QString> color) {
    QPointer<MilestoneBoardView> yo(this);
    auto pregunta = showStateColorPicker(this, color);
    const std::optional<QString> elegido = co_await pregunta;
    // No colour means the picker was dismissed, and the label keeps the one it had.
    if (!yo || !elegido || !modelo_) co_return;
    auto operacion = modelo_->colorearEtiqueta(labelId, *elegido);
    auto aviso = avisarSiFalla(this, std::move(operacion), QStringLiteral("No se cambió el color"));
    co_await aviso;
}

QCoro::Task<void> MilestoneBoardView::eliminar(QString labelId, QString nombre) {
    QPointer<MilestoneBoardView> yo(this);
    auto pregunta = confirmarAccion(this, QStringLiteral("Eliminar"),
                                    QStringLiteral("Sus tareas no se pierden: vuelven a la columna de su estado."),
                                    QStringLiteral("¿Eliminar la columna «") + nombre + QStringLiteral("»?"));
    const bool si = co_await pregunta;
    // Nothing is sent before the user confirms, and both the view and the model are checked again
    // because the dialog may have stayed open for long.
    if (!yo || !si || !modelo_) co_return;
    auto operacion = modelo_->borrarEtiqueta(labelId);
    auto aviso = avisarSiFalla(this, std::move(operacion), QStringLiteral("No se eliminó la columna"));
    co_await aviso;
}

}  // namespace tolvan
