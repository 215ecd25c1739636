// The label board on a phone over a demo group (no server): each state's page is one flat
// list until a task of that state sits in a label, then the state column's section and the
// sections of the labels that hold its tasks; a drop is refused on the task's own state and
// taken on another, where the task then is.

#include "tablero/grupo_de_prueba.h"

#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/navegador/group_board_mobile.h"
#include "features/workspace/presentation/widgets/navegador/lista_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolvan::test {
namespace {

constexpr auto kP = TaskWorkflow::pending;
constexpr auto kA = TaskWorkflow::active;
constexpr auto kR = TaskWorkflow::completed;

// The demo group with other tasks.
Json grupoCon(Json tareas) {
    Json g = grupoDePrueba();
    g["milestones"] = std::move(tareas);
    return g;
}

// The board shown at a phone's width, its pages laid out.
std::unique_ptr<GroupBoardMobile> tableroDe(ControladorDeMuestra& demo) {
    auto tablero = std::make_unique<GroupBoardMobile>(*demo.c);
    tablero->resize(420, 800);
    tablero->show();
    QCoreApplication::processEvents();
    return tablero;
}

QStringList idsDeColumnas(const VistaPorEstado& nav, TaskWorkflow estado) {
    QStringList ids;
    for (const auto& e : nav.modelo().estados())
        if (e.estado == estado)
            for (const auto& c : e.columnas) ids << c.id;
    return ids;
}

// What the state's page shows once it is the current page: its sections; "lista" for one
// flat list; "vacía" for the empty page.
QStringList paginaDe(VistaPorEstado& nav, TaskWorkflow estado) {
    nav.irAEstado(estado);
    QCoreApplication::processEvents();
    auto* pagina = nav.findChild<QScrollArea*>(QStringLiteral("lista-") + estado.name() + QStringLiteral("-todas"));
    if (!pagina || !pagina->widget()) return {QStringLiteral("(sin página)")};
    QStringList secciones;
    for (auto* w : pagina->widget()->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("seccion-"))) secciones << w->objectName().mid(8);
    if (!secciones.isEmpty()) return secciones;
    const auto listas = pagina->widget()->findChildren<ListaDelNavegador*>();
    if (listas.size() == 1) return {QStringLiteral("lista")};
    return {listas.isEmpty() ? QStringLiteral("vacía") : QStringLiteral("(varias listas)")};
}

TEST(TableroDeEtiquetasMovil, CadaEstadoEsUnaListaHastaQueUnaEtiquetaTieneSusTareas) {
    struct Caso {
        const char* nombre;
        Json tareas;
        QStringList pendientes, activas, realizadas;  // sections of each page
    };
    const std::vector<Caso> casos{
        {"ninguna en una etiqueta",
         Json::array({tareaDePrueba("p1", "pending"), tareaDePrueba("a1", "active"), tareaDePrueba("c1", "completed")}),
         {"lista"},
         {"lista"},
         {"lista"}},
        {"una pendiente en una etiqueta",
         Json::array({tareaDePrueba("p1", "pending", "", 0), tareaDePrueba("p2", "pending", "l2", 1),
                      tareaDePrueba("a1", "active")}),
         {"status:pending", "label:l2"},
         {"lista"},
         {"vacía"}},
        // The state column's section shows even with no task of its own.
        {"todas las pendientes en etiquetas",
         Json::array({tareaDePrueba("p1", "pending", "l2", 0), tareaDePrueba("p2", "pending", "l1", 1)}),
         {"status:pending", "label:l1", "label:l2"},
         {"vacía"},
         {"vacía"}},
        // A completed task keeps its label yet sits in the state column: no label sections.
        {"el grupo de prueba",
         grupoDePrueba()["milestones"],
         {"status:pending", "label:l1"},
         {"status:active", "label:l1"},
         {"lista"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        ControladorDeMuestra demo(grupoCon(c.tareas));
        auto tablero = tableroDe(demo);
        ASSERT_FALSE(tablero->porEstado());
        VistaPorEstado* nav = tablero->navegador();
        ASSERT_NE(nav, nullptr);
        // One page per state, never paged by column.
        ASSERT_EQ(nav->modelo().lista().size(), 3u);
        const std::vector<std::pair<TaskWorkflow, QStringList>> paginas{
            {kP, c.pendientes}, {kA, c.activas}, {kR, c.realizadas}};
        for (const auto& [estado, esperadas] : paginas) {
            SCOPED_TRACE(estado.name().toStdString());
            EXPECT_EQ(paginaDe(*nav, estado), esperadas);
            // The model holds the state column first, then each label with tasks of the state.
            const QStringList columnas = idsDeColumnas(*nav, estado);
            ASSERT_FALSE(columnas.isEmpty());
            EXPECT_EQ(columnas.first(), QStringLiteral("status:") + estado.name());
            if (esperadas.first().startsWith(QLatin1String("status:"))) {
                EXPECT_EQ(columnas, esperadas);
            } else {
                EXPECT_EQ(columnas.size(), 1);
            }
        }
    }
}

TEST(TableroDeEtiquetasMovil, UnaTareaSeSueltaSoloEnOtroEstado) {
    ControladorDeMuestra demo;  // p1 p2 pending, a1 a2 a3 active, c1 completed (label l1), r1 r2 in l1
    auto tablero = tableroDe(demo);
    VistaPorEstado* nav = tablero->navegador();
    ASSERT_NE(nav, nullptr);
    struct Caso {
        const char* clave;
        TaskWorkflow estado;
        bool puede;
    };
    const std::vector<Caso> casos{
        {"c1", kR, false},  // a completed task on its own page
        {"c1", kA, true},  {"c1", kP, true},  {"a1", kA, false},
        {"a1", kR, true},  {"r1", kP, false},  // pending in a label: its state is still pending
        {"r1", kA, true},  {"r2", kA, false}, {"nadie", kP, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.clave) + " → " + c.estado.name().toStdString());
        EXPECT_EQ(nav->anfitrion().puedeSoltar(QString::fromLatin1(c.clave), c.estado, std::nullopt), c.puede);
        // The pages of a label board carry no column.
        EXPECT_EQ(nav->anfitrion().puedeSoltar(QString::fromLatin1(c.clave), c.estado,
                                               QStringLiteral("status:") + c.estado.name()),
                  c.puede);
    }

    // Dropped on the active page, the completed task moves to active.
    Q_EMIT nav->alSoltar(QStringLiteral("c1"), kA, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto t = tablero->modelo().foto()->tarjeta(QStringLiteral("c1"));
            return t && t->workflow == kA;
        },
        3000));
    EXPECT_FALSE(nav->anfitrion().puedeSoltar(QStringLiteral("c1"), kA, std::nullopt));
    EXPECT_TRUE(nav->anfitrion().puedeSoltar(QStringLiteral("c1"), kR, std::nullopt));
}

}  // namespace
}  // namespace tolvan::test
