// The dev server's sections and agents: what they keep across a restart and the live
// events they push.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Exercises agent accesses, the personal board, availability and team visits over HTTP, and checks
// who else can see or hear of a change. There is no shared fixture: each test builds its own
// server, because one needs a state file and others need a second person or sockets. Changes are
// made through post() or request() and confirmed by reading the lists again or by waiting for a
// socket frame. bytesDe() serialises a Json for request(), which takes raw bytes where post()
// takes a Json.
QByteArray bytesDe(const Json& j) { return QByteArray::fromStdString(j.dump()); }

TEST(devserverSeccionesGuardado, AgentesYTableroPersonalSobrevivenAUnReinicio) {
    // Declared before the server so that it is destroyed after it: the process has ended by the
    // time the directory with its state file is removed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DevServer::Options o;
    // Must be set before the server is constructed from these options. Without it restart() would
    // begin with a new workspace and nothing below could be found again.
    o.stateFile = dir.filePath(QStringLiteral("estado.json"));
    DevServer server(o);
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto yo = server.signInDemo();
    const auto codigo = server.post("/api/me/agentes", Json{{"etiqueta", "Claude"}}, yo.token);
    ASSERT_EQ(codigo.status, 200);
    ASSERT_EQ(
        server.post("/api/me/agentes/aprobar", Json{{"codigo", "QWER-7788"}, {"escritura", true}}, yo.token).status,
        200);
    const auto columna =
        server.post("/api/me/tablero/columnas", Json{{"nombre", "Revisar"}, {"estado", "active"}}, yo.token);
    ASSERT_EQ(columna.status, 200);
    const std::string columnaId = columna.json()["id"];

    // The server comes back on the same port and the device token is part of the saved state, so
    // yo.token is used on without a new sign-in.
    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    const auto lista = server.get("/api/me/agentes", yo.token);
    ASSERT_EQ(lista.status, 200);
    const Json accesos = lista.json()["accesos"];
    // One access was created directly and one came from approving QWER-7788; they are listed in
    // that order, the approved one with origin "oauth".
    ASSERT_EQ(accesos.size(), 2u);
    EXPECT_EQ(accesos[0]["id"], codigo.json()["acceso"]["id"]);
    EXPECT_EQ(accesos[1]["origen"], "oauth");
    EXPECT_FALSE(accesos[0].contains("owner"));
    // The approved request is gone; the code still exchanges once.
    EXPECT_EQ(server.post("/api/me/agentes/solicitud", Json{{"codigo", "QWER-7788"}}, yo.token).status, 404);
    EXPECT_EQ(server.post("/api/agente-delegado/canjear", Json{{"codigo", codigo.json()["codigo"]}}, yo.token).status,
              200);
    const auto tablero = server.get("/api/me/tablero", yo.token);
    ASSERT_EQ(tablero.status, 200);
    const Json estados = tablero.json()["estados"];
    ASSERT_EQ(estados.size(), 3u);
    EXPECT_EQ(estados[1]["estado"], "active");
    // The built-in column comes first and the added one after it. "Revisar" was created with the
    // estado "active", so it is listed there and the board's top-level "columnas" stays empty.
    ASSERT_EQ(estados[1]["columnas"].size(), 2u);
    EXPECT_EQ(estados[1]["columnas"][0]["id"], "base:active");
    EXPECT_EQ(estados[1]["columnas"][1]["id"], columnaId);
    EXPECT_TRUE(tablero.json()["columnas"].empty());
}

TEST(devserverSeccionesAgentes, LosAccesosDeOtroNoSeVenNiSeTocan) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    const auto mio = server.post("/api/me/agentes", Json{{"etiqueta", "Mío"}}, yo.token);
    ASSERT_EQ(mio.status, 200);
    const QString path = QStringLiteral("/api/me/agentes/") + QString::fromStdString(mio.json()["acceso"]["id"]);
    EXPECT_TRUE(server.get("/api/me/agentes", otro.token).json()["accesos"].empty());
    // The answer is 404 and not 403, so the other person is not told that the id exists.
    EXPECT_EQ(server.request("DELETE", path, {}, otro.token).status, 404);
    EXPECT_EQ(server.request("PATCH", path, bytesDe({{"escritura", true}}), otro.token).status, 404);
    // Even the right code is refused when it comes with another person's token.
    EXPECT_EQ(server.post("/api/agente-delegado/canjear", Json{{"codigo", mio.json()["codigo"]}}, otro.token).status,
              404);
}

TEST(devserverSeccionesEnVivo, LosCambiosDeSeccionesSeAvisanPorElSocket) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    DevServerPeer mio;
    DevServerPeer suyo;
    ASSERT_TRUE(mio.open(server.wsUrl(yo.token)));
    ASSERT_TRUE(suyo.open(server.wsUrl(otro.token)));

    ASSERT_EQ(server.request("PATCH", "/api/me/availability", bytesDe({{"optionId", "busy"}}), yo.token).status, 200);
    const Json disponibilidad = suyo.nextOfType("availability.updated");
    // Checked as fatal before indexing, because a null Json here means that no frame arrived.
    ASSERT_TRUE(disponibilidad.is_object());
    EXPECT_EQ(disponibilidad["payload"]["userId"], "u-demo");
    EXPECT_EQ(disponibilidad["payload"]["availability"]["id"], "busy");

    const auto columna =
        server.post("/api/me/tablero/columnas", Json{{"nombre", "Hoy"}, {"color", "#FF0000"}}, yo.token);
    ASSERT_EQ(columna.status, 200);
    // Unlike a reaction, this event goes to the socket of the person who made the change, and the
    // other member must hear nothing of it.
    EXPECT_TRUE(mio.nextOfType("mi_tablero.updated").is_object());
    EXPECT_TRUE(suyo.nextOfType("mi_tablero.updated", 300).is_null());

    ASSERT_EQ(server.post("/api/equipos/eq-infra/visita", Json::object(), yo.token).status, 200);
    EXPECT_TRUE(mio.nextOfType("equipos.updated").is_object());
}

TEST(devserverSeccionesVisitas, ElGrupoVisitadoLlevaLaVisitaYSalirLoQuitaDeLaLista) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto yo = server.signInDemo();
    DevServerPeer mio;
    ASSERT_TRUE(mio.open(server.wsUrl(yo.token)));
    // Fetches the list anew on each call, so it shows the state at that moment; a null Json means
    // the chat is not in it.
    const auto chat = [&](const std::string& id) {
        // json() returns by value, so the loop keeps the list alive although the Response it came
        // from is already gone.
        for (const Json& c : server.get("/api/chats", yo.token).json())
            if (c.value("id", "") == id) return c;
        return Json();
    };
    // The group of the user's own team carries its team, but no visit.
    const Json propio = chat("1");
    EXPECT_EQ(propio.value("equipoId", ""), "eq-producto");
    EXPECT_EQ(propio.value("equipoColor", ""), "#3F51B5");
    EXPECT_FALSE(propio.contains("visita"));
    EXPECT_FALSE(propio.contains("visitaDesde"));
    // Shows that the chat is not listed beforehand, so that finding it later can be put down to
    // the visit.
    ASSERT_TRUE(chat("infra").is_null());

    ASSERT_EQ(server.post("/api/equipos/eq-infra/visita", Json::object(), yo.token).status, 200);
    const Json visita = chat("infra");
    EXPECT_EQ(visita.value("visita", false), true);
    EXPECT_EQ(visita.value("equipoId", ""), "eq-infra");
    EXPECT_EQ(visita.value("equipoColor", ""), "#00897B");
    // The outer parentheses are needed: the preprocessor does not treat braces as grouping and
    // would split the macro's arguments at these commas. The expected value is the user's own
    // team, the same one chat "1" carries.
    EXPECT_EQ(visita["visitaDesde"], (Json{{"id", "eq-producto"}, {"nombre", "Producto"}, {"color", "#3F51B5"}}));

    ASSERT_EQ(server.request("DELETE", "/api/equipos/eq-infra/visita", {}, yo.token).status, 200);
    const Json quitado = mio.nextOfType("chat.removed");
    ASSERT_TRUE(quitado.is_object());
    EXPECT_EQ(quitado["chatId"], "infra");
    EXPECT_TRUE(chat("infra").is_null());
    // Not visiting any more: a second leave is refused.
    EXPECT_EQ(server.request("DELETE", "/api/equipos/eq-infra/visita", {}, yo.token).status, 409);
}

}  // namespace
}  // namespace tolvan::test
