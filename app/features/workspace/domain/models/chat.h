#pragma once

// The chat row: `Chat`, the typed view a chat list row is drawn from, with its writer for
// the demo data; the signature that tells whether a row must be drawn again; and the
// helpers that keep a chat map's last-message preview and its tick right when messages
// are deleted, edited or saved. The helpers change only the chat map they are given and
// say whether the visible preview changed; saving and notifying is the caller's.

#include "core/json.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/milestone.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

// What a chat row shows, taken as stored in the chat map; equal signatures mean the row
// looks the same. The tick is not part of it.
class FirmaDeFila {
public:
    friend bool operator==(const FirmaDeFila& a, const FirmaDeFila& b);

private:
    friend class Chat;
    // The values under every key Chat::resumen reads (one table holds both), as stored; a
    // list or map reads as null.
    JsonCompartido valores_;
};

class Chat {
public:
    QString id;
    QString name;
    bool isGroup = false;
    std::optional<QString> avatarUrl;
    int64_t unreadCount = 0;
    QString lastMessage;
    QString lastMessageTime;
    int64_t lastMessageAtMs = 0;
    // The tick beside an own last message.
    std::optional<MessageStatus> tilde;
    std::vector<Milestone> milestones;
    std::vector<Message> messages;
    std::optional<bool> isBroadcast;
    std::optional<bool> isMuted;
    std::optional<int64_t> pinnedAt;
    std::optional<int64_t> archivedAt;
    bool markedUnread = false;
    std::optional<QString> equipoColor;
    bool visita = false;

    // The row view of a chat map, with no tasks and no messages. A value of the wrong
    // kind under a key reads as if the key were missing.
    static Chat resumen(const Json& map);
    static FirmaDeFila firmaDeFila(const Json& map);
    Json toMap() const;
};

// A contact of the demo data.
struct Contact {
    QString name;
    QString phone;
    QString info;

    Json toMap() const;
};

// The functions below read the newest loaded message of the chat: the last one of the map's
// own "messages" list, or, in the forms with `ultimo`, that message (nullptr: none loaded),
// for a chat map whose messages are held elsewhere.

// The tick to show beside the chat's preview: the delivery state of its last message when
// that message is the user's own, else nothing.
std::optional<MessageStatus> tildeDeVistaPrevia(const Json& chat);
std::optional<MessageStatus> tildeDeVistaPrevia(const Json& chat, const Json* ultimo);
// Brings "lastMessageIsMine", "lastMessageId" and "lastMessageStatus" up to date from the
// newest loaded message (when the loaded messages are as new as the preview).
void anotarTildeDeVistaPrevia(Json& chat);
void anotarTildeDeVistaPrevia(Json& chat, const Json* ultimo);
// Whether anotarTildeDeVistaPrevia would leave the chat as it is.
bool tildeDeVistaPreviaAlDia(const Json& chat, const Json* ultimo);
// On a deleted message: replaces the preview when it was the last one. True when the row
// changed.
bool aplicarBorradoAVistaPrevia(Json& chat, const Json& message);
bool aplicarBorradoAVistaPrevia(Json& chat, const Json& message, const Json* ultimo);
// On an edited text message: writes the new text into the preview when it is the last one.
// True when it changed.
bool aplicarEdicionAVistaPrevia(Json& chat, const Json& message);
bool aplicarEdicionAVistaPrevia(Json& chat, const Json& message, const Json* ultimo);

}  // namespace tolvan
