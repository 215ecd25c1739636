// Temporary ids, the per-chat ordered send queue with its confirmation timers, and the
// upload-progress registry.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"
#include "features/workspace/presentation/controllers/send/guardado_anticipado.h"
#include "features/workspace/presentation/controllers/send/ids_temporales.h"
#include "features/workspace/presentation/controllers/send/progreso_de_subidas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <coroutine>
#include <deque>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tolvan {
namespace {

// Each id is the current millisecond, or the last id plus one when that millisecond is already
// used. Three calls at one instant therefore give 000, 001 and 002 as last digits.
TEST(IdsTemporales, TextIdsInOneMillisecondAreDistinctIncreasingEpochMilliseconds) {
    ManualClock clock(1'700'000'000'000);
    IdsTemporales ids(clock);
    const QString a = ids.paraTexto();
    const QString b = ids.paraTexto();
    const QString c = ids.paraTexto();
    EXPECT_EQ(a, QStringLiteral("1700000000000"));
    EXPECT_EQ(b, QStringLiteral("1700000000001"));
    EXPECT_EQ(c, QStringLiteral("1700000000002"));
    // The clock catching up does not hand out an id already given.
    clock.advance(1);
    // The clock now reads 001, which was already given, so the id continues from the last one,
    // 002, to 003.
    EXPECT_EQ(ids.paraTexto(), QStringLiteral("1700000000003"));
    clock.advance(10);
    // The clock at 011 is ahead of the last id, 003, so ids follow the clock again.
    EXPECT_EQ(ids.paraTexto(), QStringLiteral("1700000000011"));
}

// Setting the clock back 500 ms must not repeat or reorder ids: after ...500 comes ...501, not
// ...000.
TEST(IdsTemporales, ClockSetBackStillGivesIncreasingIds) {
    ManualClock clock(1'700'000'000'500);
    IdsTemporales ids(clock);
    const qint64 first = ids.paraTexto().toLongLong();
    clock.setNow(1'700'000'000'000);
    const qint64 second = ids.paraTexto().toLongLong();
    EXPECT_EQ(second, first + 1);
}

// The counter after the dash makes the ids distinct, so the millisecond part can repeat.
// `contador` gives the next number to use, 2 after handing out 0 and 1.
TEST(IdsTemporales, AttachmentIdsCarryTheCounter) {
    ManualClock clock(1'700'000'000'000);
    IdsTemporales ids(clock);
    EXPECT_EQ(ids.paraAdjunto(), QStringLiteral("1700000000000-0"));
    EXPECT_EQ(ids.paraAdjunto(), QStringLiteral("1700000000000-1"));
    EXPECT_EQ(ids.contador(), 2);
    // Text ids never look like attachment ids.
    EXPECT_FALSE(ids.paraTexto().contains(QLatin1Char('-')));
}

// A minimal envelope. `clientTempId` matters most here, as `escribir` records that field and the
// tests compare it to see what left and in which order.
Json sobre(const QString& chatId, const QString& id) {
    return Json{{"type", "message.send"},
                {"chatId", chatId.toStdString()},
                {"clientTempId", id.toStdString()},
                {"payload", Json{{"text", "t"}, {"type", "user"}}}};
}

// Runs the real queue against a manual clock and a recording owner. Tests reserve turns, send or
// remove, and advance the clock; the queue answers through `Dueno` with written envelopes, expired
// confirmations, blocked failures and store waits that ran out.
class ColaDeEnviosTest : public ::testing::Test {
protected:
    // The owner's side, over the fixture's fields; without a socket the envelopes go
    // nowhere.
    struct Dueno final : ColaDeEnvios::Anfitrion, ContextoDelControlador {
        Dueno(ColaDeEnviosTest& t, bool conSocket) : t(t), conSocket(conSocket) {}
        // Without a socket nothing is recorded. An envelope for a blocked peer goes into both
        // lists, so `escritos` shows every envelope handed over and `escritosBloqueados` those
        // that carried the flag.
        void escribir(const Json& s, bool bloqueado) override {
            if (!conSocket) return;
            if (bloqueado)
                t.escritosBloqueados.push_back(QString::fromStdString(s.at("clientTempId").get<std::string>()));
            t.escritos.push_back(QString::fromStdString(s.at("clientTempId").get<std::string>()));
        }
        bool peerBloqueado(const QString& chatId) const override {
            // The method is const, but the counter lives in the fixture and is reached by
            // reference, so it can still be raised.
            ++t.preguntasDeBloqueo;
            return t.bloqueados.count(chatId) > 0;
        }
        void alVencer(const QString& chatId, const QString& id) override { t.vencidos.emplace_back(chatId, id); }
        void alBloqueado(const QString& chatId, const QString& id) override {
            t.fallidosPorBloqueo.emplace_back(chatId, id);
        }
        bool descartado() const override { return t.descartado; }
        void notificar() override {}
        QString chatActivoId() const override { return {}; }
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        void sinGuardar(const QString&, const QString& id) override { t.sinGuardar.push_back(id); }

        ColaDeEnviosTest& t;
        bool conSocket;
    };

    // The same fake is passed as the queue's host and as the controller context.
    ColaDeEnviosTest() : cola(clock, dueno, dueno) {}

    void mandar(const QString& chat, const QString& id) { cola.mandarEnOrden(chat, id, sobre(chat, id)); }

    ManualClock clock;
    std::vector<QString> escritos;
    std::vector<QString> escritosBloqueados;
    int preguntasDeBloqueo = 0;
    std::vector<QString> sinGuardar;
    std::vector<std::pair<QString, QString>> vencidos;
    std::vector<std::pair<QString, QString>> fallidosPorBloqueo;
    std::set<QString> bloqueados;
    bool descartado = false;
    // Must come before `cola`, which keeps calling it. Members are destroyed in reverse order, so
    // the queue goes first, while its owner and the clock still exist.
    Dueno dueno{*this, true};
    ColaDeEnvios cola;
};

// A reserved turn is a place in the chat's queue that has no envelope yet. "t1" and "t2" wait
// behind "foto", while "B" has its own queue and leaves at once.
TEST_F(ColaDeEnviosTest, ReservedTurnHoldsBackOnlyItsOwnChat) {
    cola.reservarTurno("A", "foto");
    mandar("A", "t1");
    mandar("A", "t2");
    mandar("B", "otro");
    EXPECT_EQ(escritos, (std::vector<QString>{"otro"}));
    ASSERT_EQ(cola.turnosDe("A").size(), 3u);

    // The envelope fills the place reserved earlier instead of joining at the end. That frees the
    // head of the queue, and all three leave in order inside this call.
    mandar("A", "foto");
    EXPECT_EQ(escritos, (std::vector<QString>{"otro", "foto", "t1", "t2"}));
    EXPECT_EQ(cola.chatsConCola(), 0u);
    // One confirmation timer per written envelope: "otro", "foto", "t1" and "t2".
    EXPECT_EQ(cola.plazosActivos(), 4u);
}

// Giving up the turn must also send what waited behind it, or the chat would stay stuck. "foto"
// was never written, so it has no timer.
TEST_F(ColaDeEnviosTest, ReleasingAFailedUploadLetsTheWaitingMessagesLeave) {
    cola.reservarTurno("A", "foto");
    mandar("A", "t1");
    mandar("A", "t2");
    cola.soltarTurno("A", "foto");
    EXPECT_EQ(escritos, (std::vector<QString>{"t1", "t2"}));
    EXPECT_FALSE(cola.tienePlazo("foto"));
}

// A second turn with the same id would never be filled, and would hold back the chat for good.
TEST_F(ColaDeEnviosTest, ReservingTwiceKeepsOneTurn) {
    cola.reservarTurno("A", "foto");
    cola.reservarTurno("A", "foto");
    EXPECT_EQ(cola.turnosDe("A").size(), 1u);
}

// Removing a message from the middle of the queue drops its envelope and leaves the turn ahead
// untouched, so "t2" still waits for "foto".
TEST_F(ColaDeEnviosTest, RemovedMessageNeverLeavesAfterTheUploadAheadOfIt) {
    cola.reservarTurno("A", "foto");
    mandar("A", "t1");
    mandar("A", "t2");
    cola.quitar("A", "t1");
    mandar("A", "foto");
    EXPECT_EQ(escritos, (std::vector<QString>{"foto", "t2"}));
    EXPECT_FALSE(cola.tienePlazo("t1"));
}

// One row of the timer table. `avanzarMs` counts from the confirmation, if there is one, and from
// the send otherwise.
struct CasoDePlazo {
    const char* nombre;
    int64_t confirmarEnMs;  // -1: never confirmed
    int64_t avanzarMs;
    bool vence;
};

// Takes the parameter interface and not `TestWithParam`, which would bring in a second
// `testing::Test` base beside the one of the fixture.
class PlazoDeConfirmacion : public ColaDeEnviosTest, public ::testing::WithParamInterface<CasoDePlazo> {};

TEST_P(PlazoDeConfirmacion, FailsOnlyWithoutConfirmationWithin12s) {
    const auto& caso = GetParam();
    mandar("A", "t1");
    if (caso.confirmarEnMs >= 0) {
        clock.advance(caso.confirmarEnMs);
        // True says that a timer was running. Even the row that confirms at 0 ms expects it, so
        // the timer has to be armed inside the send call.
        EXPECT_TRUE(cola.cancelarPlazo("t1"));
    }
    clock.advance(caso.avanzarMs);
    if (caso.vence)
        EXPECT_EQ(vencidos, (std::vector<std::pair<QString, QString>>{{"A", "t1"}}));
    else
        EXPECT_TRUE(vencidos.empty());
}

// Fixes the limit exactly: 11'999 ms is still in time and 12'000 ms is too late. The confirmed
// rows go on for another 60 s to show that the cancelled timer does not fire later.
INSTANTIATE_TEST_SUITE_P(Casos, PlazoDeConfirmacion,
                         ::testing::Values(CasoDePlazo{"sinConfirmarA12s", -1, 12'000, true},
                                           CasoDePlazo{"sinConfirmarAntesDe12s", -1, 11'999, false},
                                           CasoDePlazo{"confirmadoAntes", 11'999, 60'000, false},
                                           CasoDePlazo{"confirmadoAlInstante", 0, 60'000, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The first timer was due at 12'000. Arming again at 10'000 replaces it with one due at 22'000, so
// nothing has expired at 20'000 and one expiry is reported at 22'000.
TEST_F(ColaDeEnviosTest, RearmingRestartsTheTimerAndFiresOnce) {
    mandar("A", "t1");
    clock.advance(10'000);
    cola.armarPlazo("A", "t1");  // a retry re-sent it
    clock.advance(10'000);
    EXPECT_TRUE(vencidos.empty());
    clock.advance(2'000);
    EXPECT_EQ(vencidos.size(), 1u);
    clock.advance(60'000);
    EXPECT_EQ(vencidos.size(), 1u);
}

// The envelope is still handed to the owner, marked as blocked, but no confirmation timer is
// armed. The failure comes from a separate timer due at once, which `advance(0)` runs; reporting
// it inside the send would reach the caller before its own call had returned.
TEST_F(ColaDeEnviosTest, BlockedPeerFailsOnTheNextTurnWithoutTimer) {
    bloqueados.insert("A");
    mandar("A", "t1");
    EXPECT_EQ(escritos, (std::vector<QString>{"t1"}));
    EXPECT_TRUE(fallidosPorBloqueo.empty());  // not inside the send call itself
    clock.advance(0);
    EXPECT_EQ(fallidosPorBloqueo, (std::vector<std::pair<QString, QString>>{{"A", "t1"}}));
    clock.advance(60'000);
    EXPECT_TRUE(vencidos.empty());
}

// The block is looked up once for each send and the answer is passed to `escribir` as a flag, so
// the owner decides on the same value the queue used. Two sends make two questions.
TEST_F(ColaDeEnviosTest, BlockedPeerIsAskedOncePerSendAndNothingIsWrittenToIt) {
    bloqueados.insert("A");
    mandar("A", "t1");
    mandar("B", "t2");
    EXPECT_EQ(preguntasDeBloqueo, 2);
    EXPECT_EQ(escritosBloqueados, (std::vector<QString>{"t1"}));
}

// The failure is already scheduled when the message is removed, so `quitar` has to call that off
// too, and not just the queued turn.
TEST_F(ColaDeEnviosTest, RemovedMessageToBlockedPeerIsNotMarkedLater) {
    bloqueados.insert("A");
    mandar("A", "t1");
    cola.quitar("A", "t1");
    clock.advance(0);
    EXPECT_TRUE(fallidosPorBloqueo.empty());
}

// "t1" was sent before the owner was disposed, so its timer is already running. The flag has to
// stop both new sends and the expiry of old timers.
TEST_F(ColaDeEnviosTest, DisposedOwnerWritesNothingAndTimersStaySilent) {
    mandar("A", "t1");
    descartado = true;
    mandar("A", "t2");
    EXPECT_EQ(escritos, (std::vector<QString>{"t1"}));
    clock.advance(20'000);
    EXPECT_TRUE(vencidos.empty());
}

TEST_F(ColaDeEnviosTest, WithoutSocketTheTimerStillRuns) {
    // A second owner and queue over the same fixture fields, so the expiry still lands in
    // `vencidos`. The envelope is lost, and the timer is what lets the message be shown as failed.
    Dueno sinSocketNiEscritura(*this, false);
    ColaDeEnvios sinSocket(clock, sinSocketNiEscritura, sinSocketNiEscritura);
    sinSocket.mandarEnOrden("A", "t1", sobre("A", "t1"));
    EXPECT_TRUE(escritos.empty());
    clock.advance(12'000);
    EXPECT_EQ(vencidos.size(), 1u);
}

// Covers a chat held by a reserved turn and one with a running timer. Checking `pendingTimers`
// shows that the timers are gone from the clock and not merely ignored when they fire.
TEST_F(ColaDeEnviosTest, ClosingCancelsEveryTimerAndQueue) {
    cola.reservarTurno("A", "foto");
    mandar("A", "t1");
    mandar("B", "t2");
    cola.cerrar();
    clock.advance(20'000);
    EXPECT_TRUE(vencidos.empty());
    EXPECT_EQ(cola.chatsConCola(), 0u);
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

// ---- write-ahead ----

TEST_F(ColaDeEnviosTest, EnvelopeLeavesOnlyOnceItsStoreWriteIsDoneAndHoldsTheChatBehindIt) {
    // Announced before the envelope is queued. From then on the turn cannot leave until `guardado`
    // is called for it, and "t2" waits behind it although it has no write of its own.
    cola.esperarGuardado("A", "t1");
    mandar("A", "t1");
    mandar("A", "t2");
    mandar("B", "otro");
    EXPECT_EQ(escritos, (std::vector<QString>{"otro"}));
    EXPECT_FALSE(cola.tienePlazo("t1"));  // the confirmation timer starts with the write
    cola.guardado("A", "t1");
    EXPECT_EQ(escritos, (std::vector<QString>{"otro", "t1", "t2"}));
    EXPECT_TRUE(cola.tienePlazo("t1"));
    EXPECT_EQ(cola.chatsConCola(), 0u);
}

// The wait starts and ends before there is an envelope, so the finished write must be remembered
// as done. Otherwise the later send would wait for an answer that has already come.
TEST_F(ColaDeEnviosTest, WriteDoneBeforeTheEnvelopeIsQueuedLetsItLeaveAtOnce) {
    // A store that answers inside the call.
    cola.esperarGuardado("A", "t1");
    cola.guardado("A", "t1");
    mandar("A", "t1");
    EXPECT_EQ(escritos, (std::vector<QString>{"t1"}));
}

// Waits are counted by message: two writes announced, so the first answer leaves one open and the
// second releases the envelope.
TEST_F(ColaDeEnviosTest, EachWriteOfTheMessageIsWaitedFor) {
    cola.esperarGuardado("A", "t1");
    cola.esperarGuardado("A", "t1");
    mandar("A", "t1");
    cola.guardado("A", "t1");
    EXPECT_TRUE(escritos.empty());
    cola.guardado("A", "t1");
    EXPECT_EQ(escritos, (std::vector<QString>{"t1"}));
    // A late answer for a turn that left changes nothing.
    cola.guardado("A", "t1");
    EXPECT_EQ(escritos, (std::vector<QString>{"t1"}));
}

// One millisecond before the limit the chat is still held; at the limit it moves on without the
// store. Only "t1" is reported in `sinGuardar`, because "t2" had no write to wait for.
TEST_F(ColaDeEnviosTest, AStoreThatNeverAnswersHoldsTheChatOnlyForTheTimeLimit) {
    cola.esperarGuardado("A", "t1");
    mandar("A", "t1");
    mandar("A", "t2");
    clock.advance(ColaDeEnvios::kEsperaDeGuardadoMs - 1);
    EXPECT_TRUE(escritos.empty());
    clock.advance(1);
    EXPECT_EQ(escritos, (std::vector<QString>{"t1", "t2"}));
    EXPECT_EQ(sinGuardar, (std::vector<QString>{"t1"}));
    // The late answer of the store does nothing more.
    cola.guardado("A", "t1");
    EXPECT_EQ(escritos.size(), 2u);
}

// The answer has to cancel the limit as well as release the turn, or a saved message would be
// reported as unsaved later.
TEST_F(ColaDeEnviosTest, WriteDoneInTimeCancelsTheTimeLimit) {
    cola.esperarGuardado("A", "t1");
    mandar("A", "t1");
    cola.guardado("A", "t1");
    clock.advance(ColaDeEnvios::kEsperaDeGuardadoMs);
    EXPECT_TRUE(sinGuardar.empty());
}

// "t1" is at the head, so removing it sends "t2" inside the same call. Its late answer and its
// time limit then find no turn, and neither writes nor reports anything.
TEST_F(ColaDeEnviosTest, RemovedWhileWaitingForTheStoreNeverLeaves) {
    cola.esperarGuardado("A", "t1");
    mandar("A", "t1");
    mandar("A", "t2");
    cola.quitar("A", "t1");
    EXPECT_EQ(escritos, (std::vector<QString>{"t2"}));
    cola.guardado("A", "t1");
    clock.advance(ColaDeEnvios::kEsperaDeGuardadoMs);
    EXPECT_EQ(escritos, (std::vector<QString>{"t2"}));
    EXPECT_TRUE(sinGuardar.empty());
}

// After closing, the limit's timer is gone and an answer from the store no longer releases the
// envelope.
TEST_F(ColaDeEnviosTest, ClosingDropsTheWritesWaitedFor) {
    cola.esperarGuardado("A", "t1");
    mandar("A", "t1");
    cola.cerrar();
    EXPECT_EQ(clock.pendingTimers(), 0u);
    cola.guardado("A", "t1");
    EXPECT_TRUE(escritos.empty());
}

// A store whose batch writes wait until the test lets them end.
class GuardadoAnticipadoTest : public ::testing::Test {
protected:
    // One write in progress. `espera` holds the suspended coroutine and is empty once the write
    // has been let go.
    struct Escritura {
        QString chatId;
        std::vector<std::string> ids;
        std::coroutine_handle<> espera;
    };
    // One call of the end callback, with the failure reduced to whether an exception was passed.
    struct Terminada {
        QString chatId;
        QStringList ids;
        bool fallo;
    };
    // Suspends every time and leaves the handle in the write's record, so the write continues only
    // when a test or `TearDown` resumes it.
    struct Espera {
        Escritura* escritura;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { escritura->espera = h; }
        void await_resume() const noexcept {}
    };

    // The chat id and messages are taken by value, so they live in the coroutine across the
    // suspension. The fixture is a plain pointer and must outlive every write, which `TearDown`
    // ensures.
    static QCoro::Task<void> escribir(GuardadoAnticipadoTest* t, QString chatId, std::vector<Json> mensajes) {
        // The reference stays valid while more writes are added, because a deque does not move its
        // elements when it grows at the end.
        Escritura& e = t->escrituras.emplace_back();
        e.chatId = chatId;
        for (const Json& m : mensajes) e.ids.push_back(m.at("id").get<std::string>());
        Espera espera{&e};
        co_await espera;
        // Read after resuming, so a test decides whether a write fails just before it lets that
        // write end.
        if (t->fallar) throw std::runtime_error("disco lleno");
    }

    // Lets the n-th write end.
    void terminar(size_t n) {
        ASSERT_LT(n, escrituras.size());
        ASSERT_TRUE(escrituras[n].espera);
        // The handle is emptied before resuming. A finished coroutine must not be resumed again,
        // and `TearDown` skips the writes whose handle is empty.
        std::exchange(escrituras[n].espera, {}).resume();
    }

    static Json copia(const char* id) { return Json{{"id", id}, {"text", "t"}}; }

    // Writes a test left held end now, so that no task outlives the test suspended.
    void TearDown() override {
        // Closes first, so the writes resumed below end without calling back into the test's
        // records.
        guardado.cerrar();
        for (size_t i = 0; i < escrituras.size(); ++i)
            if (escrituras[i].espera) std::exchange(escrituras[i].espera, {}).resume();
    }

    std::deque<Escritura> escrituras;
    std::vector<Terminada> terminadas;
    bool fallar = false;
    // The first function starts a write and the second hears of its end, with a null `error` on
    // success. Declared last, so it is destroyed before the deque and vector that both functions
    // use.
    GuardadoAnticipado guardado{[this](QString chatId, std::vector<Json> m) { return escribir(this, chatId, m); },
                                [this](const QString& chatId, const QStringList& ids, std::exception_ptr error) {
                                    terminadas.push_back({chatId, ids, bool(error)});
                                }};
};

// The fault: a write asked for while another of its chat ran waited for that one's end,
// which the event loop hands back: with the UI thread busy after a send, the text was in
// no store when the program died.
TEST_F(GuardadoAnticipadoTest, EveryWriteGoesToTheStoreAtOnceAndEndsInOrder) {
    // All three writes are in the store's hands before any has ended, and the two of chat "A"
    // remain separate, with one id each, instead of being joined.
    guardado.guardar("A", "a", copia("a"));
    guardado.guardar("A", "b", copia("b"));
    guardado.guardar("B", "x", copia("x"));
    ASSERT_EQ(escrituras.size(), 3u);
    EXPECT_EQ(escrituras[0].ids, (std::vector<std::string>{"a"}));
    EXPECT_EQ(escrituras[1].ids, (std::vector<std::string>{"b"}));
    EXPECT_EQ(escrituras[2].chatId, "B");

    terminar(0);
    terminar(1);
    terminar(2);
    ASSERT_EQ(terminadas.size(), 3u);
    EXPECT_EQ(terminadas[0].ids, QStringList{"a"});
    EXPECT_EQ(terminadas[1].ids, QStringList{"b"});
    EXPECT_EQ(terminadas[2].chatId, "B");
}

// `fallar` is on only while the first write resumes. Its exception reaches the end callback with
// the id "a", and the second write of the same chat still ends normally.
TEST_F(GuardadoAnticipadoTest, FailureIsReportedWithItsIdAndTheOthersStillEnd) {
    guardado.guardar("A", "a", copia("a"));
    guardado.guardar("A", "b", copia("b"));
    fallar = true;
    terminar(0);
    ASSERT_EQ(terminadas.size(), 1u);
    EXPECT_TRUE(terminadas[0].fallo);
    EXPECT_EQ(terminadas[0].ids, QStringList{"a"});
    fallar = false;
    terminar(1);
    ASSERT_EQ(terminadas.size(), 2u);
    EXPECT_FALSE(terminadas.back().fallo);
}

// Closing does not stop a running write: both are resumed to their end, but neither reaches the
// callback.
TEST_F(GuardadoAnticipadoTest, ClosingSilencesTheRunningWrites) {
    guardado.guardar("A", "a", copia("a"));
    guardado.guardar("A", "b", copia("b"));
    guardado.cerrar();
    terminar(0);
    terminar(1);
    EXPECT_TRUE(terminadas.empty());
}

// Values are limited to 0..1 before they are compared. The repeated 0.25 gives no signal, 7
// becomes 1.0 and -3 becomes 0.0, which makes two signals in all.
TEST(ProgresoDeSubidas, ClampsAndNotifiesOnlyOnChange) {
    ProgresoDeSubidas registro;
    // Asking for an unknown id gives null and does not create an entry, so a view must be ready
    // for an upload that has not started or is already over.
    EXPECT_EQ(registro.de("x"), nullptr);
    registro.poner("x", 0.25);
    auto fraccion = registro.de("x");
    ASSERT_NE(fraccion, nullptr);
    int llamadas = 0;
    QObject::connect(fraccion.get(), &FraccionNotificada::cambiada, [&] { ++llamadas; });
    registro.poner("x", 0.25);
    EXPECT_EQ(llamadas, 0);
    registro.poner("x", 7);
    EXPECT_DOUBLE_EQ(fraccion->value(), 1.0);
    registro.poner("x", -3);
    EXPECT_DOUBLE_EQ(fraccion->value(), 0.0);
    EXPECT_EQ(llamadas, 2);
    // Ending drops the registry's entry, while the shared pointer held by the test keeps the
    // fraction alive with its last value.
    registro.terminar("x");
    EXPECT_EQ(registro.de("x"), nullptr);
    EXPECT_DOUBLE_EQ(fraccion->value(), 0.0);  // a view holding it still reads it
}

}  // namespace
}  // namespace tolvan
