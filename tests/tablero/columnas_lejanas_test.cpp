// The board of states in a window narrower than its columns, offscreen over a demo group: a
// column far beyond the view has neither header nor body until it comes near (its slot bears
// the header's name); then they show like the first columns' do and keeps its scroll position when its state's
// columns change order. Tab and Shift+Tab walk every column in the board's order, made or
// not, and a card carried to the last column by the board's auto-scroll lands in it.

#include "tablero/grupo_de_prueba.h"

#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "support/por_dentro.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// Columns k0…k11 by thirds in Pendiente, Activa and Realizada besides each state's base
// column, two tasks in each and 30 in k10 (the next to last column of Activa), so that its
// body scrolls.
Json grupoAncho() {
    const char* estados[] = {"pending", "active", "completed"};
    Json labels = Json::array();
    Json tareas = Json::array();
    int n = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string id = "k" + std::to_string(i);
        labels.push_back({{"id", id}, {"name", "Columna " + id}, {"estado", estados[i % 3]}, {"position", i}});
        for (int j = 0; j < (i == 10 ? 30 : 2); ++j) {
            const std::string t = "t" + std::to_string(n);
            tareas.push_back(tareaDePrueba(t.c_str(), estados[i % 3], id.c_str(), n++));
        }
    }
    Json g = grupoDePrueba();
    g["labels"] = labels;
    g["milestones"] = tareas;
    return g;
}

struct TableroAncho {
    ControladorDeMuestra demo{grupoAncho()};
    std::unique_ptr<ModeloDelTablero> modelo;
    ValorObservable<bool> panoramico{false};
    QWidget ventana;
    MilestoneBoardView* vista = nullptr;

    TableroAncho() {
        dentro(*demo.c)._columnasPorEstadoActivas() = true;
        modelo = std::make_unique<ModeloDelTablero>(*demo.c);
        ventana.resize(900, 760);
        MilestoneBoardView::Opciones o;
        o.reloj = &demo.reloj;
        vista = new MilestoneBoardView(*modelo, panoramico, o, &ventana);
        vista->setGeometry(ventana.rect());
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&ventana));
        cuadro();
    }
    TableroDeEstados* estados() const { return vista->tableroDeEstados(); }
    // Every column slot in the board's order.
    std::vector<RanuraDeColumnaDeEstado*> ranuras() const {
        std::vector<RanuraDeColumnaDeEstado*> r;
        for (TaskWorkflow e : TaskWorkflow::values())
            for (RanuraDeColumnaDeEstado* s : estados()->ranurasDe(e)) r.push_back(s);
        return r;
    }
    // Whether the slot lies wholly in the board's view.
    bool aLaVista(RanuraDeColumnaDeEstado* r) const {
        QWidget* area = estados()->desplazable()->area();
        return area->rect().contains(QRect(r->mapTo(area, QPoint(0, 0)), r->size()));
    }
    static void cuadro() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// What a focus stop is on the board: "m:" a column's menu, "c:" its body, "n:" its "Nueva
// tarea"; empty for anything else (the state headers' buttons among them).
std::string paradaDe(QWidget* w) {
    if (!w) return {};
    if (auto* c = qobject_cast<CuerpoDeColumna*>(w)) return "c:" + c->clave().toStdString();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* c = qobject_cast<CuerpoDeColumna*>(p))
            return w == c->botonNuevaTarea() ? "n:" + c->clave().toStdString() : std::string();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* r = qobject_cast<RanuraDeColumnaDeEstado*>(p))
            return w == r->cabecera()->botonDeMenu() ? "m:" + r->columna().id.toStdString() : std::string();
    return {};
}

// The first `cuantas` column stops Tab makes from the focused widget (Shift+Tab when
// `atras`), in at most 150 presses; a slot itself never keeps the focus.
std::vector<std::string> recorrer(std::size_t cuantas, bool atras) {
    std::vector<std::string> r;
    for (int i = 0; i < 150 && r.size() < cuantas; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f) break;
        QTest::keyClick(f, Qt::Key_Tab, atras ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        QWidget* ahora = QApplication::focusWidget();
        EXPECT_EQ(qobject_cast<RanuraDeColumnaDeEstado*>(ahora), nullptr)
            << "a slot kept the focus: " << ahora->objectName().toStdString();
        if (const std::string p = paradaDe(ahora); !p.empty()) r.push_back(p);
    }
    return r;
}

// The stops of a column in Tab's order (no state of `grupoAncho` is alone: every column
// shows its menu where columns may be edited).
std::vector<std::string> paradasDe(const TableroAncho& t, RanuraDeColumnaDeEstado* r) {
    const std::string id = r->columna().id.toStdString();
    std::vector<std::string> p;
    if (t.estados()->puedeArmarColumnas()) p.push_back("m:" + id);
    p.push_back("c:" + id);
    p.push_back("n:" + id);
    return p;
}

TEST(ColumnasLejanas, SuCuerpoSeHaceAlAcercarseMuestraSusTarjetasYGuardaSuDesplazamiento) {
    TableroAncho t;
    const auto todas = t.ranuras();
    ASSERT_EQ(todas.size(), 15u);
    RanuraDeColumnaDeEstado* primera = todas.front();
    RanuraDeColumnaDeEstado* larga = t.estados()->ranura(QStringLiteral("k10"));
    ASSERT_NE(primera->cuerpoHecho(), nullptr);
    ASSERT_FALSE(t.aLaVista(larga));
    EXPECT_FALSE(larga->hecha());
    // The slot bears its header's name meanwhile, and hands it to the header it makes.
    const QString nombre = QStringLiteral("Columna k10, Activa, 30 tareas");
    EXPECT_TRUE(larga->accessibleName().startsWith(nombre)) << larga->accessibleName().toStdString();

    DesplazadorDeTablero& d = t.estados()->desplazable()->desplazador();
    d.irA(larga->parentWidget()->mapTo(t.estados()->desplazable()->hijo(), larga->pos()).x());
    TableroAncho::cuadro();
    ASSERT_TRUE(t.aLaVista(larga));
    CuerpoDeColumna* c = larga->cuerpoHecho();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(larga->cabecera()->isVisible());
    EXPECT_EQ(larga->cabecera()->geometry(), primera->cabecera()->geometry());
    EXPECT_TRUE(larga->cabecera()->accessibleName().startsWith(nombre));
    EXPECT_EQ(larga->cabecera()->contador()->text(), QStringLiteral("30"));
    EXPECT_TRUE(larga->accessibleName().isEmpty());
    EXPECT_EQ(c->geometry(), primera->cuerpoHecho()->geometry());
    const auto* enElModelo = t.modelo->foto()->columnaPorEstado(QStringLiteral("k10"));
    ASSERT_NE(enElModelo, nullptr);
    ASSERT_EQ(c->filas().size(), std::size_t(enElModelo->tarjetas.size()));
    for (std::size_t i = 0; i < c->filas().size(); ++i) EXPECT_EQ(c->filas()[i].clave, enElModelo->tarjetas[qsizetype(i)]);
    EXPECT_GT(c->repintados(), 0);
    EXPECT_FALSE(c->clavesVisibles().isEmpty());
    ASSERT_GT(c->maximo(), 150);

    // Scrolled, then its state's columns in the reverse order: the same body, at the same place.
    c->desplazarPor(150);
    const double desplazamiento = c->desplazamiento();
    const auto foto = t.modelo->foto();
    auto otra = std::make_shared<FotoDelTablero>(*foto);
    otra->estados = foto->estados.con([](TableroPorEstado::PorEstado& p) {
        std::reverse(p[TaskWorkflow::active].begin(), p[TaskWorkflow::active].end());
    });
    CambioDelTablero cambio;
    cambio.columnas = true;
    t.estados()->mostrar(*otra, cambio);
    TableroAncho::cuadro();
    EXPECT_EQ(t.estados()->ranurasDe(TaskWorkflow::active).front(), larga);
    EXPECT_EQ(larga->cuerpoHecho(), c);
    EXPECT_EQ(c->desplazamiento(), desplazamiento);
}

TEST(ColumnasLejanas, TabYShiftTabRecorrenCadaColumnaEnSuOrden) {
    std::vector<std::string> esperadas;
    {
        TableroAncho t;
        const auto todas = t.ranuras();
        ASSERT_FALSE(todas.back()->hecha());
        for (RanuraDeColumnaDeEstado* r : todas)
            for (const std::string& p : paradasDe(t, r)) esperadas.push_back(p);
        todas.front()->cuerpo()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(todas.front()->cuerpo()->hasFocus());
        const auto desde = std::find(esperadas.begin(), esperadas.end(), "c:" + todas.front()->columna().id.toStdString());
        const std::vector<std::string> despues(desde + 1, esperadas.end());
        EXPECT_EQ(recorrer(despues.size(), false), despues);
    }
    // Backwards from Realizada's first column, on a new board where Activa is not made.
    TableroAncho t;
    const auto realizada = t.estados()->ranurasDe(TaskWorkflow::completed);
    ASSERT_FALSE(t.estados()->ranurasDe(TaskWorkflow::active).back()->hecha());
    realizada.front()->cuerpo()->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(realizada.front()->cuerpo()->hasFocus());
    const auto hasta = std::find(esperadas.begin(), esperadas.end(), "c:" + realizada.front()->columna().id.toStdString());
    std::vector<std::string> antes(esperadas.begin(), hasta);
    std::reverse(antes.begin(), antes.end());
    EXPECT_EQ(recorrer(antes.size(), true), antes);
}

TEST(ColumnasLejanas, UnaTarjetaLlevadaALaUltimaColumnaConElAutodesplazamientoCaeEnElla) {
    TableroAncho t;
    const auto todas = t.ranuras();
    RanuraDeColumnaDeEstado* ultima = todas.back();
    ASSERT_FALSE(ultima->hecha());
    CuerpoDeColumna* origen = t.estados()->ranura(QStringLiteral("k0"))->cuerpo();
    ASSERT_FALSE(origen->filas().empty());
    const QString clave = origen->filas().front().clave;
    const QString id = t.modelo->foto()->tarjeta(clave)->id;
    QWidget* v = origen->viewport();
    const QPoint en = origen->cajaDe(clave)->center().toPoint();
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, en);
    QTest::mouseMove(v, en + QPoint(0, 14));
    ASSERT_TRUE(t.vista->arrastre().activo());
    t.demo.reloj.advance(16);

    // Held at the board's right edge until the last column is in view.
    TableroDesplazable* tablero = t.estados()->desplazable();
    const QPoint enElBorde(tablero->width() - 1, tablero->height() / 2);
    QTest::mouseMove(tablero, enElBorde);
    for (int i = 0; i < 600 && !t.aLaVista(ultima); ++i) {
        t.demo.reloj.advance(16);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(t.aLaVista(ultima));
    CuerpoDeColumna* destino = ultima->cuerpoHecho();
    ASSERT_NE(destino, nullptr);
    const QPoint sobre(destino->viewport()->width() / 2, 20);
    QTest::mouseMove(destino->viewport(), sobre);
    QCoreApplication::processEvents();
    EXPECT_TRUE(destino->lugarAbierto().has_value());
    QTest::mouseRelease(destino->viewport(), Qt::LeftButton, Qt::NoModifier, sobre);
    QCoreApplication::processEvents();
    t.modelo->actualizar();
    QCoreApplication::processEvents();

    const auto foto = t.modelo->foto();
    const auto* columna = foto->columnaPorEstado(ultima->columna().id);
    ASSERT_NE(columna, nullptr);
    const bool llego = std::any_of(columna->tarjetas.begin(), columna->tarjetas.end(),
                                   [&](const QString& k) { return foto->tarjeta(k) && foto->tarjeta(k)->id == id; });
    EXPECT_TRUE(llego);
    EXPECT_FALSE(t.vista->arrastre().activo());
}

}  // namespace
}  // namespace tolvan::test
