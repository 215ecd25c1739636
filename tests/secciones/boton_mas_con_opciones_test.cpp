// The floating "+" and its menu offscreen, on a manual clock with the animations on: the
// curves and the item timing, the pills' width and place, and the menu's life (opening,
// closing from where it stands, reopening while closing, the ways out, choosing, a press that
// opens nothing, the button going while the menu is open, reduced motion).

#include "core/clock.h"
#include "core/ui/animacion_de_avance.h"
#include "core/ui/animaciones.h"
#include "core/ui/curvas.h"
#include "core/ui/tactil/respuesta_tactil.h"
#include "features/workspace/presentation/widgets/secciones/boton_mas_con_opciones.h"
#include "features/workspace/presentation/widgets/secciones/menu_del_boton_mas.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tolvan::test {
namespace {

TEST(CurvasDelBoton, TramosYVueltasPorDireccion) {
    // A Bézier whose control points lie on the diagonal is the identity: the solver's check.
    const CurvaBezier recta{1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3};
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) EXPECT_NEAR(recta(t), t, 1e-6) << t;
    // The overshoot rises above 1 before settling; the others stay within 0..1.
    double maximo = 0;
    for (int i = 0; i <= 100; ++i) maximo = std::max(maximo, kCurvaConRebote(i / 100.0));
    EXPECT_GT(maximo, 1.03);
    EXPECT_DOUBLE_EQ(kCurvaConRebote(1.0), 1.0);
    EXPECT_LT(kCurvaAceleradaEnfatizada(0.5), 0.25);  // accelerates: slow at first

    struct Caso {
        TramoDeCurva tramo;
        double t;
        double esperado;
    };
    const Caso casos[] = {
        {{kCurvaEstandar, false, 0.2, 0.6}, 0.1, 0.0},
        {{kCurvaEstandar, false, 0.2, 0.6}, 0.7, 1.0},
        {{recta, false, 0.2, 0.6}, 0.4, 0.5},
        {{recta, true, 0.0, 1.0}, 0.3, 0.3},
        {{kCurvaAceleradaEnfatizada, true, 0.0, 1.0}, 0.5, 1.0 - kCurvaAceleradaEnfatizada(0.5)},
    };
    for (const Caso& c : casos) EXPECT_NEAR(c.tramo(c.t), c.esperado, 1e-6) << c.t;
}

TEST(AnimacionDeAvance, DuracionesProporcionalesYCurvaQueNoSalta) {
    setAnimacionesActivas(true);
    ManualClock reloj;
    AnimacionDeAvance a(300, 180, reloj);
    a.avanzar();
    reloj.advance(299);
    EXPECT_EQ(a.estado(), AnimacionDeAvance::Estado::avanzando);
    reloj.advance(1);
    EXPECT_EQ(a.estado(), AnimacionDeAvance::Estado::completa);
    EXPECT_DOUBLE_EQ(a.valor(), 1.0);

    // Four fifths open, then back: four fifths of the reverse duration, along the forward
    // curve it was drawn with.
    a.fijar(0.0);
    a.avanzar();
    reloj.advance(240);
    EXPECT_NEAR(a.valor(), 0.8, 1e-9);
    a.retroceder();
    EXPECT_FALSE(a.vuelveConSuCurva());
    reloj.advance(143);
    EXPECT_EQ(a.estado(), AnimacionDeAvance::Estado::volviendo);
    reloj.advance(1);
    EXPECT_EQ(a.estado(), AnimacionDeAvance::Estado::cerrada);
    // From rest the reverse curve applies to a reverse run.
    a.fijar(1.0);
    a.retroceder();
    EXPECT_TRUE(a.vuelveConSuCurva());

    setAnimacionesActivas(false);
    a.avanzar();
    EXPECT_EQ(a.estado(), AnimacionDeAvance::Estado::completa);
    EXPECT_EQ(reloj.pendingTimers(), 0u);
}

TEST(GeometriaDelMenu, AnchosIntervalosYColumna) {
    EXPECT_DOUBLE_EQ(anchoDePildora(300), 268);
    EXPECT_DOUBLE_EQ(anchoDePildora(328), 296);
    EXPECT_DOUBLE_EQ(anchoDePildora(1280), 296);

    const IntervaloDeElemento esperados[] = {{0, 2.0 / 3}, {1.0 / 6, 5.0 / 6}, {1.0 / 3, 1}, {1.0 / 3, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(intervaloDeElemento(i).desde, esperados[i].desde, 1e-12) << i;
        EXPECT_NEAR(intervaloDeElemento(i).hasta, esperados[i].hasta, 1e-12) << i;
    }
    // Two options and a caption: at 0, 50 and 100 ms of the 300, each 200 ms long.
    EXPECT_NEAR(intervaloDeElemento(2).desde * 300, 100, 1e-9);
    EXPECT_NEAR((intervaloDeElemento(1).hasta - intervaloDeElemento(1).desde) * 300, 200, 1e-9);

    const QRectF boton(300, 700, 56, 56);
    const auto cajas = colocarElementos(boton, {{296, 56}, {296, 64}, {120, 28}});
    ASSERT_EQ(cajas.size(), 3u);
    EXPECT_EQ(cajas[0], QRectF(60, 632, 296, 56));  // the first option next to the button
    EXPECT_EQ(cajas[1], QRectF(60, 560, 296, 64));
    EXPECT_EQ(cajas[2], QRectF(236, 524, 120, 28));  // the caption on top, right-aligned
}

class FuenteDePrueba final : public FuenteDelBotonMas {
public:
    std::optional<MenuDelBotonMas> alTocar() override {
        ++toques;
        return menu;
    }
    std::optional<MenuDelBotonMas> menu = MenuDelBotonMas{
        {{QStringLiteral("op-a"), "person_outline", QStringLiteral("Uno"), QStringLiteral("Primera"), 1},
         {QStringLiteral("op-b"), "people_outline", QStringLiteral("Dos"), QStringLiteral("Segunda"), 2}},
        QStringLiteral("Nace en Activa")};
    int toques = 0;
};

// A 420 × 760 window with the button 16 px from its corner, on a manual clock.
class MenuDelBoton : public ::testing::Test {
public:
    void SetUp() override {
        setAnimacionesActivas(true);
        ventana = std::make_unique<QWidget>();
        ventana->resize(420, 760);
        boton = new BotonMasConOpciones(fuente, {"mas", "mas-cerrar", "mas-menu"}, QStringLiteral("Nueva tarea"), reloj,
                                        ventana.get());
        boton->move(420 - 16 - _BotonCircular::kLado, 760 - 16 - _BotonCircular::kLado);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana.get()));
        reloj.advance(BotonMasConOpciones::kMsEntrada);
    }
    void TearDown() override {
        ventana.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setAnimacionesActivas(false);
    }
    void tocar(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    }
    QAbstractButton* hijo(const char* clave) {
        return ventana->findChild<QAbstractButton*>(QString::fromLatin1(clave));
    }
    int rutas() { return static_cast<int>(ventana->findChildren<_RutaDelMenu*>().size()); }
    void limpiar() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ManualClock reloj;
    FuenteDePrueba fuente;
    std::unique_ptr<QWidget> ventana;
    BotonMasConOpciones* boton = nullptr;
};

TEST_F(MenuDelBoton, AbreArmaSusElementosYCierraDesdeDondeEstaEnA180ms) {
    QSignalSpy tactil(&RespuestaTactil::instancia(), &RespuestaTactil::pedida);
    EXPECT_DOUBLE_EQ(boton->opacidadDeEntrada(), 1.0);
    tocar(boton);
    ASSERT_NE(boton->rutaDelMenu(), nullptr);
    EXPECT_EQ(boton->cantidadDeElementos(), 3u);
    EXPECT_EQ(tactil.count(), 1);
    EXPECT_EQ(boton->accessibleName(), QStringLiteral("Nueva tarea, cerrar"));
    // The first option has the focus; the pills are 296 wide at this window.
    ASSERT_NE(hijo("op-a"), nullptr);
    EXPECT_TRUE(hijo("op-a")->hasFocus());
    EXPECT_EQ(static_cast<_Pildora*>(hijo("op-a"))->caja().width(), 296);
    EXPECT_NE(ventana->findChild<QWidget*>(QStringLiteral("mas-menu")), nullptr);

    reloj.advance(BotonMasConOpciones::kMsAbrir);
    EXPECT_EQ(boton->animacionDelMenu().estado(), AnimacionDeAvance::Estado::completa);
    // Pressing the copy closes it: in 180 ms at most, the layer staying until the end.
    tocar(hijo("mas-cerrar"));
    reloj.advance(179);
    EXPECT_NE(boton->rutaDelMenu(), nullptr);
    reloj.advance(1);
    EXPECT_EQ(boton->rutaDelMenu(), nullptr);
    EXPECT_EQ(boton->cantidadDeElementos(), 0u);
    limpiar();
    EXPECT_EQ(rutas(), 0);
    EXPECT_EQ(boton->accessibleName(), QStringLiteral("Nueva tarea, abrir"));

    // Pressed again at once, from a third of the way: a third of the 180 ms.
    tocar(boton);
    reloj.advance(100);
    tocar(hijo("mas-cerrar"));
    reloj.advance(60);
    EXPECT_EQ(boton->rutaDelMenu(), nullptr);
}

TEST_F(MenuDelBoton, UnToqueMientrasCierraReabreSinOtraRutaNiOtroImpacto) {
    QSignalSpy tactil(&RespuestaTactil::instancia(), &RespuestaTactil::pedida);
    tocar(boton);
    reloj.advance(BotonMasConOpciones::kMsAbrir);
    QWidget* ruta = boton->rutaDelMenu();
    tocar(hijo("mas-cerrar"));
    reloj.advance(60);
    tocar(hijo("mas-cerrar"));
    EXPECT_EQ(boton->animacionDelMenu().estado(), AnimacionDeAvance::Estado::avanzando);
    reloj.advance(300);
    EXPECT_EQ(boton->rutaDelMenu(), ruta);
    EXPECT_EQ(rutas(), 1);
    EXPECT_EQ(tactil.count(), 1);
    EXPECT_EQ(fuente.toques, 1);  // the source is asked only with the menu closed
}

TEST_F(MenuDelBoton, ElegirLlamaUnaVezYUnSegundoToqueAlCerrarNoHaceNada) {
    QSignalSpy elegido(boton, &BotonMasConOpciones::alElegir);
    QSignalSpy tactil(&RespuestaTactil::instancia(), &RespuestaTactil::pedida);
    tocar(boton);
    reloj.advance(BotonMasConOpciones::kMsAbrir);
    hijo("op-b")->setFocus(Qt::TabFocusReason);
    // What the choice opens records where the focus is as it opens: the button, not the
    // option, which goes with the menu.
    QPointer<QWidget> focoAlElegir;
    QObject::connect(boton, &BotonMasConOpciones::alElegir, boton, [&] { focoAlElegir = QApplication::focusWidget(); });
    tocar(hijo("op-b"));
    ASSERT_EQ(elegido.count(), 1);  // at the tap, before the closing ends
    EXPECT_EQ(elegido.at(0).at(0).toInt(), 2);
    EXPECT_EQ(focoAlElegir.data(), boton);
    EXPECT_EQ(tactil.count(), 2);
    reloj.advance(40);
    tocar(hijo("op-a"));
    EXPECT_EQ(elegido.count(), 1);
    reloj.advance(BotonMasConOpciones::kMsCerrar);
    EXPECT_EQ(boton->rutaDelMenu(), nullptr);
}

TEST_F(MenuDelBoton, EscapeAtrasYElVeloCierranConSuAnimacion) {
    struct Salida {
        const char* nombre;
        std::function<void(MenuDelBoton&)> salir;
    };
    const Salida salidas[] = {
        {"Escape", [](MenuDelBoton&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"tecla atrás", [](MenuDelBoton&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Back); }},
        {"velo",
         [](MenuDelBoton& t) {
             auto* velo = t.ventana->findChild<_Velo*>();
             QTest::mouseClick(velo, Qt::LeftButton, {}, QPoint(20, 20));
         }},
        {"botón atrás del ratón",
         [](MenuDelBoton& t) { QTest::mouseClick(t.boton->rutaDelMenu(), Qt::BackButton, {}, QPoint(20, 20)); }},
    };
    for (const Salida& s : salidas) {
        SCOPED_TRACE(s.nombre);
        tocar(boton);
        reloj.advance(BotonMasConOpciones::kMsAbrir);
        ASSERT_TRUE(hijo("op-a")->hasFocus());
        s.salir(*this);
        EXPECT_EQ(boton->animacionDelMenu().estado(), AnimacionDeAvance::Estado::volviendo);
        limpiar();
        EXPECT_EQ(rutas(), 1);  // none takes the layer away at once
        reloj.advance(BotonMasConOpciones::kMsCerrar);
        limpiar();
        EXPECT_EQ(rutas(), 0);
        // The keyboard is back where the menu was opened from.
        EXPECT_EQ(QApplication::focusWidget(), boton);
    }
}

TEST_F(MenuDelBoton, SinMenuNoPasaNadaYAlIrseElBotonElMenuSeVaDespues) {
    QSignalSpy tactil(&RespuestaTactil::instancia(), &RespuestaTactil::pedida);
    auto menu = fuente.menu;
    fuente.menu.reset();
    tocar(boton);
    EXPECT_EQ(fuente.toques, 1);
    EXPECT_EQ(boton->rutaDelMenu(), nullptr);
    EXPECT_EQ(tactil.count(), 0);

    fuente.menu = menu;
    tocar(boton);
    reloj.advance(BotonMasConOpciones::kMsAbrir);
    delete boton;
    boton = nullptr;
    EXPECT_EQ(rutas(), 1);  // still there during the current frame
    QTest::qWait(0);
    limpiar();
    EXPECT_EQ(rutas(), 0);
    reloj.advance(1000);  // nothing runs on the gone button
}

TEST_F(MenuDelBoton, ConMovimientoReducidoAbreYCierraDeUnaVezSinDesenfoque) {
    setAnimacionesActivas(false);
    boton->_reaparecer();
    EXPECT_DOUBLE_EQ(boton->escalaDeEntrada(), 1.0);
    tocar(boton);
    EXPECT_EQ(boton->animacionDelMenu().estado(), AnimacionDeAvance::Estado::completa);
    auto* velo = ventana->findChild<_Velo*>();
    ASSERT_NE(velo, nullptr);
    EXPECT_FALSE(velo->desenfocado());
    EXPECT_DOUBLE_EQ(velo->valor(), 1.0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(boton->rutaDelMenu(), nullptr);
}

// Counts the paints of the widgets it watches, only while `contando`.
class ContadorDePintados final : public QObject {
public:
    int pintados = 0;
    bool contando = false;

protected:
    bool eventFilter(QObject*, QEvent* evento) override {
        if (contando && evento->type() == QEvent::Paint) ++pintados;
        return false;
    }
};

TEST_F(MenuDelBoton, MientrasElMenuSeMueveNadaBajoElVeloSePintaDeNuevo) {
    // A few widgets under the veil, and the menu driven frame by frame through its opening
    // and its closing: the layer repaints, what lies under it does not.
    std::vector<QLabel*> debajo;
    for (int i = 0; i < 6; ++i) {
        auto* etiqueta = new QLabel(QStringLiteral("Fila %1").arg(i), ventana.get());
        etiqueta->setGeometry(10, 10 + 110 * i, 400, 100);
        etiqueta->setAutoFillBackground(i % 2 == 0);
        etiqueta->show();
        debajo.push_back(etiqueta);
    }
    ContadorDePintados bajo;
    ContadorDePintados encima;
    for (QLabel* e : debajo) e->installEventFilter(&bajo);
    ventana->installEventFilter(&bajo);
    QTest::qWait(20);

    tocar(boton);
    ASSERT_NE(boton->rutaDelMenu(), nullptr);
    for (QWidget* w : boton->rutaDelMenu()->findChildren<QWidget*>()) w->installEventFilter(&encima);
    QCoreApplication::processEvents();  // the layer's first paint
    bajo.contando = encima.contando = true;
    auto cuadros = [&](int64_t ms) {
        for (int64_t t = 0; t < ms; t += 16) {
            reloj.advance(16);
            QCoreApplication::processEvents();
        }
    };
    cuadros(BotonMasConOpciones::kMsAbrir);
    ASSERT_EQ(boton->animacionDelMenu().estado(), AnimacionDeAvance::Estado::completa);
    boton->_cerrar();
    cuadros(BotonMasConOpciones::kMsCerrar - 16);
    ASSERT_NE(boton->rutaDelMenu(), nullptr);
    EXPECT_GT(encima.pintados, 10);  // the veil and the pills did move
    EXPECT_EQ(bajo.pintados, 0);
}

TEST_F(MenuDelBoton, ElVeloMuestraLaVentanaDesenfocadaYOscurecida) {
    // A window half white, half black: blurred, the edge between them turns grey; the tint
    // darkens all of it by 0.45 at full strength.
    QImage foto(200, 100, QImage::Format_ARGB32_Premultiplied);
    foto.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) foto.setPixel(x, y, qRgb(0, 0, 0));
    const QImage borrosa = _Velo::desenfocar(foto);
    EXPECT_EQ(qRed(borrosa.pixel(20, 50)), 255);
    const int borde = qRed(borrosa.pixel(99, 50));
    EXPECT_GT(borde, 40);
    EXPECT_LT(borde, 215);

    _Velo velo(nullptr);
    velo.resize(200, 100);
    velo.setFoto(QPixmap::fromImage(foto), false);
    velo.setValor(1.0);
    const QImage pintado = velo.grab().toImage();
    EXPECT_NEAR(qRed(pintado.pixel(20, 50)), 255 * 0.55, 2);
}

}  // namespace
}  // namespace tolvan::test
