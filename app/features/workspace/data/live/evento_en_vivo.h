#pragma once

#include "core/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

// One frame of the live socket, decoded: its type, the chat and temporary id it names and
// its payload. The whole decoded frame is shared, so an event is cheap to copy.
class EventoEnVivo {
public:
    // The frame's event, or nothing when the text is not a JSON object or its type is present
    // but not a text.
    static std::optional<EventoEnVivo> decodificar(std::string_view texto);

    // False when the chat id or the temporary id is present but not a text: such a frame is
    // counted as a change of the server when its type is one, and otherwise dropped.
    bool envolturaCompleta() const { return envolturaCompleta_; }

    // "" when the frame has no type.
    const std::string& tipo() const { return tipo_; }
    const std::optional<QString>& chatId() const { return chatId_; }
    const std::optional<QString>& clientTempId() const { return clientTempId_; }
    // The payload, or a null value when the frame has none.
    const Json& payload() const;
    bool payloadEsObjeto() const;

private:
    EventoEnVivo() = default;

    std::shared_ptr<const Json> sobre_;
    std::string tipo_;
    std::optional<QString> chatId_;
    std::optional<QString> clientTempId_;
    bool envolturaCompleta_ = true;
};

}  // namespace tolvan
