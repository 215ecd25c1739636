#pragma once

// Device linking (pairings, their waiting sockets) and the activation of new members.

#include "route_table.h"

#include <memory>

class QWebSocket;

namespace tolvan::devserver {

class ServerContext;

// Takes a socket on /ws whose query carries `pairing` (with `secret`); false, leaving the
// socket untouched, for any other socket.
bool adoptPairingSocket(ServerContext& ctx, std::unique_ptr<QWebSocket>& socket);

}  // namespace tolvan::devserver
