// Link previews: one request per address, the last 300 remembered, failures forgotten.

#include "core/media/vistas_previas.h"
#include "core/net/api_config.h"
#include "support/run_task.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace tolvan::test {
namespace {

// Replaces the fetcher with one that counts requests per address and picks its answer from words
// in the address: "nada" has no preview and "rara" has a malformed one. The fetcher and the
// remembered previews are static, so they are reset around each test.
class VistasPreviasTest : public ::testing::Test {
protected:
    void SetUp() override {
        VistasPrevias::olvidar();
        VistasPrevias::pedir() = [this](QString url) -> QCoro::Task<std::optional<Json>> {
            // Counted before the wait, so a second request made while the first is still pending
            // would show up.
            ++pedidos[url];
            auto espera = esperar();
            co_await espera;
            // Thrown after the wait, so the failure reaches the caller from a suspended request,
            // as a lost connection would.
            if (fallar) throw std::runtime_error("sin conexión");
            if (url.contains("nada")) co_return std::nullopt;
            Json mapa = {{"url", url.toStdString()},
                         {"dominio", "ej.test"},
                         {"titulo", "  Título  "},
                         {"descripcion", "   "},
                         {"proporcion", 1.5}};
            if (url.contains("rara")) mapa["proporcion"] = "ancha";
            co_return mapa;
        };
    }
    void TearDown() override {
        // The fetcher holds a pointer to this fixture, which is destroyed after the test, so it
        // must not stay installed.
        VistasPrevias::pedir() = nullptr;
        VistasPrevias::olvidar();
    }
    // A turn of the event loop, as a network answer would take.
    static QCoro::Task<void> esperar() {
        // The timer lives in the coroutine's frame and so survives the suspension that waits for
        // it.
        QTimer temporizador;
        temporizador.setSingleShot(true);
        temporizador.start(0);
        co_await temporizador;
    }

    std::map<QString, int> pedidos;
    bool fallar = false;
};

TEST_F(VistasPreviasTest, TwoCardsOfOneAddressMakeOneRequest) {
    // QCoro tasks start running when they are called, so both are under way before either is
    // awaited. Awaiting the first before making the second would test only the remembered answer
    // and not the sharing of a pending request.
    auto a = VistasPrevias::de("https://ej.test/a");
    auto b = VistasPrevias::de("https://ej.test/a");
    const auto va = runTask(std::move(a));
    const auto vb = runTask(std::move(b));
    ASSERT_TRUE(va.has_value());
    EXPECT_EQ(va, vb);
    EXPECT_EQ(pedidos["https://ej.test/a"], 1);
    EXPECT_EQ(va->titulo, "Título");
    EXPECT_EQ(va->descripcion, std::nullopt);
    EXPECT_EQ(va->proporcion, 1.5);
    EXPECT_TRUE(VistasPrevias::yaSabe("https://ej.test/a"));
    EXPECT_EQ(VistasPrevias::lista("https://ej.test/a"), va);
}

TEST_F(VistasPreviasTest, The301stAddressEvictsTheFirst) {
    // Addresses 0 to 300 are 301, one over the limit, so just address 0 has to go.
    for (int i = 0; i < 301; ++i) runTask(VistasPrevias::de(QStringLiteral("https://ej.test/%1").arg(i)));
    EXPECT_FALSE(VistasPrevias::yaSabe("https://ej.test/0"));
    EXPECT_TRUE(VistasPrevias::yaSabe("https://ej.test/1"));
    EXPECT_TRUE(VistasPrevias::yaSabe("https://ej.test/300"));
    // A forgotten address is requested again, for a count of 2, while address 300 is still
    // answered from memory and stays at 1.
    runTask(VistasPrevias::de("https://ej.test/0"));
    EXPECT_EQ(pedidos["https://ej.test/0"], 2);
    runTask(VistasPrevias::de("https://ej.test/300"));
    EXPECT_EQ(pedidos["https://ej.test/300"], 1);
}

TEST_F(VistasPreviasTest, FailuresAreForgottenNoPreviewIsRemembered) {
    fallar = true;
    EXPECT_EQ(runTask(VistasPrevias::de("https://ej.test/f")), std::nullopt);
    EXPECT_FALSE(VistasPrevias::yaSabe("https://ej.test/f"));
    QCoreApplication::processEvents();
    fallar = false;
    EXPECT_TRUE(runTask(VistasPrevias::de("https://ej.test/f")).has_value());
    EXPECT_EQ(pedidos["https://ej.test/f"], 2);

    // An answer that cannot be parsed counts as a failure and is not remembered.
    EXPECT_EQ(runTask(VistasPrevias::de("https://ej.test/rara")), std::nullopt);  // "proporcion" not a number
    EXPECT_FALSE(VistasPrevias::yaSabe("https://ej.test/rara"));

    // "No preview" is a valid answer: it is remembered, and asking again makes no second request.
    EXPECT_EQ(runTask(VistasPrevias::de("https://ej.test/nada")), std::nullopt);
    EXPECT_TRUE(VistasPrevias::yaSabe("https://ej.test/nada"));
    runTask(VistasPrevias::de("https://ej.test/nada"));
    EXPECT_EQ(pedidos["https://ej.test/nada"], 1);
}

TEST_F(VistasPreviasTest, WithoutAFetcherNothingIsRemembered) {
    VistasPrevias::pedir() = nullptr;
    EXPECT_EQ(runTask(VistasPrevias::de("https://ej.test/a")), std::nullopt);
    EXPECT_FALSE(VistasPrevias::yaSabe("https://ej.test/a"));
}

TEST(VistaPrevia, ThePictureComesThroughTheServersProxyEncoded) {
    ApiConfig::setApiBaseForTesting("https://api.tolvan.test");
    // The spaces around the address are trimmed and the rest is escaped whole. A bare "&" would
    // end the proxy's url parameter early, so it becomes %26, and the inner space becomes %20.
    VistaPrevia vista =
        VistaPrevia::desdeMapa(Json{{"url", "https://x.test"}, {"imagen", " https://x.test/a b&c.png "}});
    EXPECT_EQ(vista.urlDeImagen().value_or("").toStdString(),
              "https://api.tolvan.test/uploads/_vista-previa?url=https%3A%2F%2Fx.test%2Fa%20b%26c.png");
    EXPECT_EQ(VistaPrevia::desdeMapa(Json{{"url", "u"}}).urlDeImagen(), std::nullopt);
    // The base address is global, so this test's value must not stay for later ones.
    ApiConfig::setApiBaseForTesting(QString());
}

}  // namespace
}  // namespace tolvan::test
