/*
 * Holds where the user is in the main screen, as a section and, on the narrow layout, a level, and
 * moves between those places. Esc, the back action and the swipe start from one snapshot built by
 * estadoDeNavegacion(); for the first two, a separate function picks a single step, which is
 * carried out here. Changes are written to the shared screen state and then announced by signals,
 * and the host supplies the pages and the focus. The side rail is also created, sized and placed
 * here.
 */
#include "features/workspace/presentation/views/navegacion_de_pantalla.h"

#include "core/preferences.h"
#include "features/escritorio/anchos_del_riel.h"
#include "features/escritorio/divisor_redimensionable.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/views/desktop_workspace_navigation.h"
#include "features/workspace/presentation/views/panel_del_chat_abierto.h"
#include "features/workspace/presentation/views/panel_plegable.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <algorithm>

namespace tolvan {

NavegacionDePantalla::NavegacionDePantalla(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                                           AnfitrionDeNavegacion& anfitrion, Preferences& preferencias,
                                           QWidget& pantalla)
    : QObject(&pantalla),
      controller_(controller),
      estado_(estado),
      anfitrion_(anfitrion),
      preferencias_(preferencias),
      _navigationWidth(kAnchoDelRielMinimo) {
    riel_ = new DesktopWorkspaceNavigation(&pantalla);
    riel_->setAncho(_navigationWidth);
    connect(riel_, &DesktopWorkspaceNavigation::seccionElegida, this, &NavegacionDePantalla::_selectWorkspaceSection);
    // While the rail is being resized only the width in memory changes; it is written to the
    // preferences on anchoConfirmado.
    connect(riel_, &DesktopWorkspaceNavigation::anchoCambiado, this, &NavegacionDePantalla::setNavigationWidth);
    connect(riel_, &DesktopWorkspaceNavigation::anchoConfirmado, this, &NavegacionDePantalla::_persistNavigationWidth);
    const auto abrirPanel = [this](const QString& modo) {
        // The section goes first because _selectWorkspaceSection() resets the left panel to
        // "chats" and would undo the mode set after it.
        _selectWorkspaceSection(0);
        estado_.setLeftPanelMode(modo);
    };
    connect(riel_, &DesktopWorkspaceNavigation::perfilPedido, this,
            [abrirPanel] { abrirPanel(QStringLiteral("profile")); });
    connect(riel_, &DesktopWorkspaceNavigation::ajustesPedidos, this,
            [abrirPanel] { abrirPanel(QStringLiteral("settings")); });
}

void NavegacionDePantalla::_navigateToMobileLevel(int level) {
    // The direction is worked out before the level is overwritten: 0 to 1 advances, 2 to 1 does
    // not, and neither does staying on the same level.
    _avanzando = _mobileLevel < level;
    _mobileLevel = level;
    // Level 0 is the list, 1 the chat and 2 the right panel over it, so the panel's flag is set
    // only together with the chat's. Another number is stored but leaves both flags alone.
    if (level == 0) {
        estado_.setShowChatOnMobile(false);
        estado_.setShowRightPanelOnMobile(false);
    } else if (level == 1) {
        estado_.setShowChatOnMobile(true);
        estado_.setShowRightPanelOnMobile(false);
    } else if (level == 2) {
        estado_.setShowChatOnMobile(true);
        estado_.setShowRightPanelOnMobile(true);
    }
    // Sent after the flags are set, so listeners read the new state.
    Q_EMIT nivelCambiado();
}

void NavegacionDePantalla::_selectWorkspaceSection(int section) {
    const int anterior = _workspaceSection;
    _workspaceSection = section;
    // Leaving the chats drops back to level 0, written directly and therefore without
    // nivelCambiado. Choosing section 0 keeps the level as it was.
    if (section != 0) {
        _mobileLevel = 0;
        estado_.setShowChatOnMobile(false);
        estado_.setShowRightPanelOnMobile(false);
    }
    estado_.setEnSeccionDeChats(section == 0);
    estado_.setLeftPanelMode(QStringLiteral("chats"));
    controller_.notifyListeners();
    // The previous section travels with the signal because the member already holds the new one.
    // Choosing the current section again also emits, with both values equal.
    Q_EMIT seccionElegida(section, anterior);
}

// Sets the section and panel without seccionElegida or a controller notification, and leaves the
// mobile level alone.
void NavegacionDePantalla::_irANuevoChat() {
    _workspaceSection = 0;
    estado_.setEnSeccionDeChats(true);
    estado_.setLeftPanelMode(QStringLiteral("new_chat"));
}

// ---- The chats ----

void NavegacionDePantalla::_handleChatSelected(const QString& id) {
    WorkspaceController& c = controller_;
    CambioDeChatEnElPanel& panel = anfitrion_.panelAlCambiarDeChat();
    const QString actual = c.activeChatId();
    // The panel is told while the old chat is still the active one; after openChat()
    // activeChatId() could no longer name it.
    const QString texto = panel.alDejarElChat(actual, id);
    // Hiding the board, opening the chat and changing level form one step for the user, so they
    // run inside a single agrupar() call.
    c.agrupar([&] {
        if (estado_.showBoard()) estado_.setShowBoard(false);
        c.openChat(id);
        _navigateToMobileLevel(1);
    });
    // The text goes along only when the chat really changes; choosing the open chat again passes
    // nullopt. The last argument is worked out after openChat(), so it reflects the chat just
    // opened.
    panel.alAbrirElChat(id, id != actual ? std::optional<QString>(texto) : std::nullopt,
                        estado_.isDesktopLayout() && !c.chatCerrado());
}

// Copies the state into plain values without changing anything, so the functions that choose a
// step do not need the controller or the widgets.
EstadoDeNavegacion NavegacionDePantalla::estadoDeNavegacion() const {
    const WorkspaceController& c = controller_;
    EstadoDeNavegacion e;
    e.ancha = anfitrion_.disposicionEnUso() == Disposicion::ancha;
    e.nivel = _mobileLevel;
    e.seccion = _workspaceSection;
    e.busquedaAbierta = c.messageSearchOpen();
    e.haySeleccion = c.seleccion.activa();
    e.respondiendo = c.respondiendoA() != nullptr;
    e.tableroVisible = estado_.showBoard();
    e.panelDerechoVisible = estado_.showRightSidebar();
    e.panelDerechoEnDetalles = estado_.rightPanelMode() == QLatin1String("details");
    // Both conditions are needed: a chat counts as open only if it was not closed and the list has
    // chats.
    e.chatAbierto = !c.chatCerrado() && hayChats(c);
    e.panelIzquierdoEsLista = estado_.leftPanelMode() == QLatin1String("chats");
    e.notaEsperando = c.previewPath().has_value();
    // Hands-free and inline recording are treated as the same state.
    e.grabando = c.isRecordingInline() || c.isRecordingLocked();
    e.hayChats = hayChats(c);
    return e;
}

namespace {

// Closes the right panel's task details once every open task with unsaved edits may be left.
QCoro::Task<void> cerrarDetallesTrasConfirmar(QPointer<EstadoDePantallaPrincipal> estado) {
    auto confirmacion = SesionDeTarea::confirmarSalidaDeTarea();
    const bool puede = co_await confirmacion;
    // The user can take a while to answer, and the screen state may be destroyed meanwhile. The
    // QPointer is therefore tested after the wait, and a refusal leaves the details open.
    if (estado && puede) estado->closeMilestoneDetails();
}

}  // namespace

void NavegacionDePantalla::_alApretarEsc() {
    WorkspaceController& c = controller_;
    // One press runs one step, so several open things take several presses to close.
    switch (pasoDeEsc(estadoDeNavegacion())) {
        case PasoDeEsc::cerrarBusqueda:
            c.closeSearch();
            break;
        case PasoDeEsc::limpiarSeleccion:
            c.seleccion.limpiar();
            break;
        case PasoDeEsc::cancelarRespuesta:
            c.cancelReply();
            break;
        case PasoDeEsc::ocultarTablero:
            estado_.setShowBoard(false);
            break;
        case PasoDeEsc::cerrarDetallesDeTarea:
            // The task is not awaited: this handler returns while the question may still be on
            // screen, and the details close later if the answer allows it.
            cerrarDetallesTrasConfirmar(&estado_);
            break;
        case PasoDeEsc::ocultarPanelDerecho:
            // The focus moves to the chat before the panel hides. Hiding a widget that has the
            // focus makes Qt pass it on to another of its own choice.
            anfitrion_.devolverElFocoAlChat();
            estado_.setShowRightSidebar(false);
            break;
        case PasoDeEsc::cerrarChat: {
            // The id is kept before closing, since it is needed afterwards to focus the row of the
            // chat just left.
            const QString cerrado = c.activeChatId();
            c.cerrarChat();
            anfitrion_.enfocarFilaDelChatCerrado(cerrado);
            break;
        }
        case PasoDeEsc::volverALaLista:
            dejarElPanelDeInicio();
            break;
    }
}

void NavegacionDePantalla::dejarElPanelDeInicio() {
    // The contact search is emptied; what was typed in the chat list's search stays.
    const QString panel = estado_.leftPanelMode();
    // The mode was copied first because closing the panel replaces it, and the focus depends on
    // which panel was left.
    anfitrion_._cerrarPanelDeInicio();
    anfitrion_.enfocarTrasDejarElPanel(panel);
}

// False means there was nothing to step back from and the caller should let the exit go on; true
// means the press was used.
bool NavegacionDePantalla::alApretarAtras() {
    WorkspaceController& c = controller_;
    switch (pasoAtras(estadoDeNavegacion())) {
        case PasoAtras::salir:
            return false;
        case PasoAtras::limpiarSeleccion:
            c.seleccion.limpiar();
            break;
        case PasoAtras::cerrarBusqueda:
            // Unlike Esc, going back also empties the query before the search closes.
            c.updateSearch(QString());
            c.closeSearch();
            break;
        case PasoAtras::descartarNota:
            c.discardPreview();
            break;
        case PasoAtras::ocultarTablero:
            estado_.setShowBoard(false);
            break;
        case PasoAtras::volverALaLista: {
            const QString panel = estado_.leftPanelMode();
            // The old mode was read just above, since this line overwrites it and the focus call
            // needs it.
            estado_.setLeftPanelMode(QStringLiteral("chats"));
            anfitrion_.enfocarTrasDejarElPanel(panel);
            break;
        }
        case PasoAtras::cerrarDetallesDeTarea:
            // The press counts as used even if the user then refuses to leave the task.
            cerrarDetallesTrasConfirmar(&estado_);
            break;
        case PasoAtras::cerrarInfoYVolverAlChat:
            // Only the info panel is closed on the way; another right panel mode stays set while
            // the level drops to the chat.
            if (estado_.rightPanelMode() == QLatin1String("info")) estado_.closeWorkspaceInfo();
            _navigateToMobileLevel(1);
            break;
        case PasoAtras::volverALaListaDeChats:
            _navigateToMobileLevel(0);
            break;
        case PasoAtras::irASeccionDeChats:
            _selectWorkspaceSection(0);
            break;
    }
    return true;
}

// ---- The narrow swipe back ----

QWidget* NavegacionDePantalla::paginaDelGesto() {
    // A null page turns the swipe off, so it works only on the narrow layout.
    if (anfitrion_.disposicionEnUso() != Disposicion::angosta) return nullptr;
    // Levels above 2 have no page of their own and share that of level 2.
    return anfitrion_.paginaDelNivel(std::min(_mobileLevel, 2));
}

bool NavegacionDePantalla::puedeVolverDeslizandoAhora() {
    // The layout and page are checked first, so the snapshot is built only when a swipe is
    // possible at all.
    if (!paginaDelGesto()) return false;
    const EstadoDeNavegacion e = estadoDeNavegacion();
    // Unsaved task edits are left only through the leave check, never by a swipe.
    if (e.panelDerechoEnDetalles && SesionDeTarea::hayTareaConCambiosSinGuardar()) return false;
    return puedeVolverDeslizando(e);
}

std::optional<std::function<void()>> NavegacionDePantalla::alternativaDelGesto() {
    // On the chat page a swipe clears a selection instead of leaving the chat.
    if (anfitrion_.disposicionEnUso() != Disposicion::angosta || _mobileLevel != 1 || !controller_.seleccion.activa())
        return std::nullopt;
    // The action captures the controller and not this object, so it depends only on the controller
    // still being alive when it runs.
    WorkspaceController* c = &controller_;
    return [c] { c->seleccion.limpiar(); };
}

QWidget* NavegacionDePantalla::mostrarDebajoDelGesto() {
    QWidget* arriba = paginaDelGesto();
    // From level 2 the chat is below and from level 1 the list. Level 0 has no page below and
    // gives null, even though a swipe there may close the home panel.
    QWidget* debajo = _mobileLevel == 1 || _mobileLevel == 2 ? anfitrion_.paginaDelNivel(_mobileLevel - 1) : nullptr;
    if (!arriba || !debajo) return nullptr;
    debajo->setGeometry(arriba->geometry());
    // The swipe calls this while the upper page is still visible, so the lower one must go beneath
    // it. Qt's stackUnder() needs both pages to have the same parent.
    debajo->stackUnder(arriba);
    debajo->show();
    return debajo;
}

void NavegacionDePantalla::volverDeslizando() {
    // The page under the finger is already in place: the level changes without a slide.
    switch (_mobileLevel) {
        case 0:
            // At level 0 the swipe leaves a panel that covers the list, so the level stays and no
            // volvioDeslizando is sent.
            anfitrion_._cerrarPanelDeInicio();
            Q_EMIT gestoTerminado();
            break;
        case 1:
            // This already emits nivelCambiado; volvioDeslizando follows with the level reached,
            // so a listener sees the two in that order.
            _navigateToMobileLevel(0);
            Q_EMIT volvioDeslizando(0);
            break;
        // Level 2 and anything above it go back to the chat.
        default:
            if (estado_.rightPanelMode() == QLatin1String("info")) estado_.closeWorkspaceInfo();
            _navigateToMobileLevel(1);
            Q_EMIT volvioDeslizando(1);
            break;
    }
}

void NavegacionDePantalla::restaurarTrasElGesto() { Q_EMIT gestoTerminado(); }

// ---- [escritorio] The rail ----

bool NavegacionDePantalla::_restoreNavigationWidth() {
    const auto ancho = anchoGuardado(preferencias_.getDouble(QString::fromLatin1(kClaveAnchoRiel)), kAnchoDelRielMinimo,
                                     kAnchoDelRielMaximo);
    // A width the user has already changed wins over the stored one, even if the restore comes
    // later. True means the width was replaced; no signal is sent, so the caller has to lay out
    // the rail again.
    if (_navigationWidthTouched || !ancho) return false;
    _navigationWidth = *ancho;
    return true;
}

void NavegacionDePantalla::_persistNavigationWidth() {
    // What is stored is within the rail's limits, because setNavigationWidth() clamps before
    // keeping it.
    preferencias_.setDouble(QString::fromLatin1(kClaveAnchoRiel), _navigationWidth);
}

void NavegacionDePantalla::setNavigationWidth(double ancho) {
    _navigationWidthTouched = true;
    // A drag beyond either limit stops at that limit. The signal goes out even when the clamped
    // width is the same as before.
    _navigationWidth = std::clamp(ancho, kAnchoDelRielMinimo, kAnchoDelRielMaximo);
    Q_EMIT anchoDelRielCambiado();
}

int NavegacionDePantalla::colocarRiel(const QRect& area, PanelPlegable& plegable) {
    // The sections controller is made when the rail first shows; its teams flag names the
    // third section.
    if (!rielSigueEquipos_) {
        // Layout runs again and again, so this flag keeps the connection from being made twice.
        rielSigueEquipos_ = true;
        MobileWorkspaceController& secciones = anfitrion_.mobile();
        connect(&secciones, &MobileWorkspaceController::tieneEquiposCambio, riel_,
                &DesktopWorkspaceNavigation::setTieneEquipos);
        // The signal reports later changes only, so the current value is passed once by hand.
        riel_->setTieneEquipos(secciones.tieneEquipos());
    }
    const WorkspaceController& c = controller_;
    // The user, width and section are refreshed at every placement, so the rail matches the
    // current state whenever it is laid out.
    riel_->setUsuario({c.profileName(), c.profileAvatarFullUrl(), c.myAvailabilityColor()});
    riel_->setAncho(_navigationWidth);
    riel_->setSeccion(_workspaceSection);
    // The divider's width is added to the rail's, whose fraction is dropped: 240.7 counts as 240.
    // The result of colocar() goes back to the caller unchanged.
    const int ancho = static_cast<int>(_navigationWidth) + DivisorRedimensionable::kAncho;
    return plegable.colocar(area.left(), area.top(), area.height(), {{riel_, ancho}});
}

void NavegacionDePantalla::setNoLeidos(int n) { riel_->setNoLeidos(n); }

}  // namespace tolvan
