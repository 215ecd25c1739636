// The main screen's side of the chat header: which header shows and what the header's
// requests lead to (going back, the chat's information on wide and narrow windows, a new
// task, the group's board).

#include "core/ui/menus/capa_modal.h"
#include "features/escritorio/divisor_redimensionable.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/cabecera/cabecera_del_chat.h"
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"

#include <QPointer>

namespace tolvan {

void WorkspaceView::conectarCabecera() {
    PanelDelChatAbierto* panel = panelDelChat_;
    connect(panel, &PanelDelChatAbierto::atrasPedido, this, [this] { navegacion_->alApretarAtras(); });
    connect(panel, &PanelDelChatAbierto::infoDelChatPedida, this, &WorkspaceView::_openChatInfo);
    connect(panel, &PanelDelChatAbierto::nuevaTareaPedida, this, [this] { _nuevaTareaParaUnGrupo(); });
    connect(panel, &PanelDelChatAbierto::tableroDelChatPedido, this,
            [this] { _abrirTableroDeGrupo(_controller->activeChatId()); });
    connect(panel, &PanelDelChatAbierto::tituloTocadoEnComputadora, this,
            [this] { _abrirInfoEnComputadora(panelDerechoCabe()); });
    connect(panel, &PanelDelChatAbierto::infoPedidaEnComputadora, this, [this] {
        if (panelDerechoCabe()) {
            estado_->setShowRightSidebar(true);
        } else {
            _showDesktopInfoDialog();
        }
    });
    connect(panel, &PanelDelChatAbierto::chatEliminado, this, [this] {
        if (disposicion_ != Disposicion::angosta) return;
        // Back on the list, the keyboard goes on from the row that took the chat's place.
        seguirEnLaFilaActual_ = true;
        navegacion_->_navigateToMobileLevel(0);
    });
}

void WorkspaceView::actualizarCabeceraDelChat() {
    panelDelChat_->actualizarCabecera(disposicion_ == Disposicion::angosta,
                                      panelDerechoCabe() && estado_->showRightSidebar());
}

bool WorkspaceView::panelDerechoCabe() const {
    if (disposicion_ != Disposicion::ancha) return false;
    return anchosDelPanelDeChats(anchoParaLosChats(), _anchoListaChats, _anchoPanelDerecho).panelDerechoCabe;
}

void WorkspaceView::_abrirInfoEnComputadora(bool cabe) {
    if (cabe && estado_->showRightSidebar()) {
        // The title area works as a toggle.
        estado_->setShowRightSidebar(false);
        return;
    }
    if (estado_->selectedMilestone()) estado_->closeMilestoneDetails();
    estado_->setShowRightSidebar(true);
    if (!cabe) _showDesktopInfoDialog();
}

void WorkspaceView::_showDesktopInfoDialog() {
    CapaModal::Opciones o;
    o.clave = QStringLiteral("dialogo-info-del-chat");
    o.ancho = 420;
    o.radio = 16;
    const int alto = static_cast<int>(window()->height() * 0.85);
    QPointer<WorkspaceView> yo(this);
    // The right sidebar, in the dialog while its column does not fit.
    CapaModal::abrir(this, o, [yo, alto](QWidget* tarjeta) -> QWidget* {
        if (!yo) return new QWidget(tarjeta);
        auto cerrar = [tarjeta] {
            if (CapaModal* capa = CapaModal::de(tarjeta)) capa->cerrar();
        };
        RightSidebar* barra = yo->panelDerecho_->construirBarraDerecha(tarjeta, cerrar);
        barra->setEscritorio(true);
        barra->setFixedHeight(alto);
        return barra;
    });
}

void WorkspaceView::_openChatInfo() {
    // A group's information is the right panel's "info" mode; its "list" mode on this page is
    // the group's board, which the header's board button opens.
    if (chatActivoEsGrupo(*_controller)) estado_->openWorkspaceInfo();
    navegacion_->_navigateToMobileLevel(2);
}

void WorkspaceView::_nuevaTareaParaUnGrupo() {
    QPointer<WorkspaceView> yo(this);
    VerTableroDeGrupo verTablero = [yo](const QString& chatId) {
        if (yo) yo->_abrirTableroDeGrupo(chatId);
    };
    crearTareaDesdeChat(this, *_controller, std::move(verTablero));
}

}  // namespace tolvan
