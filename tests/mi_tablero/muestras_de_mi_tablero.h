#pragma once

// A task of the user's for My board's look programs: in a group "g1" shown as `chat`,
// assigned to "yo", with any further fields of `extra`.

#include "core/json.h"
#include "features/workspace/domain/models/mobile_task.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {

inline MobileTask tareaDeMuestra(const char* id, const char* titulo, TaskWorkflow estado, const char* chat,
                                 Json extra = {}) {
    Json t{{"id", id},
           {"title", titulo},
           {"chatId", "g1"},
           {"chatName", chat},
           {"workflowState", estado.name().toStdString()},
           {"assigneeIds", Json::array({"yo"})}};
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it) t[it.key()] = it.value();
    return MobileTask::fromJson(t);
}

}  // namespace tolvan::test
