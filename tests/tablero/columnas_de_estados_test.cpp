// The column menu and the column dialogs of a board of states, without a server: the menu's
// entries for a base, first, middle, last and only column; the texts of a pass and a delete;
// the default destination of a delete; the entry notice after a move; where a dragged column
// would land, how tall its piece may be and the order a state shows; a task's location line
// and its three steps; and the dialogs
// offscreen (a new column keeps its dialog open without a name, the rename answers what was
// typed, the delete answers no destination when the default one was kept).

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/chips_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columnas_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/estado_y_columna.h"
#include "features/workspace/presentation/widgets/tableros/pieza_de_columna.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tolvan::test {
namespace {

// Builds a column that belongs to a state without being its base. Fields not set here keep their
// defaults, and the fixed column of each state comes from ColumnaDeEstado::baseDe instead. The
// strings are read as UTF-8, so a name with accents works too.
ColumnaDeEstado columna(const char* id, const char* nombre, TaskWorkflow estado) {
    ColumnaDeEstado c;
    c.id = QString::fromUtf8(id);
    c.nombre = QString::fromUtf8(nombre);
    c.estado = estado;
    return c;
}

// Pendiente: its base, "Bloqueadas" (p1) and "Esperando" (p2); Activa: only its base;
// Realizada: its base and "Archivada" (c1).
TableroPorEstado tableroDePrueba() {
    // The order inside each list is the order on the board, from left to right, and the tests
    // below lean on it: base:pending has nothing to its left, p1 has a neighbour on both sides and
    // p2 has nothing to its right. Reordering or adding columns here changes the expected menus,
    // default destinations and notices.
    TableroPorEstado::PorEstado por;
    por[TaskWorkflow::pending] = {ColumnaDeEstado::baseDe(TaskWorkflow::pending),
                                  columna("p1", "Bloqueadas", TaskWorkflow::pending),
                                  columna("p2", "Esperando", TaskWorkflow::pending)};
    por[TaskWorkflow::active] = {ColumnaDeEstado::baseDe(TaskWorkflow::active)};
    por[TaskWorkflow::completed] = {ColumnaDeEstado::baseDe(TaskWorkflow::completed),
                                    columna("c1", "Archivada", TaskWorkflow::completed)};
    // The board takes the lists keyed by state, so a state left out of the map would have no
    // columns here; the three states are filled in on purpose, one of them with its base alone.
    return TableroPorEstado(por);
}

// The menu as one line: each entry's action name, "+" when enabled and "-" when not; "|"
// a divider and "motivo" the reason line.
QString menuEnUnaLinea(const std::vector<EntradaDeMenuDeColumna>& entradas) {
    // Flattening the entries lets one string comparison cover their order, their enabled state and
    // the place of the dividers. An enabled rename followed by a disabled move left reads
    // "renombrar+ izquierda-".
    QStringList r;
    for (const auto& e : entradas) {
        switch (e.tipo) {
            case EntradaDeMenuDeColumna::Tipo::divisor:
                r.push_back(QStringLiteral("|"));
                break;
            case EntradaDeMenuDeColumna::Tipo::motivo:
                r.push_back(QStringLiteral("motivo"));
                break;
            case EntradaDeMenuDeColumna::Tipo::accion:
                // The action is dereferenced in this case alone; a divider or a reason line is
                // written without looking at its action.
                r.push_back(nombreDeAccionDeColumna(*e.accion) +
                            (e.habilitada ? QStringLiteral("+") : QStringLiteral("-")));
                break;
        }
    }
    return r.join(QLatin1Char(' '));
}

// Each column is looked up by id, its menu is built and then compared in the one-line form. The
// pass entries name the two states the column is not in, so p1 offers Activa and Realizada while
// c1 offers Pendiente and Activa.
TEST(MenuDeColumnaPorEstado, EntriesAndTheirStatesByPlaceAndBase) {
    const TableroPorEstado tablero = tableroDePrueba();
    const struct {
        const char* id;
        const char* menu;
    } casos[] = {
        // A base column: only the moves its place allows, and the reason line.
        {"base:pending", "renombrar- izquierda- derecha+ | pasarActiva- pasarRealizada- | borrar- motivo"},
        {"p1", "renombrar+ izquierda+ derecha+ | pasarActiva+ pasarRealizada+ | borrar+"},
        {"p2", "renombrar+ izquierda+ derecha- | pasarActiva+ pasarRealizada+ | borrar+"},
        // A state's only column moves nowhere.
        {"base:active", "renombrar- izquierda- derecha- | pasarPendiente- pasarRealizada- | borrar- motivo"},
        {"c1", "renombrar+ izquierda+ derecha- | pasarPendiente+ pasarActiva+ | borrar+"},
    };
    for (const auto& caso : casos) {
        const ColumnaDeEstado* col = tablero.columna(QString::fromLatin1(caso.id));
        // Stops the test on an unknown id, because the next line dereferences the pointer.
        ASSERT_NE(col, nullptr) << caso.id;
        EXPECT_EQ(menuEnUnaLinea(opcionesDeColumna(tablero, *col)), QString::fromUtf8(caso.menu)) << caso.id;
    }
    const auto menu = opcionesDeColumna(tablero, *tablero.columna(QStringLiteral("base:pending")));
    // Collects key=text pairs of the action entries, leaving out dividers and the reason line. The
    // keys matter beyond this test: the dialog tests find a menu row by the same key, such as
    // menu-columna-derecha.
    QStringList textos;
    for (const auto& e : menu)
        if (e.tipo == EntradaDeMenuDeColumna::Tipo::accion) textos.push_back(e.clave + QStringLiteral("=") + e.texto);
    EXPECT_EQ(textos, (QStringList{"menu-columna-renombrar=Renombrar", "menu-columna-izquierda=Mover a la izquierda",
                                   "menu-columna-derecha=Mover a la derecha", "menu-columna-pasarActiva=Pasar a Activa",
                                   "menu-columna-pasarRealizada=Pasar a Realizada", "menu-columna-borrar=Borrar"}));
    // Index 7 is the delete entry: three actions (0 to 2), a divider (3), two passes (4 and 5), a
    // divider (6), then delete. An entry inserted before it shifts this index. The reason line
    // follows it and is reached with back().
    EXPECT_TRUE(menu[7].peligro);
    EXPECT_EQ(menu.back().texto, QStringLiteral("Es la columna de base de Pendiente: no se renombra, no se borra y no "
                                                "se pasa a otro estado. Cada estado tiene siempre al menos una."));
    // A column that is not a base has no reason to give, which is why the menu of p1 ends at the
    // delete entry.
    EXPECT_EQ(motivoColumnaFija(*tablero.columna(QStringLiteral("p1"))), std::nullopt);
    // This text is the action's name with its type in front, not the label a menu row shows, which
    // for the same action is "Pasar a Realizada".
    EXPECT_EQ(textoDeAccionDeColumna(AccionDeColumna::pasarRealizada),
              QStringLiteral("AccionDeColumna.pasarRealizada"));
}

// Three counts cover the wording: zero takes the plural in the question but has no description
// afterwards and a destination text that asks nothing; one takes the singular ("va"); three takes
// the plural ("van").
TEST(MenuDeColumnaPorEstado, PassAndDeleteTextsByTaskCount) {
    const struct {
        int tareas;
        const char* pregunta;
        const char* descripcion;  // nullptr: none
        const char* destino;
    } casos[] = {
        {0, "Sus 0 tareas pasan a Realizada para todos.", nullptr, "No tiene tareas."},
        {1, "Su tarea pasa a Realizada para todos.", "Su tarea quedó Realizada.", "Tiene 1 tarea. ¿A qué columna va?"},
        {3, "Sus 3 tareas pasan a Realizada para todos.", "Sus 3 tareas quedaron Realizada.",
         "Tiene 3 tareas. ¿A qué columna van?"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(textoDePasarColumna(c.tareas, TaskWorkflow::completed), QString::fromUtf8(c.pregunta)) << c.tareas;
        // A null pointer has to become nullopt. Passing it through QString::fromUtf8 would give an
        // optional that holds a null string, which does not compare equal to nullopt.
        const std::optional<QString> descripcion =
            c.descripcion ? std::optional<QString>(QString::fromUtf8(c.descripcion)) : std::nullopt;
        EXPECT_EQ(descripcionDeColumnaPasada(c.tareas, TaskWorkflow::completed), descripcion) << c.tareas;
        EXPECT_EQ(preguntaDeDestino(c.tareas), QString::fromUtf8(c.destino)) << c.tareas;
    }
    EXPECT_EQ(tituloDePasarColumna(QStringLiteral("Bloqueadas"), TaskWorkflow::active),
              QStringLiteral("¿Pasar «Bloqueadas» a Activa?"));
    EXPECT_EQ(avisoDeColumnaPasada(QStringLiteral("X"), TaskWorkflow::completed),
              QStringLiteral("«X» pasó a Realizada"));
    EXPECT_EQ(lineaDeColumnaNueva(TaskWorkflow::pending),
              QStringLiteral("Las tareas que pongas en esta columna quedan Pendiente para todos."));
}

TEST(MenuDeColumnaPorEstado, DefaultDestinationAndTheWarningOfAnotherState) {
    const TableroPorEstado tablero = tableroDePrueba();
    // Copies the column out of the board without checking the pointer, so an id used with it must
    // exist in tableroDePrueba.
    auto col = [&](const char* id) { return *tablero.columna(QString::fromLatin1(id)); };
    // The entry's tasks go to the next column; another column's to the entry.
    EXPECT_EQ(destinoPorDefecto(tablero, col("base:pending")), QStringLiteral("p1"));
    // p2 is last in its state, yet its default is the first column and not its neighbour p1: a
    // column that is not the entry sends its tasks to the entry.
    EXPECT_EQ(destinoPorDefecto(tablero, col("p2")), QStringLiteral("base:pending"));
    // A state with a single column has no other column of its own to offer, so there is no
    // default, even though other states do have columns.
    EXPECT_EQ(destinoPorDefecto(tablero, col("base:active")), std::nullopt);
    // The warning compares the states of the two columns. From p1 to base:active the tasks go from
    // Pendiente to Activa and the text says so; p2 shares the state of p1, and with no destination
    // there is nothing to compare, so both answer nullopt.
    EXPECT_EQ(advertenciaDeDestino(tablero, col("p1"), QStringLiteral("base:active")),
              QStringLiteral("Esas tareas pasan a Activa para todos."));
    EXPECT_EQ(advertenciaDeDestino(tablero, col("p1"), QStringLiteral("p2")), std::nullopt);
    EXPECT_EQ(advertenciaDeDestino(tablero, col("p1"), std::nullopt), std::nullopt);
}

// A step swaps the column with its neighbour on that side. The first cannot go further left nor
// the last further right, and an id that is not in the list changes nothing; in those cases the
// same order comes back, not an error.
TEST(MenuDeColumnaPorEstado, OrderAfterAStep) {
    const QStringList ids{"a", "b", "c"};
    EXPECT_EQ(ordenTrasMover(ids, "b", -1), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(ordenTrasMover(ids, "b", 1), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(ordenTrasMover(ids, "a", -1), ids);
    EXPECT_EQ(ordenTrasMover(ids, "c", 1), ids);
    EXPECT_EQ(ordenTrasMover(ids, "z", 1), ids);
}

TEST(ArrastreDeColumnaPorEstado, TargetSlotAndTheNoticeFromThePiecesCentre) {
    // A group at x 100 of three columns 236 wide: 3 × 236 + 2 × 8 = 724 wide. The pointer
    // holds the piece 50 px right of its left edge.
    const double gx = 100, gw = 724, w = 236, agarre = 50;
    // Works backwards from the piece's centre to the pointer position that puts it there. For a
    // centre at 250 the left edge is at 100 + 250 - 118 = 232, and the pointer, held 50 px in, is
    // at 282.
    auto puntero = [&](double centro) { return gx + centro - w / 2 + agarre; };
    // The slot follows from the centre plus half a gap, divided by the 244 px pitch: 239 gives 243
    // / 244, slot 0, and 600 gives 604 / 244, slot 2. Results beyond the ends are kept within 0 to
    // 2, so 740, whose quotient is just over 3, still answers 2. The piece counts as outside once
    // its centre is more than 16 px past either edge: -16 and 740 are in, -17 and 741 are out.
    const struct {
        double centro;  // of the piece, from the group's left
        int destino;
        bool fuera;
    } casos[] = {
        {118, 0, false}, {239, 0, false}, {250, 1, false},  // floor(254 / 244) = 1
        {600, 2, false}, {-16, 0, false}, {-17, 0, true},  {740, 2, false}, {741, 2, true},
    };
    for (const auto& c : casos) {
        const UbicacionDePieza u = ubicarPieza(puntero(c.centro), agarre, gx, gw, w, 3);
        EXPECT_EQ(u.destino, c.destino) << c.centro;
        EXPECT_EQ(u.fuera, c.fuera) << c.centro;
    }
    // The piece sticks out of its group by 35 % on the left and 65 % on the right at most.
    EXPECT_DOUBLE_EQ(ubicarPieza(puntero(-900), agarre, gx, gw, w, 3).x, gx - 0.35 * w);
    // At the right limit the left edge stops at 100 + 724 - 153.4 = 670.6, and at the left limit
    // at 100 - 82.6 = 17.4, however far the pointer goes. Between the limits the piece simply
    // follows the pointer.
    EXPECT_DOUBLE_EQ(ubicarPieza(puntero(2000), agarre, gx, gw, w, 3).x, gx + gw - 0.65 * w);
    EXPECT_DOUBLE_EQ(ubicarPieza(puntero(250), agarre, gx, gw, w, 3).x, gx + 250 - w / 2);
    EXPECT_EQ(avisoDePiezaFuera(TaskWorkflow::active),
              QStringLiteral("Se ordena dentro de Activa. Para pasarla a otro estado: ⋮ › Pasar a…"));
}

// The first number is kept while it fits in 60 % of the second, and the result does not drop below
// 160.
TEST(ArrastreDeColumnaPorEstado, PieceHeightLimits) {
    EXPECT_EQ(altoMaximoDePieza(300, 1000), 300);  // shown whole
    EXPECT_EQ(altoMaximoDePieza(800, 1000), 600);  // clipped
    EXPECT_EQ(altoMaximoDePieza(100, 1000), 160);
    // Here the minimum wins over the clipping: 60 % of 200 is 120, which is raised to 160.
    EXPECT_EQ(altoMaximoDePieza(200, 200), 160);
}

// The pending order replaces the board's when it holds exactly the same columns. The drag is then
// applied on top: the dragged id is taken out and put back at the target slot, which is kept
// within the list. Dragging "a" to 9 leaves {b, c}, and "a" goes in at 2.
TEST(ArrastreDeColumnaPorEstado, OrderShownWithAPendingOrderAndADrag) {
    const QStringList tablero{"a", "b", "c"};
    const QStringList pendiente{"c", "a", "b"};
    // These two orders must be refused. Using the short one would make column "b" vanish from the
    // screen, and the other has the right length but swaps "b" for an id the state lacks, so
    // comparing lengths is not enough.
    const QStringList otraCantidad{"c", "a"};
    const QStringList ajeno{"c", "a", "z"};
    const struct {
        const char* que;
        const QStringList* pendiente;
        const char* arrastrada;
        int destino;
        QStringList orden;
    } casos[] = {
        {"the board's", nullptr, "", -1, tablero},
        {"the order being saved", &pendiente, "", -1, pendiente},
        {"a pending order of another length is ignored", &otraCantidad, "", -1, tablero},
        {"a pending order naming another column is ignored", &ajeno, "", -1, tablero},
        {"dragged to the front", nullptr, "c", 0, {"c", "a", "b"}},
        {"dragged past the end is kept at the end", nullptr, "a", 9, {"b", "c", "a"}},
        {"dragged over the pending order", &pendiente, "b", 0, {"b", "c", "a"}},
        {"a dragged column the state lacks", nullptr, "z", 0, tablero},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ordenMostrado(tablero, c.pendiente, QString::fromLatin1(c.arrastrada), c.destino), c.orden) << c.que;
}

// Builds a task's location. The state is passed apart from the column because a task may have a
// state and no column, and a deleted one still carries both.
UbicacionDeTarea ubicacion(TaskWorkflow estado, std::optional<ColumnaDeTarea> columna, bool eliminada = false) {
    UbicacionDeTarea u;
    u.estado = estado;
    u.columna = std::move(columna);
    u.eliminada = eliminada;
    return u;
}

TEST(UbicacionEnPantalla, StateAndColumnLineInItsColours) {
    // A bare widget to ask for the theme's colours; the expected values come from that palette, so
    // a change of palette does not require new numbers here.
    QWidget tema;
    const TolvanColors c = TolvanColorsX::colors(&tema);
    const ColumnaDeTarea revision{QStringLiteral("c1"), QStringLiteral("Revisión"), TaskWorkflow::active, false,
                                  QStringLiteral("Equipo Producto")};
    const ColumnaDeTarea base{QStringLiteral("base:pending"), QStringLiteral("Pendiente"), TaskWorkflow::pending, true,
                              std::nullopt};
    // The base column shows no column text even when the board is asked for, since its name would
    // repeat the state. A deleted task drops its column too, though one is set, and takes the
    // danger colour in place of its state's.
    const struct {
        const char* que;
        UbicacionDeTarea u;
        bool conTablero;
        const char* estado;
        const char* columna;  // nullptr: no column text
        QColor color;
    } casos[] = {
        {"a column of its own", ubicacion(TaskWorkflow::active, revision), false, "Activa", "Revisión",
         c.legible(c.azul, c.superficie, 4.5)},
        {"with its board", ubicacion(TaskWorkflow::active, revision), true, "Activa", "Revisión · Equipo Producto",
         c.legible(c.azul, c.superficie, 4.5)},
        {"its state's base column", ubicacion(TaskWorkflow::pending, base), true, "Pendiente", nullptr,
         c.legible(c.naranja, c.superficie, 4.5)},
        {"deleted", ubicacion(TaskWorkflow::active, revision, true), true, "Eliminada", nullptr, c.peligro},
    };
    for (const auto& caso : casos) {
        // The compact and the full layout must agree on texts, colour and accessible name, so each
        // case runs through both.
        for (bool compacta : {true, false}) {
            EstadoYColumna linea({caso.u, caso.conTablero, compacta, c.superficie});
            EXPECT_EQ(linea.estado()->text(), QString::fromUtf8(caso.estado)) << caso.que;
            EXPECT_EQ(linea.color(), caso.color) << caso.que;
            EXPECT_EQ(linea.accessibleName(), caso.u.descripcion()) << caso.que;
            // A null expectation means the label must not exist at all, not that it is empty; the
            // checks after this one would dereference it.
            if (!caso.columna) {
                EXPECT_EQ(linea.columna(), nullptr) << caso.que;
                continue;
            }
            ASSERT_NE(linea.columna(), nullptr) << caso.que;
            EXPECT_EQ(linea.columna()->text(), QString::fromUtf8(caso.columna)) << caso.que;
        }
    }
}

// Shown in a window: with room every text of the line is as wide as its words (the state
// names once took no width at all and only the icons showed); squeezed, the line shrinks
// to its box instead of pushing it wider.
TEST(UbicacionEnPantalla, TheTextsShowWholeWithRoomAndShrinkWithout) {
    // A long column name together with a board name makes the line wide enough for shrinking to
    // matter.
    const ColumnaDeTarea revision{QStringLiteral("c1"), QStringLiteral("Esperando respuesta del cliente"),
                                  TaskWorkflow::active, false, QStringLiteral("Equipo Producto")};
    const UbicacionDeTarea u = ubicacion(TaskWorkflow::active, revision);
    // Checks that each label with words is visible and at least as wide as its text measures in
    // its own font. Labels without text are passed over, and the final count of two keeps the
    // check from passing on a line that shows no words.
    auto enteros = [](QWidget& w, const char* que) {
        const auto textos = w.findChildren<QLabel*>();
        int conTexto = 0;
        for (QLabel* l : textos) {
            if (l->text().isEmpty()) continue;
            ++conTexto;
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                << que << ": " << l->text().toStdString();
            EXPECT_TRUE(l->isVisible()) << que;
        }
        EXPECT_GE(conTexto, 2) << que;
    };
    const struct {
        const char* que;
        // A function instead of a ready widget, because each line has to be created as a child of
        // the window it is shown in. The window then owns it and deletes it at the end of its turn
        // of the loop.
        std::function<QWidget*(QWidget*)> hacer;
    } casos[] = {
        {"the three steps", [&](QWidget* p) { return new LineaDeEstados(u, true, p); }},
        {"state and column, compact",
         [&](QWidget* p) {
             return new EstadoYColumna({u, true, true, std::nullopt}, p);
         }},
        {"state and column",
         [&](QWidget* p) {
             return new EstadoYColumna({u, true, false, std::nullopt}, p);
         }},
    };
    for (const auto& caso : casos) {
        QWidget ventana;
        auto* v = new QVBoxLayout(&ventana);
        QWidget* linea = caso.hacer(&ventana);
        v->addWidget(linea);
        ventana.resize(900, 120);
        ventana.show();
        // Label widths mean something once the layout has run, so the window must be on screen
        // before they are measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
        enteros(*linea, caso.que);
        // The minimum hint is what lets a layout squeeze the line. If it grew with the text, this
        // long column name would push a narrow card wider.
        EXPECT_LE(linea->minimumSizeHint().width(), 160) << caso.que;
    }
}

TEST(UbicacionEnPantalla, TheThreeStepsMarkTheCurrentAndThePassedOnes) {
    const ColumnaDeTarea revision{QStringLiteral("c1"), QStringLiteral("Revisión"), TaskWorkflow::completed, false,
                                  std::nullopt};
    const struct {
        const char* que;
        UbicacionDeTarea u;
        const char* pasos;  // per state: "a" current, "p" passed, "-" neither
    } casos[] = {
        {"Realizada", ubicacion(TaskWorkflow::completed, revision), "ppa"},
        {"Activa", ubicacion(TaskWorkflow::active, std::nullopt), "pa-"},
        {"Pendiente", ubicacion(TaskWorkflow::pending, std::nullopt), "a--"},
        {"deleted", ubicacion(TaskWorkflow::active, revision, true), "---"},
    };
    for (const auto& caso : casos) {
        LineaDeEstados linea(caso.u, false);
        QString pasos;
        // Walks the states in their order, Pendiente, Activa, Realizada, and gives the current
        // mark precedence over the passed one. A completed task reads "ppa" and an active one
        // "pa-"; a deleted task marks none, even though its state is still set.
        for (TaskWorkflow e : TaskWorkflow::values())
            pasos += linea.actual(e) ? QLatin1Char('a') : linea.pasado(e) ? QLatin1Char('p') : QLatin1Char('-');
        EXPECT_EQ(pasos, QString::fromLatin1(caso.pasos)) << caso.que;
    }
    // The current step names its column; a tap on the line asks to change the state.
    LineaDeEstados linea(ubicacion(TaskWorkflow::completed, revision), true);
    // The column label is searched inside the node of one state, so this also proves that it hangs
    // from the current step; the same search under the Activa step must find nothing.
    auto* columna = linea.nodo(TaskWorkflow::completed)->findChild<QLabel*>(QStringLiteral("linea-columna"));
    ASSERT_NE(columna, nullptr);
    EXPECT_EQ(columna->text(), QStringLiteral("Revisión"));
    EXPECT_EQ(linea.nodo(TaskWorkflow::active)->findChild<QLabel*>(QStringLiteral("linea-columna")), nullptr);
    EXPECT_EQ(linea.accessibleName(), QStringLiteral("Estado: Realizada, columna Revisión. Cambiar"));
    // The line is never shown and no layout sizes it, so it gets a known size that contains the
    // click at (200, 20).
    linea.resize(400, 44);
    QSignalSpy toques(&linea, &LineaDeEstados::alTocar);
    QTest::mouseClick(&linea, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_EQ(toques.count(), 1);
    // Built without the change action, the line must ignore the same click, and its accessible
    // name loses the closing "Cambiar".
    LineaDeEstados quieta(ubicacion(TaskWorkflow::active, std::nullopt), false);
    QSignalSpy ninguno(&quieta, &LineaDeEstados::alTocar);
    quieta.resize(400, 44);
    QTest::mouseClick(&quieta, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_EQ(ninguno.count(), 0);
    EXPECT_EQ(quieta.accessibleName(), QStringLiteral("Estado: Activa"));

    // The chips of a task on a board by state are its location line.
    MilestoneStateChips::Datos datos;
    datos.conAccion = true;
    // Setting a location is what makes the chips build the line of steps in place of the single
    // state chip, which is then null.
    datos.ubicacion = ubicacion(TaskWorkflow::active, std::nullopt);
    MilestoneStateChips chips(datos);
    ASSERT_NE(chips.lineaDeEstados(), nullptr);
    EXPECT_EQ(chips.chipDeEstado(), nullptr);
    QSignalSpy cambios(&chips, &MilestoneStateChips::onChange);
    // Emits the line's signal directly, without a click, to check just that the chips pass it on
    // as their own change request.
    Q_EMIT chips.lineaDeEstados()->alTocar();
    EXPECT_EQ(cambios.count(), 1);
}

// Gives each test a shown window for dialogs to open over. A test starts the question, which
// leaves its dialog on top; capa finds that layer, pieza looks inside its card by key and pulsar
// clicks. Running the task at the end collects the answer, so the dialog must have been closed by
// then or runTask throws on its time limit.
class DialogosDeColumnas : public ::testing::Test {
protected:
    void SetUp() override {
        ventana = std::make_unique<QWidget>();
        ventana->resize(1000, 760);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void TearDown() override {
        // Toasts are reached through static functions and would be seen by the next test. It is
        // hidden while the window still exists.
        Toaster::ocultar();
        ventana.reset();
    }
    CapaModal* capa() const {
        // Lets queued work take effect first, so that the layer found reflects the last click or
        // key.
        QCoreApplication::processEvents();
        return CapaModal::arriba(ventana.get());
    }
    // Null both when no dialog is open and when the open one has no widget with that key and type,
    // so a null alone does not tell the two apart.
    template <typename T = QWidget>
    T* pieza(const QString& clave) const {
        CapaModal* c = capa();
        return c ? c->tarjeta()->findChild<T*>(clave) : nullptr;
    }
    void pulsar(const QString& clave) {
        auto* b = pieza<QAbstractButton>(clave);
        // A fatal assertion inside a helper leaves the helper but not the test that called it:
        // after a missing button the test goes on and may fail again further down.
        ASSERT_NE(b, nullptr) << clave.toStdString();
        b->click();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> ventana;
};

TEST_F(DialogosDeColumnas, NewColumnNeedsANameAndTakesTheChosenState) {
    // A QCoro task starts running when it is called, so the dialog is already open here while the
    // task itself waits for the answer.
    auto pregunta = pedirNuevaColumna(ventana.get(), TaskWorkflow::pending);
    ASSERT_NE(capa(), nullptr);
    EXPECT_EQ(capa()->tarjeta()->objectName(), QStringLiteral("dialogo-nueva-columna"));
    EXPECT_TRUE(pieza<QAbstractButton>(QStringLiteral("selector-estado-pending"))->isChecked());
    EXPECT_FALSE(pieza<QAbstractButton>(QStringLiteral("selector-estado-active"))->isChecked());
    auto* linea = pieza<QLabel>(QStringLiteral("nueva-columna-linea"));
    ASSERT_NE(linea, nullptr);
    EXPECT_EQ(linea->text(), QStringLiteral("Las tareas que pongas en esta columna quedan Pendiente para todos."));

    // Without a name neither "Crear" nor Enter closes it.
    auto* campo = pieza<QLineEdit>(QStringLiteral("nueva-columna-nombre"));
    ASSERT_NE(campo, nullptr);
    // Spaces alone count as no name, since the text is trimmed before it is judged.
    campo->setText(QStringLiteral("   "));
    pulsar(QStringLiteral("nueva-columna-crear"));
    QTest::keyClick(campo, Qt::Key_Return);
    ASSERT_NE(capa(), nullptr);
    EXPECT_FALSE(pregunta.isReady());

    // At most 40 characters.
    campo->setText(QString(50, QLatin1Char('x')));
    EXPECT_EQ(campo->text().size(), 40);

    // The spaces around the name are there to be removed: the answer below is "En revisión".
    // Compare the rename dialog, which hands them back.
    campo->setText(QStringLiteral("  En revisión "));
    pulsar(QStringLiteral("selector-estado-active"));
    EXPECT_TRUE(pieza<QAbstractButton>(QStringLiteral("selector-estado-active"))->isChecked());
    EXPECT_FALSE(pieza<QAbstractButton>(QStringLiteral("selector-estado-pending"))->isChecked());
    EXPECT_EQ(linea->text(), QStringLiteral("Las tareas que pongas en esta columna quedan Activa para todos."));
    pulsar(QStringLiteral("nueva-columna-crear"));
    EXPECT_EQ(runTask(std::move(pregunta)), (ColumnaPedida{QStringLiteral("En revisión"), TaskWorkflow::active}));
}

TEST_F(DialogosDeColumnas, NewColumnCancelledAnswersNothing) {
    // Called without a state, the dialog starts on Activa.
    auto pregunta = pedirNuevaColumna(ventana.get());
    EXPECT_TRUE(pieza<QAbstractButton>(QStringLiteral("selector-estado-active"))->isChecked());
    pieza<QLineEdit>(QStringLiteral("nueva-columna-nombre"))->setText(QStringLiteral("Otra"));
    pulsar(QStringLiteral("nueva-columna-cancelar"));
    // Cancelling answers nullopt even with a valid name typed.
    EXPECT_EQ(runTask(std::move(pregunta)), std::nullopt);
}

TEST_F(DialogosDeColumnas, RenameAnswersTheTextAsTyped) {
    auto pregunta = pedirNombreDeColumna(ventana.get(), QStringLiteral("Bloqueadas"));
    auto* campo = pieza<QLineEdit>(QStringLiteral("renombrar-columna-nombre"));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->text(), QStringLiteral("Bloqueadas"));
    EXPECT_EQ(campo->maxLength(), 40);
    campo->setText(QStringLiteral(" Frenadas  "));
    QTest::keyClick(campo, Qt::Key_Return);
    // The text comes back untrimmed, so whoever asked has to clean it and decide what a blank name
    // means.
    EXPECT_EQ(runTask(std::move(pregunta)), QStringLiteral(" Frenadas  "));

    auto otra = pedirNombreDeColumna(ventana.get(), QStringLiteral("Bloqueadas"));
    pulsar(QStringLiteral("renombrar-columna-cancelar"));
    EXPECT_EQ(runTask(std::move(otra)), std::nullopt);
}

// For p1 the default destination is base:pending, the entry of its state. The answer carries a
// confirmation flag and a destination that is filled in when it differs from that default, so
// choosing the default by hand gives the same answer as not touching the list.
TEST_F(DialogosDeColumnas, DeleteAnswersTheDestinationOnlyWhenAnotherWasChosen) {
    const TableroPorEstado tablero = tableroDePrueba();
    const ColumnaDeEstado p1 = *tablero.columna(QStringLiteral("p1"));
    const struct {
        const char* que;
        int tareas;
        const char* elegir;  // a row to choose; nullptr keeps the default
        const char* boton;
        DestinoAlBorrar respuesta;
        const char* aviso;  // the warning line shown; nullptr: none
    } casos[] = {
        {"default kept", 3, nullptr, "borrar-columna-confirmar", {true, std::nullopt}, nullptr},
        {"another column of its state",
         3,
         "destino-p2",
         "borrar-columna-confirmar",
         {true, QStringLiteral("p2")},
         nullptr},
        {"a column of another state",
         3,
         "destino-base:active",
         "borrar-columna-confirmar",
         {true, QStringLiteral("base:active")},
         "Esas tareas pasan a Activa para todos."},
        {"the default chosen again",
         1,
         "destino-base:pending",
         "borrar-columna-confirmar",
         {true, std::nullopt},
         nullptr},
        {"cancelled",
         3,
         "destino-c1",
         "borrar-columna-cancelar",
         {false, std::nullopt},
         "Esas tareas pasan a Realizada para todos."},
        {"no tasks", 0, nullptr, "borrar-columna-confirmar", {true, std::nullopt}, nullptr},
    };
    for (const auto& caso : casos) {
        auto pregunta = elegirDestinoAlBorrar(ventana.get(), tablero, p1, caso.tareas);
        ASSERT_NE(capa(), nullptr) << caso.que;
        EXPECT_EQ(capa()->tarjeta()->objectName(), QStringLiteral("dialogo-borrar-columna"));
        EXPECT_EQ(pieza<QLabel>(QStringLiteral("alerta-titulo"))->text(),
                  QStringLiteral("¿Borrar la columna «Bloqueadas»?"));
        EXPECT_EQ(pieza<QLabel>(QStringLiteral("borrar-columna-pregunta"))->text(), preguntaDeDestino(caso.tareas));
        // With no tasks to move there is nothing to place, and the dialog offers no destination
        // rows.
        if (caso.tareas > 0) {
            // Every other column is offered, the deleted one not; the default is chosen.
            EXPECT_EQ(pieza<QAbstractButton>(QStringLiteral("destino-p1")), nullptr) << caso.que;
            for (const char* id : {"base:pending", "p2", "base:active", "base:completed", "c1"})
                EXPECT_NE(pieza<QAbstractButton>(QStringLiteral("destino-") + QString::fromLatin1(id)), nullptr) << id;
            EXPECT_TRUE(pieza<QAbstractButton>(QStringLiteral("destino-base:pending"))->isChecked());
            EXPECT_EQ(pieza<QAbstractButton>(QStringLiteral("destino-base:pending"))->accessibleName(),
                      QStringLiteral("Pendiente, Entrada de Pendiente"));
        } else {
            EXPECT_EQ(pieza<QAbstractButton>(QStringLiteral("destino-p2")), nullptr) << caso.que;
        }
        // The choice comes before the warning is read, because the warning depends on the chosen
        // row. In the cancelled case c1 does show its warning, yet the answer drops the choice.
        if (caso.elegir) pulsar(QString::fromLatin1(caso.elegir));
        auto* aviso = pieza<QLabel>(QStringLiteral("borrar-columna-aviso"));
        if (caso.aviso) {
            ASSERT_NE(aviso, nullptr) << caso.que;
            EXPECT_FALSE(aviso->isHidden()) << caso.que;
            EXPECT_EQ(aviso->text(), QString::fromUtf8(caso.aviso)) << caso.que;
        } else if (aviso) {
            EXPECT_TRUE(aviso->isHidden()) << caso.que;
        }
        // Closes this case's dialog, which must be gone before the next turn opens its own,
        // because the helpers look at the topmost layer.
        pulsar(QString::fromLatin1(caso.boton));
        EXPECT_EQ(runTask(std::move(pregunta)), caso.respuesta) << caso.que;
    }
}

// The column menu's focused row takes Return as a click.
TEST_F(DialogosDeColumnas, ReturnChoosesTheFocusedMenuRow) {
    const TableroPorEstado tablero = tableroDePrueba();
    const ColumnaDeEstado p1 = *tablero.columna(QStringLiteral("p1"));
    auto menu = mostrarMenuDeColumna(ventana.get(), ventana.get(), opcionesDeColumna(tablero, p1));
    auto* derecha = pieza<QAbstractButton>(QStringLiteral("menu-columna-derecha"));
    ASSERT_NE(derecha, nullptr);
    // p1 has p2 to its right, so the move is enabled. This is asserted because a disabled row
    // would ignore Return and leave the menu's task waiting until it times out.
    ASSERT_TRUE(derecha->isEnabled());
    derecha->setFocus();
    QTest::keyClick(derecha, Qt::Key_Return);
    EXPECT_EQ(runTask(std::move(menu)), AccionDeColumna::derecha);
}

TEST_F(DialogosDeColumnas, TheEntryNoticeOnlyWhenTheFirstColumnChanges) {
    const TableroPorEstado tablero = tableroDePrueba();
    // From this order, moving p1 left gives {p1, base:pending, p2} and changes the entry; moving
    // p2 left gives {base:pending, p2, p1}, where the first column stays and no notice is due.
    const QStringList pendiente{"base:pending", "p1", "p2"};
    const struct {
        const char* que;
        QStringList orden;
        const char* aviso;  // nullptr: no toast
    } casos[] = {
        {"the second column moved left", ordenTrasMover(pendiente, "p1", -1),
         "«Bloqueadas» es ahora la entrada de Pendiente"},
        {"the third column moved left", ordenTrasMover(pendiente, "p2", -1), nullptr},
        {"an empty order", {}, nullptr},
        {"a first column the board does not have", {"zz", "base:pending"}, nullptr},
    };
    for (const auto& caso : casos) {
        // Clears the previous case's toast; otherwise a case that expects none would find the one
        // left on screen.
        Toaster::ocultar();
        avisarSiCambiaLaEntrada(Toaster::maybeOf(ventana.get()), tablero, TaskWorkflow::pending, caso.orden);
        ToastView* toast = Toaster::enPantalla();
        if (!caso.aviso) {
            EXPECT_EQ(toast, nullptr) << caso.que;
            continue;
        }
        ASSERT_NE(toast, nullptr) << caso.que;
        EXPECT_EQ(toast->texto(), QString::fromUtf8(caso.aviso));
        EXPECT_EQ(toast->opciones().descripcion, QStringLiteral("Ahí caen las tareas nuevas."));
        EXPECT_FALSE(toast->opciones().error);
    }
}

}  // namespace
}  // namespace tolvan::test
