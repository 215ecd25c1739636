// The votes and attendance sheets follow the message live while open: a vote or an answer
// that arrives, a cancellation, and the message going away; and what each sheet shows.

#include "features/workspace/presentation/widgets/contenido/asistencia_sheet.h"
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/ver_votos_sheet.h"

#include "controller_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>

namespace tolvan::test {
namespace {

// One voter as the server sends it, without a photo and with a fixed time.
Json voto(const char* userId, const char* name) {
    return {{"userId", userId}, {"name", name}, {"avatarUrl", nullptr}, {"votedAtMs", 1'700'000'000'000LL}};
}

// Each option's `count` comes from the length of its list of voters, while `total` counts people
// and is passed apart. With hidden voters the lists are empty, so a test has to set the counts
// itself.
Json encuesta(Json pizza, Json sushi, int total, bool ocultos = false) {
    return {{"question", "¿Dónde comemos?"},
            {"multiple", false},
            {"hideVoters", ocultos},
            {"totalVoters", total},
            {"myVotes", Json::array()},
            {"options", Json::array({{{"id", "o1"}, {"text", "Pizza"}, {"count", pizza.size()}, {"voters", pizza}},
                                     {{"id", "o2"}, {"text", "Sushi"}, {"count", sushi.size()}, {"voters", sushi}}})}};
}

// The start is 1'700'864'000'000, the base plus 864'000'000 ms. `going` holds the people who said
// yes; the two who have not answered exist only as a number in `counts`.
Json evento(Json going, bool cancelado = false, bool conAsistencia = true) {
    // Ten days after the fixture clock's start.
    Json e = {{"title", "Asado"},
              {"startsAt", 1'700'000'000'000LL + 10 * 86'400'000LL},
              {"allDay", false},
              {"place", "Quincho"},
              {"cancelled", cancelado}};
    // An event without attendance lacks the key altogether, which is not the same as having empty
    // lists: with those, people can still answer.
    if (conAsistencia)
        e["attendance"] = {
            {"going", going}, {"notGoing", Json::array()}, {"maybe", Json::array()}, {"counts", {{"pending", 2}}}};
    return e;
}

// A label that is missing gives a text naming it, so a failed comparison tells an absent label
// from one that is there with other words.
QString texto(const QWidget* raiz, const char* clave) {
    const auto* l = raiz->findChild<QLabel*>(QString::fromUtf8(clave));
    return l ? l->text() : QStringLiteral("<sin %1>").arg(QString::fromUtf8(clave));
}

class HojasEnVivo : public ControladorTest {
protected:
    void abrirChat(Json mensaje) {
        Json a = {{"id", "a"}, {"name", "Grupo"}, {"isGroup", true}, {"lastMessageAtMs", 300}};
        a["messages"] = Json::array({mensaje});
        conChats({a});
    }
    // Sends the whole message again, as the server does on a change. Widgets dropped with
    // `deleteLater` stay children until their deferred deletion is delivered, and `findChild`
    // would still return them; delivering it here makes the tests see only what the sheet now
    // shows.
    void actualizar(const Json& mensaje) {
        frame({{"type", "message.updated"}, {"chatId", "a"}, {"payload", mensaje}});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// One sheet stays open through all the updates. Each one starts from `base` and replaces the whole
// poll, so nothing of the step before may remain on screen.
TEST_F(HojasEnVivo, LosVotosSiguenLaEncuestaMientrasEstaAbierta) {
    const Json base =
        msg("p1", 1'700'000'000'000, {{"type", "poll"}, {"poll", encuesta(Json::array(), Json::array(), 0)}});
    abrirChat(base);
    // The live object is the link between the sheet and the controller: the sheet is built once
    // with the poll found by chat and message id, and later frames reach it without any call from
    // the test.
    VerVotosSheet hoja(new EncuestaEnVivo(*c, buscarEncuesta(*c, QStringLiteral("a"), QStringLiteral("p1"))));
    EXPECT_EQ(texto(&hoja, "votos-total"), QStringLiteral("Todavía nadie votó"));
    // With no votes both options tie at 0, and yet neither is marked as the winner.
    EXPECT_EQ(hoja.findChildren<QLabel*>(QRegularExpression(QStringLiteral("^votos-ganadora-"))).size(), 0);

    // Someone votes in another client: the sheet shows the vote at once.
    Json conVoto = base;
    // One voter out of one makes 100 %, and "Pizza" is the only winner.
    conVoto["poll"] = encuesta(Json::array({voto("u9", "Beto")}), Json::array(), 1);
    actualizar(conVoto);
    EXPECT_EQ(texto(&hoja, "votos-total"), QStringLiteral("1 persona votó"));
    EXPECT_NE(hoja.findChild<QWidget*>(QStringLiteral("votos-persona-u9")), nullptr);
    EXPECT_EQ(texto(&hoja, "votos-resumen-o1"), QStringLiteral("1 voto · 100 %"));
    EXPECT_NE(hoja.findChild<QLabel*>(QStringLiteral("votos-ganadora-o1")), nullptr);
    EXPECT_EQ(hoja.findChild<QLabel*>(QStringLiteral("votos-ganadora-o2")), nullptr);

    // A tie: both stars.
    Json empate = base;
    empate["poll"] = encuesta(Json::array({voto("u9", "Beto")}), Json::array({voto("u8", "Caro")}), 2);
    actualizar(empate);
    EXPECT_NE(hoja.findChild<QLabel*>(QStringLiteral("votos-ganadora-o1")), nullptr);
    EXPECT_NE(hoja.findChild<QLabel*>(QStringLiteral("votos-ganadora-o2")), nullptr);

    // Hidden voters: counts without people.
    Json oculta = base;
    oculta["poll"] = encuesta(Json::array(), Json::array(), 3, true);
    // `encuesta` took 0 from the empty list of voters; the 3 is written over it, as a server that
    // hides the people would still send the count.
    oculta["poll"]["options"][0]["count"] = 3;
    actualizar(oculta);
    EXPECT_EQ(texto(&hoja, "votos-ocultos-o1"), QStringLiteral("3 votos ocultos"));
    EXPECT_EQ(texto(&hoja, "votos-nota-oculta"), QStringLiteral("Quien creó la encuesta ocultó quién votó."));

    // The chat goes away: the sheet says so instead of closing.
    frame({{"type", "chat.removed"}, {"chatId", "a"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(texto(&hoja, "votos-no-disponible"), QStringLiteral("Esta encuesta ya no está disponible."));
}

// The sheet follows the answers and the cancellation; pressing an answer only reports the choice
// and closes nothing.
TEST_F(HojasEnVivo, LaAsistenciaSigueAlEventoYResponderLaDejaAbierta) {
    const Json base = msg("e1", 1'700'000'000'000, {{"type", "event"}, {"event", evento(Json::array())}});
    abrirChat(base);
    AsistenciaSheet hoja(new EventoEnVivo(*c, buscarEvento(*c, QStringLiteral("a"), QStringLiteral("e1"))), false, true,
                         clock);
    EXPECT_EQ(texto(&hoja, "asistencia-resumen"), QStringLiteral("Nadie respondió todavía"));
    ASSERT_NE(hoja.findChild<QAbstractButton*>(QStringLiteral("detalle-responder-yes")), nullptr);
    // A group nobody is in is left out, but the pending one shows although no person is listed for
    // it, because its count of 2 comes as a number.
    EXPECT_EQ(hoja.findChild<QWidget*>(QStringLiteral("asistencia-seccion-yes")), nullptr) << "no group of 0";
    EXPECT_NE(hoja.findChild<QWidget*>(QStringLiteral("asistencia-seccion-pendiente")), nullptr);

    // The sheet announces the answer with a signal and the test connects nothing to it, so the
    // event stays unchanged until the next frame.
    QSignalSpy acciones(&hoja, &AsistenciaSheet::accion);
    hoja.findChild<QAbstractButton*>(QStringLiteral("detalle-responder-maybe"))->click();
    ASSERT_EQ(acciones.count(), 1);
    EXPECT_EQ(acciones.at(0).at(0).value<AccionDeEvento>(), AccionDeEvento::talVez);

    Json conRespuesta = base;
    conRespuesta["event"] = evento(Json::array({{{"userId", "u9"}, {"name", "Beto"}, {"atMs", 1'700'000'100'000LL}}}));
    actualizar(conRespuesta);
    EXPECT_NE(hoja.findChild<QWidget*>(QStringLiteral("asistencia-persona-u9")), nullptr);
    EXPECT_NE(hoja.findChild<QWidget*>(QStringLiteral("asistencia-seccion-yes")), nullptr);

    Json cancelado = base;
    // Cancelling removes the answer buttons and the calendar entry but keeps the list of who had
    // answered. This person comes without `atMs`, and the group still shows.
    cancelado["event"] = evento(Json::array({{{"userId", "u9"}, {"name", "Beto"}}}), true);
    actualizar(cancelado);
    EXPECT_TRUE(texto(&hoja, "asistencia-resumen").startsWith(QStringLiteral("Evento cancelado · ")));
    EXPECT_EQ(hoja.findChild<QAbstractButton*>(QStringLiteral("detalle-responder-yes")), nullptr);
    EXPECT_EQ(hoja.findChild<QWidget*>(QStringLiteral("evento-agregar-calendario")), nullptr);
    EXPECT_NE(hoja.findChild<QWidget*>(QStringLiteral("asistencia-seccion-yes")), nullptr);

    frame({{"type", "chat.removed"}, {"chatId", "a"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(texto(&hoja, "detalle-no-disponible"), QStringLiteral("Este evento ya no está disponible."));
}

// Which parts the sheet shows depends on whether the event is mine and whether it takes
// attendance.
TEST_F(HojasEnVivo, LoQueVeCadaUnoEnElDetalle) {
    struct Caso {
        const char* nombre;
        Json evento;
        bool esMio, enviado;
        bool respuestas, editar, calendario, nota;
    };
    // After the event come the two arguments of the sheet and then what must be on screen.
    // `editar` stands for both the edit and the cancel button. In the first row the event is mine
    // and still cannot be edited, because it has no attendance; a note takes the place of the
    // answers.
    const Caso casos[] = {
        {"sin asistencia", evento(Json::array(), false, false), true, true, false, false, true, true},
        {"creador", evento(Json::array()), true, true, true, true, true, false},
        {"de otro", evento(Json::array()), false, true, true, false, true, false},
    };
    for (const Caso& k : casos) {
        abrirChat(msg("e1", 1'700'000'000'000, {{"type", "event"}, {"event", k.evento}, {"isMe", k.esMio}}));
        AsistenciaSheet hoja(new EventoEnVivo(*c, buscarEvento(*c, QStringLiteral("a"), QStringLiteral("e1"))), k.esMio,
                             k.enviado, clock);
        EXPECT_EQ(hoja.findChild<QAbstractButton*>(QStringLiteral("detalle-responder-yes")) != nullptr, k.respuestas)
            << k.nombre;
        EXPECT_EQ(hoja.findChild<QWidget*>(QStringLiteral("detalle-editar")) != nullptr, k.editar) << k.nombre;
        EXPECT_EQ(hoja.findChild<QWidget*>(QStringLiteral("detalle-cancelar")) != nullptr, k.editar) << k.nombre;
        EXPECT_EQ(hoja.findChild<QWidget*>(QStringLiteral("evento-agregar-calendario")) != nullptr, k.calendario)
            << k.nombre;
        EXPECT_EQ(hoja.findChild<QWidget*>(QStringLiteral("detalle-sin-asistencia")) != nullptr, k.nota) << k.nombre;
        // Drops this row's controller, so that the next row opens its chat in a new one.
        c.reset();
    }
}

// 900 itself is still a sheet; 901 is the first width with a dialog. The heights follow the
// window: 500 gives 468, which is 32 less, and the narrow window of 1000 gives 85 % of its height
// less 24, that is 826.
TEST(HojaDeDetalle, DialogoSoloPasandoLosNovecientos) {
    EXPECT_FALSE(HojaDeDetalle::comoDialogo(900));
    EXPECT_TRUE(HojaDeDetalle::comoDialogo(901));
    EXPECT_EQ(HojaDeDetalle::altoMaximo(QSize(1200, 900)), 640);
    EXPECT_EQ(HojaDeDetalle::altoMaximo(QSize(1200, 500)), 468);
    EXPECT_DOUBLE_EQ(HojaDeDetalle::altoMaximo(QSize(800, 1000)), 850 - 24);
}

}  // namespace
}  // namespace tolvan::test
