/*
 * Pins how task records are read from JSON maps and written back: workflow and status names,
 * milestones with their nested lists, labels and members. Two kinds of bad input are kept apart
 * throughout: an unknown name or a missing key falls back to a default, while a value of the wrong
 * JSON type usually throws ErrorDeFormato. A few fields are lenient about type as well, and the
 * tests spell those out. Writer output is compared as dumped text, which is stricter than
 * comparing values.
 */
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/domain/models/milestone.h"
#include "features/workspace/domain/models/milestone_label.h"
#include "features/workspace/domain/models/task_workflow.h"

#include "registros_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvan {
namespace {

using test::json;

TEST(TaskWorkflowTest, ParsesOnlyExactNames) {
    struct Caso {
        // nullopt stands for a missing value, while the null QString in the table is a value with
        // no text; both must give active.
        std::optional<QString> texto;
        TaskWorkflow esperado;
    };
    // Matching is case-sensitive: "Pending" is as unknown as "paused", and unknown names fall back
    // to active instead of failing.
    const Caso casos[] = {{std::nullopt, TaskWorkflow::active},
                          {QString(), TaskWorkflow::active},
                          {QStringLiteral("Pending"), TaskWorkflow::active},
                          {QStringLiteral("paused"), TaskWorkflow::active},
                          {QStringLiteral("pending"), TaskWorkflow::pending},
                          {QStringLiteral("completed"), TaskWorkflow::completed}};
    for (const Caso& c : casos)
        EXPECT_EQ(TaskWorkflow::parse(c.texto), c.esperado) << c.texto.value_or("<none>").toStdString();
}

TEST(TaskWorkflowTest, NamesLabelsAndTextForms) {
    // etiqueta() gives the Spanish text for display, whereas toString() gives the type name, a dot
    // and the value name. Neither is the plain name that parse() accepts.
    EXPECT_EQ(TaskWorkflow(TaskWorkflow::pending).etiqueta(), QStringLiteral("Pendiente"));
    EXPECT_EQ(TaskWorkflow(TaskWorkflow::active).etiqueta(), QStringLiteral("Activa"));
    EXPECT_EQ(TaskWorkflow(TaskWorkflow::completed).etiqueta(), QStringLiteral("Realizada"));
    EXPECT_EQ(TaskWorkflow(TaskWorkflow::completed).toString(), QStringLiteral("TaskWorkflow.completed"));
    EXPECT_EQ(MilestoneStatus(MilestoneStatus::critical).toString(), QStringLiteral("MilestoneStatus.critical"));
    // Pins positions 0 and 2 of values(), so reordering the states breaks this test even when
    // their names stay the same.
    EXPECT_EQ(TaskWorkflow::values()[0], TaskWorkflow::pending);
    EXPECT_EQ(TaskWorkflow::values()[2], TaskWorkflow::completed);
}

// The writer puts out nine keys even for an empty record, with derivedFrom as an explicit null.
// Optional fields such as workflowState and closed are left out of the map when they were not
// read.
TEST(MilestoneTest, EmptyMapReadsDefaultsAndWritesTheFixedKeys) {
    const Milestone m = Milestone::fromMap(json("{}"));
    // Null and empty QStrings compare equal in Qt, so this accepts either form.
    EXPECT_EQ(m.title, QString());
    EXPECT_EQ(m.progress, 0.0);
    EXPECT_EQ(m.status, MilestoneStatus::active);
    EXPECT_FALSE(m.workflowState);
    EXPECT_FALSE(m.closed);
    EXPECT_EQ(m.toMap(), json(R"({"title": "", "dueDate": "", "progress": 0.0, "status": "active",
        "assignees": [], "derivedFrom": null, "checklist": [], "activityLog": [], "attachments": []})"));
    // Repeats the check on the text because JSON numbers compare by value: an integer 0 would
    // equal 0.0 above, but it dumps as "0" and not "0.0".
    EXPECT_EQ(m.toMap().dump(), json(R"({"title": "", "dueDate": "", "progress": 0.0, "status": "active",
        "assignees": [], "derivedFrom": null, "checklist": [], "activityLog": [], "attachments": []})")
                                    .dump());
}

// The input carries the optional keys too, along with values that look like defaults, such as
// dueHasTime false and the null duration and path. They must survive the trip, so the writer
// cannot drop a key merely because its value is false or null.
TEST(MilestoneTest, FullTaskRoundTripsInWriterOrder) {
    const Json entrada = json(R"({
        "title": "Informe", "dueDate": "Mañana", "dueAt": 1700000000000, "dueHasTime": false,
        "progress": 0.5, "status": "critical", "workflowState": "pending",
        "assignees": ["Ana", "Luis"], "derivedFrom": "Chat de diseño", "notes": "Ver anexo",
        "checklist": [{"id": "s1", "title": "Borrador", "isDone": true, "assignee": "Ana"}],
        "activityLog": [{"user": "Ana", "details": "creó la tarea", "time": "Ahora", "createdAtMs": 5}],
        "attachments": [{"type": "foto", "name": "a.png", "date": "hoy", "id": "f1", "mediaUrl": "/u/a.png",
                         "size": "2 KB", "duration": null, "path": null}],
        "messageId": "m1", "id": "t1", "labelId": "l1", "position": 3, "closed": true, "resolution": "completed"
    })");
    const Json salida = Milestone::fromMap(entrada).toMap();
    EXPECT_EQ(salida.dump(), entrada.dump());
}

TEST(MilestoneTest, ListsAndLenientFields) {
    // Each key here has a value that is odd but must not throw. Elements of assignees are turned
    // into text, so 1 and null become "1" and "null", while checklist elements that are not maps
    // are skipped, leaving one of three.
    const Milestone m = Milestone::fromMap(json(R"({
        "assignees": [1, "Ana", null], "checklist": [{"title": "uno"}, "texto", null],
        "closed": "true", "dueAt": 12.9, "position": -2.7, "progress": 50,
        "status": "completed", "workflowState": "active"})"));
    EXPECT_EQ(m.assignees, QStringList({"1", "Ana", "null"}));
    ASSERT_EQ(m.checklist.size(), 1u);
    EXPECT_EQ(m.checklist[0].title, QStringLiteral("uno"));
    // closed holds only for the JSON boolean, so the text "true" reads as false.
    EXPECT_FALSE(m.closed);
    EXPECT_EQ(m.dueAt, 12);
    // Fractions are cut toward zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(m.position, -2);
    // Progress is kept as it came. The scaling of 50 to 0.5 belongs to MobileTask::_progress and
    // is not done here.
    EXPECT_EQ(m.progress, 50.0);
    // status and workflow are not reconciled
    EXPECT_EQ(m.status, MilestoneStatus::completed);
    EXPECT_EQ(m.workflowState, TaskWorkflow::active);
    // A text in place of the assignees list reads as an empty list. MobileTask::fromJson throws
    // for the same input.
    EXPECT_TRUE(Milestone::fromMap(json(R"({"assignees": "Ana"})")).assignees.isEmpty());
    EXPECT_EQ(Milestone::fromMap(json(R"({"workflowState": "paused"})")).workflowState, TaskWorkflow::active);
    EXPECT_EQ(Milestone::fromMap(json(R"({"status": "urgent"})")).status, MilestoneStatus::active);
}

TEST(MilestoneTest, AttachmentWithoutTypeIsAFileWithNullDurationAndPath) {
    // Only name is given, so the rest of the output shows which keys the writer fills in. date,
    // duration and path appear with empty or null values, while id, mediaUrl and size are left
    // out.
    const Attachment a = Attachment::fromMap(json(R"({"name": "x.pdf"})"));
    EXPECT_EQ(a.type, QStringLiteral("archivo"));
    EXPECT_EQ(a.toMap().dump(),
              json(R"({"type": "archivo", "name": "x.pdf", "date": "", "duration": null, "path": null})").dump());
    EXPECT_EQ(ChecklistItem::fromMap(json(R"({"title": "t"})")).toMap().dump(),
              json(R"({"title": "t", "isDone": false, "assignee": null})").dump());
    EXPECT_EQ(ActivityLogEntry::fromMap(json(R"({"user": "u"})")).toMap().dump(),
              json(R"({"user": "u", "details": "", "time": ""})").dump());
}

// Hostile task maps: a value of the wrong type anywhere fails the whole reading.
struct CasoHostil {
    // Becomes the suffix of the test name, so it must be unique in the suite and use only letters,
    // digits and underscores, or GoogleTest rejects it.
    const char* nombre;
    Json mapa;
};

class MilestoneHostilTest : public ::testing::TestWithParam<CasoHostil> {};

TEST_P(MilestoneHostilTest, FailsWithFormatError) { EXPECT_THROW(Milestone::fromMap(GetParam().mapa), ErrorDeFormato); }

// Sets one key on a map that otherwise reads well, replacing the value if the key is there, so a
// failure can be traced to that key alone.
Json conValor(const char* clave, Json valor) {
    Json m = json(R"({"id": "t1", "title": "ok"})");
    m[clave] = std::move(valor);
    return m;
}

// NaN and infinity have no JSON literal, so those values are built from doubles. They are numbers
// by type, yet must fail, as must 1e300, which no 64-bit integer can hold. The last three cases
// put the bad value inside a list element: a map with a mistyped field fails the whole milestone,
// although an element that is not a map is skipped.
INSTANTIATE_TEST_SUITE_P(
    Hostiles, MilestoneHostilTest,
    ::testing::Values(
        CasoHostil{"TitleNumber", conValor("title", 3)}, CasoHostil{"IdNumber", conValor("id", 7)},
        CasoHostil{"ProgressText", conValor("progress", "50")},
        CasoHostil{"ProgressNaN", conValor("progress", std::nan(""))},
        CasoHostil{"DueAtInfinite", conValor("dueAt", std::numeric_limits<double>::infinity())},
        CasoHostil{"DueAtHuge", conValor("dueAt", 1e300)}, CasoHostil{"DueAtText", conValor("dueAt", "mañana")},
        CasoHostil{"DueHasTimeText", conValor("dueHasTime", "true")}, CasoHostil{"StatusNumber", conValor("status", 1)},
        CasoHostil{"WorkflowList", conValor("workflowState", Json::array({"active"}))},
        CasoHostil{"LabelIdNumber", conValor("labelId", 4)}, CasoHostil{"PositionText", conValor("position", "1")},
        CasoHostil{"ResolutionBool", conValor("resolution", true)},
        CasoHostil{"SubtaskDoneText", conValor("checklist", json(R"([{"title": "a", "isDone": "yes"}])"))},
        CasoHostil{"AttachmentDurationText", conValor("attachments", json(R"([{"duration": "3"}])"))},
        CasoHostil{"ActivityTimeNumber", conValor("activityLog", json(R"([{"time": 5}])"))}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(MilestoneLabelTest, ReadsAndFails) {
    const auto l =
        MilestoneLabel::fromMap(json(R"({"id": "l1", "name": "Diseño", "position": 2.9, "estado": "pending"})"));
    EXPECT_EQ(l.id, QStringLiteral("l1"));
    EXPECT_EQ(l.name, QString::fromUtf8("Diseño"));
    EXPECT_EQ(l.position, 2);
    EXPECT_FALSE(l.color);
    // A missing position is 0, but a position given as text throws below; "2" is not converted.
    EXPECT_EQ(MilestoneLabel::fromMap(json("{}")).position, 0);
    for (const char* t : {R"({"id": 1})", R"({"name": false})", R"({"color": 1})", R"({"position": "2"})"}) {
        EXPECT_THROW(MilestoneLabel::fromMap(json(t)), ErrorDeFormato) << t;
    }
}

TEST(MemberTest, FlagsAreTrueOnlyForTrue) {
    const auto m = Member::fromMap(
        json(R"({"id": "u1", "name": "Ana", "isAdmin": "true", "isResponsable": true, "avatarUrl": "/a.png"})"));
    EXPECT_EQ(m.id, QStringLiteral("u1"));
    // The text "true" gives false without an error, so a mistyped flag can never grant admin.
    // Mistyped texts such as name do throw.
    EXPECT_FALSE(m.isAdmin);
    EXPECT_TRUE(m.isResponsable);
    EXPECT_EQ(m.avatarUrl, QStringLiteral("/a.png"));
    const auto vacio = Member::fromMap(json("{}"));
    EXPECT_EQ(vacio.name, QString());
    EXPECT_FALSE(vacio.avatarUrl);
    EXPECT_THROW(Member::fromMap(json(R"({"name": 3})")), ErrorDeFormato);
    EXPECT_THROW(Member::fromMap(json(R"({"avatarUrl": {}})")), ErrorDeFormato);
}

}  // namespace
}  // namespace tolvan
