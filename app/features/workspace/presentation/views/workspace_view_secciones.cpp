// The main screen's sections: the narrow home's body and the bottom bar follow the sections
// controller, and the sections' actions lead back into chats and task creation.

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/tableros_de_grupo.h"
#include "features/workspace/presentation/views/mobile_home_navigation.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/secciones/mobile_workspace_home.h"

#include <QPointer>
#include <QStackedWidget>

namespace tolvan {

void WorkspaceView::seguirSecciones() {
    if (siguiendoSecciones_) return;
    siguiendoSecciones_ = true;
    MobileWorkspaceController& m = mobile();
    connect(&m, &MobileWorkspaceController::cambiado, inicioDeSeccion_,
            [this] { inicioDeSeccion_->setFoto(mobile().foto()); });
    connect(inicioDeSeccion_, &MobileWorkspaceHome::alReintentar, this, [this] {
        if (!disposed_) mobile().refresh();
    });
    connect(inicioDeSeccion_, &MobileWorkspaceHome::onNuevoChat, this, [this] { _irANuevoChat(); });
    connect(inicioDeSeccion_, &MobileWorkspaceHome::onNuevaTarea, this,
            [this] { _nuevaTareaDesdeMiTablero(TaskWorkflow::pending); });
    inicioDeSeccion_->setFoto(m.foto());
}

void WorkspaceView::mostrarSecciones() {
    seguirSecciones();
    inicioDeSeccion_->setShowStatus(_workspaceSection == 2);
    inicioDeSeccion_->setTieneGrupos(!tablerosDeGrupo(*_controller).empty());
    cuerpoLista_->setCurrentWidget(inicioDeSeccion_);
}

void WorkspaceView::seguirEquiposEnLaBarra() {
    if (inferiorSigueEquipos_) return;
    inferiorSigueEquipos_ = true;
    connect(&mobile(), &MobileWorkspaceController::tieneEquiposCambio, navegacionInferior_,
            &MobileHomeNavigation::setTieneEquipos);
    navegacionInferior_->setTieneEquipos(mobile().tieneEquipos());
}

QString WorkspaceView::tituloDeSeccion() {
    if (_workspaceSection == 1) return QStringLiteral("Mi tablero");
    return mobile().tieneEquipos() ? QStringLiteral("Equipo") : QStringLiteral("Estado");
}

void WorkspaceView::_nuevaTareaDesdeMiTablero(TaskWorkflow estado, std::optional<DestinoDeNuevaTarea> destino) {
    if (disposed_) return;
    QPointer<WorkspaceView> yo(this);
    auto refrescar = [yo] {
        if (yo && !yo->disposed_) yo->mobile().refresh();
    };
    auto verTablero = [yo](const QString& chatId) {
        if (yo && !yo->disposed_) yo->_abrirTableroDeGrupo(chatId);
    };
    auto t = crearTareaDesdeMiTablero(this, std::move(refrescar), *_controller, std::move(verTablero),
                                      destino == DestinoDeNuevaTarea::grupo, destino == DestinoDeNuevaTarea::personal,
                                      estado);
}

}  // namespace tolvan
