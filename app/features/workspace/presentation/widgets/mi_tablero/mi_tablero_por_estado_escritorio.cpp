/*
 * Feeds My board kept by state to the board-of-states editor and turns the editor's requests back
 * into moves and signals. A controller change runs reconstruir, which derives a board snapshot,
 * compares it with the last one and hands the editor the difference, while the host methods give
 * out the shared snapshot, fonts, images and drag. Card moves go the other way: the task is
 * checked against the snapshot and the live controller before a move starts. The editor has to be
 * destroyed while the drag is still alive.
 */
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_escritorio.h"

#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/acciones_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/mi_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/mi_tablero/mover_a_en_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "features/workspace/presentation/widgets/tableros/accesibilidad_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/imagenes_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"

#include <QEvent>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// The cards' fonts of the last font asked for: a board made again in the same font (each
// time My board is shown) measures no fonts.
const FuentesDeTarjeta& fuentesPara(const QFont& fuente) {
    // One entry is kept and overwritten when another font is asked for, so callers copy the result
    // into fuentes_ instead of holding the reference.
    static QFont ultima;
    static std::optional<FuentesDeTarjeta> fuentes;
    if (!fuentes || fuente != ultima) {
        ultima = fuente;
        fuentes = FuentesDeTarjeta::de(fuente);
    }
    return *fuentes;
}

}  // namespace

// foto_ starts as an empty snapshot, not null, because reconstruir compares against it and foto()
// can be asked as soon as the editor exists. The first reconstruir runs last, once the editor and
// the connections are in place.
_MiTableroPorEstadoEscritorio::_MiTableroPorEstadoEscritorio(MobileWorkspaceController& controller, Opciones opciones,
                                                             QWidget* parent)
    : QWidget(parent),
      controller_(&controller),
      reloj_(opciones.reloj ? *opciones.reloj : Clock::system()),
      fuentes_(fuentesPara(font())),
      foto_(std::make_shared<const FotoDelTablero>()) {
    setObjectName(QStringLiteral("mi-tablero-por-estado-escritorio"));
    AccesibilidadDeColumna::instalar();
    imagenes_ = new ImagenesDelTablero(this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    TableroDeEstados::Opciones oe;
    oe.prefijo = QStringLiteral("mi-tablero");
    oe.margen = opciones.margen;
    oe.reloj = &reloj_;
    estados_ = new TableroDeEstados(*this, oe, this);
    estados_->setPanoramico(opciones.panoramico);
    v->addWidget(estados_);
    DesplazadorDeTablero* desplazador = &estados_->desplazable()->desplazador();
    connect(&arrastre_, &ControlDeArrastre::movido, this,
            [this, desplazador](QPoint global) { desplazador->arrastrando(global, arrastre_.soloHorizontal()); });
    connect(&arrastre_, &ControlDeArrastre::terminado, this, [desplazador](bool) { desplazador->soltado(); });
    // Scrolling moves the columns under a pointer that may be standing still. No mouse move would
    // then update the drop target, so the drag has to look again.
    connect(desplazador, &DesplazadorDeTablero::contenidoMovidoBajoElPuntero, &arrastre_,
            &ControlDeArrastre::reevaluar);
    // Images that arrive leave the snapshot as it was, so reconstruir would return early; the
    // cards are repainted directly.
    connect(imagenes_, &ImagenesDelTablero::llegaron, this, [this] {
        for (TaskWorkflow estado : TaskWorkflow::values())
            for (RanuraDeColumnaDeEstado* r : estados_->ranurasDe(estado)) r->repintarTarjetas();
    });
    connect(&controller, &MobileWorkspaceController::cambiado, this, &_MiTableroPorEstadoEscritorio::reconstruir);
    reconstruir();
}

_MiTableroPorEstadoEscritorio::~_MiTableroPorEstadoEscritorio() {
    arrastre_.cancelar();
    // The columns unregister from the drag, which they ask this host for, before it goes.
    delete estados_;
    estados_ = nullptr;
}

void _MiTableroPorEstadoEscritorio::reconstruir() {
    if (!controller_ || !estados_) return;
    std::shared_ptr<const FotoDeSecciones> deSecciones = controller_->foto();
    // The same snapshot object means nothing has changed. One without a board kept by state leaves
    // the last board on show.
    if (deSecciones == deSecciones_ || !deSecciones->tableroPorEstado) return;
    const ColumnasDeMiTableroPorEstado columnas = columnasDeMiTableroPorEstado(*deSecciones);
    // deSecciones_ still holds the previous snapshot here, null on the first build, so it may be
    // replaced only after this call.
    auto nueva = std::make_shared<const FotoDelTablero>(
        fotoDelTableroDeMiTablero(*deSecciones, columnas, foto_.get(), deSecciones_.get()));
    deSecciones_ = deSecciones;
    CambioDelTablero cambio = cambioDelTablero(*foto_, *nueva);
    // With no columns shown before, the columns count as changed whatever the comparison found.
    if (foto_->columnasPorEstado.empty()) cambio.columnas = true;
    // Replaced before mostrar, so that what the editor reads through foto() matches the snapshot
    // it is being shown.
    foto_ = std::move(nueva);
    // A new bundle each build; it holds only the controller.
    estados_->setAcciones(_accionesDeMiTablero(*controller_));
    estados_->mostrar(*foto_, cambio);
}

// Gives the controller's current copy of the task, not the snapshot's, so a move starts from its
// latest state. It is empty when the card is not on the board, the task is gone or canMove
// refuses.
std::optional<MobileTask> _MiTableroPorEstadoEscritorio::tareaMovible(const QString& taskId) const {
    if (!controller_ || !foto_->tarjetas.contains(taskId)) return std::nullopt;
    std::optional<MobileTask> t = controller_->currentTask(taskId);
    if (!t || !controller_->canMove(*t)) return std::nullopt;
    return t;
}

void _MiTableroPorEstadoEscritorio::abrirTarjeta(const QString& taskId) {
    if (foto_->tarjetas.contains(taskId)) Q_EMIT alAbrir(taskId);
}

void _MiTableroPorEstadoEscritorio::moverTarjetaA(const QString& taskId) {
    // The coroutine runs on after its handle is dropped at the end of this statement; it gets its
    // own copy of the task.
    if (const auto t = tareaMovible(taskId)) auto hoja = _moverAEnMiTablero(this, controller_, *t);
}

// The card to drop before is ignored: a drop chooses a column only, and one on the task's own
// column moves nothing.
void _MiTableroPorEstadoEscritorio::soltarTarjeta(const QString& taskId, const QString& columna,
                                                  const std::optional<QString>&) {
    if (const auto t = tareaMovible(taskId))
        auto m = _moverEnMiTableroConAviso(Toaster::maybeOf(this), controller_, *t, columna);
}

void _MiTableroPorEstadoEscritorio::crearTareaEn(const QString& columna) {
    // An id that is not in the snapshot opens no new task.
    const ColumnaDeEstado* c = foto_->estados.columna(columna);
    if (!c) return;
    Q_EMIT alNuevaTarea(c->estado == TaskWorkflow::completed ? TaskWorkflow(TaskWorkflow::pending) : c->estado);
}

void _MiTableroPorEstadoEscritorio::abrirMenuDeColumna(const QString& columna, QWidget* ancla) {
    estados_->abrirMenuDeColumna(columna, ancla);
}

void _MiTableroPorEstadoEscritorio::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) fuentes_ = fuentesPara(font());
}

}  // namespace tolvan
