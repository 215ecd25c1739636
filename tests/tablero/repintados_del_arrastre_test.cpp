// The column drag of the board of states, offscreen over a demo group, counted in paint
// events: while a column of Activa is carried from slot to slot, the states dimmed beside it
// paint nothing again, slot changes included.

#include "tablero/grupo_de_prueba.h"

#include "core/ui/animaciones.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "support/por_dentro.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace tolvan::test {
namespace {

// Columns "p1", "p2" in Pendiente, "a1", "a2" in Activa, "c1" in Realizada, besides each
// state's base column; one task in each.
Json grupoPorEstados() {
    const char* columnas[][2] = {
        {"p1", "pending"}, {"p2", "pending"}, {"a1", "active"}, {"a2", "active"}, {"c1", "completed"}};
    Json labels = Json::array();
    Json tareas = Json::array();
    int i = 0;
    for (const auto& [id, estado] : columnas) {
        labels.push_back({{"id", id}, {"name", std::string("Columna ") + id}, {"estado", estado}, {"position", i}});
        tareas.push_back(tareaDePrueba((std::string("t") + id).c_str(), estado, id, i));
        ++i;
    }
    Json g = grupoDePrueba();
    g["labels"] = labels;
    g["milestones"] = tareas;
    return g;
}

// Counts the paint events of the widgets it watches, by widget.
class Pintadas : public QObject {
public:
    std::map<const QObject*, int> de;
    void vigilar(QWidget* w) {
        de[w] = 0;
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++de[o];
        return false;
    }
};

TEST(RepintadosDelArrastreDeColumna, LosEstadosAtenuadosNoSePintanDeNuevoMientrasLaColumnaPasaDeLugar) {
    ControladorDeMuestra demo(grupoPorEstados());
    dentro(*demo.c)._columnasPorEstadoActivas() = true;
    ModeloDelTablero modelo(*demo.c);
    ValorObservable<bool> panoramico{false};
    QWidget ventana;
    ventana.resize(2200, 760);
    MilestoneBoardView::Opciones o;
    o.reloj = &demo.reloj;
    auto* vista = new MilestoneBoardView(modelo, panoramico, o, &ventana);
    vista->setGeometry(ventana.rect());
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QCoreApplication::processEvents();
    TableroDeEstados* estados = vista->tableroDeEstados();
    ASSERT_TRUE(estados->puedeArmarColumnas());
    const auto activas = estados->ranurasDe(TaskWorkflow::active);
    ASSERT_EQ(activas.size(), 3u);

    // The columns of the other states away from the group's ends, where the piece and its
    // shadow may reach.
    Pintadas pintadas;
    const auto pendientes = estados->ranurasDe(TaskWorkflow::pending);
    const auto realizadas = estados->ranurasDe(TaskWorkflow::completed);
    ASSERT_EQ(pendientes.size(), 3u);
    ASSERT_EQ(realizadas.size(), 2u);
    for (RanuraDeColumnaDeEstado* r : {pendientes[0], pendientes[1], realizadas[1]}) {
        pintadas.vigilar(r);
        pintadas.vigilar(r->cabecera());
        pintadas.vigilar(r->cuerpo()->viewport());
    }

    QWidget* cabecera = activas[1]->cabecera();
    const QPoint en(cabecera->width() / 2, cabecera->height() / 2);
    QTest::mousePress(cabecera, Qt::LeftButton, Qt::NoModifier, en);
    QTest::mouseMove(cabecera, en + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(estados->arrastrandoColumna());
    // The dimming and the lifted slot paint once; from here on only the moves count.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (auto& [w, n] : pintadas.de) n = 0;

    const QPoint inicio = ventana.mapFromGlobal(cabecera->mapToGlobal(en));
    const int paso = activas[1]->width() + 8;
    for (int destino : {2, 0, 1, 2, 0, 1}) {
        QTest::mouseMove(&ventana, inicio + QPoint((destino - 1) * paso, 0));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(estados->destinoDelArrastre(), destino);
    }
    for (const auto& [w, n] : pintadas.de) EXPECT_EQ(n, 0) << w->objectName().toStdString();
    QTest::keyClick(&ventana, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(estados->arrastrandoColumna());
}

}  // namespace
}  // namespace tolvan::test
