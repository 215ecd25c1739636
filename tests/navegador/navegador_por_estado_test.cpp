/*
 * Checks the navigator that lays a board's states and columns out as one row of pages and keeps
 * track of the current one. Small helpers build boards for sincronizar, which rebuilds the row and
 * reports the index and whether the page changed. Jumps and finger drags then move over that row,
 * so they need a rebuild first. The same rebuild gives each task's place by its key, from which a
 * swiped card gets its destination. The last tests build the states from a TableroPorEstado and
 * check when a state is paged by column.
 */
#include "features/workspace/presentation/viewmodels/navegador/navegador_por_estado.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>
#include <unordered_set>

// GoogleTest finds this by argument-dependent lookup, so it has to be in QString's own namespace,
// the global one. Without it a failed comparison would not show the string as readable text.
inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolvan {
namespace {

// A task of these tests: only its key.
struct Tarea {
    QString clave;
};

using Estado = EstadoNav<Tarea>;
using Columna = ColumnaNav<Tarea>;
using Navegador = NavegadorPorEstado<Tarea>;

constexpr auto P = TaskWorkflow::pending;
constexpr auto A = TaskWorkflow::active;
constexpr auto R = TaskWorkflow::completed;

std::vector<Tarea> tareas(const QStringList& claves) {
    std::vector<Tarea> t;
    for (const auto& c : claves) t.push_back({c});
    return t;
}

// The last argument marks the entry column, where a task that moves forward from another state
// lands. It is off by default, and a state with no mark uses its first column instead.
Columna columna(QString id, QString nombre, QStringList claves = {}, bool entrada = false) {
    return {std::move(id), std::move(nombre), tareas(claves), entrada};
}

// The navigator knows a task only through this function, so a fresh Tarea with the same key stands
// for the one on the board.
Navegador navegador() {
    return Navegador([](const Tarea& t) { return t.clave; });
}

// Comparing the texts checks the pages and their order at once, and a failure prints the whole
// list.
QStringList textos(const std::vector<PaginaNav>& paginas) {
    QStringList t;
    for (const auto& p : paginas) t << p.toString();
    return t;
}

// Pending paged by three columns, active not paged, completed paged by its one column.
std::vector<Estado> tableroMixto() {
    // Later tests rely on the page indexes of this board: 0 is all of pending, 1 to 3 are p1 to
    // p3, 4 is all of active and 5 is r1. As active has a task, a new navigator starts on page 4.
    return {
        {P, {columna("p1", "Por hacer", {"a"}, true), columna("p2", "Bloqueada", {"b"}), columna("p3", "Ideas")}, true},
        {A, {columna("a1", "Activa", {"c"})}, false},
        {R, {columna("r1", "Hecha", {"d"})}, true},
    };
}

TEST(PaginasPorEstado, UnTableroMixtoDaTodasYUnaPaginaPorColumnaSoloDondeHaceFalta) {
    // A state paged by several columns gets an all-columns page and then one per column. With a
    // single column it gets that column's page alone, and a state that is not paged gets the
    // all-columns page alone.
    EXPECT_EQ(textos(paginasPorEstado(tableroMixto())),
              (QStringList{"PaginaNav(pending, todas)", "PaginaNav(pending, p1)", "PaginaNav(pending, p2)",
                           "PaginaNav(pending, p3)", "PaginaNav(active, todas)", "PaginaNav(completed, r1)"}));

    // Paged by column without any column: only its all-columns page.
    const std::vector<Estado> sinColumnas{{P, {}, true}, {A, {}, false}, {R, {}, false}};
    EXPECT_EQ(textos(paginasPorEstado(sinColumnas)),
              (QStringList{"PaginaNav(pending, todas)", "PaginaNav(active, todas)", "PaginaNav(completed, todas)"}));
}

TEST(PaginasPorEstado, IgualdadTextoYHashDePaginasYDestinos) {
    const PaginaNav todas{P, std::nullopt};
    EXPECT_EQ(todas, (PaginaNav{P, std::nullopt}));
    // A column whose id is "todas" is not the all-columns page, although that page prints with the
    // same word. Only the missing id makes it the all-columns page.
    EXPECT_NE(todas, (PaginaNav{P, QString("todas")}));
    EXPECT_NE(todas, (PaginaNav{A, std::nullopt}));
    // The third entry repeats the first, so two remain. This needs equal pages to have equal
    // hashes.
    std::unordered_set<PaginaNav> vistas{todas, {P, QString("x")}, {P, std::nullopt}};
    EXPECT_EQ(vistas.size(), 2u);

    const DestinoNav d{A, QString("a2"), "Activa · Revisión", true};
    // Equality looks at the state and the column and leaves out the label and the change of state.
    // Tests that care about those two must compare them on their own.
    EXPECT_EQ(d, (DestinoNav{A, QString("a2"), "otra", false}));
    EXPECT_NE(d, (DestinoNav{A, std::nullopt, "Activa · Revisión", true}));
    EXPECT_EQ(d.toString(), "DestinoNav(active, a2)");
    EXPECT_EQ((DestinoNav{R, std::nullopt, "Realizada", true}).toString(), "DestinoNav(completed, entrada)");
}

TEST(NavegadorPorEstado, LaPrimeraPaginaSegunDondeHayTareas) {
    struct Caso {
        const char* nombre;
        QStringList pendientes, activas, realizadas;
        PaginaNav esperada;
    };
    // Active wins when it has tasks and also when the whole board is empty. Otherwise pending
    // comes before completed. The page is then the first one of that state, which for completed is
    // r1, since it is paged by a single column.
    const std::vector<Caso> casos{
        {"sin tareas", {}, {}, {}, {A, std::nullopt}},
        {"solo realizadas", {}, {}, {"r"}, {R, QString("r1")}},
        {"solo pendientes", {"p"}, {}, {}, {P, std::nullopt}},
        {"pendientes y activas", {"p"}, {"a"}, {}, {A, std::nullopt}},
        {"pendientes y realizadas", {"p"}, {}, {"r"}, {P, std::nullopt}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto nav = navegador();
        const auto s = nav.sincronizar({{P, {columna("p1", "Uno", c.pendientes), columna("p2", "Dos")}, true},
                                        {A, {columna("a1", "Activa", c.activas)}, false},
                                        {R, {columna("r1", "Hecha", c.realizadas)}, true}},
                                       std::nullopt);
        EXPECT_EQ(nav.pagina(), c.esperada);
        EXPECT_TRUE(s.primera);
        EXPECT_TRUE(s.cambio);  // the first rebuild reports the initial page
        EXPECT_EQ(s.indice, nav.indiceDe(c.esperada));
    }
}

TEST(NavegadorPorEstado, LaPaginaActualSobreviveLasReconstrucciones) {
    auto nav = navegador();
    nav.sincronizar(tableroMixto(), QString("g1"));
    // The last argument asks for less motion, so the page is reached by a jump and no animation is
    // left open for the steps that follow.
    ASSERT_TRUE(nav.irA({P, QString("p2")}, true, 4.0, true));

    // Same board again: the page stays and nothing is reported.
    auto s = nav.sincronizar(tableroMixto(), QString("g1"));
    EXPECT_EQ(nav.pagina(), (PaginaNav{P, QString("p2")}));
    EXPECT_EQ(s.indice, 2);
    EXPECT_FALSE(s.cambio);
    EXPECT_FALSE(s.primera);

    // Its column goes: the first page of the same state.
    auto sinP2 = tableroMixto();
    // Removes p2, the current page. The navigator falls back within pending and does not return to
    // the initial page in active.
    sinP2[0].columnas.erase(sinP2[0].columnas.begin() + 1);
    s = nav.sincronizar(sinP2, QString("g1"));
    EXPECT_EQ(nav.pagina(), (PaginaNav{P, std::nullopt}));
    EXPECT_TRUE(s.cambio);

    // Pending stops being paged by column: its all-columns page still is its first page.
    nav.irA({P, QString("p3")}, true, 0.0, true);
    auto plano = tableroMixto();
    plano[0].porColumnas = false;
    nav.sincronizar(plano, QString("g1"));
    EXPECT_EQ(nav.pagina(), (PaginaNav{P, std::nullopt}));

    // Another context on the same board: back to the initial page.
    nav.irA({R, QString("r1")}, true, 0.0, true);
    // The board is the same, and the new context key alone discards the current page. The
    // navigator chooses again as on a first rebuild, and lands on active because it has a task.
    s = nav.sincronizar(plano, QString("g2"));
    EXPECT_EQ(nav.pagina(), (PaginaNav{A, std::nullopt}));
    EXPECT_TRUE(s.primera);
    EXPECT_TRUE(s.cambio);
}

TEST(NavegadorPorEstado, IrAAnimaHastaTresPaginasYSaltaMasAllaOConMenosMovimiento) {
    // Five pages of pending, then active and completed.
    const std::vector<Estado> estados{
        {P, {columna("p1", "Uno", {"a"}), columna("p2", "Dos"), columna("p3", "Tres"), columna("p4", "Cuatro")}, true},
        {A, {}, false},
        {R, {}, false},
    };
    struct Caso {
        const char* nombre;
        double desde;
        int hacia;
        bool menosMovimiento;
        bool anima;
    };
    // A move is animated when it covers at most three pages, measured from the given position and
    // not from the current page: 5 to 1 is four and jumps, 1.4 to 2 is 0.6 and animates. Less
    // motion turns even a short move into a jump.
    const std::vector<Caso> casos{
        {"tres paginas", 0, 3, false, true},
        {"cuatro paginas", 0, 4, false, false},
        {"cuatro hacia atras", 5, 1, false, false},
        {"una pagina", 1.4, 2, false, true},
        {"tres con menos movimiento", 0, 3, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto nav = navegador();
        nav.sincronizar(estados, std::nullopt);
        const PaginaNav destino = nav.lista()[std::size_t(c.hacia)];
        const auto r = nav.irA(destino, true, c.desde, c.menosMovimiento);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->cambio);
        ASSERT_TRUE(r->mover);
        EXPECT_EQ(r->mover->indice, c.hacia);
        EXPECT_EQ(r->mover->animar, c.anima);
        // A jump leaves nothing to finish, so only an animated move sets this state. In both cases
        // the destination is already the current page when irA returns.
        EXPECT_EQ(nav.animando(), c.anima);
        EXPECT_EQ(nav.pagina(), destino);
    }
}

TEST(NavegadorPorEstado, IrAFueraDeLaListaAntesDeEmpezarOSinVistaAdjunta) {
    auto nav = navegador();
    EXPECT_FALSE(nav.irA({P, std::nullopt}, true, 0.0, false));  // before the first rebuild
    nav.sincronizar(tableroMixto(), std::nullopt);
    EXPECT_FALSE(nav.irA({A, QString("a1")}, true, 0.0, false));  // active is not paged
    EXPECT_EQ(nav.pagina(), (PaginaNav{A, std::nullopt}));

    // The second argument says whether a view is attached. Without one the page still changes, but
    // there is no movement to carry out.
    const auto r = nav.irAEstado(P, false, std::nullopt, false);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->cambio);
    EXPECT_FALSE(r->mover);  // nothing to move, but the page is current
    EXPECT_EQ(nav.pagina(), (PaginaNav{P, std::nullopt}));

    // Going to the current page reports no change and still gives a movement, so a view attached
    // later can be brought to page 0.
    const auto otraVez = nav.irAEstado(P, true, std::nullopt, false);
    ASSERT_TRUE(otraVez && otraVez->mover);
    EXPECT_FALSE(otraVez->cambio);
    EXPECT_EQ(otraVez->mover->indice, 0);
}

TEST(NavegadorPorEstado, ElDedoCambiaDePaginaPasadaLaMitadSalvoDuranteUnaAnimacion) {
    auto nav = navegador();
    nav.sincronizar(tableroMixto(), std::nullopt);  // on active/todas, index 4
    EXPECT_FALSE(nav._alDeslizar(3.6));             // still rounds to the current page
    // 3.4 rounds to 3, the page of p3, so the drag has passed the middle and the page changes.
    EXPECT_EQ(nav._alDeslizar(3.4), (PaginaNav{P, QString("p3")}));
    EXPECT_FALSE(nav._alDeslizar(9.0));  // past the last page
    EXPECT_FALSE(nav._alDeslizar(-1.0));

    // While this animation runs from 3 to 1, the view passes through 2. That position must not
    // make p2 the current page, so drags are ignored until terminoAnimacion is called. Afterwards
    // the same 2.0 does count.
    ASSERT_TRUE(nav.irA({P, QString("p1")}, true, 3.0, false));
    ASSERT_TRUE(nav.animando());
    EXPECT_FALSE(nav._alDeslizar(2.0));
    EXPECT_EQ(nav.pagina(), (PaginaNav{P, QString("p1")}));
    nav.terminoAnimacion();
    EXPECT_EQ(nav._alDeslizar(2.0), (PaginaNav{P, QString("p2")}));
}

TEST(NavegadorPorEstado, LaPaginaVecinaDelBorde) {
    auto nav = navegador();
    nav.sincronizar(tableroMixto(), std::nullopt);
    // The neighbour is only looked up and the current page stays where it is; the move is made
    // separately with irA.
    EXPECT_EQ(nav.vecina(+1), (PaginaNav{R, QString("r1")}));
    nav.irA({R, QString("r1")}, true, 4.0, true);
    EXPECT_FALSE(nav.vecina(+1));  // held at the right edge of the last page
    EXPECT_EQ(nav.vecina(-1), (PaginaNav{A, std::nullopt}));
}

TEST(NavegadorPorEstado, DestinosDelDeslizamiento) {
    // Pending paged (entry column second), active paged or not, completed paged.
    const auto tablero = [](bool activaPorColumnas) {
        // In pending and active the entry column is not the first, so landing on the entry can be
        // told apart from landing on the first column.
        return std::vector<Estado>{
            {P, {columna("p1", "Ideas", {"p-primera"}), columna("p2", "Por hacer", {"p-ultima"}, true)}, true},
            {A,
             {columna("a1", "Activa", {"a-primera"}), columna("a2", "Revisión", {}, true),
              columna("a3", "Esperando", {"a-ultima"})},
             activaPorColumnas},
            {R, {columna("r1", "Realizada", {"r-primera"}), columna("r2", "Archivada", {"r-ultima"})}, true},
        };
    };
    struct Caso {
        const char* nombre;
        bool activaPorColumnas;
        QString tarea;
        int paso;
        std::optional<DestinoNav> esperado;
    };
    const std::optional<DestinoNav> ninguno;
    // Within a paged state a step goes to the next column, and the label is the column's name
    // alone. Past the last column it goes to the next state's entry: p-ultima lands on a2, not a1.
    // Backwards it goes to the previous state's last column, so r-primera lands on a3. A state
    // that is not paged is a destination without a column, labelled with the state's name.
    const std::vector<Caso> casos{
        {"atras de la primera columna del primer estado", true, "p-primera", -1, ninguno},
        {"adelante de la ultima columna del ultimo estado", true, "r-ultima", +1, ninguno},
        {"dentro del estado", true, "p-primera", +1, DestinoNav{P, QString("p2"), "Por hacer", false}},
        {"a la entrada del siguiente", true, "p-ultima", +1, DestinoNav{A, QString("a2"), "Activa · Revisión", true}},
        {"a la ultima del anterior", true, "r-primera", -1, DestinoNav{A, QString("a3"), "Activa · Esperando", true}},
        {"columna con el nombre del estado", false, "a-primera", -1,
         DestinoNav{P, QString("p2"), "Pendiente · Por hacer", true}},
        {"al anterior sin paginar", false, "r-primera", -1, DestinoNav{A, std::nullopt, "Activa", true}},
        {"al siguiente sin paginar", false, "p-ultima", +1, DestinoNav{A, std::nullopt, "Activa", true}},
        // Completed has no entry column marked: its first column, named like the state.
        {"desde un estado sin paginar", false, "a-ultima", +1, DestinoNav{R, QString("r1"), "Realizada", true}},
        {"tarea que no esta", true, "nadie", +1, ninguno},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto nav = navegador();
        nav.sincronizar(tablero(c.activaPorColumnas), std::nullopt);
        const auto d = nav.destinoAlDeslizar({c.tarea}, c.paso);
        // Stops here if only one side has a destination. After it, a missing one means that both
        // are missing and there is nothing more to compare.
        ASSERT_EQ(d.has_value(), c.esperado.has_value());
        if (!d) continue;
        EXPECT_EQ(d->toString(), c.esperado->toString());
        EXPECT_EQ(d->etiqueta, c.esperado->etiqueta);
        EXPECT_EQ(d->cambiaEstado, c.esperado->cambiaEstado);
    }
}

TEST(NavegadorPorEstado, UnaClaveEnDosColumnasSeUbicaEnLaPrimera) {
    auto nav = navegador();
    nav.sincronizar({{P, {columna("p1", "Uno"), columna("p2", "Dos", {"x"})}, true},
                     {A, {columna("a1", "Activa", {"x"})}, false},
                     {R, {columna("r1", "Realizada", {"x"})}, false}},
                    std::nullopt);
    // The key is in all three states, and the search takes states in order and then their columns.
    // The result holds indexes, so 0 and 1 mean pending and its second column, p2.
    const auto u = nav._ubicacion({"x"});
    ASSERT_TRUE(u);
    EXPECT_EQ(u->estado, 0);
    EXPECT_EQ(u->columna, 1);
    EXPECT_EQ(nav.destinoAlDeslizar({"x"}, -1)->toString(), "DestinoNav(pending, p1)");
    // Its way back: the column, since pending is paged by column.
    EXPECT_EQ(nav.origenDe({"x"})->second, QString("p2"));

    // Rebuilt with the task only in active (not paged): found there, and back to no column.
    nav.sincronizar({{P, {columna("p1", "Uno")}, true},
                     {A, {columna("a1", "Activa", {"x"})}, false},
                     {R, {columna("r1", "Realizada")}, false}},
                    std::nullopt);
    // The earlier place of x must not survive the rebuild, because p2 no longer exists. Active is
    // not paged, so the origin names the state and no column.
    const auto origen = nav.origenDe({"x"});
    ASSERT_TRUE(origen);
    EXPECT_EQ(origen->first, A);
    EXPECT_EQ(origen->second, std::nullopt);
}

ColumnaDeEstado columnaDe(QString id, QString nombre, TaskWorkflow estado) {
    ColumnaDeEstado c;
    c.id = std::move(id);
    c.nombre = std::move(nombre);
    c.estado = estado;
    return c;
}

TEST(EstadosDelTablero, UnaColumnaSolaConElNombreDelEstadoNoSePagina) {
    struct Caso {
        QString nombre;
        bool porColumnas;
    };
    // The column's name is compared with the state's without regard to case, outer spaces or
    // accents. A match leaves the state on a single page, while "Activas" is a different name and
    // gets its column's page.
    const std::vector<Caso> casos{{"Activa", false}, {"activa", false}, {"  ACTIVA ", false},
                                  {"Áctiva", false}, {"Activas", true}, {"En curso", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        const TableroPorEstado tablero({{A, {columnaDe("a1", c.nombre, A)}}});
        const auto estados = estadosDelTablero<Tarea>(tablero, [](const ColumnaDeEstado&) { return tareas({}); });
        // The board was given columns for active alone, and all three states still come out, with
        // active at index 1.
        ASSERT_EQ(estados.size(), 3u);
        EXPECT_EQ(estados[1].porColumnas, c.porColumnas);
        EXPECT_FALSE(estados[1].columnas[0].entrada);  // one column: no entry mark
        auto nav = navegador();
        nav.sincronizar(estados, std::nullopt);
        // Paged by its one column: that column's page and no "Todas".
        EXPECT_EQ(nav._primeraDe(A), (PaginaNav{A, c.porColumnas ? std::optional<QString>("a1") : std::nullopt}));
    }
}

TEST(EstadosDelTablero, ColumnasEnOrdenConSusTareasYLaEntradaCuandoHayVarias) {
    const TableroPorEstado tablero(
        {{P, {columnaDe("p1", "Ideas", P), columnaDe("p2", "Por hacer", P)}}, {R, {columnaDe("r1", "Realizada", R)}}});
    // The callback is asked for the tasks of a column, and building the keys from its id shows
    // that they end up in the right one: p2 must hold "p2-2".
    const auto estados = estadosDelTablero<Tarea>(tablero, [](const ColumnaDeEstado& c) {
        return tareas({c.id + "-1", c.id + "-2"});
    });
    ASSERT_EQ(estados.size(), 3u);
    EXPECT_EQ(estados[0].estado, P);
    EXPECT_TRUE(estados[0].porColumnas);
    ASSERT_EQ(estados[0].columnas.size(), 2u);
    EXPECT_EQ(estados[0].columnas[1].id, "p2");
    EXPECT_EQ(estados[0].columnas[1].tareas[1].clave, "p2-2");
    EXPECT_TRUE(estados[0].columnas[0].entrada);  // the board makes the first column the entry
    EXPECT_FALSE(estados[0].columnas[1].entrada);
    // Counts the tasks of all the state's columns, two columns with two tasks each.
    EXPECT_EQ(estados[0].cantidad(), 4);
    // Active got its base column, named like the state: one page.
    EXPECT_FALSE(estados[1].porColumnas);
    EXPECT_EQ(estados[1].columnas.size(), 1u);
    // Its only column is named like the state, so it needs no page of its own.
    EXPECT_FALSE(estados[2].porColumnas);
}

}  // namespace
}  // namespace tolvan
