/*
 * Checks how tickets, their answers and links, and the tasks created from a message are read out
 * of JSON maps, and what text or JSON they produce. Most readers here are lenient: a value of the
 * wrong type gives a default, an absent result or a skipped item. The exception is the column of
 * an open task, where a mistyped field throws ErrorDeFormato and takes the whole list with it.
 */
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/tarea_creada.h"
#include "features/workspace/domain/models/ticket.h"

#include "registros_test_util.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::json;

TEST(TipoDeTicketTest, OnlyExactQuestionIsAQuestion) {
    EXPECT_EQ(TipoDeTicket::de(json(R"({"kind": "question"})")), TipoDeTicket::pregunta);
    // Wrong case, another kind, a missing key, a number and even a list instead of a map all give
    // a task, so reading the kind needs no error handling.
    for (const char* t : {R"({"kind": "Question"})", R"({"kind": "task"})", "{}", R"({"kind": 1})", "[]"}) {
        EXPECT_EQ(TipoDeTicket::de(json(t)), TipoDeTicket::tarea) << t;
    }
    EXPECT_EQ(TipoDeTicket(TipoDeTicket::pregunta).etiqueta(), QStringLiteral("Pregunta"));
    EXPECT_EQ(TipoDeTicket(TipoDeTicket::tarea).etiqueta(), QStringLiteral("Tarea"));
    EXPECT_EQ(TipoDeTicket(TipoDeTicket::pregunta).toString(), QStringLiteral("TipoDeTicket.pregunta"));
}

struct CasoDeEleccion {
    EleccionDeTicket eleccion;
    // Expected fields on the ticket itself, as JSON text; the field below holds the expected body
    // of the creation request.
    const char* delTicket;
    const char* alCrear;
};

class EleccionDeTicketTest : public ::testing::TestWithParam<CasoDeEleccion> {};

TEST_P(EleccionDeTicketTest, GivesTaskFieldsAndCreationBody) {
    const auto& c = GetParam();
    EXPECT_EQ(c.eleccion.camposDelTicket().dump(), json(c.delTicket).dump());
    EXPECT_EQ(c.eleccion.camposAlCrear().dump(), json(c.alCrear).dump());
}

// The two outputs spell the same choice differently. Importance is "status": "critical" on the
// ticket but "important": true at creation, and the kind "task" is written on the ticket but left
// out at creation. A plain task therefore gives an empty creation body.
INSTANTIATE_TEST_SUITE_P(Elecciones, EleccionDeTicketTest,
                         ::testing::Values(CasoDeEleccion{EleccionDeTicket{}, R"({"kind": "task"})", "{}"},
                                           CasoDeEleccion{EleccionDeTicket{TipoDeTicket::tarea, true},
                                                          R"({"kind": "task", "status": "critical"})",
                                                          R"({"important": true})"},
                                           CasoDeEleccion{EleccionDeTicket{TipoDeTicket::pregunta, false},
                                                          R"({"kind": "question"})", R"({"kind": "question"})"},
                                           CasoDeEleccion{EleccionDeTicket{TipoDeTicket::pregunta, true},
                                                          R"({"kind": "question", "status": "critical"})",
                                                          R"({"kind": "question", "important": true})"}));

TEST(RespuestaDePreguntaTest, TrimsAndRejectsBlankAnswers) {
    // The answer's text is trimmed, and a null name becomes an empty text instead of rejecting the
    // answer.
    const auto r =
        RespuestaDePregunta::de(json(R"({"answer": {"text": "  Sí, el lunes  ", "byName": null, "atMs": 5}})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, QString::fromUtf8("Sí, el lunes"));
    EXPECT_EQ(r->byName, QString());
    // A number as text is still an answer, since the result is dereferenced here, and the name is
    // trimmed too.
    EXPECT_EQ(RespuestaDePregunta::de(json(R"({"answer": {"text": 42, "byName": " Ana "}})"))->byName,
              QStringLiteral("Ana"));
    // Blank text, an answer that is not a map, no answer and an answer without text all mean that
    // the question is still unanswered.
    for (const char* t : {R"({"answer": {"text": "   "}})", R"({"answer": "Sí"})", "{}", R"({"answer": {}})"}) {
        EXPECT_FALSE(RespuestaDePregunta::de(json(t))) << t;
    }
}

TEST(TicketEnlazadoTest, NeedsATextId) {
    // The id has to be text: 7 is refused here, while a created task turns a numeric id into text.
    // Only the title may be missing or null, and it then reads as empty.
    EXPECT_FALSE(TicketEnlazado::de(json(R"({"id": 7, "title": "x"})")));
    EXPECT_FALSE(TicketEnlazado::de(json(R"("t1")")));
    const auto l = TicketEnlazado::de(json(R"({"id": "t1"})"));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->id, QStringLiteral("t1"));
    EXPECT_EQ(l->title, QString());
    EXPECT_EQ(TicketEnlazado::de(json(R"({"id": "t1", "title": null})"))->title, QString());
}

TEST(TareaCreadaTest, DeMensajeKeepsMapsWithAnId) {
    // A null id counts as missing, so of the four items only "t2" is kept; the others are dropped
    // without an error.
    const auto lista = TareaCreada::deMensaje(
        json(R"({"tareasCreadas": [{"id": null}, "texto", {"id": "t2", "titulo": "Dos"}, {"titulo": "sin id"}]})"));
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0].id, QStringLiteral("t2"));
    // A single map in place of the list is not taken as a list of one.
    EXPECT_TRUE(TareaCreada::deMensaje(json(R"({"tareasCreadas": {"id": "t"}})")).empty());
    EXPECT_TRUE(TareaCreada::deMensaje(json("{}")).empty());
}

struct CasoDeTarea {
    const char* nombre;
    const char* mapa;
    // The state as stored in the task, which is plain text and may hold a value that is no known
    // state.
    const char* estado;
    const char* texto;
};

class TareaCreadaTextoTest : public ::testing::TestWithParam<CasoDeTarea> {};

// Checks the stored state and the visible line separately, because they can differ: "paused" is
// kept as it is but shown as "Activa".
TEST_P(TareaCreadaTextoTest, ReadsStateAndLine) {
    const auto t = TareaCreada::fromJson(json(GetParam().mapa));
    EXPECT_EQ(t.estado, QString::fromUtf8(GetParam().estado));
    EXPECT_EQ(t.texto(), QString::fromUtf8(GetParam().texto));
}

// The line is built as team, state, column and due date: "Tarea para Ventas · Activa / Revisión ·
// vie 3". A closed task uses "estado" over "workflowState" and shows no column. A column named
// like its own state is hidden, but "Pendiente" with state active is not, hence "Pendiente /
// Pendiente". A column without a name still adds " / ", whereas a blank due date adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Tareas, TareaCreadaTextoTest,
    ::testing::Values(
        CasoDeTarea{
            "ClosedUsesEstadoAndNoColumn",
            R"({"id": "t", "cerrada": true, "workflowState": "active", "estado": "completed", "columna": {"nombre": "Revisión"}})",
            "completed", "Tarea para otro grupo · Realizada"},
        CasoDeTarea{
            "TeamColumnAndDue",
            R"({"id": "t", "equipoNombre": "Ventas", "workflowState": "active", "columna": {"id": "c", "nombre": "Revisión"}, "vence": "  vie 3  "})",
            "active", "Tarea para Ventas · Activa / Revisión · vie 3"},
        CasoDeTarea{"ColumnNamedLikeItsState",
                    R"({"id": "t", "workflowState": "active", "columna": {"nombre": "  ACTIVA "}})", "active",
                    "Tarea para otro grupo · Activa"},
        CasoDeTarea{"NumberWorkflowWithoutEstado", R"({"id": "t", "workflowState": 3})", "pending",
                    "Tarea para otro grupo · Pendiente"},
        CasoDeTarea{"EmptyColumnNameStillShown",
                    R"({"id": "t", "estado": "completed", "columna": {"id": "x"}, "vence": "   "})", "completed",
                    "Tarea para otro grupo · Realizada / "},
        CasoDeTarea{
            "ColumnStateOverridesFallback",
            R"({"id": "t", "workflowState": "pending", "columna": {"nombre": "Pendiente", "estado": "active"}})",
            "pending", "Tarea para otro grupo · Pendiente / Pendiente"},
        CasoDeTarea{"BlankWorkflowLeavesActiveLabel", R"({"id": "t", "workflowState": "paused"})", "paused",
                    "Tarea para otro grupo · Activa"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Only the id is converted from a number. A team name of 3 counts as no team, and a due date of 5
// reads as empty; neither one throws.
TEST(TareaCreadaTest, ReadsTextsAndTeamOnlyFromTexts) {
    const auto t = TareaCreada::fromJson(
        json(R"({"id": 9, "titulo": "Uno", "chatId": "g", "equipoNombre": 3, "equipoColor": "#FF0000", "vence": 5})"));
    EXPECT_EQ(t.id, QStringLiteral("9"));
    EXPECT_EQ(t.chatId, QStringLiteral("g"));
    EXPECT_FALSE(t.equipoNombre);
    EXPECT_EQ(t.equipoColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(t.vence, QString());
}

// One bad column makes the whole call throw, so the valid first task is lost too and the caller
// gets no partial list.
TEST(TareaCreadaTest, AMistypedColumnFailsTheWholeList) {
    for (const char* columna :
         {R"({"estado": 1})", R"({"tablero": {"nombre": 2}})", R"({"tablero": {"chatId": false}})"}) {
        Json mensaje = json(R"({"tareasCreadas": [{"id": "ok"}, {"id": "mal"}]})");
        // The column goes into the second task, so the error comes up after a task that reads
        // well.
        mensaje["tareasCreadas"][1]["columna"] = json(columna);
        EXPECT_THROW(TareaCreada::deMensaje(mensaje), ErrorDeFormato) << columna;
    }
    // a closed task's column is never read
    EXPECT_NO_THROW(TareaCreada::fromJson(json(R"({"id": "t", "cerrada": true, "columna": {"estado": 1}})")));
}

}  // namespace
}  // namespace tolvan
