// The voice-note chain: which note follows, the transition sound and every way a waiting
// step gives up.

#include "fake_audio_service.h"

#include "core/clock.h"
#include "core/preferences.h"
#include "features/workspace/presentation/controllers/send/cadena_de_notas.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {
namespace {

// Follows the chain that starts the next voice note when one ends by itself. The calls go in
// order: empezo arms the chain with the playing note, alTerminarSola gives the step to follow, and
// seguir waits for the transition sound and then looks the note up again in the current list
// before playing it. The clock is moved by hand, so tests can change the list, the open chat or
// the playing note during the wait. The search for the next note and the stored playback speed are
// tested separately.
Json nota(const char* id, const char* url = "/uploads/n.m4a") {
    return Json{{"id", id}, {"type", "audio"}, {"mediaUrl", url}, {"duration", 7}};
}
Json texto(const char* id) { return Json{{"id", id}, {"type", "user"}, {"text", "hola"}}; }
Json sistema(const char* id) { return Json{{"id", id}, {"type", "system"}, {"text", "x"}}; }
// Has type "user" like an ordinary text; just the deleted flag makes the chain skip it instead of
// stopping.
Json borrado(const char* id) { return Json{{"id", id}, {"type", "user"}, {"deleted", true}}; }

// desde is the index of the note that ended, and an empty esperado means the chain stops there.
struct CasoDeSiguiente {
    const char* nombre;
    Json lista;
    int desde;
    std::optional<int> esperado;
};

class SiguienteNota : public ::testing::TestWithParam<CasoDeSiguiente> {};

TEST_P(SiguienteNota, SkipsSystemAndDeletedStopsAtAnythingElse) {
    EXPECT_EQ(siguienteNotaEncadenable(GetParam().lista, GetParam().desde), GetParam().esperado);
}

// From index 0, "saltaSistemaYBorrado" passes over 1 and 2 and gives 3, while "textoCorta" stops
// at the text on 1 although a note follows. An audio with an empty mediaUrl also stops the chain,
// but a localPath alone is enough to play.
INSTANTIATE_TEST_SUITE_P(
    Casos, SiguienteNota,
    ::testing::Values(
        CasoDeSiguiente{"seguidas", Json::array({nota("a"), nota("b")}), 0, 1},
        CasoDeSiguiente{"saltaSistemaYBorrado", Json::array({nota("a"), sistema("s"), borrado("d"), nota("b")}), 0, 3},
        CasoDeSiguiente{"textoCorta", Json::array({nota("a"), texto("t"), nota("b")}), 0, std::nullopt},
        CasoDeSiguiente{"notaSinArchivoCorta",
                        Json::array({nota("a"), Json{{"id", "x"}, {"type", "audio"}, {"mediaUrl", ""}}, nota("b")}), 0,
                        std::nullopt},
        CasoDeSiguiente{"soloRutaLocal",
                        Json::array({nota("a"), Json{{"id", "x"}, {"type", "audio"}, {"localPath", "/tmp/v.m4a"}}}), 0,
                        1},
        CasoDeSiguiente{"noMapaCorta", Json::array({nota("a"), 5, nota("b")}), 0, std::nullopt},
        CasoDeSiguiente{"indiceNegativo", Json::array({nota("a"), nota("b")}), -1, std::nullopt},
        CasoDeSiguiente{"ultima", Json::array({nota("a")}), 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nombre); });

class CadenaTest : public ::testing::Test {
protected:
    // The sound lasts 300 ms on the same manual clock; the chain keeps a pointer to it, so sonido
    // is declared first.
    CadenaTest() : sonido(clock, 300), cadena(&sonido) {}

    // Starts the chain's step after note `desde` of the list ended by itself.
    QCoro::Task<void> terminarYSeguir(int desde) {
        cadena.empezo("A", &lista[static_cast<size_t>(desde)]);
        auto paso = cadena.alTerminarSola("A", lista);
        // With nothing to follow, the caller still gets a task, one that has already finished.
        if (!paso) return noHay();
        // The list is handed over as a function, not as a value, so the lookup after the wait sees
        // changes made in the meantime.
        return cadena.seguir(
            *paso, [this] { return lista; },
            [this](int index, const PasoDeCadena& p) {
                // Arms the chain for the note just started; without this the chain would end after
                // one step.
                cadena.empezo(p.chatId, &lista[static_cast<size_t>(index)]);
                tocadas.push_back(index);
            },
            [this](const QString& chatId) { return abierto == chatId; });
    }
    static QCoro::Task<void> noHay() { co_return; }

    ManualClock clock;
    test::FakeSonidoDeTransicion sonido;
    CadenaDeNotas cadena;
    Json lista = Json::array({nota("a"), sistema("s"), nota("b"), nota("c")});
    // The chat on screen; empty means that none is open.
    QString abierto = QStringLiteral("A");
    std::vector<int> tocadas;
};

TEST_F(CadenaTest, PlaysTheNextNoteAfterTheTransitionSound) {
    auto t = terminarYSeguir(0);
    EXPECT_TRUE(tocadas.empty());
    clock.advance(300);
    ASSERT_TRUE(t.isReady());
    // Index 1 is a system message, so the note after "a" is the one at 2.
    EXPECT_EQ(tocadas, std::vector<int>{2});
    EXPECT_EQ(sonido.reproducciones, 1);
    // The chained note is armed again: when it ends, the chain goes on to "c".
    auto siguiente = cadena.alTerminarSola("A", lista);
    ASSERT_TRUE(siguiente);
    EXPECT_EQ(siguiente->id(), QStringLiteral("c"));
}

TEST_F(CadenaTest, FindsTheNoteAfterTheListChanged) {
    auto t = terminarYSeguir(0);
    // Note "b" moves from index 2 to 3 and its contents change below, so neither the old position
    // nor a comparison of whole maps would find it; its id does.
    lista.insert(lista.begin(), texto("nuevo"));  // an older page arrived meanwhile
    lista[3]["status"] = "read";                  // and the note's map was replaced
    clock.advance(300);
    EXPECT_EQ(tocadas, std::vector<int>{3});
}

enum class Interrupcion { otraNota, corte, chatCerrado, otroChat, pasoNuevo };

struct CasoDeInterrupcion {
    const char* nombre;
    Interrupcion que;
};

class CadenaInterrumpida : public CadenaTest, public ::testing::WithParamInterface<CasoDeInterrupcion> {};

TEST_P(CadenaInterrumpida, WaitingStepGivesUp) {
    auto t = terminarYSeguir(0);
    // Leaves the step in the middle of the 300 ms sound, so each interruption below arrives while
    // it waits.
    clock.advance(100);
    switch (GetParam().que) {
        case Interrupcion::otraNota:
            cadena.empezo("A", &lista[3]);
            break;
        case Interrupcion::corte:
            cadena.cortar();
            break;
        case Interrupcion::chatCerrado:
            abierto.clear();
            break;
        case Interrupcion::otroChat:
            cadena.cambioDeChat("B");
            break;
        // A second step for the note at index 3 replaces the waiting one. Its callback adds 100,
        // so {103} shows that the new step played and that the old one, which would have added 2,
        // gave up. The null last argument leaves out the open-chat check.
        case Interrupcion::pasoNuevo: {
            auto otro = cadena.seguir(
                PasoDeCadena{"A", std::make_shared<const Json>(lista[3])}, [this] { return lista; },
                [this](int index, const PasoDeCadena&) { tocadas.push_back(100 + index); }, nullptr);
            clock.advance(1000);
            EXPECT_EQ(tocadas, std::vector<int>{103});
            // Returns early because the shared check below expects nothing to have been played.
            return;
        }
    }
    clock.advance(1000);
    // Giving up must also finish the task, not leave it waiting.
    ASSERT_TRUE(t.isReady());
    EXPECT_TRUE(tocadas.empty());
}

INSTANTIATE_TEST_SUITE_P(Casos, CadenaInterrumpida,
                         ::testing::Values(CasoDeInterrupcion{"otraNotaEmpezada", Interrupcion::otraNota},
                                           CasoDeInterrupcion{"cortada", Interrupcion::corte},
                                           CasoDeInterrupcion{"chatCerrado", Interrupcion::chatCerrado},
                                           CasoDeInterrupcion{"otroChatAbierto", Interrupcion::otroChat},
                                           CasoDeInterrupcion{"pasoMasNuevo", Interrupcion::pasoNuevo}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(CadenaTest, SeekingTo97PercentStopsTheChainAndBackBelowRestoresIt) {
    cadena.empezo("A", &lista[0]);
    // The limit itself counts: at exactly 0.97 the chain is off, and going back to 0.5 turns it on
    // again without another empezo.
    cadena.salto(0.97);
    EXPECT_FALSE(cadena.alTerminarSola("A", lista));
    cadena.salto(0.5);
    EXPECT_TRUE(cadena.alTerminarSola("A", lista));
}

TEST_F(CadenaTest, NoteOfAnotherChatDoesNotChain) {
    cadena.empezo("A", &lista[0]);
    // Asking for the wrong chat gives no step, and it does not disarm the chain either: the same
    // note still chains for "A" below.
    EXPECT_FALSE(cadena.alTerminarSola("B", lista));
    cadena.cambioDeChat("A");  // the same chat: nothing is cut
    EXPECT_TRUE(cadena.alTerminarSola("A", lista));
}

TEST(PasoDeCadena, DurationDefaultsToTenSeconds) {
    EXPECT_EQ((PasoDeCadena{"A", std::make_shared<const Json>(Json{{"id", "x"}, {"type", "audio"}})}.duracion()), 10);
    EXPECT_EQ((PasoDeCadena{"A", std::make_shared<const Json>(Json{{"id", 3}, {"duration", 4}})}.duracion()), 4);
    // An id that is a number is not accepted as an id, so the result is empty.
    EXPECT_FALSE((PasoDeCadena{"A", std::make_shared<const Json>(Json{{"id", 3}})}.id()));
}

class VelocidadDeAudioTest : public test::TempPreferencesTest {};

TEST_F(VelocidadDeAudioTest, StoresOnlyTheThreeSpeedsAndAnnouncesChanges) {
    VelocidadDeAudio velocidad(prefs());
    EXPECT_EQ(velocidad.valor(), 1.0);
    std::vector<double> oidas;
    auto sub = velocidad.escuchar([&](double v) { oidas.push_back(v); });
    // A speed outside the accepted set gives false and is not announced. Setting 1.5 twice gives
    // true both times but is heard once, since the second call changes nothing.
    EXPECT_FALSE(velocidad.poner(1.25));
    EXPECT_TRUE(velocidad.poner(1.5));
    EXPECT_TRUE(velocidad.poner(1.5));
    EXPECT_EQ(oidas, std::vector<double>{1.5});
    // Reads from preferences opened again, which shows that the speed was stored and not just kept
    // in memory.
    VelocidadDeAudio otra(*openAgain());
    EXPECT_EQ(otra.valor(), 1.5);
    // Writes past poner, as a damaged setting might; an unaccepted stored value is read as 1.0.
    prefs().setDouble("audio_velocidad", 3.0);
    EXPECT_EQ(VelocidadDeAudio(prefs()).valor(), 1.0);
}

}  // namespace
}  // namespace tolvan
