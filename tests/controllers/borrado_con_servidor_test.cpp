// Editing, deleting and forwarding through workspace controllers signed in to
// tolvan-devserver on loopback (real REST client, WebSocket client and SQLite cache): a
// second person's controller sees the first one's edit and deletion through the live
// events, a bulk delete keeps four requests in flight at most, and forwarded polls and
// events reach the server as fresh ones.

#include "con_servidor.h"
#include "devserver/devserver_peer.h"
#include "features/workspace/presentation/controllers/mensajes/resultado_de_borrado.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

const char* const kRutaDeBorrado = "DELETE /api/chats/<chatId>/messages/<messageId>";

class BorradoConServidor : public ConServidorDePrueba {
protected:
    static void conectar(WorkspaceController& w) {
        runTask(w.loadFromBackend());
        ASSERT_TRUE(w.chatsCargados());
        ASSERT_TRUE(waitUntil([&] { return w.conectado(); }, 5000));
    }

    // Sends into a chat from the demo user's own socket (before the controllers load) and
    // returns the stored message's id.
    std::string mandar(const std::string& chatId, const Json& payload) {
        if (!socket_) {
            socket_ = std::make_unique<DevServerPeer>();
            EXPECT_TRUE(socket_->open(server.wsUrl(session.token)));
        }
        socket_->send(Json{{"type", "message.send"},
                           {"chatId", chatId},
                           {"clientTempId", "t-" + std::to_string(++enviados_)},
                           {"payload", payload}});
        const Json eco = socket_->nextOfType("message.new");
        EXPECT_TRUE(eco.is_object()) << "el servidor no guardó " << payload.dump();
        return eco.is_object() ? eco["payload"].value("id", "") : std::string();
    }
    std::string mandarTexto(const std::string& texto) { return mandar("1", Json{{"type", "user"}, {"text", texto}}); }

    // The loaded message of a controller with that id, or nothing.
    static std::optional<Json> mensaje(WorkspaceController& w, const char* chatId, const std::string& id) {
        const CronologiaDelChat* lista = w.mensajesDe(QString::fromUtf8(chatId));
        if (!lista) return std::nullopt;
        for (const auto& m : lista->comoLista())
            if (m.value("id", "") == id) return m;
        return std::nullopt;
    }
    // The chat's preview text in a controller's chat list.
    static std::string vistaPrevia(const WorkspaceController& w, const char* chatId) {
        for (const auto& ch : w.chats())
            if (ch.value("id", "") == chatId) return ch.value("lastMessage", "");
        return {};
    }

    // The chat's messages as the server gives them to the demo user.
    Json enElServidor(const std::string& chatId) {
        const auto r =
            server.get(QString::fromStdString("/api/chats/" + chatId + "/messages?limit=200"), session.token);
        EXPECT_EQ(r.status, 200);
        return r.status == 200 ? r.json() : Json::array();
    }

    std::unique_ptr<DevServerPeer> socket_;
    int enviados_ = 0;
};

TEST_F(BorradoConServidor, SecondClientSeesTheEditAndTheDeletionThroughLiveEvents) {
    const std::string editado = mandarTexto("primera versión");
    const std::string borrado = mandarTexto("esto se va");
    ASSERT_FALSE(editado.empty());
    ASSERT_FALSE(borrado.empty());

    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    runTask(c->loadMessages("1"));
    c->openChat("1");
    OtroCliente b(server.signIn(DevServer::kPeerInvitation));
    conectar(*b.c);
    runTask(b.c->loadMessages("1"));
    ASSERT_EQ(mensaje(*b.c, "1", editado).value_or(Json())["text"], "primera versión");
    ASSERT_EQ(mensaje(*b.c, "1", borrado).value_or(Json())["text"], "esto se va");
    ASSERT_EQ(vistaPrevia(*b.c, "1"), "esto se va");

    EXPECT_EQ(runTask(c->editMessage(QString::fromStdString(editado), "segunda versión")), std::nullopt);
    EXPECT_EQ(runTask(c->deleteMessage(QString::fromStdString(borrado), true)), std::nullopt);

    ASSERT_TRUE(waitUntil(
        [&] {
            const auto e = mensaje(*b.c, "1", editado);
            const auto d = mensaje(*b.c, "1", borrado);
            return e && d && e->value("text", "") == "segunda versión" && d->value("deleted", false);
        },
        5000));
    const Json e = *mensaje(*b.c, "1", editado);
    EXPECT_EQ(e["edited"], true);
    EXPECT_EQ(e["isMe"], false);
    const Json d = *mensaje(*b.c, "1", borrado);
    EXPECT_EQ(d["text"], "");
    EXPECT_EQ(d["type"], "user");
    // The deleted text is gone from the chat list too.
    EXPECT_NE(vistaPrevia(*b.c, "1"), "esto se va");
    // B's cache holds the changes, so that the next start shows them before the server answers.
    bool tumbaGuardada = false, edicionGuardada = false;
    for (const auto& m : runTask(b.almacen->loadMessages("1", 200))) {
        tumbaGuardada = tumbaGuardada || (m.value("id", "") == borrado && m.value("deleted", false));
        edicionGuardada = edicionGuardada || (m.value("id", "") == editado && m.value("text", "") == "segunda versión");
    }
    EXPECT_TRUE(tumbaGuardada);
    EXPECT_TRUE(edicionGuardada);
}

TEST_F(BorradoConServidor, MessageDeletedForMeDoesNotComeBackOnTheNextStart) {
    const std::string id = mandarTexto("no lo quiero ver");
    ASSERT_FALSE(id.empty());
    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    runTask(c->loadMessages("1"));
    c->openChat("1");
    ASSERT_TRUE(mensaje(*c, "1", id));
    EXPECT_EQ(runTask(c->deleteMessage(QString::fromStdString(id), false)), std::nullopt);
    EXPECT_FALSE(mensaje(*c, "1", id));

    // A new start on the same cache asks the server for the chat again.
    c->dispose();
    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    runTask(c->loadMessages("1"));
    ASSERT_TRUE(c->mensajesDe("1") && !c->mensajesDe("1")->comoLista().empty());
    EXPECT_FALSE(mensaje(*c, "1", id));
    // The other members still have it.
    OtroCliente b(server.signIn(DevServer::kPeerInvitation));
    conectar(*b.c);
    runTask(b.c->loadMessages("1"));
    EXPECT_TRUE(mensaje(*b.c, "1", id));
}

// The fault: an edit the server accepted was kept in memory only, so a restart showed the
// old text. The socket is muted so that the server's echo cannot store it instead.
TEST_F(BorradoConServidor, AnAcceptedEditIsStoredAndSurvivesARestart) {
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(mandarTexto("versión vieja " + std::to_string(i)));
    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    runTask(c->loadMessages("1"));
    c->openChat("1");
    ASSERT_EQ(server.muteSockets().status, 200);
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(runTask(c->editMessage(QString::fromStdString(ids[i]), "versión nueva " + QString::number(i))),
                  std::nullopt);

    std::map<std::string, std::string> guardados;
    for (const auto& m : runTask(almacen->loadMessages("1", 200))) guardados[m.value("id", "")] = m.value("text", "");
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(guardados[ids[i]], "versión nueva " + std::to_string(i));

    c->dispose();
    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    c->openChat("1");
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_TRUE(waitUntil(
            [&] {
                return mensaje(*c, "1", ids[i]).value_or(Json()).value("text", "") ==
                       "versión nueva " + std::to_string(i);
            },
            5000))
            << ids[i];
}

// The fault: the catch-up at start asked only for messages newer than the last one held, so
// another member's edit and deletion made while the app was closed were never seen. The
// chat's first page is held back, so that the server's reload request arrives while the
// chat that opens at start is still loading.
TEST_F(BorradoConServidor, ChangesMadeWhileTheAppWasClosedAreSeenAtTheNextStart) {
    const auto h = server.signIn(DevServer::kPeerInvitation);
    DevServerPeer socketDeH;
    ASSERT_TRUE(socketDeH.open(server.wsUrl(h.token)));
    auto mandarComoH = [&](const char* texto, const char* temporal) {
        socketDeH.send(Json{{"type", "message.send"},
                            {"chatId", "1"},
                            {"clientTempId", temporal},
                            {"payload", {{"type", "user"}, {"text", texto}}}});
        return socketDeH.nextOfType("message.new")["payload"].value("id", "");
    };
    const std::string editado = mandarComoH("lo que dije primero", "h-1");
    const std::string borrado = mandarComoH("esto lo borro", "h-2");
    ASSERT_FALSE(editado.empty());
    ASSERT_FALSE(borrado.empty());

    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    c->openChat("1");
    ASSERT_TRUE(waitUntil([&] { return mensaje(*c, "1", borrado).has_value(); }, 5000));
    c->dispose();
    c.reset();

    const QString ruta = QStringLiteral("/api/chats/1/messages/");
    ASSERT_EQ(
        server.request("PATCH", ruta + QString::fromStdString(editado), R"({"text":"lo que quise decir"})", h.token)
            .status,
        200);
    ASSERT_EQ(server.request("DELETE", ruta + QString::fromStdString(borrado) + "?scope=all", {}, h.token).status, 200);
    ASSERT_EQ(server.delayNext("/api/chats/1/messages", 400, 1, "GET").status, 200);

    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    c->openChat("1");
    auto convergio = [&](const auto& mensajes) {
        bool e = false, d = false;
        for (const auto& m : mensajes) {
            e = e || (m.value("id", "") == editado && m.value("text", "") == "lo que quise decir");
            d = d || (m.value("id", "") == borrado && m.value("deleted", false) && m.value("text", "x").empty());
        }
        return e && d;
    };
    EXPECT_TRUE(waitUntil(
        [&] {
            const CronologiaDelChat* lista = c->mensajesDe("1");
            return lista && convergio(lista->comoLista());
        },
        5000));
    // The cache holds the server's state too.
    EXPECT_TRUE(waitUntil([&] { return convergio(runTask(almacen->loadMessages("1", 200))); }, 5000));
}

TEST_F(BorradoConServidor, TenDeletionsKeepFourRequestsInFlight) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(mandarTexto("para borrar " + std::to_string(i)));
    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    runTask(c->loadMessages("1"));
    c->openChat("1");
    for (const auto& id : ids) {
        ASSERT_TRUE(mensaje(*c, "1", id)) << id;
        c->seleccion.alternar(QString::fromStdString(id));
    }
    ASSERT_EQ(server.reset().status, 200);
    // Each answer waits, so that the requests overlap as much as the client lets them.
    ASSERT_EQ(server.delayNext("/api/chats/1/messages/*", 300, 10, "DELETE").status, 200);

    const ResultadoDeBorrado r = runTask(c->eliminarVarios(true));
    EXPECT_EQ(r.seleccionados, 10);
    EXPECT_EQ(r.fallidos, 0);

    const Json recibido = server.received();
    const Json enVuelo = recibido["inFlight"];
    ASSERT_TRUE(enVuelo.contains(kRutaDeBorrado)) << enVuelo.dump();
    EXPECT_EQ(enVuelo[kRutaDeBorrado]["max"], 4);
    EXPECT_EQ(enVuelo[kRutaDeBorrado]["now"], 0);
    std::multiset<std::string> pedidos;
    for (const auto& p : recibido["requests"])
        if (p.value("method", "") == "DELETE") pedidos.insert(p.value("path", "") + "?" + p.value("query", ""));
    std::multiset<std::string> esperados;
    for (const auto& id : ids) esperados.insert("/api/chats/1/messages/" + id + "?scope=all");
    EXPECT_EQ(pedidos, esperados);  // each once, for everyone

    std::set<std::string> tumbas;
    for (const auto& m : enElServidor("1"))
        if (m.value("deleted", false)) tumbas.insert(m.value("id", ""));
    EXPECT_EQ(tumbas, std::set<std::string>(ids.begin(), ids.end()));
}

TEST_F(BorradoConServidor, ForwardedClosedPollAndCancelledEventAreStoredOpenAndPlain) {
    const auto h = server.signIn(DevServer::kPeerInvitation);
    // A poll whose closing time has passed, with a vote.
    const int64_t hace = QDateTime::currentMSecsSinceEpoch() - 60'000;
    const std::string encuestaId = mandar("1", Json{{"type", "poll"},
                                                    {"text", "¿Pizza o empanadas?"},
                                                    {"poll",
                                                     {{"question", "¿Pizza o empanadas?"},
                                                      {"options", {"Pizza", "Empanadas"}},
                                                      {"multiple", true},
                                                      {"closesAtMs", hace}}}});
    ASSERT_FALSE(encuestaId.empty());
    const QString encuesta = QString::fromStdString("/api/chats/1/messages/" + encuestaId);
    ASSERT_EQ(server.post(encuesta + "/poll/vote", Json{{"optionIds", {"op2"}}}, h.token).status, 200);
    // The seeded event of H, answered and then cancelled by H.
    ASSERT_EQ(server.post("/api/chats/1/messages/evento-1/event/rsvp", Json{{"response", "yes"}}, h.token).status, 200);
    ASSERT_EQ(server.request("PATCH", "/api/chats/1/messages/evento-1/event", R"({"cancelled":true})", h.token).status,
              200);

    c = std::make_unique<WorkspaceController>(opciones());
    conectar(*c);
    runTask(c->loadMessages("1"));
    const auto cerrada = mensaje(*c, "1", encuestaId);
    const auto cancelado = mensaje(*c, "1", "evento-1");
    ASSERT_TRUE(cerrada && cancelado);
    ASSERT_EQ((*cerrada)["poll"]["totalVoters"], 1);
    ASSERT_EQ((*cerrada)["poll"]["closesAtMs"], hace);
    ASSERT_EQ((*cancelado)["event"]["cancelled"], true);

    EXPECT_EQ(c->forwardMessageTo("3", *cerrada), 1);
    EXPECT_EQ(c->forwardMessageTo("3", *cancelado), 1);

    Json reenviados = Json::array();
    ASSERT_TRUE(waitUntil(
        [&] {
            reenviados = Json::array();
            for (const auto& m : enElServidor("3"))
                if (m.value("forwarded", false)) reenviados.push_back(m);
            return reenviados.size() == 2;
        },
        5000))
        << reenviados.dump();

    const Json& poll = reenviados[0];
    EXPECT_EQ(poll["type"], "poll");
    EXPECT_EQ(poll["poll"]["question"], "¿Pizza o empanadas?");
    EXPECT_EQ(poll["poll"]["multiple"], true);
    EXPECT_EQ(poll["poll"]["closed"], false);
    EXPECT_FALSE(poll["poll"].contains("closesAtMs")) << poll["poll"].dump();
    EXPECT_EQ(poll["poll"]["totalVoters"], 0);
    std::vector<std::string> opciones;
    for (const auto& o : poll["poll"]["options"]) {
        opciones.push_back(o.value("text", ""));
        EXPECT_EQ(o["count"], 0);
    }
    EXPECT_EQ(opciones, (std::vector<std::string>{"Pizza", "Empanadas"}));

    const Json& evento = reenviados[1];
    EXPECT_EQ(evento["type"], "event");
    EXPECT_EQ(evento["event"]["title"], "Demo del sprint");
    EXPECT_EQ(evento["event"]["startsAt"], (*cancelado)["event"]["startsAt"]);
    EXPECT_NE(evento["event"].value("cancelled", false), true) << evento["event"].dump();
    EXPECT_FALSE(evento["event"].contains("attendance")) << evento["event"].dump();

    // The sender's own copies are confirmed.
    EXPECT_TRUE(waitUntil(
        [&] {
            int confirmados = 0;
            const CronologiaDelChat* lista = c->mensajesDe("3");
            for (const auto& m : lista ? lista->comoLista() : Json::array())
                confirmados += m.value("forwarded", false) && m.value("status", "") != "pending" ? 1 : 0;
            return confirmados == 2;
        },
        5000));
}

}  // namespace
}  // namespace tolvan::test
