/*
 * Builds the right panel's page and keeps it in step with the workspace. A `cambiado` from the
 * controller or from the screen's state runs mostrarInfo(), which picks the sidebar or the group's
 * phone board for the stack, then sets the bar's parts and its title. The phone board lives only
 * between mostrarTableroMovil() and soltarTableroMovil(), and tableroMovil_ being null is how the
 * other methods know it is gone. User actions leave as signals, go to the host interface or change
 * the screen's state.
 */
#include "features/workspace/presentation/views/panel_derecho.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/views/piezas_de_la_pantalla.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"
#include "features/workspace/presentation/widgets/navegador/group_board_mobile.h"
#include "features/workspace/presentation/widgets/navegador/menu_del_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace tolvan {

PanelDerecho::PanelDerecho(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                           AnfitrionDelPanelDerecho& anfitrion, QWidget& pantalla)
    : QObject(&pantalla), controller_(controller), estado_(estado), anfitrion_(anfitrion), pantalla_(pantalla) {
    pagina_ = new pantalla::Superficie(&TolvanColors::superficie, &pantalla_);
    pagina_->setObjectName(QStringLiteral("right_panel_screen"));
    auto* columna = new QVBoxLayout(pagina_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    // The right-panel page's bar on layouts that are not wide: back, the title and the
    // mode's actions. The wide layout's sidebar brings its own headers.
    barraDePagina_ = new QWidget(pagina_);
    auto* fila = new QHBoxLayout(barraDePagina_);
    fila->setContentsMargins(8, 6, 8, 6);
    auto* atras = pantalla::botonDeIcono("arrow_back", QStringLiteral("panel-derecho.atras"), QStringLiteral("Atrás"),
                                         barraDePagina_);
    connect(atras, &QToolButton::clicked, this, [this] { cerrar(); });
    fila->addWidget(atras);
    tituloDePagina_ = pantalla::titulo(QString(), 16, barraDePagina_);
    fila->addWidget(tituloDePagina_, 1);
    // The menu has no model yet; mostrarTableroMovil() gives it one when the phone board is made.
    menuDelTablero_ = new MenuDelTableroPorEstado(barraDePagina_);
    fila->addWidget(menuDelTablero_);
    accionesDeTarea_ = new MilestoneActionsMenu(false, false, nullptr, barraDePagina_);
    connect(accionesDeTarea_, &MilestoneActionsMenu::onSelected, this,
            [this](const QString& resolution) { resolverTarea(resolution); });
    fila->addWidget(accionesDeTarea_);
    columna->addWidget(barraDePagina_);
    auto* info = new QStackedWidget(pagina_);
    info->setObjectName(QStringLiteral("panel-derecho-info"));
    // The sidebar has to exist before mostrarInfo() can run, since that method uses barraDerecha_
    // without a null check.
    barraDerecha_ = construirBarraDerecha(info);
    info->addWidget(barraDerecha_);
    // Tied to the panel, which the screen deletes before the page that holds `info`; the
    // page's stack is held weakly.
    const QPointer<QStackedWidget> pila(info);
    connect(&controller_, &WorkspaceController::cambiado, this, [this, pila] {
        if (pila) mostrarInfo(pila);
    });
    connect(&estado_, &EstadoDePantallaPrincipal::cambiado, this, [this, pila] {
        if (pila) mostrarInfo(pila);
    });
    // A first pass by hand, so the page is right before any change is signalled. It asks the host
    // for the layout in use, so the host must be able to answer while this constructor runs.
    mostrarInfo(info);
    columna->addWidget(info, 1);
}

PanelDerecho::~PanelDerecho() = default;

void PanelDerecho::mostrarInfo(QStackedWidget* info) {
    const bool ancha = anfitrion_.disposicionEnUso() == Disposicion::ancha;
    if (tableroMovilEnVista()) {
        mostrarTableroMovil(info);
    } else {
        // The board goes first and the sidebar becomes the current page after it, so the stack
        // does not stay on a widget that waits for deletion.
        soltarTableroMovil();
        info->setCurrentWidget(barraDerecha_);
    }
    barraDerecha_->setEscritorio(ancha);
    barraDePagina_->setVisible(!ancha);
    // The task menu needs both a bar that shows and a chosen task. On the wide layout the whole
    // bar is hidden.
    accionesDeTarea_->setVisible(!ancha && enDetallesDeTarea());
    // Last, because the title depends on tableroMovil_, which the branch above may just have set
    // or cleared.
    actualizarTitulo();
}

// The right sidebar with the main screen's actions: choosing a card's task for the details,
// the group's board, and closing (the wide layout hides the panel).
RightSidebar* PanelDerecho::construirBarraDerecha(QWidget* padre, std::function<void()> alCerrar) {
    auto* barra = new RightSidebar(controller_, estado_, &pantalla_, padre);
    // The group panel may exist already or be made later; both ways end in the same host call. For
    // the panel's own sidebar this runs inside the constructor, so the host can be called before
    // it holds a pointer to this object.
    if (GroupInfoDialog* grupo = barra->panelDeGrupo()) anfitrion_.conectarPanelDeGrupo(grupo);
    connect(barra, &RightSidebar::panelDeGrupoHecho, this,
            [this](GroupInfoDialog* grupo) { anfitrion_.conectarPanelDeGrupo(grupo); });
    // The panel is the connection's context and a sidebar built for another parent can go before
    // it, so the lambda holds the sidebar weakly.
    QPointer<RightSidebar> vivo(barra);
    connect(barra, &RightSidebar::onSelectMilestone, this, [this, vivo](int fila, bool abrir) {
        if (!vivo) return;
        // The signal goes out only when the sidebar's model answers true to the choice; otherwise
        // the screen hears nothing.
        if (vivo->modelo().elegirTarea(fila, abrir)) Q_EMIT tareaElegida(abrir);
    });
    connect(barra, &RightSidebar::onOpenBoard, this, [this] { Q_EMIT tableroPedido(); });
    // An empty function, the default argument, means the ordinary cerrar(). A given one replaces
    // it entirely, so the panel's own state is left alone.
    if (alCerrar) {
        connect(barra, &RightSidebar::onClose, this, std::move(alCerrar));
    } else {
        connect(barra, &RightSidebar::onClose, this, [this] { cerrar(); });
    }
    return barra;
}

// The wide layout only clears a flag in the screen's state. The others ask the screen for a step
// back, because there the panel is a level of the navigation.
void PanelDerecho::cerrar() {
    if (anfitrion_.disposicionEnUso() == Disposicion::ancha) {
        estado_.setShowRightSidebar(false);
    } else {
        Q_EMIT atrasPedido();
    }
}

// The text is taken by value because the coroutine still needs it after the wait, when the
// caller's string may be gone.
QCoro::Task<void> PanelDerecho::resolverTarea(QString resolution) {
    QPointer<PanelDerecho> yo(this);
    auto salida = SesionDeTarea::confirmarSalidaDeTarea();
    const bool puede = co_await salida;
    // The panel may have been deleted during the wait, so `yo` is tested before a member is
    // touched.
    if (!yo || !puede) co_return;
    // An empty resolution is handed on as nullopt, not as an empty string.
    resolveSelectedMilestone(&pantalla_, controller_,
                             resolution.isEmpty() ? std::nullopt : std::optional<QString>(resolution));
}

// Both halves count: "details" mode with no task chosen is not treated as details.
bool PanelDerecho::enDetallesDeTarea() const {
    return estado_.rightPanelMode() == QLatin1String("details") && estado_.selectedMilestone();
}

void PanelDerecho::actualizarTitulo() {
    const Chat activo = resumenDelChatActivo(controller_);
    const bool grupo = activo.isGroup;
    // This method is public and can run after the mode has changed but before mostrarInfo() drops
    // the board, so a board that still exists does not outrank a task's details.
    if (tableroMovil_ && !enDetallesDeTarea()) {
        tituloDePagina_->setText(groupBoardTitle(activo.name));
        return;
    }
    // The kind of chat is tested before the mode: a contact gets its own title even if the mode
    // still says "details".
    if (!grupo) {
        tituloDePagina_->setText(QStringLiteral("Info del contacto"));
    } else if (enDetallesDeTarea()) {
        tituloDePagina_->setText(QStringLiteral("Detalle de la tarea"));
    } else if (estado_.rightPanelMode() == QLatin1String("info")) {
        tituloDePagina_->setText(QStringLiteral("Info del grupo"));
    } else {
        tituloDePagina_->setText(groupBoardTitle(activo.name));
    }
}

// A group's board on narrow windows: "Abrir el tablero" (the group panel, the chat header, the
// board picker) takes the narrow layout to its right-panel page, which shows the group's
// phone board in list mode, with the board's options in the page's bar.

bool PanelDerecho::tableroMovilEnVista() const {
    // The two flags alone do not suffice: the chat must be a group and still open, or the page
    // falls back to the sidebar.
    return anfitrion_.disposicionEnUso() == Disposicion::angosta && estado_.showRightPanelOnMobile() &&
           estado_.rightPanelMode() == QLatin1String("list") && chatActivoEsGrupo(controller_) &&
           !controller_.chatCerrado();
}

void PanelDerecho::mostrarTableroMovil(QStackedWidget* info) {
    // Made on first need and kept while it stays in view, so repeated changes do not build it
    // again.
    if (!tableroMovil_) {
        tableroMovil_ = new GroupBoardMobile(controller_, info);
        info->addWidget(tableroMovil_);
        menuDelTablero_->setModelo(&tableroMovil_->modelo());
    }
    info->setCurrentWidget(tableroMovil_);
}

void PanelDerecho::soltarTableroMovil() {
    if (!tableroMovil_) return;
    // Nothing of the board listens to the controller while it does not show.
    menuDelTablero_->setModelo(nullptr);
    // deleteLater() waits for the event loop, so the board is hidden now. Clearing the pointer
    // makes the next showing build a new one.
    tableroMovil_->hide();
    tableroMovil_->deleteLater();
    tableroMovil_ = nullptr;
}

}  // namespace tolvan
