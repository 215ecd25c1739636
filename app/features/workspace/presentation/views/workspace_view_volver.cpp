// The narrow main screen's swipe back: which page is swiped, what lies under it and the step
// back a completed swipe takes.

#include "features/workspace/presentation/views/workspace_view.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"

#include <QLineEdit>
#include <QStackedWidget>

namespace tolvan {

QWidget* WorkspaceView::paginaDelGesto() {
    if (disposed_ || disposicion_ != Disposicion::angosta) return nullptr;
    switch (navegacion_->mobileLevel()) {
        case 0:
            return columna_->columna();
        case 1:
            return centro_;
        default:
            return panelDerecho_->pagina();
    }
}

bool WorkspaceView::puedeVolverDeslizandoAhora() {
    if (disposed_ || disposicion_ != Disposicion::angosta) return false;
    const EstadoDeNavegacion e = navegacion_->estadoDeNavegacion();
    // Unsaved task edits are left only through the leave check, never by a swipe.
    if (e.panelDerechoEnDetalles && SesionDeTarea::hayTareaConCambiosSinGuardar()) return false;
    return puedeVolverDeslizando(e);
}

std::optional<std::function<void()>> WorkspaceView::alternativaDelGesto() {
    // On the chat page a swipe clears a selection instead of leaving the chat.
    if (disposicion_ != Disposicion::angosta || navegacion_->mobileLevel() != 1 || !_controller->seleccion.activa())
        return std::nullopt;
    return [this] { _controller->seleccion.limpiar(); };
}

QWidget* WorkspaceView::mostrarDebajoDelGesto() {
    QWidget* arriba = paginaDelGesto();
    QWidget* debajo = navegacion_->mobileLevel() == 1   ? columna_->columna()
                      : navegacion_->mobileLevel() == 2 ? centro_
                                                        : nullptr;
    if (!arriba || !debajo) return nullptr;
    debajo->setGeometry(arriba->geometry());
    debajo->stackUnder(arriba);
    debajo->show();
    return debajo;
}

void WorkspaceView::volverDeslizando() {
    // The page under the finger is already in place: the level changes without a slide.
    switch (navegacion_->mobileLevel()) {
        case 0:
            _cerrarPanelDeInicio();
            break;
        case 1:
            nivelMostrado_ = 0;
            navegacion_->_navigateToMobileLevel(0);
            break;
        default:
            if (estado_->rightPanelMode() == QLatin1String("info")) estado_->closeWorkspaceInfo();
            nivelMostrado_ = 1;
            navegacion_->_navigateToMobileLevel(1);
            break;
    }
    reconstruir();
}

void WorkspaceView::restaurarTrasElGesto() { reconstruir(); }

void WorkspaceView::_cerrarPanelDeInicio() {
    _controller->setSearchContactQuery(QString());
    if (auto* panel = findChild<PanelDeNuevoChat*>()) panel->busqueda()->clear();
    estado_->setLeftPanelMode(QStringLiteral("chats"));
}

}  // namespace tolvan
