#pragma once

// The message pinned at the top of a chat for a chosen term (the chat map's
// "pinnedMessage"), and the terms a pin can have.

#include "core/json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace tolvan {

class PlazoDeFijado {
public:
    enum Value { horas24, dias7, dias30 };

    constexpr PlazoDeFijado(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // In the order the pin dialog offers them.
    static const std::array<PlazoDeFijado, 3>& values();

    QString valor() const;  // sent to the server: "24h", "7d", "30d"
    int64_t duracionMs() const;
    QString etiqueta() const;  // "24 horas", "7 días", "30 días"
    QString toString() const;  // "PlazoDeFijado.dias7"

private:
    Value value_;
};

struct MensajeFijado {
    QString messageId;
    QString text;
    int64_t expiresAt = 0;
    std::optional<QString> type;
    std::optional<QString> sender;
    std::optional<QString> pinnedBy;
    std::optional<int64_t> pinnedAt;

    // Nothing unless the value is a map with a non-empty text "messageId" and a number
    // "expiresAt"; throws ErrorDeFormato on a mistyped optional value.
    static std::optional<MensajeFijado> fromMap(const Json& value);
    Json toMap() const;

    // True while `ahoraMs` is before the end of the pin.
    bool vigente(int64_t ahoraMs) const { return ahoraMs < expiresAt; }
};

}  // namespace tolvan
