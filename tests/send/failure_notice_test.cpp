// Announcing a failed send: when it is shown, and the internet probe that turns a silent
// server into "no internet".

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/anuncio_de_fallos.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <vector>

namespace tolvan {
namespace {

// The answer is passed by value and so is fixed when the probe starts; changing `internet` during
// the wait has no effect on it. The task ends once the manual clock has moved 3000 ms.
QCoro::Task<std::optional<bool>> sondaFalsa(Clock* clock, std::optional<bool> respuesta) {
    co_await clock->sleep(3000);
    co_return respuesta;
}

class AnuncioTest : public ::testing::Test {
protected:
    // The same fake is passed twice because it plays both roles, the host of the announcer and the
    // controller's context.
    AnuncioTest() : anuncio(dueno, dueno) {}

    // The owner's side: one message, "1" in chat "A", while `existe`.
    struct Dueno final : AnuncioDeFallos::Anfitrion, ContextoDelControlador {
        explicit Dueno(AnuncioTest& t) : t(t) {}
        // Returns null for another chat, another id or a message that no longer exists. verMensaje
        // and cambiarMensaje then return false without calling their callback.
        Json* mensaje(const QString& chatId, const QString& id) const {
            if (chatId != QStringLiteral("A") || id != QStringLiteral("1") || !t.existe) return nullptr;
            return &t.mensaje;
        }
        bool descartado() const override { return t.descartado; }
        void notificar() override {}
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        bool conectado() const override { return t.conectado; }
        bool verMensaje(const QString& chatId, const QString& id,
                        const std::function<void(const Json&)>& ver) const override {
            const Json* m = mensaje(chatId, id);
            if (m) ver(*m);
            return m != nullptr;
        }
        bool cambiarMensaje(const QString& chatId, const QString& id,
                            const std::function<void(Json&)>& cambio) override {
            Json* m = mensaje(chatId, id);
            if (m) cambio(*m);
            return m != nullptr;
        }
        QString chatActivoId() const override { return t.activo; }
        // Keeps a copy of the map as it is at this moment, so later changes to `mensaje` don't
        // alter what was recorded as saved.
        void guardarNoEnviado(const QString& chatId, const QString& id) override {
            if (const Json* m = mensaje(chatId, id)) t.guardados.push_back(*m);
        }
        void alExplicarFallo(const QString&, const QString& id, const QString& frase) override {
            t.explicados.emplace_back(id, frase);
        }
        QCoro::Task<std::optional<bool>> hayInternet() override {
            // Counted when the probe is asked for, before its wait, so `sondas` also includes
            // probes that haven't answered yet.
            ++t.sondas;
            return sondaFalsa(&t.clock, t.internet);
        }
        // A reference to the fixture, so a test can change `activo`, `conectado` or `mensaje`
        // between two steps and the announcer sees the new value at its next question.
        AnuncioTest& t;
    };

    ManualClock clock;
    // Starts as "pending" because marcarSinConfirmar changes nothing in any other status.
    Json mensaje = {{"id", "1"}, {"type", "user"}, {"isMe", true}, {"status", "pending"}};
    bool existe = true;
    bool descartado = false;
    bool conectado = true;
    QString activo = QStringLiteral("A");
    std::optional<bool> internet = true;
    int sondas = 0;
    std::vector<Json> guardados;
    std::vector<std::pair<QString, QString>> explicados;
    // Declared after the fields it reads and before `anuncio`, which is built from it. Members are
    // destroyed in reverse order, so the announcer goes before its host.
    Dueno dueno{*this};
    AnuncioDeFallos anuncio;
};

// The task is ready although the clock never moves, which shows that this path doesn't wait for a
// probe.
TEST_F(AnuncioTest, BlockedPeerIsExplainedAtOnce) {
    marcarFallido(mensaje, CausaDeFallo::bloqueo);
    auto t = anuncio.anunciar("A", "1");
    EXPECT_TRUE(t.isReady());
    EXPECT_EQ(sondas, 0);
    ASSERT_EQ(explicados.size(), 1u);
    EXPECT_EQ(explicados[0].second, fraseDeFallo(CausaDeFallo::bloqueo));
}

struct CasoDeSonda {
    const char* nombre;
    std::optional<bool> internet;
    const char* causa;
};

class SondaDeInternet : public AnuncioTest, public ::testing::WithParamInterface<CasoDeSonda> {};

// With the connection down, an unconfirmed message first waits for the probe: nothing is explained
// until the 3000 ms have passed. The phrase is compared with the one for the map after the probe,
// so it must follow the updated cause.
TEST_P(SondaDeInternet, SilentServerWhileDisconnectedAsksForInternetFirst) {
    conectado = false;
    internet = GetParam().internet;
    marcarSinConfirmar(mensaje);
    auto t = anuncio.anunciar("A", "1");
    EXPECT_TRUE(explicados.empty());
    clock.advance(3000);
    ASSERT_TRUE(t.isReady());
    EXPECT_EQ(sondas, 1);
    EXPECT_EQ(mensaje.at("falloCausa"), GetParam().causa);
    // Comparing an empty optional with false gives false, so the undecided case expects 0 saved
    // copies, the same as true. Only a definite "no internet" changes the cause and needs the
    // message saved again.
    EXPECT_EQ(guardados.size(), GetParam().internet == false ? 1u : 0u);
    ASSERT_EQ(explicados.size(), 1u);
    EXPECT_EQ(explicados[0].second, fraseDeFalloDe(mensaje));
}

INSTANTIATE_TEST_SUITE_P(Casos, SondaDeInternet,
                         ::testing::Values(CasoDeSonda{"sinInternet", false, "sinInternet"},
                                           CasoDeSonda{"conInternet", true, "sinServidor"},
                                           CasoDeSonda{"indeciso", std::nullopt, "sinServidor"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Checks that chat and message are looked at again after the wait, not just before it. The first
// round switches the active chat while the probe runs; the second returns to "A" but confirms the
// message before the clock moves.
TEST_F(AnuncioTest, NothingIsShownWhenThingsChangedDuringTheProbe) {
    conectado = false;
    marcarSinConfirmar(mensaje);
    auto t = anuncio.anunciar("A", "1");
    activo = QStringLiteral("B");  // the user opened another chat
    clock.advance(3000);
    EXPECT_TRUE(explicados.empty());

    activo = QStringLiteral("A");
    auto otra = anuncio.anunciar("A", "1");
    mensaje["status"] = "sent";  // confirmed meanwhile
    clock.advance(3000);
    EXPECT_TRUE(explicados.empty());
}

TEST_F(AnuncioTest, CutUploadAndDisposedOwnerAreSilent) {
    marcarFallido(mensaje, std::nullopt, FalloDeEnvio::cancelado());
    auto t = anuncio.anunciar("A", "1");
    EXPECT_TRUE(explicados.empty());
    // Starts from a new map so that the earlier "cancelado" can't explain the silence. A block is
    // normally told at once, so here it is `descartado` that keeps it quiet.
    mensaje = Json{{"id", "1"}, {"status", "pending"}};
    marcarFallido(mensaje, CausaDeFallo::bloqueo);
    descartado = true;
    auto u = anuncio.anunciar("A", "1");
    EXPECT_TRUE(explicados.empty());
}

}  // namespace
}  // namespace tolvan
