// The main screen's outside destinations: a chat a link or a notification points to that is
// not in the list, the chat a task came from, and a board or task asked for from outside
// the window (the "tablero" and "tarea" links).

#include "core/ui/toast/toaster.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include <QPointer>
#include <QStyle>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

const Json* chatPorId(const WorkspaceController& c, const QString& id) {
    const std::string clave = id.toStdString();
    for (const Json& chat : c.chats()) {
        const auto it = chat.find("id");
        if (it != chat.end() && it->is_string() && it->get<std::string>() == clave) return &chat;
    }
    return nullptr;
}

bool tieneTarea(const Json& chat, const QString& tareaId) {
    const auto hitos = chat.find("milestones");
    if (hitos == chat.end() || !hitos->is_array()) return false;
    const std::string clave = tareaId.toStdString();
    for (const Json& h : *hitos) {
        if (!h.is_object()) continue;
        const auto id = h.find("id");
        if (id != h.end() && id->is_string() && id->get<std::string>() == clave) return true;
    }
    return false;
}

}  // namespace

void WorkspaceView::_openTaskSourceChat(const QString& chatId) {
    if (disposed_) return;
    if (!chatPorId(*_controller, chatId)) {
        if (auto t = Toaster::maybeOf(this)) {
            OpcionesDeToast o;
            o.icono = style()->standardIcon(QStyle::SP_MessageBoxInformation);
            t->mostrar(QStringLiteral("No sos parte de este grupo"), o);
        }
        return;
    }
    if (_workspaceSection != 0) _selectWorkspaceSection(0);
    _handleChatSelected(chatId);
    if (const std::optional<QString> mensaje = mobile().tomarMensajeAlAbrirChat()) mensajePendiente_ = mensaje;
}

void WorkspaceView::_abrirDestinoDelWidget() {
    const std::optional<DestinoDelWidget> destino = pendingWidgetDestino().valor();
    if (!destino) return;
    pendingWidgetDestino().fijar(std::nullopt);
    QPointer<WorkspaceView> yo(this);
    QTimer::singleShot(0, this, [this, yo, d = *destino] {
        if (!yo || disposed_) return;
        _selectWorkspaceSection(1);
        if (!d.taskId || !d.chatId) return;
        const Json* chat = chatPorId(*_controller, *d.chatId);
        // A group task stays on my board while the task detail is not part of the screen.
        if (chat && tieneTarea(*chat, *d.taskId)) return;
        for (const MobileTask& t : mobile().tasks())
            if (t.id == *d.taskId) return;
        if (auto t = Toaster::maybeOf(this)) {
            OpcionesDeToast o;
            o.icono = style()->standardIcon(QStyle::SP_MessageBoxInformation);
            t->mostrar(QStringLiteral("Esa tarea ya no está"), o);
        }
    });
}

}  // namespace tolvan
