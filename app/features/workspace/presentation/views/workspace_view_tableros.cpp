// The main screen's way to the boards: the board picker (also Ctrl+K), going to my board or
// to a group's board, opening a message's task, the count of the user's own open tasks, the
// slot where a group's board shows in place of its chat, and panoramic mode.

#include "core/lectura_de_mapas.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/tableros_de_grupo.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_tarea.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

bool WorkspaceView::tableroEnVista() const {
    return _workspaceSection == 0 && estado_->showBoard() && esVerdadero(_controller->activeChat(), "isGroup");
}

std::optional<QString> WorkspaceView::tableroActual() const {
    if (disposicion_ == Disposicion::ancha) {
        // Section 1 shows my board: no group board is embedded there yet.
        if (_workspaceSection == 1) return std::nullopt;
        return tableroEnVista() ? _controller->activeChatId() : QString();
    }
    if (_workspaceSection == 1 && _mobileLevel == 0) return std::nullopt;
    return estado_->showRightPanelOnMobile() ? _controller->activeChatId() : QString();
}

QCoro::Task<void> WorkspaceView::_abrirSelectorDeTableros() {
    QPointer<WorkspaceView> yo(this);
    auto seleccion =
        mostrarSelectorDeTableros(this, tableroActual(), rectDe(QString::fromLatin1(kTituloDelTableroKey), this),
                                  tablerosDeGrupo(*_controller), _misAbiertas());
    const std::optional<TableroElegido> elegido = co_await seleccion;
    if (!yo || disposed_ || !elegido) co_return;
    _irATablero(elegido->id);
}

void WorkspaceView::_irATablero(const std::optional<QString>& id) {
    if (id) {
        // No group board is embedded in my board yet: a group's board shows with its chat.
        _abrirTableroDeGrupo(*id);
        return;
    }
    if (disposicion_ != Disposicion::ancha) {
        volverALaPrimeraRuta();
        if (estado_->leftPanelMode() != QLatin1String("chats")) estado_->setLeftPanelMode(QStringLiteral("chats"));
        _selectWorkspaceSection(1);
        _navigateToMobileLevel(0);
        return;
    }
    if (_workspaceSection != 1) _selectWorkspaceSection(1);
}

void WorkspaceView::_abrirTableroDeGrupo(const QString& id) {
    const auto grupos = tablerosDeGrupo(*_controller);
    if (std::none_of(grupos.begin(), grupos.end(), [&](const GroupBoardSummary& g) { return g.id == id; })) return;
    TablerosRecientes::instancia().registrar(id);
    volverALaPrimeraRuta();
    if (_workspaceSection != 0) _selectWorkspaceSection(0);
    if (_controller->activeChatId() != id || _controller->chatCerrado()) _handleChatSelected(id);
    if (estado_->rightPanelMode() == QLatin1String("info")) {
        estado_->closeWorkspaceInfo();
    } else if (estado_->rightPanelMode() == QLatin1String("details")) {
        estado_->closeMilestoneDetails();
    }
    if (disposicion_ == Disposicion::ancha) {
        estado_->setShowBoard(true);
        _controller->notifyListeners();
    } else {
        _navigateToMobileLevel(2);
    }
}

void WorkspaceView::_abrirHitoDeMensaje(const Json& message) {
    const std::optional<Json> tarea = _controller->milestoneDeMensaje(textoDe(message, "id"));
    // The same task, found again in the active chat's list: its place there is its index.
    std::optional<int> indice;
    if (tarea) {
        if (const Json* tareas = campo(_controller->activeChat(), "milestones"); tareas && tareas->is_array())
            for (std::size_t i = 0; i < tareas->size() && !indice; ++i)
                if ((*tareas)[i] == *tarea) indice = int(i);
    }
    if (!indice) {
        OpcionesDeToast o;
        o.error = true;
        if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("No se encontró la tarea de este mensaje."), o);
        return;
    }
    if (const std::optional<QString> id = textoDe(*tarea, "id"); id && !id->isEmpty()) {
        showGroupTaskDetail(this, *_controller, *id);
        return;
    }
    _selectMilestone(*tarea, indice, estado_->isDesktopLayout());
}

void WorkspaceView::_selectMilestone(const Json& task, std::optional<int> index, bool stay) {
    estado_->selectMilestone(task, index, stay);
    if (!stay && _mobileLevel != 2) _navigateToMobileLevel(2);
}

int WorkspaceView::_misAbiertas() {
    const auto& tareas = mobile().tasks();
    return static_cast<int>(std::count_if(
        tareas.begin(), tareas.end(), [](const MobileTask& t) { return t.workflowState != TaskWorkflow::completed; }));
}

void WorkspaceView::volverALaPrimeraRuta() {
    Navigator* navegador = Navigator::of(this);
    if (!navegador) return;
    while (navegador->canPop()) {
        if (!navegador->pop()) break;
    }
}

// ---- The group board's slot ----

void WorkspaceView::construirTableroDelGrupo() {
    tableroDelGrupo_ = new EmptyState({}, centro_);
    tableroDelGrupo_->setObjectName(QStringLiteral("tablero-del-grupo"));
    centro_->addWidget(tableroDelGrupo_);
}

bool WorkspaceView::mostrarTableroDelGrupo() {
    if (disposicion_ != Disposicion::ancha || !tableroEnVista()) return false;
    // The board's own view is not part of this version: the slot says so and leads back.
    const QString nombre = textoDe(_controller->activeChat(), "name").value_or(QString());
    if (tableroDelGrupo_->datos().titulo != nombre || !tableroDelGrupo_->datos().primaria.valida()) {
        EmptyState::Datos datos;
        datos.titulo = nombre;
        datos.mensaje = QStringLiteral("El tablero del grupo todavía no está disponible en esta versión.");
        datos.icono = QStringLiteral("▦");
        datos.primaria = {QStringLiteral("Volver al chat"), [this] {
                              estado_->setShowBoard(false);
                              _controller->notifyListeners();
                          }};
        tableroDelGrupo_->setDatos(std::move(datos));
        // A way back, not something new: the label alone.
        if (auto* volver = tableroDelGrupo_->findChild<QPushButton*>(QStringLiteral("empty-state.accion"))) {
            volver->setObjectName(QStringLiteral("tablero-volver-al-chat"));
            volver->setText(QStringLiteral("Volver al chat"));
        }
    }
    centro_->setCurrentWidget(tableroDelGrupo_);
    return true;
}

// ---- Panoramic mode ----

bool WorkspaceView::_hayTableroALaVista() const {
    return hayTableroALaVista(_workspaceSection, estado_->showBoard(),
                              esVerdadero(_controller->activeChat(), "isGroup"));
}

bool WorkspaceView::panoramicoEnEfecto() const {
    return tolvan::panoramicoEnEfecto(_panoramico.valor(), disposicion_, _hayTableroALaVista());
}

double WorkspaceView::anchoParaLosChats() const {
    return anchoDelPanelDeChats(width(), _navigationWidth, panoramicoEnEfecto());
}

void WorkspaceView::_alCambiarPanoramico() {
    if (!disposed_) pedirReconstruccion();
}

void WorkspaceView::revisarPanoramico() {
    if (!_panoramico.valor() || panoramicoEnEfecto() || revisionPanoramicaPedida_) return;
    revisionPanoramicaPedida_ = true;
    QTimer::singleShot(0, this, [this] {
        revisionPanoramicaPedida_ = false;
        if (disposed_) return;
        // Nothing to show across the window any more (narrow window, board closed, another
        // section): the mode goes off.
        if (!panoramicoEnEfecto()) _panoramico.fijar(false);
    });
}

}  // namespace tolvan
