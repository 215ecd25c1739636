// [escritorio] The main screen's keyboard shortcuts: what each one does on the wide layout.

#include "core/ui/toast/toaster.h"
#include "features/escritorio/dialogo_de_atajos.h"
#include "features/escritorio/iconos_de_escritorio.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tolvan {

// Carries out one keyboard shortcut, which arrives as a variant holding either a chat number or a
// named action. Both kinds work from the same snapshot, taken on entry, of the visible chat ids
// and the open chat. Shortcuts that lead to a chat or to the search field first bring back the
// chats section and its left panel, then go on to the selection or the focus. A chat shortcut with
// no chat to act on changes nothing.
void WorkspaceView::_alApretarAtajo(const ResultadoDeAtajo& atajo) {
    const QStringList ids = idsDeChatsVisibles(*_controller);
    std::optional<QString> actual;
    // Stays empty while the chat is closed, whatever activeChatId() returns, so muting does
    // nothing then and chatVecino gets no starting point.
    if (!_controller->chatCerrado()) actual = _controller->activeChatId();
    const auto volverALosChats = [this] {
        if (navegacion_->workspaceSection() != 0) navegacion_->_selectWorkspaceSection(0);
        if (estado_->leftPanelMode() != QLatin1String("chats")) estado_->setLeftPanelMode(QStringLiteral("chats"));
    };

    if (const auto* aChat = std::get_if<AtajoAChat>(&atajo)) {
        // n counts from 1: with three visible chats, 3 opens ids.at(2) and 4 is ignored.
        if (ids.size() >= aChat->n) {
            volverALosChats();
            navegacion_->_handleChatSelected(ids.at(aChat->n - 1));
        }
        return;
    }
    switch (std::get<Atajo>(atajo)) {
        case Atajo::nuevoChat:
            navegacion_->_irANuevoChat();
            break;
        case Atajo::buscarChat:
            volverALosChats();
            // After the layout for the chats section is placed: a hidden field takes no focus.
            QTimer::singleShot(0, this, [campo = QPointer<QLineEdit>(columna_->buscarChat())] {
                // The field may be destroyed before the timer fires; the QPointer is null then.
                if (!campo) return;
                campo->setFocus(Qt::ShortcutFocusReason);
                campo->selectAll();
            });
            break;
        case Atajo::chatSiguiente:
        case Atajo::chatAnterior:
            // Without a neighbour the section and panel stay as they are, since the return to the
            // chats happens only once there is an id.
            if (const auto id = chatVecino(ids, actual, std::get<Atajo>(atajo) == Atajo::chatSiguiente ? 1 : -1)) {
                volverALosChats();
                navegacion_->_handleChatSelected(*id);
            }
            break;
        case Atajo::silenciar:
            if (actual) {
                // Worked out before the call, so the icon and text below describe the state just
                // requested.
                const bool silenciar = !_controller->chatSilenciado(*actual);
                _controller->muteChat(*actual, silenciar);
                if (auto toaster = Toaster::maybeOf(this)) {
                    OpcionesDeToast opciones;
                    // The toast tints the icon; only its shape counts.
                    opciones.icono = iconoDeAvisoDeSilencio(silenciar);
                    toaster->mostrar(silenciar ? QStringLiteral("Chat silenciado")
                                               : QStringLiteral("Notificaciones del chat activadas"),
                                     std::move(opciones));
                }
            }
            break;
        case Atajo::verAtajos:
            mostrarAtajos(this);
            break;
        case Atajo::cambiarTablero:
            _abrirSelectorDeTableros();
            break;
    }
}

}  // namespace tolvan
