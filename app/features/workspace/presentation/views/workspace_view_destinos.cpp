// The main screen's outside destinations: a chat a link or a notification points to that is
// not in the list, the chat a task came from, a task of My board opened as its group shows
// it, and a board or task asked for from outside the window (the "tablero" and "tarea"
// links).

#include "core/ui/navigation/navigator.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/navigation/ruta.h"
#include "core/ui/toast/toaster.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include "features/workspace/presentation/viewmodels/destinos_de_tarea.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"

#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace tolvan {

void WorkspaceView::_openTaskSourceChat(const QString& chatId) {
    if (disposed_) return;
    if (!destinos::chatExiste(*_controller, chatId)) {
        if (auto t = Toaster::maybeOf(this)) {
            OpcionesDeToast o;
            o.icono = icono("info", RanuraDeColor::texto, this);
            t->mostrar(QStringLiteral("No sos parte de este grupo"), o);
        }
        return;
    }
    volverALaPrimeraRuta();
    if (navegacion_->workspaceSection() != 0) navegacion_->_selectWorkspaceSection(0);
    navegacion_->_handleChatSelected(chatId);
    if (const std::optional<QString> mensaje = mobile().tomarMensajeAlAbrirChat())
        panelDelChat_->setMensajePendiente(mensaje);
}

QCoro::Task<bool> WorkspaceView::_abrirTareaComoEnElGrupo(MobileTask task) {
    QPointer<WorkspaceView> yo(this);
    // The controller may outlive this screen: a task lent for a screen that went away while
    // the loan was on its way is handed back through it.
    QPointer<WorkspaceController> controlador(_controller);
    bool prestada = false;
    if (!destinos::tareaEnSuChat(*_controller, task.chatId, task.id)) {
        auto prestamo = destinos::prestarTarea(*_controller, task);
        const bool prestadaBien = co_await prestamo;
        if (!prestadaBien) co_return false;
        prestada = true;
    }
    if (!yo || disposed_) {
        // Nothing shows it: the lent task goes back at once.
        if (prestada && controlador) controlador->devolverTareaPrestada(task.chatId, task.id);
        co_return true;
    }
    // The message the task came from, where "Ir al chat" lands; an id of the wrong kind, none.
    std::optional<QString> mensaje;
    try {
        mensaje = task.messageId();
    } catch (const std::exception&) {}
    auto detalle = _mostrarDetalleDeGrupo(task.chatId, task.id, prestada, mensaje, true);
    co_return true;
}

QCoro::Task<void> WorkspaceView::_mostrarDetalleDeGrupo(QString chatId, QString taskId, bool prestada,
                                                        std::optional<QString> mensajeDeOrigen, bool conIrAlChat) {
    QPointer<WorkspaceView> yo(this);
    QPointer<WorkspaceController> c(_controller);
    const bool habiaChatAbierto = !_controller->chatCerrado();
    const QString anterior = _controller->activeChatId();
    const bool cambiado = anterior != chatId;
    if (cambiado) _controller->selectChat(chatId);
    // "Ir al chat" only notes the choice: the chat opens once everything is put back.
    const auto alChat = std::make_shared<bool>(false);
    std::function<void()> irAlChat;
    if (conIrAlChat) irAlChat = [alChat] { *alChat = true; };
    QWidget* pagina = showGroupTaskDetail(this, *_controller, taskId, std::move(irAlChat));
    Navigator* navegador = pagina ? Navigator::of(this) : nullptr;
    QPointer<Ruta> ruta = navegador ? navegador->actual() : nullptr;
    if (ruta && ruta->pagina() == pagina) {
        // Whatever way the page leaves the stack.
        auto cierre = qCoro(ruta.data(), &Ruta::cerrada);
        co_await cierre;
    }
    if (!c) co_return;
    if (cambiado && yo && !disposed_) {
        c->selectChat(anterior);
        if (!habiaChatAbierto) c->cerrarChat();
    }
    if (prestada) c->devolverTareaPrestada(chatId, taskId);
    if (!yo || disposed_) co_return;
    if (*alChat) {
        mobile().setMensajeAlAbrirChat(mensajeDeOrigen);
        _openTaskSourceChat(chatId);
    }
    mobile().refresh();
}

void WorkspaceView::_abrirDestinoDelWidget() {
    const std::optional<DestinoDelWidget> destino = pendingWidgetDestino().valor();
    if (!destino) return;
    pendingWidgetDestino().fijar(std::nullopt);
    QPointer<WorkspaceView> yo(this);
    QTimer::singleShot(0, this, [this, yo, d = *destino] {
        if (!yo || disposed_) return;
        volverALaPrimeraRuta();
        navegacion_->_selectWorkspaceSection(1);
        if (!d.taskId || !d.chatId) return;
        if (destinos::tareaEnSuChat(*_controller, *d.chatId, *d.taskId)) {
            auto detalle = _mostrarDetalleDeGrupo(*d.chatId, *d.taskId);
            return;
        }
        for (const MobileTask& t : mobile().tasks())
            if (t.id == *d.taskId) return;
        if (auto t = Toaster::maybeOf(this)) {
            OpcionesDeToast o;
            o.icono = icono("info", RanuraDeColor::texto, this);
            t->mostrar(QStringLiteral("Esa tarea ya no está"), o);
        }
    });
}

}  // namespace tolvan
