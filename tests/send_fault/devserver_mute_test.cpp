// The dev server's muted sockets: what they send is handled and reaches the other members,
// but nothing comes back to them until they are released.
#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

TEST(SocketsEnSilencio, SendIsStoredAndRelayedButNotConfirmedUntilReleased) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto demo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    DevServerPeer yo, companero;
    ASSERT_TRUE(yo.open(server.wsUrl(demo.token)));
    ASSERT_TRUE(companero.open(server.wsUrl(otro.token)));
    // The companion's coming online reached the first socket before the mute.
    ASSERT_EQ(yo.nextOfType("presence").value("type", ""), "presence");

    ASSERT_EQ(server.muteSockets().status, 200);
    DevServerPeer despues;  // opened after the mute: not muted
    ASSERT_TRUE(despues.open(server.wsUrl(demo.token)));
    yo.send(
        {{"type", "message.send"}, {"chatId", "3"}, {"clientTempId", "t-1"}, {"payload", {{"text", "en silencio"}}}});
    // Fresh sockets are not muted, so the sender's other device sees the message...
    const Json otraCopia = despues.nextOfType("message.new");
    ASSERT_TRUE(otraCopia.is_object());
    EXPECT_EQ(otraCopia["payload"].value("text", ""), "en silencio");
    // ...the muted ones get nothing, not even a pong.
    yo.send({{"type", "ping"}});
    EXPECT_TRUE(yo.next(300).is_null());
    EXPECT_TRUE(companero.next(100).is_null());
    const auto r = server.get(QStringLiteral("/api/chats/3/messages?limit=1"), demo.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json().at(0).value("text", ""), "en silencio");

    ASSERT_EQ(server.releaseSockets().status, 200);
    yo.send({{"type", "ping"}});
    EXPECT_EQ(yo.nextOfType("pong").value("type", ""), "pong");
}

}  // namespace
}  // namespace tolvan::test
