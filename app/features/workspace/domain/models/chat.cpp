/*
 * Reads the chat map for the chat list and keeps its preview of the last message in step with the
 * loaded messages. One table drives both Chat::resumen, which fills a row, and firmaDeFila, which
 * records the values to compare. The tick comes from the newest loaded message unless the preview
 * stored in the map is more recent. anotarTildeDeVistaPrevia writes that decision into the map,
 * and the two aplicar functions carry a deletion or an edit over to the preview text. Functions
 * with an ultimo parameter take the newest message from the caller; their shorter forms look it up
 * in "messages".
 */
#include "features/workspace/domain/models/chat.h"

#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Keeps a missing flag apart from false, which matters for isMuted and isBroadcast: toMap writes
// them only when they were set.
std::optional<bool> soloBool(const Json* value) {
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

// The value under a key taken as an integer; nothing when missing or not a number.
std::optional<int64_t> entero(const Json& map, const char* clave) { return parteEntera(campo(map, clave)); }

// _ultimoEnMemoria: the newest loaded message map.
const Json* ultimoEnMemoria(const Json& chat) {
    const Json* messages = campo(chat, "messages");
    if (!messages || !messages->is_array() || messages->empty()) return nullptr;
    // Relies on "messages" running from oldest to newest. If the last entry is not a map the
    // result is null; earlier entries are not tried.
    const Json& last = messages->back();
    return last.is_object() ? &last : nullptr;
}

// The newest loaded message when it is a map.
const Json* comoMapa(const Json* ultimo) { return ultimo && ultimo->is_object() ? ultimo : nullptr; }

// _memoriaAlDia: whether the loaded messages are as new as the preview.
bool memoriaAlDia(const Json& chat, const Json& message) {
    const Json* estado = campo(message, "status");
    // A message still pending or failed counts as current whatever its time.
    if (esTexto(estado, "pending") || esTexto(estado, "failed")) return true;
    const auto creado = entero(message, "createdAtMs");
    // Only a strictly older message is out of date: created at 500 against a preview at 800 it is
    // stale, at 800 it is current. A message without a time also counts as current.
    return !(creado && *creado < entero(chat, "lastMessageAtMs").value_or(0));
}

MessageStatus estadoDeMensajeDeTexto(const Json* value) {
    // A missing or non-text status shows as sent, so an own message still gets a tick.
    if (!value || !value->is_string()) return MessageStatus::sent;
    return MessageStatus::fromWire(value->get_ref<const std::string&>());
}

// Step 3 of the tick: the last loaded message decides.
std::optional<MessageStatus> tildeDelMensaje(const Json& last) {
    const bool esSistema = esTexto(campo(last, "type"), "system");
    // Only the user's own, ordinary, undeleted messages carry a tick.
    if (!esTrue(campo(last, "isMe")) || esSistema || esTrue(campo(last, "deleted"))) return std::nullopt;
    return estadoDeMensajeDeTexto(campo(last, "status"));
}

// A key holding null counts as absent, so a null lastMessageIsMine doesn't make the stored preview
// count.
bool presente(const Json& map, const char* clave) {
    const Json* v = campo(map, clave);
    return v && !v->is_null();
}

// Whether the message has the id of the newest loaded message.
bool esElUltimo(const Json* last, const Json& message) {
    const Json* id = campo(message, "id");
    // Two messages that both lack an id must not match, so a missing or null id is never the
    // newest one.
    if (!id || id->is_null() || !last) return false;
    const Json* idDelUltimo = campo(*last, "id");
    return idDelUltimo && *idDelUltimo == *id;
}

// A value to keep in another map: scalars and reasonably nested values as they are.
Json copiaSegura(const Json* value) {
    // Values nested beyond the limit are replaced by null instead of being copied.
    if (!value || anidamientoMayorQue(*value, kAnidamientoMaximo)) return nullptr;
    return *value;
}

// What a row shows: each key of the chat map the row reads, with how Chat::resumen reads it.
// The row's signature is the values under these same keys, so that a key the row reads is a
// key whose change draws the row again.
struct CampoDeFila {
    const char* clave;
    void (*leer)(Chat& fila, const Json* valor);
};

// The order matters to the signature, which stores the values by position without their keys. A
// new key for the row belongs here, so that it is both read and compared.
constexpr CampoDeFila kCamposDeFila[] = {
    {"id", [](Chat& c, const Json* v) { c.id = textoOValor(v).value_or(QString()); }},
    {"name", [](Chat& c, const Json* v) { c.name = sanearUtf16(soloTexto(v).value_or(QString())); }},
    {"lastMessage", [](Chat& c, const Json* v) { c.lastMessage = sanearUtf16(soloTexto(v).value_or(QString())); }},
    {"lastMessageTime",
     [](Chat& c, const Json* v) { c.lastMessageTime = sanearUtf16(soloTexto(v).value_or(QString())); }},
    {"isGroup", [](Chat& c, const Json* v) { c.isGroup = soloBool(v).value_or(false); }},
    {"avatarUrl", [](Chat& c, const Json* v) { c.avatarUrl = soloTexto(v); }},
    {"unreadCount", [](Chat& c, const Json* v) { c.unreadCount = parteEntera(v).value_or(0); }},
    {"lastMessageAtMs", [](Chat& c, const Json* v) { c.lastMessageAtMs = parteEntera(v).value_or(0); }},
    {"isBroadcast", [](Chat& c, const Json* v) { c.isBroadcast = soloBool(v); }},
    {"isMuted", [](Chat& c, const Json* v) { c.isMuted = soloBool(v); }},
    {"pinnedAt", [](Chat& c, const Json* v) { c.pinnedAt = parteEntera(v); }},
    {"archivedAt", [](Chat& c, const Json* v) { c.archivedAt = parteEntera(v); }},
    {"markedUnread", [](Chat& c, const Json* v) { c.markedUnread = esTrue(v); }},
    {"equipoColor", [](Chat& c, const Json* v) { c.equipoColor = soloTexto(v); }},
    {"visita", [](Chat& c, const Json* v) { c.visita = esTrue(v); }},
};

}  // namespace

bool operator==(const FirmaDeFila& a, const FirmaDeFila& b) {
    // If either signature is empty, they are equal only when both are; this also keeps the next
    // line from reading through a null pointer.
    if (!a.valores_ || !b.valores_) return a.valores_ == b.valores_;
    return *a.valores_ == *b.valores_;
}

// Fills only the fields of the table and the tick; milestones and messages are not read.
Chat Chat::resumen(const Json& map) {
    Chat c;
    for (const CampoDeFila& f : kCamposDeFila) f.leer(c, campo(map, f.clave));
    c.tilde = tildeDeVistaPrevia(map);
    return c;
}

FirmaDeFila Chat::firmaDeFila(const Json& map) {
    auto valores = std::make_shared<Json>(Json::array());
    for (const CampoDeFila& f : kCamposDeFila) {
        const Json* v = campo(map, f.clave);
        // Lists and maps go in as null, the same as a missing key, so a signature holds only
        // simple values and stays small.
        valores->push_back(v && v->is_primitive() ? *v : Json(nullptr));
    }
    FirmaDeFila firma;
    firma.valores_ = std::move(valores);
    return firma;
}

// Optional values are left out when unset, and markedUnread and visita are written only when true.
// The tick is not written as a key of its own.
Json Chat::toMap() const {
    Json m = Json::object();
    m["id"] = utf8DeTexto(id);
    m["name"] = utf8DeTexto(name);
    m["isGroup"] = isGroup;
    if (avatarUrl) m["avatarUrl"] = utf8DeTexto(*avatarUrl);
    m["unreadCount"] = unreadCount;
    m["lastMessage"] = utf8DeTexto(lastMessage);
    m["lastMessageTime"] = utf8DeTexto(lastMessageTime);
    m["lastMessageAtMs"] = lastMessageAtMs;
    Json tareas = Json::array();
    for (const auto& t : milestones) tareas.push_back(t.toMap());
    m["milestones"] = std::move(tareas);
    Json mensajes = Json::array();
    for (const auto& msg : messages) mensajes.push_back(msg.toMap());
    m["messages"] = std::move(mensajes);
    if (isBroadcast) m["isBroadcast"] = *isBroadcast;
    if (isMuted) m["isMuted"] = *isMuted;
    if (pinnedAt) m["pinnedAt"] = *pinnedAt;
    if (archivedAt) m["archivedAt"] = *archivedAt;
    if (markedUnread) m["markedUnread"] = true;
    if (equipoColor) m["equipoColor"] = utf8DeTexto(*equipoColor);
    if (visita) m["visita"] = true;
    return m;
}

Json Contact::toMap() const {
    Json m = Json::object();
    m["name"] = utf8DeTexto(name);
    m["phone"] = utf8DeTexto(phone);
    m["info"] = utf8DeTexto(info);
    return m;
}

std::optional<MessageStatus> tildeDeVistaPrevia(const Json& chat) {
    return tildeDeVistaPrevia(chat, ultimoEnMemoria(chat));
}

std::optional<MessageStatus> tildeDeVistaPrevia(const Json& chat, const Json* ultimo) {
    const Json* last = comoMapa(ultimo);
    // The stored preview decides when no message is loaded, or when the map has one and the loaded
    // message is older. If the map has no lastMessageIsMine, even an older loaded message is used.
    if (!last || (presente(chat, "lastMessageIsMine") && !memoriaAlDia(chat, *last))) {
        if (!esTrue(campo(chat, "lastMessageIsMine"))) return std::nullopt;
        return estadoDeMensajeDeTexto(campo(chat, "lastMessageStatus"));
    }
    return tildeDelMensaje(*last);
}

void anotarTildeDeVistaPrevia(Json& chat) { anotarTildeDeVistaPrevia(chat, ultimoEnMemoria(chat)); }

// Writes nothing when the loaded message is missing or older than the preview, so a newer preview
// is not overwritten.
void anotarTildeDeVistaPrevia(Json& chat, const Json* ultimo) {
    const Json* last = comoMapa(ultimo);
    if (!last || !memoriaAlDia(chat, *last)) return;
    // The message may lie inside chat itself, so the tick and the id are taken from it before chat
    // is written.
    const auto tilde = tildeDelMensaje(*last);
    Json id = copiaSegura(campo(*last, "id"));
    chat["lastMessageIsMine"] = tilde.has_value();
    chat["lastMessageId"] = std::move(id);
    if (tilde) {
        chat["lastMessageStatus"] = std::string(tilde->name());
    } else {
        // Without a tick the old status has to go, or it would stay behind from an earlier
        // message.
        chat.erase("lastMessageStatus");
    }
}

// Tells whether anotarTildeDeVistaPrevia would leave the map as it is; its conditions have to
// follow the writes of that function.
bool tildeDeVistaPreviaAlDia(const Json& chat, const Json* ultimo) {
    const Json* last = comoMapa(ultimo);
    // In these cases the writer returns early, so there is nothing to bring up to date.
    if (!last || !memoriaAlDia(chat, *last)) return true;
    const auto tilde = tildeDelMensaje(*last);
    const Json* mio = campo(chat, "lastMessageIsMine");
    const Json* id = campo(chat, "lastMessageId");
    const Json* estado = campo(chat, "lastMessageStatus");
    if (!mio || *mio != Json(tilde.has_value()) || !id || *id != copiaSegura(campo(*last, "id"))) return false;
    // With no tick the status key must be absent, as the writer erases it.
    if (!tilde) return !estado;
    return estado && *estado == Json(std::string(tilde->name()));
}

bool aplicarBorradoAVistaPrevia(Json& chat, const Json& message) {
    return aplicarBorradoAVistaPrevia(chat, message, ultimoEnMemoria(chat));
}

// Returns true only if the preview changed. A deletion reaches the preview only when the message
// is at least as new as the last one shown.
bool aplicarBorradoAVistaPrevia(Json& chat, const Json& message, const Json* ultimo) {
    if (!chat.is_object() || !esTrue(campo(message, "deleted"))) return false;
    if (const auto creado = entero(message, "createdAtMs")) {
        if (*creado < entero(chat, "lastMessageAtMs").value_or(0)) return false;
    } else {
        const Json* id = campo(message, "id");
        const Json* ultimoId = campo(chat, "lastMessageId");
        // Without a creation time the id decides: it must match the newest loaded message or the
        // lastMessageId noted in the chat, which works even when no messages are loaded.
        const bool esElUltimoVisto = id && !id->is_null() && ultimoId && *ultimoId == *id;
        if (!esElUltimo(comoMapa(ultimo), message) && !esElUltimoVisto) return false;
    }
    const std::string frase = esTrue(campo(message, "isMe")) ? "Eliminaste este mensaje" : "Se eliminó este mensaje";
    // Worked out before the writes below, so applying the same deletion twice returns false the
    // second time.
    const bool yaEstaba = esTexto(campo(chat, "lastMessage"), frase) && !esTrue(campo(chat, "lastMessageIsMine"));
    chat["lastMessage"] = frase;
    // Marked as not the user's own even if they wrote it, so that the stored preview gives no tick
    // for a deleted message.
    chat["lastMessageIsMine"] = false;
    chat.erase("lastMessageStatus");
    return !yaEstaba;
}

bool aplicarEdicionAVistaPrevia(Json& chat, const Json& message) {
    return aplicarEdicionAVistaPrevia(chat, message, ultimoEnMemoria(chat));
}

// Replaces only the preview text; the tick keys and the time stay. A deleted message is refused
// even when it is also marked as edited, so the edit can't bring its text back.
bool aplicarEdicionAVistaPrevia(Json& chat, const Json& message, const Json* ultimo) {
    if (!chat.is_object() || !esTrue(campo(message, "edited")) || esTrue(campo(message, "deleted"))) return false;
    const Json* tipo = campo(message, "type");
    // A missing or null type counts as a user message; other types leave the preview alone.
    if (tipo && !tipo->is_null() && !esTexto(tipo, "user")) {
        return false;
    }
    const Json* texto = campo(message, "text");
    if (!texto || !texto->is_string()) return false;
    if (const auto creado = entero(message, "createdAtMs")) {
        // An equal time passes: editing the message created at 800 updates a preview at 800, but
        // not one at 900.
        if (*creado < entero(chat, "lastMessageAtMs").value_or(0)) return false;
    } else if (!esElUltimo(comoMapa(ultimo), message)) {
        return false;
    }
    const std::string nuevo = texto->get<std::string>();
    // The same text again is no change, so the caller gets false.
    if (esTexto(campo(chat, "lastMessage"), nuevo)) return false;
    chat["lastMessage"] = nuevo;
    return true;
}

}  // namespace tolvan
