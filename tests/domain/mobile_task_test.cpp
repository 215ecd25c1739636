/*
 * Checks the task row of the mobile list and the personal board: reading them from JSON, and the
 * edits that return a changed copy of a row. A task holds typed fields next to its raw JSON, and
 * the with... methods must keep the two in step while leaving the source task as it was. The
 * builders start from the smallest row that reads and change one part, so each hostile case fails
 * for a single reason. The board tests then show which mistyped parts are tolerated and which
 * throw.
 */
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/mi_tablero.h"
#include "features/workspace/domain/models/mobile_task.h"

#include "registros_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvan {
namespace {

using test::json;

// Lays the keys of extra over a row holding id, title and chatId; a key present in both takes the
// value from extra.
Json fila(const char* extra = "{}") {
    Json m = json(R"({"id": "t1", "title": "Informe", "chatId": "g1"})");
    // Parsed into a named object because begin() and end() must come from the same container,
    // which has to outlive the loop.
    const Json mas = json(extra);
    for (auto it = mas.begin(); it != mas.end(); ++it) m[it.key()] = it.value();
    return m;
}

TEST(MobileTaskTest, MinimalRowReadsDefaults) {
    const auto t = MobileTask::fromJson(fila());
    EXPECT_EQ(t.chatName, QStringLiteral("Chat"));
    EXPECT_EQ(t.notes, QString());
    EXPECT_EQ(t.dueDate, QString());
    EXPECT_EQ(t.workflowState, TaskWorkflow::active);
    EXPECT_TRUE(t.assignees.isEmpty());
    EXPECT_TRUE(t.checklist.empty());
    EXPECT_EQ(t.progress, 0.0);
    EXPECT_FALSE(t.critical);
    EXPECT_FALSE(t.personal);
    // The raw row stays as received: defaults such as the "Chat" name live in the typed fields and
    // are not written into it.
    EXPECT_EQ(t.raw(), fila());
}

TEST(MobileTaskTest, AssigneesKeepNonBlankTextsUntrimmed) {
    // The blank text and the number 3 are dropped from assignees, while " Luis " keeps its spaces.
    // assigneeIds is stricter: a number among the ids fails the reading.
    const auto t = MobileTask::fromJson(fila(R"({"assignees": ["Ana", "   ", 3, " Luis "], "assigneeIds": ["u1"],
        "status": "critical", "personal": true, "workflowState": "completed"})"));
    EXPECT_EQ(t.assignees, QStringList({"Ana", " Luis "}));
    EXPECT_EQ(t.assigneeIds, QStringList({"u1"}));
    EXPECT_TRUE(t.critical);
    EXPECT_TRUE(t.personal);
    EXPECT_EQ(t.workflowState, TaskWorkflow::completed);
}

TEST(MobileTaskTest, ProgressIsAFractionOrAPercentage) {
    struct Caso {
        Json valor;
        double esperado;
    };
    // Values above 1 are taken as percentages and the result is held within 0 and 1: 25 gives
    // 0.25, 150 would be 1.5 and gives 1.0, -3 gives 0. The boundary value 1 means complete, not
    // one percent. Text, null and NaN give 0 instead of throwing, unlike the progress of
    // Milestone.
    const Caso casos[] = {{0.25, 0.25},
                          {25, 0.25},
                          {150, 1.0},
                          {-3, 0.0},
                          {1, 1.0},
                          {100, 1.0},
                          {"50", 0.0},
                          {Json(), 0.0},
                          {std::nan(""), 0.0},
                          {std::numeric_limits<double>::infinity(), 1.0},
                          {-std::numeric_limits<double>::infinity(), 0.0}};
    for (const Caso& c : casos) {
        // dump() writes NaN and the infinities as null, so a failure message of "null" may stand
        // for any of those rows.
        EXPECT_EQ(MobileTask::_progress(&c.valor), c.esperado) << c.valor.dump();
    }
    // A null pointer means there is no value at all, as opposed to the JSON null in the table;
    // both give 0.
    EXPECT_EQ(MobileTask::_progress(nullptr), 0.0);
}

struct CasoHostilDeTarea {
    const char* nombre;
    Json mapa;
};

class MobileTaskHostilTest : public ::testing::TestWithParam<CasoHostilDeTarea> {};

TEST_P(MobileTaskHostilTest, FailsWithFormatError) {
    EXPECT_THROW(MobileTask::fromJson(GetParam().mapa), ErrorDeFormato);
}

// Removes one key from the minimal row, to show that the key is required.
Json sin(const char* clave) {
    Json m = fila();
    m.erase(clave);
    return m;
}

Json con(const char* clave, Json v) {
    Json m = fila();
    m[clave] = std::move(v);
    return m;
}

// A null title fails instead of turning into empty text, and one number among assigneeIds fails
// although assignees would drop it. In a subtask the title must be text, while a numeric id is
// accepted, so SubtaskTitleNumber fails because of its title.
INSTANTIATE_TEST_SUITE_P(
    Hostiles, MobileTaskHostilTest,
    ::testing::Values(CasoHostilDeTarea{"NoChatId", sin("chatId")}, CasoHostilDeTarea{"NoId", sin("id")},
                      CasoHostilDeTarea{"NullTitle", con("title", nullptr)},
                      CasoHostilDeTarea{"NumberId", con("id", 4)},
                      CasoHostilDeTarea{"ChatNameNumber", con("chatName", 1)},
                      CasoHostilDeTarea{"NotesList", con("notes", Json::array())},
                      CasoHostilDeTarea{"WorkflowNumber", con("workflowState", 2)},
                      CasoHostilDeTarea{"AssigneeIdsMixed", con("assigneeIds", json(R"(["u1", 2])"))},
                      CasoHostilDeTarea{"AssigneesText", con("assignees", "Ana")},
                      CasoHostilDeTarea{"ChecklistMap", con("checklist", json(R"({"id": 1})"))},
                      CasoHostilDeTarea{"SubtaskTitleNumber", con("checklist", json(R"([{"id": 1, "title": 2}])"))},
                      CasoHostilDeTarea{"NotAMap", json(R"(["t1"])")}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(MobileTaskTest, WithSubtaskDoneTicksEveryMatchAndRecomputesProgress) {
    // The stored 0.1 does not match the checklist on purpose. After the tick, progress is done
    // over total, here 2 of 3, so the old value must not show through.
    const auto t = MobileTask::fromJson(fila(R"({"progress": 0.1, "checklist": [
        {"id": 1, "title": "a", "isDone": true}, {"id": 2, "title": "b", "isDone": false}, {"title": "sin id"}]})"));
    // Ids are compared as text, which is why the numeric id 2 is found by "2".
    const auto u = t.withSubtaskDone(QStringLiteral("2"), true);
    ASSERT_EQ(u.checklist.size(), 3u);
    EXPECT_TRUE(u.checklist[1].isDone);
    EXPECT_EQ(u.subtasksDone(), 2);
    EXPECT_DOUBLE_EQ(u.progress, 2.0 / 3.0);
    EXPECT_FALSE(t.checklist[1].isDone);  // the original row stays
    // The raw JSON of the source must not change either, or the typed fields and raw() of the old
    // task would disagree.
    EXPECT_EQ(t.raw()["checklist"][1]["isDone"], false);
    // an absent id is the text "null"
    EXPECT_TRUE(t.withSubtaskDone(QStringLiteral("null"), true).checklist[2].isDone);

    // The number 2 and the text "2" are the same id once turned into text, so one call ticks both
    // and progress becomes 2/2.
    const auto dos =
        MobileTask::fromJson(fila(R"({"checklist": [{"id": 2, "title": "x"}, {"id": "2", "title": "y"}]})"));
    const auto hecha = dos.withSubtaskDone(QStringLiteral("2"), true);
    EXPECT_EQ(hecha.subtasksDone(), 2);
    EXPECT_EQ(hecha.progress, 1.0);
}

// With no subtasks there is no total to divide by, so the progress already read is kept. The raw
// row still gains an empty checklist.
TEST(MobileTaskTest, WithSubtaskDoneWithoutSubtasksKeepsProgress) {
    const auto t = MobileTask::fromJson(fila(R"({"progress": 0.4})"));
    const auto u = t.withSubtaskDone(QStringLiteral("1"), true);
    EXPECT_EQ(u.progress, t.progress);
    EXPECT_TRUE(u.checklist.empty());
    EXPECT_EQ(u.raw()["checklist"], Json::array());
    EXPECT_EQ(u.id, t.id);
    EXPECT_EQ(u.title, t.title);
}

TEST(MobileTaskTest, WithSubtaskDoneFailsOnANonMapElement) {
    // Reading skips the element that is not a map, but the edit refuses the list, so a row that
    // loads can still throw when a subtask is ticked.
    const auto t = MobileTask::fromJson(fila(R"({"checklist": [{"id": 1, "title": "a"}, "texto"]})"));
    EXPECT_EQ(t.checklist.size(), 1u);
    EXPECT_THROW(t.withSubtaskDone(QStringLiteral("1"), true), ErrorDeFormato);
}

TEST(MobileTaskTest, ColumnaDelEquipoCountsOnlyInTheRowsState) {
    // The column says active and the row says completed, so the column does not apply. Without an
    // estado of its own, a column takes the state of the row.
    const auto t = MobileTask::fromJson(
        fila(R"({"workflowState": "completed", "columna": {"id": "c", "nombre": "Listo", "estado": "active"}})"));
    EXPECT_FALSE(t.columnaDelEquipo());
    const auto u = t.withColumnaDelEquipo(json(R"({"id": "c", "nombre": "Listo"})"));
    ASSERT_TRUE(u.columnaDelEquipo());
    EXPECT_EQ(u.columnaDelEquipo()->estado, TaskWorkflow::completed);
    // A column that is not a map gives no column, whereas a map with a mistyped estado throws.
    EXPECT_FALSE(u.withColumnaDelEquipo(json("3")).columnaDelEquipo());
    EXPECT_EQ(u.withWorkflow(TaskWorkflow::pending).raw()["workflowState"], "pending");
    // a column without a state of its own follows the row
    EXPECT_EQ(u.withWorkflow(TaskWorkflow::pending).columnaDelEquipo()->estado, TaskWorkflow::pending);
    EXPECT_THROW(t.withColumnaDelEquipo(json(R"({"estado": 1})")).columnaDelEquipo(), ErrorDeFormato);
}

TEST(MobileTaskTest, MessageIdIsAnOptionalText) {
    EXPECT_EQ(MobileTask::fromJson(fila(R"({"messageId": "m1"})")).messageId(), QStringLiteral("m1"));
    EXPECT_FALSE(MobileTask::fromJson(fila()).messageId());
    EXPECT_THROW(MobileTask::fromJson(fila(R"({"messageId": 1})")).messageId(), ErrorDeFormato);
}

TEST(MiTableroTest, ReadsColumnsPlacementsAndBoard) {
    // The bare 3 is skipped as a column, but the map without an id is kept under the text "null".
    // Placement values are turned into text too, so 7 and null become "7" and "null".
    const auto t = MiTablero::fromJson(json(R"({
        "columnas": [{"id": "c1", "nombre": "Hoy", "color": "#FFAA00"}, 3, {"nombre": "sin id"}],
        "ubicaciones": {"t1": "c1", "t2": 7, "t3": null},
        "estados": [],
        "colocacion": {"t1": "base:active"}
    })"));
    ASSERT_EQ(t.columnas.size(), 2u);
    EXPECT_EQ(t.columnas[0].color, QStringLiteral("#FFAA00"));
    EXPECT_EQ(t.columnas[1].id, QStringLiteral("null"));
    EXPECT_EQ(t.ubicaciones.at(QStringLiteral("t2")), QStringLiteral("7"));
    EXPECT_EQ(t.ubicaciones.at(QStringLiteral("t3")), QStringLiteral("null"));
    // An empty list still yields a set of three states. A missing key or a map yields no set at
    // all, as the last two checks show.
    ASSERT_TRUE(t.estados);
    EXPECT_EQ(t.estados->cantidad(), 3);
    EXPECT_EQ(t.colocacion.at(QStringLiteral("t1")), QStringLiteral("base:active"));
    EXPECT_FALSE(MiTablero::fromJson(json("{}")).estados);
    EXPECT_FALSE(MiTablero::fromJson(json(R"({"estados": {"a": 1}})")).estados);
}

TEST(MiTableroTest, MistypedPartsFail) {
    // columnas as a map throws, although estados as a map is merely ignored. estados fails once it
    // is a list holding a mistyped estado.
    for (const char* t : {R"({"columnas": {}})", R"({"ubicaciones": []})", R"({"colocacion": "x"})",
                          R"({"estados": [{"estado": 1}]})"}) {
        EXPECT_THROW(MiTablero::fromJson(json(t)), ErrorDeFormato) << t;
    }
}

}  // namespace
}  // namespace tolvan
