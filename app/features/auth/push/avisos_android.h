#pragma once

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

class Preferences;

// One line of a chat's phone notification, stored with short keys.
struct LineaDeAviso {
    QString r;       // author's display name
    QString t;       // text
    int64_t ts = 0;  // ms since the epoch
    bool m = false;  // the user's own line
    QString id;      // message id
    QString u;       // author's user id
    QString f;       // author's photo path

    // Only the keys that carry something: m only when own, id/u/f only when not empty.
    Json toJson() const;
    // None when `t` is not text.
    static std::optional<LineaDeAviso> fromJson(const Json& value);
    // "u|f" when both are present, else empty.
    QString claveDeFoto() const;
    bool operator==(const LineaDeAviso&) const = default;
};

// An action on a shown notification: its id, the text typed for a reply, and the payload.
struct RespuestaDeAviso {
    QString accion;
    QString texto;
    QString payload;
};

// Phone notifications of chats, one per chat with its last lines. The desktop shows its
// own notifications elsewhere; here it only keeps the shared helpers, and removing or
// trimming a notification does nothing.
class AvisosAndroid {
public:
    static constexpr int kMaxLineas = 7;

    // Handles an action on a notification: a tap opens the chat (and message).
    static void atenderRespuesta(const RespuestaDeAviso& respuesta);
    // (chat id, message id) of a decoded payload; none without a chat id.
    static std::optional<std::pair<QString, std::optional<QString>>> destinoDelAviso(const Json& payload);
    // The payload of a notification as JSON text.
    static QString payloadDeAviso(const QString& chatId, const QString& titulo, bool grupo, const QString& messageId);
    // A payload text decoded to a JSON object, or none.
    static std::optional<Json> _datos(const QString& payload);

    // Removes a chat's notification; nothing on the desktop.
    static void borrar(const QString& chatId);
    // Removes a deleted message from a chat's notification; nothing on the desktop.
    static void alEliminarse(const QString& chatId, const QString& messageId);

    // The lines with one more at the end, keeping the last seven.
    static std::vector<LineaDeAviso> sumarLinea(std::vector<LineaDeAviso> lineas, LineaDeAviso linea);
    // The stored lines of a chat ("tolvan_aviso_" + chat id); none when missing or unreadable.
    static std::vector<LineaDeAviso> leerLineas(Preferences& prefs, const QString& chatId);
    static void guardarLineas(Preferences& prefs, const QString& chatId, const std::vector<LineaDeAviso>& lineas);

    // Stable positive notification id of a chat (FNV-1a over UTF-16, kept to 31 bits).
    static int32_t idDeAviso(const QString& chatId);
};

}  // namespace tolvan
