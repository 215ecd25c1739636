#pragma once

// One member of a group (one map of the chat's "members").

#include "core/json.h"

#include <QString>

#include <optional>

namespace tolvan {

struct Member {
    QString id;
    QString name;
    bool isAdmin = false;
    bool isResponsable = false;
    std::optional<QString> avatarUrl;

    // Throws ErrorDeFormato on a value of the wrong type.
    static Member fromMap(const Json& map);
};

}  // namespace tolvan
