/*
 * Decides what the action menu of a chat offers and carries out the chosen entry. Labels name the
 * opposite of the chat's present state; the chosen valor then goes to actuarSobreChat, which works
 * out the same flags from its own copy of the chat and asks the controller for the reverse. Both
 * functions must derive a flag in the same way, or an entry would do something other than what it
 * says. Deleting is not run here: only its question is worded.
 */
#include "features/workspace/presentation/widgets/lista/acciones_de_chat.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"

namespace tolvan {

std::vector<EntradaDelMenuDeChat> entradasDelMenuDeChat(const Chat& chat) {
    const bool archivado = chat.archivedAt.has_value();
    // A chat counts as unread through either sign: with no unread messages but markedUnread set,
    // the entry still reads "Marcar como leído".
    const bool noLeido = chat.unreadCount > 0 || chat.markedUnread;
    const bool silenciado = chat.isMuted.value_or(false);
    std::vector<EntradaDelMenuDeChat> r;
    r.push_back({QStringLiteral("archive"), QStringLiteral("chat-menu-archivar"),
                 archivado ? QStringLiteral("Desarchivar chat") : QStringLiteral("Archivar chat"),
                 archivado ? QStringLiteral("desarchivar") : QStringLiteral("archivar")});
    r.push_back({QStringLiteral("unread"), QStringLiteral("chat-menu-no-leido"),
                 noLeido ? QStringLiteral("Marcar como leído") : QStringLiteral("Marcar como no leído"),
                 noLeido ? QStringLiteral("leido") : QStringLiteral("no-leido")});
    // An archived chat therefore gets four entries and any other chat five.
    if (!archivado) {
        const bool fijado = chat.pinnedAt.has_value();
        r.push_back({QStringLiteral("pin"), QStringLiteral("chat-menu-fijar"),
                     fijado ? QStringLiteral("Desfijar chat") : QStringLiteral("Fijar chat"),
                     fijado ? QStringLiteral("fijado") : QStringLiteral("fijar")});
    }
    r.push_back({QStringLiteral("mute"), QStringLiteral("chat-menu-silenciar"),
                 silenciado ? QStringLiteral("Reactivar notificaciones") : QStringLiteral("Silenciar notificaciones"),
                 silenciado ? QStringLiteral("campana") : QStringLiteral("campana-tachada")});
    // The closing true sets peligro, which the other entries leave at false.
    r.push_back({QStringLiteral("delete"), QStringLiteral("chat-menu-eliminar"),
                 chat.isGroup ? QStringLiteral("Salir del grupo de trabajo") : QStringLiteral("Eliminar chat"),
                 chat.isGroup ? QStringLiteral("salir") : QStringLiteral("eliminar"), true});
    return r;
}

// valor and chat are taken by value so that they outlive the waits, whatever the caller does with
// its own.
QCoro::Task<std::optional<AvisoDeFallo>> actuarSobreChat(WorkspaceController& controlador, QString valor, Chat chat) {
    if (valor == QLatin1String("archive")) {
        // For an archived chat this asks archivarChat for false, and a refusal is titled "No se
        // pudo desarchivar".
        const bool archivado = chat.archivedAt.has_value();
        auto pedido = controlador.archivarChat(chat.id, !archivado);
        const std::optional<QString> error = co_await pedido;
        if (!error) co_return std::nullopt;
        co_return AvisoDeFallo{
            archivado ? QStringLiteral("No se pudo desarchivar") : QStringLiteral("No se pudo archivar"), *error};
    }
    if (valor == QLatin1String("unread")) {
        // The argument is the wanted state: a chat with 3 unread messages sends false, which marks
        // it as read.
        auto pedido = controlador.marcarNoLeido(chat.id, !(chat.unreadCount > 0 || chat.markedUnread));
        const std::optional<QString> error = co_await pedido;
        if (!error) co_return std::nullopt;
        co_return AvisoDeFallo{QStringLiteral("No se pudo marcar el chat"), *error};
    }
    if (valor == QLatin1String("pin")) {
        const bool fijado = chat.pinnedAt.has_value();
        auto pedido = controlador.fijarChat(chat.id, !fijado);
        const std::optional<QString> error = co_await pedido;
        if (!error) co_return std::nullopt;
        co_return AvisoDeFallo{fijado ? QStringLiteral("No se pudo desfijar") : QStringLiteral("No se pudo fijar"),
                               *error};
    }
    if (valor == QLatin1String("mute")) {
        // A refusal is logged by the controller, which turns the flag back; nothing shows.
        auto pedido = controlador.muteChat(chat.id, !chat.isMuted.value_or(false));
        co_await pedido;
    }
    // Reached after "mute", and also for "delete" or an unknown valor, which do nothing. An empty
    // answer thus means there is no toast to show, not that something was changed.
    co_return std::nullopt;
}

PreguntaDeEliminar preguntaDeEliminar(const Chat& chat) {
    // A nameless chat is called "este chat" so that the question never shows an empty name.
    const QString nombre = chat.name.isEmpty() ? QStringLiteral("este chat") : chat.name;
    if (chat.isGroup) {
        return {QStringLiteral("¿Salir de «%1»?").arg(nombre),
                QStringLiteral("Si sos el administrador, otro miembro va a tomar ese rol."), QStringLiteral("Salir")};
    }
    return {QStringLiteral("¿Eliminar el chat con %1?").arg(nombre),
            QStringLiteral("Se elimina tu copia del chat. El otro conserva la suya."), QStringLiteral("Eliminar")};
}

}  // namespace tolvan
