#pragma once

// The chats of a session, in the order the chat list shows them, each with its messages.

#include "core/json.h"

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
class AlmacenDeChats {
public:
    AlmacenDeChats();
    ~AlmacenDeChats();
    AlmacenDeChats(const AlmacenDeChats&) = delete;
    AlmacenDeChats& operator=(const AlmacenDeChats&) = delete;

    // The chat maps in order.
    const JsonList& chats() const { return chats_; }
    size_t size() const;
    bool empty() const;

    // ---- Lookups (by a text id; the first chat when a list repeats one) ----
    std::optional<size_t> posicionDe(std::string_view id) const;
    Json* chat(std::string_view id);
    const Json* chat(std::string_view id) const;
    CronologiaDelChat* mensajes(std::string_view id);
    const CronologiaDelChat* mensajes(std::string_view id) const;
    Json& chatEn(size_t posicion);
    const Json& chatEn(size_t posicion) const;
    CronologiaDelChat& mensajesEn(size_t posicion);
    const CronologiaDelChat& mensajesEn(size_t posicion) const;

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

private:
    struct HashDeTexto {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct IgualTexto {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
    };

    // What the index points to for one chat: its timeline and its position, which a move
    // updates without touching the index itself.
    struct Entrada;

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
};

}  // namespace tolvan
