/*
 * Drives a VistaPorEstado inside a real 420 x 700 window with synthetic mouse events, and checks
 * its pages, drags, swipes, header tabs and long lists. The fixture feeds it a small board and an
 * Anfitrion that supplies the cards, answers whether a drop is allowed and writes down the moves
 * asked of it. Time comes from a ManualClock, so a long press or a page turn at the edge happens
 * only when a test advances it. Drops come back through the alSoltar signal, while swipes and
 * their undo go through the host's moverAlDeslizar. Widgets are found by object name, so those
 * names are part of what the tests rely on.
 */
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"

#include "core/clock.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/empty_state.h"
#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/lista_del_navegador.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <ostream>
#include <set>

// Lets gtest print a QString as quoted text when a comparison fails. gtest finds it by
// argument-dependent lookup, so it has to sit in the global namespace, where QString lives.
inline void PrintTo(const QString& texto, std::ostream* os) { *os << '"' << texto.toStdString() << '"'; }

namespace tolvan {
namespace {

constexpr auto kP = TaskWorkflow::pending;
constexpr auto kA = TaskWorkflow::active;
constexpr auto kR = TaskWorkflow::completed;

// Holds both a move asked of the host and a drop reported by the view. An empty columna means the
// state as a whole, with no column named.
struct Movida {
    QString clave;
    TaskWorkflow estado;
    std::optional<QString> columna;
};

// kA card takes its presses, as the task cards do.
class Tarjeta final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // An accepted mouse event is not passed on to the parent widgets, so long presses and swipes
    // must work in these tests without any ancestor receiving the press by propagation.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

// The embedding screen of these tests: plain cards, drops refused where the task already
// is, and swipe moves that are only written down.
class Anfitrion final : public AnfitrionDelNavegador {
public:
    // The fixed height of 60 is what the long-page tests count on: they expect each row to measure
    // 60 plus FilaDelNavegador::kEspacio.
    QWidget* tarjeta(const QString& clave, QWidget* padre) override {
        auto* t = new Tarjeta(clave, padre);
        t->setObjectName(QStringLiteral("tarjeta-") + clave);
        t->setFixedHeight(60);
        t->setMinimumWidth(100);
        return t;
    }
    // Names the column when the page shows a single one and the state otherwise; the empty page of
    // p2 is thus titled "No hay tareas en Segunda".
    std::pair<QString, QString> vacio(TaskWorkflow estado, const ColumnaNav<QString>* columna) const override {
        return {QStringLiteral("No hay tareas en ") + (columna ? columna->nombre : estado.etiqueta()),
                QStringLiteral("Creá una.")};
    }
    // The key alone decides: a card whose key starts with "fija" can be neither dragged nor
    // swiped.
    bool puedeMover(const QString& clave) const override { return !clave.startsWith(QLatin1String("fija")); }
    // Another state is accepted, and within the same state only a named column that differs from
    // the card's. With t1 in pending/p1, a drop on pending/p2 is taken, while pending/p1 and
    // pending without a column are refused. An unknown key is accepted, and testing for end()
    // first keeps the iterator from being dereferenced.
    bool puedeSoltar(const QString& clave, TaskWorkflow estado, const std::optional<QString>& columna) const override {
        const auto it = ubicacion.find(clave);
        return it == ubicacion.end() || it->second.first != estado || (columna && it->second.second != columna);
    }
    // Notes the request before answering, so a failed move is counted too. It awaits nothing, so
    // the task is already finished when the call returns and a test can read movidas straight
    // after a click. The parameters are taken by value because a coroutine's reference parameters
    // could outlive what they refer to.
    QCoro::Task<bool> moverAlDeslizar(QString clave, TaskWorkflow estado, std::optional<QString> columna) override {
        movidas.push_back({clave, estado, columna});
        co_return exito;
    }
    // Gives the same estimate for any card and width, and notes the width asked for, so a test can
    // tell at which widths the rows were estimated.
    std::optional<int> altoEstimado(const QString&, int ancho) const override {
        anchosPedidos.insert(ancho);
        return estimado;
    }

    // Where puedeSoltar believes each card is. Neither a drop nor a swipe updates it, so it has to
    // agree with the board passed to reconstruir.
    std::map<QString, std::pair<TaskWorkflow, std::optional<QString>>> ubicacion;
    // In the order of the calls, with an undo adding an entry of its own; the tests read it by
    // index.
    std::vector<Movida> movidas;
    // The answer moverAlDeslizar gives; set to false, it makes the next swipes fail.
    bool exito = true;
    std::optional<int> estimado;  // the cards are 60 high
    // Mutable because altoEstimado is const. As a set it keeps distinct widths only, so a single
    // element means the rows were estimated at one width throughout.
    mutable std::set<int> anchosPedidos;
};

ColumnaNav<QString> col(QString id, QString nombre, QStringList claves) {
    return {std::move(id), std::move(nombre), std::vector<QString>(claves.begin(), claves.end()), false};
}

// Pages: pending/todas 0, pending/p1 1, pending/p2 2, active 3, completed 4.
std::vector<EstadoPorClaves> tablero() {
    // Only pending is paged by column, so its two columns give three pages, the joint one
    // included, while active and completed give one each. p2 is empty, which the tests of sections
    // and empty pages need, and "fija" is the card the host won't let move.
    return {{kP, {col("p1", "Primera", {"t1", "t2"}), col("p2", "Segunda", {})}, true},
            {kA, {col("a1", "Activa", {"t3", "fija"})}, false},
            {kR, {col("r1", "Realizada", {"t4"})}, false}};
}

class VistaPorEstadoTest : public ::testing::Test {
protected:
    // Leaves the view on the active page, where several tests start without navigating. The host's
    // places are filled in before the view gets its board, and a window that is never exposed
    // fails the ASSERT, which makes gtest skip the test's body.
    void SetUp() override {
        anfitrion = std::make_shared<Anfitrion>();
        anfitrion->ubicacion = {{"t1", {kP, QString("p1")}},
                                {"t2", {kP, QString("p1")}},
                                {"t3", {kA, std::nullopt}},
                                {"fija", {kA, std::nullopt}},
                                {"t4", {kR, std::nullopt}}};
        ventana = std::make_unique<QWidget>();
        ventana->resize(420, 700);
        // The window is the parent and so owns the view. The view is handed the manual clock, so
        // no long press or edge turn comes about through real time passing.
        vista = new VistaPorEstado(anfitrion, {"", 96, true, true}, ventana.get(), &reloj);
        vista->setGeometry(0, 0, 420, 700);
        vista->reconstruir(tablero(), QString("g1"));
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The toast is reached through static functions and isn't tied to this fixture; left on
        // screen, it could break the next test that expects enPantalla() to be null.
        Toaster::ocultar();
        ventana.reset();
    }

    // The task's row on the current page.
    FilaDelNavegador* fila(const QString& clave) const {
        // Builds the list's object name from the current page: pending/p2 gives
        // "lista-pending-p2", and a page without a column ends in "-todas". The result is null
        // when the page doesn't hold the card or its row hasn't been made, and the long-page tests
        // use that to tell which rows exist.
        const PaginaNav p = vista->pagina();
        auto* lista = vista->findChild<QWidget*>(QStringLiteral("lista-") + p.estado.name() + "-" +
                                                 p.columnaId.value_or("todas"));
        return lista ? lista->findChild<FilaDelNavegador*>(QStringLiteral("tarea-") + clave) : nullptr;
    }
    // Presses the task's card and holds it for the long press.
    QWidget* mantener(const QString& clave) {
        // EXPECT with an early return, since gtest's ASSERT macros can't be used in a function
        // that returns a value. Callers have to check for null themselves.
        FilaDelNavegador* f = fila(clave);
        EXPECT_NE(f, nullptr) << clave.toStdString();
        if (!f) return nullptr;
        QWidget* t = f->tarjeta();
        QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, t->rect().center());
        // Half a second on the manual clock completes the long press. The button stays down, so
        // the caller still has to release it, with soltarEn when a drag has begun.
        reloj.advance(500);
        QCoreApplication::processEvents();
        return t;
    }
    // Once a drag is on, moves and the release are sent to the view in its own coordinates, not to
    // the card that was pressed; a swipe, in contrast, keeps sending them to the card.
    void moverA(QPoint enVista) { QTest::mouseMove(vista, enVista); }
    void soltarEn(QPoint enVista) {
        QTest::mouseRelease(vista, Qt::LeftButton, Qt::NoModifier, enVista);
        QCoreApplication::processEvents();
    }

    ManualClock reloj;
    // Shared with the view, so a test can change exito or estimado while the view is already using
    // the host.
    std::shared_ptr<Anfitrion> anfitrion;
    std::unique_ptr<QWidget> ventana;
    // Owned by ventana, so it dangles once TearDown resets the window.
    VistaPorEstado* vista = nullptr;
};

// The drops a view reported.
std::shared_ptr<std::vector<Movida>> escucharSoltadas(VistaPorEstado* vista) {
    // The lambda holds the vector by shared pointer, so it stays valid whichever goes first, the
    // connection or the test's own handle. With the view as context object, the connection ends
    // when the view does.
    auto soltadas = std::make_shared<std::vector<Movida>>();
    QObject::connect(vista, &VistaPorEstado::alSoltar, vista,
                     [soltadas](const QString& clave, TaskWorkflow estado, const std::optional<QString>& columna) {
                         soltadas->push_back({clave, estado, columna});
                     });
    return soltadas;
}

TEST_F(VistaPorEstadoTest, UnaPulsacionLargaSoltadaSinMoverAbreElElegidor) {
    QSignalSpy elegir(vista, &VistaPorEstado::alElegirDestino);
    const auto soltar = escucharSoltadas(vista);
    QWidget* t = mantener("t3");
    ASSERT_TRUE(t);
    EXPECT_EQ(vista->arrastrada(), QString("t3"));
    // The card's centre in view coordinates, since from here on the pointer events go to the view.
    // The offset of (3, 3) is about 4.2 px away, too little to count as a move.
    const QPoint donde = t->mapTo(vista, t->rect().center());
    moverA(donde + QPoint(3, 3));  // within the 12 px circle
    soltarEn(donde + QPoint(3, 3));
    ASSERT_EQ(elegir.count(), 1);
    EXPECT_EQ(elegir.at(0).at(0).toString(), "t3");
    EXPECT_TRUE(soltar->empty());  // its own page refuses it
    EXPECT_FALSE(vista->arrastrada());
}

TEST_F(VistaPorEstadoTest, UnaPulsacionLargaMovidaYSoltadaFueraNoAbreNada) {
    QSignalSpy elegir(vista, &VistaPorEstado::alElegirDestino);
    const auto soltar = escucharSoltadas(vista);
    QWidget* t = mantener("t3");
    ASSERT_TRUE(t);
    const QPoint donde = t->mapTo(vista, t->rect().center());
    // The first step, 10 px, is still inside the 12 px circle and the second, 40 px, leaves it, so
    // the release no longer counts as a still long press. It lands on the active page, where t3
    // already is, so the host refuses the drop and neither signal is sent.
    moverA(donde + QPoint(0, 10));
    moverA(donde + QPoint(0, 40));
    soltarEn(donde + QPoint(0, 40));
    EXPECT_EQ(elegir.count(), 0);
    EXPECT_TRUE(soltar->empty());
    EXPECT_FALSE(vista->arrastrada());
}

TEST_F(VistaPorEstadoTest, UnaTareaQueNoSeMueveNoSeArrastraYSuPulsacionLargaAbreElElegidor) {
    QSignalSpy elegir(vista, &VistaPorEstado::alElegirDestino);
    FilaDelNavegador* f = fila("fija");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->deslizador(), nullptr);
    // For a card that can't be dragged the chooser opens as soon as the press has lasted long
    // enough, while the button is still down; a draggable card waits for the release.
    mantener("fija");
    EXPECT_FALSE(vista->arrastrada());
    EXPECT_FALSE(vista->arrastre().activo());
    ASSERT_EQ(elegir.count(), 1);
    EXPECT_EQ(elegir.at(0).at(0).toString(), "fija");
    QTest::mouseRelease(f->tarjeta(), Qt::LeftButton);
}

TEST_F(VistaPorEstadoTest, SostenidaEnElBordeIzquierdoPasaPaginasYSeSueltaEnLaColumna) {
    const auto soltar = escucharSoltadas(vista);
    QWidget* t = mantener("t3");
    ASSERT_TRUE(t);
    const QPoint donde = t->mapTo(vista, t->rect().center());
    // Ten pixels from the left edge at the card's own height, inside the zone that turns pages.
    const QPoint borde(10, donde.y());
    // A first step of 20 px takes the pointer out of the 12 px circle, so the drag counts as moved
    // before it reaches the edge.
    moverA(donde + QPoint(-20, 0));
    moverA(borde);
    EXPECT_TRUE(vista->giraEnElBorde());
    reloj.advance(649);
    EXPECT_EQ(vista->pagina(), (PaginaNav{kA, std::nullopt}));
    reloj.advance(1);  // the first turn, 650 ms after entering the zone
    QCoreApplication::processEvents();
    // Pages run in one row across the states, so the page before active (3) is pending's last
    // column, p2 (2), not pending's joint page.
    EXPECT_EQ(vista->pagina(), (PaginaNav{kP, QString("p2")}));
    moverA(borde + QPoint(2, 0));
    // Released while still inside the edge zone: the drop goes to the page now shown, with its
    // column, and the turning has to stop with the drag.
    soltarEn(borde + QPoint(2, 0));
    ASSERT_EQ(soltar->size(), 1u);
    EXPECT_EQ(soltar->at(0).clave, "t3");
    EXPECT_EQ(soltar->at(0).estado, kP);
    EXPECT_EQ(soltar->at(0).columna, QString("p2"));
    EXPECT_FALSE(vista->giraEnElBorde());
}

TEST_F(VistaPorEstadoTest, SostenidaEnElBordeDerechoDeLaUltimaPaginaNoPasaNada) {
    vista->irAEstado(kR);
    QCoreApplication::processEvents();
    QWidget* t = mantener("t4");
    ASSERT_TRUE(t);
    const QPoint donde = t->mapTo(vista, t->rect().center());
    moverA(donde + QPoint(20, 0));
    moverA(QPoint(vista->width() - 10, donde.y()));
    EXPECT_TRUE(vista->giraEnElBorde());  // the timer runs
    // 1950 ms is well past the 650 ms of a first turn, so the page stays put because there is none
    // after completed, not because time was short.
    reloj.advance(650 * 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(vista->pagina(), (PaginaNav{kR, std::nullopt}));
    moverA(QPoint(vista->width() / 2, donde.y()));  // back to the middle: the turning stops
    EXPECT_FALSE(vista->giraEnElBorde());
    soltarEn(QPoint(vista->width() / 2, donde.y()));
}

// Swipes the task's card sideways by `dx` pixels on the screen (the card and its page may
// slide under the pointer; the events still go to the card, as the pressed widget's do).
void deslizar(QWidget* tarjeta, int dx) {
    // The pointer's path is fixed in screen coordinates at the press and mapped back to the card
    // at each step. The card slides along with the swipe, so plain local positions would add its
    // own shift to the movement. With dx = 250 the pointer advances 25 px a step.
    const QPoint c = tarjeta->rect().center();
    const QPoint global = tarjeta->mapToGlobal(c);
    QTest::mousePress(tarjeta, Qt::LeftButton, Qt::NoModifier, c);
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(tarjeta, tarjeta->mapFromGlobal(global + QPoint(dx * i / 10, 0)));
    QTest::mouseRelease(tarjeta, Qt::LeftButton, Qt::NoModifier, tarjeta->mapFromGlobal(global + QPoint(dx, 0)));
    QCoreApplication::processEvents();
}

TEST_F(VistaPorEstadoTest, UnDeslizamientoLogradoDiceMovidaYDeshacerLaDevuelve) {
    FilaDelNavegador* f = fila("t3");
    ASSERT_TRUE(f && f->deslizador());
    // Forward of active is completed. Back is the nearest place before it, pending's last column,
    // and the label names that column because pending is paged by column.
    EXPECT_EQ(f->deslizador()->acciones(), (QStringList{"Avanzar a Realizada", "Volver a Pendiente · Segunda"}));
    deslizar(f->tarjeta(), 250);
    ASSERT_EQ(anfitrion->movidas.size(), 1u);
    EXPECT_EQ(anfitrion->movidas[0].estado, kR);
    EXPECT_EQ(anfitrion->movidas[0].columna, std::nullopt);
    ToastView* aviso = Toaster::enPantalla();
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->texto(), "Movida a Realizada");
    ASSERT_NE(aviso->botonDeAccion(), nullptr);
    EXPECT_EQ(aviso->botonDeAccion()->text(), "Deshacer");
    EXPECT_EQ(vista->pagina(), (PaginaNav{kA, std::nullopt}));  // the swipe turned no page

    // The undo is a second call to moverAlDeslizar with the place the card came from. The host
    // finishes without suspending, so the entry can be checked with no event processing in
    // between.
    aviso->botonDeAccion()->click();
    ASSERT_EQ(anfitrion->movidas.size(), 2u);
    EXPECT_EQ(anfitrion->movidas[1].clave, "t3");
    EXPECT_EQ(anfitrion->movidas[1].estado, kA);  // back to its state, without a column
    EXPECT_EQ(anfitrion->movidas[1].columna, std::nullopt);
}

// Three entries build up in movidas: 0 is the failed swipe, 1 the successful one and 2 its undo.
// Forward of p1 is p2 in the same state, so the toast names the column instead of the state.
TEST_F(VistaPorEstadoTest, UnDeslizamientoFallidoNoDiceNadaYDeshacerVuelveASuColumna) {
    anfitrion->exito = false;
    vista->irA({kP, QString("p1")});
    QCoreApplication::processEvents();
    FilaDelNavegador* f = fila("t1");
    ASSERT_TRUE(f);
    deslizar(f->tarjeta(), 250);
    ASSERT_EQ(anfitrion->movidas.size(), 1u);
    EXPECT_EQ(anfitrion->movidas[0].columna, QString("p2"));
    EXPECT_EQ(Toaster::enPantalla(), nullptr);

    // kA successful one's undo goes back to the former column of a state paged by column.
    anfitrion->exito = true;
    f = fila("t1");
    ASSERT_TRUE(f);
    deslizar(f->tarjeta(), 250);
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(Toaster::enPantalla()->texto(), "Movida a Segunda");
    Toaster::enPantalla()->botonDeAccion()->click();
    ASSERT_EQ(anfitrion->movidas.size(), 3u);
    EXPECT_EQ(anfitrion->movidas[2].estado, kP);
    EXPECT_EQ(anfitrion->movidas[2].columna, QString("p1"));
}

TEST_F(VistaPorEstadoTest, SinDestinoHaciaEseLadoElDeslizamientoPasaLaPagina) {
    vista->irA({kP, QString("p1")});
    QCoreApplication::processEvents();
    FilaDelNavegador* f = fila("t1");
    ASSERT_TRUE(f && f->deslizador());
    EXPECT_FALSE(f->datos().atras);  // nothing lies back of pending's first column
    // A swipe to the right moves a card forward and one to the left moves it back. With no place
    // back, the leftward swipe falls to the pages and brings in the next one, p2, without asking
    // the host for anything.
    deslizar(f->tarjeta(), -250);
    EXPECT_TRUE(anfitrion->movidas.empty());
    EXPECT_EQ(vista->pagina(), (PaginaNav{kP, QString("p2")}));
}

TEST_F(VistaPorEstadoTest, LasSeccionesLasPaginasDeUnaColumnaYLasVacias) {
    // Going to a state paged by column lands on its joint page, which has a titled section for
    // each column, the empty one included. The page of a single column carries no such title.
    vista->irAEstado(kP);
    QCoreApplication::processEvents();
    auto* todas = vista->findChild<QWidget*>("lista-pending-todas");
    ASSERT_TRUE(todas);
    auto* vacia = todas->findChild<QWidget*>("seccion-p2");
    ASSERT_TRUE(vacia);
    auto* sub = vacia->findChild<SubrotuloDeColumna*>("subrotulo-p2");
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->accessibleName(), "Segunda, 0 tareas");
    EXPECT_EQ(todas->findChild<QWidget*>("subrotulo-p1")->accessibleName(), "Primera, 2 tareas");

    vista->irA({kP, QString("p1")});
    QCoreApplication::processEvents();
    auto* unaColumna = vista->findChild<QWidget*>("lista-pending-p1");
    ASSERT_TRUE(unaColumna);
    EXPECT_EQ(unaColumna->findChild<SubrotuloDeColumna*>(), nullptr);
    EXPECT_NE(unaColumna->findChild<QWidget*>("tarea-t2"), nullptr);

    vista->irA({kP, QString("p2")});
    QCoreApplication::processEvents();
    auto* sinTareas = vista->findChild<QWidget*>("lista-pending-p2");
    ASSERT_TRUE(sinTareas);
    auto* texto = sinTareas->findChild<EmptyState*>("vacio-columna");
    ASSERT_TRUE(texto);
    EXPECT_EQ(texto->datos().titulo, "No hay tareas en Segunda");
}

// An empty column's texts wrap inside the page and show whole, however long its name.
TEST_F(VistaPorEstadoTest, LosTextosDeUnaColumnaVaciaSeVenEnteros) {
    for (const QString nombre :
         {QString("Ideas"), QString("Para probar"), QString("Para probar con el equipo de ventas"),
          QString("Esperando la respuesta del proveedor de envases del sur del país")}) {
        SCOPED_TRACE(nombre.toStdString());
        vista->reconstruir({{kP, {col("p1", "Primera", {"t1"}), col("p2", nombre, {})}, true},
                            {kA, {col("a1", "Activa", {"t3"})}, false},
                            {kR, {col("r1", "Realizada", {})}, false}},
                           QString("g1"));
        vista->irA({kP, QString("p2")});
        QCoreApplication::processEvents();
        // processEvents alone does not delete objects handed to deleteLater. The former pages
        // would still be children of the view, and findChild could return one of them under the
        // same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the former pages
        auto* pagina = vista->findChild<QScrollArea*>("lista-pending-p2");
        ASSERT_TRUE(pagina);
        auto* texto = pagina->findChild<EmptyState*>("vacio-columna");
        ASSERT_TRUE(texto);
        const QList<QLabel*> etiquetas = texto->findChildren<QLabel*>();
        ASSERT_EQ(etiquetas.size(), 2);
        for (QLabel* l : etiquetas) {
            SCOPED_TRACE(l->text().toStdString());
            // A label at least as tall as its text needs at its width shows all its wrapped lines;
            // the next check keeps its right edge inside the viewport.
            EXPECT_GE(l->height(), l->heightForWidth(l->width()));
            EXPECT_LE(l->mapTo(pagina->viewport(), QPoint(l->width(), 0)).x(), pagina->viewport()->width());
        }
    }
}

TEST_F(VistaPorEstadoTest, LaCabeceraAbreElEstadoActualYSusPestanas) {
    CabeceraPorEstado* c = vista->cabecera();
    auto* cerrado = c->findChild<QAbstractButton*>("nav-estado-pending");
    ASSERT_TRUE(cerrado);
    EXPECT_EQ(cerrado->accessibleName(), "Pendiente, 2 tareas");
    EXPECT_EQ(cerrado->width(), CabeceraPorEstado::kAnchoCerrado);
    EXPECT_EQ(c->findChild<QWidget*>("nav-columnas"), nullptr);  // active is not paged
    EXPECT_NE(c->findChild<QWidget*>("nav-nueva-columna"), nullptr);

    QSignalSpy cambio(vista, &VistaPorEstado::alCambiarPagina);
    // Clicking a closed state opens its joint page, whose tab is then the checked one. Its count
    // sums the columns: 2 in p1 and 0 in p2.
    cerrado->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(vista->pagina(), (PaginaNav{kP, std::nullopt}));
    ASSERT_GE(cambio.count(), 1);
    auto* todas = c->findChild<QAbstractButton*>("nav-columna-todas");
    ASSERT_TRUE(todas);
    EXPECT_TRUE(todas->isChecked());
    EXPECT_EQ(todas->accessibleName(), "Pendiente, 2 tareas, todas las columnas");
    auto* segunda = c->findChild<QAbstractButton*>("nav-columna-p2");
    ASSERT_TRUE(segunda);
    EXPECT_EQ(segunda->accessibleName(), "Pendiente, 2 tareas, columna 2 de 2: Segunda, 0 tareas");
    EXPECT_EQ(segunda->accessibleDescription(), "Mantener apretado para las opciones de la columna");
    segunda->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(vista->pagina(), (PaginaNav{kP, QString("p2")}));
    EXPECT_NE(c->findChild<QWidget*>("nav-subrayado"), nullptr);

    QSignalSpy menu(vista, &VistaPorEstado::alMenuDeColumna);
    auto* primera = c->findChild<QAbstractButton*>("nav-columna-p1");
    ASSERT_TRUE(primera);
    // The same 500 ms hold as on a card, here on a tab: it asks for the column's menu, and the
    // release that follows must not count as a click.
    QTest::mousePress(primera, Qt::LeftButton, Qt::NoModifier, primera->rect().center());
    reloj.advance(500);
    QTest::mouseRelease(primera, Qt::LeftButton, Qt::NoModifier, primera->rect().center());
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.at(0).at(1).toString(), "p1");
    EXPECT_EQ(vista->pagina(), (PaginaNav{kP, QString("p2")}));  // the long press chose no tab
}

// kA page of many tasks makes only the rows near what it shows, whatever the estimate of
// their height (none, too low, too high): the rows are estimated at the width they get (the
// page's less its scroll bar, not a width the page passes through while it is laid out), the
// rows made stand one under the other at their true height, the page scrolls to its very last
// row, and the dragged row outlives a scroll.
class UnaPaginaLarga : public VistaPorEstadoTest, public ::testing::WithParamInterface<std::optional<int>> {};

TEST_P(UnaPaginaLarga, HaceSoloLasFilasCercanasYLasPoneEnSuLugar) {
    // Set before the board is rebuilt, because the rows are estimated while the new page is laid
    // out.
    anfitrion->estimado = GetParam();
    std::vector<QString> claves;
    for (int i = 0; i < 300; ++i) claves.push_back(QString("a%1").arg(i));
    // The board from SetUp has already asked for estimates; without clearing, its widths would mix
    // with those of the long page.
    anfitrion->anchosPedidos.clear();
    vista->reconstruir({{kP, {col("p1", "Pendiente", {})}, false},
                        {kA, {{"a1", "Activa", claves, false}}, false},
                        {kR, {col("r1", "Realizada", {})}, false}},
                       QString("otro"));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the former pages
    ASSERT_EQ(vista->pagina(), (PaginaNav{kA, std::nullopt}));
    auto* pagina = vista->findChild<QScrollArea*>("lista-active-todas");
    ASSERT_TRUE(pagina);
    auto* lista = pagina->findChild<ListaDelNavegador*>();
    ASSERT_TRUE(lista);
    EXPECT_LT(lista->width(), pagina->width() - 32);  // the scroll bar takes its share
    // Exactly one width, the final one. An estimate made while the page was still being laid out
    // would add a second element.
    EXPECT_EQ(anfitrion->anchosPedidos, std::set<int>{lista->width()});
    const auto enSuLugar = [&] {
        const std::vector<FilaDelNavegador*> hechas = lista->filasHechas();
        // An ASSERT inside the lambda only leaves the lambda; the test itself goes on.
        ASSERT_FALSE(hechas.empty());
        // Half a view above and below what shows: about 1,400 px of 68 px rows.
        EXPECT_LE(hechas.size(), 30u);
        // One run of rows one under the other (and the dragged one, wherever it is).
        int anterior = -1;
        // Rows made must follow each other without gaps, except around the dragged one. With a1
        // held and the page at its end, the list may jump from a1 to, say, a280, so the check is
        // skipped when either neighbour is the dragged row.
        for (FilaDelNavegador* f : hechas) {
            const int i = f->clave().mid(1).toInt();
            EXPECT_EQ(f->height(), 60 + FilaDelNavegador::kEspacio);
            EXPECT_EQ(f->y(), lista->arribaDe(i));
            if (anterior >= 0 && f->clave() != vista->arrastrada() &&
                QString("a%1").arg(anterior) != vista->arrastrada())
                EXPECT_EQ(i, anterior + 1);
            anterior = i;
        }
    };
    enSuLugar();
    EXPECT_NE(fila("a0"), nullptr);
    EXPECT_EQ(fila("a299"), nullptr);

    // Kept to compare addresses later: after the scroll it has to be the same row object, not one
    // made anew for the same key.
    FilaDelNavegador* arrastrada = fila("a1");
    ASSERT_TRUE(mantener("a1"));
    ASSERT_EQ(vista->arrastrada(), QString("a1"));
    // Scrolled to the end (as far as the bar reaches once the rows there are measured).
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        // Rows reached by a jump are measured only then, which can change the page's height and
        // with it the bar's maximum, so a single jump may stop short of the end.
        pagina->verticalScrollBar()->setValue(pagina->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    enSuLugar();
    FilaDelNavegador* ultima = fila("a299");
    ASSERT_TRUE(ultima);
    // The list ends exactly where its last row does, so wrong estimates leave neither empty space
    // nor cut rows at the bottom.
    EXPECT_EQ(lista->height(), lista->arribaDe(299) + lista->altoDe(299));
    const QRect enVista(ultima->mapTo(pagina->viewport(), QPoint(0, 0)), ultima->size());
    EXPECT_TRUE(pagina->viewport()->rect().contains(enVista)) << enVista.y() << " " << pagina->viewport()->height();
    EXPECT_EQ(fila("a0"), nullptr);
    EXPECT_EQ(fila("a1"), arrastrada);  // the drag holds on to its row
    soltarEn(QPoint(vista->width() / 2, 300));
    EXPECT_FALSE(vista->arrastrada());
    // One less than the maximum, because the bar already stands at its end and setting an
    // unchanged value would send no scroll to make the list drop the row.
    pagina->verticalScrollBar()->setValue(pagina->verticalScrollBar()->maximum() - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(fila("a1"), nullptr);  // once the drag is over it goes
}

// No estimate, one below the cards' 60 and one above it.
INSTANTIATE_TEST_SUITE_P(Estimaciones, UnaPaginaLarga, ::testing::Values(std::nullopt, 40, 120));

// With no estimate from the embedding screen, a new width measures the rows made again and
// gives the rows not made their height, not the first guess: the page is as tall as its rows.
TEST_F(VistaPorEstadoTest, SinEstimacionUnNuevoAnchoDaALasFilasPorHacerElAltoDeLasHechas) {
    std::vector<QString> claves;
    for (int i = 0; i < 300; ++i) claves.push_back(QString("a%1").arg(i));
    vista->reconstruir({{kP, {col("p1", "Pendiente", {})}, false},
                        {kA, {{"a1", "Activa", claves, false}}, false},
                        {kR, {col("r1", "Realizada", {})}, false}},
                       QString("otro"));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the former pages
    auto* pagina = vista->findChild<QScrollArea*>("lista-active-todas");
    ASSERT_TRUE(pagina);
    auto* lista = pagina->findChild<ListaDelNavegador*>();
    ASSERT_TRUE(lista);
    ASSERT_FALSE(lista->filasHechas().empty());
    ASSERT_EQ(fila("a299"), nullptr);
    const int antes = lista->width();

    vista->resize(360, vista->height());
    for (int vuelta = 0; vuelta < 3; ++vuelta) QCoreApplication::processEvents();
    ASSERT_NE(lista->width(), antes);
    // The last row must still be unmade here; otherwise the heights below would be measured ones
    // and prove nothing about what unmade rows are given.
    ASSERT_EQ(fila("a299"), nullptr);
    // With rows of 68 px, the last one starts at 299 x 68 = 20,332 and the list is 300 x 68 =
    // 20,400 high.
    const int alto = 60 + FilaDelNavegador::kEspacio;
    EXPECT_EQ(lista->altoDe(299), alto);
    EXPECT_EQ(lista->arribaDe(299), 299 * alto);
    EXPECT_EQ(lista->height(), 300 * alto);
}

TEST(CabeceraPorEstado, SingularSoloParaUna) {
    EXPECT_EQ(CabeceraPorEstado::_tareas(0), "0 tareas");
    EXPECT_EQ(CabeceraPorEstado::_tareas(1), "1 tarea");
    EXPECT_EQ(CabeceraPorEstado::_tareas(2), "2 tareas");
}

TEST_F(VistaPorEstadoTest, ElFinalDeLaFilaDePestanasSeDesvaneceMientrasHayMas) {
    std::vector<EstadoPorClaves> muchas = tablero();
    // Active is the current state, so once it is paged by column the header shows its tabs without
    // any navigation: nine columns, far wider than 420 px.
    muchas[1].porColumnas = true;
    muchas[1].columnas.clear();
    for (int i = 0; i < 8; ++i)
        muchas[1].columnas.push_back(col(QString("a%1").arg(i), QString("Columna larga número %1").arg(i), {}));
    muchas[1].columnas.push_back(col("larga", QString(60, QChar('x')), {}));
    vista->reconstruir(muchas, QString("g1"));
    QCoreApplication::processEvents();
    FilaDePestanas* fila = vista->cabecera()->fila();
    ASSERT_TRUE(fila);
    EXPECT_TRUE(fila->hayMas());
    auto* larga = vista->cabecera()->findChild<QAbstractButton*>("nav-columna-larga");
    ASSERT_TRUE(larga);
    EXPECT_LE(larga->width(), CabeceraPorEstado::kAnchoMaximoDeRotulo + 16 + 4 + 20);  // the name is cut

    // Choosing a tab beyond the edge brings it to the centre.
    vista->irA({kA, QString("a5")});
    QCoreApplication::processEvents();
    // Row and tab are fetched again after the page change instead of relying on pointers taken
    // before it.
    fila = vista->cabecera()->fila();
    auto* elegida = vista->cabecera()->pestana({kA, QString("a5")});
    ASSERT_TRUE(fila && elegida);
    const int centro = elegida->mapTo(fila->viewport(), elegida->rect().center()).x();
    // Measured in the viewport's coordinates; the margin of 1 px allows for halving odd widths in
    // whole numbers. a6, a7 and "larga" still lie to the right, so the fade stays.
    EXPECT_NEAR(centro, fila->viewport()->width() / 2, 1);
    EXPECT_TRUE(fila->hayMas());

    // Scrolled to its end, nothing lies beyond: no fade.
    fila->horizontalScrollBar()->setValue(fila->horizontalScrollBar()->maximum());
    EXPECT_FALSE(fila->hayMas());
}

}  // namespace
}  // namespace tolvan
