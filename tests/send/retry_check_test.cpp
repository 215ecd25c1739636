// The server check before a retry: a message that did arrive is not sent again, one that
// did not is re-sent once while its chat is open, and goes back to failed otherwise.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/verificacion_de_reenvios.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <vector>

namespace tolvan {
namespace {

// Drives a retry check end to end on a manual clock, with no network. `verificarYReintentar` reads
// the stored messages through `Dueno` and asks it for newer ones; that request sleeps until a test
// advances the clock. The outcome then comes back through `Dueno` as a re-send, or as a changed,
// saved and announced message. Those calls land in the fixture's vectors and counter, which the
// tests compare.
class VerificacionTest : public ::testing::Test {
protected:
    // One fake plays both parts the verifier needs, its host and the controller context, so it is
    // passed for both parameters.
    VerificacionTest() : verificacion(dueno, dueno) {}

    // The owner's side: chat "A" holds `lista`.
    struct Dueno final : VerificacionDeReenvios::Anfitrion, ContextoDelControlador {
        explicit Dueno(VerificacionTest& t) : t(t) {}
        bool descartado() const override { return false; }
        void notificar() override {}
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        bool verAnteriores(const QString& chatId, const QString& id,
                           const std::function<bool(const Json&)>& ver) const override {
            // False means the chat is not held here. An id missing from "A" still gives true, but
            // `ver` is never called because the loop below starts from 0.
            if (chatId != QStringLiteral("A")) return false;
            const auto i = t.posicion(id);
            // Goes backwards from the message just before `id`, until `ver` returns false. For
            // "17" at index 2 it visits 1, then 0. The test comes before the decrement, so the
            // unsigned index is never used below 0.
            for (size_t j = i.value_or(0); j-- > 0;)
                if (!ver(t.lista[j])) break;
            return true;
        }
        bool verMensaje(const QString& chatId, const QString& id,
                        const std::function<void(const Json&)>& ver) const override {
            const auto i = chatId == QStringLiteral("A") ? t.posicion(id) : std::nullopt;
            if (!i) return false;
            ver(t.lista[*i]);
            return true;
        }
        bool cambiarMensaje(const QString& chatId, const QString& id,
                            const std::function<void(Json&)>& cambio) override {
            const auto i = chatId == QStringLiteral("A") ? t.posicion(id) : std::nullopt;
            if (!i) return false;
            cambio(t.lista[*i]);
            return true;
        }
        QString chatActivoId() const override { return t.activo; }
        QCoro::Task<void> traerNuevos(QString chatId, std::optional<int64_t> desde) override {
            // Recorded at the call, before the answer, so `pedidos` counts checks that are still
            // waiting as well.
            t.pedidos.emplace_back(chatId, desde);
            int64_t demora = 500;
            // Takes one delay per call, so a check asked later can be given an earlier answer.
            if (!t.demoras.empty()) {
                demora = t.demoras.front();
                t.demoras.pop_front();
            }
            return traer(&t, demora);
        }
        void reenviar(const QString&, const QString& id) override {
            t.reenvios.push_back(id);
            // The verified mark is taken during the re-send itself. A second `tomarVerificado` for
            // the same id must then find nothing.
            EXPECT_TRUE(t.verificacion.tomarVerificado(id));
        }
        void guardarNoEnviado(const QString& chatId, const QString& id) override {
            if (chatId != QStringLiteral("A")) return;
            // Copies the message as it stands at this call. An id no longer in the list adds
            // nothing to `guardados`.
            for (const Json& m : t.lista)
                if (m.value("id", "") == id.toStdString()) {
                    t.guardados.push_back(m);
                    return;
                }
        }
        void avisarMensajesDe(const QString&) override { ++t.avisos; }
        VerificacionTest& t;
    };
    // The server answers after `demora` ms; when it had the message, the reconciliation
    // replaces the local copy by the server's.
    static QCoro::Task<void> traer(VerificacionTest* t, int64_t demora) {
        // Stays suspended until the test advances the clock by `demora`. Whatever a test changes
        // meanwhile is what the check finds on waking.
        co_await t->clock.sleep(demora);
        // Replacing index 2 also changes the id from "17" to "srv-9", so a later search for "17"
        // fails. That is how the verifier can tell that the message had arrived.
        if (t->servidorLoTiene)
            t->lista[2] = Json{{"id", "srv-9"}, {"text", "hola"}, {"status", "sent"}, {"isMe", true}};
    }

    // Where chat "A" holds the message with that text id.
    std::optional<size_t> posicion(const QString& id) const {
        // A message without an id reads as "" instead of throwing, so it can match nothing but an
        // empty id.
        for (size_t i = 0; i < lista.size(); ++i)
            if (lista[i].value("id", "") == id.toStdString()) return i;
        return std::nullopt;
    }

    ManualClock clock;
    // "17" must stay at index 2, because `traer` and the tests use that index directly. The two
    // before it differ on purpose for the starting time: "s1" is confirmed at 100, while "s2" has
    // a later time, 200, but failed.
    Json lista = Json::array(
        {Json{{"id", "s1"}, {"status", "read"}, {"createdAtMs", 100}},
         Json{{"id", "s2"}, {"status", "failed"}, {"createdAtMs", 200}},
         Json{{"id", "17"}, {"text", "hola"}, {"isMe", true}, {"status", "failed"}, {"falloCausa", "sinServidor"}}});
    QString activo = QStringLiteral("A");
    bool servidorLoTiene = false;
    std::deque<int64_t> demoras;  // per check, in the order asked; 500 ms when empty
    std::vector<std::pair<QString, std::optional<int64_t>>> pedidos;
    std::vector<QString> reenvios;
    std::vector<Json> guardados;
    int avisos = 0;
    // Declared before `verificacion`, which receives it in the constructor, and therefore
    // destroyed after it.
    Dueno dueno{*this};
    VerificacionDeReenvios verificacion;
};

// The request starts at 100 and not at 200, since the nearer message "s2" failed and its time
// proves nothing about the server. After the answer "17" is gone from the list, so nothing is
// re-sent.
TEST_F(VerificacionTest, MessageTheServerHadIsNotSentAgain) {
    servidorLoTiene = true;
    // Puts the message in the state a pressed retry leaves; the earlier failure cause is dropped
    // with it.
    VerificacionDeReenvios::marcarReintentando(lista[2]);
    EXPECT_FALSE(lista[2].contains("falloCausa"));
    auto t = verificacion.verificarYReintentar("A", "17");
    clock.advance(500);
    ASSERT_TRUE(t.isReady());
    EXPECT_TRUE(reenvios.empty());
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].second, 100);  // from the last confirmed message before it
}

// The second press finds the check of "17" still running and finishes at once, with no request of
// its own. One request and one re-send remain for the two presses.
TEST_F(VerificacionTest, UnsentMessageIsResentOnceEvenWhenRetriedTwice) {
    auto primera = verificacion.verificarYReintentar("A", "17");
    auto segunda = verificacion.verificarYReintentar("A", "17");
    EXPECT_TRUE(verificacion.verificando("17"));
    EXPECT_TRUE(segunda.isReady());
    clock.advance(500);
    EXPECT_EQ(reenvios, std::vector<QString>{"17"});
    EXPECT_EQ(pedidos.size(), 1u);
    EXPECT_FALSE(verificacion.verificando("17"));
    EXPECT_FALSE(verificacion.tomarVerificado("17"));  // consumed by the re-send
}

// The checks run at the same time but release their re-sends in the order pressed. "18" is
// answered at 100 ms and waits until "17" is answered at 500 ms; then both leave, "17" first.
TEST_F(VerificacionTest, RetriesOfOneChatLeaveInTheOrderPressedWhateverTheAnswerOrder) {
    lista.push_back(Json{{"id", "18"}, {"text", "chau"}, {"isMe", true}, {"status", "failed"}});
    demoras = {500, 100};
    auto primera = verificacion.verificarYReintentar("A", "17");
    auto segunda = verificacion.verificarYReintentar("A", "18");
    clock.advance(100);
    // The second check has its answer, but waits for the first.
    EXPECT_TRUE(reenvios.empty());
    EXPECT_TRUE(verificacion.verificando("18"));
    // Brings the clock to 500 ms in total, when the first check gets its answer.
    clock.advance(400);
    EXPECT_EQ(reenvios, (std::vector<QString>{"17", "18"}));
    EXPECT_FALSE(verificacion.verificando("17"));
    EXPECT_FALSE(verificacion.verificando("18"));
}

TEST_F(VerificacionTest, ChatLeftDuringTheCheckGoesBackToFailedSilently) {
    VerificacionDeReenvios::marcarReintentando(lista[2]);
    auto t = verificacion.verificarYReintentar("A", "17");
    // Changed while the check sleeps, so the test passes only if the open chat is looked up after
    // the answer and not just when the retry starts.
    activo = QStringLiteral("B");
    clock.advance(500);
    EXPECT_TRUE(reenvios.empty());
    EXPECT_EQ(lista[2].at("status"), "failed");
    EXPECT_EQ(lista[2].at("falloCausa"), "desconocido");  // derived again: no code
    // Going back to failed is also handed over for saving and announced, once each, so the stored
    // copy and the view follow the list.
    EXPECT_EQ(guardados.size(), 1u);
    EXPECT_EQ(avisos, 1);
}

}  // namespace
}  // namespace tolvan
