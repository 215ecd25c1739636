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

namespace handlers {

// POST /api/devices/link/start {"kind"} -> {"pairingToken", "waitSecret", "expiresAt"}
Reply startPairing(ServerContext& ctx, const Request& request);
// POST /api/devices/link/confirm {"pairingToken"}: the signed-in device approves.
Reply confirmPairing(ServerContext& ctx, const Request& request);
// POST /api/invite/<code>/claim: stores a new member's profile, then claims.
Reply claimInviteWithProfile(ServerContext& ctx, const Request& request);

// Control: {"code", "displayName"?}: an invitation for a person who is not a member yet.
Reply controlAddInvitation(ServerContext& ctx, const Request& request);
// Control: {"pairingToken", "userId"?}: approves a pairing as that member's phone
// (the demo user by default).
Reply controlConfirmPairing(ServerContext& ctx, const Request& request);
// Control: {"pairingToken", "text"}: sends a raw text frame (or each of a list of them,
// back to back) to the pairing's sockets.
Reply controlPairingFrame(ServerContext& ctx, const Request& request);
// Control: {"expiresInMs": n or null}: lifetime of later pairings; null leaves
// "expiresAt" out of the answer.
Reply controlPairingSettings(ServerContext& ctx, const Request& request);

}  // namespace handlers
}  // namespace tolvan::devserver
