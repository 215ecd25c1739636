// The sliding board's pages and the desktop board's columns.

#include "features/workspace/presentation/viewmodels/mi_tablero/medidas_de_mi_tablero.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

TEST(MedidasDeMiTablero, PagesPeekOnPhonesAndStay340WideOnWiderWindows) {
    struct Caso {
        double ancho;
        double fraccion;
    };
    for (const Caso& c : {Caso{360, 0.86}, Caso{800, 0.425}, Caso{1133.4, 0.3}, Caso{1600, 0.3}, Caso{300, 0.86}}) {
        EXPECT_NEAR(fraccionDePagina(c.ancho), c.fraccion, 1e-3) << c.ancho;
    }
    EXPECT_NEAR(fraccionDePagina(360) * 360, 309.6, 1e-9);
    // Resizing from 360 to 800 makes a new controller; a pixel more does not.
    EXPECT_FALSE(mismaFraccion(fraccionDePagina(360), fraccionDePagina(800)));
    EXPECT_TRUE(mismaFraccion(fraccionDePagina(1300), fraccionDePagina(1400)));
}

TEST(MedidasDeMiTablero, PagesCountTheColumnsAndTheNewColumnPage) {
    FotoDeSecciones sinTablero;
    OrdenMiTablero orden(nullptr);
    const auto tres = _columnasDeMiTablero(sinTablero, orden);
    EXPECT_EQ(paginasDelDeslizable(int(tres.size()), false), 3);

    FotoDeSecciones conDos;
    conDos.columnas = std::vector<ColumnaPropia>{{"a", "A", "#45ACF7"}, {"b", "B", "#F79045"}};
    const auto cinco = _columnasDeMiTablero(conDos, orden);
    const int paginas = paginasDelDeslizable(int(cinco.size()), true);
    EXPECT_EQ(paginas, 6);
    // The published state: the column's, pending on own columns and the new-column page.
    EXPECT_EQ(estadoDePagina(cinco, 1), TaskWorkflow::active);
    EXPECT_EQ(estadoDePagina(cinco, 2), TaskWorkflow::completed);
    EXPECT_EQ(estadoDePagina(cinco, 3), TaskWorkflow::pending);
    EXPECT_EQ(estadoDePagina(cinco, 5), TaskWorkflow::pending);

    // The last own column deleted while its page was shown: the new last page.
    FotoDeSecciones sinPropias;
    sinPropias.columnas = std::vector<ColumnaPropia>{};
    const int quedan = paginasDelDeslizable(int(_columnasDeMiTablero(sinPropias, orden).size()), true);
    EXPECT_EQ(quedan, 4);
    EXPECT_EQ(paginaAcotada(4, quedan), 3);
    EXPECT_EQ(paginaAcotada(2, quedan), 2);
    EXPECT_EQ(paginaAcotada(5, 0), 0);
}

TEST(MedidasDeMiTablero, DesktopColumnsShareTheWidthDownToTheirMinimum) {
    struct Caso {
        double ancho;
        double margen;
        int columnas;
        bool panoramico;
        double esperado;
    };
    const Caso casos[] = {
        {1400, 24, 5, false, 257.6},  // three states and two own columns
        {1400, 24, 9, false, 240},    // six own columns: 136 computed, the board scrolls
        {1400, 12, 9, true, 160},     // panoramic: (1400 - 24 - 128) / 9 = 138.7
        {1400, 12, 6, true, (1400 - 24 - 80) / 6.0},
        {600, 24, 3, false, 240},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(anchoDeColumnaDeEscritorio(c.ancho, c.margen, c.columnas, c.panoramico), c.esperado, 1e-9)
            << c.ancho << " " << c.columnas;
}

}  // namespace
}  // namespace tolvan
