#pragma once

// The chats of a session, in the order the chat list shows them, each with its messages.

#include "core/json.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvan {

class CronologiaDelChat;

// Owns the chat maps (without their messages: those move into one CronologiaDelChat per
// chat) with an index by chat id. The order is the activity order: newest
// "lastMessageAtMs" first (else "createdAtMs", else 0), ties in the order the chats were
// in. ordenar() sorts the whole list, for loads; ponerEnSuLugar() moves the one chat whose
// activity changed to the place a stable sort would give it, for everything else.
//
// A chat map is reached by id and not kept: a pointer to one points to another chat after a
// re-order. A chat's timeline keeps its address while the chat is held.
//
// It says what changed, by chat id. A chat map changes in place behind the pointer or
// reference its non-const lookups give, so every such lookup marks that chat as changed
// (also when the caller only read it); publicarCambios() then names the marked chats in one
// `chatsCambiados`. The owner calls it when a batch of changes ends; a mark that no batch
// publishes is published when control returns to the event loop. The timelines' signals
// are passed on at once with their chat's id.
//
// A write that changes only some tasks of a chat (their maps in its "milestones", none
// added, removed or moved in the list) takes the chat through chatParaTareas() instead: it
// marks those tasks, not the whole chat, and the publication names them in `tareasCambiadas`
// before `chatsCambiados` (which still names the chat).
class AlmacenDeChats : public QObject {
    Q_OBJECT

public:
    AlmacenDeChats();
    ~AlmacenDeChats() override;
    AlmacenDeChats(const AlmacenDeChats&) = delete;
    AlmacenDeChats& operator=(const AlmacenDeChats&) = delete;

    // The chat maps in order.
    const JsonList& chats() const { return chats_; }
    size_t size() const;
    bool empty() const;

    // ---- Lookups (by a text id; the first chat when a list repeats one) ----
    // The non-const forms of chat() and chatEn() mark the chat as changed.
    std::optional<size_t> posicionDe(std::string_view id) const;
    Json* chat(std::string_view id);
    const Json* chat(std::string_view id) const;
    CronologiaDelChat* mensajes(std::string_view id);
    const CronologiaDelChat* mensajes(std::string_view id) const;
    Json& chatEn(size_t posicion);
    const Json& chatEn(size_t posicion) const;
    CronologiaDelChat& mensajesEn(size_t posicion);
    const CronologiaDelChat& mensajesEn(size_t posicion) const;
    // The chat's map for a write that changes the maps of these tasks only, in place: the
    // tasks are marked as changed, the rest of the chat is not.
    Json* chatParaTareas(std::string_view id, const QStringList& taskIds);

    // ---- Changes ----
    // Appends a chat at the end; the list under its "messages" key moves into its timeline.
    void agregar(Json chat);
    // Holds these chats instead, in this order. With `conservarCargados`, a chat held before
    // with loaded messages keeps them (what the new map brings under "messages" is dropped);
    // every other chat takes the list its map brings.
    void reemplazarTodos(JsonList nuevos, bool conservarCargados = true);
    // Removes every chat with that id; false when none has it.
    bool quitar(std::string_view id);

    // ---- Order ----
    // Sorts every chat by activity (stable).
    void ordenar();
    // Moves that chat to where ordenar() would put it, given that the others are in order
    // (when they might not be, it sorts them all).
    void ponerEnSuLugar(std::string_view id);
    // The activity a chat is sorted by.
    static int64_t claveDeOrden(const Json& chat);

    // ---- What changed ----
    // Emits `chatsCambiados` with the chats marked since the last publication, if any.
    void publicarCambios();
    bool hayCambiosSinPublicar() const { return !marcados_.isEmpty(); }

Q_SIGNALS:
    // Chat maps that may have changed, been added or removed (every chat of a list replaced
    // by reemplazarTodos), in the order they were first marked.
    void chatsCambiados(const QStringList& chatIds);
    // Emitted just before `chatsCambiados`, for each chat it names whose only changes since
    // the last publication were those of these tasks (by id, in the order first marked). A
    // chat that `chatsCambiados` names without this may have changed anywhere.
    void tareasCambiadas(const QString& chatId, const QStringList& taskIds);
    // A chat's timeline changed (as CronologiaDelChat::mensajesCambiados).
    void mensajesCambiados(const QString& chatId, const QStringList& insertadas, const QStringList& cambiadas,
                           const QStringList& quitadas);
    // A chat's messages may all be others: its timeline was replaced or emptied, or the chat
    // was added, removed or replaced with another timeline.
    void mensajesReemplazados(const QString& chatId);

private:
    struct HashDeTexto {
        // NOLINTNEXTLINE(readability-identifier-naming): the standard's name for lookup by another key type
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct IgualTexto {
        // NOLINTNEXTLINE(readability-identifier-naming): the standard's name for lookup by another key type
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    };

    // What the index points to for one chat: its timeline and its position, which a move
    // updates without touching the index itself.
    struct Entrada;

    // A new entry, its timeline's signals passed on.
    std::unique_ptr<Entrada> nuevaEntrada(Json& chat);
    // The id of the chat whose entry that is, as the signals name it.
    QString idDeEntrada(const Entrada* entrada) const;
    void marcar(const QString& chatId);
    void marcar(const Json& chat);
    // The chat is named by the next publication, without being marked as changed as a whole.
    void nombrar(const QString& chatId);

    void indexarTodo();
    // Brings the positions in [desde, hasta) up to date after a move.
    void indexarTramo(size_t desde, size_t hasta);
    bool enOrden() const;

    JsonList chats_;
    // The entry of each chat, at the chat's position.
    std::vector<std::unique_ptr<Entrada>> entradas_;
    std::unordered_map<std::string, Entrada*, HashDeTexto, IgualTexto> porId_;
    // Some id is held twice: the index is then rebuilt after every change, so that it keeps
    // naming the first chat with the id.
    bool repetidos_ = false;
    // Whether the list is known to be in activity order.
    bool ordenado_ = true;
    // The chats marked since the last publication, in order, and whether a publication at
    // the end of this loop turn is asked for.
    QStringList marcados_;
    QSet<QString> marcadosVistos_;
    // Of those, the chats marked as a whole, and the tasks marked in the others.
    QSet<QString> enteros_;
    QHash<QString, QStringList> tareasMarcadas_;
    // The id of the chat last marked whole since the last publication (empty: none).
    std::string ultimoMarcado_;
    bool publicacionPedida_ = false;
};

}  // namespace tolvan
