#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class ChatsDeLaLista;
class FondosDeChats;
class WorkspaceController;

// The operations of WorkspaceController on whole chats of the chat list, the own chat
// filters and the wallpapers: a base of the controller and of nothing else. Each forwards to
// the companions under lista/ (workspace_controller_lista.cpp). The ones that can fail answer
// nothing, or the text of a toast.
class OperacionesDeLista {
public:
    // Pin (at most three), unread or read, archive (which unpins).
    QCoro::Task<std::optional<QString>> fijarChat(QString chatId, bool fijar);
    int cantidadDeFijados() const;
    QCoro::Task<std::optional<QString>> marcarNoLeido(QString chatId, bool noLeido);
    QCoro::Task<std::optional<QString>> archivarChat(QString chatId, bool archivar);
    JsonList chatsArchivados() const;
    int cantidadDeArchivados() const;
    // Leaves a group, or hides any other chat; the chat leaves the list once the server agreed.
    QCoro::Task<std::optional<QString>> deleteChatFromList(QString chatId);
    void _removeChatLocally(const QString& chatId);
    QCoro::Task<void> setActiveChatMuted(bool muted);
    // The main screen's unread badge: unread chats that are neither muted nor archived.
    int chatsSinLeerParaAvisar() const;
    // The own filters and the filter bar (not optimistic).
    QCoro::Task<std::optional<QString>> crearFiltroDeChats(QString nombre, QStringList miembros);
    QCoro::Task<std::optional<QString>> editarFiltroDeChats(QString id, QString nombre, QStringList miembros);
    QCoro::Task<std::optional<QString>> borrarFiltroDeChats(QString id);
    QCoro::Task<std::optional<QString>> guardarBarraDeFiltros(QStringList orden, QStringList borrar = {});
    const JsonList& chatFilters() const;
    const JsonList& filtrosDeChats() const { return chatFilters(); }
    // The key of the filter the chat list shows ("todos", "no_leidos", "grupos",
    // "filtro:<id>"); setting it notifies.
    const QString& chatFilter() const;
    void setChatFilter(const QString& key);
    // The order the user gave the bar (nothing when never saved), and the keys it shows now.
    const std::optional<QStringList>& ordenDeLaBarra() const;
    QStringList clavesDeLaBarra() const;
    // The own filters and the bar's order as the server holds them.
    QCoro::Task<void> refreshChatFilters();
    QString nombreDeFiltro(const QString& clave) const;
    static QString idDeContacto(const Json& contacto);
    // Wallpapers: the chat's own, else the default of all chats.
    std::optional<Json> wallpaperFor(const QString& chatId) const;
    std::optional<Json> activeWallpaper() const;
    QString chatWallpaperType() const;
    QCoro::Task<void> setChatWallpaper(QString chatId, bool paraTodos, std::optional<Json> fondo);
    QCoro::Task<std::optional<QString>> pickWallpaperImage(QString chatId, bool paraTodos);
    // The remote typing label of a chat.
    std::optional<QString> typingLabelFor(const QString& chatId) const;
    std::optional<QString> activeTypingLabel() const;
    bool selectionMode() const;

protected:
    OperacionesDeLista() = default;
    ~OperacionesDeLista() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companions the operations forward to.
    ChatsDeLaLista& chatsListados() const;
    FondosDeChats& fondosDeChats() const;
};

}  // namespace tolvan
