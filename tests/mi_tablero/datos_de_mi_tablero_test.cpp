// What a My-board row shows and where it can move its task.

#include "core/json.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Starts from a complete task and lets the extra fields add to it or replace its own. The task is
// built with fromJson, so the cases are written with the JSON field names and also exercise the
// parsing.
MobileTask tarea(Json extra) {
    Json t{{"id", "t1"}, {"title", "Revisar contrato"}, {"chatId", "g1"}, {"chatName", "Ventas"}};
    for (const auto& e : extra.items()) t[e.key()] = e.value();
    return MobileTask::fromJson(t);
}

// The photo can be missing or be an empty address. Both occur in the test below, and both must end
// as a person without a photo.
AvailabilityPerson persona(const char* id, const char* nombre, std::optional<QString> foto) {
    AvailabilityPerson p;
    p.userId = id;
    p.name = nombre;
    p.avatarUrl = std::move(foto);
    return p;
}

TEST(DatosDeMiTablero, PeopleComeFirstFromKnownIdsThenFromBareNames) {
    FotoDeSecciones foto;
    foto.people = {persona("u1", "Ana", "/fotos/ana.png"), persona("u2", "Beto", QString()),
                   persona("u3", "Caro", std::nullopt)};
    // The flag says whether the snapshot is passed at all. Without it there is nobody to look an
    // id up in, so the bare names are all that can be shown.
    struct Caso {
        const char* nombre;
        Json ids;
        Json nombres;
        bool conFoto;
        std::vector<TaskCardPerson> esperadas;
    };
    // The expected address goes through the same mediaUrl call, so the test does not depend on
    // which server address is configured.
    const auto anaConFoto = TaskCardPerson{"Ana", ApiConfig::mediaUrl(QStringLiteral("/fotos/ana.png"))};
    // People found by id come first, with their photo, and the names fill in whoever is not shown
    // yet: id u1 with the names Ana and Dani gives Ana once, with photo, and then Dani without
    // one. An id that nobody has adds no placeholder. Empty lists are written as Json::array(),
    // since empty braces would make a null.
    const std::vector<Caso> casos{
        {"ids conocidos y un nombre más", {"u1"}, {"Ana", "Dani"}, true, {anaConFoto, {"Dani", std::nullopt}}},
        {"un id desconocido no suma", {"u9"}, {"Dani"}, true, {{"Dani", std::nullopt}}},
        {"más conocidos que nombres", {"u1", "u2"}, {"Ana"}, true, {anaConFoto, {"Beto", std::nullopt}}},
        {"dirección vacía: sin foto",
         {"u2", "u3"},
         Json::array(),
         true,
         {{"Beto", std::nullopt}, {"Caro", std::nullopt}}},
        {"un nombre repetido va una vez", Json::array(), {"Dani", "Dani"}, true, {{"Dani", std::nullopt}}},
        {"sin controlador, solo nombres", {"u1"}, {"Ana"}, false, {{"Ana", std::nullopt}}},
    };
    for (const Caso& c : casos) {
        const MobileTask t = tarea({{"assigneeIds", c.ids}, {"assignees", c.nombres}});
        EXPECT_EQ(_taskPeople(t, c.conFoto ? &foto : nullptr), c.esperadas) << c.nombre;
    }
}

TEST(DatosDeMiTablero, TheCardNamesPersonalTasksAndCountsSubtasks) {
    // One of the two subtasks is done, which the card must report as 1 of 2.
    const Json checklist = Json::array(
        {{{"id", "s1"}, {"title", "a"}, {"isDone", true}}, {{"id", "s2"}, {"title", "b"}, {"isDone", false}}});
    // The status "critical" is what marks the card as important. No snapshot is passed, since
    // these fields come from the task itself.
    const TaskCardData grupal = _taskCardData(
        tarea({{"status", "critical"}, {"notes", "Ver anexo"}, {"checklist", checklist}, {"progress", 0.5}}), nullptr);
    EXPECT_EQ(grupal.title, QString("Revisar contrato"));
    EXPECT_EQ(grupal.chatName, QString("Ventas"));
    EXPECT_TRUE(grupal.important);
    EXPECT_EQ(grupal.notes, QString("Ver anexo"));
    EXPECT_EQ(grupal.subtasksDone, 1);
    EXPECT_EQ(grupal.subtasksTotal, 2);
    EXPECT_DOUBLE_EQ(grupal.progress, 0.5);

    // The helper's task still has "Ventas" as its chat name, so this shows that the personal flag
    // takes precedence over it. With no checklist the total is zero.
    const TaskCardData personal = _taskCardData(tarea({{"personal", true}}), nullptr);
    EXPECT_EQ(personal.chatName, QString("Personal"));
    EXPECT_FALSE(personal.important);
    EXPECT_EQ(personal.subtasksTotal, 0);
}

TEST(DatosDeMiTablero, TheLocationLineShowsTheGroupBoardColumnOfTheTasksState) {
    // A group board column that belongs to the active state; pairing it with a pending task gives
    // the mismatch case.
    const Json enRevision{{"id", "k7"}, {"nombre", "En revisión"}, {"estado", "active"}};
    struct Caso {
        const char* nombre;
        Json extra;
        bool conUbicacion;
        std::optional<QString> columna;  // the expected column's id; nothing: no location
    };
    // A location appears when the caller asks for it, the column is an object that can be read,
    // and its state is the task's own. Failing one of these gives no location and no error: a
    // plain string for a column, or a number for the board's name, must not break the card.
    const std::vector<Caso> casos{
        {"sin columna", {{"workflowState", "active"}}, true, std::nullopt},
        {"columna del estado", {{"workflowState", "active"}, {"columna", enRevision}}, true, QString("k7")},
        {"pedida sin ubicación", {{"workflowState", "active"}, {"columna", enRevision}}, false, std::nullopt},
        {"columna de otro estado", {{"workflowState", "pending"}, {"columna", enRevision}}, true, std::nullopt},
        {"columna que no es un mapa", {{"workflowState", "active"}, {"columna", "k7"}}, true, std::nullopt},
        {"tablero mal escrito",
         {{"workflowState", "active"},
          {"columna", {{"id", "k7"}, {"nombre", "En revisión"}, {"tablero", {{"nombre", 12}}}}}},
         true,
         std::nullopt},
    };
    for (const Caso& c : casos) {
        const TaskCardData d = _taskCardData(tarea(c.extra), nullptr, c.conUbicacion);
        // Compares presence first and stops the test on a mismatch, since the lines below
        // dereference the location.
        ASSERT_EQ(d.location.has_value(), c.columna.has_value()) << c.nombre;
        if (!c.columna) continue;
        EXPECT_EQ(d.location->estado, TaskWorkflow::active) << c.nombre;
        ASSERT_TRUE(d.location->columna) << c.nombre;
        EXPECT_EQ(d.location->columna->id, *c.columna) << c.nombre;
        EXPECT_EQ(d.location->columna->nombre, QString::fromUtf8("En revisión")) << c.nombre;
        EXPECT_FALSE(d.location->eliminada) << c.nombre;
    }
}

TEST(DatosDeMiTablero, SwipesHaveNoTargetPastEitherEnd) {
    // The states form a line: pending, active, completed. Each step moves to the neighbour, and
    // the two ends give an empty result, so a swipe there has nowhere to go.
    EXPECT_EQ(estadoSiguiente(TaskWorkflow::pending), TaskWorkflow::active);
    EXPECT_EQ(estadoSiguiente(TaskWorkflow::active), TaskWorkflow::completed);
    EXPECT_FALSE(estadoSiguiente(TaskWorkflow::completed));
    EXPECT_FALSE(estadoAnterior(TaskWorkflow::pending));
    EXPECT_EQ(estadoAnterior(TaskWorkflow::active), TaskWorkflow::pending);
    EXPECT_EQ(estadoAnterior(TaskWorkflow::completed), TaskWorkflow::active);
}

TEST(DatosDeMiTablero, TheChooserTicksTheOwnColumnATaskSitsIn) {
    FotoDeSecciones foto;
    // The ids are not in numeric order, which shows that the chooser keeps the board's order, 12
    // before 7. The second colour is not a valid one, and its column must still be offered.
    foto.columnas = std::vector<ColumnaPropia>{{"12", "Revisar", "#F79045"}, {"7", "Luego", "#zzz"}};
    // The location of t2 names column 99, which the board does not have.
    foto.ubicaciones = {{"t1", "12"}, {"t2", "99"}};
    const MobileTask enColumna = tarea({{"workflowState", "pending"}});
    const MobileTask enColumnaBorrada =
        MobileTask::fromJson(Json{{"id", "t2"}, {"title", "Otra"}, {"chatId", "g1"}, {"workflowState", "completed"}});

    ASSERT_TRUE(conColumnasPropias(foto));
    QStringList valores;
    // The prefixes keep state names and column ids apart in one list of values. The states come
    // first, so the first own column is at index 3.
    for (const auto& d : destinosDeMiTablero(foto, true)) valores << d.valor;
    EXPECT_EQ(valores, (QStringList{"estado:pending", "estado:active", "estado:completed", "columna:12", "columna:7"}));
    EXPECT_EQ(destinosDeMiTablero(foto, true)[3].etiqueta, QString("Revisar"));
    EXPECT_EQ(valorActual(foto, enColumna, true), QString("columna:12"));
    // A location in a missing column is ignored, and the tick falls back to the task's own state.
    EXPECT_EQ(valorActual(foto, enColumnaBorrada, true), QString("estado:completed"));

    // No own columns: only the three states, the task's state ticked.
    FotoDeSecciones sinPropias = foto;
    // An empty list, not a missing one: the board exists but has no own columns, and that too
    // counts as having none. The location of t1 is still there, yet its pending state is what gets
    // ticked.
    sinPropias.columnas = std::vector<ColumnaPropia>{};
    EXPECT_FALSE(conColumnasPropias(sinPropias));
    EXPECT_EQ(destinosDeMiTablero(sinPropias, false).size(), 3u);
    EXPECT_EQ(valorActual(sinPropias, enColumna, false), QString("estado:pending"));
}

}  // namespace
}  // namespace tolvan
