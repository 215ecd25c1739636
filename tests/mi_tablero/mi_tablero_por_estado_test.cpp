// What the views of My board kept by state read of a snapshot: where each task stands, the
// editor's snapshot and what changed between two, the group-column note and the "Pasa a"
// line of "Mover a…".

#include "core/json.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/mi_tablero_por_estado.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

ColumnaDeEstado columna(const char* id, const char* nombre, TaskWorkflow estado) {
    ColumnaDeEstado c;
    c.id = QString::fromUtf8(id);
    c.nombre = QString::fromUtf8(nombre);
    c.estado = estado;
    return c;
}

// The fields of `extra` are written last, so they replace the defaults: {"title": "Otra"} takes
// the place of "Tarea a". The record is then parsed by fromJson, so the tests work with tasks read
// from JSON and not with fields set by hand.
MobileTask tarea(const char* id, TaskWorkflow estado, Json extra = Json::object()) {
    Json m{{"id", id},
           {"title", std::string("Tarea ") + id},
           {"chatId", "g1"},
           {"workflowState", estado.name().toStdString()}};
    for (auto& [k, v] : extra.items()) m[k] = v;
    return MobileTask::fromJson(m);
}

// Pendiente: base; Activa: base, Revisar, Probar; Realizada: base.
FotoDeSecciones fotoConTablero() {
    FotoDeSecciones f;
    TableroPorEstado::PorEstado porEstado;
    // Activa is the one state given columns here. TableroPorEstado supplies the base column of the
    // other two, so the board has 1 + 3 + 1 = 5 columns, the count the snapshot test expects.
    porEstado[TaskWorkflow::active] = {ColumnaDeEstado::baseDe(TaskWorkflow::active),
                                       columna("x1", "Revisar", TaskWorkflow::active),
                                       columna("x2", "Probar", TaskWorkflow::active)};
    f.tableroPorEstado = TableroPorEstado(porEstado);
    return f;
}

// These ids read "base:active", "base:pending" and "base:completed", as the tables in the tests
// spell them out.
QString base(TaskWorkflow e) { return ColumnaDeEstado::baseDe(e).id; }

TEST(ColumnasDeMiTableroPorEstado, CadaTareaEstaEnUnaColumnaDeSuEstado) {
    FotoDeSecciones f = fotoConTablero();
    // The sixth record repeats the id "a" with another state: if the last copy won, "a" would show
    // up in base:pending.
    f.tasks = {tarea("a", TaskWorkflow::active),  tarea("b", TaskWorkflow::active),
               tarea("c", TaskWorkflow::pending), tarea("d", TaskWorkflow::completed),
               tarea("e", TaskWorkflow::active),  tarea("a", TaskWorkflow::pending)};
    // b placed in its state's column; c saved in a column of another state; e in a column
    // the board no longer has.
    f.colocacion = {{"b", "x2"}, {"c", "x1"}, {"e", "borrada"}};
    // A saved column counts when the board still has it and it belongs to the task's own state;
    // otherwise the task falls back to the base of its state. So b stays in x2, c goes to
    // base:pending although x1 exists, and e joins a in base:active, in the order of the tasks.
    const ColumnasDeMiTableroPorEstado r = columnasDeMiTableroPorEstado(f);
    const struct {
        const char* columna;
        QStringList tareas;
    } casos[] = {
        {"base:active", {"a", "e"}}, {"x2", {"b"}},         {"base:pending", {"c"}},
        {"base:completed", {"d"}},   {"x1", QStringList{}}, {"no-existe", QStringList{}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.columna);
        // A column without tasks (x1) and an id the board does not know both give an empty list,
        // so a caller cannot tell them apart by this.
        EXPECT_EQ(r.tareasDe(QString::fromUtf8(c.columna)), c.tareas);
    }
    EXPECT_EQ(r.columnaDeTarea("c"), base(TaskWorkflow::pending));
    EXPECT_EQ(r.columnaDeTarea("zz"), std::nullopt);
    // A repeated id keeps its first copy only.
    EXPECT_EQ(r.indice.value("a"), 0);
    // Six records, five different ids.
    EXPECT_EQ(r.indice.size(), 5);

    // With no board by state there are no columns to fill, not even the base ones.
    f.tableroPorEstado.reset();
    EXPECT_TRUE(columnasDeMiTableroPorEstado(f).porColumna.isEmpty());
}

TEST(FotoDelTableroDeMiTablero, SoloLoQueCambioSeMuestraDeNuevo) {
    FotoDeSecciones f = fotoConTablero();
    f.tasks = {tarea("a", TaskWorkflow::active), tarea("b", TaskWorkflow::active)};
    // Built with no earlier snapshot to take cards from; it is the starting point of the
    // comparisons that follow.
    const FotoDelTablero antes = fotoDelTableroDeMiTablero(f, columnasDeMiTableroPorEstado(f));
    ASSERT_EQ(antes.columnasPorEstado.size(), 5u);
    EXPECT_TRUE(antes.puedeArmarColumnas);
    EXPECT_EQ(antes.columnaPorEstado(base(TaskWorkflow::active))->tarjetas, (QStringList{"a", "b"}));

    // b moves to x1: its card is the same, two columns changed.
    f.colocacion = {{"b", "x1"}};
    // Given the earlier snapshot, the function can keep the cards whose record has not changed.
    // The check on b below compares the card handles themselves, so a new card with equal contents
    // would not pass.
    const FotoDelTablero movida = fotoDelTableroDeMiTablero(f, columnasDeMiTableroPorEstado(f), &antes);
    EXPECT_EQ(movida.tarjetas.value("b"), antes.tarjetas.value("b"));
    CambioDelTablero c = cambioDelTablero(antes, movida);
    // `columnas` tells whether the columns themselves changed, while columnasConCambios names
    // those whose contents did: here the one b left and the one it entered.
    EXPECT_FALSE(c.columnas);
    EXPECT_TRUE(c.tarjetas.isEmpty());
    EXPECT_EQ(c.columnasConCambios, (QSet<QString>{base(TaskWorkflow::active), "x1"}));

    // a's title changes: its card and its column only.
    f.tasks[0] = tarea("a", TaskWorkflow::active, Json{{"title", "Otra"}});
    // Compared with `movida`, the latest snapshot, and not with `antes`, or b's move would be
    // counted again. b stays in x1, so a is alone in the active base and x1 is not among the
    // changed columns.
    const FotoDelTablero retitulada = fotoDelTableroDeMiTablero(f, columnasDeMiTableroPorEstado(f), &movida);
    c = cambioDelTablero(movida, retitulada);
    EXPECT_EQ(c.tarjetas, QSet<QString>{"a"});
    EXPECT_EQ(c.columnasConCambios, QSet<QString>{base(TaskWorkflow::active)});

    // Against the sections snapshot they came from: the same records keep their cards, and
    // a person renamed makes the cards that show that person again.
    FotoDeSecciones conGente = f;
    // b now names u1 as assignee and a names nobody, so a change to that person concerns b's card
    // alone.
    conGente.tasks[1] = tarea("b", TaskWorkflow::active, Json{{"assigneeIds", {"u1"}}});
    const auto persona = [](const char* nombre) {
        AvailabilityPerson p;
        p.userId = QStringLiteral("u1");
        p.name = QString::fromUtf8(nombre);
        return p;
    };
    conGente.people = {persona("Ana")};
    const FotoDelTablero conAna = fotoDelTableroDeMiTablero(conGente, columnasDeMiTableroPorEstado(conGente));
    FotoDeSecciones igual = conGente;
    const FotoDelTablero otraVez =
        fotoDelTableroDeMiTablero(igual, columnasDeMiTableroPorEstado(igual), &conAna, &conGente);
    EXPECT_EQ(otraVez.tarjetas.value("b"), conAna.tarjetas.value("b"));
    EXPECT_TRUE(cambioDelTablero(conAna, otraVez).vacio());
    FotoDeSecciones renombrada = conGente;
    renombrada.people = {persona("Ana María")};
    // No task record differs from the earlier sections snapshot, only the list of people. Deciding
    // by the records alone would leave "Ana" on b's card.
    const FotoDelTablero trasRenombrar =
        fotoDelTableroDeMiTablero(renombrada, columnasDeMiTableroPorEstado(renombrada), &conAna, &conGente);
    EXPECT_EQ(cambioDelTablero(conAna, trasRenombrar).tarjetas, QSet<QString>{"b"});
    ASSERT_EQ(trasRenombrar.tarjetas.value("b")->datos.people.size(), 1u);
    EXPECT_EQ(trasRenombrar.tarjetas.value("b")->datos.people[0].name, QString::fromUtf8("Ana María"));

    // A renamed column changes the columns.
    TableroPorEstado::PorEstado porEstado;
    // x1 keeps its id and changes its name from "Revisar" to "Revisión"; this has to count as a
    // change of columns although the set of ids is the same.
    porEstado[TaskWorkflow::active] = {ColumnaDeEstado::baseDe(TaskWorkflow::active),
                                       columna("x1", "Revisión", TaskWorkflow::active),
                                       columna("x2", "Probar", TaskWorkflow::active)};
    f.tableroPorEstado = TableroPorEstado(porEstado);
    EXPECT_TRUE(cambioDelTablero(retitulada, fotoDelTableroDeMiTablero(f, columnasDeMiTableroPorEstado(f))).columnas);
}

TEST(NotaColumnaDelEquipo, SoloCuandoElGrupoLaTieneEnOtraColumna) {
    // Builds an active task whose group keeps it in the column `nombre`. `tablero` is the group
    // board's record, which one case leaves without a name.
    const auto conColumna = [](const char* nombre, Json tablero, bool personal = false) {
        Json extra{{"columna", {{"id", "lbl-7"}, {"nombre", nombre}, {"estado", "active"}, {"tablero", tablero}}}};
        if (personal) extra["personal"] = true;
        return tarea("a", TaskWorkflow::active, extra);
    };
    const Json obra{{"nombre", "Obra"}};
    const std::optional<ColumnaDeEstado> revisar = columna("x1", "Revisar", TaskWorkflow::active);
    // A note needs a group column of the task's own state, a named board, a task that is not
    // personal, and a column name that differs from the user's. Names are compared without case,
    // accents or outer spaces, so "  REVISÁR " equals "Revisar" and gives none. With no column of
    // the user's to compare with, the note is shown.
    const struct {
        const char* caso;
        MobileTask task;
        std::optional<ColumnaDeEstado> mia;
        std::optional<QString> nota;
    } casos[] = {
        {"otro nombre", conColumna("En curso", obra), revisar, QStringLiteral("En Obra: En curso")},
        {"sin columna en Mi tablero", conColumna("En curso", obra), std::nullopt, QStringLiteral("En Obra: En curso")},
        {"mismo nombre salvo mayúsculas, tildes y espacios", conColumna("  REVISÁR ", obra), revisar, std::nullopt},
        {"tarea personal", conColumna("En curso", obra, true), revisar, std::nullopt},
        {"tablero sin nombre", conColumna("En curso", Json::object()), revisar, std::nullopt},
        {"sin columna del grupo", tarea("a", TaskWorkflow::active), revisar, std::nullopt},
        {"columna del grupo de otro estado",
         tarea("a", TaskWorkflow::pending,
               Json{{"columna", {{"id", "l"}, {"nombre", "En curso"}, {"estado", "active"}, {"tablero", obra}}}}),
         std::nullopt, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const auto nota = _columnaDelEquipoQueDifiere(c.task, c.mia);
        EXPECT_EQ(nota ? std::optional<QString>(textoDeNotaDelEquipo(*nota)) : std::nullopt, c.nota);
    }
}

// The wide board's cards carry the note and the busy look. Both depend on more than the
// task's record, so a card kept for an unchanged record must still follow them.
TEST(FotoDelTableroDeMiTablero, LaNotaDelGrupoYElAspectoOcupadoSiguenAlTablero) {
    FotoDeSecciones f = fotoConTablero();
    const Json enPruebas{
        {"columna", {{"id", "g"}, {"nombre", "Probar"}, {"estado", "active"}, {"tablero", {{"nombre", "Obra"}}}}}};
    // The same group column as a's, but on a personal task: p checks that no note appears although
    // its column, Revisar, has another name than the group's.
    Json personal = enPruebas;
    personal["personal"] = true;
    f.tasks = {tarea("a", TaskWorkflow::active, enPruebas), tarea("p", TaskWorkflow::active, personal),
               tarea("s", TaskWorkflow::active)};
    f.colocacion = {{"a", "x1"}, {"p", "x1"}};
    const FotoDelTablero antes = fotoDelTableroDeMiTablero(f, columnasDeMiTableroPorEstado(f));
    const struct {
        const char* id;
        std::optional<QString> nota;
    } casos[] = {{"a", QStringLiteral("En Obra: Probar")}, {"p", std::nullopt}, {"s", std::nullopt}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(antes.tarjetas.value(c.id)->datos.notaDelEquipo, c.nota);
        EXPECT_FALSE(antes.tarjetas.value(c.id)->datos.ocupada);
    }

    // The same records: a placed in the column named like its group's, and s busy.
    FotoDeSecciones despues = f;
    // x2 is called "Probar", like the group's column for a, so a's note has to go although its
    // task record is the same as before.
    despues.colocacion = {{"a", "x2"}, {"p", "x1"}};
    despues.tareasOcupadas = {"s"};
    // The sections snapshot behind `antes` is passed too, so that differences in placement and
    // busy tasks can be found, which the task records do not hold.
    const FotoDelTablero ahora = fotoDelTableroDeMiTablero(despues, columnasDeMiTableroPorEstado(despues), &antes, &f);
    EXPECT_EQ(ahora.tarjetas.value("a")->datos.notaDelEquipo, std::nullopt);
    EXPECT_TRUE(ahora.tarjetas.value("s")->datos.ocupada);
    EXPECT_EQ(ahora.tarjetas.value("p"), antes.tarjetas.value("p"));  // nothing of it changed
    EXPECT_EQ(cambioDelTablero(antes, ahora).tarjetas, (QSet<QString>{"a", "s"}));
}

TEST(PasaA, SoloBajoLasColumnasDeOtroEstado) {
    // The first argument is the state the task has, the second that of the column on offer. With
    // both the same nothing changes for the others, so there is no line.
    EXPECT_EQ(textoDePasaA(TaskWorkflow::active, TaskWorkflow::pending), QStringLiteral("Pasa a Pendiente para todos"));
    EXPECT_EQ(textoDePasaA(TaskWorkflow::active, TaskWorkflow::completed),
              QStringLiteral("Pasa a Realizada para todos"));
    EXPECT_EQ(textoDePasaA(TaskWorkflow::active, TaskWorkflow::active), std::nullopt);
}

}  // namespace
}  // namespace tolvan::test
