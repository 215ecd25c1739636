#pragma once

// Typed views of the access links through which outside endpoints and the members'
// assistants take part in a chat: one link as the link endpoints send it, and the answer of
// the user's own links (the redeemed ones and the claims still waiting). The readers never
// fail: a value of the wrong kind counts as not given, so one odd field never hides a list.

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

struct EnlaceDeAcceso {
    std::optional<QString> id;     // text only
    std::optional<QString> label;  // as given, possibly empty
    QString status;                // "active" while open
    bool online = false;           // only the boolean true
    std::optional<int64_t> lastSeenAt;
    std::optional<QString> closedReason;  // "revoked", "expelled", "chat_deleted", "deleted_local"
    bool huerfano = false;
    int64_t movimientos = 0;
    std::optional<QString> chatName;
    QString tipo;                        // "asistente" for a member's personal assistant
    std::optional<QString> duenoNombre;  // the `name` of the `owner` map
    bool mine = false;
    bool puedoSacar = false;
    std::optional<QString> claimUrl;

    static EnlaceDeAcceso fromMap(const Json& map);
    // The map's elements that are objects, read in order.
    static std::vector<EnlaceDeAcceso> deLista(const JsonList& lista);

    bool activo() const { return status == QLatin1String("active"); }
    bool asistente() const { return tipo == QLatin1String("asistente"); }
    bool operator==(const EnlaceDeAcceso&) const = default;
};

// A claim the user minted that nobody redeemed yet.
struct ReclamoPendiente {
    QString label;
    std::optional<QString> chatName;
    QString token;

    bool operator==(const ReclamoPendiente&) const = default;
};

// The answer of the user's own links: an absent or malformed list counts as empty.
struct MisEnlaces {
    std::vector<ReclamoPendiente> pendientes;
    std::vector<EnlaceDeAcceso> links;

    static MisEnlaces fromMap(const Json& map);
    bool operator==(const MisEnlaces&) const = default;
};

}  // namespace tolvan
