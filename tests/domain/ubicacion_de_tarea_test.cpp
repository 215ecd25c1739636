// Where a task sits, read from a task map or a task message's "milestoneEstado": its state,
// its column and whether it was deleted, with the texts the location line shows and reads.

#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/ubicacion_de_tarea.h"

#include "registros_test_util.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// The rows fix when a column is worth showing. linea gives nothing for the base column, for a
// column named like its state (" realizada " against "Realizada", so blanks and case are ignored)
// and for a deleted task. descripcion still answers in those cases, with the state or "Eliminada"
// alone. The maps also mix key spellings: workflowState or estado, cerrada or closed, resolucion
// or resolution.
TEST(UbicacionDeTareaTest, StateColumnAndTextsOfEachKindOfPlace) {
    // In rows where hay is false the estado and texts are fillers, because the loop moves on
    // before comparing them.
    const struct {
        const char* que;
        const char* mapa;
        bool hay;
        TaskWorkflow estado;
        const char* descripcion;
        const char* linea;            // without the board; nullptr: none
        const char* lineaConTablero;  // nullptr: none
    } casos[] = {
        {"a column of its own", R"({"workflowState": "active", "columna": {"id": "c1", "nombre": "Revisión"}})", true,
         TaskWorkflow::active, "Activa, columna Revisión", "Revisión", "Revisión"},
        {"its state's base column", R"({"estado": "pending", "columna": {"id": "base:pending", "nombre": "Pendiente",
         "base": true}})",
         true, TaskWorkflow::pending, "Pendiente", nullptr, nullptr},
        {"a column named like its state", R"({"estado": "completed", "columna": {"id": "x", "nombre": " realizada "}})",
         true, TaskWorkflow::completed, "Realizada", nullptr, nullptr},
        {"deleted", R"({"workflowState": "active", "cerrada": true, "resolucion": "deleted",
         "columna": {"id": "c1", "nombre": "Revisión"}})",
         true, TaskWorkflow::active, "Eliminada", nullptr, nullptr},
        {"closed done is not deleted", R"({"workflowState": "completed", "closed": true, "resolution": "completed",
         "columna": {"id": "c1", "nombre": "Archivo"}})",
         true, TaskWorkflow::completed, "Realizada, columna Archivo", "Archivo", "Archivo"},
        {"an unknown state reads as Activa",
         R"({"workflowState": "otro", "columna": {"id": "c1", "nombre": "Revisión"}})", true, TaskWorkflow::active,
         "Activa, columna Revisión", "Revisión", "Revisión"},
        {"no state at all", R"({"columna": {"id": "c1", "nombre": "Revisión"}})", true, TaskWorkflow::active,
         "Activa, columna Revisión", "Revisión", "Revisión"},
        {"the column's state wins for the column", R"({"workflowState": "pending", "columna": {"id": "c1",
         "nombre": "Revisión", "estado": "active"}})",
         true, TaskWorkflow::pending, "Pendiente, columna Revisión", "Revisión", "Revisión"},
        {"with its board", R"({"workflowState": "active", "columna": {"id": "c1", "nombre": "Revisión",
         "tablero": {"nombre": "Equipo Producto", "chatId": "g"}}})",
         true, TaskWorkflow::active, "Activa, columna Revisión, Equipo Producto", "Revisión",
         "Revisión · Equipo Producto"},
        {"a column that is not a map", R"({"workflowState": "active", "columna": "c1"})", false, TaskWorkflow::active,
         "", nullptr, nullptr},
        {"no column", R"({"workflowState": "active"})", false, TaskWorkflow::active, "", nullptr, nullptr},
        {"not a map", R"([1, 2])", false, TaskWorkflow::active, "", nullptr, nullptr},
    };
    // Turns nullptr into nullopt, so that a row expecting no line is not satisfied by an empty
    // one.
    auto opcional = [](const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
    for (const auto& c : casos) {
        const Json mapa = test::json(c.mapa);
        // fromJson takes a pointer so that an absent value can be passed as nullptr, which is
        // checked after the loop.
        const std::optional<UbicacionDeTarea> u = UbicacionDeTarea::fromJson(&mapa);
        // Being an ASSERT, a wrong result here ends the whole test, and the rows after it are not
        // tried.
        ASSERT_EQ(u.has_value(), c.hay) << c.que;
        if (!u) continue;
        // The state comes from the task, not from its column: with "pending" in the task and
        // "active" in the column, pending is expected. An unknown or missing state reads as
        // active.
        EXPECT_EQ(u->estado, c.estado) << c.que;
        // descripcion joins its parts with commas, as in "Activa, columna Revisión, Equipo
        // Producto", while linea puts a middle dot between column and board.
        EXPECT_EQ(u->descripcion(), QString::fromUtf8(c.descripcion)) << c.que;
        EXPECT_EQ(u->linea(false), opcional(c.linea)) << c.que;
        // Asking for the board changes nothing when the column has none: both calls then give
        // "Revisión".
        EXPECT_EQ(u->linea(true), opcional(c.lineaConTablero)) << c.que;
    }
    EXPECT_EQ(UbicacionDeTarea::fromJson(nullptr), std::nullopt);
}

// Goes through Message::fromMap, so it also covers how the message keeps its "milestoneEstado"
// until ubicacionDeTareaDe reads it.
TEST(UbicacionDeTareaTest, AMessageReadsItsTasksPlaceAndSurvivesAMistypedOne) {
    const Json conLugar = test::json(R"({"id": "m1", "type": "user", "text": "x", "isMilestone": true,
        "milestoneEstado": {"workflowState": "active", "columna": {"id": "c1", "nombre": "Revisión"}}})");
    const auto u = ubicacionDeTareaDe(Message::fromMap(conLugar));
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ(u->linea(false), QStringLiteral("Revisión"));
    // The column's "estado" is the number 7. A mistyped field drops the whole place, even though
    // id and name are readable, but the message must still be built without an exception. This is
    // stricter than an unknown state text such as "otro", which is read as active.
    const Json torcido = test::json(R"({"id": "m2", "type": "user", "text": "x", "isMilestone": true,
        "milestoneEstado": {"workflowState": "active", "columna": {"id": "c1", "nombre": "R", "estado": 7}}})");
    EXPECT_EQ(ubicacionDeTareaDe(Message::fromMap(torcido)), std::nullopt);
    // isMilestone alone gives no place; the place needs the "milestoneEstado" map.
    const Json sinLugar = test::json(R"({"id": "m3", "type": "user", "text": "x", "isMilestone": true})");
    EXPECT_EQ(ubicacionDeTareaDe(Message::fromMap(sinLugar)), std::nullopt);
}

}  // namespace
}  // namespace tolvan
