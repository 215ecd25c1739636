/*
 * Shows a group's tasks in a by-state navigator and turns what the user does there into moves,
 * menus and new tasks. The view-model's change signal leads to a rebuild, which reads one
 * snapshot, replaces the navigator if the kind of board has changed, and hands it fresh lists of
 * card keys. The navigator then asks the host class for cards, height estimates and permission to
 * drop, and the host looks up those keys in the current snapshot. Moves go back through the
 * view-model. Work that waits on a sheet or a move holds guarded pointers, since the board may be
 * gone when it resumes.
 */
#include "features/workspace/presentation/widgets/navegador/group_board_mobile.h"

#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/mover_a_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {

// The board's side of the navigator: cards from the board's snapshots, and its moves.
class AnfitrionDelGrupo final : public AnfitrionDelNavegador {
public:
    AnfitrionDelGrupo(ModeloDelTablero* modelo, WorkspaceController& controller, QWidget* contexto)
        : modelo_(modelo), controller_(&controller), contexto_(contexto) {}

    // Must match the board on show: it decides whether a drop is judged and carried out by state
    // or by column. The board sets it before it makes the navigator.
    bool porEstado = false;

    QWidget* tarjeta(const QString& clave, QWidget* padre) override {
        // A key can outlive its task in the snapshot. It then gets an empty card that cannot be
        // tapped, as does a task without an id a card that opens nothing.
        const auto t = modelo_ ? modelo_->foto()->tarjeta(clave) : nullptr;
        TaskCard::Opciones o;
        o.tappable = t && !t->id.isEmpty();
        if (o.tappable) o.taskId = t->id;
        auto* card = new TaskCard(t ? t->datos : TaskCardData{}, o, padre);
        if (o.tappable) {
            // The tap may come long after this snapshot is replaced, so the handler keeps its own
            // copy of the id and checks that board and controller still exist.
            QPointer<QWidget> contexto = contexto_;
            QPointer<WorkspaceController> controller = controller_;
            const QString id = t->id;
            QObject::connect(card, &TaskCard::onTap, card, [contexto, controller, id] {
                if (contexto && controller) showGroupTaskDetail(contexto, *controller, id);
            });
        }
        return card;
    }
    std::pair<QString, QString> vacio(TaskWorkflow estado, const ColumnaNav<QString>* columna) const override {
        if (!porEstado)
            return {QStringLiteral("No hay tareas en ") + estado.etiqueta(),
                    QStringLiteral("Creá una con \"Nueva tarea\" o mové una desde otro estado.")};
        // Without a column the text falls back on the state's label.
        return {QStringLiteral("No hay tareas en ") + (columna ? columna->nombre : estado.etiqueta()),
                QStringLiteral("Creá una con \"Nueva tarea\" o mové una desde otra columna.")};
    }
    std::optional<int> altoEstimado(const QString& clave, int ancho) const override {
        const auto t = modelo_ ? modelo_->foto()->tarjeta(clave) : nullptr;
        // With no estimate, the list uses the mean height of the rows it has made, or its own
        // default.
        if (!t) return std::nullopt;
        // Estimates are asked for row after row, so the fonts are derived again only after the
        // board's font has changed. If the board is gone, the last ones serve.
        if (contexto_ && contexto_->font() != fuenteDeLasFuentes_) {
            fuenteDeLasFuentes_ = contexto_->font();
            fuentes_ = FuentesDeTarjeta::de(fuenteDeLasFuentes_);
        }
        // Rounded up so that no part of a pixel is cut: 71.2 becomes 72. The gap under the row is
        // not included; the list adds it.
        return int(std::ceil(altoDeTarjeta(t->datos, ancho, fuentes_)));
    }
    bool puedeMover(const QString& clave) const override {
        const auto t = modelo_ ? modelo_->foto()->tarjeta(clave) : nullptr;
        return t && !t->id.isEmpty();
    }
    bool puedeSoltar(const QString& clave, TaskWorkflow estado,
                     const std::optional<QString>& columnaId) const override {
        if (!modelo_) return false;
        const auto foto = modelo_->foto();
        const auto t = foto->tarjeta(clave);
        if (!t) return false;
        // The label board moves tasks between states alone, so the column id plays no part and a
        // drop on the task's own state is refused.
        if (!porEstado) return estado != t->workflow;
        const ColumnaDeEstado* destino = columnaObjetivo(*foto, estado, columnaId);
        const ColumnaDeEstadoDelTablero* actual = foto->columnaPorEstadoDe(clave);
        // Columns are compared, not states, so a task can go from one column to another of the
        // same state. A drop on the column it is already in is refused, and a task found in no
        // column may go to the target.
        return destino && (!actual || actual->columna.id != destino->id);
    }
    QCoro::Task<bool> moverAlDeslizar(QString clave, TaskWorkflow estado, std::optional<QString> columnaId) override {
        co_return co_await mover(clave, estado, columnaId);
    }

    // A task to the state (label board) or to the target column of the board read now.
    QCoro::Task<bool> mover(QString clave, TaskWorkflow estado, std::optional<QString> columnaId) {
        QPointer<ModeloDelTablero> modelo = modelo_;
        if (!modelo) co_return false;
        // Task and target column are looked up in the same snapshot, so they agree with each other
        // even if the board changed during the drag.
        const auto foto = modelo->foto();
        const auto t = foto->tarjeta(clave);
        if (!t || t->id.isEmpty()) co_return false;
        const std::optional<Toaster> toaster = Toaster::maybeOf(contexto_);
        if (!porEstado) {
            // On the label board the change carries just the new state; the task's labels are not
            // mentioned in it.
            MovimientoDeTarjeta m;
            m.workflow = estado;
            auto movida = moveMilestoneWithNotice(toaster, modelo, t->id, m);
            co_return co_await movida;
        }
        const ColumnaDeEstado* destino = columnaObjetivo(*foto, estado, columnaId);
        if (!destino) co_return false;
        auto movida = moverTareaPorEstadoConAviso(toaster, modelo, t->id, *destino);
        co_return co_await movida;
    }

    // The target column of a (state, column id) pair: the column with that id, else the
    // state's entry column.
    static const ColumnaDeEstado* columnaObjetivo(const FotoDelTablero& foto, TaskWorkflow estado,
                                                  const std::optional<QString>& columnaId) {
        // A column found by its id wins even if it belongs to another state; the state matters
        // only for the fallback. The pointer leads into the snapshot passed in, so it must not be
        // used after that snapshot is gone.
        if (const ColumnaDeEstado* c = foto.estados.columna(columnaId)) return c;
        return &foto.estados.entrada(estado);
    }

private:
    // The navigator shares ownership of this host, so the host holds model, controller and board
    // through pointers that turn null when those are destroyed.
    QPointer<ModeloDelTablero> modelo_;
    QPointer<WorkspaceController> controller_;
    QPointer<QWidget> contexto_;
    // The cards' fonts, made again when the board's font changes.
    mutable QFont fuenteDeLasFuentes_;
    mutable FuentesDeTarjeta fuentes_ = FuentesDeTarjeta::de(QFont());
};

namespace {

std::vector<QString> claves(const QStringList& l) { return {l.begin(), l.end()}; }

// `_GroupBoardMobileState._estados`: per state its state column, then the labels that hold
// tasks of that state; never paged by column.
std::vector<EstadoPorClaves> estadosDeEtiquetas(const FotoDelTablero& foto) {
    std::vector<EstadoPorClaves> estados;
    for (TaskWorkflow s : TaskWorkflow::values()) {
        EstadoPorClaves e{s, {}, false};
        for (const auto& c : foto.columnas)
            if (!c.columna.labelId() && c.columna.workflow() == s)
                e.columnas.push_back({QStringLiteral("status:") + s.name(), s.etiqueta(), claves(c.tarjetas), false});
        // A state with no column of its own still gets an empty section, so its page exists and
        // can say that it holds nothing.
        if (e.columnas.empty()) e.columnas.push_back({QStringLiteral("status:") + s.name(), s.etiqueta(), {}, false});
        for (const auto& c : foto.columnas) {
            if (!c.columna.labelId()) continue;
            std::vector<QString> deEste;
            // A label's cards are split by state. A label with two pending tasks and one completed
            // task gives a section of two keys on the pending page and one of a single key on the
            // completed page; on other pages it does not appear.
            for (const auto& k : c.tarjetas)
                if (const auto t = foto.tarjeta(k); t && t->workflow == s) deEste.push_back(k);
            if (!deEste.empty())
                e.columnas.push_back({QStringLiteral("label:") + *c.columna.labelId(), c.titulo, deEste, false});
        }
        estados.push_back(std::move(e));
    }
    return estados;
}

}  // namespace

GroupBoardMobile::GroupBoardMobile(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), modelo_(new ModeloDelTablero(controller, this)) {
    setObjectName(QStringLiteral("group-board-mobile"));
    anfitrion_ = std::make_shared<AnfitrionDelGrupo>(modelo_, controller, this);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    // The button is a child of the board but not of its layout, so it floats over the navigator
    // and has to be placed by hand.
    nueva_ = new QPushButton(QStringLiteral("Nueva tarea"), this);
    nueva_->setObjectName(QStringLiteral("fab_group_board_new_task"));
    nueva_->setAccessibleName(QStringLiteral("Nueva tarea"));
    nueva_->setProperty("estilo", QStringLiteral("relleno"));
    nueva_->setCursor(Qt::PointingHandCursor);
    nueva_->setIcon(glifoDeTablero(GlifoDeTablero::mas, TolvanColorsX::colors(this).sobreAcento));
    nueva_->setIconSize(QSize(18, 18));
    nueva_->setMinimumHeight(48);
    // The coroutine starts at once and runs on after its task object is dropped here, so nothing
    // needs to keep it.
    connect(nueva_, &QPushButton::clicked, this, [this] { auto t = nuevaTarea(); });
    connect(modelo_, &ModeloDelTablero::cambiado, this, [this] { reconstruir(); });
    modelo_->actualizar();
    // Called directly as well as from the signal, so the navigator exists when the constructor
    // ends, whether or not the update announced a change. The button must exist by then, because
    // the rebuild raises and places it.
    reconstruir();
}

GroupBoardMobile::~GroupBoardMobile() = default;

VistaPorEstado* GroupBoardMobile::navegador() const { return navegador_.data(); }

void GroupBoardMobile::crearNavegador(bool porEstado, bool conColumnas) {
    // The old navigator is hidden at once, so the layout gives it no room, but deleted later: the
    // rebuild may have started inside one of its own signals.
    if (navegador_) {
        navegador_->hide();
        navegador_->deleteLater();
    }
    porEstado_ = porEstado;
    conColumnas_ = conColumnas;
    anfitrion_->porEstado = porEstado;
    VistaPorEstado::Opciones o;
    // At its least height the button takes the bottom 48 + 16 = 64 px, less than the 96 asked for
    // here.
    o.espacioInferior = kEspacioInferior;
    // Column menus and "+" need both a board of states and the right to arrange its columns.
    o.conMenuDeColumna = porEstado && conColumnas;
    o.conNuevaColumna = porEstado && conColumnas;
    navegador_ = new VistaPorEstado(anfitrion_, o, this, &modelo_->reloj());
    navegador_->setObjectName(porEstado ? QStringLiteral("tablero-por-estado-movil")
                                        : QStringLiteral("tablero-de-etiquetas-movil"));
    layout()->addWidget(navegador_);
    connect(navegador_, &VistaPorEstado::alSoltar, this,
            [this](const QString& clave, TaskWorkflow estado, const std::optional<QString>& columnaId) {
                auto t = anfitrion_->mover(clave, estado, columnaId);
            });
    connect(navegador_, &VistaPorEstado::alElegirDestino, this, [this](const QString& clave) {
        const auto t = modelo_->foto()->tarjeta(clave);
        if (!t || t->id.isEmpty()) return;
        // The board of states offers columns to choose from, the label board states.
        if (porEstado_)
            auto m = mostrarMoverAPorEstado(this, *modelo_, t->id, QStringLiteral("Mover a…"));
        else
            auto m = showMilestoneStateSelector(this, *modelo_, t->id, QStringLiteral("Mover a…"));
    });
    connect(navegador_, &VistaPorEstado::alMenuDeColumna, this,
            [this](QWidget* pestana, const QString& id) { auto t = menuDeColumna(pestana, id); });
    connect(navegador_, &VistaPorEstado::alNuevaColumna, this, [this](TaskWorkflow estado) {
        std::shared_ptr<AccionesDeColumnas> acciones = modelo_->accionesDeColumnas();
        // The actions can be absent, and then "+" does nothing.
        if (acciones) auto t = accionNuevaColumna(this, acciones, estado);
    });
    navegador_->show();
    // A new child is stacked above its older siblings and would cover the button.
    nueva_->raise();
}

void GroupBoardMobile::reconstruir() {
    const auto foto = modelo_->foto();
    // A navigator is replaced only when its options would differ; otherwise the one on show takes
    // the new data. The right to arrange columns is compared only on a board of states, since the
    // label board does not use it.
    if (!navegador_ || foto->porEstado != porEstado_ || (foto->porEstado && foto->puedeArmarColumnas != conColumnas_))
        crearNavegador(foto->porEstado, foto->puedeArmarColumnas);
    std::vector<EstadoPorClaves> estados;
    if (foto->porEstado) {
        estados = estadosDelTablero<QString>(foto->estados, [&](const ColumnaDeEstado& c) {
            const ColumnaDeEstadoDelTablero* k = foto->columnaPorEstado(c.id);
            // A column the snapshot has no cards for is shown empty, not dropped.
            return k ? claves(k->tarjetas) : std::vector<QString>{};
        });
    } else {
        estados = estadosDeEtiquetas(*foto);
    }
    navegador_->reconstruir(std::move(estados), foto->chatId);
    colocarBoton();
}

QCoro::Task<void> GroupBoardMobile::menuDeColumna(QPointer<QWidget> pestana, QString columnaId) {
    const auto foto = modelo_->foto();
    // Checked against the board as it is now, since the tab may show a column that has since been
    // removed or a right that has been withdrawn.
    if (!foto->puedeArmarColumnas || !pestana) co_return;
    const ColumnaDeEstado* columna = foto->estados.columna(columnaId);
    if (!columna) co_return;
    auto menu = menuDeColumnaDesdeChip(this, pestana, modelo_->accionesDeColumnas(), foto->estados, *columna);
    co_await menu;
}

QCoro::Task<void> GroupBoardMobile::nuevaTarea() {
    QPointer<GroupBoardMobile> yo(this);
    const auto foto = modelo_->foto();
    // The page on show decides where the task starts; without a navigator it is pending.
    const PaginaNav p = navegador_ ? navegador_->pagina() : PaginaNav{TaskWorkflow::pending, std::nullopt};
    QString nombre;
    std::optional<QString> labelId;
    TaskWorkflow estado = TaskWorkflow::pending;
    bool vaAPendiente = false;
    if (foto->porEstado) {
        const ColumnaDeEstado* c = AnfitrionDelGrupo::columnaObjetivo(*foto, p.estado, p.columnaId);
        vaAPendiente = c->estado == TaskWorkflow::completed;
        // A task is never created done: a completed column starts it in the pending entry.
        if (vaAPendiente) c = &foto->estados.entrada(TaskWorkflow::pending);
        nombre = c->nombre;
        // Only a column that is not a base one has its id passed on as the task's label; in a base
        // column the state alone says where the task goes.
        if (!c->base) labelId = c->id;
        estado = c->estado;
    } else {
        estado = p.estado == TaskWorkflow::completed ? TaskWorkflow(TaskWorkflow::pending) : p.estado;
        // True just when the completed page was swapped for pending; from an active page the state
        // stays as it is and the navigator will not move.
        vaAPendiente = estado != p.estado;
        nombre = estado.etiqueta();
    }
    auto hoja = crearTareaEnTableroDeGrupo(this, foto->chatId, nombre, controller_, labelId, estado);
    const bool creada = co_await hoja;
    // The sheet may stay open for long, so the board is reached through the guarded pointer from
    // here on. The page changes only if a task was made and sent to pending from a completed page,
    // where it would otherwise not be seen.
    if (!yo || !creada || !vaAPendiente || !yo->navegador_) co_return;
    yo->navegador_->irAEstado(TaskWorkflow::pending);
}

void GroupBoardMobile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    colocarBoton();
}

void GroupBoardMobile::colocarBoton() {
    // On a board of 400 by 700 with a size hint of 140 by 40, the button becomes 140 by 48 and
    // sits at x = 400 - 16 - 140 = 244, y = 700 - 16 - 48 = 636.
    const QSize s = nueva_->sizeHint().expandedTo(QSize(0, 48));
    nueva_->setGeometry(width() - 16 - s.width(), height() - 16 - s.height(), s.width(), s.height());
    nueva_->raise();
}

}  // namespace tolvan
