// The label board on screen, offscreen over a demo group, driven with QTest's mouse and keys:
// its columns and widths, a card dragged to another column (with its moved pulse), dropped
// back on its own place, the slot that opens under it, Escape sending nothing, the edge
// auto-scroll once armed, the cards of a column about to scroll in made ready beforehand, a column dragged onto another, the empty column's hint, the
// column menus, the long press and the keys.

#include "tablero/grupo_de_prueba.h"

#include "core/ui/animaciones.h"
#include "core/ui/arrastre/control_de_arrastre.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/accesibilidad_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "support/run_task.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>

// Lets a QVariant carry an optional QString, which a test below reads back from an argument
// recorded by QSignalSpy.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace tolvan::test {
namespace {

// Each test calls crear() itself, because the width and the group differ between tests. The chain
// is controller, model, view: a drop reaches the controller, actualizar() refreshes the model, and
// the view follows once events have run.
class TableroEnPantalla : public ::testing::Test {
protected:
    // Builds the chain from the controller up, since each layer takes a reference to the one
    // below. The view gets the demo's clock, so long presses and auto-scroll move on only when a
    // test advances it. A failed assertion in here leaves only this helper, not the test that
    // called it.
    void crear(int ancho = 1600, Json grupo = grupoDePrueba()) {
        demo = std::make_unique<ControladorDeMuestra>(std::move(grupo));
        modelo = std::make_unique<ModeloDelTablero>(*demo->c);
        ventana = std::make_unique<QWidget>();
        ventana->resize(ancho, 760);
        MilestoneBoardView::Opciones o;
        o.reloj = &demo->reloj;
        // The window is the view's parent and deletes it, so this plain pointer is valid only
        // until the window is reset.
        vista = new MilestoneBoardView(*modelo, panoramico, o, ventana.get());
        vista->setGeometry(ventana->rect());
        ventana->show();
        // Keyboard focus needs an active window; the tests that ask for focusWidget() depend on
        // this.
        QApplication::setActiveWindow(ventana.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        QCoreApplication::processEvents();
    }
    // Takes the layers down from the view to the controller, as each one refers to the next. Tests
    // that build several boards call it between them: otherwise crear() would replace the
    // controller while the old model and view still referred to it. The second call, made by the
    // framework, finds empty pointers and does no harm. Animations go off again for the next test.
    void TearDown() override {
        Toaster::ocultar();
        ventana.reset();
        modelo.reset();
        demo.reset();
        setAnimacionesActivas(false);
    }
    // Gives null for a key with no column; most callers use the result unchecked, so the key has
    // to be on the board.
    CuerpoDeColumna* cuerpo(const char* clave) const {
        VistaDeColumna* c = vista->columna(QString::fromLatin1(clave));
        return c ? c->cuerpo() : nullptr;
    }
    // The point is in the coordinates of the column's viewport, so mouse events must go to that
    // viewport. A function that returns a value cannot use ASSERT, hence the check followed by an
    // empty point.
    QPoint centroDe(const char* columna, const char* tarjeta) const {
        const auto caja = cuerpo(columna)->cajaDe(QString::fromLatin1(tarjeta));
        EXPECT_TRUE(caja) << tarjeta;
        return caja ? caja->center().toPoint() : QPoint();
    }
    // Reads the model's snapshot and not the widgets, so it tells what was really moved. The index
    // is used unchecked: the key must name an existing column.
    QStringList enColumna(const char* clave) const {
        const auto foto = modelo->foto();
        return foto->columnas[std::size_t(foto->indiceDeColumna(QString::fromLatin1(clave)))].tarjetas;
    }
    // Presses a card and moves far enough for the drag to start.
    void levantar(const char* columna, const char* tarjeta) {
        QWidget* v = cuerpo(columna)->viewport();
        const QPoint en = centroDe(columna, tarjeta);
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, en);
        // 14 pixels are enough to turn the press into a drag; the assertion below would show it if
        // the start distance grew beyond that.
        QTest::mouseMove(v, en + QPoint(0, 14));
        ASSERT_TRUE(vista->arrastre().activo());
    }
    // Events run after the move so that whatever it posted is done before the test looks at the
    // board.
    void moverA(QWidget* w, QPoint en) {
        QTest::mouseMove(w, en);
        QCoreApplication::processEvents();
    }
    // Takes a point in the coordinates of w, the widget under the pointer, which need not be the
    // one that was pressed. The model is refreshed after the drop, and events run once more so the
    // view shows the new order before any check.
    void soltarEn(QWidget* w, QPoint en) {
        moverA(w, en);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, en);
        QCoreApplication::processEvents();
        modelo->actualizar();
        QCoreApplication::processEvents();
    }

    // The declaration order matters: members are destroyed from the last to the first, so the
    // window and its view go before the observable, the model and the controller they use.
    std::unique_ptr<ControladorDeMuestra> demo;
    std::unique_ptr<ModeloDelTablero> modelo;
    // The view keeps following this value: setting it changes the column widths of a board already
    // on screen.
    ValorObservable<bool> panoramico{false};
    std::unique_ptr<QWidget> ventana;
    MilestoneBoardView* vista = nullptr;
};

TEST_F(TableroEnPantalla, ColumnasEnSuOrdenYSusAnchos) {
    crear();
    std::vector<QString> claves;
    for (VistaDeColumna* c : vista->columnasEnOrden()) {
        claves.push_back(c->clave());
        EXPECT_EQ(c->width(), 280);
    }
    EXPECT_EQ(claves,
              (std::vector<QString>{"status:pending", "status:active", "status:completed", "label:l1", "label:l2"}));
    EXPECT_EQ(vista->columna(QStringLiteral("status:active"))->encabezado()->estado().text, QStringLiteral("Activa"));
    EXPECT_EQ(vista->columna(QStringLiteral("status:active"))->encabezado()->cantidad(), 3);
    panoramico.fijar(true);
    QCoreApplication::processEvents();
    // In the wide mode the five columns share what is left after 48 pixels and four gaps of 16,
    // with 160 as the least. For a board 1600 wide that is (1600 - 48 - 64) / 5 = 297.6; the
    // tolerance of 1 allows for widths in whole pixels.
    const double esperado = std::max(160.0, (vista->tablero()->width() - 48.0 - 4 * 16) / 5);
    EXPECT_NEAR(vista->columna(QStringLiteral("label:l2"))->width(), esperado, 1);
}

// A repaint copies the picture of every card that did not change; a card that joins the
// column, and every card in other colours, is painted afresh.
TEST_F(TableroEnPantalla, UnRepintadoCopiaLasTarjetasQueNoCambiaron) {
    crear();
    CuerpoDeColumna* activas = cuerpo("status:active");
    activas->viewport()->repaint();
    // The count only grows, so each later check is made against this baseline, taken after a full
    // repaint: no more for a plain repaint, one more for p1 joining, and four more when the
    // colours change for a1, a2, a3 and p1.
    const int alPrincipio = activas->tarjetasPintadas();
    EXPECT_GE(alPrincipio, 3);
    activas->viewport()->repaint();
    EXPECT_EQ(activas->tarjetasPintadas(), alPrincipio);

    PedidoDeMovimiento p;
    p.workflow = TaskWorkflow::active;
    // The move goes straight to the controller, without a drag, so that no open slot or dragged
    // copy has a part in the count.
    auto movida = demo->c->setMilestoneState(QStringLiteral("p1"), p);
    modelo->actualizar();
    QCoreApplication::processEvents();
    ASSERT_TRUE(enColumna("status:active").contains(QStringLiteral("p1")));
    activas->viewport()->repaint();
    EXPECT_EQ(activas->tarjetasPintadas(), alPrincipio + 1);

    // The colours are a property set on the window, and the column has to pick them up from there;
    // pictures made in the old colours are no longer good for any of its cards.
    ventana->setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::highContrast()));
    activas->viewport()->repaint();
    EXPECT_EQ(activas->tarjetasPintadas(), alPrincipio + 1 + 4);
}

// A column just beyond the edge gets its cards laid out and painted while the board scrolls
// towards it, so that its first frame in view only copies their pictures.
TEST_F(TableroEnPantalla, UnaColumnaPorEntrarTieneSusTarjetasListas) {
    // Three columns with two gaps take 3 * 280 + 2 * 16 = 872 of these 880 pixels, so the later
    // columns start out of view.
    crear(880);
    CuerpoDeColumna* fuera = nullptr;
    // Picks the first column that is wholly out of view and has cards; an empty one would make
    // every count below zero and prove nothing.
    for (VistaDeColumna* c : vista->columnasEnOrden())
        if (!fuera && areaVisibleGlobal(c->cuerpo()->viewport()).isEmpty() && !c->cuerpo()->filas().empty())
            fuera = c->cuerpo();
    ASSERT_NE(fuera, nullptr);
    // Before any scrolling, a column out of view has laid out none of its cards.
    ASSERT_EQ(fuera->disposicionesHechas(), 0);
    const int tarjetas = int(fuera->filas().size());
    DesplazadorDeTablero& d = vista->tablero()->desplazador();
    // One pixel is enough to show which way the board is going, and it leaves the column still out
    // of view, as the assertion after it confirms.
    d.desplazarDirecto(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(areaVisibleGlobal(fuera->viewport()).isEmpty());
    EXPECT_EQ(fuera->disposicionesHechas(), tarjetas);
    EXPECT_EQ(fuera->tarjetasPintadas(), tarjetas);
    // The cards' pictures exist although the column itself has had no repaint: they were made
    // ahead, outside its paint event.
    EXPECT_EQ(fuera->repintados(), 0);
    // Brings the column into view. From here its own repaints go up, while the counts of layouts
    // and painted cards must stay where they were.
    d.irA(d.maximo());
    QCoreApplication::processEvents();
    fuera->viewport()->repaint();
    EXPECT_GT(fuera->repintados(), 0);
    EXPECT_EQ(fuera->tarjetasPintadas(), tarjetas) << "in view, it copies the pictures it made";
    EXPECT_EQ(fuera->disposicionesHechas(), tarjetas);
}

// Rows start from an estimated height, and those in view must have the height of a real layout.
// Rows out of view may keep the estimate, but no row may reach into the next one.
TEST_F(TableroEnPantalla, LasTarjetasALaVistaTienenSuAltoDispuestoYNoSeEncimen) {
    Json grupo = grupoDePrueba();
    // Titles around the length of a line, where the estimate can be one line off.
    for (int i = 0; i < 12; ++i)
        grupo["milestones"].push_back(tareaDePrueba(("x" + std::to_string(i)).c_str(), "active", "", 10 + i,
                                                    {{"title", std::string(18 + i * 2, 'm') + " fin"}}));
    crear(1600, grupo);
    CuerpoDeColumna* activas = cuerpo("status:active");
    const auto& filas = activas->filas();
    ASSERT_GE(filas.size(), 15u);
    const FuentesDeTarjeta& fuentes = vista->fuentes();
    for (std::size_t i = 0; i < filas.size(); ++i) {
        if (i + 1 < filas.size()) {
            // Checked for all rows, in view or not, because a wrong height higher up shifts
            // everything under it.
            EXPECT_LE(filas[i].y + filas[i].alto, filas[i + 1].y) << i;
        }
        const auto caja = activas->cajaDe(filas[i].clave);
        // cajaDe() gives the box relative to the viewport: one ending above 0 or starting below
        // the viewport's height is not in view, so its height may still be the estimate.
        if (caja->bottom() < 0 || caja->top() > activas->viewport()->height()) continue;
        const auto t = activas->tarjeta(filas[i].clave);
        EXPECT_DOUBLE_EQ(filas[i].alto, disponerTarjeta(t->datos, caja->width(), fuentes).alto) << i;
    }
    EXPECT_GT(activas->disposicionesHechas(), 0);
}

TEST_F(TableroEnPantalla, UnaTarjetaArrastradaAOtraColumnaQuedaAhiYPulsa) {
    crear();
    // The pulse is an animation, so it is only seen with animations on; TearDown() turns them off
    // again.
    setAnimacionesActivas(true);
    levantar("status:pending", "p1");
    CuerpoDeColumna* destino = cuerpo("label:l2");
    soltarEn(destino->viewport(), QPoint(100, 40));
    EXPECT_EQ(enColumna("label:l2"), QStringList{"p1"});
    EXPECT_EQ(enColumna("status:pending"), QStringList{"p2"});
    EXPECT_FALSE(vista->arrastre().activo());
    // It showed up in its new column right after the move: its card pulses there.
    EXPECT_TRUE(destino->pulsoEnCurso(QStringLiteral("p1")));
    EXPECT_EQ(vista->columna(QStringLiteral("label:l2"))->encabezado()->cantidad(), 1);
}

// The slots right before and right after a card both mean the place it already has. Dropping it
// there must leave the order alone, and with animations on, a pulse would give away a move that
// did not happen.
TEST_F(TableroEnPantalla, SoltadaEnSuLugarNoSeMueveNiPulsa) {
    crear();
    setAnimacionesActivas(true);
    levantar("status:active", "a2");
    CuerpoDeColumna* activas = cuerpo("status:active");
    // Over its own card's upper half (its own slot), then its lower half (the next one's).
    for (int dy : {-10, 10}) {
        const QPoint en = centroDe("status:active", "a2") + QPoint(0, dy);
        moverA(activas->viewport(), en);
    }
    // Dropped on its own slot.
    soltarEn(activas->viewport(), centroDe("status:active", "a2") - QPoint(0, 10));
    EXPECT_EQ(enColumna("status:active"), (QStringList{"a1", "a2", "a3"}));
    EXPECT_FALSE(activas->pulsoEnCurso(QStringLiteral("a2")));
}

// Slot i lies before card i, and the index equal to the number of cards is the tail. The drop goes
// wherever the open slot shows, so these checks pin both the slot and its opening.
TEST_F(TableroEnPantalla, ElHuecoSeAbreDondeCaeriaYLaColaAgrega) {
    crear();
    levantar("status:pending", "p1");
    CuerpoDeColumna* activas = cuerpo("status:active");
    moverA(activas->viewport(), centroDe("status:active", "a2") - QPoint(0, 5));
    ASSERT_TRUE(activas->lugarAbierto());
    // Five pixels above the centre of a2 is its upper half, so the card would go before index 1,
    // between a1 and a2.
    EXPECT_EQ(*activas->lugarAbierto(), (LugarDeSoltar{LugarDeSoltar::Tipo::antesDe, 1}));
    // Animations are not turned on here, so the opening is compared with its final value right
    // after the move.
    EXPECT_DOUBLE_EQ(activas->aperturaDe(1), CuerpoDeColumna::kHuecoAbierto);
    EXPECT_DOUBLE_EQ(activas->aperturaDe(0), CuerpoDeColumna::kHuecoCerrado);
    // Below the last card: the tail zone opens to 48.
    const auto ultima = activas->cajaDe(QStringLiteral("a3"));
    moverA(activas->viewport(), QPoint(60, int(ultima->bottom()) + 20));
    EXPECT_EQ(activas->lugarAbierto()->tipo, LugarDeSoltar::Tipo::cola);
    EXPECT_DOUBLE_EQ(activas->aperturaDe(1), CuerpoDeColumna::kHuecoCerrado);
    // With three cards in the column the tail is index 3. The slot at 1 has to close as the tail
    // opens, so that only one place is offered at a time.
    EXPECT_DOUBLE_EQ(activas->aperturaDe(3), CuerpoDeColumna::kColaAbierta);
    soltarEn(activas->viewport(), QPoint(60, int(ultima->bottom()) + 20));
    EXPECT_EQ(enColumna("status:active"), (QStringList{"a1", "a2", "a3", "p1"}));
    EXPECT_FALSE(activas->lugarAbierto());
}

// The slots a card opened in the column it left close with it: once the column has fewer
// cards, a slot still kept at its old place stood past the last card, painted as an open slot
// that nothing closed.
TEST_F(TableroEnPantalla, LosHuecosDeLaColumnaQueSeVaciaNoQuedanPintados) {
    struct Caso {
        const char* nombre;
        bool sobreLaCola;  // over the tail of the column left, or over a card's slot
    };
    for (const Caso& caso : {Caso{"cola", true}, Caso{"hueco", false}}) {
        SCOPED_TRACE(caso.nombre);
        crear();
        CuerpoDeColumna* pendientes = cuerpo("status:pending");
        CuerpoDeColumna* destino = cuerpo("label:l2");
        // Takes both cards out one after the other, so the column is checked with one card left
        // and then with none.
        for (const char* tarjeta : {"p1", "p2"}) {
            SCOPED_TRACE(tarjeta);
            levantar("status:pending", tarjeta);
            // The dragged card stays in the model until the drop, so the list is not empty here
            // even for the last card.
            const QRectF ultima = *pendientes->cajaDe(enColumna("status:pending").constLast());
            moverA(pendientes->viewport(), caso.sobreLaCola ? QPoint(60, int(ultima.bottom()) + 20)
                                                            : centroDe("status:pending", tarjeta) - QPoint(0, 10));
            // Makes sure that a slot did open in the column being left; without it there would be
            // nothing to close and the checks below would hold for free.
            ASSERT_TRUE(pendientes->lugarAbierto());
            moverA(destino->viewport(), QPoint(100, 40));
            soltarEn(destino->viewport(), QPoint(100, 40));
            const QStringList quedan = enColumna("status:pending");
            const int n = int(quedan.size());
            // Goes past the new tail on purpose. After p1 leaves, n is 1: slot 1 is the closed
            // tail, and slot 2, the tail while there were two cards, must have gone back to a
            // plain closed slot.
            for (int i = 0; i <= n + 2; ++i)
                EXPECT_DOUBLE_EQ(pendientes->aperturaDe(i),
                                 i == n ? CuerpoDeColumna::kColaCerrada : CuerpoDeColumna::kHuecoCerrado)
                    << "slot " << i << " of " << n;
            // Nothing in the accent colour outside the cards left.
            const QColor acento = TolvanColorsX::colors(pendientes).acento;
            const QImage imagen = pendientes->viewport()->grab().toImage();
            // The grabbed image is in device pixels and the card boxes are not, so each pixel is
            // divided by the scale before it is looked up in them.
            const double escala = imagen.devicePixelRatio();
            int enAcento = 0;
            for (int y = 0; y < imagen.height(); ++y)
                for (int x = 0; x < imagen.width(); ++x) {
                    const QPointF punto(x / escala, y / escala);
                    bool enTarjeta = false;
                    for (const QString& c : quedan)
                        if (pendientes->cajaDe(c)->adjusted(-4, -4, 4, 4).contains(punto)) enTarjeta = true;
                    if (enTarjeta) continue;
                    const QColor px = imagen.pixelColor(x, y);
                    // Adds up the differences of the three channels, so blended edges count too: a
                    // pixel 15 off in each channel sums 45 and counts as accent, one 20 off in
                    // each sums 60 and does not.
                    if (std::abs(px.red() - acento.red()) + std::abs(px.green() - acento.green()) +
                            std::abs(px.blue() - acento.blue()) <
                        60)
                        ++enAcento;
                }
            EXPECT_EQ(enAcento, 0);
        }
        EXPECT_TRUE(enColumna("status:pending").isEmpty());
        TearDown();
    }
}

TEST_F(TableroEnPantalla, EscapeCancelaSinMoverNada) {
    crear();
    // A copy of the whole task list, so a change in any field of any task would show, not just a
    // change of column.
    const Json antes = demo->c->activeChat()["milestones"];
    levantar("status:pending", "p1");
    CuerpoDeColumna* destino = cuerpo("label:l2");
    moverA(destino->viewport(), QPoint(100, 40));
    EXPECT_TRUE(destino->sobreElCuerpo());
    EXPECT_EQ(destino->textoDeAyuda(), QStringLiteral("Soltar acá"));
    // The key goes to whatever has the focus, as it would from a keyboard, or to the window when
    // nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ventana.get(), Qt::Key_Escape);
    EXPECT_FALSE(vista->arrastre().activo());
    EXPECT_FALSE(destino->sobreElCuerpo());
    EXPECT_FALSE(vista->tablero()->desplazador().autoDesplazando());
    // The release that follows drops nothing.
    QTest::mouseRelease(destino->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 40));
    QCoreApplication::processEvents();
    EXPECT_EQ(demo->c->activeChat()["milestones"], antes);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
}

TEST_F(TableroEnPantalla, CercaDelBordeElTableroSeDesplazaUnaVezArmado) {
    crear(720);
    DesplazadorDeTablero& d = vista->tablero()->desplazador();
    ASSERT_GT(d.maximo(), 0);
    levantar("status:pending", "p1");
    // Auto-scroll runs from the moment the card is lifted, even while the board stays still; being
    // on does not mean that it is moving.
    ASSERT_TRUE(d.autoDesplazando());
    // A first tick with the pointer on the card: out of every zone.
    demo->reloj.advance(16);
    TableroDesplazable* t = vista->tablero();
    const int y = t->height() / 2;
    // Into the right edge zone and held still: nothing yet.
    moverA(t, QPoint(t->width() - 30, y));
    // Ten ticks of 16 ms make 160 ms, short of the 250 ms needed; the ten that follow bring it to
    // 320 ms and the board starts to move.
    for (int i = 0; i < 10; ++i) demo->reloj.advance(16);
    EXPECT_EQ(d.desplazamiento(), 0);
    // Past 250 ms (it had been outside the zones first): the board scrolls, faster at the edge.
    for (int i = 0; i < 10; ++i) demo->reloj.advance(16);
    const double primero = d.desplazamiento();
    EXPECT_GT(primero, 0);
    moverA(t, QPoint(t->width() - 1, y));
    for (int i = 0; i < 10; ++i) demo->reloj.advance(16);
    // At 1200 pixels a second, ten ticks of 16 ms cover 192 pixels. A tenth less is accepted, so
    // at least 172.8 are needed here, counted from where the board was before the pointer reached
    // the very edge.
    EXPECT_GT(d.desplazamiento() - primero, 10 * 0.016 * 1200 * 0.9);
    // The release stops it.
    soltarEn(t, QPoint(t->width() - 1, y));
    EXPECT_FALSE(d.autoDesplazando());
}

// While a card is held at the right edge the board scrolls under its copy: the pixels move,
// and only what comes in at the edges and what lies under the copy is painted again.
TEST_F(TableroEnPantalla, BajoUnaTarjetaArrastradaElTableroSeDesplazaSinRepintarLoQueNoCambia) {
    crear(1200);
    TableroDesplazable* t = vista->tablero();
    DesplazadorDeTablero& d = t->desplazador();
    // Leaves enough room to scroll for the steps below, which stop once the board reaches its end.
    ASSERT_GT(d.maximo(), 100);
    levantar("status:pending", "p1");
    demo->reloj.advance(16);
    const QPoint enElBorde(t->width() - 1, t->height() / 2);
    moverA(t, enElBorde);
    // Ticks until the board first moves, up to 480 ms, so the test does not depend on the exact
    // tick at which scrolling is armed.
    for (int i = 0; i < 30 && d.desplazamiento() == 0; ++i) {
        demo->reloj.advance(16);
        QCoreApplication::processEvents();
    }
    ASSERT_GT(d.desplazamiento(), 0);
    QCoreApplication::processEvents();
    const QWidget* copia = vista->arrastre().copia();
    ASSERT_NE(copia, nullptr);
    for (int paso = 0; paso < 5 && d.desplazamiento() < d.maximo(); ++paso) {
        std::vector<int> antes;
        for (VistaDeColumna* c : vista->columnasEnOrden()) antes.push_back(c->cuerpo()->repintados());
        const double desde = d.desplazamiento();
        demo->reloj.advance(16);
        // Events run twice so that work posted during the first round is also done before the
        // repaints are counted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_GT(d.desplazamiento(), desde);
        // Clear of the edges (the fades, the strip that comes in) and of the copy.
        const QRect cubierto(copia->mapTo(ventana.get(), QPoint(0, 0)), copia->size());
        const QRect libre = QRect(t->mapTo(ventana.get(), QPoint(0, 0)), t->size()).adjusted(60, 0, -60, 0);
        int vistas = 0;
        const auto columnas = vista->columnasEnOrden();
        for (std::size_t i = 0; i < columnas.size(); ++i) {
            QWidget* v = columnas[i]->cuerpo()->viewport();
            const QRect caja(v->mapTo(ventana.get(), QPoint(0, 0)), v->size());
            // Only columns wholly inside the clear area count, and the copy is widened by 40
            // pixels on each side because it may also spoil what lies just beside it.
            if (!libre.contains(caja) || caja.intersects(cubierto.adjusted(-40, 0, 40, 0))) continue;
            ++vistas;
            EXPECT_EQ(columnas[i]->cuerpo()->repintados(), antes[i]) << columnas[i]->objectName().toStdString();
        }
        // If every column had been skipped, the loop would have checked nothing; at least two must
        // have been clear on each step.
        EXPECT_GE(vistas, 2);
    }
    // Ends the drag before the fixture takes the board down.
    soltarEn(t, enElBorde);
}

// The dragged column takes the index of the one it is dropped on: pending goes from 0 to 2, and
// active and completed each move one place to the left.
TEST_F(TableroEnPantalla, UnaColumnaArrastradaSobreOtraTomaSuLugar) {
    crear();
    EncabezadoDeColumna* encabezado = vista->columna(QStringLiteral("status:pending"))->encabezado();
    QTest::mousePress(encabezado, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    // A column is dragged sideways only, so the move that starts it is horizontal, unlike the one
    // that lifts a card.
    QTest::mouseMove(encabezado, QPoint(80, 20));
    ASSERT_TRUE(vista->arrastre().activo());
    EXPECT_TRUE(vista->arrastre().soloHorizontal());
    VistaDeColumna* realizadas = vista->columna(QStringLiteral("status:completed"));
    moverA(realizadas, QPoint(100, 200));
    // The column under the pointer gets an outline while it is the target, which tells the user
    // whose place would be taken.
    EXPECT_GT(realizadas->contorno(), 0);
    soltarEn(realizadas, QPoint(100, 200));
    EXPECT_EQ(modelo->foto()->clavesDeColumnas(),
              (QStringList{"status:active", "status:completed", "status:pending", "label:l1", "label:l2"}));
    EXPECT_EQ(vista->columnasEnOrden().front()->clave(), QStringLiteral("status:active"));
}

TEST_F(TableroEnPantalla, UnaColumnaVaciaLoDice) {
    crear();
    CuerpoDeColumna* vacia = cuerpo("label:l2");
    EXPECT_TRUE(vacia->filas().empty());
    EXPECT_EQ(vacia->textoDeAyuda(), QStringLiteral("Sin tareas. Arrastrá una acá o creá una nueva."));
    ASSERT_NE(vacia->botonNuevaTarea(), nullptr);
    EXPECT_EQ(vacia->botonNuevaTarea()->objectName(), QStringLiteral("board-add-card-label:l2"));
    // The button creates nothing by itself: it emits a signal with the column's name and, for a
    // label column, the label's id, which the receiver needs to put the new task there.
    QSignalSpy creadas(vista, &MilestoneBoardView::alCrearTarea);
    vacia->botonNuevaTarea()->click();
    ASSERT_EQ(creadas.count(), 1);
    EXPECT_EQ(creadas.at(0).at(1).toString(), QStringLiteral("Bloqueadas"));
    EXPECT_EQ(creadas.at(0).at(2).value<std::optional<QString>>(), QStringLiteral("l2"));
}

TEST_F(TableroEnPantalla, SoloLasColumnasDeEtiquetaTienenMenu) {
    crear();
    // State columns are fixed, so they get no menu button at all rather than a disabled one.
    EXPECT_EQ(vista->columna(QStringLiteral("status:pending"))->encabezado()->botonDeMenu(), nullptr);
    QToolButton* menu = vista->columna(QStringLiteral("label:l1"))->encabezado()->botonDeMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Opciones de la columna"));
    menu->click();
    QCoreApplication::processEvents();
    for (const char* clave : {"menu-columna-rename", "menu-columna-color", "menu-columna-delete"})
        EXPECT_NE(ventana->findChild<QPushButton*>(QString::fromLatin1(clave)), nullptr) << clave;
    // Renaming to blanks changes nothing.
    ventana->findChild<QPushButton*>(QStringLiteral("menu-columna-rename"))->click();
    QCoreApplication::processEvents();
    auto* campo = ventana->findChild<QLineEdit*>(QStringLiteral("texto-de-tablero-campo"));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->text(), QStringLiteral("Revisión"));
    // The field starts with the current name. Blanks are not empty text, so this only passes if
    // the name is trimmed before it is judged.
    campo->setText(QStringLiteral("   "));
    ventana->findChild<QPushButton*>(QStringLiteral("texto-de-tablero-guardar"))->click();
    QCoreApplication::processEvents();
    // The model is refreshed before reading the name, otherwise a rename that did go through could
    // stay unnoticed.
    modelo->actualizar();
    EXPECT_EQ(modelo->foto()->etiqueta(QStringLiteral("l1"))->name, QStringLiteral("Revisión"));
}

// A long press on a card, or on the desktop its right click, opens "Mover a…"; a right click
// beside the cards opens nothing.
TEST_F(TableroEnPantalla, UnaPulsacionLargaOUnClicDerechoAbrenMoverA) {
    for (const bool clicDerecho : {false, true}) {
        SCOPED_TRACE(clicDerecho);
        crear();
        QWidget* v = cuerpo("status:pending")->viewport();
        const QPoint en = centroDe("status:pending", "p1");
        if (clicDerecho) {
            // 30 pixels under the last card is still the same viewport but no card, so the
            // position alone decides whether the sheet opens.
            const QPoint debajo(en.x(), int(cuerpo("status:pending")->cajaDe(QStringLiteral("p2"))->bottom()) + 30);
            QContextMenuEvent alLado(QContextMenuEvent::Mouse, debajo, v->mapToGlobal(debajo));
            QApplication::sendEvent(v, &alLado);
            QCoreApplication::processEvents();
            EXPECT_EQ(ventana->findChild<QWidget*>(QStringLiteral("selector-de-estado")), nullptr);
            QContextMenuEvent sobre(QContextMenuEvent::Mouse, en, v->mapToGlobal(en));
            QApplication::sendEvent(v, &sobre);
        } else {
            QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, en);
            // The press is held in place while the clock moves 600 ms, enough for a long press.
            // The button stays down until the end of the pass, so the sheet has to open without
            // waiting for the release.
            demo->reloj.advance(600);
        }
        QCoreApplication::processEvents();
        QWidget* hoja = ventana->findChild<QWidget*>(QStringLiteral("selector-de-estado"));
        ASSERT_NE(hoja, nullptr);
        EXPECT_NE(ventana->findChild<QWidget*>(QStringLiteral("selector-estado-pending")), nullptr);
        // The focus is on one of its options, for the keys.
        const QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        EXPECT_TRUE(hoja->isAncestorOf(foco));
        EXPECT_TRUE(foco->objectName().startsWith(QStringLiteral("selector-estado-")))
            << foco->objectName().toStdString();
        if (clicDerecho) {
            // A change of the board while the sheet is open makes its options again: the
            // option with the focus keeps it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* segunda = QApplication::focusWidget();
            ASSERT_NE(segunda, foco);
            // The name is kept because the options are made again on a change: the widget pointed
            // to may be gone, and the one that takes its place is known by its name.
            const QString nombre = segunda->objectName();
            ASSERT_TRUE(nombre.startsWith(QStringLiteral("selector-"))) << nombre.toStdString();
            PedidoDeMovimiento p;
            p.workflow = TaskWorkflow::completed;
            // a1 is not the card the sheet was opened for; any change on the board is enough to
            // remake the options.
            auto movida = demo->c->setMilestoneState(QStringLiteral("a1"), p);
            modelo->actualizar();
            QCoreApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), nombre);
            EXPECT_TRUE(hoja->isAncestorOf(QApplication::focusWidget()));
            // The option with the focus turned off by the change: another option takes it.
            auto* importante = hoja->findChild<QWidget*>(QStringLiteral("selector-importante"));
            ASSERT_NE(importante, nullptr);
            ASSERT_TRUE(importante->isEnabled());
            importante->setFocus(Qt::TabFocusReason);
            PedidoDeMovimiento hecha;
            hecha.workflow = TaskWorkflow::completed;
            // This time p1 itself is completed, which turns off the option that has the focus.
            // Focus must not leave the sheet or stay on a disabled option, or the keys would stop
            // working there.
            auto completada = demo->c->setMilestoneState(QStringLiteral("p1"), hecha);
            modelo->actualizar();
            QCoreApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(hoja->isAncestorOf(QApplication::focusWidget()));
            EXPECT_TRUE(QApplication::focusWidget()->isEnabled());
        }
        if (!clicDerecho) QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, en);
        TearDown();
    }
}

// The keys and the accessibility tree have to reach the same actions as the mouse, down to the
// same signal for opening a task.
TEST_F(TableroEnPantalla, ConElTecladoYParaLosLectores) {
    crear();
    QSignalSpy abrir(vista, &MilestoneBoardView::alAbrirTarea);
    CuerpoDeColumna* activas = cuerpo("status:active");
    activas->setFocus(Qt::TabFocusReason);
    // On entering the column the first card, a1, is the current one, so one press of Down leads to
    // a2.
    QTest::keyClick(activas, Qt::Key_Down);
    QTest::keyClick(activas, Qt::Key_Return);
    ASSERT_EQ(abrir.count(), 1);
    EXPECT_EQ(abrir.at(0).at(0).toString(), QStringLiteral("a2"));

    QAccessibleInterface* lista = QAccessible::queryAccessibleInterface(activas);
    ASSERT_NE(lista, nullptr);
    EXPECT_EQ(lista->role(), QAccessible::List);
    // The cards are not looked up as widgets here: the list interface offers one child for each of
    // the three cards in the column.
    ASSERT_EQ(lista->childCount(), 3);
    QAccessibleInterface* tarjeta = lista->child(0);
    EXPECT_EQ(tarjeta->role(), QAccessible::Button);
    EXPECT_EQ(tarjeta->text(QAccessible::Name), QStringLiteral("Tarea a1"));
    auto* acciones = tarjeta->actionInterface();
    ASSERT_NE(acciones, nullptr);
    // Moving is offered as an action of its own because a screen reader's user cannot drag the
    // card.
    EXPECT_EQ(acciones->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), QStringLiteral("Mover a…")}));
    // Pressing through the interface adds to the same spy, so the count goes from 1 to 2 and the
    // second entry names a1.
    acciones->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(abrir.count(), 2);
    EXPECT_EQ(abrir.at(1).at(0).toString(), QStringLiteral("a1"));
    QAccessibleInterface* encabezado =
        QAccessible::queryAccessibleInterface(vista->columna(QStringLiteral("status:active"))->encabezado());
    EXPECT_EQ(encabezado->role(), QAccessible::Heading);
}

}  // namespace
}  // namespace tolvan::test
