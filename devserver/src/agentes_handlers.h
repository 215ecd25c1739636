/*
 * Declares the request handlers for assistants' access grants, their chats, codes and connection
 * requests, and the OAuth metadata. They share one signature, with the server context and the
 * request going in and a Reply coming out, which is the shape a Route entry points to.
 */
#pragma once

// Handlers of the AI-agents family (agentes_handlers.cpp).

#include "route_table.h"

namespace tolvan::devserver::handlers {

Reply listAgents(ServerContext& ctx, const Request& request);
Reply createAgent(ServerContext& ctx, const Request& request);
Reply rotateAgentLink(ServerContext& ctx, const Request& request);
Reply revokeAgent(ServerContext& ctx, const Request& request);
Reply patchAgent(ServerContext& ctx, const Request& request);
Reply agentChats(ServerContext& ctx, const Request& request);
Reply saveAgentChats(ServerContext& ctx, const Request& request);
Reply redeemAgentCode(ServerContext& ctx, const Request& request);
Reply agentRequest(ServerContext& ctx, const Request& request);
Reply approveAgent(ServerContext& ctx, const Request& request);
Reply rejectAgent(ServerContext& ctx, const Request& request);
Reply oauthMetadata(ServerContext& ctx, const Request& request);

}  // namespace tolvan::devserver::handlers
