// A group's board on narrow windows: "Abrir el tablero" (the group panel, the chat header, the
// board picker) takes the narrow layout to its right-panel page, which shows the group's
// phone board in list mode, with the board's options in the page's bar.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/navegador/group_board_mobile.h"
#include "features/workspace/presentation/widgets/navegador/menu_del_tablero_por_estado.h"

#include <QStackedWidget>

namespace tolvan {

bool WorkspaceView::tableroMovilEnVista() const {
    return disposicion_ == Disposicion::angosta && estado_->showRightPanelOnMobile() &&
           estado_->rightPanelMode() == QLatin1String("list") && chatActivoEsGrupo(*_controller) &&
           !_controller->chatCerrado();
}

void WorkspaceView::mostrarTableroMovil(QStackedWidget* info) {
    if (!tableroMovil_) {
        tableroMovil_ = new GroupBoardMobile(*_controller, info);
        info->addWidget(tableroMovil_);
        menuDelTablero_->setModelo(&tableroMovil_->modelo());
    }
    info->setCurrentWidget(tableroMovil_);
}

void WorkspaceView::soltarTableroMovil() {
    if (!tableroMovil_) return;
    // Nothing of the board listens to the controller while it does not show.
    menuDelTablero_->setModelo(nullptr);
    tableroMovil_->hide();
    tableroMovil_->deleteLater();
    tableroMovil_ = nullptr;
}

}  // namespace tolvan
