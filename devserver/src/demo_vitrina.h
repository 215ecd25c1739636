#pragma once

namespace tolvan::devserver {

class ServerContext;

// The demo workspace made worth looking at, on top of seedDemoWorkspace: more people with
// drawn avatars, about thirty chats of every kind (direct, groups, a broadcast list,
// pinned, archived, muted, with unread counts) and, in a big group, a few hundred messages
// of every kind with their media files. Everything is generated here; nothing is
// downloaded. The ids and texts of seedDemoWorkspace stay as they are.
void seedVitrina(ServerContext& ctx);

}  // namespace tolvan::devserver
