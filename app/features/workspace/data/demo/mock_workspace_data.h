#pragma once

// The demo workspace that the workspace controller shows when it runs without a server:
// eight contacts and three chats (a group with tasks, a poll and a system line; two direct
// chats, one with unread messages).

#include "core/json.h"

#include <vector>

namespace tolvan {

class MockWorkspaceData {
public:
    MockWorkspaceData() = delete;

    // A new list of the contact maps ("name", "phone", "info"), in display order.
    static std::vector<Json> contacts();
    // A new list of the chat maps with their messages and tasks, written afresh from the
    // demo records at every call, so that a caller may change what it gets.
    static std::vector<Json> chats();
};

}  // namespace tolvan
