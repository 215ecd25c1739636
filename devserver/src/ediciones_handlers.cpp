// Task edits: removing a subtask, and the live "milestone.updated" frame that tells the other
// members of a group that one of its tasks changed.

#include "handlers.h"
#include "server_context.h"
#include "socket_hub.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver::handlers {

using namespace support;

// Looks the task up again by id, so call it after the edit is complete: members receive whatever
// is stored at that moment. Nothing is sent when the task or its chat is not found.
void pushTaskUpdate(ServerContext& ctx, const Request& request, const std::string& taskId) {
    WorkspaceState::ChatRecord* chat = nullptr;
    const Json* task = findTask(ctx, request, taskId, &chat);
    if (!task || !chat) return;
    const Json frame = {
        {"type", "milestone.updated"}, {"chatId", (*chat->map).value("id", std::string())}, {"payload", *task}};
    for (const auto& member : chat->memberIds)
        if (member != request.userId) ctx.sockets.push(frame, member);
}

// Searches only the chats of the requesting user, so a subtask elsewhere gives the same 404 as one
// that does not exist. The first task that loses an item ends the search.
static Reply deleteChecklistItem(ServerContext& ctx, const Request& request) {
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        Json* tasks = listIn(*chat->map, "milestones");
        if (!tasks) continue;
        for (auto& task : *tasks) {
            auto* list = listIn(task, "checklist");
            if (!list) continue;
            const auto before = list->size();
            list->erase(std::remove_if(list->begin(), list->end(),
                                       [&](const Json& item) {
                                           return item.value("id", std::string()) == request.param("itemId");
                                       }),
                        list->end());
            // An unchanged size means the item was not in this task.
            if (list->size() == before) continue;
            // Progress is the share of remaining items that are done: with 1 done of 3, removing
            // an undone one gives 1/2 = 0.5. An emptied list would divide by zero, so progress
            // keeps its value.
            if (!list->empty()) {
                int done = 0;
                for (const auto& item : *list) done += item.value("isDone", false) ? 1 : 0;
                task["progress"] = double(done) / double(list->size());
            }
            const Json copy = task;
            pushTaskUpdate(ctx, request, copy.value("id", std::string()));
            return Reply::json(200, copy);
        }
    }
    return Reply::error(404, QStringLiteral("Esa subtarea no existe."));
}

// Deleting a subtask.
const Route kRutasDeEdiciones[] = {
    {"DELETE", "/api/checklist/<itemId>", Access::Device, &deleteChecklistItem},
};

std::span<const Route> rutasDeEdiciones() { return kRutasDeEdiciones; }

}  // namespace tolvan::devserver::handlers
