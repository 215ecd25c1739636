// tolvan-devserver's link endpoints for companion programs: the link's own credential is
// checked, and what it posts reaches the members of its chat live.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Checks a link from both ends against a real server that each test starts for itself. SetUp signs
// in the demo user, creates a link, assigns it to the first chat, fetches its credential and opens
// the demo user's socket, each step using what the earlier ones returned. The tests then post with
// that credential and read the effect from status codes, socket frames and the owner's list of
// links. Members are destroyed in reverse order, so the socket goes before the server.
class devserverPuente : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        demo = server.signInDemo();
        // at() throws on an empty list or a missing key, so a bad answer ends the setup here
        // instead of handing an empty id to the calls below.
        chatId = server.get("/api/chats", demo.token).json().at(0).at("id").get<std::string>();
        linkId = server.post("/api/links", Json{{"label", "Asistente"}}, demo.token).json().at("id").get<std::string>();
        const QString ruta = QStringLiteral("/api/links/") + QString::fromStdString(linkId);
        ASSERT_EQ(server.post(ruta + QStringLiteral("/reasignar"), Json{{"chatId", chatId}}, demo.token).status, 200);
        // This is a control call and needs --test, which Options::testMode turns on by default.
        credencial = QString::fromStdString(server.post("/__control/links/credencial", Json{{"linkId", linkId}})
                                                .json()
                                                .at("credential")
                                                .get<std::string>());
        ASSERT_TRUE(socket.open(server.wsUrl(demo.token)));
    }

    DevServer server;
    DevServer::Session demo;
    std::string chatId, linkId;
    QString credencial;
    DevServerPeer socket;
};

TEST_F(devserverPuente, CredencialesQueNoSirven) {
    const Json cuerpo{{"text", "hola"}};
    EXPECT_EQ(server.post("/api/links/messages", cuerpo).status, 401);
    EXPECT_EQ(server.post("/api/links/messages", cuerpo, QStringLiteral("otra")).status, 401);
    // A device token is not a link's credential.
    EXPECT_EQ(server.post("/api/links/messages", cuerpo, demo.token).status, 401);
    // A revoked link's credential stops working.
    ASSERT_EQ(
        server.request("DELETE", QStringLiteral("/api/links/") + QString::fromStdString(linkId), {}, demo.token).status,
        200);
    EXPECT_EQ(server.post("/api/links/typing", Json{{"isTyping", true}}, credencial).status, 401);
}

TEST_F(devserverPuente, MensajeEscribiendoYLeido) {
    // The credential is valid here, so the 400 is about the empty text and not about who sends it.
    EXPECT_EQ(server.post("/api/links/messages", Json{{"text", ""}}, credencial).status, 400);

    ASSERT_EQ(server.post("/api/links/typing", Json{{"isTyping", true}}, credencial).status, 200);
    const Json escribiendo = socket.nextOfType("typing");
    EXPECT_EQ(escribiendo.at("chatId"), chatId);
    EXPECT_EQ(escribiendo.at("payload").at("isTyping"), true);
    EXPECT_EQ(escribiendo.at("payload").at("name"), "Asistente");

    const auto r = server.post("/api/links/messages", Json{{"text", "hola"}, {"replyToId", "m9"}}, credencial);
    ASSERT_EQ(r.status, 200);
    const Json nuevo = socket.nextOfType("message.new");
    EXPECT_EQ(nuevo.at("chatId"), chatId);
    EXPECT_EQ(nuevo.at("payload").at("text"), "hola");
    EXPECT_EQ(nuevo.at("payload").at("isExternal"), true);
    EXPECT_EQ(nuevo.at("payload").at("sender"), "Asistente");
    EXPECT_EQ(nuevo.at("payload").at("replyToId"), "m9");

    EXPECT_EQ(server.request("POST", "/api/links/read", {}, credencial).status, 200);
    // SetUp created one link, so one is expected; the size is asserted before at(0) is used.
    const Json mios = server.get("/api/links/mine", demo.token).json().at("links");
    ASSERT_EQ(mios.size(), 1u);
    EXPECT_TRUE(mios.at(0).at("leidoHasta").is_number());
}

}  // namespace
}  // namespace tolvan::test
