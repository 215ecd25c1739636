// Board moves between two signed-in clients against tolvan-devserver: a move by one is seen
// by the other, and a move the server refuses goes back on the mover's side only.
#include "con_servidor.h"

#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Runs two controllers against one server, so a test can compare what each side holds after the
// same move. SetUp connects `c` with the base fixture's session, then signs in a second user and
// gives `otro` its own token store, client, repository and local store. The tests move task t2
// through `c` and read both sides with tareaDe, waiting on `otro` because the change reaches it
// later.
class TableroConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the body would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        c = std::make_unique<WorkspaceController>(opciones());
        runTask(c->loadFromBackend());
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));

        const auto sesion = server.signIn(DevServer::kPeerInvitation);
        runTask(store2.save(sesion.token, sesion.userId));
        ASSERT_TRUE(dir2.isValid());
        almacen2 = std::make_shared<SqliteLocalStore>(dir2.path());
        runTask(almacen2->init());
        WorkspaceController::Opciones o;
        o.repository = &repo2;
        o.deviceToken = sesion.token;
        o.localStore = almacen2;
        otro = std::make_unique<WorkspaceController>(std::move(o));
        runTask(otro->loadFromBackend());
        ASSERT_TRUE(waitUntil([&] { return otro->conectado(); }, 5000));
    }
    void TearDown() override {
        // The second controller ends first, while repo2, which it was given by pointer, still
        // exists. The null checks cover a SetUp that returned early.
        if (otro) otro->dispose();
        otro.reset();
        if (almacen2) runTask(almacen2->loadChats());
        ConServidorDePrueba::TearDown();
    }

    // Reads the controller's in-memory chat and returns a copy of the task, so a copy taken before
    // a move does not change with it. A missing chat, list or task gives a null Json.
    static Json tareaDe(WorkspaceController& w, const char* chatId, const std::string& id) {
        const Json* chat = dentro(w)._chatPorId(QString::fromUtf8(chatId));
        if (!chat || !chat->contains("milestones")) return Json();
        for (const auto& t : (*chat)["milestones"])
            if (t.value("id", "") == id) return t;
        return Json();
    }

    // Each of these is built from the one above it, so the declaration order must stay.
    QTemporaryDir dir2;
    MemoryTokenStorage storage2;
    SessionStore store2{storage2};
    ApiClient client2{store2};
    WorkspaceRepository repo2{client2};
    std::shared_ptr<SqliteLocalStore> almacen2;
    std::unique_ptr<WorkspaceController> otro;
};

TEST_F(TableroConServidor, UnMovimientoDeUnoLoVeElOtro) {
    c->openChat(QStringLiteral("1"));
    // t2 has to start in a column on the other side, or the null labelId at the end would prove
    // nothing.
    ASSERT_EQ(tareaDe(*otro, "1", "t2")["labelId"], "l-bloqueadas");
    PedidoDeMovimiento p;
    p.workflow = TaskWorkflow::completed;
    ASSERT_TRUE(runTask(c->setMilestoneState(QStringLiteral("t2"), p)));
    EXPECT_EQ(tareaDe(*c, "1", "t2")["status"], "completed");
    ASSERT_TRUE(waitUntil([&] { return tareaDe(*otro, "1", "t2").value("status", "") == "completed"; }, 5000));
    const Json visto = tareaDe(*otro, "1", "t2");
    EXPECT_EQ(visto["workflowState"], "completed");
    EXPECT_TRUE(visto["labelId"].is_null());
}

TEST_F(TableroConServidor, UnMovimientoRechazadoVuelveSoloDelLadoDeQuienMovio) {
    c->openChat(QStringLiteral("1"));
    const Json antes = tareaDe(*c, "1", "t2");
    const Json antesDelOtro = tareaDe(*otro, "1", "t2");
    // Armed for one PATCH of t2 only, so the second move below gets through.
    ASSERT_EQ(server.failNext(QStringLiteral("/api/milestones/t2"), 500, 1, nullptr, QStringLiteral("PATCH")).status,
              200);
    PedidoDeMovimiento p;
    p.workflow = TaskWorkflow::active;
    p.critical = true;
    EXPECT_FALSE(runTask(c->setMilestoneState(QStringLiteral("t2"), p)));
    // The whole task is compared, so a leftover key from the refused move would fail here too.
    EXPECT_EQ(tareaDe(*c, "1", "t2"), antes);
    // The other side heard nothing; a later move by the same client still goes through.
    EXPECT_FALSE(waitUntil([&] { return tareaDe(*otro, "1", "t2") != antesDelOtro; }, 500));
    ASSERT_TRUE(runTask(c->setMilestoneState(QStringLiteral("t2"), p)));
    ASSERT_TRUE(waitUntil([&] { return tareaDe(*otro, "1", "t2").value("status", "") == "critical"; }, 5000));
    EXPECT_EQ(tareaDe(*otro, "1", "t2")["workflowState"], "active");
}

}  // namespace
}  // namespace tolvan::test
