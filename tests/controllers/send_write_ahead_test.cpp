// Write-ahead of sends: a send's frame leaves only once the store has its message, for
// typed texts, the rich sends stored at once and retries; a store that fails or never
// answers does not hold the chat for good. A stored server copy that names the temporary
// id it replaced keeps that id's leftover row from coming back on the next load.

#include "controller_fixture.h"

#include "features/workspace/data/local/local_store.h"
#include "core/log.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "support/run_task.h"
#include "support/por_dentro.h"
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"

#include <QCoreApplication>

#include <algorithm>

#include <coroutine>
#include <functional>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

constexpr int64_t kT0 = 1'700'000'000'000;  // ManualClock's start

// The fake store, whose single-message writes wait until released (or fail) when asked.
class AlmacenQueRetiene : public AlmacenFalso {
public:
    bool retener = false;
    bool fallar = false;

    QCoro::Task<void> upsertMessage(QString chatId, Json message) override {
        if (retener) {
            Espera espera{this};
            co_await espera;
        }
        if (fallar) throw LocalStoreError("disco lleno");
        auto escritura = AlmacenFalso::upsertMessage(std::move(chatId), std::move(message));
        co_await std::move(escritura);
    }

    void soltar() {
        auto lista = std::move(esperando_);
        esperando_.clear();
        for (auto h : lista) h.resume();
    }
    size_t retenidas() const { return esperando_.size(); }

private:
    struct Espera {
        AlmacenQueRetiene* almacen;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { almacen->esperando_.push_back(h); }
        void await_resume() const noexcept {}
    };
    std::vector<std::coroutine_handle<>> esperando_;
};

QCoro::Task<std::optional<bool>> sondaFija(std::optional<bool> hay) { co_return hay; }

Json chatDirecto(const std::string& id, int64_t ultimo) {
    return Json{{"id", id},
                {"name", "Chat " + id},
                {"isGroup", false},
                {"peerUserId", "u-" + id},
                {"lastMessageAtMs", ultimo},
                {"messages", Json::array()}};
}

class EscrituraAnticipada : public ControladorTest {
protected:
    // Server mode with chats "a" (active) and "b"; every channel the socket opens is kept, so
    // that frames written before a reconnection still count.
    void SetUp() override {
        almacen = propio;
        crear();
        conChats({chatDirecto("a", kT0 - 1000), chatDirecto("b", kT0 - 2000)});
        c->sondaDeInternet = [] { return sondaFija(true); };
        c->openChat(QStringLiteral("a"));
    }
    void TearDown() override {
        // Coroutines still waiting on the store end with it.
        propio->retener = false;
        propio->soltar();
    }
    std::vector<Json> enviados() const {
        std::vector<Json> r;
        for (const auto& k : canales)
            for (auto& s : k->enviadosDeTipo("message.send")) r.push_back(std::move(s));
        return r;
    }
    size_t sobres() const { return enviados().size(); }
    QString ultimoId() { return QString::fromStdString(chat("a")["messages"].back()["id"].get<std::string>()); }
    bool guardado(const QString& id) {
        for (const auto& m : propio->mensajes["a"])
            if (m.value("id", "") == id.toStdString()) return true;
        return false;
    }

    std::shared_ptr<AlmacenQueRetiene> propio = std::make_shared<AlmacenQueRetiene>();
};

struct CasoDeEnvio {
    const char* nombre;
    std::function<void(WorkspaceController&)> enviar;
};

class EscrituraAnticipadaPorEnvio : public EscrituraAnticipada, public ::testing::WithParamInterface<CasoDeEnvio> {};

TEST_P(EscrituraAnticipadaPorEnvio, FrameLeavesOnlyAfterTheStoreHasTheMessage) {
    propio->retener = true;
    GetParam().enviar(*c);
    const QString id = ultimoId();
    c->sendMessage(QStringLiteral("detrás"));  // waits in the same chat, in order
    EXPECT_EQ(sobres(), 0u);
    EXPECT_FALSE(guardado(id));
    ASSERT_GE(propio->retenidas(), 1u);

    propio->retener = false;
    propio->soltar();
    EXPECT_TRUE(guardado(id));
    const auto sobresEscritos = enviados();
    ASSERT_EQ(sobresEscritos.size(), 2u);
    EXPECT_EQ(sobresEscritos[0].at("clientTempId"), id.toStdString());
    EXPECT_EQ(sobresEscritos[1].at("payload").at("text"), "detrás");
}

INSTANTIATE_TEST_SUITE_P(
    Envios, EscrituraAnticipadaPorEnvio,
    ::testing::Values(CasoDeEnvio{"texto", [](WorkspaceController& c) { c.sendMessage(QStringLiteral("hola")); }},
                      CasoDeEnvio{"sticker",
                                  [](WorkspaceController& c) { c.sendSticker(QStringLiteral("/u/s.webp")); }},
                      CasoDeEnvio{"encuesta",
                                  [](WorkspaceController& c) {
                                      c.sendPoll(NuevaEncuesta(QStringLiteral("¿Qué día?"),
                                                               {QStringLiteral("Lunes"), QStringLiteral("Martes")},
                                                               false, false));
                                  }},
                      CasoDeEnvio{"contacto",
                                  [](WorkspaceController& c) {
                                      c.compartirContactos({Json{{"id", "u-ana"}, {"name", "Ana"}}});
                                  }}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The fault: a send made while an earlier write of its chat ran waited for that write's
// end, which only the event loop hands back, so with the UI thread busy after the send the
// text was in no store when the program died. Every send's write is with the store when
// the call returns, and so is the stored copy of a send that failed.
TEST_F(EscrituraAnticipada, EverySendIsWithTheStoreBeforeTheCallReturns) {
    propio->retener = true;
    c->sendMessage(QStringLiteral("uno"));
    c->sendMessage(QStringLiteral("dos"));
    c->sendMessage(QStringLiteral("tres"));
    EXPECT_EQ(propio->retenidas(), 3u);
    propio->retener = false;
    propio->soltar();
    EXPECT_EQ(sobres(), 3u);

    // A failure mark reaches the store at once too, not at the loop's next turn.
    const QString id = ultimoId();
    propio->retener = true;
    clock.advance(12'000);  // no confirmation: failed
    ASSERT_EQ(dentro(c)._mensajeDelChat(QStringLiteral("a"), id)->at("status"), "failed");
    EXPECT_GE(propio->retenidas(), 1u);
}

TEST_F(EscrituraAnticipada, RetryWaitsForTheStoreToo) {
    c->sendMessage(QStringLiteral("hola"));
    const QString id = ultimoId();
    ASSERT_EQ(sobres(), 1u);
    clock.advance(12'000);  // no confirmation: failed
    ASSERT_EQ(dentro(c)._mensajeDelChat(QStringLiteral("a"), id)->at("status"), "failed");

    // The retry asks the server first; it lacks the text, so the text goes again.
    propio->retener = true;
    c->retrySend(id);
    ASSERT_TRUE(waitUntil([&] { return propio->retenidas() > 0; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(sobres(), 1u);
    propio->retener = false;
    propio->soltar();
    EXPECT_EQ(sobres(), 2u);
}

TEST_F(EscrituraAnticipada, StoreFailureStillSendsAndSaysSo) {
    std::vector<std::string> lineas;
    setLogSink([&](const std::string& l) { lineas.push_back(l); });
    propio->fallar = true;
    c->sendMessage(QStringLiteral("hola"));
    EXPECT_EQ(sobres(), 1u);
    setLogSink({});
    EXPECT_TRUE(std::any_of(lineas.begin(), lineas.end(), [](const std::string& l) {
        return l.rfind("[envio] no se guardó", 0) == 0 && l.find("disco lleno") != std::string::npos;
    }));
}

TEST_F(EscrituraAnticipada, StoreThatNeverAnswersHoldsTheChatOnlyForItsTimeLimit) {
    propio->retener = true;
    c->sendMessage(QStringLiteral("hola"));
    c->sendMessage(QStringLiteral("chau"));
    clock.advance(ColaDeEnvios::kEsperaDeGuardadoMs - 1);
    EXPECT_EQ(sobres(), 0u);
    clock.advance(1);
    EXPECT_EQ(sobres(), 2u);
}

// The confirmation stores the server's copy and then deletes the temporary row: a process
// that ends in between leaves both on disk.
TEST_F(EscrituraAnticipada, ConfirmedCopyNamesItsTemporaryIdAndKeepsTheLeftoverRowFromComingBack) {
    c->sendMessage(QStringLiteral("hola"));
    const QString id = ultimoId();
    frame(nuevo("a", Json{{"id", "s1"}, {"text", "hola"}, {"type", "user"}, {"isMe", true}, {"createdAtMs", kT0 + 5}},
                id.toStdString()));
    c->localStore();  // the batched write-through starts
    const auto& guardados = propio->mensajes["a"];
    const auto servidor =
        std::find_if(guardados.begin(), guardados.end(), [](const Json& m) { return m.value("id", "") == "s1"; });
    ASSERT_NE(servidor, guardados.end());
    EXPECT_EQ(servidor->value("clientTempId", ""), id.toStdString());

    // Chat "b" as the killed process left it: the temporary row beside the server's copy.
    propio->mensajes["b"] = {Json{{"id", "1699999990000"},
                                  {"text", "otra"},
                                  {"type", "user"},
                                  {"isMe", true},
                                  {"status", "pending"},
                                  {"createdAtMs", kT0 - 10'000}},
                             Json{{"id", "s2"},
                                  {"text", "otra"},
                                  {"type", "user"},
                                  {"isMe", true},
                                  {"createdAtMs", kT0 - 9000},
                                  {"clientTempId", "1699999990000"}},
                             // A failed text of its own stays.
                             Json{{"id", "1699999995000"},
                                  {"text", "otra"},
                                  {"type", "user"},
                                  {"isMe", true},
                                  {"status", "pending"},
                                  {"createdAtMs", kT0 - 5000}}};
    c->openChat(QStringLiteral("b"));
    ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count(QStringLiteral("b")) > 0; }, 2000));
    EXPECT_EQ(idsDe("b"), (std::vector<std::string>{"s2", "1699999995000"}));
    // The leftover row goes from the store too: a later page of older messages that holds it
    // without the server's copy would bring it back as a second, failed one.
    c->localStore();
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& b = propio->mensajes["b"];
            return std::none_of(b.begin(), b.end(), [](const Json& m) { return m.value("id", "") == "1699999990000"; });
        },
        2000));
    EXPECT_TRUE(c->confirmado(QStringLiteral("1699999990000")));
}

}  // namespace
}  // namespace tolvan::test
