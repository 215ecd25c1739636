/*
 * Shows My board kept by state in the navigator by giving it task ids as keys and answering its
 * questions about them. reconstruir puts the controller's new snapshot in the host first, then
 * sends the navigator the ids of each column; heights, cards and permissions are worked out from
 * those ids through the host. Drops and swipes resolve their ids against that same snapshot and
 * then ask the controller for the move, whose change signal leads back to reconstruir. Pointers
 * taken from the host's snapshot must not be kept past the next one.
 */
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_movil.h"

#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/acciones_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/mi_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/mi_tablero/mover_a_en_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "features/workspace/presentation/widgets/mi_tablero/tarjeta_mi_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"

#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QVBoxLayout>

#include <unordered_map>

namespace tolvan {

// My board's side of the navigator, over the snapshot and the placements of the last build.
class AnfitrionDeMiTablero final : public AnfitrionDelNavegador {
public:
    // Both are held as guarded pointers, since a click or a waiting swipe may go on after either
    // is gone.
    AnfitrionDeMiTablero(MobileWorkspaceController& controller, _MiTableroPorEstadoMovil& vista)
        : controller_(&controller), vista_(&vista) {}

    // foto and columnas belong together: the index in columnas holds positions in foto->tasks, so
    // changing one without the other would make tarea read the wrong task. ponerFoto sets both.
    std::shared_ptr<const FotoDeSecciones> foto;
    ColumnasDeMiTableroPorEstado columnas;

    // The user's task with that id in the snapshot.
    const MobileTask* tarea(const QString& id) const {
        // Before the first snapshot the index is empty, so the null foto is never dereferenced
        // here. The pointer returned lives as long as the snapshot.
        const auto it = columnas.indice.constFind(id);
        return it == columnas.indice.constEnd() ? nullptr : &foto->tasks[std::size_t(*it)];
    }
    // The target of a (state, column id): that column, else the state's entry column.
    const ColumnaDeEstado* objetivo(TaskWorkflow estado, const std::optional<QString>& columnaId) const {
        if (!foto || !foto->tableroPorEstado) return nullptr;
        // A column that is found wins, and estado is then not looked at; estado only picks the
        // entry column when the id gives none.
        if (const ColumnaDeEstado* c = foto->tableroPorEstado->columna(columnaId)) return c;
        return &foto->tableroPorEstado->entrada(estado);
    }

    // A new snapshot: the cards' data are made again as they are asked for.
    void ponerFoto(std::shared_ptr<const FotoDeSecciones> nueva) {
        foto = std::move(nueva);
        columnas = columnasDeMiTableroPorEstado(*foto);
        // The cached data describe the old snapshot. Clearing them also ends the life of the
        // pointers datosDe has handed out.
        datos_.clear();
    }

    // The card's data of the task, made once per snapshot (the estimate and the card share it).
    const _TarjetaMiTableroPorEstado::Datos* datosDe(const QString& clave) const {
        const MobileTask* t = tarea(clave);
        if (!t) return nullptr;
        // An unordered_map keeps its elements in place when others are added, so a pointer
        // returned earlier stays good until ponerFoto clears the map.
        auto it = datos_.find(clave);
        if (it != datos_.end()) return &it->second;
        _TarjetaMiTableroPorEstado::Datos datos;
        datos.taskId = t->id;
        datos.tarjeta = _taskCardData(*t, foto.get(), false);
        // Stays empty when the task has no column on this board; the team's note is worked out
        // with or without it.
        std::optional<ColumnaDeEstado> mia;
        if (const auto id = columnas.columnaDeTarea(t->id))
            if (const ColumnaDeEstado* c = foto->tableroPorEstado->columna(*id)) mia = *c;
        datos.notaDelEquipo = _columnaDelEquipoQueDifiere(*t, mia);
        datos.ocupada = foto->tareasOcupadas.count(t->id) > 0;
        return &datos_.emplace(clave, std::move(datos)).first->second;
    }

    std::optional<int> altoEstimado(const QString& clave, int ancho) const override {
        const _TarjetaMiTableroPorEstado::Datos* datos = datosDe(clave);
        if (!datos || !vista_) return std::nullopt;
        // The fonts are measured again only when the view's font differs from the one last
        // measured. The first comparison holds too, because both members start from the default
        // font.
        if (vista_->font() != fuenteDeLasFuentes_) {
            fuenteDeLasFuentes_ = vista_->font();
            fuentes_ = FuentesDeTarjeta::de(fuenteDeLasFuentes_);
        }
        return _TarjetaMiTableroPorEstado::altoEstimado(*datos, ancho, fuentes_);
    }

    QWidget* tarjeta(const QString& clave, QWidget* padre) override {
        const _TarjetaMiTableroPorEstado::Datos* datos = datosDe(clave);
        // An id that is not in the snapshot gets a blank widget, so the caller receives a widget
        // in every case.
        if (!datos) return new QWidget(padre);
        const MobileTask* t = tarea(clave);
        auto* card = new _TarjetaMiTableroPorEstado(*datos, padre);
        QPointer<_MiTableroPorEstadoMovil> vista = vista_;
        // t points into the snapshot, so the click handler carries its own copy of the id and
        // still works after a later ponerFoto.
        const QString id = t->id;
        QObject::connect(card, &_TarjetaMiTableroPorEstado::alAbrir, card, [vista, id] {
            if (vista) Q_EMIT vista->alAbrir(id);
        });
        return card;
    }
    // Names the column when there is one and the state otherwise: a column called "Hoy" gives "No
    // hay tareas en Hoy".
    std::pair<QString, QString> vacio(TaskWorkflow estado, const ColumnaNav<QString>* columna) const override {
        return {QStringLiteral("No hay tareas en ") + (columna ? columna->nombre : estado.etiqueta()),
                QString::fromUtf8("Mantené apretada una tarea para moverla de columna.")};
    }
    // Every task shown is one of the user's own tasks, which `canMove` always allows: the
    // index answers it without a pass over the tasks per row.
    bool puedeMover(const QString& clave) const override { return tarea(clave) != nullptr; }
    // Refuses the column the task is already in. For a task in its state's entry column "Hoy", a
    // drop on the state with no column id resolves to "Hoy" and is refused, while a drop on
    // "Luego" in the same state is accepted.
    bool puedeSoltar(const QString& clave, TaskWorkflow estado,
                     const std::optional<QString>& columnaId) const override {
        const ColumnaDeEstado* destino = objetivo(estado, columnaId);
        return destino && tarea(clave) && columnas.columnaDeTarea(clave) != destino->id;
    }
    // The arguments come by value because the coroutine may outlive the caller's strings. It gives
    // false when the board, the task or the target is missing, or when the move fails.
    QCoro::Task<bool> moverAlDeslizar(QString clave, TaskWorkflow estado, std::optional<QString> columnaId) override {
        QPointer<MobileWorkspaceController> controller = controller_;
        if (!controller || !controller->tableroPorEstado()) co_return false;
        const MobileTask* t = tarea(clave);
        // The task is copied before the wait, since a controller change during the move can
        // replace the snapshot t points into. One that has left the snapshot is still looked for
        // in the controller.
        const std::optional<MobileTask> copia = t ? std::optional<MobileTask>(*t) : controller->currentTask(clave);
        const ColumnaDeEstado* destino = objetivo(estado, columnaId);
        if (!copia || !destino) co_return false;
        // Looked up before the wait, while the view is known to exist; without a view the move
        // runs with no toaster.
        const std::optional<Toaster> toaster = vista_ ? Toaster::maybeOf(vista_.data()) : std::nullopt;
        auto movida = _moverEnMiTableroAlDeslizar(toaster, controller, *copia, destino->id);
        co_return co_await movida;
    }
    // A move between columns of one state gets no note, because the state everybody sees stays the
    // same.
    std::optional<QString> notaDeDeslizar(const QString&, const DestinoNav& destino) const override {
        if (!destino.cambiaEstado) return std::nullopt;
        return destino.estado.etiqueta() + QStringLiteral(" para todos");
    }

private:
    QPointer<MobileWorkspaceController> controller_;
    QPointer<_MiTableroPorEstadoMovil> vista_;
    mutable std::unordered_map<QString, _TarjetaMiTableroPorEstado::Datos> datos_;
    mutable QFont fuenteDeLasFuentes_;
    mutable FuentesDeTarjeta fuentes_ = FuentesDeTarjeta::de(QFont());
};

_MiTableroPorEstadoMovil::_MiTableroPorEstadoMovil(MobileWorkspaceController& controller, QWidget* parent, Clock* reloj)
    : QWidget(parent), controller_(&controller) {
    setObjectName(QStringLiteral("mi-tablero-por-estado-movil"));
    // The host comes before the navigator, which takes it when it is built. It only stores a
    // pointer to this view, which is still under construction.
    anfitrion_ = std::make_shared<AnfitrionDeMiTablero>(controller, *this);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    VistaPorEstado::Opciones o;
    o.prefijoDeClaves = QStringLiteral("mi-");
    o.espacioInferior = kEspacioInferior;
    o.conMenuDeColumna = true;
    o.conNuevaColumna = true;
    navegador_ = new VistaPorEstado(anfitrion_, o, this, reloj);
    capa->addWidget(navegador_);
    connect(navegador_, &VistaPorEstado::alCambiarPagina, this,
            [this](const PaginaNav& p) { Q_EMIT estadoVisible(p.estado); });
    connect(navegador_, &VistaPorEstado::alSoltar, this, &_MiTableroPorEstadoMovil::soltar);
    connect(navegador_, &VistaPorEstado::alElegirDestino, this, &_MiTableroPorEstadoMovil::elegirDestino);
    connect(navegador_, &VistaPorEstado::alMenuDeColumna, this, &_MiTableroPorEstadoMovil::menuDeColumna);
    connect(navegador_, &VistaPorEstado::alNuevaColumna, this, &_MiTableroPorEstadoMovil::nuevaColumna);
    connect(&controller, &MobileWorkspaceController::cambiado, this, &_MiTableroPorEstadoMovil::reconstruir);
    reconstruir();
}

_MiTableroPorEstadoMovil::~_MiTableroPorEstadoMovil() = default;

void _MiTableroPorEstadoMovil::reconstruir() {
    if (!controller_) return;
    std::shared_ptr<const FotoDeSecciones> foto = controller_->foto();
    // The snapshot is made once per change: the same one shows nothing new.
    if (foto == anfitrion_->foto || !foto->tableroPorEstado) return;
    // The host has to hold the new snapshot before the navigator rebuilds, or the new ids would be
    // looked up in the old one.
    anfitrion_->ponerFoto(foto);
    const ColumnasDeMiTableroPorEstado& columnas = anfitrion_->columnas;
    std::vector<EstadoPorClaves> estados =
        estadosDelTablero<QString>(*foto->tableroPorEstado, [&columnas](const ColumnaDeEstado& c) {
            // The ids keep the column's order, and each one is the key later passed to tarjeta,
            // altoEstimado and soltar.
            const QStringList& ids = columnas.tareasDe(c.id);
            return std::vector<QString>(ids.begin(), ids.end());
        });
    navegador_->reconstruir(std::move(estados), std::nullopt);
}

// A drop with no known column goes to the state's entry column. Permission is asked of the
// controller here, while puedeMover answers from the snapshot alone.
void _MiTableroPorEstadoMovil::soltar(const QString& taskId, TaskWorkflow estado,
                                      const std::optional<QString>& columnaId) {
    const MobileTask* t = anfitrion_->tarea(taskId);
    const ColumnaDeEstado* destino = anfitrion_->objetivo(estado, columnaId);
    if (!t || !destino || !controller_ || !controller_->canMove(*t)) return;
    // The coroutine gets copies of the task and the column id, so it does not depend on the
    // snapshot while it waits. It runs on after its handle is dropped.
    auto m = _moverEnMiTableroConAviso(Toaster::maybeOf(this), controller_, *t, destino->id);
}

void _MiTableroPorEstadoMovil::elegirDestino(const QString& taskId) {
    const MobileTask* t = anfitrion_->tarea(taskId);
    if (!t || !controller_ || !controller_->canMove(*t)) return;
    auto hoja = _moverAEnMiTablero(this, controller_, *t);
}

void _MiTableroPorEstadoMovil::menuDeColumna(QWidget* pestana, const QString& columnaId) {
    if (!controller_ || !controller_->tableroPorEstado()) return;
    // columna points into this local copy of the board, so it stays valid here even if the
    // controller replaces its own board meanwhile.
    const TableroPorEstado tablero = *controller_->tableroPorEstado();
    const ColumnaDeEstado* columna = tablero.columna(columnaId);
    if (!columna) return;
    std::shared_ptr<AccionesDeColumnas> acciones = _accionesDeMiTablero(*controller_);
    auto menu = menuDeColumnaDesdeChip(this, pestana, std::move(acciones), tablero, *columna);
}

void _MiTableroPorEstadoMovil::nuevaColumna(TaskWorkflow estado) {
    if (!controller_) return;
    std::shared_ptr<AccionesDeColumnas> acciones = _accionesDeMiTablero(*controller_);
    auto t = accionNuevaColumna(this, std::move(acciones), estado);
}

}  // namespace tolvan
