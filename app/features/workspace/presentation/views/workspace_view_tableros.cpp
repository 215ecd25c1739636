// The main screen's way to the boards: the board picker (also Ctrl+K), going to my board or
// to a group's board, opening a message's task, the count of the user's own open tasks, the
// slot where a group's board shows in place of its chat, and panoramic mode.

#include "core/ui/navigation/navigator.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/viewmodels/tableros_de_grupo.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/secciones/desktop_workspace_overview.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"
#include "features/workspace/presentation/widgets/tableros/titulo_selector_de_tablero.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

// Moves the screen between boards and manages the widget that draws a group's board on the wide
// layout. The picker's answer goes through _irATablero, which embeds the group in My board, opens
// it with its chat, or shows My board itself when the id is absent. Setting showBoard and
// notifying listeners does not itself create the board: mostrarTableroDelGrupo builds or drops
// view and model to match the current state, inside the slot that construirTableroDelGrupo must
// have made first. Panoramic mode is a flag whose effect also depends on the layout and on a board
// being in view.
bool WorkspaceView::tableroEnVista() const {
    return navegacion_->workspaceSection() == 0 && estado_->showBoard() && chatActivoEsGrupo(*_controller);
}

// Three answers are possible: nullopt for My board, an id for a group's board, and a default
// QString when no board is in view.
std::optional<QString> WorkspaceView::tableroActual() const {
    if (disposicion_ == Disposicion::ancha) {
        // Section 1 shows my board, or the group board embedded in it.
        if (navegacion_->workspaceSection() == 1) {
            const auto& embebido = resumen_->plan().embebido;
            return embebido ? std::optional<QString>(embebido->id) : std::nullopt;
        }
        return tableroEnVista() ? _controller->activeChatId() : QString();
    }
    // On narrow layouts My board is section 1 at level 0; at deeper levels of that section the
    // right panel decides, as in the other sections.
    if (navegacion_->workspaceSection() == 1 && navegacion_->mobileLevel() == 0) return std::nullopt;
    return estado_->showRightPanelOnMobile() ? _controller->activeChatId() : QString();
}

QCoro::Task<void> WorkspaceView::_abrirSelectorDeTableros() {
    QPointer<WorkspaceView> yo(this);
    auto seleccion =
        mostrarSelectorDeTableros(this, tableroActual(), rectDe(QString::fromLatin1(kTituloDelTableroKey), this),
                                  tablerosDeGrupo(*_controller), _misAbiertas());
    const std::optional<TableroElegido> elegido = co_await seleccion;
    // Two optionals are nested: an empty elegido means nothing was picked, while an elegido whose
    // id is empty picks My board. The view may also have been destroyed or disposed while the
    // picker was open.
    if (!yo || disposed_ || !elegido) co_return;
    _irATablero(elegido->id);
}

void WorkspaceView::_irATablero(const std::optional<QString>& id) {
    if (id) {
        // On wide windows a group chosen while a section other than chats shows goes inside
        // My board; otherwise its board shows with its chat.
        if (disposicion_ == Disposicion::ancha && navegacion_->workspaceSection() != 0) {
            // The choice is stored before the section changes, so it is already in place when
            // section 1 opens. If section 1 already shows, storing it is all that is done.
            _tableroElegido.fijar(*id);
            if (navegacion_->workspaceSection() != 1) navegacion_->_selectWorkspaceSection(1);
            return;
        }
        _abrirTableroDeGrupo(*id);
        return;
    }
    _tableroElegido.fijar(std::nullopt);
    if (disposicion_ != Disposicion::ancha) {
        // Narrow layouts need the pushed pages closed and the level at 0, the one where
        // tableroActual counts section 1 as My board.
        volverALaPrimeraRuta();
        if (estado_->leftPanelMode() != QLatin1String("chats")) estado_->setLeftPanelMode(QStringLiteral("chats"));
        navegacion_->_selectWorkspaceSection(1);
        navegacion_->_navigateToMobileLevel(0);
        return;
    }
    if (navegacion_->workspaceSection() != 1) navegacion_->_selectWorkspaceSection(1);
}

void WorkspaceView::_abrirTableroDeGrupo(const QString& id) {
    const auto grupos = tablerosDeGrupo(*_controller);
    // An id that is not among the group boards stops here, before it is recorded as recent or any
    // navigation starts.
    if (std::none_of(grupos.begin(), grupos.end(), [&](const GroupBoardSummary& g) { return g.id == id; })) return;
    TablerosRecientes::instancia().registrar(id);
    volverALaPrimeraRuta();
    if (navegacion_->workspaceSection() != 0) navegacion_->_selectWorkspaceSection(0);
    // The same id is selected again when its chat is closed, because a matching activeChatId does
    // not prove that the chat is open.
    if (_controller->activeChatId() != id || _controller->chatCerrado()) navegacion_->_handleChatSelected(id);
    if (estado_->rightPanelMode() == QLatin1String("info")) {
        estado_->closeWorkspaceInfo();
    } else if (estado_->rightPanelMode() == QLatin1String("details")) {
        estado_->closeMilestoneDetails();
    }
    if (disposicion_ == Disposicion::ancha) {
        // The flag goes first so that listeners told by notifyListeners already read the new
        // value.
        estado_->setShowBoard(true);
        _controller->notifyListeners();
    } else {
        navegacion_->_navigateToMobileLevel(2);
    }
}

void WorkspaceView::_abrirHitoDeMensaje(const QString& messageId) {
    const std::optional<TareaParaAbrir> tarea = tareaParaAbrir(*_controller, messageId);
    if (!tarea) {
        OpcionesDeToast o;
        o.error = true;
        if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("No se encontró la tarea de este mensaje."), o);
        return;
    }
    // A task with an id opens by it; one without is reached by its index, staying on the current
    // page on the desktop layout.
    if (!tarea->id.isEmpty()) {
        showGroupTaskDetail(this, *_controller, tarea->id);
        return;
    }
    _selectMilestone(tarea->indice, estado_->isDesktopLayout());
}

void WorkspaceView::_selectMilestone(int index, bool stay) {
    if (elegirTareaDelChatActivo(*estado_, *_controller, index, stay)) mostrarTareaElegida(stay);
}

void WorkspaceView::mostrarTareaElegida(bool stay) {
    if (!stay && navegacion_->mobileLevel() != 2) navegacion_->_navigateToMobileLevel(2);
}

int WorkspaceView::_misAbiertas() {
    const auto& tareas = mobile().tasks();
    // All states but completed count as open: five tasks with two completed give 3.
    return static_cast<int>(std::count_if(
        tareas.begin(), tareas.end(), [](const MobileTask& t) { return t.workflowState != TaskWorkflow::completed; }));
}

void WorkspaceView::volverALaPrimeraRuta() {
    Navigator* navegador = Navigator::of(this);
    if (!navegador) return;
    while (navegador->canPop()) {
        // pop can refuse while canPop stays true, and without the break the loop would never end.
        if (!navegador->pop()) break;
    }
}

// ---- The group board's slot ----

void WorkspaceView::construirTableroDelGrupo() {
    ranuraDelTablero_ = new QWidget(centro_);
    ranuraDelTablero_->setObjectName(QStringLiteral("tablero-del-grupo"));
    auto* capas = new QVBoxLayout(ranuraDelTablero_);
    capas->setContentsMargins(0, 0, 0, 0);
    centro_->addWidget(ranuraDelTablero_);
}

void WorkspaceView::soltarTableroDelGrupo() {
    if (!tableroDelGrupo_) return;
    // Nothing of the board listens to the controller while it does not show.
    tableroDelGrupo_->hide();
    // deleteLater lets the board go while one of its own signals is still being handled. The view
    // is posted before the model it was built on, so it is destroyed first.
    tableroDelGrupo_->deleteLater();
    tableroDelGrupo_ = nullptr;
    modeloDelTablero_->deleteLater();
    modeloDelTablero_ = nullptr;
    // Clearing this makes the next board receive a title even if it is for the same group.
    tituloDelTablero_ = {};
}

TituloSelectorDeTablero* WorkspaceView::tituloDelTablero(const GroupBoardSummary& grupo) {
    QFont estilo = font();
    estilo.setPixelSize(17);
    estilo.setWeight(QFont::Bold);
    TituloSelectorDeTablero::Datos datos;
    datos.titulo = groupBoardTitle(grupo.name);
    datos.abiertas = abiertasDelTablero(grupo.openTasks, false);
    datos.avatarUrl = grupo.avatarUrl;
    datos.estilo = estilo;
    datos.clave = QString::fromLatin1(kTituloDelTableroKey);
    auto* titulo = new TituloSelectorDeTablero(std::move(datos));
    connect(titulo, &TituloSelectorDeTablero::tocado, this, [this] { auto t = _abrirSelectorDeTableros(); });
    return titulo;
}

void WorkspaceView::crearTableroDelGrupo() {
    // The model comes first because the board is built on it. Its parent is the screen, not the
    // board, so soltarTableroDelGrupo has to delete it separately.
    modeloDelTablero_ = new ModeloDelTablero(*_controller, this);
    MilestoneBoardView::Opciones o;
    o.reloj = &_controller->clock();
    tableroDelGrupo_ = new MilestoneBoardView(*modeloDelTablero_, _panoramico, o, ranuraDelTablero_);
    ranuraDelTablero_->layout()->addWidget(tableroDelGrupo_);
    connect(tableroDelGrupo_, &MilestoneBoardView::alAbrirTarea, this,
            [this](const QString& id) { showGroupTaskDetail(this, *_controller, id); });
    connect(tableroDelGrupo_, &MilestoneBoardView::alCrearTarea, this,
            [this](const QString& chatId, const QString& columna, const std::optional<QString>& labelId,
                   TaskWorkflow estado) {
                auto t = crearTareaEnTableroDeGrupo(this, chatId, columna, *_controller, labelId, estado);
            });
    connect(tableroDelGrupo_, &MilestoneBoardView::alCerrar, this, [this] {
        estado_->setShowBoard(false);
        _controller->notifyListeners();
    });
    connect(tableroDelGrupo_, &MilestoneBoardView::alActualizar, this,
            [this] { auto t = _controller->refreshChats(); });
    tableroDelGrupo_->show();
}

// Returns true when the slot has become the centre's current page, and false when any board has
// been dropped and the centre is left as it was.
bool WorkspaceView::mostrarTableroDelGrupo() {
    if (disposicion_ != Disposicion::ancha || !tableroEnVista()) {
        soltarTableroDelGrupo();
        return false;
    }
    const QString id = _controller->activeChatId();
    const auto grupos = tablerosDeGrupo(*_controller);
    const auto grupo =
        std::find_if(grupos.begin(), grupos.end(), [&](const GroupBoardSummary& g) { return g.id == id; });
    // A board is tied to one chat through its model's foto, so changing group builds a new pair
    // instead of updating the old one.
    if (tableroDelGrupo_ && modeloDelTablero_->foto()->chatId != id) soltarTableroDelGrupo();
    if (!tableroDelGrupo_) crearTableroDelGrupo();
    // The title says the group's name and its open tasks; a new one only when they change.
    if (grupo != grupos.end() && !(tituloDelTablero_ == *grupo)) {
        tituloDelTablero_ = *grupo;
        tableroDelGrupo_->setTitulo(tituloDelTablero(*grupo));
    }
    centro_->setCurrentWidget(ranuraDelTablero_);
    return true;
}

// ---- Panoramic mode ----

bool WorkspaceView::_hayTableroALaVista() const {
    return hayTableroALaVista(navegacion_->workspaceSection(), estado_->showBoard(), chatActivoEsGrupo(*_controller));
}

bool WorkspaceView::panoramicoEnEfecto() const {
    // The tolvan:: prefix is needed: without it, name lookup stops at this member function, which
    // takes no arguments.
    return tolvan::panoramicoEnEfecto(_panoramico.valor(), disposicion_, _hayTableroALaVista());
}

double WorkspaceView::anchoParaLosChats() const {
    return anchoDelPanelDeChats(width(), navegacion_->navigationWidth(), panoramicoEnEfecto());
}

void WorkspaceView::_alCambiarPanoramico() {
    if (!disposed_) pedirReconstruccion();
}

void WorkspaceView::revisarPanoramico() {
    if (!_panoramico.valor() || panoramicoEnEfecto() || revisionPanoramicaPedida_) return;
    revisionPanoramicaPedida_ = true;
    // Deferred to the event loop, so the mode does not change in the middle of the caller's work;
    // the pending flag folds repeated calls into one check. The condition is tested again there
    // because a board may have come back into view by then.
    QTimer::singleShot(0, this, [this] {
        revisionPanoramicaPedida_ = false;
        if (disposed_) return;
        // Nothing to show across the window any more (narrow window, board closed, another
        // section): the mode goes off.
        if (!panoramicoEnEfecto()) _panoramico.fijar(false);
    });
}

}  // namespace tolvan
