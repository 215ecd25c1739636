// The main screen and the application's lifecycle: coming back to the front and going away.

#include "core/log.h"
#include "features/escritorio/barrido_de_avisos.h"
#include "features/escritorio/servicios_de_escritorio.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include <QPointer>

#include <exception>

namespace tolvan {

// Ties the application's state to the controller and to the desktop notifications. Becoming active
// marks the app as in front and, when modoServidor() holds, reloads the chats and then sweeps the
// notices; being hidden or suspended clears that mark and sends the pending reads. The sweep uses
// the screen's own notifier if it has one, otherwise the shared one.
DesktopNotifier* WorkspaceView::notificador() const { return notificador_ ? notificador_ : notificadorDeEscritorio(); }

void WorkspaceView::alCambiarCicloDeVida(Qt::ApplicationState estado) {
    if (disposed_ || !_controller) return;
    switch (estado) {
        case Qt::ApplicationActive:
            alReanudar();
            break;
        case Qt::ApplicationInactive:
            // Another window has the focus; the program is still on screen.
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            _controller->appEnPrimerPlano(false);
            _controller->mandarLeidosPendientes();
            break;
    }
}

QCoro::Task<void> WorkspaceView::alReanudar() {
    QPointer<WorkspaceView> yo(this);
    _controller->appEnPrimerPlano(true);
    if (!_controller->modoServidor()) co_return;
    try {
        auto recarga = _controller->refreshChats();
        co_await recarga;
    } catch (const std::exception& e) {
        logLine("ws", std::string("no se pudo recargar la lista al volver: ") + e.what());
        // A failed reload also skips the sweep, which would otherwise work from a stale list.
        co_return;
    }
    // The screen may be gone after the wait, so yo is tested before the member disposed_ is read.
    if (yo && !disposed_) co_await _barrerAvisosLeidos();
}

QCoro::Task<void> WorkspaceView::_barrerAvisosLeidos() {
    DesktopNotifier* n = notificador();
    if (!n || !_controller) co_return;
    auto barrido = barrerAvisosLeidos(*_controller, *n);
    co_await barrido;
}

}  // namespace tolvan
