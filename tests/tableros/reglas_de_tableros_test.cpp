// The board picker's pure rules, as tables: the search key, the order and sections of the
// boards, the count texts, the dropdown's geometry and the keyboard highlight.

#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Feeds small hand-built boards to the picker's free functions, with no widget or window involved.
// Boards go through ordenarTableros, which splits them into recent ones and the rest; _secciones
// turns that split and a search text into titled sections, and _visibles flattens those into rows.
// Results are compared as ordered lists of ids or names, so a wrong order fails as well as a wrong
// member. The remaining tests check texts, geometry and highlight steps on plain values.
GroupBoardSummary tablero(const char* id, const char* nombre, int abiertas = 0) {
    return {QString::fromLatin1(id), QString::fromUtf8(nombre), abiertas, std::nullopt};
}

QStringList ids(const std::vector<GroupBoardSummary>& tableros) {
    QStringList r;
    for (const auto& t : tableros) r << t.id;
    return r;
}

// Rows are compared by name because My board's row has no id.
QStringList nombres(const std::vector<FilaDelSelector>& filas) {
    QStringList r;
    for (const auto& f : filas) r << f.name;
    return r;
}

// The key also lowers case. A capital outside the folding table is still lowered, so "Ç" becomes
// "ç" but keeps its cedilla.
TEST(ClaveDeTablero, PliegaLosAcentosDelEspanolYNadaMas) {
    const std::pair<const char*, const char*> casos[] = {
        {"Logística", "logistica"},
        {"ÁRBOL Ñandú", "arbol nandu"},
        {"àäâ èëê ìïî òöô ùüû", "aaa eee iii ooo uuu"},
        {"Über", "uber"},
        // Letters outside the table keep their accent.
        {"Çedilla ãõ", "çedilla ãõ"},
        {"Ventas 2024", "ventas 2024"},
        {"", ""},
    };
    for (const auto& [entrada, esperada] : casos)
        EXPECT_EQ(_clave(QString::fromUtf8(entrada)), QString::fromUtf8(esperada)) << entrada;
}

// The rest sorts by folded name: "ábaco" comes before "Bodega" and "Éxito" falls between "Diseño"
// and "Logística", where a plain code point order would put both accented names last. The limit of
// three counts boards that exist: from a, b, c, d the missing b uses up no place, so d still gets
// in.
TEST(OrdenarTableros, RecientesEnSuOrdenYElRestoPorNombre) {
    const std::vector<GroupBoardSummary> tableros = {
        tablero("a", "Zeta"),  tablero("c", "Compras"), tablero("d", "Diseño"),   tablero("e", "Éxito"),
        tablero("f", "ábaco"), tablero("g", "Bodega"),  tablero("h", "Logística")};
    struct Caso {
        const char* nombre;
        QStringList recientes;
        QStringList esperadosRecientes;
        QStringList esperadoResto;
    };
    const Caso casos[] = {
        // B was left: skipped, the rest keep their order.
        {"un reciente ya no existe", {"a", "b", "c", "d"}, {"a", "c", "d"}, {"f", "g", "e", "h"}},
        {"sólo los tres primeros", {"h", "g", "f", "e", "d"}, {"h", "g", "f"}, {"c", "d", "e", "a"}},
        {"sin recientes", {}, {}, {"f", "g", "c", "d", "e", "h", "a"}},
        {"ids repetidos cuentan una vez", {"c", "c", "a"}, {"c", "a"}, {"f", "g", "d", "e", "h"}},
    };
    for (const Caso& c : casos) {
        const TablerosOrdenados r = ordenarTableros(tableros, c.recientes);
        EXPECT_EQ(ids(r.recientes), c.esperadosRecientes) << c.nombre;
        EXPECT_EQ(ids(r.resto), c.esperadoResto) << c.nombre;
    }
}

class Secciones : public ::testing::Test {
protected:
    FilaDelSelector mio{std::nullopt, QStringLiteral("Mi tablero"), 2, std::nullopt};
    std::vector<GroupBoardSummary> tableros = {tablero("1", "Minería", 1), tablero("2", "Logística", 0),
                                               tablero("3", "Admin", 4), tablero("4", "Ventas", 2)};
};

// A search of blanks counts as no search. Ventas is recent, so it is left out of the full list and
// appears once among the visible rows.
TEST_F(Secciones, SinBusquedaFijoRecientesYTodos) {
    const auto s = _secciones(mio, ordenarTableros(tableros, {"4"}), QStringLiteral("   "));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].titulo, QStringLiteral("Fijo"));
    EXPECT_EQ(s[0].icono, IconoDeSeccion::fijo);
    EXPECT_EQ(nombres(s[0].filas), QStringList({"Mi tablero"}));
    EXPECT_EQ(s[1].titulo, QStringLiteral("Recientes"));
    EXPECT_EQ(s[1].icono, IconoDeSeccion::reloj);
    EXPECT_EQ(nombres(s[1].filas), QStringList({"Ventas"}));
    EXPECT_EQ(s[2].titulo, QStringLiteral("Todos los tableros"));
    EXPECT_EQ(s[2].icono, IconoDeSeccion::ninguno);
    EXPECT_EQ(nombres(s[2].filas), QStringList({"Admin", "Logística", "Minería"}));
    EXPECT_EQ(nombres(_visibles(s)), QStringList({"Mi tablero", "Ventas", "Admin", "Logística", "Minería"}));
}

TEST_F(Secciones, SeccionesVaciasNoSeMuestran) {
    // No recent boards and no groups at all: only My board.
    EXPECT_EQ(_secciones(mio, ordenarTableros(tableros, {}), QString()).size(), 2u);
    // The recent id "x" matches no group, so it yields neither a row nor a Recientes heading.
    const auto soloMio = _secciones(mio, ordenarTableros({}, {"x"}), QString());
    ASSERT_EQ(soloMio.size(), 1u);
    EXPECT_EQ(soloMio[0].titulo, QStringLiteral("Fijo"));
    // Every group is recent: no "Todos los tableros".
    const auto todosRecientes = _secciones(mio, ordenarTableros({tablero("1", "Uno")}, {"1"}), QString());
    ASSERT_EQ(todosRecientes.size(), 2u);
    EXPECT_EQ(todosRecientes[1].titulo, QStringLiteral("Recientes"));
}

// The text is trimmed, folded and matched anywhere in the name: "mi" finds "Admin" in its middle.
// The recent ids 4 and 3 put Ventas before Admin in the results for "a".
TEST_F(Secciones, LaBusquedaEsUnaSolaSeccionSinTitulo) {
    const TablerosOrdenados o = ordenarTableros(tableros, {"4", "3"});
    struct Caso {
        const char* busqueda;
        QStringList esperados;
    };
    const Caso casos[] = {
        {"logistica", {"Logística"}},
        {"  LOGÍS ", {"Logística"}},
        // My board first, then the recent rows, then the others.
        {"mi", {"Mi tablero", "Admin", "Minería"}},
        {"a", {"Mi tablero", "Ventas", "Admin", "Logística", "Minería"}},
        {"zzz", {}},
    };
    for (const Caso& c : casos) {
        const auto s = _secciones(mio, o, QString::fromUtf8(c.busqueda));
        // The single section is there even when nothing matches, as with "zzz"; it then has no
        // rows.
        ASSERT_EQ(s.size(), 1u) << c.busqueda;
        EXPECT_TRUE(s[0].titulo.isEmpty()) << c.busqueda;
        EXPECT_EQ(nombres(_visibles(s)), c.esperados) << c.busqueda;
    }
}

// Zero reads the same for My board and for a group. For one's own tasks the row text drops the
// adjective that the title text keeps, "5 tuyas" against "5 tuyas abiertas".
TEST(TextosDeTablero, CuentasEtiquetasYClaves) {
    const std::tuple<int, bool, const char*, const char*> cuentas[] = {
        {0, true, "Sin abiertas", "Sin abiertas"}, {0, false, "Sin abiertas", "Sin abiertas"},
        {1, true, "1 tuya abierta", "1 tuya"},     {1, false, "1 abierta", "1 abierta"},
        {5, true, "5 tuyas abiertas", "5 tuyas"},  {12, false, "12 abiertas", "12 abiertas"},
    };
    for (const auto& [n, mio, titulo, fila] : cuentas) {
        EXPECT_EQ(abiertasDelTablero(n, mio), QString::fromUtf8(titulo)) << n << mio;
        EXPECT_EQ(textoDeAbiertasDeFila(n, mio), QString::fromUtf8(fila)) << n << mio;
    }
    // A row without an id is labelled as My board; a group's label gets the "Tablero de" prefix.
    EXPECT_EQ(etiquetaDeFila({std::nullopt, QStringLiteral("Mi tablero"), 3, std::nullopt}),
              QStringLiteral("Mi tablero, 3 tuyas"));
    EXPECT_EQ(etiquetaDeFila({QStringLiteral("g"), QStringLiteral("Ventas"), 1, std::nullopt}),
              QStringLiteral("Tablero de Ventas, 1 abierta"));
    EXPECT_EQ(claveDeFila(std::nullopt), QStringLiteral("selector-tablero-mio"));
    EXPECT_EQ(claveDeFila(QStringLiteral("g7")), QStringLiteral("selector-tablero-g7"));
}

// Expected values are left, top, width and greatest height. An anchor at 900, 20 of height 40
// gives top 20 + 40 + 4 = 64, and left is held at 1000 - 380 - 8 = 612. Height is what remains
// below the top less 16, kept between 200 and 520: 300 - 36 - 16 = 248, while 300 - 244 - 16 = 40
// is raised to 200. A 360 window narrows the panel to 360 - 16 = 344.
TEST(GeometriaDelDesplegable, BajoElAnclaOCentradoYConAltoMinimo) {
    struct Caso {
        const char* nombre;
        QSizeF ventana;
        std::optional<QRectF> ancla;
        GeometriaDelDesplegable esperada;
    };
    const Caso casos[] = {
        {"ancla cerca del borde derecho", {1000, 800}, QRectF(900, 20, 200, 40), {612, 64, 380, 520}},
        {"ancla a la izquierda del margen", {1000, 800}, QRectF(2, 10, 100, 30), {8, 44, 380, 520}},
        {"sin ancla: centrado al 12 %", {1000, 800}, std::nullopt, {310, 96, 380, 520}},
        {"ventana baja: al menos 200", {1000, 300}, std::nullopt, {310, 36, 380, 248}},
        {"ancla muy abajo: al menos 200", {1000, 300}, QRectF(100, 200, 100, 40), {100, 244, 380, 200}},
        {"ventana alta: a lo sumo 520", {1600, 1200}, QRectF(50, 10, 100, 40), {50, 54, 380, 520}},
        {"ventana angosta", {360, 800}, QRectF(100, 0, 50, 40), {8, 44, 344, 520}},
    };
    for (const Caso& c : casos) EXPECT_EQ(geometriaDelDesplegable(c.ventana, c.ancla), c.esperada) << c.nombre;
    EXPECT_DOUBLE_EQ(geometriaDelDesplegable({1000, 300}, std::nullopt).altoMaximo, 248);
    // Top is 24, so 200 - 24 - 16 = 160 would remain and the minimum of 200 applies.
    EXPECT_DOUBLE_EQ(geometriaDelDesplegable({1000, 200}, std::nullopt).altoMaximo, 200);
}

// With no rows the highlight stays at 0 and there is nothing to choose. A highlight left beyond a
// shortened list falls back to the last row, so 5 of 3 rows gives 2.
TEST(Resaltado, SeAcotaSinDarLaVuelta) {
    const std::tuple<int, int, int, int> moves[] = {
        // highlight, step, rows, expected
        {0, 1, 3, 1}, {2, 1, 3, 2}, {0, -1, 3, 0}, {1, -1, 3, 0}, {0, 1, 1, 0}, {0, 1, 0, 0},
    };
    for (const auto& [r, paso, n, esperado] : moves) EXPECT_EQ(moverResaltado(r, paso, n), esperado) << r << paso << n;
    EXPECT_EQ(filaParaElegir(0, 0), std::nullopt);
    EXPECT_EQ(filaParaElegir(5, 3), 2);
    EXPECT_EQ(filaParaElegir(1, 3), 1);
}

// The large icon starts at exactly 20, and a missing size counts as large. The shortcut is named
// only when the flag is true, and a detail goes on a second line.
TEST(TituloDeTablero, IconoYAyuda) {
    EXPECT_EQ(ladoDelIconoDelTitulo(std::nullopt), 28);
    EXPECT_EQ(ladoDelIconoDelTitulo(20), 28);
    EXPECT_EQ(ladoDelIconoDelTitulo(19.5), 24);
    EXPECT_EQ(ladoDelIconoDelTitulo(17), 24);
    EXPECT_EQ(ayudaDelTitulo(true, std::nullopt), QStringLiteral("Cambiar de tablero (Ctrl K)"));
    EXPECT_EQ(ayudaDelTitulo(false, QStringLiteral("3 abiertas")), QStringLiteral("Cambiar de tablero\n3 abiertas"));
}

}  // namespace
}  // namespace tolvan
