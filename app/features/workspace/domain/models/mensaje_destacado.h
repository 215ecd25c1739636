#pragma once

// One entry of the signed-in user's starred messages across all chats, with the preview,
// author and date that the starred-messages panel shows.

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tolvan {

struct MensajeDestacado {
    QString messageId;
    QString chatId;
    QString chatName;
    bool isGroup = false;
    std::optional<int64_t> starredAt;

    // Nothing unless the value is a map whose "messageId" and "chatId" are texts; throws
    // ErrorDeFormato on a non-number "starredAt" or message "createdAtMs".
    static std::optional<MensajeDestacado> fromMap(const Json& value);

    QString vistaPrevia() const { return vistaPreviaDe(message()); }
    // The one-line preview of a starred message.
    static QString vistaPreviaDe(const Json& message);
    // "Vos", the message's author, or "Alguien".
    QString autor() const;
    // The message's time, else when it was starred.
    std::optional<int64_t> fechaMs() const;

    // The message map, or {"id": messageId} when the entry has none.
    const Json& message() const { return *message_; }

private:
    std::shared_ptr<const Json> message_;
};

}  // namespace tolvan
