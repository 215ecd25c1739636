// The column drag of the board of states, offscreen over a demo group, counted in paint
// events: while a column of Activa is carried from slot to slot, the states dimmed beside it
// paint nothing again, slot changes included; the columns of its own state that the piece
// passes over paint nothing either, and only a slot that makes room paints, while the
// picture under the piece stays what the board shows.

#include "tablero/grupo_de_prueba.h"

#include "core/ui/animaciones.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/pieza_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "support/por_dentro.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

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

// The board of states of `grupoPorEstados` in a window wide enough for every state.
struct TableroALaVista {
    ControladorDeMuestra demo{grupoPorEstados()};
    std::unique_ptr<ModeloDelTablero> modelo;
    ValorObservable<bool> panoramico{false};
    QWidget ventana;
    MilestoneBoardView* vista = nullptr;

    TableroALaVista() {
        dentro(*demo.c)._columnasPorEstadoActivas() = true;
        modelo = std::make_unique<ModeloDelTablero>(*demo.c);
        ventana.resize(2200, 760);
        MilestoneBoardView::Opciones o;
        o.reloj = &demo.reloj;
        vista = new MilestoneBoardView(*modelo, panoramico, o, &ventana);
        vista->setGeometry(ventana.rect());
        ventana.show();
    }
    TableroDeEstados* estados() const { return vista->tableroDeEstados(); }
    static void cuadro() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Whether the picture under the piece shows what the board itself shows there.
testing::AssertionResult fondoFiel(QWidget& ventana, TableroDeEstados* estados) {
    FondoDePieza* fondo = estados->fondoDePieza();
    if (!fondo || !fondo->isVisible()) return testing::AssertionFailure() << "no picture under the piece";
    const QRect caja = fondo->geometry();
    const QImage con = ventana.grab(caja).toImage();
    fondo->hide();
    const QImage sin = ventana.grab(caja).toImage();
    fondo->show();
    if (con != sin) return testing::AssertionFailure() << "the picture differs from the board";
    return testing::AssertionSuccess();
}

TEST(RepintadosDelArrastreDeColumna, LaPiezaPasaSobreLasColumnasDeSuEstadoSinQueSePintenDeNuevo) {
    TableroALaVista t;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.ventana));
    QCoreApplication::processEvents();
    TableroDeEstados* estados = t.estados();
    ASSERT_TRUE(estados->puedeArmarColumnas());
    const auto activas = estados->ranurasDe(TaskWorkflow::active);
    ASSERT_EQ(activas.size(), 3u);
    // The state is in view, the piece's shadow reaching over both neighbours.
    const QRect vista(QPoint(0, 0), t.ventana.size());
    for (RanuraDeColumnaDeEstado* r : activas)
        ASSERT_TRUE(vista.contains(QRect(r->mapTo(&t.ventana, QPoint(0, 0)), r->size()))) << r->objectName().toStdString();

    // The neighbours on either side of the dragged column, by their place at the start.
    Pintadas pintadas;
    std::map<const QObject*, int> lugarDe;
    for (int lugar : {0, 2}) {
        RanuraDeColumnaDeEstado* r = activas[std::size_t(lugar)];
        for (QWidget* w : std::initializer_list<QWidget*>{r, r->cabecera(), r->cuerpo()->viewport()}) {
            pintadas.vigilar(w);
            lugarDe[w] = lugar;
        }
    }

    QWidget* cabecera = activas[1]->cabecera();
    const QPoint en(cabecera->width() / 2, cabecera->height() / 2);
    QTest::mousePress(cabecera, Qt::LeftButton, Qt::NoModifier, en);
    QTest::mouseMove(cabecera, en + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(estados->arrastrandoColumna());
    TableroALaVista::cuadro();
    EXPECT_TRUE(fondoFiel(t.ventana, estados));
    TableroALaVista::cuadro();

    const QPoint inicio = t.ventana.mapFromGlobal(cabecera->mapToGlobal(en));
    const int paso = activas[1]->width() + 8;
    struct Caso {
        int dx;
        int destino;
        std::set<int> hacenLugar;  // the neighbours that change place and so paint again
    };
    const Caso casos[] = {
        {paso / 3, 1, {}},       {-paso / 3, 1, {}},         {paso / 2 - 8, 1, {}}, {paso, 2, {2}},
        {paso + paso / 4, 2, {}}, {0, 1, {2}},               {-paso, 0, {0}},      {-paso - paso / 4, 0, {}},
        {-paso / 4, 1, {0}},
    };
    for (const Caso& caso : casos) {
        for (auto& [w, n] : pintadas.de) n = 0;
        QTest::mouseMove(&t.ventana, inicio + QPoint(caso.dx, 0));
        TableroALaVista::cuadro();
        ASSERT_EQ(estados->destinoDelArrastre(), caso.destino) << caso.dx;
        for (const auto& [w, n] : pintadas.de) {
            if (!caso.hacenLugar.count(lugarDe[w])) {
                EXPECT_EQ(n, 0) << "dx " << caso.dx << ": " << w->objectName().toStdString();
            }
        }
        EXPECT_TRUE(fondoFiel(t.ventana, estados)) << "dx " << caso.dx;
        TableroALaVista::cuadro();
    }
    QTest::keyClick(&t.ventana, Qt::Key_Escape);
    TableroALaVista::cuadro();
    EXPECT_FALSE(estados->arrastrandoColumna());
    EXPECT_EQ(estados->fondoDePieza(), nullptr);
}

TEST(RepintadosDelArrastreDeColumna, ConAnimacionesLaRanuraQueSeCorreSeVeEnElFondoDurantePasoAPaso) {
    struct ConAnimaciones {
        ConAnimaciones() { setAnimacionesActivas(true); }
        ~ConAnimaciones() { setAnimacionesActivas(false); }
    } conAnimaciones;
    TableroALaVista t;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.ventana));
    QCoreApplication::processEvents();
    TableroDeEstados* estados = t.estados();
    const auto activas = estados->ranurasDe(TaskWorkflow::active);
    ASSERT_EQ(activas.size(), 3u);
    QWidget* cabecera = activas[1]->cabecera();
    const QPoint en(cabecera->width() / 2, cabecera->height() / 2);
    QTest::mousePress(cabecera, Qt::LeftButton, Qt::NoModifier, en);
    QTest::mouseMove(cabecera, en + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(estados->arrastrandoColumna());
    // The picture is taken once the other states have dimmed.
    for (int i = 0; i < 300 && !(estados->fondoDePieza() && estados->fondoDePieza()->isVisible()); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(fondoFiel(t.ventana, estados));

    // The neighbour makes room, sliding over several frames: each frame is pictured.
    const QPoint inicio = t.ventana.mapFromGlobal(cabecera->mapToGlobal(en));
    QTest::mouseMove(&t.ventana, inicio + QPoint(activas[1]->width() + 8, 0));
    ASSERT_EQ(estados->destinoDelArrastre(), 2);
    ASSERT_TRUE(activas[2]->corriendo());
    int vistos = 0;
    for (int i = 0; i < 200 && activas[2]->corriendo(); ++i) {
        QTest::qWait(10);
        if (activas[2]->corriendo()) {
            EXPECT_TRUE(fondoFiel(t.ventana, estados)) << "mid-slide, step " << i;
            ++vistos;
        }
    }
    EXPECT_FALSE(activas[2]->corriendo());
    EXPECT_GT(vistos, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(fondoFiel(t.ventana, estados));
    QTest::keyClick(&t.ventana, Qt::Key_Escape);
    EXPECT_EQ(estados->fondoDePieza(), nullptr);
}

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
