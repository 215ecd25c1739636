// Reactions and poll votes between two signed-in clients on tolvan-devserver: what one does
// the other sees through the live events, and a refused tap or vote rolls back while the
// other member's change that arrived meanwhile stays.

#include "con_servidor.h"

#include "devserver/devserver_process.h"
#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

#include <deque>

namespace tolvan::test {
namespace {

// Client A is the demo user (the base fixture's session); client B is Contacto H., with its
// own session, REST client and cache.
class DosClientes : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        ASSERT_TRUE(dirB.isValid());
        sesionB = server.signIn(DevServer::kPeerInvitation);
        ASSERT_FALSE(sesionB.token.isEmpty());
        runTask(storeB.save(sesionB.token, sesionB.userId));
        almacenB = std::make_shared<SqliteLocalStore>(dirB.path());
        runTask(almacenB->init());

        c = std::make_unique<WorkspaceController>(opciones());
        WorkspaceController::Opciones o;
        o.repository = &repoB;
        o.deviceToken = sesionB.token;
        o.localStore = almacenB;
        b = std::make_unique<WorkspaceController>(std::move(o));
        for (auto* x : {c.get(), b.get()}) {
            runTask(x->loadFromBackend());
            ASSERT_TRUE(waitUntil([&] { return x->conectado(); }, 5000));
            x->openChat("1");
            ASSERT_TRUE(waitUntil([&] { return x->mensajesCargados().count("1") > 0; }, 5000));
        }
    }
    void TearDown() override {
        if (b) b->dispose();
        b.reset();
        if (almacenB) runTask(almacenB->loadChats());
        ConServidorDePrueba::TearDown();
    }

    static Json mensaje(WorkspaceController& x, const char* id) {
        const Json* m = dentro(x)._mensajeDelChat("1", id);
        return m ? *m : Json();
    }

    static std::vector<std::string> reaccionesDe(const Json& m, const std::string& emoji) {
        std::vector<std::string> ids;
        for (const auto& r : m.value("reactions", Json::array()))
            if (r.value("emoji", "") == emoji)
                for (const auto& id : r.value("userIds", Json::array())) ids.push_back(id);
        return ids;
    }

    // How many requests to that path the server has heard.
    int pedidosA(const std::string& path) {
        int n = 0;
        const Json recibido = server.received();
        for (const auto& r : recibido["requests"]) n += r.value("path", "") == path;
        return n;
    }

    static std::vector<std::string> votantesDe(const Json& m, const std::string& opcion) {
        std::vector<std::string> ids;
        for (const auto& o : m["poll"]["options"])
            if (o.value("id", "") == opcion)
                for (const auto& v : o["voters"]) ids.push_back(v.value("userId", ""));
        return ids;
    }

    QTemporaryDir dirB;
    DevServer::Session sesionB;
    MemoryTokenStorage storageB;
    SessionStore storeB{storageB};
    ApiClient clientB{storeB};
    WorkspaceRepository repoB{clientB};
    std::shared_ptr<SqliteLocalStore> almacenB;
    std::unique_ptr<WorkspaceController> b;
};

TEST_F(DosClientes, EachSeesTheOthersReactionAndVote) {
    c->reactToMessage("2", "👍");
    ASSERT_TRUE(
        waitUntil([&] { return reaccionesDe(mensaje(*b, "2"), "👍") == std::vector<std::string>{"u-demo"}; }, 5000));
    EXPECT_TRUE(mensaje(*b, "2")["myReaction"].is_null());
    EXPECT_EQ(mensaje(*c, "2")["myReaction"], "👍");

    EXPECT_TRUE(runTask(c->votarEncuesta("encuesta-demo", "demo-lunes")));
    ASSERT_TRUE(waitUntil(
        [&] { return votantesDe(mensaje(*b, "encuesta-demo"), "demo-lunes") == std::vector<std::string>{"u-demo"}; },
        5000));
    EXPECT_EQ(mensaje(*b, "encuesta-demo")["poll"]["myVotes"], Json({"demo-jueves"}));
    EXPECT_EQ(mensaje(*c, "encuesta-demo")["poll"]["myVotes"], Json({"demo-lunes"}));

    // B's reaction reaches A with A's own still named as A's.
    b->reactToMessage("2", "🎉");
    ASSERT_TRUE(waitUntil([&] { return !reaccionesDe(mensaje(*c, "2"), "🎉").empty(); }, 5000));
    EXPECT_EQ(mensaje(*c, "2")["myReaction"], "👍");
}

TEST_F(DosClientes, RefusedReactionAndVoteRollBackAndKeepTheOtherMembersChange) {
    // A's requests are held 1.5 s and then refused; B acts once the server has A's (the
    // held and refused answer goes to the next request of the path, whoever makes it).
    const std::string reaccion = "/api/chats/1/messages/2/react";
    server.delayNext(QString::fromStdString(reaccion), 1500);
    server.failNext(QString::fromStdString(reaccion), 500);
    c->reactToMessage("2", "👍");
    EXPECT_EQ(mensaje(*c, "2")["myReaction"], "👍");
    ASSERT_TRUE(waitUntil([&] { return pedidosA(reaccion) == 1; }, 5000));
    b->reactToMessage("2", "🎉");
    ASSERT_TRUE(waitUntil([&] { return !reaccionesDe(mensaje(*c, "2"), "🎉").empty(); }, 5000));
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json m = mensaje(*c, "2");
            return reaccionesDe(m, "👍").empty() && m.value("myReaction", Json()).is_null();
        },
        5000));
    EXPECT_EQ(reaccionesDe(mensaje(*c, "2"), "🎉"), std::vector<std::string>{"u-contacto-h"});

    const std::string votar = "/api/chats/1/messages/encuesta-demo/poll/vote";
    server.delayNext(QString::fromStdString(votar), 1500);
    server.failNext(QString::fromStdString(votar), 500);
    auto voto = c->votarEncuesta("encuesta-demo", "demo-lunes");
    EXPECT_EQ(votantesDe(mensaje(*c, "encuesta-demo"), "demo-lunes"), std::vector<std::string>{"u-demo"});
    ASSERT_TRUE(waitUntil([&] { return pedidosA(votar) == 1; }, 5000));
    EXPECT_TRUE(runTask(b->votarEncuesta("encuesta-demo", "demo-viernes")));
    EXPECT_FALSE(runTask(std::move(voto)));
    const Json p = mensaje(*c, "encuesta-demo");
    EXPECT_TRUE(votantesDe(p, "demo-lunes").empty());
    EXPECT_EQ(votantesDe(p, "demo-viernes"), (std::vector<std::string>{"u-contacto-g", "u-contacto-h"}));
    EXPECT_EQ(p["poll"]["myVotes"], Json::array());
}

}  // namespace
}  // namespace tolvan::test
