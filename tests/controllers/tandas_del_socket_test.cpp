// A backlog of socket frames that takes several loop turns: nothing lost, reordered or
// applied twice across the turns.

#include "controller_fixture.h"
#include "features/workspace/data/live/reparto_por_turnos.h"
#include "support/por_dentro.h"

#include <map>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

Json chatDeLaTanda() {
    return Json{{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", 300}, {"messages", Json::array()}};
}

class TandasDelSocketTest : public ControladorTest {
protected:
    // Each new message costs `costoMs` of the clock the turn budget is measured on; the
    // message "lento" costs a whole budget, so that what comes behind it waits.
    void conCosto(int64_t costoMs) {
        QObject::connect(c.get(), &WorkspaceController::alMensajeNuevo, [this, costoMs](const QString&, const Json& m) {
            const bool lento = m.value("id", "") == "lento";
            clock.setNow(clock.now() + (lento ? RepartoPorTurnos::kPresupuestoMs : costoMs));
        });
        QObject::connect(
            c.get(), &WorkspaceController::mensajesCambiados,
            [this](const QString& chatId, const QStringList& insertadas, const QStringList&, const QStringList&) {
                if (chatId != QStringLiteral("a")) return;
                for (const QString& id : insertadas) insertadas_.push_back(id.toStdString());
            });
    }
    // One loop turn: the manual clock runs the timers due now, and the frames' cost moves
    // it past the ones they schedule.
    void unTurno() { clock.advance(0); }
    void hastaVaciar() {
        for (int i = 0; i < 200; ++i) unTurno();
    }
    static std::vector<std::string> nombres(const std::string& prefijo, int desde, int hasta) {
        std::vector<std::string> r;
        for (int i = desde; i <= hasta; ++i) r.push_back(prefijo + std::to_string(i));
        return r;
    }
    void llegan(const std::vector<std::string>& ids, int64_t desdeMs) {
        for (const std::string& id : ids) frame(nuevo("a", msg(id, desdeMs++)));
    }

    std::vector<std::string> insertadas_;
};

TEST_F(TandasDelSocketTest, ABacklogGoesInInOrderOverSeveralTurns) {
    conChats({chatDeLaTanda()});
    conCosto(5);
    const size_t porTurno = RepartoPorTurnos::kPresupuestoMs / 5;
    frame(nuevo("a", msg("lento", 1000)));
    const std::vector<std::string> detras = nombres("m", 1, 10);
    llegan(detras, 1001);
    EXPECT_EQ(idsDe("a"), std::vector<std::string>{"lento"});

    unTurno();
    EXPECT_EQ(idsDe("a").size(), 1 + porTurno);

    hastaVaciar();
    std::vector<std::string> todos{"lento"};
    todos.insert(todos.end(), detras.begin(), detras.end());
    EXPECT_EQ(idsDe("a"), todos);
    EXPECT_EQ(insertadas_, todos);
    EXPECT_EQ(llamadas, 0) << "new messages fire only the narrow notifiers";
}

TEST_F(TandasDelSocketTest, AConfirmThatWaitsBehindTheBacklogReplacesItsTemporaryCopyOnce) {
    Json a = chatDeLaTanda();
    a["messages"] = {msg("m0", 100), msg("999", 0, {{"status", "pending"}, {"isMe", true}, {"createdAtMs", nullptr}})};
    conChats({a});
    conCosto(5);
    frame(nuevo("a", msg("lento", 1000)));
    llegan(nombres("m", 1, 9), 1001);
    // The server's answer to the send, then the same frame again.
    frame(nuevo("a", msg("s1", 2000, {{"isMe", true}}), "999"));
    frame(nuevo("a", msg("s1", 2000, {{"isMe", true}}), "999"));
    unTurno();
    EXPECT_FALSE(c->confirmado("999"));
    EXPECT_EQ(idsDe("a").back(), "999") << "the temporary copy stays at the bottom until its confirm";

    hastaVaciar();
    std::vector<std::string> esperados{"m0", "lento"};
    for (const std::string& id : nombres("m", 1, 9)) esperados.push_back(id);
    esperados.push_back("s1");
    EXPECT_EQ(idsDe("a"), esperados);
    EXPECT_TRUE(c->confirmado("999"));
}

TEST_F(TandasDelSocketTest, TheBacklogOfADroppedConnectionStillGoesInAheadOfTheNewOne) {
    conChats({chatDeLaTanda()});
    // A frame costs more than a budget: one a turn, so that the reconnection (0.5 to 1 s
    // later) comes while the old connection's frames still wait.
    conCosto(100);
    frame(nuevo("a", msg("lento", 1000)));
    llegan(nombres("m", 1, 12), 1001);
    auto viejo = canal;
    viejo->handlers.done();
    EXPECT_FALSE(c->conectado());
    // What the new connection brings: one new message and one the backlog already holds.
    bool enviados = false;
    size_t yaAplicados = 0;
    QObject::connect(c.get(), &WorkspaceController::cambiado, [&] {
        if (enviados || canales.size() < 2 || !c->conectado()) return;
        enviados = true;
        yaAplicados = insertadas_.size();
        canales.back()->recibir(nuevo("a", msg("n1", 3000)));
        canales.back()->recibir(nuevo("a", msg("m5", 1005)));
    });
    hastaVaciar();
    ASSERT_TRUE(enviados);
    EXPECT_LT(yaAplicados, 13u) << "the new connection opened while the old one's frames waited";
    std::vector<std::string> esperados{"lento"};
    for (const std::string& id : nombres("m", 1, 12)) esperados.push_back(id);
    esperados.push_back("n1");
    EXPECT_EQ(idsDe("a"), esperados);
    EXPECT_EQ(insertadas_, esperados) << "every message went in once, the old connection's first";
}

}  // namespace
}  // namespace tolvan::test
