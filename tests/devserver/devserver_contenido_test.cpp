// tolvan-devserver's event attendance: a new event takes answers with every other member
// pending, an answer moves the member out of "pending" with the counts following, and a
// withdrawn answer puts them back; a forwarded copy starts without attendance. A shared
// contact travels as the person's id and is stored as their card.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

std::vector<std::string> ids(const Json& people) {
    std::vector<std::string> r;
    for (const auto& p : people) r.push_back(p.value("userId", ""));
    return r;
}

class devserverContenido : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        demo = server.signInDemo();
        peer = server.signIn(DevServer::kPeerInvitation);
        ASSERT_TRUE(socketDemo.open(server.wsUrl(demo.token)));
        ASSERT_TRUE(socketPeer.open(server.wsUrl(peer.token)));
    }
    // Sends an event to chat "1" as the demo user; the copy the peer receives.
    Json enviarEvento(bool reenviado) {
        Json payload = {{"type", "event"},
                        {"text", "Evento: Asado"},
                        {"event", {{"title", "Asado"}, {"startsAt", 1'900'000'000'000LL}, {"allDay", false}}}};
        if (reenviado) payload["forwarded"] = true;
        socketDemo.send({{"type", "message.send"}, {"chatId", "1"}, {"clientTempId", "t1"}, {"payload", payload}});
        return socketPeer.nextOfType("message.new");
    }
    Json responder(const std::string& id, const Json& respuesta, const QString& token) {
        const auto r = server.post(QString::fromStdString("/api/chats/1/messages/" + id + "/event/rsvp"),
                                   Json{{"response", respuesta}}, token);
        EXPECT_EQ(r.status, 200);
        return r.json()["event"]["attendance"];
    }

    DevServer server;
    DevServer::Session demo;
    DevServer::Session peer;
    DevServerPeer socketDemo;
    DevServerPeer socketPeer;
};

TEST_F(devserverContenido, UnEventoNuevoEsperaLasRespuestasDeLosDemas) {
    const Json f = enviarEvento(false);
    ASSERT_FALSE(f.is_null());
    const Json a = f["payload"]["event"]["attendance"];
    ASSERT_TRUE(a.is_object()) << f.dump();
    EXPECT_TRUE(a["going"].empty());
    const auto pendientes = ids(a["pending"]);
    EXPECT_EQ(std::count(pendientes.begin(), pendientes.end(), DevServer::kDemoUserId), 0) << "not its creator";
    EXPECT_EQ(std::count(pendientes.begin(), pendientes.end(), peer.userId.toStdString()), 1);
    EXPECT_EQ(a["counts"]["pending"], pendientes.size());
    EXPECT_TRUE(a["mine"].is_null());

    const std::string id = f["payload"]["id"];
    Json r = responder(id, "maybe", peer.token);
    EXPECT_EQ(ids(r["maybe"]), std::vector<std::string>{peer.userId.toStdString()});
    EXPECT_EQ(r["counts"]["pending"], pendientes.size() - 1);
    EXPECT_EQ(r["counts"]["maybe"], 1);
    EXPECT_EQ(r["mine"], "maybe");
    // The creator hears it live.
    const Json visto = socketDemo.nextOfType("message.updated");
    ASSERT_FALSE(visto.is_null());
    EXPECT_EQ(visto["payload"]["event"]["attendance"]["counts"]["maybe"], 1);

    r = responder(id, nullptr, peer.token);
    EXPECT_TRUE(r["maybe"].empty());
    EXPECT_EQ(r["counts"]["pending"], pendientes.size()) << "a withdrawn answer is pending again";
}

TEST_F(devserverContenido, UnEventoReenviadoNoTraeAsistencia) {
    const Json f = enviarEvento(true);
    ASSERT_FALSE(f.is_null());
    EXPECT_FALSE(f["payload"]["event"].contains("attendance")) << f.dump();
}

// The client sends only the person's id (the card's other fields are the server's to give):
// everyone, the sender included, gets the card with the person's name and user name.
TEST_F(devserverContenido, UnContactoCompartidoLlegaConLaTarjetaDeLaPersona) {
    socketDemo.send({{"type", "message.send"},
                     {"chatId", "1"},
                     {"clientTempId", "t-contacto"},
                     {"payload",
                      {{"type", "contact"},
                       {"text", "Contacto: Contacto H."},
                       {"contact", {{"userId", DevServer::kPeerUserId}}}}}});
    for (DevServerPeer* socket : {&socketDemo, &socketPeer}) {
        const Json nuevo = socket->nextOfType("message.new");
        ASSERT_TRUE(nuevo.is_object());
        const Json tarjeta = nuevo["payload"]["contact"];
        EXPECT_EQ(tarjeta.value("userId", ""), DevServer::kPeerUserId);
        EXPECT_EQ(tarjeta.value("name", ""), "Contacto H.");
        EXPECT_EQ(tarjeta.value("username", ""), "contacto_h");
    }
    // An id nobody has is refused, as the server refuses content it cannot show.
    socketDemo.send(
        {{"type", "message.send"},
         {"chatId", "1"},
         {"clientTempId", "t-nadie"},
         {"payload", {{"type", "contact"}, {"text", "Contacto: Nadie"}, {"contact", {{"userId", "u-nadie"}}}}}});
    const Json rechazo = socketDemo.nextOfType("message.rejected");
    ASSERT_TRUE(rechazo.is_object());
    EXPECT_EQ(rechazo.value("clientTempId", ""), "t-nadie");
}

}  // namespace
}  // namespace tolvan::test
