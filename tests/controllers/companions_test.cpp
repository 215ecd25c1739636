/*
 * Exercises the small state-holding helpers that workspace controllers use, each built alone with
 * no server and no event loop. Notifications, sent marks and typing signals are captured by
 * callbacks that bump a counter or append to a vector, so the tests check how often, in what order
 * and when something goes out. Helpers with timers take a ManualClock, and their timers fire
 * inside advance(), which makes every time below exact. The last tests feed plain JSON or option
 * lists to the divider, links and availability helpers and read the resulting state.
 */
#include "features/workspace/presentation/controllers/agrupador.h"
#include "features/workspace/presentation/controllers/aviso_fino.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/escritura_propia.h"
#include "features/workspace/presentation/controllers/escritura_remota.h"
#include "features/workspace/presentation/controllers/limitador_de_leidos.h"
#include "features/workspace/presentation/controllers/lista/disponibilidades.h"
#include "features/workspace/presentation/controllers/marcas_del_chat_abierto.h"
#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tolvan {
namespace {

// The four requests made at both depths fold into one call, made when the outermost batch ends.
// The inner batch closing must stay silent, hence the check for 0 between the two.
TEST(Agrupador, NestedBatchesEndInOneCall) {
    int llamadas = 0;
    Agrupador a([&] { ++llamadas; }, [] { return false; });
    a.agrupar([&] {
        a.pedirAviso();
        a.agrupar([&] {
            a.pedirAviso();
            a.pedirAviso();
        });
        EXPECT_EQ(llamadas, 0);
        a.pedirAviso();
    });
    EXPECT_EQ(llamadas, 1);
    // With no batch open, a request calls the listener at once.
    a.pedirAviso();
    EXPECT_EQ(llamadas, 2);
}

// State changed before the throw must still reach listeners, so the pending call is made and the
// exception then carries on to the caller.
TEST(Agrupador, ThrowingActionStillNotifiesAndRethrows) {
    int llamadas = 0;
    Agrupador a([&] { ++llamadas; }, [] { return false; });
    EXPECT_THROW(a.agrupar([&] {
        a.pedirAviso();
        throw std::runtime_error("x");
    }),
                 std::runtime_error);
    EXPECT_EQ(llamadas, 1);
    // Depth and pending flag must both be back at rest: a depth stuck at 1 would hold later
    // requests for a batch that never ends.
    EXPECT_EQ(a.profundidad(), 0);
    EXPECT_FALSE(a.avisoPendiente());
}

TEST(Agrupador, BatchWithoutRequestOrAfterDisposalCallsNothing) {
    int llamadas = 0;
    bool descartado = false;
    Agrupador a([&] { ++llamadas; }, [&] { return descartado; });
    a.agrupar([] {});
    EXPECT_EQ(llamadas, 0);
    a.agrupar([&] {
        a.pedirAviso();
        // Disposal comes after the request but before the batch ends, so asking the predicate only
        // when the request is made would not be enough.
        descartado = true;
    });
    EXPECT_EQ(llamadas, 0);
}

// A notice without a key (nullopt) affects whatever key is asked about; a notice with a key
// affects that key and not another.
struct CasoAfecta {
    std::optional<QString> avisada;
    QString preguntada;
    bool afecta;
};

class AvisoFinoAfecta : public ::testing::TestWithParam<CasoAfecta> {};

TEST_P(AvisoFinoAfecta, MatchesKeyOrNone) {
    AvisoFino aviso;
    int llamadas = 0;
    QObject::connect(&aviso, &AvisoFino::avisado, [&] { ++llamadas; });
    aviso.avisar(GetParam().avisada);
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(aviso.afectaA(GetParam().preguntada), GetParam().afecta);
}

INSTANTIATE_TEST_SUITE_P(Claves, AvisoFinoAfecta,
                         ::testing::Values(CasoAfecta{std::nullopt, "x", true}, CasoAfecta{"x", "x", true},
                                           CasoAfecta{"y", "x", false}),
                         [](const auto& info) {
                             // Builds the suffixes ninguna_x, x_x and y_x. GoogleTest needs them
                             // unique and made of letters, digits or underscores.
                             return (info.param.avisada ? info.param.avisada->toStdString() : std::string("ninguna")) +
                                    "_" + info.param.preguntada.toStdString();
                         });

TEST(AvisoFino, NothingAfterDispose) {
    AvisoFino aviso;
    int llamadas = 0;
    QObject::connect(&aviso, &AvisoFino::avisado, [&] { ++llamadas; });
    aviso.dispose();
    aviso.avisar("x");
    EXPECT_EQ(llamadas, 0);
    EXPECT_TRUE(aviso.descartado());
}

// One signal per call that alters the set, however many ids it carries. Toggling "a" on and off
// gives 2, adding "a" and "b" together gives 3, adding "a" again gives nothing, and removing "a"
// gives 4.
TEST(SeleccionDeMensajes, NotifiesOnlyOnRealChanges) {
    SeleccionDeMensajes s;
    int llamadas = 0;
    QObject::connect(&s, &SeleccionDeMensajes::cambiada, [&] { ++llamadas; });
    s.limpiar();
    EXPECT_EQ(llamadas, 0);
    s.alternar("a");
    s.alternar("a");
    EXPECT_EQ(llamadas, 2);
    EXPECT_FALSE(s.activa());
    s.agregar({"a", "b"});
    s.agregar({"a"});
    EXPECT_EQ(llamadas, 3);
    EXPECT_FALSE(s.quitar("zz"));
    EXPECT_TRUE(s.quitar("a"));
    EXPECT_EQ(llamadas, 4);
    // Only "b" is left by now and the predicate keeps it, so nothing is dropped and no signal goes
    // out.
    s.retener([](const QString& id) { return id == "b"; });
    EXPECT_EQ(llamadas, 4);
    s.dispose();
    s.alternar("c");
    EXPECT_EQ(llamadas, 4);
}

// An empty id and a numeric id are both refused, and a system line is refused even with a good id.
TEST(SeleccionDeMensajes, SelectableMessages) {
    EXPECT_TRUE(mensajeSeleccionable(Json{{"id", "m1"}, {"type", "user"}}));
    EXPECT_FALSE(mensajeSeleccionable(Json{{"id", ""}}));
    EXPECT_FALSE(mensajeSeleccionable(Json{{"id", 5}}));
    EXPECT_FALSE(mensajeSeleccionable(Json{{"id", "m1"}, {"type", "system"}}));
}

// Stores the clock time beside each sent mark, so a test can check when it went out as well as for
// which chat.
class LimitadorDeLeidosTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::vector<std::pair<int64_t, QString>> enviados;
    bool descartado = false;
    // Declared after the clock, the record and the flag that it refers to, so it is built after
    // them and destroyed before them.
    LimitadorDeLeidos limitador{clock, [this](const QString& c) { enviados.emplace_back(clock.now(), c); },
                                [this] { return descartado; }};
    int64_t t0 = clock.now();
};

// The mark at 0 goes out at once and opens a 1000 ms window. Those at 300 and 600 fall inside it
// and merge into one owed mark, sent when the window closes at 1000, which opens the next window.
TEST_F(LimitadorDeLeidosTest, ThreeMarksInOneSecondSendTwo) {
    limitador.marcar("c");
    clock.advance(300);
    limitador.marcar("c");
    clock.advance(300);
    limitador.marcar("c");
    ASSERT_EQ(enviados.size(), 1u);
    clock.advance(400);
    // ASSERT rather than EXPECT, because the next line indexes the second entry and must not run
    // if it is absent.
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_EQ(enviados[1].first, t0 + 1000);
    // The second window passes with nothing owed; a later mark goes out at once.
    clock.advance(1000);
    EXPECT_EQ(enviados.size(), 2u);
    limitador.marcar("c");
    ASSERT_EQ(enviados.size(), 3u);
    EXPECT_EQ(enviados[2].first, t0 + 2000);
}

// Each chat has its own window: "b" goes out although "a" has just been sent, and only the second
// "a" is left owed.
TEST_F(LimitadorDeLeidosTest, ChatsAreThrottledApart) {
    limitador.marcar("a");
    limitador.marcar("b");
    limitador.marcar("a");
    EXPECT_EQ(enviados.size(), 2u);
    EXPECT_TRUE(limitador.debe("a"));
    EXPECT_FALSE(limitador.debe("b"));
}

TEST_F(LimitadorDeLeidosTest, FlushSendsOnlyOwedMarks) {
    limitador.marcar("a");
    limitador.marcar("a");
    limitador.marcar("b");
    // Empties the test's record only; the limiter still owes "a" and has nothing owed for "b".
    enviados.clear();
    limitador.mandarPendientes();
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0].second, "a");
    EXPECT_FALSE(limitador.enVentana("a"));
    // The flush also ended the window of "a", so letting its time pass must not send the same mark
    // twice.
    clock.advance(2000);
    EXPECT_EQ(enviados.size(), 1u);
}

TEST_F(LimitadorDeLeidosTest, NothingOwedIsSentAfterDisposal) {
    limitador.marcar("a");
    limitador.marcar("a");
    // Set while the second mark is owed, so the predicate has to be consulted when the window
    // closes.
    descartado = true;
    clock.advance(1000);
    EXPECT_EQ(enviados.size(), 1u);
}

class EscrituraRemotaTest : public ::testing::Test {
protected:
    ManualClock clock;
    std::vector<QString> cambios;
    EscrituraRemota escritura{clock, [this](const QString& c) { cambios.push_back(c); }};
    // Gives a null string for a chat without a label; Qt compares null and empty strings as equal,
    // so tests can compare with "".
    QString etiqueta(const QString& chat) const {
        const auto it = escritura.porChat().find(chat);
        return it == escritura.porChat().end() ? QString() : it->second;
    }
};

// An empty etiqueta means that no label is expected. A payload without isTyping counts as typing,
// and a label field wins over name for an external writer.
struct CasoEtiqueta {
    const char* payload;
    const char* etiqueta;
};

// Uses WithParamInterface because the fixture already derives from Test; TestWithParam would bring
// in a second Test base.
class EtiquetaDeEscritura : public EscrituraRemotaTest, public ::testing::WithParamInterface<CasoEtiqueta> {};

TEST_P(EtiquetaDeEscritura, LabelFromPayload) {
    escritura.aplicar("c", parseJson(GetParam().payload));
    EXPECT_EQ(etiqueta("c"), QString::fromUtf8(GetParam().etiqueta));
    // A stop for a chat that shows no label changes nothing, so it must not be reported.
    EXPECT_EQ(cambios.size(), QString::fromUtf8(GetParam().etiqueta).isEmpty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Payloads, EtiquetaDeEscritura,
                         ::testing::Values(CasoEtiqueta{R"({})", "Alguien"}, CasoEtiqueta{R"({"name":"Ana"})", "Ana"},
                                           CasoEtiqueta{R"({"isTyping":true,"isExternal":true})", "Acceso externo"},
                                           CasoEtiqueta{R"({"isExternal":true,"label":"Bot","name":"x"})", "Bot"},
                                           CasoEtiqueta{R"({"isTyping":false,"name":"Ana"})", ""}),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

// The label set at 0 is renewed at 4000. At 8000 it is still there, only 4000 ms after the
// renewal, and by 10000 it has lapsed. The repeat leaves the text as it was and is silent, so the
// two changes are the appearance and the expiry.
TEST_F(EscrituraRemotaTest, RepeatRestartsExpiryWithoutSignal) {
    escritura.aplicar("c", parseJson(R"({"name":"Ana"})"));
    clock.advance(4000);
    escritura.aplicar("c", parseJson(R"({"name":"Ana"})"));
    EXPECT_EQ(cambios.size(), 1u);
    clock.advance(4000);
    EXPECT_EQ(etiqueta("c"), "Ana");
    clock.advance(2000);
    EXPECT_EQ(etiqueta("c"), "");
    EXPECT_EQ(cambios.size(), 2u);
}

TEST_F(EscrituraRemotaTest, StopWithoutLabelIsSilent) {
    escritura.aplicar("c", parseJson(R"({"isTyping":false})"));
    EXPECT_TRUE(cambios.empty());
    escritura.aplicar("c", parseJson(R"({"name":"Ana"})"));
    escritura.aplicar("c", parseJson(R"({"isTyping":false})"));
    EXPECT_EQ(cambios.size(), 2u);
    // A stop must cancel the timer along with the label, or the timer would outlive what it was
    // meant to remove.
    EXPECT_FALSE(escritura.tieneVencimiento("c"));
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

class EscrituraPropiaTest : public ::testing::Test {
protected:
    ManualClock clock;
    // Taken before any signal is sent, so that recorded times are offsets from the start of the
    // test.
    int64_t t0 = clock.now();
    std::vector<std::tuple<int64_t, QString, bool>> enviados;
    EscrituraPropia escritura{clock,
                              [this](const QString& c, bool t) { enviados.emplace_back(clock.now() - t0, c, t); }};
};

// Keys every 250 ms from 0 to 10000 repeat the typing signal once 3000 ms have passed since the
// last one: 0, 3000, 6000 and 9000. The next would be due at 12000, after typing has ended. The
// stop comes 4000 ms after the last key, at 14000, within the final advance to 15000.
TEST_F(EscrituraPropiaTest, TenSecondsOfTypingSendFourSignalsThenStopped) {
    for (int ms = 0; ms <= 10'000; ms += 250) {
        clock.advanceTo(t0 + ms);
        escritura.teclear("c");
    }
    clock.advance(5000);
    const std::vector<std::tuple<int64_t, QString, bool>> esperado = {
        {0, "c", true}, {3000, "c", true}, {6000, "c", true}, {9000, "c", true}, {14'000, "c", false}};
    EXPECT_EQ(enviados, esperado);
    EXPECT_FALSE(escritura.chatEscribiendo());
}

// Both signals carry time 500, so it is their order in the vector that shows the old chat is
// stopped before the new one starts.
TEST_F(EscrituraPropiaTest, SwitchingChatsStopsThePreviousFirst) {
    escritura.teclear("a");
    clock.advance(500);
    escritura.teclear("b");
    const std::vector<std::tuple<int64_t, QString, bool>> esperado = {
        {0, "a", true}, {500, "a", false}, {500, "b", true}};
    EXPECT_EQ(enviados, esperado);
}

TEST_F(EscrituraPropiaTest, StoppingWithNothingTypedSendsNothing) {
    escritura.parar();
    EXPECT_TRUE(enviados.empty());
}

// ---- The open chat's unread divider and links ----

Json mensajeAjeno(const char* id) { return Json{{"id", id}, {"sender", "Ana"}, {"text", id}}; }
Json mensajePropio(const char* id) { return Json{{"id", id}, {"text", id}, {"isMe", true}}; }
Json lineaDelSistema(const char* id) { return Json{{"id", id}, {"text", id}, {"type", "system"}}; }

// noLeidos is the count given on opening and contados the count left after scanning the loaded
// messages, which can be lower. primero is nullopt when no divider is expected.
struct CasoPrimerNoLeido {
    const char* nombre;
    int noLeidos;
    Json mensajes;  // oldest first
    int contados;
    std::optional<QString> primero;
};

class PrimerNoLeido : public ::testing::TestWithParam<CasoPrimerNoLeido> {};

// The scan runs from newest to oldest, skipping own and system lines, until it has counted
// noLeidos messages. It returns true even when it finds none, as in NoneOfOthers.
TEST_P(PrimerNoLeido, CountsOthersVisibleMessagesFromTheNewest) {
    const CasoPrimerNoLeido& caso = GetParam();
    MarcasDelChatAbierto marcas;
    marcas.abrir(caso.noLeidos);
    const CronologiaDelChat mensajes(caso.mensajes);
    EXPECT_TRUE(marcas.fijarPrimerNoLeido(mensajes));
    EXPECT_EQ(marcas.noLeidosAlAbrir(), caso.contados);
    EXPECT_EQ(marcas.primerNoLeidoId(), caso.primero);
}

// In the second case, with 2 unread, p2 and s1 are skipped, a2 counts as one, p1 is skipped and a1
// counts as two, so the divider goes over a1. In the third, 5 are wanted but only a1 qualifies, so
// the count drops to 1.
INSTANTIATE_TEST_SUITE_P(
    Casos, PrimerNoLeido,
    ::testing::Values(
        CasoPrimerNoLeido{"OnlyTheNewest", 2, Json::array({mensajeAjeno("a1"), mensajeAjeno("a2"), mensajeAjeno("a3")}),
                          2, QString("a2")},
        CasoPrimerNoLeido{"OwnAndSystemLinesAreNotUnread", 2,
                          Json::array({mensajeAjeno("a1"), mensajePropio("p1"), mensajeAjeno("a2"),
                                       lineaDelSistema("s1"), mensajePropio("p2")}),
                          2, QString("a1")},
        CasoPrimerNoLeido{"FewerLoadedThanUnread", 5, Json::array({mensajePropio("p1"), mensajeAjeno("a1")}), 1,
                          QString("a1")},
        CasoPrimerNoLeido{"NoneOfOthers", 3, Json::array({mensajePropio("p1"), lineaDelSistema("s1")}), 0,
                          std::nullopt},
        // The oldest counted has no text id: the divider goes over the newest one that has.
        CasoPrimerNoLeido{"OldestWithoutATextId", 2, Json::array({Json{{"id", 7}, {"text", "x"}}, mensajeAjeno("a1")}),
                          2, QString("a1")}),
    [](const auto& info) { return std::string(info.param.nombre); });

// With a count of 0 the call returns false, unlike a scan that finds nothing, which returns true;
// neither leaves a divider.
TEST(MarcasDelChatAbierto, NothingUnreadLeavesTheDividerOut) {
    MarcasDelChatAbierto marcas;
    marcas.abrir(0);
    const CronologiaDelChat mensajes(Json::array({mensajeAjeno("a1")}));
    EXPECT_FALSE(marcas.fijarPrimerNoLeido(mensajes));
    EXPECT_EQ(marcas.noLeidosAlAbrir(), 0);
    EXPECT_EQ(marcas.primerNoLeidoId(), std::nullopt);
}

TEST(MarcasDelChatAbierto, LinkEventsChangeOnlyTheLinkTheyName) {
    MarcasDelChatAbierto marcas;
    marcas.ponerEnlaces({Json{{"id", "k1"}, {"online", false}}, Json{{"id", "k2"}, {"name", "Bot"}}});
    EXPECT_TRUE(marcas.presenciaDeEnlace("k2", Json{{"linkId", "k2"}, {"online", true}, {"lastSeenAt", 5}}));
    // The presence fields are merged into the link while linkId is left out. The extra parentheses
    // keep the macro from splitting the braced JSON at its commas.
    EXPECT_EQ(marcas.enlaces().at(1), (Json{{"id", "k2"}, {"name", "Bot"}, {"online", true}, {"lastSeenAt", 5}}));
    EXPECT_EQ(marcas.enlaces().at(0), (Json{{"id", "k1"}, {"online", false}}));
    // A link it does not hold: nothing changes, and the caller fetches the list again.
    EXPECT_FALSE(marcas.presenciaDeEnlace("k9", Json{{"linkId", "k9"}, {"online", true}}));
    EXPECT_EQ(marcas.enlaces().size(), 2u);
    marcas.enlaceCerrado(Json{{"id", "k1"}, {"closedReason", "expelled"}});
    // Closing also removes the online field that k1 held, so a closed link no longer states a
    // presence.
    EXPECT_EQ(marcas.enlaces().at(0), (Json{{"id", "k1"}, {"closedReason", "expelled"}}));
    EXPECT_EQ(marcas.enlaces().at(1)["name"], "Bot");
    // Opening another chat drops the divider, not the links: those go when the caller says.
    marcas.abrir(1);
    EXPECT_EQ(marcas.enlaces().size(), 2u);
    marcas.quitarEnlaces();
    EXPECT_TRUE(marcas.enlaces().empty());
}

// ---- Availability and presence ----

AvailabilityOption opcion(const char* id, std::optional<int64_t> cuando) {
    AvailabilityOption o;
    o.id = id;
    o.name = id;
    o.color = "#53F745";
    // Two options with the same id count as different when this time differs.
    o.updatedAt = cuando;
    return o;
}

// online may be left unset, and self marks the person whose id miId() returns once the list is
// taken.
AvailabilityPerson persona(const char* id, std::optional<bool> online, AvailabilityOption o, bool self = false) {
    AvailabilityPerson p;
    p.userId = id;
    p.name = id;
    p.isSelf = self;
    p.online = online;
    p.availability = std::move(o);
    return p;
}

TEST(Disponibilidades, AListFetchedWhileEventsArriveKeepsWhatTheySaid) {
    Disponibilidades d;
    d.tomarPersonas({persona("u1", true, opcion("available", 1)), persona("u2", true, opcion("available", 1)),
                     persona("u3", false, opcion("available", 1))});
    // Taken before the events, as the baseline for telling what they changed.
    const Disponibilidades::Foto antes = d.foto();
    // While the list is on its way: u2 goes, u4 comes, u1 is busy, u3 sends its option again.
    EXPECT_TRUE(d.ponerEnLinea("u2", false));
    EXPECT_TRUE(d.ponerEnLinea("u4", true));
    // u1 is already online, so this reports no change and does not advance the generation.
    EXPECT_FALSE(d.ponerEnLinea("u1", true));
    d.anotarEvento();
    d.ponerOpcion("u1", opcion("busy", 7));
    d.anotarEvento();
    d.ponerOpcion("u3", opcion("available", 1));
    // Two real presence changes and two anotarEvento() calls add 4; ponerOpcion() adds nothing by
    // itself, so its caller has to note the event.
    EXPECT_EQ(d.generacion(), antes.generacion + 4);
    // Must be worked out before the new list is taken, since that overwrites the state the events
    // left.
    const Disponibilidades::Cambios cambios = d.cambiosDesde(antes);
    // The list as the server had it before those events; u3 chose another option since.
    d.tomarPersonas({persona("u1", true, opcion("available", 1)), persona("u2", true, opcion("available", 1)),
                     persona("u3", false, opcion("away", 9)), persona("yo", true, opcion("available", 1), true)});
    // Puts the events back over the older list: u2 goes offline, u4 comes online and u1 is busy.
    // The option u3 sent again equals the one in the baseline, so it is no change and the list's
    // "away" stands.
    d.reaplicar(cambios);
    EXPECT_EQ(d.enLinea(), (std::set<QString>{"u1", "u4", "yo"}));
    EXPECT_EQ(d.porUsuario().at("u1").id, "busy");
    EXPECT_EQ(d.porUsuario().at("u2").id, "available");
    EXPECT_EQ(d.porUsuario().at("u3").id, "away");
    EXPECT_EQ(d.miId(), "yo");
}

// The id stays "available" and only the time moves from 1 to 2, yet the option must be among the
// changes. No presence moved, so that part stays empty.
TEST(Disponibilidades, AnOptionSentAgainWithANewTimeIsAChange) {
    Disponibilidades d;
    d.tomarPersonas({persona("u1", std::nullopt, opcion("available", 1))});
    const Disponibilidades::Foto antes = d.foto();
    d.ponerOpcion("u1", opcion("available", 2));
    const Disponibilidades::Cambios cambios = d.cambiosDesde(antes);
    ASSERT_EQ(cambios.porUsuario.count("u1"), 1u);
    EXPECT_EQ(cambios.porUsuario.at("u1").updatedAt, 2);
    EXPECT_TRUE(cambios.enLinea.empty());
}

}  // namespace
}  // namespace tolvan
