#pragma once

// Handlers of the companion programs' link endpoints (puente_handlers.cpp): a link posts
// typing signals and messages into its chat and acknowledges what it read, with the link's
// own bearer credential instead of a device token.

#include "route_table.h"

namespace tolvan::devserver::handlers {

Reply linkTyping(ServerContext& ctx, const Request& request);
Reply linkSendMessage(ServerContext& ctx, const Request& request);
Reply linkRead(ServerContext& ctx, const Request& request);
// Test control: {"linkId"} → {"credential"}: issues a new credential for a link (what the
// companion would get when it claims the link).
Reply controlLinkCredential(ServerContext& ctx, const Request& request);

}  // namespace tolvan::devserver::handlers
