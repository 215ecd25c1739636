// The people search's pause, order and failures, on a manual clock: a source whose answers
// take a set time per text, so that answers can be made to arrive out of order.

#include "features/workspace/presentation/viewmodels/buscador_con_pausa.h"

#include "core/net/api_exception.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace tolvan {
namespace {

// Types texts into a debounced search and moves a clock by hand, so no test waits in real time. A
// text first waits out the pause; the search then calls the fake source, which records it, sleeps
// on the same clock and answers or throws. One advance can therefore cover both waits, and the
// results, error and busy flag show what became of each request.
class FuenteLenta : public BuscadorConPausa::Fuente {
public:
    explicit FuenteLenta(ManualClock& clock) : clock_(clock) {}

    // The text is taken by value, so the coroutine keeps its own copy for the lookups after the
    // sleep.
    QCoro::Task<JsonList> buscar(QString texto) override {
        pedidos << texto;
        const auto d = demora.find(texto);
        auto espera = clock_.sleep(d == demora.end() ? 100 : d->second);
        co_await std::move(espera);
        // Looked up after the wait, so a failure takes as long to arrive as an answer would.
        if (const auto f = fallo.find(texto); f != fallo.end()) throw f->second;
        const std::string id = QString(QStringLiteral("id-") + texto).toStdString();
        // The one person found bears the searched text as name: asking for "ab" gives id "id-ab"
        // and name "ab", which tells whose answer is on show.
        co_return JsonList{Json{{"id", id}, {"name", texto.toStdString()}}};
    }

    QStringList pedidos;
    std::map<QString, int64_t> demora;
    std::map<QString, ApiException> fallo;

private:
    ManualClock& clock_;
};

class BuscadorTest : public ::testing::Test {
protected:
    QStringList nombres() const {
        QStringList r;
        for (const auto& p : buscador.resultados()) r << p.name;
        return r;
    }

    // Declared first because the source and the search are built on it; members are destroyed in
    // reverse order, so the clock goes last.
    ManualClock clock;
    FuenteLenta fuente{clock};
    BuscadorConPausa buscador{fuente, clock};
};

TEST_F(BuscadorTest, UnaLetraNoBuscaYDosBuscanUnaVezTrasLaPausa) {
    buscador.ponerTexto(QStringLiteral("a"));
    clock.advance(1000);
    EXPECT_TRUE(fuente.pedidos.isEmpty());
    EXPECT_FALSE(buscador.textoSuficiente());

    buscador.ponerTexto(QStringLiteral("ab"));
    clock.advance(BuscadorConPausa::kPausaMs - 1);
    EXPECT_TRUE(fuente.pedidos.isEmpty());
    clock.advance(1);
    EXPECT_EQ(fuente.pedidos, QStringList{QStringLiteral("ab")});
    EXPECT_TRUE(buscador.buscando());
    clock.advance(100);
    EXPECT_FALSE(buscador.buscando());
    EXPECT_EQ(nombres(), QStringList{QStringLiteral("ab")});
    EXPECT_EQ(buscador.resultados()[0].id, QStringLiteral("id-ab"));
    clock.advance(5000);
    EXPECT_EQ(fuente.pedidos.size(), 1);
}

TEST_F(BuscadorTest, TeclasSeguidasBuscanSoloElUltimoTexto) {
    buscador.ponerTexto(QStringLiteral("ab"));
    clock.advance(200);
    buscador.ponerTexto(QStringLiteral("abc"));
    clock.advance(200);
    // Deleting back below 2 characters before the pause ends sends nothing at all.
    buscador.ponerTexto(QStringLiteral("a"));
    clock.advance(1000);
    EXPECT_TRUE(fuente.pedidos.isEmpty());

    buscador.ponerTexto(QStringLiteral("ab"));
    // Shorter than the pause, or "ab" would have been sent too; the next text starts the wait
    // over.
    clock.advance(300);
    buscador.ponerTexto(QStringLiteral("abd"));
    clock.advance(BuscadorConPausa::kPausaMs + 100);
    EXPECT_EQ(fuente.pedidos, QStringList{QStringLiteral("abd")});
    // The text goes as typed, blanks included.
    buscador.ponerTexto(QStringLiteral(" ab "));
    clock.advance(BuscadorConPausa::kPausaMs);
    EXPECT_EQ(fuente.pedidos.last(), QStringLiteral(" ab "));
    clock.advance(1000);  // the last answer arrives: no search is left waiting when the test ends
}

// With a pause of P, "ab" is asked at P and due at P + 1000, while "abc" is asked at 2P and
// answered at 2P + 50. The answers swap order only while P stays under 950 ms.
TEST_F(BuscadorTest, UnaRespuestaViejaQueLlegaUltimaNoCambiaNada) {
    fuente.demora[QStringLiteral("ab")] = 1000;
    fuente.demora[QStringLiteral("abc")] = 50;
    buscador.ponerTexto(QStringLiteral("ab"));
    clock.advance(BuscadorConPausa::kPausaMs);
    buscador.ponerTexto(QStringLiteral("abc"));
    clock.advance(BuscadorConPausa::kPausaMs + 50);
    EXPECT_EQ(nombres(), QStringList{QStringLiteral("abc")});
    EXPECT_FALSE(buscador.buscando());

    // Made after the newer answer, so it counts only what the old one causes.
    QSignalSpy cambios(&buscador, &BuscadorConPausa::cambiado);
    clock.advance(1000);  // the answer for "ab" arrives now
    EXPECT_EQ(fuente.pedidos, (QStringList{QStringLiteral("ab"), QStringLiteral("abc")}));
    EXPECT_EQ(nombres(), QStringList{QStringLiteral("abc")});
    EXPECT_FALSE(buscador.buscando());
    EXPECT_EQ(cambios.count(), 0);
}

TEST_F(BuscadorTest, UnTextoCortoDescartaLaRespuestaEnCamino) {
    buscador.ponerTexto(QStringLiteral("ab"));
    clock.advance(BuscadorConPausa::kPausaMs);
    // Typed while "ab" is still on its way: the busy flag drops at once, and the answer due 100 ms
    // after the request must leave no trace.
    buscador.ponerTexto(QString());
    EXPECT_FALSE(buscador.buscando());
    clock.advance(1000);
    EXPECT_TRUE(buscador.resultados().empty());
    EXPECT_FALSE(buscador.error());
}

struct CasoDeFallo {
    const char* caso;
    ApiException fallo;
    QString linea;
};

TEST_F(BuscadorTest, UnFalloDaSuLineaYNoUnaListaVacia) {
    // A blank message gives the general line, and so does a failure without a status, even though
    // its own message is not blank.
    const std::vector<CasoDeFallo> casos = {
        {"el servidor explica", ApiException(500, QStringLiteral("Base caída")), QStringLiteral("Base caída")},
        {"el servidor calla", ApiException(503, QStringLiteral("  ")), textoDeFalloDeBusqueda()},
        {"sin respuesta", ApiException(std::nullopt, QStringLiteral("Error de red")), textoDeFalloDeBusqueda()},
    };
    for (const auto& c : casos) {
        // emplace does not replace an existing key, so without clearing, every case after the
        // first would throw the first failure again.
        fuente.fallo.clear();
        fuente.fallo.emplace(QStringLiteral("zz"), c.fallo);
        buscador.ponerTexto(QStringLiteral("zz"));
        clock.advance(BuscadorConPausa::kPausaMs + 100);
        ASSERT_TRUE(buscador.error()) << c.caso;
        EXPECT_EQ(*buscador.error(), c.linea) << c.caso;
        EXPECT_TRUE(buscador.resultados().empty()) << c.caso;
        EXPECT_FALSE(buscador.buscando()) << c.caso;
        buscador.ponerTexto(QString());
    }
    // The next answer clears the line.
    buscador.ponerTexto(QStringLiteral("zy"));
    clock.advance(BuscadorConPausa::kPausaMs + 100);
    EXPECT_FALSE(buscador.error());
    EXPECT_EQ(nombres(), QStringList{QStringLiteral("zy")});
}

}  // namespace
}  // namespace tolvan
