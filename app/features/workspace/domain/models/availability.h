#pragma once

// Availability: the options a person can choose (fixed and the user's own) and one
// person's chosen option. The readers throw ErrorDeFormato on a missing or mistyped
// required value.

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

struct AvailabilityOption {
    QString id;
    QString name;
    QString color;  // "#RRGGBB"
    bool custom = false;
    std::optional<int64_t> updatedAt;

    static AvailabilityOption fromJson(const Json& map);
    // The option shown for an online person who never chose one.
    static const AvailabilityOption& available();

    // 0xFFRRGGBB when the colour is "#" and six hexadecimal digits; nothing otherwise.
    std::optional<uint32_t> argb() const;
    // "offline" without "updatedAt": the person never chose.
    bool isUnset() const;
    AvailabilityOption shownWhen(std::optional<bool> online) const;
};

struct AvailabilityPerson {
    QString userId;
    QString name;
    std::optional<QString> avatarUrl;
    bool isSelf = false;
    AvailabilityOption availability;
    std::optional<bool> online;  // unknown unless a boolean was sent

    static AvailabilityPerson fromJson(const Json& map);
};

}  // namespace tolvan
