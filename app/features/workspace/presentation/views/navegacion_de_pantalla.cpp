#include "features/workspace/presentation/views/navegacion_de_pantalla.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"

#include <QString>

namespace tolvan {

NavegacionDePantalla::NavegacionDePantalla(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                                           QObject* parent)
    : QObject(parent), controller_(controller), estado_(estado) {}

void NavegacionDePantalla::_navigateToMobileLevel(int level) {
    _avanzando = _mobileLevel < level;
    _mobileLevel = level;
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
    Q_EMIT nivelCambiado();
}

void NavegacionDePantalla::_selectWorkspaceSection(int section) {
    const int anterior = _workspaceSection;
    _workspaceSection = section;
    if (section != 0) {
        _mobileLevel = 0;
        estado_.setShowChatOnMobile(false);
        estado_.setShowRightPanelOnMobile(false);
    }
    estado_.setEnSeccionDeChats(section == 0);
    estado_.setLeftPanelMode(QStringLiteral("chats"));
    controller_.notifyListeners();
    Q_EMIT seccionElegida(section, anterior);
}

void NavegacionDePantalla::_irANuevoChat() {
    _workspaceSection = 0;
    estado_.setEnSeccionDeChats(true);
    estado_.setLeftPanelMode(QStringLiteral("new_chat"));
}

}  // namespace tolvan
