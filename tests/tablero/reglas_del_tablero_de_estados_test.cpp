// The board of states' rules as tables: column widths fixed and panoramic, a state alone
// when its only column bears its name, the header texts for assistive tools, and the column
// header's name cut with an ellipsis to its width.

#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace tolvan::test {
namespace {

// With the panoramic flag off the width stays at 236 whatever the space or the count. With it on,
// the space left is shared equally and raised to at least 160, and zero columns gives that floor
// rather than a division by zero.
TEST(ReglasDelTableroDeEstados, ColumnWidthsFixedAndPanoramic) {
    struct Caso {
        bool panoramico;
        double disponible;
        int columnas;
        double ancho;
    };
    // The panoramic widths follow (available - 32 - 16 - 8 for each gap between columns) /
    // columns. With 7 columns in 2000 that is (2000 - 32 - 16 - 48) / 7, about 272; with 12 in
    // 1400 it would be 105.33, under the floor.
    const std::vector<Caso> casos = {
        {false, 1400, 5, 236},
        {true, 1400, 5, 264},   // (1400 - 32 - (16 + 32)) / 5
        {true, 1400, 12, 160},  // 105.33 raised to the floor
        {true, 1400, 0, 160},
        {true, 1000, 3, 312},  // (1000 - 32 - 32) / 3
        {true, 2000, 7, (2000 - 32 - (32 + 32)) / 7.0},
    };
    for (const auto& c : casos)
        EXPECT_NEAR(anchoDeColumnaDeEstados(c.panoramico, c.disponible, 16, c.columnas), c.ancho, 1e-9)
            << c.panoramico << " " << c.disponible << " " << c.columnas;
}

TEST(ReglasDelTableroDeEstados, AStateIsAloneWhenItsOnlyColumnBearsItsName) {
    // Builds columns that differ only in id and name. The state of each is left unset, as
    // estadoSolo is given the state to compare with.
    auto columnas = [](std::initializer_list<const char*> nombres) {
        TableroPorEstado::Columnas r;
        int i = 0;
        for (const char* n : nombres) {
            ColumnaDeEstado c;
            c.id = QStringLiteral("c%1").arg(i++);
            // The names hold accented letters in UTF-8, so they are decoded as such; read as
            // Latin-1, "É" would become two characters and the comparison would fail.
            c.nombre = QString::fromUtf8(n);
            r.push_back(c);
        }
        return r;
    };
    EXPECT_TRUE(estadoSolo(columnas({"Pendiente"}), TaskWorkflow::pending));
    // Outer spaces, letter case and, in the next row, accents are ignored when the name is
    // compared with the state's.
    EXPECT_TRUE(estadoSolo(columnas({"  pendiente "}), TaskWorkflow::pending));
    EXPECT_TRUE(estadoSolo(columnas({"PENDIÉNTE"}), TaskWorkflow::pending));
    EXPECT_FALSE(estadoSolo(columnas({"Pendiente"}), TaskWorkflow::active));
    EXPECT_FALSE(estadoSolo(columnas({"Revisión"}), TaskWorkflow::pending));
    // A second column is enough to say no, even though the first still bears the state's name.
    EXPECT_FALSE(estadoSolo(columnas({"Pendiente", "Revisión"}), TaskWorkflow::pending));
}

TEST(ReglasDelTableroDeEstados, HeaderTextsForAssistiveTools) {
    // The counts are tasks first, then columns, and each noun agrees with its own number: 1 gives
    // the singular, 0 and 3 the plural.
    EXPECT_EQ(etiquetaDelCorchete(TaskWorkflow::pending, 1, 1), QStringLiteral("Pendiente, 1 tarea, 1 columna"));
    EXPECT_EQ(etiquetaDelCorchete(TaskWorkflow::completed, 0, 3), QStringLiteral("Realizada, 0 tareas, 3 columnas"));
    ColumnaDeEstado revision;
    revision.id = QStringLiteral("c1");
    revision.nombre = QStringLiteral("Revisión");
    revision.estado = TaskWorkflow::active;
    // The entry mark is added at the end only when the last argument is true; the state's own name
    // follows the column's.
    EXPECT_EQ(etiquetaDeCabeceraDeColumna(revision, 2, true), QStringLiteral("Revisión, Activa, 2 tareas, entrada"));
    EXPECT_EQ(etiquetaDeCabeceraDeColumna(revision, 1, false), QStringLiteral("Revisión, Activa, 1 tarea"));
    // Completed has a sentence of its own, while pending names its state.
    EXPECT_EQ(ayudaDeEntrada(TaskWorkflow::completed), QStringLiteral("Entrada: acá caen las tareas que se completan"));
    EXPECT_EQ(ayudaDeEntrada(TaskWorkflow::pending),
              QStringLiteral("Entrada de Pendiente: acá caen las tareas que llegan a este estado"));
}

// The header's name is cut with an ellipsis at the width the header leaves it, with the whole
// name as tooltip, and shows whole again once there is room.
TEST(ReglasDelTableroDeEstados, TheHeadersNameIsCutWithAnEllipsisToItsWidth) {
    struct Caso {
        const char* nombre;
        int ancho;
        bool cortado;
    };
    // The same long name is tried at 180 and at 600, so the width alone decides the cut; "Hoy" at
    // 180 shows that a narrow header does not cut a name that fits.
    const Caso casos[] = {{"Esperando respuesta del cliente", 180, true},
                          {"Esperando respuesta del cliente", 600, false},
                          {"Hoy", 180, false}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ancho);
        QWidget ventana;
        // The window is the parent and destroys the header at the end of each round.
        auto* cabecera = new CabeceraDeColumnaDeEstado(QStringLiteral("board"), QStringLiteral("c1"), &ventana);
        ColumnaDeEstado columna;
        columna.id = QStringLiteral("c1");
        columna.nombre = QString::fromUtf8(caso.nombre);
        columna.estado = TaskWorkflow::pending;
        cabecera->mostrar(columna, 12, false, true);
        cabecera->setGeometry(0, 0, caso.ancho, 40);
        ventana.resize(caso.ancho, 40);
        ventana.show();
        // The label's width is known only once the layout has run, so the events are handled
        // before anything is measured.
        QCoreApplication::processEvents();
        const QLabel* nombre = cabecera->nombre();
        EXPECT_LE(nombre->fontMetrics().horizontalAdvance(nombre->text()), nombre->contentsRect().width())
            << nombre->text().toStdString();
        EXPECT_EQ(nombre->text().endsWith(QChar(0x2026)), caso.cortado) << nombre->text().toStdString();
        EXPECT_EQ(nombre->text() == columna.nombre, !caso.cortado);
        // The tooltip exists only while the name is cut; a name shown whole leaves it empty.
        EXPECT_EQ(nombre->toolTip(), caso.cortado ? columna.nombre : QString());
        if (caso.cortado) {
            // Given room, the whole name again.
            cabecera->setGeometry(0, 0, 600, 40);
            QCoreApplication::processEvents();
            EXPECT_EQ(nombre->text(), columna.nombre);
            EXPECT_TRUE(nombre->toolTip().isEmpty());
        }
    }
}

}  // namespace
}  // namespace tolvan::test
