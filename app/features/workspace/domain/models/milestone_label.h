#pragma once

// A custom board column of a group (one map of the chat's "labels").

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

struct MilestoneLabel {
    QString id;
    QString name;
    std::optional<QString> color;
    int64_t position = 0;

    // Throws ErrorDeFormato on a value of the wrong type.
    static MilestoneLabel fromMap(const Json& map);
};

}  // namespace tolvan
