// The main screen's side of the group panel (the board entry, external accesses, a member's
// profile, closing after leaving), of the composer's emoji and sticker sheet, of the
// new-chat page and of items shared into the program.

#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/chat_input_area.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"
#include "features/workspace/presentation/widgets/info/member_profile_sheet.h"
#include "features/workspace/presentation/widgets/info/new_chat_screen.h"
#include "features/workspace/presentation/widgets/info/share_target_screen.h"
#include "features/workspace/presentation/widgets/lista/acceso_externo.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_accesos_externos.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_agentes.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_emojis.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include <memory>

namespace tolvan {

// ---- The group panel ----

void WorkspaceView::conectarPanelDeGrupo(GroupInfoDialog* grupo) {
    connect(grupo, &GroupInfoDialog::onOpenBoard, this, [this] { _abrirTableroDeGrupo(_controller->activeChatId()); });
    connect(grupo, &GroupInfoDialog::alAbrirAccesosExternos, this,
            [this] { showExternalAccessSheet(this, *_controller); });
    connect(grupo, &GroupInfoDialog::alTocarMiembro, this, [this](const QString& memberId) {
        for (const Member& m : _controller->activeMembersTyped()) {
            if (m.id != memberId) continue;
            QPointer<WorkspaceView> yo(this);
            // Once the direct chat is the active one, the panels over it close and it shows.
            auto alAbrir = [yo] {
                if (!yo) return;
                yo->cerrarPanelDeInfo();
                yo->navegacion_->_handleChatSelected(yo->_controller->activeChatId());
            };
            showMemberProfile(this, m.avatarUrl, *_controller, m.name, alAbrir, m.id);
            return;
        }
    });
    connect(grupo, &GroupInfoDialog::closeWorkspaceInfo, this, &WorkspaceView::cerrarPanelDeInfo);
}

void WorkspaceView::cerrarPanelDeInfo() {
    estado_->closeWorkspaceInfo();
    if (disposicion_ == Disposicion::ancha) {
        estado_->setShowRightSidebar(false);
    } else if (navegacion_->mobileLevel() == 2) {
        navegacion_->_navigateToMobileLevel(_controller->chatCerrado() ? 0 : 1);
    }
}

// ---- The composer's emoji and sticker sheet ----

QCoro::Task<void> WorkspaceView::_showEmojiPicker(QWidget* ancla) {
    QPointer<WorkspaceView> yo(this);
    auto hoja = showEmojiPicker(this, panelDelChat_->compositor()->area()->campo(), ancla, *_controller);
    const std::optional<QString> sticker = co_await hoja;
    // The sheet closed before the sticker goes.
    if (yo && sticker) _controller->sendSticker(*sticker);
}

// ---- The new-chat page ----

void WorkspaceView::_openNewChatScreen() {
    Navigator* navegador = Navigator::of(this);
    if (!navegador) {
        navegacion_->_irANuevoChat();
        return;
    }
    _controller->refreshContacts();
    QPointer<WorkspaceView> yo(this);
    WorkspaceController* c = _controller;
    // Left with back or Escape, the page gives the keyboard back to the new-chat button it was
    // opened from; an action of the page puts it where the action goes on.
    auto porUnaAccion = std::make_shared<bool>(false);
    Ruta* ruta = navegador->push(std::make_unique<Ruta>([yo, c, porUnaAccion](QWidget* parent) -> QWidget* {
        auto* pagina = new NewChatScreen(*c, parent);
        // Escape leaves the page as its back arrow does, wherever on the page the keyboard is.
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), pagina, [pagina] { cerrarSiSigueAbierta(pagina); });
        esc->setContext(Qt::WidgetWithChildrenShortcut);
        // Every action closes the page first; the sidebar's own signals run the flows.
        auto cerrarY = [pagina, yo, porUnaAccion](auto accion) {
            return [pagina, yo, porUnaAccion, accion] {
                *porUnaAccion = true;
                cerrarSiSigueAbierta(pagina);
                if (yo) accion(yo.data());
            };
        };
        QObject::connect(pagina, &NewChatScreen::alNuevoGrupo, pagina,
                         cerrarY([](WorkspaceView* v) { Q_EMIT v->columna_->sidebar().grupoPedido(); }));
        QObject::connect(pagina, &NewChatScreen::alNuevoContacto, pagina,
                         cerrarY([](WorkspaceView* v) { Q_EMIT v->columna_->sidebar().contactoNuevoPedido(); }));
        QObject::connect(pagina, &NewChatScreen::alCrearLink, pagina,
                         cerrarY([](WorkspaceView* v) { Q_EMIT v->columna_->sidebar().enlacePedido(); }));
        QObject::connect(pagina, &NewChatScreen::alCharlarConAgente, pagina,
                         cerrarY([](WorkspaceView* v) { v->_showAgentsSheet(); }));
        QObject::connect(pagina, &NewChatScreen::alElegirContacto, pagina,
                         [pagina, yo, porUnaAccion](const ContactoDeLaLista& contacto) {
                             *porUnaAccion = true;
                             cerrarSiSigueAbierta(pagina);
                             if (yo) yo->abrirChatDeContacto(contacto.id, contacto.nombre);
                         });
        return pagina;
    }));
    if (!ruta) return;
    connect(ruta, &Ruta::cerrada, this, [this, porUnaAccion] {
        if (*porUnaAccion || disposed_) return;
        // The navigator gave the focus to the screen itself, where typing goes nowhere.
        const QWidget* foco = QApplication::focusWidget();
        if (!foco || foco == this) columna_->enfocarNuevoChat();
    });
}

QCoro::Task<void> WorkspaceView::_showAgentsSheet() {
    QPointer<WorkspaceView> yo(this);
    auto hoja = elegirAgenteParaCharlar(this, *_controller);
    const std::optional<EleccionDeAgente> eleccion = co_await hoja;
    if (!yo || !eleccion) co_return;
    if (eleccion->accesoExterno) {
        _startExternalAccessFlow(this, *_controller);
        co_return;
    }
    auto apertura = _controller->openDirectChatWith(eleccion->nombre, eleccion->id);
    co_await apertura;
    if (yo) yo->navegacion_->_navigateToMobileLevel(1);
}

QCoro::Task<void> WorkspaceView::_handleOpenSelfChat() {
    QPointer<WorkspaceView> yo(this);
    estado_->setLeftPanelMode(QStringLiteral("chats"));
    auto apertura = _controller->openSelfChat();
    co_await apertura;
    if (yo) yo->navegacion_->_navigateToMobileLevel(1);
}

// ---- Items shared into the program ----

void WorkspaceView::escucharCompartidos() {
    QPointer<WorkspaceView> yo(this);
    compartidosId_ = ShareReceiver::instance().attach([yo](const std::vector<SharedItem>& elementos) {
        if (!yo || elementos.empty()) return;
        // On the next turn, once the screen that received them has painted.
        QMetaObject::invokeMethod(
            yo.data(),
            [yo, elementos] {
                if (yo && !yo->disposed_) yo->_elegirChatParaCompartido(elementos);
            },
            Qt::QueuedConnection);
    });
}

void WorkspaceView::dejarDeEscucharCompartidos() { ShareReceiver::instance().detach(compartidosId_); }

void WorkspaceView::_elegirChatParaCompartido(std::vector<SharedItem> elementos) {
    Navigator* navegador = Navigator::of(this);
    if (!navegador) return;
    // An earlier share page still on top gives way to the new one.
    if (rutaCompartir_ && rutaCompartir_->esActual()) navegador->pop();
    WorkspaceController* c = _controller;
    Ruta* ruta = navegador->push(std::make_unique<Ruta>(
        [c, elementos](QWidget* parent) -> QWidget* { return new ShareTargetScreen(*c, elementos, parent); }));
    rutaCompartir_ = ruta;
    QPointer<WorkspaceView> yo(this);
    connect(ruta, &Ruta::cerrada, this, [yo, elementos](const QVariant& resultado) {
        const QString chatId = resultado.toString();
        if (!yo || yo->disposed_ || chatId.isEmpty()) return;
        // Back to the screen's own page, then the chat gets the items.
        if (Navigator* n = Navigator::of(yo)) {
            while (n->canPop() && n->rutaDe(yo) != n->actual()) {
                if (!n->pop()) break;
            }
        }
        yo->_deliverSharedItems(chatId, elementos);
    });
}

void WorkspaceView::_deliverSharedItems(const QString& chatId, const std::vector<SharedItem>& elementos) {
    navegacion_->_handleChatSelected(chatId);
    if (_controller->activeChatId() != chatId) return;
    int sinEnviar = 0;
    for (const SharedItem& elemento : elementos) {
        // Texts go as messages; the desktop receives nothing else, and a file is not sent
        // without its composer: the user is told instead of losing it silently.
        if (elemento.tipo != TipoCompartido::texto) {
            ++sinEnviar;
        } else if (!elemento.valor.trimmed().isEmpty()) {
            _controller->sendMessage(elemento.valor);
        }
    }
    if (sinEnviar > 0) {
        if (auto t = Toaster::maybeOf(this))
            t->mostrar(QStringLiteral("Los archivos compartidos no se pueden enviar desde acá."));
    }
}

}  // namespace tolvan
