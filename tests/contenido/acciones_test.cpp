// What the taps on poll, event and reaction content do, against the fake server: a refused
// vote or answer shows its toast, cancelling an event asks first and goes ahead only on
// "Cancelar evento", and the reactions panel removes my reaction or asks for the chooser.

#include "features/workspace/presentation/widgets/contenido/acciones_de_contenido.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"

#include "controller_fixture.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>

namespace tolvan::test {
namespace {

// Drives AccionesDeContenido through a real controller whose requests end at the fake server, with
// this fixed time as the clock. The fixture loads one group chat with a poll, two events and a
// message with reactions, and opens it before a test acts. A test then starts an action, answers
// the dialog or panel if one appears, and waits for the outcome. Results are read from the toast,
// a signal, or the server's record of calls, where cuantas counts them by name and interacciones
// keeps their content.
constexpr int64_t kAhora = 1'700'000'000'000;

// The ids are what the tests aim at: p1 for voting, e1 for answering, e2, marked as mine, for
// cancelling, and r1 for the reactions panel. In r1 my reaction appears twice, as myReaction and
// as user u-yo in the list, and the two have to agree. The events start 86,400,000 ms, one day,
// after the fixed clock, so they are still to come.
JsonList mensajes() {
    Json poll = {{"question", "¿Cuándo?"},
                 {"multiple", false},
                 {"closed", false},
                 {"myVotes", Json::array()},
                 {"totalVoters", 0},
                 {"options", Json::array({{{"id", "o1"}, {"text", "Uno"}, {"count", 0}},
                                          {{"id", "o2"}, {"text", "Dos"}, {"count", 0}}})}};
    Json event = {{"title", "Demo"},
                  {"startsAt", kAhora + 86'400'000},
                  {"attendance", {{"going", Json::array()}, {"notGoing", Json::array()}, {"maybe", Json::array()}}}};
    Json mio = event;
    return {ControladorTest::msg("p1", 10, {{"type", "poll"}, {"poll", poll}, {"status", "sent"}}),
            ControladorTest::msg("e1", 20, {{"type", "event"}, {"event", event}, {"status", "sent"}}),
            ControladorTest::msg("e2", 30, {{"type", "event"}, {"event", mio}, {"status", "sent"}, {"isMe", true}}),
            ControladorTest::msg(
                "r1", 40,
                {{"myReaction", "👍"},
                 {"reactions", Json::array({{{"emoji", "👍"},
                                             {"count", 2},
                                             {"users", Json::array({{{"userId", "u-yo"}, {"name", "Renata"}},
                                                                    {{"userId", "u-ana"}, {"name", "Ana"}}})}}})}})};
}

class AccionesTest : public ControladorTest {
protected:
    // The clock is set before the controller is created, and the server's data before
    // loadFromBackend asks for it. openChat returns before the messages are in, so the wait is
    // needed for the actions to find them. If it fails, googletest skips the test body but still
    // runs TearDown.
    void SetUp() override {
        clock.setNow(kAhora);
        crear();
        servidor->me = {{"user", {{"id", "u-yo"}, {"name", "Renata"}}}};
        servidor->chats = {Json{{"id", "g"}, {"name", "Equipo"}, {"isGroup", true}, {"messages", mensajes()}}};
        servidor->mensajes["g"] = mensajes();
        runTask(c->loadFromBackend());
        c->openChat(QStringLiteral("g"));
        ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count(QStringLiteral("g")) > 0; }, 2000));
        ventana.resize(1200, 800);
        ventana.show();
        acciones = new AccionesDeContenido(&ventana, *c);
    }
    // Closes layers until none is left over the window, and runs pending deferred deletions after
    // each one, since no event loop is there to do it. The controller goes last, and the check
    // covers a SetUp that stopped before creating it.
    void TearDown() override {
        Toaster::ocultar();
        while (CapaModal* capa = CapaModal::arriba(&ventana)) {
            capa->cerrar();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (c) c->dispose();
    }
    // Empty while no toast is on screen, which lets a test poll it until one shows.
    QString toast() const { return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString(); }

    QWidget ventana;
    AccionesDeContenido* acciones = nullptr;
};

TEST_F(AccionesTest, UnVotoOUnaRespuestaRechazadosSeAvisan) {
    servidor->fallar["votarEncuesta"] = 500;
    acciones->tocar(QStringLiteral("p1"), QStringLiteral("votar"), QStringLiteral("o1"));
    ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }, 2000));
    EXPECT_EQ(toast(), QStringLiteral("No se pudo registrar el voto"));
    EXPECT_EQ(servidor->cuantas("votarEncuesta"), 1);
    // Without this the first toast could satisfy the wait below before the second answer had
    // failed.
    Toaster::ocultar();

    servidor->fallar["responderEvento"] = 404;
    acciones->tocar(QStringLiteral("e1"), QStringLiteral("responder"), QStringLiteral("maybe"));
    ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }, 2000));
    // The controller's own error text.
    EXPECT_EQ(toast(), QStringLiteral("Este servidor todavía no acepta respuestas a eventos"));
    // Must hold before the next line, because back() needs at least one recorded interaction.
    ASSERT_EQ(servidor->cuantas("responderEvento"), 1);
    EXPECT_EQ(servidor->interacciones.back()["response"], "maybe");
}

TEST_F(AccionesTest, CancelarUnEventoPreguntaPrimero) {
    struct Caso {
        const char* boton;
        int cambios;
    };
    // The order matters: the server's count is not reset between rounds, so refusing has to come
    // first, with 0 calls, and accepting then brings it to 1.
    const Caso casos[] = {{"cancelar-evento-no", 0}, {"cancelar-evento-si", 1}};
    for (const Caso& k : casos) {
        // The task stays pending until the dialog is answered. The layer is looked up on the next
        // line without waiting, so the question has to be on screen by the time this call returns.
        auto tarea = acciones->accionDeEvento(QStringLiteral("e2"), AccionDeEvento::cancelar);
        CapaModal* capa = CapaModal::arriba(&ventana);
        ASSERT_NE(capa, nullptr) << k.boton;
        EXPECT_EQ(capa->tarjeta()->objectName(), QStringLiteral("confirmar-cancelar-evento"));
        auto* b = capa->findChild<QPushButton*>(QString::fromUtf8(k.boton));
        ASSERT_NE(b, nullptr) << k.boton;
        b->click();
        // Counting before the task ends would prove little: the refusal's 0 would pass even if a
        // request were still on its way.
        ASSERT_TRUE(waitUntil([&] { return tarea.isReady(); }, 2000)) << k.boton;
        EXPECT_EQ(servidor->cuantas("cambiarEvento"), k.cambios) << k.boton;
    }
    EXPECT_EQ(servidor->interacciones.back()["cancel"], true);
}

TEST_F(AccionesTest, ElPanelQuitaMiReaccionOPideElSelector) {
    // Created before the panel opens, so that no request for the chooser is missed.
    QSignalSpy pedidos(acciones, &AccionesDeContenido::pedirReaccion);
    auto tarea = acciones->verReacciones(QStringLiteral("r1"), QRectF(100, 100, 8, 8));
    CapaModal* capa = CapaModal::arriba(&ventana);
    ASSERT_NE(capa, nullptr);
    auto* sumar = capa->findChild<QAbstractButton*>(QStringLiteral("sumar-reaccion"));
    ASSERT_NE(sumar, nullptr);
    sumar->click();
    // Checked without a wait, so the signal must be emitted during the click itself. The same
    // layer is searched again below, so this click must not destroy it at once.
    ASSERT_EQ(pedidos.count(), 1);
    EXPECT_EQ(pedidos.at(0).at(0).toString(), QStringLiteral("r1"));
    auto* mia = capa->findChild<QAbstractButton*>(QStringLiteral("reaccion-persona-yo"));
    ASSERT_NE(mia, nullptr);
    mia->click();
    ASSERT_TRUE(waitUntil([&] { return servidor->cuantas("reactToMessage") == 1; }, 2000));
    EXPECT_EQ(servidor->interacciones.back()["emoji"], "👍");
}

}  // namespace
}  // namespace tolvan::test
