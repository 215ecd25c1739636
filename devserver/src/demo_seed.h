#pragma once

namespace tolvan::devserver {

class ServerContext;

// The invitation code that signs in as the demo user, again and again.
inline constexpr char kDemoInvitationCode[] = "DEMO-2026";
inline constexpr char kDemoUserId[] = "u-demo";
// Signs in as Contacto H., a member of the demo group and of a direct chat with the demo
// user: a second person for trying conversations.
inline constexpr char kPeerInvitationCode[] = "DEMO-2026-H";
inline constexpr char kPeerUserId[] = "u-contacto-h";

// Fills an empty server with the demo workspace: people, direct chats, a self chat, a
// group with tasks and labels, messages of every kind (with their media files written to
// the uploads folder) and the demo invitation.
void seedDemoWorkspace(ServerContext& ctx);

// Only the people and the demo invitation: a workspace without chats.
void seedPeopleOnly(ServerContext& ctx);

}  // namespace tolvan::devserver
