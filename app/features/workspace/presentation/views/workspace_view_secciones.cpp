// The main screen's sections: the narrow home's body and the bottom bar follow the sections
// controller, and the sections' actions lead back into chats and task creation.

#include "features/workspace/presentation/controllers/secciones/enlace_con_el_workspace.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/tableros_de_grupo.h"
#include "features/workspace/presentation/views/mobile_home_navigation.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/views/selector_de_disponibilidad.h"
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"
#include "features/workspace/presentation/widgets/secciones/desktop_workspace_overview.h"
#include "features/workspace/presentation/widgets/secciones/equipo_views.h"
#include "features/workspace/presentation/widgets/secciones/mobile_workspace_home.h"
#include "features/workspace/presentation/widgets/secciones/pagina_de_estado.h"
#include "features/workspace/presentation/widgets/secciones/vistas_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/tareas_de_seccion/abrir_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/desktop_task_board.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "features/workspace/presentation/widgets/secciones/grilla_de_personas.h"
#include "features/workspace/presentation/widgets/secciones/panel_de_personas.h"
#include "features/workspace/presentation/widgets/secciones/pantalla_de_persona.h"
#include "features/workspace/presentation/views/editor_de_estado.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"
#include "core/net/api_config.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The wide page's way to a group's board inside My board.
class TableroEnMiTablero final : public FabricaDeTableroEmbebido {
public:
    explicit TableroEnMiTablero(WorkspaceView& vista) : vista_(vista) {}
    QWidget* tableroDeGrupo(const QString& grupoId, QWidget* titulo) override {
        return vista_._tableroDeGrupoEnMiTablero(grupoId, titulo);
    }

private:
    // The view owns this object through tableroEnMiTablero_, and the overview receives just a
    // plain pointer to it.
    WorkspaceView& vista_;
};

// Adapter that lets the workspace link open a task on this screen while knowing only the
// AperturaDeTareas interface. The result is passed on unchanged from the view's coroutine.
class AperturaEnLaPantalla final : public AperturaDeTareas {
public:
    explicit AperturaEnLaPantalla(WorkspaceView& vista) : vista_(vista) {}
    QCoro::Task<bool> abrirTareaComoEnElGrupo(MobileTask task) override {
        return vista_._abrirTareaComoEnElGrupo(std::move(task));
    }

private:
    WorkspaceView& vista_;
};

// A task page's ways out of the sections: its chat (with its message highlighted when the
// page set one) and its group's board.
class SalidasEnLaPantalla final : public SalidasDeTarea {
public:
    explicit SalidasEnLaPantalla(WorkspaceView& vista) : vista_(vista) {}
    void abrirChat(const QString& chatId) override { vista_._openTaskSourceChat(chatId); }
    void abrirTableroDeGrupo(const QString& chatId) override { vista_._abrirTableroDeGrupo(chatId); }

private:
    WorkspaceView& vista_;
};

}  // namespace

// The link takes a plain pointer, so the member has to keep the object alive for as long as the
// link may use it.
void WorkspaceView::enlazarAperturaDeTareas() {
    aperturaDeTareas_ = std::make_shared<AperturaEnLaPantalla>(*this);
    enlace_->setApertura(aperturaDeTareas_.get());
}

// Wires the sections on first use instead of at construction. mostrarResumen and mostrarSecciones
// call it on each pass; the flag, set before the work starts, makes later calls return at once.
// Without it each pass would add another set of connections and build the views again.
void WorkspaceView::seguirSecciones() {
    if (siguiendoSecciones_) return;
    siguiendoSecciones_ = true;
    MobileWorkspaceController& m = mobile();
    connect(&m, &MobileWorkspaceController::cambiado, this, [this] {
        // One snapshot feeds both the narrow home and the wide overview, so a change of layout
        // shows the same data without asking the controller again.
        const auto foto = mobile().foto();
        columna_->inicioDeSeccion().setFoto(foto);
        resumen_->setFoto(foto);
    });
    connect(&columna_->inicioDeSeccion(), &MobileWorkspaceHome::alReintentar, this, [this] {
        // The view can already be disposed while its widgets still send signals; the handlers that
        // reach the controller check for that first.
        if (!disposed_) mobile().refresh();
    });
    connect(&columna_->inicioDeSeccion(), &MobileWorkspaceHome::onNuevaTarea, this,
            [this](TaskWorkflow estado, std::optional<DestinoDeNuevaTarea> destino) {
                _nuevaTareaDesdeMiTablero(estado, destino);
            });
    // cambiado announces only later changes, so the present state is handed over once by hand.
    columna_->inicioDeSeccion().setFoto(m.foto());
    resumen_->setFoto(m.foto());
    // The teams views in both layouts' teams slot.
    const auto seguirEquipos = [this](VistaDeEquipos* vista) {
        connect(vista, &VistaDeEquipos::onOpenChat, this, [this](const QString& id) { _openTaskSourceChat(id); });
        connect(vista, &VistaDeEquipos::onOpenGroupBoard, this,
                [this](const QString& id) { _abrirTableroDeGrupo(id); });
        connect(vista, &VistaDeEquipos::alCambiarMiEstado, this, [this](QWidget* ancla) {
            // The return value is not used further: nothing here waits for the choice.
            if (!disposed_) auto t = showAvailabilityPicker(ancla, mobile());
        });
        connect(vista, &VistaDeEquipos::alAbrirPanel, this,
                [] { abrirUrl(ApiConfig::apiBase() + QStringLiteral("/admin")); });
        connect(vista, &VistaDeEquipos::onOpenPerson, this, &WorkspaceView::abrirPersonaDeSecciones);
    };
    // The narrow people grid: the people slot's, and the teams home's own.
    auto* grilla = new _PeopleGrid(m);
    seguirGrilla(grilla);
    columna_->inicioDeSeccion().ranuras()->setVista(RanuraDeSeccion::personas, grilla);
    // A second grid is needed because a widget has a single parent: the one in the people slot
    // cannot also sit inside the teams home. Both get the same wiring from seguirGrilla.
    auto* grillaDeEquipos = new _PeopleGrid(m);
    seguirGrilla(grillaDeEquipos);
    auto* inicio = new EquipoInicio(m, grillaDeEquipos);
    seguirEquipos(inicio);
    columna_->inicioDeSeccion().ranuras()->setVista(RanuraDeSeccion::equipos, inicio);
    // The wide people panel: the people slot's, and another below the notice of an
    // organisation without teams.
    auto* panel = new _DesktopPeoplePanel(m);
    seguirPersonas(panel);
    resumen_->ranuras()->setVista(RanuraDeSeccion::personas, panel);
    // As with the grids, a panel of its own for the teams view, since the first one already
    // belongs to the people slot.
    auto* panelDeEquipos = new _DesktopPeoplePanel(m);
    seguirPersonas(panelDeEquipos);
    auto* escritorio = new EquipoEscritorio(m, panelDeEquipos);
    seguirEquipos(escritorio);
    resumen_->ranuras()->setVista(RanuraDeSeccion::equipos, escritorio);
    ponerVistasDeMiTablero();
}

// Sets up My board for both layouts: the task views inside the narrow home, and the board in the
// wide overview, which is made anew whenever the panoramic mode changes.
void WorkspaceView::ponerVistasDeMiTablero() {
    auto* vistas =
        new VistasDeMiTablero(*columna_->inicioDeSeccion().miTablero(), mobile(), OrdenMiTablero::instancia());
    connect(vistas, &VistasDeMiTablero::alAbrir, this, [this](const QString& id) { abrirTareaDeMiTablero(id); });
    connect(vistas, &VistasDeMiTablero::alPaginaDeEstado, this, &WorkspaceView::abrirPaginaDeEstado);
    ponerTableroDeEscritorio();
    // The value passed along is ignored, because ponerTableroDeEscritorio reads the current one
    // itself.
    _panoramico.alCambiar(this, [this](bool) { ponerTableroDeEscritorio(); });
}

// The panoramic mode is a constructor option of the board, so switching it means building another
// board, connecting it and putting it in the same slot. The first option is 12 in panoramic mode
// and 24 otherwise.
void WorkspaceView::ponerTableroDeEscritorio() {
    if (disposed_) return;
    const bool panoramico = _panoramico.valor();
    auto* tablero = new _DesktopTaskBoard(mobile(), {panoramico ? 12.0 : 24.0, panoramico}, nullptr);
    connect(tablero, &_DesktopTaskBoard::alAbrir, this, [this](const QString& id) { abrirTareaDeMiTablero(id); });
    connect(tablero, &_DesktopTaskBoard::alNuevaTarea, this,
            [this](TaskWorkflow estado) { _nuevaTareaDesdeMiTablero(estado); });
    resumen_->ranuras()->setVista(RanuraDeSeccion::miTablero, tablero);
}

// The views send only an id. The task is looked up at the moment of opening, so the page starts
// from the controller's current data, and an id that no longer exists opens nothing.
void WorkspaceView::abrirTareaDeMiTablero(const QString& taskId) {
    if (disposed_) return;
    const std::optional<MobileTask> task = mobile().currentTask(taskId);
    if (!task) return;
    // Made on first need and then shared by later openings, including those from
    // abrirTareaDePersona.
    if (!salidasDeTarea_) salidasDeTarea_ = std::make_shared<SalidasEnLaPantalla>(*this);
    auto t = _openTask(this, &mobile(), *task, salidasDeTarea_);
}

// Pushes the page of one task state on the navigator. The route builds the page through a
// function, so everything that function needs is captured by value, and without a navigator above
// the view nothing happens.
void WorkspaceView::abrirPaginaDeEstado(TaskWorkflow estado) {
    Navigator* navegador = Navigator::of(this);
    if (!navegador || disposed_) return;
    QPointer<WorkspaceView> yo(this);
    MobileWorkspaceController* m = &mobile();
    navegador->push(std::make_unique<Ruta>(
        [yo, m, estado](QWidget* parent) -> QWidget* {
            auto* pagina = new _TaskGroupScreen(*m, estado, parent);
            // The page itself is the context of both connections, so they end with it and not with
            // the view.
            QObject::connect(pagina, &_TaskGroupScreen::alVolver, pagina, [pagina] { cerrarSiSigueAbierta(pagina); });
            // The page belongs to the navigator's route and not to this view, hence the check that
            // the view still exists before using it.
            QObject::connect(pagina, &_TaskGroupScreen::alAbrir, pagina, [yo](const QString& id) {
                if (yo) yo->abrirTareaDeMiTablero(id);
            });
            return pagina;
        },
        AjustesDeRuta{QStringLiteral("mi-tablero-estado"), {}}));
}

// Shared wiring for both wide people panels, so the one in the people slot and the one inside the
// teams view behave alike. The status editor opens from the panel that asked for it, which is why
// panel is captured.
void WorkspaceView::seguirPersonas(_DesktopPeoplePanel* panel) {
    connect(panel, &_DesktopPeoplePanel::onNuevoChat, this, [this] { navegacion_->_irANuevoChat(); });
    connect(panel, &_DesktopPeoplePanel::alNuevoEstado, this, [this, panel] {
        if (!disposed_) auto t = abrirEditorDeEstado(panel, mobile(), std::nullopt);
    });
    connect(panel, &_DesktopPeoplePanel::alEditarMisEstados, this, [this](QWidget* ancla) {
        if (!disposed_) auto t = _chooseStatus(ancla, mobile());
    });
    connect(panel, &_DesktopPeoplePanel::alAbrirTarea, this, [this](const MobileTask& t) { abrirTareaDePersona(t); });
}

// The narrow counterpart of seguirPersonas, run for both grids. A signal added to the grid has to
// be connected here to work in both places.
void WorkspaceView::seguirGrilla(_PeopleGrid* grilla) {
    connect(grilla, &_PeopleGrid::onNuevoChat, this, [this] { navegacion_->_irANuevoChat(); });
    connect(grilla, &_PeopleGrid::alCambiarMiEstado, this, [this](QWidget* ancla) {
        if (!disposed_) auto t = _chooseStatus(ancla, mobile());
    });
    connect(grilla, &_PeopleGrid::alAbrirTarea, this, [this](const MobileTask& t) { abrirTareaDePersona(t); });
}

// Opens a person's screen from the teams views. No screen may come back, and then there is nothing
// to connect.
void WorkspaceView::abrirPersonaDeSecciones(const AvailabilityPerson& person) {
    if (disposed_) return;
    _PersonScreen* pantalla = _abrirPersona(this, mobile(), person);
    if (!pantalla) return;
    connect(pantalla, &_PersonScreen::alAbrirTarea, this, [this, pantalla](const MobileTask& t) {
        // The person's modal layer is asked to close before the task opens, so that the task is
        // not stacked on top of the person.
        if (CapaModal* capa = CapaModal::de(pantalla)) capa->cerrar();
        abrirTareaDePersona(t);
    });
}

// Takes the task itself, unlike abrirTareaDeMiTablero, so there is no lookup in the controller and
// no case of an unknown id.
void WorkspaceView::abrirTareaDePersona(const MobileTask& task) {
    if (disposed_) return;
    if (!salidasDeTarea_) salidasDeTarea_ = std::make_shared<SalidasEnLaPantalla>(*this);
    // A person's tasks offer no group board.
    auto t = _openTask(this, &mobile(), task, salidasDeTarea_, false);
}

// Runs from construirChat, once centro_ exists, and adds the wide overview as a page of it. Here
// it gets only its factory and signals; data and slot views arrive with the first seguirSecciones.
void WorkspaceView::construirResumen() {
    resumen_ = new DesktopWorkspaceOverview(_panoramico, _tableroElegido, centro_);
    centro_->addWidget(resumen_);
    tableroEnMiTablero_ = std::make_shared<TableroEnMiTablero>(*this);
    // Only a plain pointer is passed, so tableroEnMiTablero_ has to keep the factory alive.
    resumen_->setFabrica(tableroEnMiTablero_.get());
    connect(resumen_, &DesktopWorkspaceOverview::onNuevaTarea, this,
            [this](TaskWorkflow estado) { _nuevaTareaDesdeMiTablero(estado); });
    connect(resumen_, &DesktopWorkspaceOverview::alActualizar, this, [this] {
        if (!disposed_) mobile().refresh();
    });
    connect(resumen_, &DesktopWorkspaceOverview::onElegirTablero, this,
            [this] { auto t = _abrirSelectorDeTableros(); });
}

// Brings the wide overview up to date in each pass that shows a section. seguirSecciones goes
// first so that the slots are filled, and plan() is read only after the section and the list of
// group boards are set.
void WorkspaceView::mostrarResumen() {
    seguirSecciones();
    resumen_->setShowStatus(navegacion_->workspaceSection() == 2);
    resumen_->setGroupBoards(tablerosDeGrupo(*_controller));
    // The embedded board follows the active chat: another chat opened meanwhile (in the chats
    // section) brings the chosen group back first.
    const auto& embebido = resumen_->plan().embebido;
    // Example: group A's board is embedded, the user opens chat B in the chats section and
    // returns. The active chat is B and the plan says A, so the board is made again. Without a
    // frame there is nothing to replace.
    if (embebido && resumen_->marcoDelTablero() && _controller->activeChatId() != embebido->id)
        resumen_->rehacerTablero();
}

// Returns a frame at once, with a loading page inside, and puts the board in when the group's chat
// is active. The board's model is built on the controller alone and follows the active chat, so
// building it earlier would show another group's tasks.
QWidget* WorkspaceView::_tableroDeGrupoEnMiTablero(const QString& chatId, QWidget* titulo) {
    auto* marco = new QStackedWidget;
    auto* espera = new QWidget(marco);
    espera->setObjectName(QStringLiteral("tablero-de-grupo-esperando"));
    auto* centrado = new QVBoxLayout(espera);
    centrado->addWidget(new IndicadorDeCarga(espera, _controller->clock()), 0, Qt::AlignCenter);
    marco->addWidget(espera);
    // The frame adopts the title right away, so it has an owner even if the board is never built.
    // It stays hidden until the board takes it, or it would float over the loading page.
    titulo->setParent(marco);
    titulo->hide();
    // The board may be built on a later turn, when the frame or the title may already be deleted;
    // these pointers become null in that case.
    QPointer<QStackedWidget> vivo(marco);
    QPointer<QWidget> tituloVivo(titulo);
    auto armar = [this, vivo, tituloVivo, chatId] {
        // Checked here because the lambda serves both paths, the immediate one and the delayed
        // one.
        if (!vivo || disposed_) return;
        auto* modelo = new ModeloDelTablero(*_controller, vivo);
        MilestoneBoardView::Opciones o;
        o.titulo = tituloVivo;
        o.conCerrar = false;
        o.reloj = &_controller->clock();
        auto* tablero = new MilestoneBoardView(*modelo, _panoramico, o, vivo);
        tablero->setObjectName(QStringLiteral("tablero-de-") + chatId);
        connect(tablero, &MilestoneBoardView::alAbrirTarea, this,
                [this](const QString& id) { showGroupTaskDetail(this, *_controller, id); });
        connect(tablero, &MilestoneBoardView::alCrearTarea, this,
                [this](const QString& grupo, const QString& columna, const std::optional<QString>& labelId,
                       TaskWorkflow estado) {
                    auto t = crearTareaEnTableroDeGrupo(this, grupo, columna, *_controller, labelId, estado);
                });
        connect(tablero, &MilestoneBoardView::alActualizar, this, [this] { auto t = _controller->refreshChats(); });
        if (tituloVivo) tituloVivo->show();
        vivo->addWidget(tablero);
        vivo->setCurrentWidget(tablero);
    };
    // With the chat already active and open there is nothing to wait for, so the frame is returned
    // with its board and the loading page never shows.
    if (_controller->activeChatId() == chatId && !_controller->chatCerrado()) {
        armar();
        return marco;
    }
    // The chat opens after the next frame, unless it is active and open by then.
    QTimer::singleShot(0, marco, [this, chatId, armar] {
        if (disposed_) return;
        // Asked again because the state may have changed since the timer was set. Selecting a chat
        // that is already open is avoided, and one that is active but closed is opened again.
        if (_controller->activeChatId() != chatId || _controller->chatCerrado())
            navegacion_->_handleChatSelected(chatId);
        armar();
    });
    return marco;
}

// The tablet and narrow counterpart of mostrarResumen: the section's page goes into the list
// column. A single pass can call it twice, from actualizarCentro and from the colocar method, so
// what it does must be harmless to repeat.
void WorkspaceView::mostrarSecciones() {
    seguirSecciones();
    columna_->inicioDeSeccion().setShowStatus(navegacion_->workspaceSection() == 2);
    columna_->inicioDeSeccion().setTieneGrupos(!tablerosDeGrupo(*_controller).empty());
    columna_->mostrarInicioDeSeccion();
}

// Meant for sections other than 0: the callers use the app's name for 0, which here would fall
// through to the team title. Section 1 has a fixed title; the others depend on whether there are
// teams.
QString WorkspaceView::tituloDeSeccion() {
    if (navegacion_->workspaceSection() == 1) return QStringLiteral("Mi tablero");
    return mobile().tieneEquipos() ? QStringLiteral("Equipo") : QStringLiteral("Estado");
}

// Starts the creation of a task from My board, with the state of the column it was asked from. The
// flow can end long after this call, so both callbacks hold a QPointer and also check disposed_
// before touching the view.
void WorkspaceView::_nuevaTareaDesdeMiTablero(TaskWorkflow estado, std::optional<DestinoDeNuevaTarea> destino) {
    if (disposed_) return;
    QPointer<WorkspaceView> yo(this);
    auto refrescar = [yo] {
        if (yo && !yo->disposed_) yo->mobile().refresh();
    };
    auto verTablero = [yo](const QString& chatId) {
        if (yo && !yo->disposed_) yo->_abrirTableroDeGrupo(chatId);
    };
    // An empty destino equals neither value, so both flags are false and no destination is fixed
    // in advance. With DestinoDeNuevaTarea::grupo the flags are true and false, with personal
    // false and true.
    auto t = crearTareaDesdeMiTablero(this, std::move(refrescar), *_controller, std::move(verTablero),
                                      destino == DestinoDeNuevaTarea::grupo, destino == DestinoDeNuevaTarea::personal,
                                      estado);
}

}  // namespace tolvan
