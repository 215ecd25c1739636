// The pieces of the main screen and where each layout puts them.

#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/widgets/navegador/menu_del_tablero_por_estado.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/empty_state.h"
#include "core/ui/vistas/flor_destacado.h"
// [escritorio] The rail and the pane dividers.
#include "features/escritorio/divisor_redimensionable.h"
#include "features/workspace/presentation/views/desktop_workspace_navigation.h"
#include "features/workspace/presentation/views/mobile_home_navigation.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"
#include "features/workspace/presentation/views/deslizamiento_de_nivel.h"
#include "features/workspace/presentation/views/panel_plegable.h"
#include "features/workspace/presentation/views/piezas_de_la_pantalla.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/lista/acceso_externo.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/agentes_sheet.h"
#include "features/workspace/presentation/widgets/lista/acciones_del_perfil.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"
#include "features/workspace/presentation/widgets/lista/paneles_de_ajustes.h"
// [compositor] The composer of the open chat.
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/secciones/desktop_workspace_overview.h"
#include "features/workspace/presentation/widgets/secciones/mobile_workspace_home.h"
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"  // [info]
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"     // [info]
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace tolvan {
namespace {

// Width in pixels of both dividers on the wide layout. The tablet layout narrows the list divider
// to a 1 pixel hairline, so colocarAncha sets this width again on each pass.
constexpr int kAnchoDivisor = 8;

}  // namespace

// Builds and wires the panes once; their geometry comes later from reconstruir. The order counts:
// navegacion_ must already exist, because construirLista connects signals to it and the back
// gesture takes a reference to it, and the list column has to be there before any layout pass
// reads it.
void WorkspaceView::construirPiezas() {
    // (The navigation made the rail.)
    construirLista();
    // [escritorio] The pane dividers.
    divisorLista_ = new DivisorRedimensionable(QStringLiteral("Ancho de la lista de chats"), this);
    divisorLista_->setObjectName(QStringLiteral("desktop-chat-list-resizer"));
    connect(divisorLista_, &DivisorRedimensionable::arrastrado, this, &WorkspaceView::arrastrarDivisorDeLista);
    connect(divisorLista_, &DivisorRedimensionable::soltado, this, [this] { soltarDivisorDeLista(); });
    connect(divisorLista_, &DivisorRedimensionable::dobleClic, this, &WorkspaceView::reiniciarDivisorDeLista);
    construirChat();
    construirTableroDelGrupo();
    // The rail and the chat list with its divider fold away while the panoramic board shows;
    // each step of a fold lays the wide layout out again.
    plegableRiel_ = new PanelPlegable(_controller->clock(), this);
    plegableLista_ = new PanelPlegable(_controller->clock(), this);
    for (PanelPlegable* plegable : {plegableRiel_, plegableLista_}) {
        connect(plegable, &PanelPlegable::aperturaCambiada, this, [this] {
            // A fold step changes widths but no pane's content, so only the placement is redone,
            // not the whole of reconstruir. The layout check keeps a late step from putting wide
            // geometry over the tablet or narrow screen.
            if (!disposed_ && disposicion_ == Disposicion::ancha) colocarAncha(rect());
        });
    }
    divisorDerecho_ = new DivisorRedimensionable(QStringLiteral("Ancho del panel de la derecha"), this);
    divisorDerecho_->setObjectName(QStringLiteral("desktop-right-panel-resizer"));
    connect(divisorDerecho_, &DivisorRedimensionable::arrastrado, this, &WorkspaceView::arrastrarDivisorDerecho);
    construirPanelDerecho();
    gestoDeVolver_ = new GestoDeVolver(this, *navegacion_, _controller->clock());
}

// Makes the list column and turns the sidebar's signals into navigation, dialogs or coroutines of
// this view. The column itself decides nothing about the layout; each handler reads disposicion_
// or the current section at the moment the signal arrives.
void WorkspaceView::construirLista() {
    columna_ = new ColumnaDeLaLista(*_controller, *estado_, *navegacion_, *this, *this);
    // The narrow home opens the new-chat page; the side-by-side layout the sidebar's panel.
    connect(columna_, &ColumnaDeLaLista::nuevoChatPedido, this, [this] {
        if (disposicion_ == Disposicion::angosta) {
            _openNewChatScreen();
        } else {
            navegacion_->_irANuevoChat();
        }
    });
    // The arrow hides with the panel it leaves: the keyboard goes on as after Escape.
    connect(columna_, &ColumnaDeLaLista::panelDeInicioCerrado, navegacion_,
            &NavegacionDePantalla::dejarElPanelDeInicio);
    // Rows come in after the screen was laid out: the open chat's row is chosen again.
    connect(columna_, &ColumnaDeLaLista::filasCambiadas, this, &WorkspaceView::actualizarCabecera);
    LeftSidebar* sidebar = &columna_->sidebar();
    connect(sidebar, &LeftSidebar::chatElegido, navegacion_, &NavegacionDePantalla::_handleChatSelected);
    // The group's board comes with the board's screen; until then its badge opens the chat.
    connect(sidebar, &LeftSidebar::tableroPedido, navegacion_, &NavegacionDePantalla::_handleChatSelected);
    connect(sidebar, &LeftSidebar::fotoPedida, this, [this] { elegirFotoDePerfil(this, *_controller); });
    connect(sidebar, &LeftSidebar::sesionCerrada, this, [this] {
        // Without a logout handler the request is dropped.
        if (onLogout_) onLogout_();
    });
    // The task that abrirChatDeContacto returns is not kept: the coroutine goes on by itself and
    // checks after its wait whether the view still exists.
    connect(sidebar, &LeftSidebar::contactoElegido, this,
            [this](const QString& id, const QString& nombre) { abrirChatDeContacto(id, nombre); });
    connect(sidebar, &LeftSidebar::chatPropioPedido, this, [this] { _handleOpenSelfChat(); });
    connect(sidebar, &LeftSidebar::panelElegidoEnElMenu, this, [this] {
        // The sidebar's panels belong to section 0. On the wide layout any other section leaves
        // the list column unplaced, so a panel chosen from the menu would stay hidden without this
        // change of section.
        if (navegacion_->workspaceSection() != 0) navegacion_->_selectWorkspaceSection(0);
    });
    connect(sidebar, &LeftSidebar::destacadoPedido, this,
            [this](const QString& chatId, const QString& messageId) { _abrirDestacado(chatId, messageId); });
    connect(sidebar, &LeftSidebar::enlacePedido, this, [this] { _startExternalAccessFlow(this, *_controller); });
    connect(sidebar, &LeftSidebar::agentesPedidos, this,
            [this] { AgentesSheet::mostrar(this, std::make_shared<FuenteDeAgentesDelWorkspace>(*_controller)); });
    conectarDialogosDelMenu();
}

// Fills the centre's stack with its pages: the empty page, the sections overview and the open
// chat's pane. Which one shows is decided later, in actualizarCentro. centro_ has to come first,
// since the pages are built on it.
void WorkspaceView::construirChat() {
    centro_ = new QStackedWidget(this);
    centro_->setObjectName(QStringLiteral("centro"));
    // Made without texts: actualizarCentro sets them according to whether there are chats at all.
    sinChat_ = new EmptyState({}, centro_);
    sinChat_->setObjectName(QStringLiteral("vacio-sin-chat-abierto"));
    centro_->addWidget(sinChat_);
    construirResumen();

    // The open chat's pane: its header, pinned bar, visitor and search bars, feed, selection
    // bar and composer, as a page of the centre.
    panelDelChat_ = new PanelDelChatAbierto(*_controller, *this, *this, *centro_);
    conectarCabecera();
    connect(panelDelChat_, &PanelDelChatAbierto::reaccionPedida, this, &WorkspaceView::_elegirReaccion);
    connect(panelDelChat_->compositor(), &CompositorDelChat::emojisPedidos, this,
            [this](QWidget* ancla) { _showEmojiPicker(ancla); });
    // reconstruida comes at the end of a layout pass, so the chat pane refreshes itself once its
    // page and size are settled.
    connect(this, &WorkspaceView::reconstruida, panelDelChat_, &PanelDelChatAbierto::actualizar);
}

// Makes the right-hand panel and leads its requests back into the view. It is a single page,
// placed beside the chat on the wide layout and over the whole area at narrow level 2; the tablet
// layout does not place it.
void WorkspaceView::construirPanelDerecho() {
    panelDerecho_ = new PanelDerecho(*_controller, *estado_, *this, *this);
    connect(panelDerecho_, &PanelDerecho::tareaElegida, this, [this](bool abrir) { mostrarTareaElegida(abrir); });
    // The chat id is read when the signal arrives, so the board is that of the chat active then,
    // not of the one active when the panel was built.
    connect(panelDerecho_, &PanelDerecho::tableroPedido, this,
            [this] { _abrirTableroDeGrupo(_controller->activeChatId()); });
    connect(panelDerecho_, &PanelDerecho::atrasPedido, this, [this] { navegacion_->alApretarAtras(); });
}

// ---- [lista] A contact of the new-chat panel ----

QCoro::Task<void> WorkspaceView::abrirChatDeContacto(QString id, QString nombre) {
    // The parameters are copies because the coroutine outlives the signal that started it, and the
    // QPointer tells after the wait whether the view is still there.
    QPointer<WorkspaceView> yo(this);
    auto busqueda = chatDeContacto(*_controller, id, nombre);
    std::optional<QString> chat = co_await busqueda;
    // Nothing of the view may be touched past this point once it is gone, not even _controller,
    // which is a member.
    if (!yo) co_return;
    // Without a server, or for a contact without id, a contact with no direct chat gets one
    // made here.
    if (!chat && (!_controller->modoServidor() || id.isEmpty())) chat = _controller->agregarChatLocalCon(nombre);
    // Search and panel are reset whether or not a chat was found. With the server on and a contact
    // that has an id but no chat, the user lands on the plain list and nothing is opened.
    _controller->setSearchContactQuery(QString());
    estado_->setLeftPanelMode(QStringLiteral("chats"));
    if (chat) navegacion_->_handleChatSelected(*chat);
}

// ---- [lista] A starred message ----

QCoro::Task<void> WorkspaceView::_abrirDestacado(QString chatId, QString messageId) {
    QPointer<WorkspaceView> yo(this);
    OpcionesDeToast info;
    info.icono = icono("info", RanuraDeColor::texto, this);
    // Checked before anything moves: when the chat has left the list, the panel, the section and
    // the open chat stay as they were and only the toast appears.
    if (!chatEnLaLista(*_controller, chatId)) {
        if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("Ya no tenés acceso a ese chat"), info);
        co_return;
    }
    // Below desktop width the list column goes back to the chats; at desktop width the panel in
    // use is left open beside the chat.
    if (!AppBreakpoints::isDesktop(width())) estado_->setLeftPanelMode(QStringLiteral("chats"));
    if (navegacion_->workspaceSection() != 0) navegacion_->_selectWorkspaceSection(0);
    navegacion_->_handleChatSelected(chatId);
    auto busqueda = _controller->traerHastaMensaje(chatId, messageId);
    const bool encontrado = co_await busqueda;
    // The user may have closed this chat or opened another during the wait. The result is then
    // dropped, toast included, so that one chat's search never marks or reports anything in
    // another. The test on yo comes first because the rest reads members.
    if (!yo || _controller->chatCerrado() || _controller->activeChatId() != chatId) co_return;
    if (!encontrado) {
        if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("No se encontró el mensaje en el chat"), info);
        co_return;
    }
    // The id waits in the chat pane. The requested pass ends in reconstruida, and that signal runs
    // the pane's actualizar.
    panelDelChat_->setMensajePendiente(messageId);
    pedirReconstruccion();
}

// ---- Layout ----

void WorkspaceView::pedirReconstruccion() {
    // Requests made in the same turn of the event loop merge into one pass: the first sets the
    // flag and starts a zero timer, and the others return here. Three state changes in one handler
    // thus cost one layout.
    if (reconstruccionPedida_ || disposed_) return;
    reconstruccionPedida_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass, so a request made while reconstruir runs queues a new pass
        // instead of being lost.
        reconstruccionPedida_ = false;
        reconstruir();
    });
}

// A resize does not go through the queue: the panes take the new size within the same event,
// without a frame at the old one.
void WorkspaceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reconstruir();
}

// One full layout pass. It derives disposicion_ from the width and the state, refreshes the
// contents, lets one colocar method place its panes and record them in piezasColocadas_, hides the
// remaining panes and then settles slide and focus. The colocar methods rely on disposicion_, the
// mobile level and the centre's page being up to date when they run.
void WorkspaceView::reconstruir() {
    if (disposed_) return;
    ++reconstrucciones_;
    const double w = width();
    EntradaDeDisposicion entrada{w, navegacion_->workspaceSection(), estado_->leftPanelMode(),
                                 estado_->showChatOnMobile(), estado_->showRightPanelOnMobile()};
    disposicion_ = disposicionPara(entrada);
    estado_->setIsDesktopLayout(AppBreakpoints::isDesktop(w));
    estado_->setEnSeccionDeChats(navegacion_->workspaceSection() == 0);
    // Must run before mobileLevel() is read below. nivelMostrado_ still holds the level of the
    // previous pass, and comparing the two is what reveals a level change.
    navegacion_->seguirNivel(nivelAngosto(estado_->showChatOnMobile(), estado_->showRightPanelOnMobile()));
    // A narrow level change slides: the page shown so far is kept as a picture first.
    // A step back hides the page the keyboard was on; the focus Qt then passes down the Tab
    // chain (the bar's menu) is not where the user goes on.
    const bool volvio = disposicion_ == Disposicion::angosta && nivelMostrado_ > navegacion_->mobileLevel();
    // Read before any pane is hidden, because Qt moves the focus away from a widget that
    // disappears. The QPointer covers a widget deleted during the pass.
    const QPointer<QWidget> focoPrevio = QApplication::focusWidget();
    // A negative nivelMostrado_ means there was no narrow page before, so the first pass and a
    // change from another layout appear without a slide.
    const bool deslizar = disposicion_ == Disposicion::angosta && nivelMostrado_ >= 0 &&
                          nivelMostrado_ != navegacion_->mobileLevel() && isVisible();
    QPixmap saliente;
    if (deslizar) {
        // A slide still running is a child of this view and would end up in the picture taken
        // next, so it is deleted at once.
        for (auto* previo : findChildren<DeslizamientoDeNivel*>(QString(), Qt::FindDirectChildrenOnly)) delete previo;
        saliente = grab();
    }
    // Starts empty on each pass; whatever is not inserted again by the placement below gets
    // hidden.
    piezasColocadas_.clear();
    // The rail and the chat list fold away while the panoramic board shows; nothing folds
    // on the other layouts.
    if (disposicion_ == Disposicion::ancha) {
        // Blocked because aperturaCambiada would call colocarAncha in the middle of this pass,
        // before the centre has its page. The switch below places everything anyway.
        const QSignalBlocker riel(plegableRiel_), lista(plegableLista_);
        plegableRiel_->setAbierto(!panoramicoEnEfecto());
        plegableLista_->setAbierto(!panoramicoEnEfecto());
    } else {
        const QSignalBlocker riel(plegableRiel_), lista(plegableLista_);
        plegableRiel_->abrirDeUnaVez();
        plegableLista_->abrirDeUnaVez();
        // These are the pieces that the two folding panels handle on the wide layout. They are
        // released here because the other layouts set their geometry directly.
        for (QWidget* pieza :
             {static_cast<QWidget*>(&navegacion_->riel()), columna_->columna(), static_cast<QWidget*>(divisorLista_)})
            PanelPlegable::sinPliegue(pieza);
    }
    actualizarCabecera();
    actualizarCentro();
    panelDelChat_->actualizarBarraDeVisita();
    actualizarNoLeidos();
    // A feed without a model has nothing to decorate.
    if (panelDelChat_->feed()->modelo()) panelDelChat_->actualizarExtrasDelFeed();
    const QRect area = rect();
    switch (disposicion_) {
        case Disposicion::ancha:
            colocarAncha(area);
            break;
        case Disposicion::tableta:
            colocarTableta(area);
            break;
        case Disposicion::angosta:
            colocarAngosta(area);
            break;
    }
    // The panes this layout does not place leave only now: hiding one that stays, even for a
    // moment, would take the keyboard focus out of it (the search field, the composer).
    for (QWidget* pieza :
         {static_cast<QWidget*>(&navegacion_->riel()), columna_->columna(), static_cast<QWidget*>(divisorLista_),
          static_cast<QWidget*>(centro_), static_cast<QWidget*>(divisorDerecho_), panelDerecho_->pagina()}) {
        // A new pane has to be added to this list, or it stays on screen after a layout change. A
        // listed pane that a colocar method places without recording it disappears here.
        if (!piezasColocadas_.contains(pieza)) pieza->hide();
    }
    // The second grab() is taken with the new page already in place, so the slide runs between two
    // finished pictures. A view without area gives a null picture, and then there is no slide.
    if (deslizar && !saliente.isNull())
        new DeslizamientoDeNivel(this, _controller->clock(), saliente, grab(), navegacion_->avanzando());
    // Kept for the next pass; -1 marks a layout without levels.
    nivelMostrado_ = disposicion_ == Disposicion::angosta ? navegacion_->mobileLevel() : -1;
    // Focus is moved only when it was really lost: it was nowhere, on the view itself, or on a
    // widget that is now hidden or deleted. A field that stays visible keeps it, and an inactive
    // window is left alone.
    if (volvio && isActiveWindow() && (!focoPrevio || focoPrevio == this || !focoPrevio->isVisible()))
        enfocarTrasVolver(navegacion_->mobileLevel());
    // Following the current row is for the step back it was asked for, not for a later one.
    seguirEnLaFilaActual_ = false;
    revisarPanoramico();
    Q_EMIT reconstruida();
}

// Records the pane for this pass, which spares it from the hiding loop, and shows it. Callers set
// the geometry first, so the pane does not appear at its old place.
void WorkspaceView::mostrarPieza(QWidget* pieza) {
    piezasColocadas_.insert(pieza);
    pieza->show();
}

// Lays the panes out from both sides: x is the next free left edge and fin the exclusive right
// edge, and the centre gets what remains between them. It also runs alone on each fold step, where
// nothing is hidden afterwards.
void WorkspaceView::colocarAncha(const QRect& area) {
    // [escritorio] The rail and its divider.
    piezasColocadas_.insert(&navegacion_->riel());
    // The result is the width the rail takes up, and everything else starts after it.
    const int riel = navegacion_->colocarRiel(area, *plegableRiel_);
    columna_->quitarBarras();
    panelDelChat_->botonAtras()->hide();
    int x = area.left() + riel;
    // Another section takes all the room beside the rail. The list, the dividers and the right
    // panel are not recorded, so the full pass hides them.
    if (navegacion_->workspaceSection() != 0) {
        // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 999 and a
        // rail of 72, the width is 999 + 1 - 72 = 928.
        centro_->setGeometry(x, area.top(), area.right() + 1 - x, area.height());
        mostrarPieza(centro_);
        return;
    }
    const AnchosDelPanelDeChats anchos =
        anchosDelPanelDeChats(anchoParaLosChats(), _anchoListaChats, _anchoPanelDerecho);
    const int lista = static_cast<int>(anchos.lista);
    divisorLista_->setFixedWidth(kAnchoDivisor);
    // The divider is given the width computed for this window, not the stored _anchoListaChats, so
    // a drag starts from what is on screen.
    divisorLista_->setValor(anchos.lista);
    // The folding panel shows or hides its pieces itself.
    piezasColocadas_.insert(columna_->columna());
    piezasColocadas_.insert(divisorLista_);
    x += plegableLista_->colocar(x, area.top(), area.height(),
                                 {{columna_->columna(), lista}, {static_cast<QWidget*>(divisorLista_), kAnchoDivisor}});
    const EstadoDeNavegacion e = navegacion_->estadoDeNavegacion();
    // The panel needs the user's choice, an open chat, no board in the centre and enough room.
    // When only the room is missing, showRightSidebar stays as it is, so the panel comes back once
    // the window is wide enough.
    const bool panel = estado_->showRightSidebar() && !estado_->showBoard() && e.chatAbierto && anchos.panelDerechoCabe;
    int fin = area.right() + 1;
    if (panel) {
        const int ancho = static_cast<int>(_anchoPanelDerecho);
        panelDerecho_->pagina()->setGeometry(fin - ancho, area.top(), ancho, area.height());
        mostrarPieza(panelDerecho_->pagina());
        fin -= ancho;
        divisorDerecho_->setValor(_anchoPanelDerecho);
        divisorDerecho_->setGeometry(fin - kAnchoDivisor, area.top(), kAnchoDivisor, area.height());
        mostrarPieza(divisorDerecho_);
        fin -= kAnchoDivisor;
    }
    // Example: in a 1400 wide area with a rail of 72, a list of 320 plus 8 and a right panel of
    // 360, x is 400 and fin is 1400 - 360 - 8 = 1032, so the centre is 632 wide.
    centro_->setGeometry(x, area.top(), fin - x, area.height());
    mostrarPieza(centro_);
}

// List and chat side by side, with the bottom navigation in the list column. The rail, the right
// panel and its divider are not placed here and so leave the screen.
void WorkspaceView::colocarTableta(const QRect& area) {
    const int lista = static_cast<int>(anchoListaTablet(area.width()));
    columna_->navegacionInferior().show();
    columna_->actualizarBarra(navegacion_->workspaceSection() == 0 ? QStringLiteral("Tolvan") : tituloDeSeccion());
    panelDelChat_->botonAtras()->hide();
    columna_->seguirEquiposEnLaBarra();
    if (navegacion_->workspaceSection() != 0) {
        // One section at a time on windows this narrow: its page takes the whole width.
        mostrarSecciones();
        columna_->columna()->setGeometry(area);
        mostrarPieza(columna_->columna());
        return;
    }
    columna_->columna()->setGeometry(area.left(), area.top(), lista, area.height());
    mostrarPieza(columna_->columna());
    // [escritorio] A hairline between the list and the chat.
    divisorLista_->setFixedWidth(1);
    divisorLista_->setGeometry(area.left() + lista, area.top(), 1, area.height());
    mostrarPieza(divisorLista_);
    // Example: with a width of 900 and a list of 320, the hairline is at 320 and the centre goes
    // from 321 over 579 pixels, which adds up to 900.
    centro_->setGeometry(area.left() + lista + 1, area.top(), area.width() - lista - 1, area.height());
    mostrarPieza(centro_);
}

// One page fills the whole area, and the mobile level picks it: 1 is the centre, 2 the right-hand
// panel, anything else the list column. This is the one layout with a back button in the chat,
// since the list is not beside it.
void WorkspaceView::colocarAngosta(const QRect& area) {
    columna_->actualizarBarra(navegacion_->workspaceSection() == 0 ? QStringLiteral("Tolvan") : tituloDeSeccion());
    panelDelChat_->botonAtras()->show();
    QWidget* pagina = columna_->columna();
    if (navegacion_->mobileLevel() == 1) {
        pagina = centro_;
    } else if (navegacion_->mobileLevel() == 2) {
        pagina = panelDerecho_->pagina();
    }
    MobileHomeNavigation& inferior = columna_->navegacionInferior();
    // The bottom bar belongs to the list of chats; settings, new chat and the other panels use the
    // column's full height.
    inferior.setVisible(estado_->leftPanelMode() == QLatin1String("chats"));
    inferior.setSeccion(navegacion_->workspaceSection());
    if (inferior.isVisible()) columna_->seguirEquiposEnLaBarra();
    if (pagina == columna_->columna() && navegacion_->workspaceSection() != 0) {
        // A section other than chats shows its page above the bottom navigation.
        mostrarSecciones();
    }
    pagina->setGeometry(area);
    mostrarPieza(pagina);
}

// Chooses the centre's page by precedence: a section other than chats, then the group's board,
// then the open chat, then the empty page. Each case returns, so the first that applies wins.
void WorkspaceView::actualizarCentro() {
    const WorkspaceController& c = *_controller;
    // The qualification is needed: inside its own initializer the plain name already means the
    // local variable.
    const bool hayChats = tolvan::hayChats(c);
    // Comes before the section branch, so that mostrarSecciones has the last word on what the
    // column holds.
    columna_->mostrarSidebar(AppBreakpoints::isDesktop(width()));
    if (navegacion_->workspaceSection() != 0) {
        // The sections show on the narrow home's body, or on the wide page in the centre.
        if (disposicion_ == Disposicion::ancha) {
            mostrarResumen();
            centro_->setCurrentWidget(resumen_);
        } else {
            mostrarSecciones();
            centro_->setCurrentWidget(sinChat_);
        }
        return;
    }
    // A group's board shows in place of its chat on the wide layout.
    if (mostrarTableroDelGrupo()) return;
    // On the wide layout an active chat shows unless it was closed. The others also need
    // showChatOnMobile; without it the tablet shows the empty page beside the list.
    const bool abierto =
        !c.chatCerrado() && hayChats && (disposicion_ == Disposicion::ancha || estado_->showChatOnMobile());
    if (abierto) {
        centro_->setCurrentWidget(panelDelChat_->columna());
        return;
    }
    auto nuevo = [this] { navegacion_->_irANuevoChat(); };
    if (!hayChats) {
        sinChat_->setDatos({QStringLiteral("Todavía no tenés chats"),
                            QStringLiteral("Escribile a un contacto o creá un grupo de trabajo. Tus conversaciones "
                                           "van a aparecer a la izquierda."),
                            QStringLiteral("chat_bubble_outline"),
                            {QStringLiteral("Nuevo chat"), nuevo},
                            {},
                            false,
                            {}});
    } else {
        sinChat_->setDatos({QStringLiteral("Elegí un chat para empezar"),
                            QStringLiteral("Tus conversaciones están en la lista de la izquierda. Con Esc cerrás el "
                                           "chat abierto."),
                            QStringLiteral("chat_bubble_outline"),
                            {QStringLiteral("Nuevo chat"), nuevo},
                            {},
                            false,
                            {}});
    }
    centro_->setCurrentWidget(sinChat_);
}

// Refreshes what depends on which chat is open, without placing anything, so it can also run alone
// when rows arrive. The null check covers calls made while the right-hand panel is not built yet.
void WorkspaceView::actualizarCabecera() {
    columna_->marcarChatAbierto();
    actualizarCabeceraDelChat();
    if (panelDerecho_) panelDerecho_->actualizarTitulo();
}

// Runs in each layout pass, so the last count is kept and an unchanged one, as during a resize,
// touches neither the navigation nor the column.
void WorkspaceView::actualizarNoLeidos() {
    const int n = _controller->chatsSinLeerParaAvisar();
    if (n == ultimosNoLeidos_) return;
    ultimosNoLeidos_ = n;
    navegacion_->setNoLeidos(n);
    columna_->setNoLeidos(n);
}

}  // namespace tolvan
