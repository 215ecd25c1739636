// Pull to refresh over a list of buttons, offscreen on a manual clock: a pull past the
// threshold runs the action once and spins until it finished, then slides back; the pulls
// that must not refresh (too short, the list scrolled down, sideways first, during a refresh);
// the row that got the press neither clicks nor stays held; a click stays a click.

#include "core/clock.h"
#include "core/ui/animaciones.h"
#include "core/ui/controles/tirar_para_actualizar.h"
#include "support/arrastrar_con_el_raton.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <qcorosignal.h>

#include <memory>
#include <vector>

namespace tolvan::test {
namespace {

// Holds a refresh until it is opened (its action triggered).
struct Puerta {
    QAction accion;
    int entradas = 0;
    void abrir() { accion.trigger(); }
};

QCoro::Task<void> esperarLaPuerta(Puerta* puerta) {
    ++puerta->entradas;
    co_await qCoro(&puerta->accion, &QAction::triggered);
}

class TirarParaActualizarTest : public ::testing::Test {
protected:
    void SetUp() override {
        setAnimacionesActivas(true);
        lista = std::make_unique<QScrollArea>();
        lista->resize(320, 400);
        lista->setWidgetResizable(true);
        auto* contenido = new QWidget;
        auto* filas = new QVBoxLayout(contenido);
        for (int i = 0; i < 30; ++i) {
            auto* b = new QPushButton(QStringLiteral("Fila %1").arg(i));
            b->setFixedHeight(40);
            filas->addWidget(b);
            botones.push_back(b);
        }
        lista->setWidget(contenido);
        tirar = new TirarParaActualizar(
            *lista, [this] { return esperarLaPuerta(&puerta); }, reloj);
        lista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista.get()));
    }
    void TearDown() override {
        lista.reset();
        setAnimacionesActivas(false);
    }

    // A drag on `w` from its middle through the given moves (each relative to the start).
    static void arrastrar(QWidget* w, const std::vector<QPoint>& pasos, bool soltar = true) {
        arrastrarConElRaton(w, QPoint(w->width() / 2, w->height() / 2), pasos, soltar);
    }
    static void soltarEn(QWidget* w, QPoint local) { eventoDeRaton(w, QEvent::MouseButtonRelease, local); }

    ManualClock reloj;
    Puerta puerta;
    std::unique_ptr<QScrollArea> lista;
    std::vector<QPushButton*> botones;
    TirarParaActualizar* tirar = nullptr;  // the list's
};

TEST_F(TirarParaActualizarTest, PasadoElUmbralActualizaUnaVezGiraHastaTerminarYVuelve) {
    QSignalSpy clics(botones[1], &QPushButton::clicked);
    QSignalSpy terminada(tirar, &TirarParaActualizar::actualizacionTerminada);
    arrastrar(botones[1], haciaAbajo(200), false);
    // Held: the indicator follows, resisting, up to its limit; nothing has run yet.
    EXPECT_TRUE(tirar->tirando());
    EXPECT_DOUBLE_EQ(tirar->tirado(), TirarParaActualizar::kMaximo);
    EXPECT_TRUE(tirar->indicador()->isVisible());
    EXPECT_EQ(puerta.entradas, 0);
    EXPECT_FALSE(botones[1]->isDown());  // the row's press was ended when the pull took over
    soltarEn(botones[1], QPoint(160, 220));

    EXPECT_EQ(puerta.entradas, 1);
    EXPECT_TRUE(tirar->actualizando());
    EXPECT_TRUE(tirar->indicador()->girando());
    EXPECT_DOUBLE_EQ(tirar->tirado(), TirarParaActualizar::kUmbral);
    const double giro = tirar->indicador()->giro();
    reloj.advance(300);
    EXPECT_NE(tirar->indicador()->giro(), giro);  // it turns while the action runs
    reloj.advance(5000);
    EXPECT_TRUE(tirar->actualizando());  // for as long as it runs
    EXPECT_TRUE(tirar->indicador()->isVisible());

    puerta.abrir();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tirar->actualizando());
    EXPECT_EQ(terminada.count(), 1);
    EXPECT_FALSE(tirar->indicador()->girando());
    reloj.advance(TirarParaActualizar::kMsVuelta);
    EXPECT_DOUBLE_EQ(tirar->tirado(), 0.0);
    EXPECT_FALSE(tirar->indicador()->isVisible());
    EXPECT_EQ(clics.count(), 0);
    EXPECT_EQ(puerta.entradas, 1);
}

TEST_F(TirarParaActualizarTest, LosTironesQueNoActualizan) {
    struct Caso {
        const char* nombre;
        int desplazado;  // the list's scroll position
        std::vector<QPoint> pasos;
        bool tira;  // the indicator follows the drag
    };
    std::vector<QPoint> costado = {{12, 2}, {30, 4}};
    for (const QPoint& p : haciaAbajo(200, 30)) costado.push_back(p);
    const Caso casos[] = {
        {"corto", 0, haciaAbajo(100), true},  // (100 − 8) × 0.6 < 64
        {"la lista bajada", 120, haciaAbajo(200), false},
        {"de costado primero", 0, costado, false},
        {"hacia arriba primero", 0, {{0, -20}, {0, 60}, {0, 200}}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        lista->verticalScrollBar()->setValue(c.desplazado);
        arrastrar(botones[2], c.pasos, false);
        EXPECT_EQ(tirar->tirando(), c.tira);
        soltarEn(botones[2], QPoint(10, 10));
        reloj.advance(TirarParaActualizar::kMsVuelta);
        EXPECT_EQ(puerta.entradas, 0);
        EXPECT_FALSE(tirar->actualizando());
        EXPECT_FALSE(tirar->indicador()->isVisible());
        EXPECT_FALSE(botones[2]->isDown());
    }
    // A press and a release in place is still the row's click.
    lista->verticalScrollBar()->setValue(0);
    QSignalSpy clics(botones[0], &QPushButton::clicked);
    arrastrar(botones[0], {{0, 3}});
    EXPECT_EQ(clics.count(), 1);
    EXPECT_EQ(puerta.entradas, 0);
}

TEST_F(TirarParaActualizarTest, DuranteUnaActualizacionOtroTironNoHaceNadaYLasFilasNuevasTiran) {
    arrastrar(botones[0], haciaAbajo(200));
    ASSERT_TRUE(tirar->actualizando());
    arrastrar(botones[3], haciaAbajo(200));
    EXPECT_EQ(puerta.entradas, 1);
    puerta.abrir();
    QCoreApplication::processEvents();
    reloj.advance(TirarParaActualizar::kMsVuelta);

    // A row added after the pull was set up pulls as well.
    auto* nueva = new QPushButton(QStringLiteral("Nueva"));
    lista->widget()->layout()->addWidget(nueva);
    nueva->show();
    lista->verticalScrollBar()->setValue(0);
    arrastrar(nueva, haciaAbajo(200));
    EXPECT_EQ(puerta.entradas, 2);
    EXPECT_TRUE(tirar->actualizando());
    puerta.abrir();
    QCoreApplication::processEvents();
    EXPECT_FALSE(tirar->actualizando());
}

}  // namespace
}  // namespace tolvan::test
