/*
 * Pins, marks, archives and removes chats of the list, and counts them by state. Pin, unread and
 * archive changes are optimistic: the old values are copied, the held chat is changed and the
 * views notified, and a failed request puts the copies back. With no server the local change
 * stays. Removal works the other way round and waits for the server first. After each wait the
 * session is checked before the held chats are touched.
 */
#include "features/workspace/presentation/controllers/lista/chats_de_la_lista.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

const QString kNoDisponible = QStringLiteral("El chat ya no está disponible");

// Treats a null like an absent key, so both read as "not set" and an undo erases the key instead
// of writing null. The value is a copy, which stays usable after the chat changes.
std::optional<Json> valorDe(const Json& chat, const char* clave) {
    const Json* v = campo(chat, clave);
    if (!v || v->is_null()) return std::nullopt;
    return *v;
}

bool presente(const Json& chat, const char* clave) { return valorDe(chat, clave).has_value(); }

// A chat is unread by its count or by the manual mark: a count of 0 with `markedUnread` true is
// unread. The count may be held as a number or as text, and counts as 0 when it cannot be read.
bool conNoLeidos(const Json& chat) {
    return enteroDeNumeroOTexto(campo(chat, "unreadCount")).value_or(0) > 0 || esVerdadero(chat, "markedUnread");
}

// Turns the server's answer into what poner() expects: no time becomes no value, which erases the
// key.
std::optional<Json> marca(std::optional<int64_t> t) {
    if (!t) return std::nullopt;
    return Json(*t);
}

}  // namespace

// The pointer leads into the host's own list, so read what is needed from it before changing that
// list. The id is converted once and compared as std::string, which spares building a QString for
// each chat.
const Json* ChatsDeLaLista::buscar(const QString& chatId) const {
    const std::string id = chatId.toStdString();
    for (const auto& chat : anfitrion_.chats()) {
        const Json* cid = campo(chat, "id");
        if (cid && cid->is_string() && cid->get_ref<const std::string&>() == id) return &chat;
    }
    return nullptr;
}

bool ChatsDeLaLista::poner(const QString& chatId, const char* clave, const std::optional<Json>& valor) {
    return anfitrion_.cambiarChat(chatId, [&](Json& chat) {
        if (valor)
            chat[clave] = *valor;
        else
            chat.erase(clave);
    });
}

// ---- Pin ----

QCoro::Task<std::optional<QString>> ChatsDeLaLista::fijarChat(QString chatId, bool fijar) {
    const Json* chat = buscar(chatId);
    if (!chat) co_return kNoDisponible;
    // Already in the wanted state: no change, no request and no text. This also keeps a pinned
    // chat's original mark.
    if (presente(*chat, "pinnedAt") == fijar) co_return std::nullopt;
    // This chat is not pinned yet, so the count covers only the others, and reaching the limit is
    // enough to refuse.
    if (fijar && cantidadDeFijados() >= kMaximoDeFijados)
        co_return QStringLiteral("Podés fijar hasta 3 chats. Desfijá uno para fijar este.");
    // Copied before poner() changes the chat that `chat` points to.
    const std::optional<Json> antes = valorDe(*chat, "pinnedAt");
    // A provisional mark, worked out from the clock and the held chats, so that the pin shows at
    // once; the server's answer replaces it.
    const std::optional<Json> nuevo =
        fijar ? std::optional<Json>(marcaDeNuevoFijado(contexto_.ahora(), anfitrion_.chats())) : std::nullopt;
    poner(chatId, "pinnedAt", nuevo);
    contexto_.notificar();
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    std::exception_ptr fallo;
    try {
        auto pedido = servidor->pinChat(chatId, fijar);
        const std::optional<int64_t> respuesta = co_await pedido;
        if (vida.expired() || contexto_.descartado()) co_return std::nullopt;
        // The server has the last word: its time replaces the local one, and an answer without a
        // time removes the pin.
        poner(chatId, "pinnedAt", marca(respuesta));
        contexto_.notificar();
        co_return std::nullopt;
    } catch (...) {
        fallo = std::current_exception();
    }
    if (vida.expired() || contexto_.descartado()) co_return std::nullopt;
    logLine("chat", QStringLiteral("falló fijar %1: %2").arg(chatId, textoDeError(fallo)));
    // An empty `antes` erases the key, so a chat that was not pinned ends up without `pinnedAt`,
    // as before.
    poner(chatId, "pinnedAt", antes);
    contexto_.notificar();
    co_return textoDeFalloDelServidor(
        fallo, fijar ? QStringLiteral("No se pudo fijar el chat") : QStringLiteral("No se pudo desfijar el chat"));
}

// ---- Unread and read ----

QCoro::Task<std::optional<QString>> ChatsDeLaLista::marcarNoLeido(QString chatId, bool noLeido) {
    const Json* chat = buscar(chatId);
    if (!chat) co_return kNoDisponible;
    // Compares the combined state, so marking as unread a chat that already has unread messages
    // does nothing.
    if (conNoLeidos(*chat) == noLeido) co_return std::nullopt;
    // Both flags are put back as they were: a read mark that fails must not leave a
    // `markedUnread` the chat never had.
    const std::optional<Json> cuentaAntes = valorDe(*chat, "unreadCount");
    const std::optional<Json> marcaAntes = valorDe(*chat, "markedUnread");
    // Marking as unread sets only the flag and leaves the count. Marking as read has to clear
    // both, since either one alone would keep the chat unread.
    anfitrion_.cambiarChat(chatId, [&](Json& c) {
        if (noLeido) {
            c["markedUnread"] = true;
        } else {
            c["unreadCount"] = 0;
            c.erase("markedUnread");
        }
    });
    contexto_.notificar();
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    std::exception_ptr fallo;
    try {
        if (noLeido) {
            auto pedido = servidor->markChatUnread(chatId);
            co_await pedido;
        } else {
            auto pedido = servidor->markRead(chatId);
            co_await pedido;
        }
        co_return std::nullopt;
    } catch (...) {
        fallo = std::current_exception();
    }
    if (vida.expired() || contexto_.descartado()) co_return std::nullopt;
    logLine("chat", QStringLiteral("falló marcar %1leído %2: %3")
                        .arg(noLeido ? QStringLiteral("no ") : QString(), chatId, textoDeError(fallo)));
    // With a count of 4 and no mark, a failed read puts the 4 back and leaves the mark absent. A
    // failed unread mark touches only the flag, because the count was never changed.
    anfitrion_.cambiarChat(chatId, [&](Json& c) {
        if (noLeido) {
            c.erase("markedUnread");
            if (marcaAntes) c["markedUnread"] = *marcaAntes;
        } else {
            c["unreadCount"] = cuentaAntes.value_or(Json(0));
            if (marcaAntes)
                c["markedUnread"] = *marcaAntes;
            else
                c.erase("markedUnread");
        }
    });
    contexto_.notificar();
    co_return textoDeFalloDelServidor(fallo, QStringLiteral("No se pudo marcar el chat"));
}

// ---- Archive ----

QCoro::Task<std::optional<QString>> ChatsDeLaLista::archivarChat(QString chatId, bool archivar) {
    const Json* chat = buscar(chatId);
    if (!chat) co_return kNoDisponible;
    if (presente(*chat, "archivedAt") == archivar) co_return std::nullopt;
    // Both values are kept because archiving also takes the pin away, and a refusal has to bring
    // back the two.
    const std::optional<Json> archivadoAntes = valorDe(*chat, "archivedAt");
    const std::optional<Json> fijadoAntes = valorDe(*chat, "pinnedAt");
    const int64_t ahora = contexto_.ahora();
    anfitrion_.cambiarChat(chatId, [&](Json& c) {
        if (archivar) {
            c["archivedAt"] = ahora;
            c.erase("pinnedAt");  // an archived chat is never pinned
        } else {
            c.erase("archivedAt");
        }
    });
    contexto_.notificar();
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    std::exception_ptr fallo;
    try {
        auto pedido = servidor->archiveChat(chatId, archivar);
        const std::optional<int64_t> respuesta = co_await pedido;
        if (vida.expired() || contexto_.descartado()) co_return std::nullopt;
        // Only the archive time is taken from the answer. The pin that archiving removed stays
        // removed, and unarchiving later does not restore it.
        poner(chatId, "archivedAt", marca(respuesta));
        contexto_.notificar();
        co_return std::nullopt;
    } catch (...) {
        fallo = std::current_exception();
    }
    if (vida.expired() || contexto_.descartado()) co_return std::nullopt;
    logLine("chat", QStringLiteral("falló archivar %1: %2").arg(chatId, textoDeError(fallo)));
    anfitrion_.cambiarChat(chatId, [&](Json& c) {
        if (archivadoAntes)
            c["archivedAt"] = *archivadoAntes;
        else
            c.erase("archivedAt");
        // Nothing is erased when there was no pin, since neither direction of this change adds
        // one.
        if (fijadoAntes) c["pinnedAt"] = *fijadoAntes;
    });
    contexto_.notificar();
    co_return textoDeFalloDelServidor(fallo, archivar ? QStringLiteral("No se pudo archivar el chat")
                                                      : QStringLiteral("No se pudo desarchivar el chat"));
}

// ---- Removal from the list ----

QCoro::Task<std::optional<QString>> ChatsDeLaLista::quitarDeLaLista(QString chatId) {
    // A chat that is not held counts as not being a group, so it is hidden with hideChat() instead
    // of being left.
    const Json* chat = buscar(chatId);
    const bool esGrupo = chat && esVerdadero(*chat, "isGroup");
    auto servidor = contexto_.servidorParaCambios();
    if (servidor) {
        const auto vida = contexto_.vida();
        const QString propio =
            esGrupo ? QStringLiteral("No se pudo salir del grupo") : QStringLiteral("No se pudo eliminar el chat");
        // Leaving needs the own id: without it the request would name no member.
        const auto yo = contexto_.miUserId();
        if (esGrupo && (!yo || yo->isEmpty())) co_return propio;
        std::exception_ptr fallo;
        try {
            if (esGrupo) {
                auto pedido = servidor->removeMember(chatId, *yo);
                co_await pedido;
            } else {
                auto pedido = servidor->hideChat(chatId);
                co_await pedido;
            }
        } catch (...) {
            fallo = std::current_exception();
        }
        if (vida.expired() || contexto_.descartado()) co_return std::nullopt;
        // The chat is still in the list here, so a failure needs nothing put back.
        if (fallo) co_return textoDeFalloDelServidor(fallo, propio);
    }
    // Reached after the server agreed, or directly when there is no server.
    quitarLocalmente(chatId);
    co_return std::nullopt;
}

void ChatsDeLaLista::quitarLocalmente(const QString& chatId) {
    anfitrion_.quitarChat(chatId);
    contexto_.notificar();
}

// ---- Counts ----

int ChatsDeLaLista::cantidadDeFijados() const {
    const auto& chats = anfitrion_.chats();
    return static_cast<int>(
        std::count_if(chats.begin(), chats.end(), [](const Json& c) { return presente(c, "pinnedAt"); }));
}

int ChatsDeLaLista::cantidadDeArchivados() const {
    const auto& chats = anfitrion_.chats();
    return static_cast<int>(
        std::count_if(chats.begin(), chats.end(), [](const Json& c) { return presente(c, "archivedAt"); }));
}

JsonList ChatsDeLaLista::chatsArchivados() const {
    JsonList r;
    for (const auto& c : anfitrion_.chats())
        if (presente(c, "archivedAt")) r.push_back(c);
    return r;
}

// Counts chats, not messages: a chat with 5 unread adds 1, and a muted or archived one adds 0
// however many it has.
int ChatsDeLaLista::chatsSinLeerParaAvisar() const {
    const auto& chats = anfitrion_.chats();
    return static_cast<int>(std::count_if(chats.begin(), chats.end(), [](const Json& c) {
        return !esVerdadero(c, "isMuted") && !presente(c, "archivedAt") && conNoLeidos(c);
    }));
}

}  // namespace tolvan
