// What the ticket page reads of a task beside its edit session: where it came from, when and
// by whom it was made, and the attachments its section lists; and how the page shows the
// creator line, the "Creada" text and the Equipo line.

#include "core/clock.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/ficha_de_ticket.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTextDocument>

namespace tolvan::test {
namespace {

// Checks the ticket page in two stages. The first tests hand JSON and fixed times straight to the
// functions that derive the page's texts, attachments and question, with no widget or session. The
// last one fills a FichaDeTicket by hand, shows a MilestoneDetailsWidget over a session and reads
// its labels back. The zone is fixed here so that the expected hours do not depend on the machine
// that runs the tests.
const QTimeZone kMadrid("Europe/Madrid");

// The creator is passed beside the task, and the message's sender is compared with it: " ana "
// against "Ana " is the same person, since case and outer blanks do not count, so the text says
// "suyo"; "Beto" against "Ana" is named instead. An empty messageId does not count as a message.
TEST(FichaDeTicket, ElOrigenDeLaTarea) {
    const struct {
        Json tarea;
        std::optional<QString> creador;
        const char* origen;
    } casos[] = {
        {Json{{"createdBy", {{"name", "Ana"}}}}, QStringLiteral("Ana"), "en el tablero"},
        {Json::object(), std::nullopt, ""},
        {Json{{"messageId", ""}, {"createdBy", "Ana"}}, std::nullopt, ""},
        {Json{{"messageId", "m1"}}, std::nullopt, "desde un mensaje del chat"},
        {Json{{"messageId", "m1"}, {"messageSenderName", " ana "}}, QStringLiteral("Ana "), "desde un mensaje suyo"},
        {Json{{"messageId", "m1"}, {"messageSenderName", "Beto"}}, QStringLiteral("Ana"), "desde un mensaje de Beto"},
    };
    for (const auto& caso : casos) {
        // The task's JSON names the failing row, as the rows have no title of their own.
        SCOPED_TRACE(caso.tarea.dump());
        EXPECT_EQ(origenDeTarea(caso.tarea, caso.creador), QString::fromUtf8(caso.origen));
    }
}

TEST(FichaDeTicket, LaHoraDeCreacionYElTextoDeCreada) {
    // The current time is passed in, never read from the system, so "hoy" means 10 March 2026 on
    // whatever day the test runs.
    const int64_t ahora = QDateTime(QDate(2026, 3, 10), QTime(18, 0), kMadrid).toMSecsSinceEpoch();
    const RelojLocal reloj{ahora, kMadrid};
    const int64_t hoy = QDateTime(QDate(2026, 3, 10), QTime(9, 5), kMadrid).toMSecsSinceEpoch();
    const int64_t antes = QDateTime(QDate(2025, 12, 31), QTime(23, 59), kMadrid).toMSecsSinceEpoch();
    EXPECT_EQ(_fechaDeCreacion(hoy, reloj), QStringLiteral("hoy, 09:05"));
    EXPECT_EQ(_fechaDeCreacion(antes, reloj), QStringLiteral("31 Dic, 23:59")) << "no year";
    // A task without a creation time gives an empty text, which _textoDeCreada then takes as "no
    // date".
    EXPECT_EQ(_fechaDeCreacion(std::nullopt, reloj), QString());
    // The name is trimmed and the first letter of the whole line is raised: "hoy, 09:05" with "
    // Ana " becomes "Hoy, 09:05 por Ana". With no date the line opens at "Por", and a name made
    // only of blanks counts as no name.
    EXPECT_EQ(_textoDeCreada(QStringLiteral("hoy, 09:05"), QStringLiteral(" Ana ")),
              QStringLiteral("Hoy, 09:05 por Ana"));
    EXPECT_EQ(_textoDeCreada(QString(), QStringLiteral("Ana")), QStringLiteral("Por Ana"));
    EXPECT_EQ(_textoDeCreada(QString(), QStringLiteral("  ")), QString());
}

TEST(FichaDeTicket, LosAdjuntosSinFotos) {
    // Five entries go in and three come out: the photo and the entry that is not a map are
    // dropped, and the rest keep their order, so a[0] is nota.m4a.
    const Json lista = Json::array({{{"type", "foto"}, {"name", "a.png"}},
                                    {{"type", "audio"}, {"name", "nota.m4a"}},
                                    {{"type", "audio"}, {"name", "larga.m4a"}, {"duration", 75}},
                                    {{"type", "file"}, {"name", "plano.pdf"}, {"date", "Ayer"}},
                                    "no es un mapa"});
    const std::vector<AdjuntoDeTicket> a = adjuntosDeTicket(lista);
    // Stops the test on a wrong size, because the lines below index up to a[2].
    ASSERT_EQ(a.size(), 3u);
    EXPECT_TRUE(a[0].esAudio());
    EXPECT_EQ(a[0].duration, 10) << "an audio note without a duration counts 10 s";
    EXPECT_EQ(a[1].duration, 75);
    EXPECT_FALSE(a[2].esAudio());
    EXPECT_EQ(a[2].date, QStringLiteral("Ayer"));
}

// A blank answer counts as unanswered, and the name that came with it is dropped too. A task born
// from a question applies only when that question carries a text id: "q1" does, while the number 7
// or a missing id gives no value at all.
TEST(FichaDeTicket, LaPreguntaDeLaTarea) {
    const struct {
        Json tarea;
        bool aplica;
        bool esPregunta;
        const char* respuesta;  // nullptr: unanswered
        const char* respondio;
        const char* origen;  // the question it was born from; nullptr: none
    } casos[] = {
        {Json{{"kind", "question"}, {"answer", {{"text", "  "}, {"byName", "Ana"}}}}, true, true, nullptr, "", nullptr},
        {Json{{"kind", "question"}, {"answer", {{"text", " Sí "}}}}, true, true, "Sí", "", nullptr},
        {Json{{"kind", "question"}, {"answer", {{"text", "No"}, {"byName", " Beto "}}}}, true, true, "No", "Beto",
         nullptr},
        {Json{{"kind", "task"}, {"question", {{"id", "q1"}, {"title", "¿Cuándo?"}}}}, true, false, nullptr, "", "q1"},
        {Json{{"kind", "task"}, {"question", {{"id", 7}, {"title", "¿Cuándo?"}}}}, false, false, nullptr, "", nullptr},
        {Json{{"question", {{"title", "¿Cuándo?"}}}}, false, false, nullptr, "", nullptr},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tarea.dump());
        const std::optional<PreguntaDeTicket> p = PreguntaDeTicket::de(caso.tarea);
        ASSERT_EQ(p.has_value(), caso.aplica);
        if (!p) continue;
        EXPECT_EQ(p->esPregunta, caso.esPregunta);
        // Compared as optionals, so an unanswered question is not the same as one answered with an
        // empty text.
        EXPECT_EQ(p->respuesta,
                  caso.respuesta ? std::optional<QString>(QString::fromUtf8(caso.respuesta)) : std::nullopt);
        EXPECT_EQ(p->respondio, QString::fromUtf8(caso.respondio));
        // No origin question is read as an empty id, which lets one comparison serve the rows with
        // and without one.
        EXPECT_EQ(p->deLaPregunta ? p->deLaPregunta->id : QString(), QString::fromUtf8(caso.origen ? caso.origen : ""));
    }
}

// The session needs a host to be created. This one answers at once from every coroutine, so
// nothing waits on a network.
class SinServidor : public AnfitrionDeTarea {
public:
    QCoro::Task<bool> onUpdate(Json) override { co_return true; }
    QCoro::Task<bool> onAddPhoto(QByteArray, QString, QString) override { co_return true; }
    QCoro::Task<bool> onRemovePhoto(Json) override { co_return true; }
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> responderPregunta(QString, bool) override { co_return std::nullopt; }
    bool puedeIrAlChat() const override { return false; }
    void onIrAlChat() override {}
};

// The page's lines from the snapshot, in both layouts.
TEST(FichaDeTicket, ElCreadorLaCreadaYElEquipoEnLaPagina) {
    ManualClock clock;
    const struct {
        std::optional<QString> creador;
        QString origen;
        QString fecha;
        QString grupo;
        QString columna;
        int ancho;
        const char* lineaDelCreador;  // nullptr: no creator line
        const char* equipo;           // nullptr: no Equipo line
    } casos[] = {
        {QStringLiteral("Ana"), QStringLiteral("en el tablero"), QStringLiteral("hoy, 09:05"), QStringLiteral("Ventas"),
         QStringLiteral("Hecho"), 1200, "Creada por Ana · en el tablero · hoy, 09:05", "Ventas · columna Hecho"},
        {std::nullopt, QStringLiteral("desde un mensaje del chat"), QString(), QString(), QStringLiteral("Hecho"), 600,
         "Desde un mensaje del chat", "Columna Hecho"},
        {std::nullopt, QString(), QString(), QString(), QString(), 1200, nullptr, nullptr},
        // Wrapped over three lines on a phone: the row is as tall as all of them.
        {std::nullopt, QString(), QString(), QStringLiteral("Workspace Alpha"), QStringLiteral("Bloqueadas"), 420,
         nullptr, "Workspace Alpha · columna Bloqueadas"},
        {std::nullopt, QString(), QString(), QStringLiteral("Equipo de Infraestructura y Operaciones"),
         QStringLiteral("Esperando respuesta del cliente"), 420, nullptr,
         "Equipo de Infraestructura y Operaciones · columna Esperando respuesta del cliente"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ancho);
        FichaDeTicket f;
        if (caso.creador) f.creador = TaskCardPerson{*caso.creador, std::nullopt};
        f.origen = caso.origen;
        f.fechaDeCreacion = caso.fecha;
        // Built with the real function from the same date and creator, so the snapshot agrees with
        // itself: the first row gives "Hoy, 09:05 por Ana", the second an empty text.
        f.textoDeCreada = _textoDeCreada(caso.fecha, caso.creador);
        f.grupo = caso.grupo;
        f.columna = caso.columna;
        auto sesion = SesionDeTarea::crear(Json{{"id", "t1"}, {"title", "T"}}, QStringLiteral("Yo"),
                                           std::make_shared<SinServidor>(), clock);
        MilestoneDetailsWidget panel(sesion, f, {});
        panel.resize(caso.ancho, 800);
        panel.show();
        // Showing the panel queues layout work, and handling it can queue more. Several rounds let
        // the sizes settle before the heights below are measured.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        auto* creador = panel.findChild<QLabel*>(QStringLiteral("tarea-creador-texto"));
        if (caso.lineaDelCreador) {
            ASSERT_NE(creador, nullptr);
            // The label holds rich text, so it goes through a document to compare what a reader
            // sees, without the tags.
            QTextDocument d;
            d.setHtml(creador->text());
            EXPECT_EQ(d.toPlainText(), QString::fromUtf8(caso.lineaDelCreador));
        } else {
            // With nothing to say the label is not created at all, rather than left empty, and the
            // side entry for "Creada" is missing as well.
            EXPECT_EQ(creador, nullptr);
            EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("ticket-lateral-creada")), nullptr);
        }
        auto* equipo = panel.findChild<QLabel*>(QStringLiteral("ticket-equipo"));
        if (caso.equipo) {
            ASSERT_NE(equipo, nullptr);
            QTextDocument d;
            d.setHtml(equipo->text());
            EXPECT_EQ(d.toPlainText(), QString::fromUtf8(caso.equipo));
            // Looks at the raw markup, because the plain text above cannot show that the column's
            // name is the part in bold.
            EXPECT_TRUE(equipo->text().contains(QStringLiteral("<b>") + caso.columna + QStringLiteral("</b>")));
            // A wrapped label needs more height the narrower it is, so the height is checked
            // against the width it really got; less would cut off the last lines. The minimum
            // width keeps a label squeezed into a thin, tall strip from passing.
            EXPECT_GE(equipo->height(), equipo->heightForWidth(equipo->width()));
            EXPECT_GE(equipo->width(), 100);
        } else {
            EXPECT_EQ(equipo, nullptr);
        }
    }
}

}  // namespace
}  // namespace tolvan::test
