#include "features/workspace/presentation/views/workspace_view.h"

#include "core/log.h"
#include "core/preferences.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/empty_state.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/auth/push/push_targets.h"
#include "features/workspace/presentation/views/aviso_de_chat_ajeno.h"
#include "features/workspace/presentation/controllers/secciones/enlace_con_el_workspace.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_archivos.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"
// [compositor] The composer of the open chat.
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <utility>

namespace tolvan {

WorkspaceView::WorkspaceView(Opciones o, QWidget* parent)
    : QWidget(parent),
      onLogout_(std::move(o.onLogout)),
      fuenteSecciones_(o.secciones),
      fuenteMiTablero_(o.miTablero),
      preferencias_(o.preferencias),
      notificador_(o.notificador) {
    setObjectName(QStringLiteral("workspace_view"));
    if (o.controller) {
        _controller = o.controller;
        ownsController_ = o.ownsController;
    } else {
        controladorPropio_ = std::make_unique<WorkspaceController>();
        _controller = controladorPropio_.get();
        ownsController_ = true;
    }
    estado_ = new EstadoDePantallaPrincipal(this);
    _controller->setPantalla(estado_);
    // [escritorio] The navigation makes the rail, the screen's first piece.
    navegacion_ = new NavegacionDePantalla(*_controller, *estado_, *this, preferencias(), *this);
    connect(navegacion_, &NavegacionDePantalla::nivelCambiado, this, &WorkspaceView::pedirReconstruccion);
    connect(navegacion_, &NavegacionDePantalla::seccionElegida, this, &WorkspaceView::alElegirSeccion);
    connect(navegacion_, &NavegacionDePantalla::anchoDelRielCambiado, this, &WorkspaceView::reconstruir);
    connect(navegacion_, &NavegacionDePantalla::volvioDeslizando, this, &WorkspaceView::alVolverDeslizando);
    connect(navegacion_, &NavegacionDePantalla::gestoTerminado, this, &WorkspaceView::reconstruir);
    // The screen holds the focus only as a last resort (for Escape and the shortcuts); it is no
    // Tab stop, so the keyboard's ring never goes around the whole window.
    setFocusPolicy(Qt::ClickFocus);
    construirPiezas();
    _setUp();
    reconstruir();
}

WorkspaceView::~WorkspaceView() { _dispose(); }

Preferences& WorkspaceView::preferencias() const { return preferencias_ ? *preferencias_ : Preferences::shared(); }

MobileWorkspaceController& WorkspaceView::mobile() {
    if (!_mobile) {
        enlace_ = std::make_unique<EnlaceConElWorkspace>(*_controller);
        _mobile = std::make_unique<MobileWorkspaceController>(_controller->modoServidor() ? fuenteSecciones_ : nullptr,
                                                              *enlace_, fuenteMiTablero_, _controller->clock());
        enlazarAperturaDeTareas();
    }
    return *_mobile;
}

bool WorkspaceView::enSeccionDeChats() const { return navegacion_->workspaceSection() == 0; }

bool WorkspaceView::enDisposicionAncha() const { return disposicion_ == Disposicion::ancha; }

QCoro::Task<bool> WorkspaceView::salirDeVisita(QString equipoId) { return mobile().salirDeVisita(std::move(equipoId)); }

// ---- Set-up and tear-down ----

void WorkspaceView::_setUp() {
    WorkspaceController& c = *_controller;
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &WorkspaceView::alCambiarCicloDeVida);
    connect(&_panoramico, &AvisoDeValor::cambiado, this, &WorkspaceView::_alCambiarPanoramico);
    if (navegacion_->_restoreNavigationWidth()) pedirReconstruccion();
    _restaurarAnchoListaChats();
    // (The composer drives the own typing signal itself.)
    // Presence rebuilds the screen only while a section other than chats shows.
    connect(&c.avisoDePresencia, &AvisoFino::avisado, this, [this] {
        if (navegacion_->workspaceSection() != 0) pedirReconstruccion();
    });
    connect(&c, &WorkspaceController::alBajarAlFinal, this, [this] { panelDelChat_->bajarAlFinal(); });
    connect(&c, &WorkspaceController::alExplicarFallo, this,
            [this](const QString&, const QString&, const QString& frase) {
                OpcionesDeToast error;
                error.error = true;
                if (auto t = Toaster::maybeOf(this)) t->mostrar(frase, error);
            });
    connect(&c, &WorkspaceController::alFallarGrabacion, this, [this](const QString& motivo) {
        // A failure: the error icon and the danger colour, with the reason under the title.
        OpcionesDeToast error;
        error.error = true;
        error.descripcion = motivo;
        error.duracion = 6000;
        if (auto t = Toaster::maybeOf(this)) t->mostrar(QStringLiteral("No se puede grabar"), error);
    });
    connect(&c, &WorkspaceController::alAbrirChat, this, [this](const QString& id) { panelDelChat_->abrirFeedDe(id); });
    conectarFeed();
    connect(&pendingPushChatId(), &AvisoDeValor::cambiado, this, [this] { _openPendingPushChat(); });
    connect(&pendingWidgetDestino(), &AvisoDeValor::cambiado, this, [this] { _abrirDestinoDelWidget(); });
    connect(&c, &WorkspaceController::alSesionRevocada, this, [this] {
        if (onLogout_) onLogout_();
    });
    // The screen as a whole follows the controller's batched change and its own state.
    connect(&c, &WorkspaceController::cambiado, this, &WorkspaceView::pedirReconstruccion);
    connect(estado_, &EstadoDePantallaPrincipal::cambiado, this, &WorkspaceView::pedirReconstruccion);
    connect(&c.avisoDeCualquierMensaje, &AvisoFino::avisado, this, &WorkspaceView::actualizarNoLeidos);
    escucharCompartidos();

    if (!c.modoServidor()) {
        _openPendingPushChat();
        return;
    }
    cargarDelServidor();
}

QCoro::Task<void> WorkspaceView::cargarDelServidor() {
    QPointer<WorkspaceView> yo(this);
    try {
        auto carga = _controller->loadFromBackend();
        co_await carga;
        if (yo && _controller->sesionRevocada() && onLogout_) onLogout_();
        if (yo) _barrerAvisosLeidos();
    } catch (const std::exception& e) {
        logLine("ws", std::string("la primera carga falló: ") + e.what());
    }
    if (!yo) co_return;
    _openPendingPushChat();
    _abrirDestinoDelWidget();
}

void WorkspaceView::_openPendingPushChat() {
    const std::optional<QString> chatId = pendingPushChatId().valor();
    if (!chatId) return;
    const std::optional<QString> messageId = pendingPushMessageId().valor();
    pendingPushChatId().fijar(std::nullopt);
    pendingPushMessageId().fijar(std::nullopt);
    QPointer<WorkspaceView> yo(this);
    QTimer::singleShot(0, this, [this, yo, id = *chatId, messageId]() -> void {
        if (!yo) return;
        abrirChatPendiente(id, messageId);
    });
}

QCoro::Task<void> WorkspaceView::abrirChatPendiente(QString chatId, std::optional<QString> messageId) {
    QPointer<WorkspaceView> yo(this);
    WorkspaceController* c = _controller;
    auto estaEnLaLista = [c](const QString& id) { return chatEnLaLista(*c, id); };
    auto recargar = [c, chatId]() { return c->mostrarChatYRecargar(chatId); };
    auto pregunta = chatEstaEnLaLista(estaEnLaLista, chatId, recargar);
    const bool esta = co_await pregunta;
    if (!yo) co_return;
    if (!esta) {
        auto aviso = avisarChatAjenoDeLink(
            this,
            [yo](const QString& id) {
                if (yo) yo->_openTaskSourceChat(id);
            },
            chatId, mobile());
        co_await aviso;
        co_return;
    }
    if (navegacion_->workspaceSection() != 0) navegacion_->_selectWorkspaceSection(0);
    navegacion_->_handleChatSelected(chatId);
    if (messageId) panelDelChat_->setMensajePendiente(messageId);
}

void WorkspaceView::_dispose() {
    if (disposed_) return;
    disposed_ = true;
    // The swipe back animates on the controller's clock: it goes first.
    delete gestoDeVolver_;
    gestoDeVolver_ = nullptr;
    disconnect(qApp, &QGuiApplication::applicationStateChanged, this, nullptr);
    disconnect(&pendingPushChatId(), nullptr, this, nullptr);
    disconnect(&pendingWidgetDestino(), nullptr, this, nullptr);
    dejarDeEscucharCompartidos();
    if (_controller) {
        disconnect(_controller, nullptr, this, nullptr);
        if (panelDelChat_) disconnect(_controller, nullptr, panelDelChat_, nullptr);
        if (columna_) disconnect(_controller, nullptr, columna_, nullptr);
        disconnect(&_controller->avisoDePresencia, nullptr, this, nullptr);
        if (columna_) disconnect(&_controller->avisoDePresencia, nullptr, columna_, nullptr);
        disconnect(&_controller->avisoDeCualquierMensaje, nullptr, this, nullptr);
        disconnect(&_controller->avisoDeEscritura, nullptr, this, nullptr);
    }
    // The models stop following the controller before it goes.
    if (panelDelChat_) panelDelChat_->soltarModeloDelFeed();
    if (columna_) columna_->soltarModelo();
    // Pages of the sections still open lead nowhere once the screen goes.
    salidasDeTarea_.reset();
    if (_mobile) _mobile->dispose();
    _mobile.reset();
    enlace_.reset();
    if (_controller) _controller->setPantalla(nullptr);
    if (ownsController_ && _controller) _controller->dispose();
    controladorPropio_.reset();
}

// ---- Widths ----

void WorkspaceView::_restaurarAnchoListaChats() {
    const auto ancho = anchoGuardado(preferencias().getDouble(QString::fromLatin1(kClaveAnchoLista)),
                                     kAnchoDeListaMinimo, kAnchoDeListaMaximo);
    if (_anchoListaChats || !ancho) return;
    _anchoListaChats = ancho;
    pedirReconstruccion();
}

void WorkspaceView::_guardarAnchoListaChats() {
    if (_anchoListaChats) preferencias().setDouble(QString::fromLatin1(kClaveAnchoLista), *_anchoListaChats);
}

double WorkspaceView::anchoDeListaEnUso() const {
    return anchosDelPanelDeChats(anchoParaLosChats(), _anchoListaChats, _anchoPanelDerecho).lista;
}

void WorkspaceView::arrastrarDivisorDeLista(double d) {
    const auto anchos = anchosDelPanelDeChats(anchoParaLosChats(), _anchoListaChats, _anchoPanelDerecho);
    _anchoListaChats = anchoDeListaArrastrado(anchos.lista, d, anchos.maximo);
    reconstruir();
}

void WorkspaceView::soltarDivisorDeLista() { _guardarAnchoListaChats(); }

void WorkspaceView::reiniciarDivisorDeLista() {
    _anchoListaChats.reset();
    preferencias().remove(QString::fromLatin1(kClaveAnchoLista));
    reconstruir();
}

void WorkspaceView::arrastrarDivisorDerecho(double d) {
    _anchoPanelDerecho = anchoDePanelDerechoArrastrado(_anchoPanelDerecho, d);
    reconstruir();
}

// ---- Navigation ----

void WorkspaceView::enfocarFilaDelChatCerrado(const QString& chatId) {
    if (!columna_->enfocarFilaDe(chatId)) setFocus(Qt::OtherFocusReason);
}

void WorkspaceView::devolverElFocoAlChat() {
    const QWidget* foco = QApplication::focusWidget();
    const QWidget* panel = panelDerecho_ ? panelDerecho_->pagina() : nullptr;
    if (foco && foco != this && !(panel && panel->isAncestorOf(foco))) return;
    enfocarElChatAbierto();
}

void WorkspaceView::enfocarTrasDejarElPanel(const QString& panel) {
    // The new-chat panel was opened from the list's new-chat button (or its search). The
    // others leave the keyboard on the list's current row when it was in the list's column
    // (the sidebar's page switch has just moved it from the panel into the chats page) or on
    // the screen itself.
    if (panel != QLatin1String("new_chat")) {
        const QWidget* foco = QApplication::focusWidget();
        if (foco && foco != this && !columna_->columna()->isAncestorOf(foco)) return;
        if (!columna_->enfocarFilaActual()) enfocarFilaDelChatCerrado(_controller->activeChatId());
        return;
    }
    // After the layout that shows the list again (the narrow "+" shows with it).
    QTimer::singleShot(0, this, [this] {
        if (disposed_) return;
        const QWidget* foco = QApplication::focusWidget();
        if (foco && foco != this && foco->isVisible()) return;
        columna_->enfocarNuevoChat();
    });
}

QWidget* WorkspaceView::paginaDelNivel(int nivel) {
    if (disposed_) return nullptr;
    switch (nivel) {
        case 0:
            return columna_->columna();
        case 1:
            return centro_;
        default:
            return panelDerecho_->pagina();
    }
}

void WorkspaceView::_cerrarPanelDeInicio() {
    _controller->setSearchContactQuery(QString());
    if (auto* panel = findChild<PanelDeNuevoChat*>()) panel->busqueda()->clear();
    estado_->setLeftPanelMode(QStringLiteral("chats"));
}

void WorkspaceView::alVolverDeslizando(int nivel) {
    // The page is already where the finger left it: no slide, and the level is the one shown.
    nivelMostrado_ = nivel;
    reconstruir();
}

void WorkspaceView::enfocarTrasVolver(int nivel) {
    if (std::exchange(seguirEnLaFilaActual_, false) && nivel == 0 && columna_->enfocarFilaActual()) return;
    if (nivel == 0) {
        enfocarFilaDelChatCerrado(_controller->activeChatId());
    } else {
        enfocarElChatAbierto();
    }
}

void WorkspaceView::enfocarElChatAbierto() {
    CompositorDelChat* compositor = panelDelChat_->compositor();
    if (compositor->isVisible() && compositor->isEnabled()) {
        compositor->enfocar();
    } else if (panelDelChat_->feed()->isVisible()) {
        panelDelChat_->feed()->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

// A section was chosen: any section but chats refreshes the sections controller; back on
// the chats of the wide layout, the open chat is opened again (its read marks, its feed).
void WorkspaceView::alElegirSeccion(int section, int anterior) {
    if (section != 0) {
        if (fuenteSecciones_ || !_controller->repository()) mobile().refresh();
    } else if (anterior != 0 && estado_->isDesktopLayout() && !estado_->showBoard() && hayChats(*_controller) &&
               !_controller->chatCerrado()) {
        _controller->openChat(_controller->activeChatId());
    }
    pedirReconstruccion();
}

void WorkspaceView::keyPressEvent(QKeyEvent* event) {
    // While the panoramic board shows, Escape first gives the rail and the list back.
    if (event->key() == Qt::Key_Escape && panoramicoEnEfecto()) {
        _panoramico.fijar(false);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && disposicion_ == Disposicion::ancha && navegacion_->workspaceSection() == 0) {
        navegacion_->_alApretarEsc();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Back || (event->key() == Qt::Key_Escape && disposicion_ != Disposicion::ancha)) {
        if (navegacion_->alApretarAtras()) {
            event->accept();
            return;
        }
    }
    // [escritorio] The Ctrl shortcuts of the wide layout; each one is consumed.
    if (disposicion_ == Disposicion::ancha) {
        if (const auto atajo = atajoDe(*event)) {
            _alApretarAtajo(*atajo);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool WorkspaceView::eventFilter(QObject* objeto, QEvent* event) {
    // The floating new-chat button follows the list column's size.
    if (columna_ && objeto == columna_->columna() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        columna_->colocarBotonFlotante();
        return false;
    }
    // Escape typed in the composer or the search box reaches the screen's chain.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(objeto, event);
}

}  // namespace tolvan
