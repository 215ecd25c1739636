// The dev server's board: a task's status follows its new state, and moves, labels and the
// column order go live to the other members of the group.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

// The tests give request() raw bytes but hand post() a Json directly, so the PATCH and PUT bodies
// are serialized here first.
QByteArray cuerpo(const Json& j) { return QByteArray::fromStdString(j.dump()); }

// GoogleTest builds a new fixture for each test, so each one starts its own server and signs in
// again. The requests are made as yo, whose own socket is mio; suyo listens as otro, the other
// member, and shows what is relayed.
class devserverTablero : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // server that did not start or a socket that did not open.
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        yo = server.signInDemo();
        otro = server.signIn(DevServer::kPeerInvitation);
        mio = std::make_unique<DevServerPeer>();
        suyo = std::make_unique<DevServerPeer>();
        // Both sockets open before a test changes anything, because the events are expected live.
        ASSERT_TRUE(mio->open(server.wsUrl(yo.token)));
        ASSERT_TRUE(suyo->open(server.wsUrl(otro.token)));
    }

    // Members are destroyed in reverse order, so the sockets go before the server they talk to.
    DevServer server;
    DevServer::Session yo;
    DevServer::Session otro;
    std::unique_ptr<DevServerPeer> mio;
    std::unique_ptr<DevServerPeer> suyo;
};

TEST_F(devserverTablero, UnMovimientoLlegaALosDemasConElStatusDeSuEstado) {
    // The rows run in order on the same task, each starting from what the last one left: critical
    // survives the move to active, completing replaces it, and reopening gives "active" instead of
    // bringing critical back.
    struct Caso {
        Json cuerpo;
        const char* status;
    };
    // t2 starts pending and active in status; the urgency is kept across open states.
    const std::vector<Caso> casos = {
        {{{"status", "critical"}}, "critical"},
        {{{"workflowState", "active"}}, "critical"},
        {{{"workflowState", "completed"}, {"labelId", nullptr}}, "completed"},
        {{{"workflowState", "pending"}}, "active"},
    };
    for (const auto& c : casos) {
        const auto r = server.request("PATCH", "/api/milestones/t2", cuerpo(c.cuerpo), yo.token);
        ASSERT_EQ(r.status, 200) << c.cuerpo.dump();
        EXPECT_EQ(r.json()["status"], c.status) << c.cuerpo.dump();
        // One event is read per PATCH, so answers and events stay paired. The payload must equal
        // the whole task of the answer, not only the changed fields.
        const Json evento = suyo->nextOfType("milestone.updated");
        ASSERT_TRUE(evento.is_object()) << c.cuerpo.dump();
        EXPECT_EQ(evento["chatId"], "1");
        EXPECT_EQ(evento["payload"], r.json());
    }
    // The mover has the answer already.
    EXPECT_TRUE(mio->nextOfType("milestone.updated", 300).is_null());
}

TEST_F(devserverTablero, ConColumnasPorEstadoElServidorUbicaLaTareaEnLaEntrada) {
    // The capability is switched on before the column routes are used, since the placement checked
    // below belongs to that mode.
    ASSERT_EQ(server.post("/__control/capacidades", Json{{"columnasPorEstado", 1}}).status, 200);
    const auto creada =
        server.post("/api/chats/1/tablero/columnas", Json{{"nombre", "Por revisar"}, {"estado", "pending"}}, yo.token);
    ASSERT_EQ(creada.status, 200);
    const Json columna = creada.json()["columna"]["id"];
    // The new column first: the pending state's entry column.
    ASSERT_EQ(server
                  .request("PUT", "/api/chats/1/tablero/orden",
                           cuerpo({{"estado", "pending"}, {"ids", Json::array({columna, "base:pending"})}}), yo.token)
                  .status,
              200);
    // labelId is a Json so that a row can expect either a column id or null, which stands for the
    // state's base column.
    struct Caso {
        Json cuerpo;
        Json labelId;
    };
    // The first and last rows differ only in the explicit null: a missing labelId lets the server
    // pick the entry column, while a null one is a choice and is kept.
    const std::vector<Caso> casos = {
        {{{"workflowState", "pending"}}, columna},
        // A state without columns of its own: its base column.
        {{{"workflowState", "completed"}}, nullptr},
        // A column named by the caller stays.
        {{{"workflowState", "pending"}, {"labelId", nullptr}}, nullptr},
    };
    for (const auto& c : casos) {
        const auto r = server.request("PATCH", "/api/milestones/t1", cuerpo(c.cuerpo), yo.token);
        ASSERT_EQ(r.status, 200) << c.cuerpo.dump();
        EXPECT_EQ(r.json()["labelId"], c.labelId) << c.cuerpo.dump();
    }
}

TEST_F(devserverTablero, EtiquetasYOrdenLleganALosDemas) {
    const auto creada = server.post("/api/chats/1/labels", Json{{"name", "Revisión"}, {"color", "#112233"}}, yo.token);
    ASSERT_EQ(creada.status, 200);
    const std::string id = creada.json()["id"];
    // Creating a label is announced with the same event type as changing one, so this frame has to
    // be read before the one for the new color.
    Json evento = suyo->nextOfType("label.updated");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["payload"], creada.json());

    ASSERT_EQ(
        server.request("PATCH", QString::fromStdString("/api/labels/" + id), cuerpo({{"color", "#445566"}}), yo.token)
            .status,
        200);
    evento = suyo->nextOfType("label.updated");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["payload"]["color"], "#445566");

    // A column key is a prefix plus an id or a state, and the list must come back in exactly this
    // order.
    const Json claves = {"label:" + id, "status:pending", "status:active", "status:completed"};
    ASSERT_EQ(server.request("PUT", "/api/chats/1/board-order", cuerpo({{"columnKeys", claves}}), yo.token).status,
              200);
    evento = suyo->nextOfType("board.reordered");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["payload"]["columnKeys"], claves);

    ASSERT_EQ(server.request("DELETE", QString::fromStdString("/api/labels/" + id), {}, yo.token).status, 200);
    evento = suyo->nextOfType("label.deleted");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["payload"]["id"], id);
    EXPECT_TRUE(mio->nextOfType("label.updated", 300).is_null());
}

TEST_F(devserverTablero, BorrarUnaEtiquetaLeQuitaLaEtiquetaASusTareasYAvisa) {
    // In the starting data t2 carries this label. Deleting it gives two kinds of event: one for
    // the label, then one for the task that lost it.
    ASSERT_EQ(server.request("DELETE", "/api/labels/l-bloqueadas", {}, yo.token).status, 200);
    ASSERT_TRUE(suyo->nextOfType("label.deleted").is_object());
    const Json evento = suyo->nextOfType("milestone.updated");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["payload"]["id"], "t2");
    EXPECT_TRUE(evento["payload"]["labelId"].is_null());
}

TEST(devserverTableroGuardado, MovimientosEtiquetasYOrdenSobrevivenAUnReinicio) {
    // Declared before the server, so the directory with the state file is removed only after the
    // server object is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DevServer::Options o;
    o.stateFile = dir.filePath(QStringLiteral("estado.json"));
    DevServer server(o);
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto yo = server.signInDemo();
    ASSERT_EQ(server
                  .request("PATCH", "/api/milestones/t2",
                           cuerpo({{"workflowState", "completed"}, {"labelId", nullptr}}), yo.token)
                  .status,
              200);
    const auto etiqueta = server.post("/api/chats/1/labels", Json{{"name", "Nueva"}, {"color", "#000000"}}, yo.token);
    ASSERT_EQ(etiqueta.status, 200);
    const Json claves = {"status:active", "status:pending", "status:completed"};
    ASSERT_EQ(server.request("PUT", "/api/chats/1/board-order", cuerpo({{"columnKeys", claves}}), yo.token).status,
              200);

    // The token from before the restart is used again below, so the session has to survive along
    // with the board.
    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    const auto chats = server.get("/api/chats", yo.token);
    ASSERT_EQ(chats.status, 200);
    Json grupo;
    for (const auto& c : chats.json())
        if (c.value("id", "") == "1") grupo = c;
    // grupo stays null when no chat has id "1", and this stops the test before its fields are
    // read.
    ASSERT_TRUE(grupo.is_object());
    EXPECT_EQ(grupo["boardColumnOrder"], claves);
    // A new label goes to the end of the list, hence back().
    EXPECT_EQ(grupo["labels"].back()["id"], etiqueta.json()["id"]);
    // Without this flag the test would pass with t2 missing, because the checks inside the loop
    // would not run.
    bool vista = false;
    for (const auto& t : grupo["milestones"])
        if (t.value("id", "") == "t2") {
            vista = true;
            EXPECT_EQ(t["status"], "completed");
            EXPECT_TRUE(t["labelId"].is_null());
        }
    EXPECT_TRUE(vista);
}

}  // namespace
}  // namespace tolvan::test
