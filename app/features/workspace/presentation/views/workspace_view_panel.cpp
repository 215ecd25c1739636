// The open chat's pane around the feed: the wallpaper, the slot of the pinned-message bar,
// the search bar while searching, the older pages loaded near the top, the attachment menu
// and its flows, and the drop zone over the chat area.

#include "core/log.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/controllers/mensajes/consultas_de_mensajes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/views/elegidor_de_escritorio.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/panel_del_chat/arrastre_de_archivos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_busqueda.h"
#include "features/workspace/presentation/widgets/panel_del_chat/fondo_del_panel.h"
#include "features/workspace/presentation/widgets/panel_del_chat/flujos_de_adjuntos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/reglas_de_adjuntos.h"
#include "features/workspace/presentation/widgets/panel_del_chat/zona_para_soltar.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

void WorkspaceView::construirPanelDelChat(QVBoxLayout* columna) {
    // The pinned-message bar goes into this slot.
    ranuraDeFijado_ = new QVBoxLayout;
    ranuraDeFijado_->setContentsMargins(0, 0, 0, 0);
    ranuraDeFijado_->setSpacing(0);
    columna->addLayout(ranuraDeFijado_);
    // The visitor bar, between the pinned-message bar and the search bar.
    construirBarraDeVisita(columna);
    barraDeBusqueda_ = new BarraDeBusqueda(columnaChat_);
    barraDeBusqueda_->hide();
    columna->addWidget(barraDeBusqueda_);
    connect(barraDeBusqueda_, &BarraDeBusqueda::textoCambiado, this, [this](const QString& texto) {
        _controller->updateSearch(texto);
        actualizarBusqueda();
        _scrollToSearchFocus();
    });
    const auto paso = [this](int n) {
        _controller->stepSearch(n);
        actualizarBusqueda();
        _scrollToSearchFocus();
    };
    connect(barraDeBusqueda_, &BarraDeBusqueda::anterior, this, [paso] { paso(-1); });
    connect(barraDeBusqueda_, &BarraDeBusqueda::siguiente, this, [paso] { paso(1); });
    connect(barraDeBusqueda_, &BarraDeBusqueda::cerrar, this, [this] {
        barraDeBusqueda_->vaciar();
        _controller->closeSearch();
        actualizarBusqueda();
    });
}

void WorkspaceView::conectarPanelDelChat() {
    flujos_ = new FlujosDeAdjuntos(this, *_controller, compositor_, ElegidorDeEscritorio::conLaCamara(this));
    connect(compositor_, &CompositorDelChat::adjuntar, this,
            [this](QWidget* ancla) { flujos_->_showAttachmentMenu(ancla); });
    connect(feed_->verticalScrollBar(), &QScrollBar::valueChanged, this, &WorkspaceView::_cargarAnterioresSiHaceFalta);
    // The drop zone lies over whatever fills the chat area.
    zona_ = new ZonaParaSoltar(centro_);
    arrastre_ = new ArrastreDeArchivos(this);
    connect(arrastre_, &ArrastreDeArchivos::arrastrandoCambio, this, [this](bool arrastrando) {
        actualizarZona();
        zona_->setArrastrando(arrastrando);
    });
    connect(arrastre_, &ArrastreDeArchivos::soltados, this, [this](const QStringList& rutas) {
        // With no chat open the frame asked to open one first: nothing is sent.
        if (chatAbiertoParaLaZona()) flujos_->soltarArchivos(rutas);
    });
    connect(this, &WorkspaceView::reconstruida, this, &WorkspaceView::actualizarPanelDelChat);
    // A voice note the playback chain is about to play comes into view.
    connect(_controller, &WorkspaceController::alEncadenarNota, this, [this](const QString& id) {
        QPointer<WorkspaceView> yo(this);
        QTimer::singleShot(0, this, [yo, id] {
            if (yo && yo->feed_->modelo()) yo->feed_->navegador().mostrar(id, yo->feed_->ids(), animacionesActivas());
        });
    });
}

bool WorkspaceView::chatAbiertoParaLaZona() const {
    return !_controller->chatCerrado() && hayChats(*_controller) && _workspaceSection == 0;
}

void WorkspaceView::actualizarZona() {
    zona_->setNombreDelChat(nombreParaLaZona(chatAbiertoParaLaZona(), resumenDelChatActivo(*_controller).name));
}

void WorkspaceView::actualizarPanelDelChat() {
    actualizarBusqueda();
    actualizarZona();
    // The wallpaper: the chat's own, else the default of all chats.
    std::optional<FondoElegido> fondo;
    if (const std::optional<FondoDelChat> elegido = fondoDelChatActivo(*_controller))
        fondo = FondoElegido{elegido->tipo, elegido->valor};
    if (auto* panel = qobject_cast<FondoDelPanel*>(columnaChat_)) panel->setFondo(fondo);
    if (feed_->modelo()) feed_->setCargandoAnteriores(_controller->cargandoAnteriores(feed_->modelo()->chatId()));
    saltosDelFeed();
}

void WorkspaceView::actualizarBusqueda() {
    const WorkspaceController& c = *_controller;
    const bool abierta = c.messageSearchOpen() && !c.chatCerrado();
    feed_->setBusquedaEnFoco(abierta ? c.searchFocusedIndex() : std::nullopt);
    if (!abierta) {
        if (barraDeBusqueda_->isVisible() || !barraDeBusqueda_->campo()->text().isEmpty()) barraDeBusqueda_->vaciar();
        barraDeBusqueda_->hide();
        return;
    }
    EstadoDeBusqueda e;
    e.consulta = c.messageSearchQuery();
    e.coincidencias = static_cast<int>(c.messageSearchHits().size());
    e.foco = c.messageSearchFocus();
    barraDeBusqueda_->setEstado(e);
    barraDeBusqueda_->show();
}

QStringList WorkspaceView::idsDelChatActivo() const { return idsDeMensajes(*_controller, _controller->activeChatId()); }

void WorkspaceView::irAlMensajeCuandoEste(const QString& id, bool resaltar, int duracion, int intentos) {
    // The feed reads the chat's messages once per event-loop turn: the jump waits for it.
    QPointer<WorkspaceView> yo(this);
    QTimer::singleShot(0, this, [yo, id, resaltar, duracion, intentos] {
        if (!yo || !yo->feed_->modelo()) return;
        if (!yo->feed_->ids().contains(id)) {
            if (intentos > 0) yo->irAlMensajeCuandoEste(id, resaltar, duracion, intentos - 1);
            return;
        }
        yo->feed_->navegador().irA(id, yo->feed_->ids(), true, duracion, resaltar);
    });
}

void WorkspaceView::saltosDelFeed() {
    if (_controller->chatCerrado() || !feed_->modelo() || feed_->modelo()->chatId() != _controller->activeChatId())
        return;
    // A message to bring into view (a starred one, a notification's): once it is loaded,
    // with a 3.5 s highlight, and instead of the jump to the first unread one.
    if (mensajePendiente_ && tieneMensaje(*_controller, _controller->activeChatId(), *mensajePendiente_)) {
        const QString id = *mensajePendiente_;
        mensajePendiente_.reset();
        ultimoPrimerNoLeido_ = _controller->primerNoLeidoId();
        irAlMensajeCuandoEste(id, true, 3500);
        return;
    }
    // The first unread message, once per chat opening, without a highlight.
    const std::optional<QString>& primero = _controller->primerNoLeidoId();
    if (!primero || primero == ultimoPrimerNoLeido_) return;
    ultimoPrimerNoLeido_ = primero;
    irAlMensajeCuandoEste(*primero, false, FeedNavigator::kDuracionPorDefecto);
}

void WorkspaceView::_scrollToSearchFocus() {
    const std::optional<int> foco = _controller->searchFocusedIndex();
    if (!foco || !feed_->modelo()) return;
    const std::optional<QString> id = idDeMensajeEn(*_controller, foco);
    if (!id) return;
    feed_->navegador().irA(*id, idsDelChatActivo(), true, FeedNavigator::kDuracionPorDefecto, false);
}

void WorkspaceView::_cargarAnterioresSiHaceFalta() {
    if (!feed_->modelo()) return;
    const QString chatId = _controller->activeChatId();
    if (chatId.isEmpty() || feed_->modelo()->chatId() != chatId || !_controller->hayMasAnteriores(chatId)) return;
    // Within 600 px of the oldest loaded message; one load of a chat at a time.
    if (feed_->desdeAbajo() < feed_->maximo() - 600 || _controller->cargandoAnteriores(chatId)) return;
    cargarAnterioresDe(chatId);
}

QCoro::Task<void> WorkspaceView::cargarAnterioresDe(QString chatId) {
    QPointer<WorkspaceView> yo(this);
    auto carga = _controller->cargarAnteriores(chatId);
    feed_->setCargandoAnteriores(_controller->cargandoAnteriores(chatId));
    try {
        co_await carga;
    } catch (const std::exception& e) {
        logLine("carga", std::string("no se pudieron traer mensajes anteriores: ") + e.what());
    }
    if (!yo || !feed_->modelo() || feed_->modelo()->chatId() != chatId) co_return;
    feed_->setCargandoAnteriores(_controller->cargandoAnteriores(chatId));
}

}  // namespace tolvan
