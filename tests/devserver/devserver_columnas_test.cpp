// The dev server's board of states: columns kept in the group's chat map as the client keeps
// them, name clashes as the client compares names, tasks that follow their column when it
// passes to another state or goes away, and every change pushed to the other members.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

// Drives the board endpoints over HTTP as the demo user and compares three views of the result:
// the answer, the chat read back from the chat list, and the frames a second member's socket gets.
// Only that second member has a socket open, so each frame read here is what somebody else is
// told. Most tests move the same task, "t2", in chat "1" and follow its label and its state
// together, because a column change can touch one or both.
QByteArray cuerpoDe(const Json& j) { return QByteArray::fromStdString(j.dump()); }

class devserverColumnas : public ::testing::Test {
protected:
    // Each test gets its own fixture object and therefore its own server, so "t2" starts from the
    // seed every time. The socket opens before the test body changes anything, so no push is
    // missed, and a failed ASSERT here keeps the body from running.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        yo = server.signInDemo();
        otro = server.signIn(DevServer::kPeerInvitation);
        suyo = std::make_unique<DevServerPeer>();
        ASSERT_TRUE(suyo->open(server.wsUrl(otro.token)));
    }
    // Fetches the list on every call, so it shows what the server holds now and not what an
    // earlier answer said. A missing chat comes back as a null Json.
    Json chatUno() {
        for (const auto& c : server.get("/api/chats", yo.token).json())
            if (c["id"] == "1") return c;
        return Json();
    }
    Json tarea(const char* id) {
        // Held in a local because the loop walks a reference inside it; a temporary indexed in the
        // loop header would be gone before the first pass. If the chat was not found, indexing
        // this const null throws and the test fails.
        const Json chat = chatUno();
        for (const auto& t : chat["milestones"])
            if (t["id"] == id) return t;
        return Json();
    }
    // States are addressed by position: the tests use 0 for pending and 1 for active.
    static Json columnasDe(const Json& tablero, int estado) { return tablero["estados"][estado]["columnas"]; }

    DevServer server;
    DevServer::Session yo;
    DevServer::Session otro;
    std::unique_ptr<DevServerPeer> suyo;
};

TEST_F(devserverColumnas, TheProfileAnnouncesTheCapabilitiesTheControlSets) {
    EXPECT_EQ(server.get("/api/me", yo.token).json()["capacidades"],
              (Json{{"columnasPorEstado", 0}, {"registrarTrabajo", 1}}));
    ASSERT_EQ(server.post("/__control/capacidades", Json{{"columnasPorEstado", 1}}).status, 200);
    EXPECT_EQ(server.get("/api/me", yo.token).json()["capacidades"]["columnasPorEstado"], 1);
    EXPECT_EQ(server.post("/__control/capacidades", Json{{"otra", 1}}).status, 400);
}

TEST_F(devserverColumnas, NamesClashAsTheyCompareWithBaseColumnsIncluded) {
    ASSERT_EQ(
        server.post("/api/chats/1/tablero/columnas", Json{{"nombre", "Revisión"}, {"estado", "pending"}}, yo.token)
            .status,
        200);
    // All four ask for the active state, while "Revisión" was created in pending, so a clash
    // reaches across states. Spaces at the ends, case and accents make no difference: "revision"
    // and "REVISIÓN" both hit "Revisión", and "  ACTIVA " hits a base column.
    for (const char* nombre : {"  ACTIVA ", "revision", "REVISIÓN", "Pendiente"}) {
        const auto r =
            server.post("/api/chats/1/tablero/columnas", Json{{"nombre", nombre}, {"estado", "active"}}, yo.token);
        EXPECT_EQ(r.status, 409) << nombre;
        EXPECT_EQ(r.json()["error"], "Ya hay una columna con ese nombre") << nombre;
    }
    // A name of spaces alone is a bad request (400), not a clash (409).
    EXPECT_EQ(
        server.post("/api/chats/1/tablero/columnas", Json{{"nombre", "  "}, {"estado", "active"}}, yo.token).status,
        400);
}

// One column through its life: created (kept in the chat map), a task moved into it, passed
// to the active state with its open task, deleted with its task sent to the state's base.
TEST_F(devserverColumnas, AColumnAndItsTasksThroughCreatePassAndDelete) {
    const auto creada =
        server.post("/api/chats/1/tablero/columnas", Json{{"nombre", "Revisión"}, {"estado", "pending"}}, yo.token);
    ASSERT_EQ(creada.status, 200);
    const std::string id = creada.json()["columna"]["id"];
    // A new column goes last within its state.
    EXPECT_EQ(columnasDe(creada.json()["tablero"], 0).back()["id"], id);
    Json evento = suyo->nextOfType("tablero.columnas");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["chatId"], "1");
    EXPECT_EQ(evento["payload"]["estados"], creada.json()["tablero"]["estados"]);
    const Json chat = chatUno();
    // The chat map's order names a column as "label:" plus its id, whereas the board lists the
    // bare id.
    EXPECT_TRUE(std::find(chat["boardColumnOrder"].begin(), chat["boardColumnOrder"].end(), "label:" + id) !=
                chat["boardColumnOrder"].end());

    const auto movida = server.request("PUT", "/api/milestones/t2/columna", cuerpoDe({{"columnaId", id}}), yo.token);
    ASSERT_EQ(movida.status, 200);
    EXPECT_EQ(movida.json()["labelId"], id);
    EXPECT_EQ(suyo->nextOfType("milestone.updated")["payload"]["labelId"], id);

    const auto pasada = server.request("PATCH", QString::fromStdString("/api/tablero/columnas/" + id),
                                       cuerpoDe({{"estado", "active"}}), yo.token);
    ASSERT_EQ(pasada.status, 200);
    // The column keeps its id when it changes state and lands at the end of the new one, index 1.
    EXPECT_EQ(columnasDe(pasada.json()["tablero"], 1).back()["id"], id);
    EXPECT_EQ(tarea("t2")["workflowState"], "active");
    EXPECT_EQ(tarea("t2")["labelId"], id);
    ASSERT_TRUE(suyo->nextOfType("tablero.columnas").is_object());
    // The earlier "milestone.updated", from the move into the column, was already read above, so
    // this one belongs to the pass: the task is announced as well as the columns.
    EXPECT_EQ(suyo->nextOfType("milestone.updated")["payload"]["workflowState"], "active");

    const auto borrada = server.request("DELETE", QString::fromStdString("/api/tablero/columnas/" + id), {}, yo.token);
    ASSERT_EQ(borrada.status, 200);
    // Indexing the temporary Json yields null for an absent key too, so this holds whether the
    // label is null or left out.
    EXPECT_EQ(tarea("t2")["labelId"], nullptr);
    // The task stays active although its column began in pending: with no destination named, it
    // falls to the base of the state the column had when deleted.
    EXPECT_EQ(tarea("t2")["workflowState"], "active");
    const Json despues = chatUno();
    for (const auto& c : despues["labels"]) EXPECT_NE(c["id"], id);
    EXPECT_EQ(server.request("DELETE", QString::fromStdString("/api/tablero/columnas/" + id), {}, yo.token).status,
              404);
}

TEST_F(devserverColumnas, DeletingSendsTasksToTheNamedDestinationInAnotherState) {
    const auto a = server.post("/api/chats/1/tablero/columnas", Json{{"nombre", "A"}, {"estado", "pending"}}, yo.token);
    const std::string id = a.json()["columna"]["id"];
    ASSERT_EQ(server.request("PUT", "/api/milestones/t2/columna", cuerpoDe({{"columnaId", id}}), yo.token).status, 200);
    // "%3A" is the escaped colon of "base:completed". The column is in pending, so the named
    // destination carries the task into another state, and its status must follow.
    ASSERT_EQ(
        server
            .request("DELETE", QString::fromStdString("/api/tablero/columnas/" + id + "?destino=base%3Acompleted"), {},
                     yo.token)
            .status,
        200);
    EXPECT_EQ(tarea("t2")["workflowState"], "completed");
    EXPECT_EQ(tarea("t2")["status"], "completed");
    EXPECT_EQ(tarea("t2")["labelId"], nullptr);
}

TEST_F(devserverColumnas, MovingToABaseColumnClearsTheLabelAndTheStatusFollows) {
    const auto r = server.request("PUT", "/api/milestones/t2/columna",
                                  cuerpoDe({{"columnaId", "base:completed"}, {"position", 2}}), yo.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json()["labelId"], nullptr);
    EXPECT_EQ(r.json()["workflowState"], "completed");
    EXPECT_EQ(r.json()["status"], "completed");
    EXPECT_EQ(r.json()["position"], 2);
    // An id that is neither a base column nor an existing one is not found; it is not treated as
    // clearing the label.
    EXPECT_EQ(server.request("PUT", "/api/milestones/t2/columna", cuerpoDe({{"columnaId", "nada"}}), yo.token).status,
              404);
}

TEST_F(devserverColumnas, OrderOfAStateKeepsTheColumnsItDoesNotName) {
    const auto a = server.post("/api/chats/1/tablero/columnas", Json{{"nombre", "A"}, {"estado", "active"}}, yo.token);
    const auto b = server.post("/api/chats/1/tablero/columnas", Json{{"nombre", "B"}, {"estado", "active"}}, yo.token);
    const std::string ia = a.json()["columna"]["id"];
    const std::string ib = b.json()["columna"]["id"];
    const auto r = server.request("PUT", "/api/chats/1/tablero/orden",
                                  cuerpoDe({{"estado", "active"}, {"ids", Json::array({ib, "nada"})}}), yo.token);
    ASSERT_EQ(r.status, 200);
    std::vector<std::string> ids;
    for (const auto& c : columnasDe(r.json(), 1)) ids.push_back(c["id"]);
    // The request named B and an unknown id. "nada" adds nothing and the two unnamed columns stay,
    // so three remain: B first, then "base:active", then A.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids.front(), ib);
    EXPECT_EQ(ids[1], "base:active");
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), ia) != ids.end());
}

}  // namespace
}  // namespace tolvan::test
