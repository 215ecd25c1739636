/*
 * Pins down how a task board, with its columns grouped by workflow state, is built, queried,
 * edited and exchanged as JSON, and how one task's own column is read. The tests build boards from
 * the col helper or from inline JSON and mostly compare column ids in board order. Three rules
 * recur: a state left without columns gets its base column back, the first column of a state is
 * its entry, and a column takes the state of the list it sits in. Bad input is either skipped or
 * reported as ErrorDeFormato, and the tables fix which of the two applies.
 */
#include "features/workspace/domain/models/columna_de_tarea.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/tablero_por_estado.h"

#include "registros_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

namespace tolvan {
namespace {

using test::json;

// Keeps only the ids, in list order, so one comparison checks both which columns a state has and
// how they are arranged.
QStringList idsDe(const TableroPorEstado::Columnas& cols) {
    QStringList ids;
    for (const auto& c : cols) ids << c.id;
    return ids;
}

// Copies the flat order into a comparable list. Base columns show up there as "status:" plus the
// state, and other columns as "label:" plus their id.
QStringList orden(const TableroPorEstado& t) { return QStringList(t.ordenPlano().begin(), t.ordenPlano().end()); }

// An empty nombre falls back to the id, so tests that only care about placement need one argument.
// The state and the entry flag stay at their defaults (the state is active), because the board
// sets both from the column's position.
ColumnaDeEstado col(const QString& id, const QString& nombre = {}, bool base = false) {
    ColumnaDeEstado c;
    c.id = id;
    c.nombre = nombre.isEmpty() ? id : nombre;
    c.base = base;
    return c;
}

// --- names ----------------------------------------------------------------------------

struct CasoDeNombre {
    // Both texts are UTF-8 bytes and go through fromUtf8, otherwise the accented cases would not
    // arrive as the letters meant.
    const char* a;
    const char* b;
    bool igual;
};

class MismoNombreTest : public ::testing::TestWithParam<CasoDeNombre> {};

// The comparison works on normalised names: case, accents and the amount of white space don't
// count, but a different letter does.
TEST_P(MismoNombreTest, ComparesNormalisedNames) {
    const auto& c = GetParam();
    EXPECT_EQ(mismoNombre(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.igual) << c.a << " / " << c.b;
}

// Tabs and line breaks count as blanks: "Revisión\t\nfinal" becomes "revision final". An empty
// name equals a name of blanks, since both normalise to nothing, while the extra "s" of
// "Pendientes" still makes a different name.
INSTANTIATE_TEST_SUITE_P(Nombres, MismoNombreTest,
                         ::testing::Values(CasoDeNombre{"Pendiente", "  pendiente ", true},
                                           CasoDeNombre{"Pendientes", "Pendiente", false},
                                           CasoDeNombre{"  ÉXITO   de   Diseño ", "exito de diseno", true},
                                           CasoDeNombre{"Revisión\t\nfinal", "revision final", true},
                                           CasoDeNombre{"ÀÄÂ ÈËÊ ÌÏÎ ÒÖÔ ÙÜÛ Ñ", "aaa eee iii ooo uuu n", true},
                                           // a cedilla is no letter of the folding table
                                           CasoDeNombre{"Façade", "facade", false}, CasoDeNombre{"", "   ", true}));

// "Ça" is put in lower case but keeps its cedilla, "Ñandú" loses tilde and accent, the outer
// blanks go and the double blank becomes one.
TEST(NormalizarNombreTest, FoldsAccentsAndCollapsesBlanks) {
    EXPECT_EQ(normalizarNombre(QString::fromUtf8("  Ça  VA Ñandú ")), QString::fromUtf8("ça va nandu"));
}

// A base id can be turned back into its state, so the id alone tells which state a base column
// belongs to.
TEST(IdDeBaseTest, RoundTripsEveryStateAndRejectsOthers) {
    for (TaskWorkflow w : TaskWorkflow::values()) {
        EXPECT_EQ(estadoDeIdDeBase(idDeBase(w)), std::optional<TaskWorkflow>(w));
    }
    EXPECT_EQ(idDeBase(TaskWorkflow::completed), QStringLiteral("base:completed"));
    // In turn: prefix without a state, wrong case, unknown state, the prefix used by order keys
    // instead of ids, a bare state and an empty text. The match is exact, so a label id that
    // merely resembles a base id is not taken for one.
    for (const char* id : {"base:", "base:Active", "base:paused", "status:active", "active", ""}) {
        EXPECT_FALSE(estadoDeIdDeBase(QString::fromUtf8(id))) << id;
    }
}

// --- constructor and queries ------------------------------------------------------------

TEST(TableroPorEstadoTest, EmptyBoardHasThreeBaseEntryColumns) {
    // Even a board built from nothing obeys the rule that each state has a column, so code that
    // takes the front column of a state needs no check for an empty list.
    const TableroPorEstado t;
    EXPECT_EQ(t.cantidad(), 3);
    EXPECT_EQ(orden(t), QStringList({"status:pending", "status:active", "status:completed"}));
    // The names are looked up with w.index(), so this list must stay in the order pending, active,
    // completed.
    const QStringList nombres{"Pendiente", "Activa", "Realizada"};
    for (TaskWorkflow w : TaskWorkflow::values()) {
        // ASSERT stops the test here if the list is empty, because front() on an empty list is
        // undefined.
        ASSERT_EQ(t.de(w).size(), 1u);
        const auto& c = t.de(w).front();
        EXPECT_EQ(c.id, idDeBase(w));
        EXPECT_EQ(c.nombre, nombres.at(w.index()));
        EXPECT_TRUE(c.base);
        EXPECT_TRUE(c.entrada);
        EXPECT_EQ(c.estado, w);
        EXPECT_FALSE(c.color);
    }
}

TEST(TableroPorEstadoTest, ConstructorNormalisesStatesAndEntryFlags) {
    ColumnaDeEstado a = col("a");
    a.estado = TaskWorkflow::completed;  // listed under pending: takes pending
    ColumnaDeEstado b = col("b");
    b.entrada = true;  // not first: loses the flag
    b.color = QStringLiteral("#112233");
    // Only pending is given. The constructor fills active and completed with their base columns,
    // so the total is 2 + 1 + 1 = 4.
    const TableroPorEstado t({{TaskWorkflow::pending, {a, b}}});
    ASSERT_EQ(idsDe(t.de(TaskWorkflow::pending)), QStringList({"a", "b"}));
    EXPECT_EQ(t.de(TaskWorkflow::pending)[0].estado, TaskWorkflow::pending);
    EXPECT_TRUE(t.de(TaskWorkflow::pending)[0].entrada);
    EXPECT_FALSE(t.de(TaskWorkflow::pending)[1].entrada);
    EXPECT_EQ(t.de(TaskWorkflow::pending)[1].color, QStringLiteral("#112233"));
    // no base column is added to a state that has columns
    EXPECT_EQ(t.cantidad(), 4);
    // Neither "a" nor "b" is flagged as base, so base() falls back to the entry column, which is
    // "a".
    EXPECT_EQ(t.base(TaskWorkflow::pending).id, QStringLiteral("a"));
    EXPECT_EQ(t.entrada(TaskWorkflow::active).id, QStringLiteral("base:active"));
    EXPECT_EQ(orden(t), QStringList({"label:a", "label:b", "status:active", "status:completed"}));
}

TEST(TableroPorEstadoTest, BaseIsFirstFlaggedBaseElseEntry) {
    // Entry and base are separate roles: "x" is the entry because it comes first, while
    // "base:active" is the base because of its flag, although it comes second.
    const TableroPorEstado t({{TaskWorkflow::active, {col("x"), col("base:active", "Activa", true)}}});
    EXPECT_EQ(t.base(TaskWorkflow::active).id, QStringLiteral("base:active"));
    EXPECT_EQ(t.entrada(TaskWorkflow::active).id, QStringLiteral("x"));
}

TEST(TableroPorEstadoTest, ColumnaFindsFirstByIdInBoardOrder) {
    // The same id sits in two states. The search walks pending, active, completed, so the pending
    // one is found and the later one stays hidden from lookups by id.
    const TableroPorEstado t({{TaskWorkflow::pending, {col("dup", "primera")}},
                              {TaskWorkflow::completed, {col("dup", "segunda"), col("z")}}});
    ASSERT_NE(t.columna(QStringLiteral("dup")), nullptr);
    EXPECT_EQ(t.columna(QStringLiteral("dup"))->nombre, QStringLiteral("primera"));
    // col() left this column as active; being listed under completed changed it.
    EXPECT_EQ(t.columna(QStringLiteral("z"))->estado, TaskWorkflow::completed);
    EXPECT_EQ(t.columna(QStringLiteral("base:active"))->nombre, QStringLiteral("Activa"));
    EXPECT_EQ(t.columna(QStringLiteral("nadie")), nullptr);
    // A missing id gives a null pointer just like an unknown id, so a caller can pass an optional
    // on without testing it first, but must test the result.
    EXPECT_EQ(t.columna(std::optional<QString>()), nullptr);
}

// con() hands the callback a map it may change freely and returns a new board to which the
// constructor's rules have been applied again. The callback may therefore leave states empty or
// missing, and it need not maintain state or entry flags.
TEST(TableroPorEstadoTest, ConRebuildsInvariantsAndLeavesOriginal) {
    const TableroPorEstado t({{TaskWorkflow::active, {col("a"), col("b")}}});
    const TableroPorEstado u = t.con([](TableroPorEstado::PorEstado& m) {
        m[TaskWorkflow::active].clear();                                                  // emptied: base comes back
        m[TaskWorkflow::completed].insert(m[TaskWorkflow::completed].begin(), col("a"));  // moved
        m.erase(TaskWorkflow::pending);                                                   // removed: base comes back
    });
    EXPECT_EQ(idsDe(u.de(TaskWorkflow::active)), QStringList({"base:active"}));
    EXPECT_EQ(idsDe(u.de(TaskWorkflow::pending)), QStringList({"base:pending"}));
    EXPECT_EQ(idsDe(u.de(TaskWorkflow::completed)), QStringList({"a", "base:completed"}));
    EXPECT_EQ(u.columna(QStringLiteral("a"))->estado, TaskWorkflow::completed);
    // "a" was inserted at the front of completed, so it becomes the entry and base:completed, now
    // second, loses the flag.
    EXPECT_TRUE(u.columna(QStringLiteral("a"))->entrada);
    EXPECT_FALSE(u.columna(QStringLiteral("base:completed"))->entrada);
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::active)), QStringList({"a", "b"}));  // unchanged
    EXPECT_EQ(u.columna(QStringLiteral("b")), nullptr);
}

// Colour is left out of equality, so the hash must leave it out as well: an unordered_set needs
// equal elements to have equal hashes, or it could hold both a and b. Boards compare the same way,
// which is why tests that care about colour check it separately.
TEST(ColumnaDeEstadoTest, EqualityAndHashIgnoreColour) {
    ColumnaDeEstado a = col("a", "Uno");
    ColumnaDeEstado b = a;
    b.color = QStringLiteral("#FFFFFF");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ColumnaDeEstado>()(a), std::hash<ColumnaDeEstado>()(b));
    std::unordered_set<ColumnaDeEstado> conjunto{a, b};
    EXPECT_EQ(conjunto.size(), 1u);
    // Each variant differs from a in just one compared field: id, name, entry flag, state and base
    // flag, in that order. Dropping a field from the comparison would make one of them equal to a.
    for (const ColumnaDeEstado& distinta : {col("b", "Uno"), col("a", "Dos"), a.copyWith({.entrada = true}),
                                            a.copyWith({.estado = TaskWorkflow::pending}), col("a", "Uno", true)}) {
        EXPECT_FALSE(a == distinta) << distinta.toString().toStdString();
    }
}

TEST(ColumnaDeEstadoTest, CopyWithKeepsIdBaseAndColourAndTextForm) {
    ColumnaDeEstado a = col("a", "Uno", true);
    a.color = QStringLiteral("#010203");
    // Only the named fields change; the rest come from a. Designated initialisers have to follow
    // the order in which the fields are declared, so entrada stands before nombre.
    const ColumnaDeEstado b = a.copyWith({.entrada = true, .nombre = QStringLiteral("Otro")});
    EXPECT_EQ(b.id, QStringLiteral("a"));
    EXPECT_TRUE(b.base);
    EXPECT_EQ(b.color, QStringLiteral("#010203"));
    EXPECT_EQ(b.nombre, QStringLiteral("Otro"));
    // The text form adds "entrada" only when the flag is set. The base flag and the colour don't
    // appear in it, although both are set here.
    EXPECT_EQ(b.toString(), QStringLiteral("Columna(a, Otro, active, entrada)"));
    EXPECT_EQ(a.toString(), QStringLiteral("Columna(a, Uno, active)"));
}

// --- JSON form ------------------------------------------------------------------------------

TEST(TableroPorEstadoJsonTest, UnknownStateEntryGoesToActiveAndDropsWireFlags) {
    // The state "paused" is unknown, so its columns go to active. The column's own "estado" and
    // "entrada" lose against its position: c1 is the first column of active, so it ends up active
    // and the entry.
    const auto t = TableroPorEstado::fromJson(json(R"([
        {"estado": "paused", "columnas": [{"id": "c1", "nombre": "Uno", "estado": "pending", "entrada": false}]}
    ])"));
    ASSERT_EQ(idsDe(t.de(TaskWorkflow::active)), QStringList({"c1"}));
    EXPECT_EQ(t.de(TaskWorkflow::active)[0].estado, TaskWorkflow::active);
    EXPECT_TRUE(t.de(TaskWorkflow::active)[0].entrada);
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::pending)), QStringList({"base:pending"}));
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::completed)), QStringList({"base:completed"}));
}

TEST(TableroPorEstadoJsonTest, LaterEntryOfAStateWinsAndNonMapsAreSkipped) {
    // The second pending entry replaces the first as a whole, so "viejo" is gone instead of being
    // merged. Within the list, 7 is skipped, but a map without an id is kept and gets the text
    // "null" as its id.
    const auto t = TableroPorEstado::fromJson(json(R"([
        {"estado": "pending", "columnas": [{"id": "viejo"}]},
        3, "x", null,
        {"estado": "pending", "columnas": [{"id": "nuevo"}, 7, {"nombre": "sin id"}]}
    ])"));
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::pending)), QStringList({"nuevo", "null"}));
}

TEST(TableroPorEstadoJsonTest, RoundTripsThroughToJson) {
    // The text is in the exact form toJson writes, with a "color" key only on the column that has
    // a colour. Entry flags match positions, as reading would otherwise change them and the
    // comparison would fail.
    const auto texto = R"([
        {"estado": "pending", "nombre": "Pendiente", "columnas": [
            {"id": "base:pending", "nombre": "Pendiente", "estado": "pending", "base": true, "entrada": true},
            {"id": "l1", "nombre": "Diseño", "estado": "pending", "base": false, "entrada": false, "color": "#AABBCC"}]},
        {"estado": "active", "nombre": "Activa", "columnas": [
            {"id": "l2", "nombre": "Hoy", "estado": "active", "base": false, "entrada": true},
            {"id": "base:active", "nombre": "Activa", "estado": "active", "base": true, "entrada": false}]},
        {"estado": "completed", "nombre": "Realizada", "columnas": [
            {"id": "base:completed", "nombre": "Realizada", "estado": "completed", "base": true, "entrada": true}]}
    ])";
    const auto t = TableroPorEstado::fromJson(json(texto));
    EXPECT_EQ(t.toJson(), json(texto));
    // Board equality doesn't look at colour; the JSON comparison before this one is what proves
    // that "#AABBCC" survives.
    EXPECT_EQ(TableroPorEstado::fromJson(t.toJson()), t);
}

// Hostile board lists: each either fails with a format error or reads what it can.
struct CasoHostilDelTablero {
    // Used as the suffix of the generated test's name, so it must be unique within the table and
    // made of letters, digits or underscores.
    const char* nombre;
    Json entrada;
    // When true, reading has to throw and cantidad is not looked at; those rows just carry 0.
    bool falla;
    int cantidad;  // columns when it reads
};

class TableroHostilTest : public ::testing::TestWithParam<CasoHostilDelTablero> {};

// Where reading succeeds, the count alone is not enough: each state must still have a column,
// whatever the list left out.
TEST_P(TableroHostilTest, FailsAsFormatErrorOrReads) {
    const auto& c = GetParam();
    if (c.falla) {
        EXPECT_THROW(TableroPorEstado::fromJson(c.entrada), ErrorDeFormato);
    } else {
        const auto t = TableroPorEstado::fromJson(c.entrada);
        EXPECT_EQ(t.cantidad(), c.cantidad);
        for (TaskWorkflow w : TaskWorkflow::values()) EXPECT_FALSE(t.de(w).empty());
    }
}

// A value of the wrong type throws, even a column's "estado" that its position would overrule,
// while null counts as absent. Ids 5, 5 and "5" all stay as separate columns, so with the bases of
// pending and active the count is 3 + 2 = 5. The NaN row is built by hand because JSON text cannot
// express NaN. Flags of the wrong type read as false instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Hostiles, TableroHostilTest,
    ::testing::Values(
        CasoHostilDelTablero{"NotAList", json(R"({"estado": "pending"})"), true, 0},
        CasoHostilDelTablero{"StateNotText", json(R"([{"estado": 1, "columnas": []}])"), true, 0},
        CasoHostilDelTablero{"ColumnsNotList", json(R"([{"estado": "active", "columnas": {"id": "a"}}])"), true, 0},
        CasoHostilDelTablero{"ColumnStateNotText", json(R"([{"columnas": [{"id": "a", "estado": false}]}])"), true, 0},
        CasoHostilDelTablero{"ColourNotText", json(R"([{"columnas": [{"id": "a", "color": 255}]}])"), true, 0},
        CasoHostilDelTablero{"NaNColourFails",
                             Json::array({{{"columnas", Json::array({{{"id", "a"}, {"color", std::nan("")}}})}}}), true,
                             0},
        CasoHostilDelTablero{"EmptyList", json("[]"), false, 3},
        CasoHostilDelTablero{"NullsEverywhere", json(R"([{"estado": null, "columnas": null}, null])"), false, 3},
        CasoHostilDelTablero{"NumberIdsAndDuplicates",
                             json(R"([{"estado": "completed", "columnas": [{"id": 5}, {"id": 5}, {"id": "5"}]}])"),
                             false, 5},
        CasoHostilDelTablero{
            "FlagsOfWrongTypeAreFalse",
            json(R"([{"estado": "pending", "columnas": [{"id": "a", "base": "true", "entrada": 1}]}])"), false, 3}),
    [](const auto& info) { return std::string(info.param.nombre); });

// --- groups ---------------------------------------------------------------------------------

TEST(DeGrupoTest, WithoutOrderKeysBaseComesFirstThenLabelsByPosition) {
    // The labels are listed against their positions, 2 before 1, so the expected order can only
    // come from sorting and not from the order of the list.
    const auto labels = json(R"([
        {"id": "dos", "name": "Dos", "estado": "active", "position": 2},
        {"id": "uno", "name": "Uno", "estado": "active", "position": 1, "color": "#123456"}
    ])");
    // A null Json stands for a group that has no stored order.
    const auto t = TableroPorEstado::deGrupo(labels, Json());
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::active)), QStringList({"base:active", "uno", "dos"}));
    EXPECT_EQ(t.columna(QStringLiteral("uno"))->color, QStringLiteral("#123456"));
    EXPECT_EQ(t.columna(QStringLiteral("uno"))->nombre, QStringLiteral("Uno"));
    EXPECT_FALSE(t.columna(QStringLiteral("uno"))->base);
}

struct CasoDeOrden {
    const char* nombre;
    // A JSON array of order keys as text. The three fields below hold the expected ids of each
    // state joined by commas, in column order.
    const char* claves;
    const char* pending;
    const char* active;
    const char* completed;
};

class DeGrupoOrdenTest : public ::testing::TestWithParam<CasoDeOrden> {};

// The labels are the same in all rows, so any difference in the result comes from the order keys
// alone.
TEST_P(DeGrupoOrdenTest, PlacesColumnsByOrderKeys) {
    // "sin" has no state and position 0, so among unplaced labels it comes ahead of "uno" (1) and
    // "dos" (2) in active. "p" has no position at all and must still be placed.
    const auto labels = json(R"([
        {"id": "dos", "name": "Dos", "estado": "active", "position": 2},
        {"id": "uno", "name": "Uno", "estado": "active", "position": 1},
        {"id": "p", "name": "P", "estado": "pending"},
        {"id": "sin", "name": "Sin estado", "position": 0},
        {"id": "hecho", "name": "Hecho", "estado": "completed", "position": 5}
    ])");
    const auto& c = GetParam();
    const auto t = TableroPorEstado::deGrupo(labels, json(c.claves));
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::pending)).join(','), QString::fromUtf8(c.pending));
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::active)).join(','), QString::fromUtf8(c.active));
    EXPECT_EQ(idsDe(t.de(TaskWorkflow::completed)).join(','), QString::fromUtf8(c.completed));
}

// In LabelBeforeBase the keys place "dos" and then the base column; "sin" and "uno" are left over
// and follow by position, giving "dos,base:active,sin,uno". In FullOrder keys of different states
// are mixed, and only their order within one state matters: picking out the active ones gives uno,
// dos, base, sin. Unknown, repeated and non-text keys have no effect.
INSTANTIATE_TEST_SUITE_P(
    Ordenes, DeGrupoOrdenTest,
    ::testing::Values(
        // a label without "estado" lands in active; unplaced labels follow by position
        CasoDeOrden{"NoKeys", "null", "base:pending,p", "base:active,sin,uno,dos", "base:completed,hecho"},
        // a label key before its state's base key makes that label the entry column
        CasoDeOrden{"LabelBeforeBase", R"(["label:dos", "status:active"])", "base:pending,p", "dos,base:active,sin,uno",
                    "base:completed,hecho"},
        CasoDeOrden{
            "JunkKeysIgnored",
            R"(["status:paused", "label:nadie", "status:pending", "status:pending", 4, null, "otra", "label:p"])",
            "base:pending,p", "base:active,sin,uno,dos", "base:completed,hecho"},
        CasoDeOrden{
            "FullOrder",
            R"(["label:hecho", "status:completed", "label:uno", "label:dos", "status:active", "label:sin", "status:pending", "label:p"])",
            "base:pending,p", "uno,dos,base:active,sin", "hecho,base:completed"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The first label with an id wins, even if a later one names another state, so an id can't stand
// in two columns. The count is three base columns plus one label, 4.
TEST(DeGrupoTest, DuplicateLabelIdsGiveOneColumn) {
    const auto t = TableroPorEstado::deGrupo(json(R"([
        {"id": "a", "name": "Primera", "estado": "pending"},
        {"id": "a", "name": "Segunda", "estado": "completed"}
    ])"),
                                             Json());
    EXPECT_EQ(t.cantidad(), 4);
    EXPECT_EQ(t.columna(QStringLiteral("a"))->nombre, QStringLiteral("Primera"));
}

TEST(DeGrupoTest, MistypedLabelsFailAndNonMapsAreSkipped) {
    // Label fields are read strictly: a position given as the text "1" is an error and is not
    // converted to a number.
    EXPECT_THROW(TableroPorEstado::deGrupo(json(R"([{"id": "a", "position": "1"}])"), Json()), ErrorDeFormato);
    EXPECT_THROW(TableroPorEstado::deGrupo(json(R"([{"id": "a", "estado": 2}])"), Json()), ErrorDeFormato);
    EXPECT_THROW(TableroPorEstado::deGrupo(json(R"([{"id": "a", "color": true}])"), Json()), ErrorDeFormato);
    Json conNaN = json(R"([{"id": "a"}])");
    // NaN is written into the parsed value because JSON text has no way to spell it.
    conNaN[0]["position"] = std::nan("");
    EXPECT_THROW(TableroPorEstado::deGrupo(conNaN, Json()), ErrorDeFormato);
    // An order that is not a list counts as no order, and list items that are not maps are passed
    // over. Only "ok" remains, next to the three base columns.
    const auto t = TableroPorEstado::deGrupo(json(R"([1, "x", null, {"id": "ok"}])"), json(R"({"no": "lista"})"));
    EXPECT_EQ(t.cantidad(), 4);
    // Labels that are not a list give the plain board here, whereas fromJson throws when its own
    // input is not a list.
    EXPECT_EQ(TableroPorEstado::deGrupo(json(R"({"id": "a"})"), Json()).cantidad(), 3);
}

TEST(DeGrupoTest, WritingIntoTheChatAndReadingBackGivesTheSameBoard) {
    // "uno" checks that an existing label is updated in place, and "borrada" that a label without
    // a column on the board disappears.
    Json chat = json(R"({"id": "g1", "labels": [
        {"id": "uno", "name": "Viejo", "estado": "active", "position": 9, "color": "#111111", "extra": 1},
        {"id": "borrada", "name": "Se va", "estado": "pending"}
    ]})");
    ColumnaDeEstado nueva = col("nueva", "Nueva");
    nueva.color = QStringLiteral("#222222");
    // Names of base columns are not stored in the chat, so they must be the standard ones for the
    // board read back to be equal.
    const TableroPorEstado t({{TaskWorkflow::pending, {col("base:pending", "Pendiente", true)}},
                              {TaskWorkflow::active, {col("uno", "Uno"), col("base:active", "Activa", true)}},
                              {TaskWorkflow::completed, {col("base:completed", "Realizada", true), nueva}}});
    // Changes the chat in place. Base columns are not written as labels; they appear only in the
    // column order.
    t.escribirEnChat(chat);
    // "uno" takes its name and position from the board but keeps "extra", a key the board doesn't
    // know, and its colour, since the board's column has none. Positions run on across states:
    // "nueva" gets 1 although it is the only label in completed.
    EXPECT_EQ(chat["labels"], json(R"([
        {"id": "uno", "name": "Uno", "estado": "active", "position": 0, "color": "#111111", "extra": 1},
        {"id": "nueva", "name": "Nueva", "estado": "completed", "position": 1, "color": "#222222"}
    ])"));
    EXPECT_EQ(chat["boardColumnOrder"],
              json(R"(["status:pending", "label:uno", "status:active", "status:completed", "label:nueva"])"));
    // Both values are needed to rebuild the board: the labels alone would put base:active ahead of
    // "uno".
    const auto leido = TableroPorEstado::deGrupo(chat["labels"], chat["boardColumnOrder"]);
    EXPECT_EQ(leido, t);
    // t has no colour for "uno" and still equals leido, so the colour kept from the chat needs its
    // own check.
    EXPECT_EQ(leido.columna(QStringLiteral("uno"))->color, QStringLiteral("#111111"));
}

// --- a task's column --------------------------------------------------------------------------

TEST(ColumnaDeTareaTest, ReadsIdNameStateAndVisibleName) {
    // The numeric id 5 becomes the text "5". The state passed as second argument is only a
    // fallback, and the map's own "completed" takes precedence over it.
    const auto c = ColumnaDeTarea::fromJson(json(R"({"id": 5, "estado": "completed"})"), TaskWorkflow::pending);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, QStringLiteral("5"));
    EXPECT_EQ(c->nombre, QString());
    EXPECT_EQ(c->estado, TaskWorkflow::completed);
    EXPECT_EQ(c->nombreVisible(), QString());  // empty, but present: it differs from "Realizada"
    const auto base =
        ColumnaDeTarea::fromJson(json(R"({"id": 5, "estado": "completed", "base": true})"), TaskWorkflow::pending);
    // A base column has no name of its own to show, so the result is absent here, not an empty
    // text as above.
    EXPECT_FALSE(base->nombreVisible());
    // Input that is not a map gives no column instead of an error, so callers must test the result
    // before using it.
    EXPECT_FALSE(ColumnaDeTarea::fromJson(json("[1]"), TaskWorkflow::active));
    EXPECT_FALSE(ColumnaDeTarea::fromJson(json("null"), TaskWorkflow::active));
}

TEST(ColumnaDeTareaTest, LineaJoinsNameAndBoardWhenAsked) {
    // The map has no "estado", so the fallback passed in, active, becomes the column's state.
    const auto c = ColumnaDeTarea::fromJson(
        json(R"({"id": "l", "nombre": "Revisión", "tablero": {"nombre": "Diseño", "chatId": "g"}})"),
        TaskWorkflow::active);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->estado, TaskWorkflow::active);
    EXPECT_EQ(c->linea(true), QString::fromUtf8("Revisión · Diseño"));
    EXPECT_EQ(c->linea(false), QString::fromUtf8("Revisión"));
    // " ACTIVA " normalises to the name of its own state, so showing it would add nothing and it
    // is hidden. The line is then the board name alone, or absent altogether when the board isn't
    // asked for.
    const auto comoEstado = ColumnaDeTarea::fromJson(json(R"({"nombre": " ACTIVA ", "tablero": {"nombre": "Diseño"}})"),
                                                     TaskWorkflow::active);
    EXPECT_FALSE(comoEstado->nombreVisible());
    EXPECT_EQ(comoEstado->linea(true), QString::fromUtf8("Diseño"));
    EXPECT_FALSE(comoEstado->linea(false));
}

TEST(ColumnaDeTareaTest, MistypedValuesFail) {
    // Inside a map, fields are strict: a state, board name or chat id that is not text throws.
    for (const char* texto : {R"({"estado": 3})", R"({"tablero": {"nombre": 1}})", R"({"tablero": {"chatId": []}})"}) {
        EXPECT_THROW(ColumnaDeTarea::fromJson(json(texto), TaskWorkflow::active), ErrorDeFormato) << texto;
    }
    // a "tablero" that is not a map is no board
    EXPECT_FALSE(ColumnaDeTarea::fromJson(json(R"({"tablero": "x"})"), TaskWorkflow::active)->tablero);
}

}  // namespace
}  // namespace tolvan
