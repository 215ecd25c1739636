// The window frame wired to a real widget tree: which presses and moves ask the window for
// a move, a maximise toggle, the window menu or a resize; how the frame follows the
// window's state; the window menu's entries; the Qt actions' fallbacks; and the clearance
// HuecoDeVentana keeps from the caption buttons.

#include "features/escritorio/botones_de_ventana.h"
#include "features/escritorio/hueco_de_ventana.h"
#include "features/escritorio/marco_de_ventana.h"
#include "acciones_falsas.h"

#include "core/clock.h"
#include "core/ui/menus/capa_modal.h"
#include "core/log.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvan {
namespace {

struct Paso {
    enum Tipo { apretar, apretarDerecho, mover, soltar, esperar, tocar } tipo;
    QPoint punto;
    int ms = 0;
};

// A 1000 × 700 window whose frame holds a text field and a hand-cursor button; in window
// coordinates the content starts 30 px down, so the field spans y 40..70.
struct VentanaConMarco {
    ManualClock reloj;
    std::shared_ptr<AccionesFalsas> acciones = std::make_shared<AccionesFalsas>();
    QWidget ventana;
    QWidget* contenido = new QWidget;
    MarcoDeVentana* marco = nullptr;

    VentanaConMarco() {
        auto* campo = new QLineEdit(contenido);
        campo->setGeometry(300, 10, 200, 30);
        auto* boton = new QPushButton(QStringLiteral("Abrir"), contenido);
        boton->setGeometry(600, 10, 80, 30);
        boton->setCursor(Qt::PointingHandCursor);
        auto* capa = new QVBoxLayout(&ventana);
        capa->setContentsMargins(0, 0, 0, 0);
        marco = new MarcoDeVentana(contenido, acciones, &reloj);
        capa->addWidget(marco);
        ventana.resize(1000, 700);
        ventana.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    }

    // A mouse event as the platform hands it to the window, before any view sees it.
    void raton(QEvent::Type tipo, QPoint punto, Qt::MouseButton boton, Qt::MouseButtons botones,
               const QPointingDevice* dispositivo = QPointingDevice::primaryPointingDevice()) {
        QWindow* w = ventana.windowHandle();
        QMouseEvent e(tipo, QPointF(punto), QPointF(punto), w->mapToGlobal(QPointF(punto)), boton, botones,
                      Qt::NoModifier, dispositivo);
        QApplication::sendEvent(w, &e);
    }
    // One step of a case: a press, move or release at a point, or time passing.
    void hacer(const Paso& p, const QPointingDevice* tactil) {
        switch (p.tipo) {
            case Paso::apretar:
                raton(QEvent::MouseButtonPress, p.punto, Qt::LeftButton, Qt::LeftButton);
                break;
            case Paso::apretarDerecho:
                raton(QEvent::MouseButtonPress, p.punto, Qt::RightButton, Qt::RightButton);
                break;
            case Paso::tocar:
                raton(QEvent::MouseButtonPress, p.punto, Qt::LeftButton, Qt::LeftButton, tactil);
                break;
            case Paso::mover:
                raton(QEvent::MouseMove, p.punto, Qt::NoButton, Qt::LeftButton);
                break;
            case Paso::soltar:
                raton(QEvent::MouseButtonRelease, p.punto, Qt::LeftButton, Qt::NoButton);
                break;
            case Paso::esperar:
                reloj.advance(p.ms);
                break;
        }
    }
    void estadoCambiado() {
        QWindowStateChangeEvent e(Qt::WindowNoState);
        QApplication::sendEvent(&ventana, &e);
    }
};

TEST(MarcoDeVentana, PresionesYMovimientosPidenLoQueCorresponde) {
    VentanaConMarco v;
    QPointingDevice pantallaTactil(QStringLiteral("pantalla"), 77, QInputDevice::DeviceType::TouchScreen,
                                   QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
    const QPoint fondo(100, 20), campo(350, 55), mano(620, 55);
    struct Caso {
        const char* nombre;
        std::vector<Paso> pasos;
        QStringList esperado;
    } casos[] = {
        {"fondo de la franja, 5 px", {{Paso::apretar, fondo}, {Paso::mover, {105, 20}}}, {"arrastrar"}},
        {"fondo de la franja, 4 px", {{Paso::apretar, fondo}, {Paso::mover, {104, 20}}}, {}},
        {"fondo del contenido a 80 px del borde",
         {{Paso::apretar, {100, 80}}, {Paso::mover, {110, 80}}},
         {"arrastrar"}},
        {"fondo a 86 px del borde", {{Paso::apretar, {100, 86}}, {Paso::mover, {130, 86}}}, {}},
        {"control con mano, 18 px", {{Paso::apretar, mano}, {Paso::mover, {638, 55}}}, {}},
        {"control con mano, 19 px", {{Paso::apretar, mano}, {Paso::mover, {639, 55}}}, {"arrastrar"}},
        {"campo de texto", {{Paso::apretar, campo}, {Paso::mover, {420, 55}}}, {}},
        {"botones de la ventana", {{Paso::apretar, {930, 15}}, {Paso::mover, {900, 15}}}, {}},
        {"soltado antes de moverse", {{Paso::apretar, fondo}, {Paso::soltar, fondo}, {Paso::mover, {140, 20}}}, {}},
        {"toque, no ratón", {{Paso::tocar, fondo}, {Paso::mover, {140, 20}}}, {}},
        {"borde superior", {{Paso::apretar, {500, 1}}, {Paso::mover, {500, 40}}}, {"redimensionar arriba"}},
        {"esquina izquierda", {{Paso::apretar, {3, 2}}}, {"redimensionar izquierda+arriba"}},
        {"esquina derecha, sobre Cerrar", {{Paso::apretar, {996, 2}}}, {"redimensionar arriba+derecha"}},
        {"doble clic a 300 ms y 8 px",
         {{Paso::apretar, fondo}, {Paso::soltar, fondo}, {Paso::esperar, {}, 300}, {Paso::apretar, {108, 20}}},
         {"alternar"}},
        {"segundo clic a 301 ms",
         {{Paso::apretar, fondo}, {Paso::soltar, fondo}, {Paso::esperar, {}, 301}, {Paso::apretar, fondo}},
         {}},
        {"segundo clic a 9 px", {{Paso::apretar, fondo}, {Paso::soltar, fondo}, {Paso::apretar, {109, 20}}}, {}},
        {"un tercer clic rápido no alterna otra vez",
         {{Paso::apretar, fondo},
          {Paso::soltar, fondo},
          {Paso::apretar, fondo},
          {Paso::soltar, fondo},
          {Paso::esperar, {}, 50},
          {Paso::apretar, fondo}},
         {"alternar"}},
        {"doble clic sobre un control con mano",
         {{Paso::apretar, mano}, {Paso::soltar, mano}, {Paso::apretar, mano}},
         {}},
        {"clic derecho en el fondo de la banda", {{Paso::apretarDerecho, fondo}}, {"menu"}},
        {"clic derecho en un control", {{Paso::apretarDerecho, mano}}, {}},
        {"clic derecho bajo la banda", {{Paso::apretarDerecho, {100, 120}}}, {}},
    };
    for (const auto& c : casos) {
        v.acciones->hechas.clear();
        QPoint ultimo;
        for (const Paso& p : c.pasos) {
            v.hacer(p, &pantallaTactil);
            if (p.tipo != Paso::esperar) ultimo = p.punto;
        }
        EXPECT_EQ(v.acciones->hechas.join(u','), c.esperado.join(u',')) << c.nombre;
        // Nothing of this case reaches the next: the press ends and the last click is old.
        v.raton(QEvent::MouseButtonRelease, ultimo, Qt::LeftButton, Qt::NoButton);
        v.raton(QEvent::MouseButtonRelease, ultimo, Qt::RightButton, Qt::NoButton);
        v.reloj.advance(1000);
    }
}

TEST(MarcoDeVentana, SigueElEstadoDeLaVentana) {
    VentanaConMarco v;
    auto* botones = v.marco->findChild<BotonesDeVentana*>(QStringLiteral("botones-de-ventana"));
    auto* maximizar = v.marco->findChild<_BotonDeVentana*>(QStringLiteral("ventana-maximizar"));
    auto* borde = v.marco->findChild<_BordeSuperior*>(QStringLiteral("borde-superior"));
    ASSERT_TRUE(botones && maximizar && borde);
    QSignalSpy datos(v.marco, &MarcoDeVentana::datosCambiados);

    // Normal: the buttons at the top right, the strip across the top, the content below 30.
    EXPECT_EQ(v.marco->datos().controles, QRectF(880, 0, 120, 30));
    EXPECT_EQ(v.marco->datos().margenSuperior, 30);
    EXPECT_EQ(v.contenido->geometry(), QRect(0, 30, 1000, 670));
    EXPECT_EQ(botones->geometry(), QRect(880, 0, 120, 30));
    EXPECT_TRUE(borde->isVisible());
    EXPECT_EQ(borde->geometry(), QRect(0, 0, 1000, 4));

    // Maximised: "Restaurar", no resize strip, the same caption rectangle.
    v.acciones->maximizada = true;
    v.estadoCambiado();
    EXPECT_EQ(maximizar->tipo(), _TipoDeBoton::restaurar);
    EXPECT_EQ(maximizar->accessibleName(), QStringLiteral("Restaurar"));
    EXPECT_FALSE(borde->isVisible());
    EXPECT_TRUE(botones->isVisible());
    EXPECT_EQ(datos.count(), 0);

    // Full screen: no buttons, no strip, no inset; the band is 56 from the top edge.
    v.acciones->completa = true;
    v.estadoCambiado();
    EXPECT_FALSE(botones->isVisible());
    EXPECT_FALSE(borde->isVisible());
    EXPECT_TRUE(v.marco->datos().controles.isEmpty());
    EXPECT_EQ(v.marco->datos().margenSuperior, 0);
    EXPECT_EQ(v.contenido->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(datos.count(), 1);
    v.acciones->hechas.clear();
    v.raton(QEvent::MouseButtonPress, {100, 55}, Qt::LeftButton, Qt::LeftButton);
    v.raton(QEvent::MouseMove, {110, 55}, Qt::NoButton, Qt::LeftButton);
    v.raton(QEvent::MouseButtonRelease, {110, 55}, Qt::LeftButton, Qt::NoButton);
    v.raton(QEvent::MouseButtonPress, {100, 56}, Qt::LeftButton, Qt::LeftButton);
    v.raton(QEvent::MouseMove, {110, 56}, Qt::NoButton, Qt::LeftButton);
    v.raton(QEvent::MouseButtonRelease, {110, 56}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(v.acciones->hechas, QStringList{QStringLiteral("arrastrar")});

    // Back to a normal window without the focus: the strip again and dimmed glyphs.
    v.acciones->completa = false;
    v.acciones->maximizada = false;
    v.acciones->enfocada = false;
    QEvent desactivada(QEvent::WindowDeactivate);
    QApplication::sendEvent(&v.ventana, &desactivada);
    EXPECT_TRUE(botones->isVisible());
    EXPECT_TRUE(borde->isVisible());
    EXPECT_EQ(maximizar->tipo(), _TipoDeBoton::maximizar);
    EXPECT_FALSE(maximizar->ventanaEnfocada());
    EXPECT_EQ(v.marco->datos().margenSuperior, 30);
    EXPECT_EQ(datos.count(), 2);
    EXPECT_EQ(_DatosDelMarco::of(v.contenido), v.marco->datos());
    EXPECT_FALSE(_DatosDelMarco::of(&v.ventana).has_value());

    // The root view may be deleted before its frame (at shutdown): the frame still follows
    // the window without touching it.
    delete v.contenido;
    EXPECT_EQ(v.marco->contenido(), nullptr);
    v.acciones->maximizada = true;
    v.estadoCambiado();
    v.ventana.resize(900, 600);
    v.ventana.close();
    EXPECT_EQ(maximizar->tipo(), _TipoDeBoton::restaurar);
}

// A modal layer opened from inside the frame covers the content, not the caption strip: a
// whole page leaves the caption buttons in view and under the pointer, and an anchored menu
// still drops right under its control (anchors come in window coordinates).
TEST(MarcoDeVentana, LasCapasModalesDejanLosBotonesALaVista) {
    VentanaConMarco v;
    auto* cerrar = v.marco->findChild<_BotonDeVentana*>(QStringLiteral("ventana-cerrar"));
    ASSERT_NE(cerrar, nullptr);
    CapaModal::Opciones pagina;
    pagina.forma = CapaModal::Forma::pagina;
    CapaModal* capa = CapaModal::abrir(v.contenido, pagina, [](QWidget* tarjeta) { return new QWidget(tarjeta); });
    ASSERT_NE(capa, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(QRect(capa->mapTo(&v.ventana, QPoint(0, 0)), capa->size()), QRect(0, 30, 1000, 670));
    const QPoint enCerrar = cerrar->mapTo(&v.ventana, cerrar->rect().center());
    EXPECT_EQ(v.ventana.childAt(enCerrar), cerrar) << "the page covers the caption buttons";
    EXPECT_EQ(CapaModal::arriba(v.contenido), capa);
    capa->cerrar();

    CapaModal::Opciones menu;
    menu.forma = CapaModal::Forma::anclado;
    menu.ancho = 200;
    menu.alto = 100;
    menu.ancla = QRectF(600, 40, 80, 30);  // the "Abrir" button, in window coordinates
    CapaModal* anclado = CapaModal::abrir(v.contenido, menu, [](QWidget* tarjeta) { return new QWidget(tarjeta); });
    ASSERT_NE(anclado, nullptr);
    QCoreApplication::processEvents();
    const QRect tarjeta(anclado->tarjeta()->mapTo(&v.ventana, QPoint(0, 0)), anclado->tarjeta()->size());
    EXPECT_GE(tarjeta.top(), 70) << "the menu covers its control";
    EXPECT_LE(tarjeta.top(), 80) << "the menu is far below its control";
    anclado->cerrar();
}

TEST(MenuDeVentana, EntradasPorEstadoYSusAcciones) {
    struct Caso {
        const char* nombre;
        bool maximizada;
        bool completa;
        bool restaurar, maximizar;
        QStringList hechas;  // every entry triggered in order; a disabled one does nothing
    } casos[] = {
        {"normal", false, false, false, true, {"minimizar", "alternar", "cerrar"}},
        {"maximizada", true, false, true, false, {"alternar", "minimizar", "cerrar"}},
        {"pantalla completa", false, true, false, false, {"minimizar", "cerrar"}},
    };
    for (const auto& c : casos) {
        AccionesFalsas acciones;
        acciones.maximizada = c.maximizada;
        acciones.completa = c.completa;
        std::unique_ptr<QMenu> menu(crearMenuDeVentana(acciones));
        QStringList textos;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) textos << a->text();
        EXPECT_EQ(textos, (QStringList{"Restaurar", "Minimizar", "Maximizar", "Cerrar"})) << c.nombre;
        auto entrada = [&](const char* clave) { return menu->findChild<QAction*>(QString::fromLatin1(clave)); };
        EXPECT_EQ(entrada("ventana-menu-restaurar")->isEnabled(), c.restaurar) << c.nombre;
        EXPECT_EQ(entrada("ventana-menu-maximizar")->isEnabled(), c.maximizar) << c.nombre;
        for (const char* clave :
             {"ventana-menu-restaurar", "ventana-menu-minimizar", "ventana-menu-maximizar", "ventana-menu-cerrar"})
            entrada(clave)->trigger();
        EXPECT_EQ(acciones.hechas.join(u','), c.hechas.join(u',')) << c.nombre;
    }
}

TEST(AccionesDeVentanaQt, PantallaCompletaFallosYMenu) {
    std::vector<std::string> registro;
    setLogSink([&](const std::string& linea) { registro.push_back(linea); });

    auto ventana = std::make_unique<QWidget>();
    ventana->resize(640, 480);
    AccionesDeVentanaQt acciones(ventana.get());
    // Before the window exists on screen, a move cannot start: logged, nothing thrown.
    acciones.arrastrar();
    ASSERT_EQ(registro.size(), 1u);
    EXPECT_EQ(registro[0].rfind("[ventana] Ventana: ", 0), 0u) << registro[0];

    ventana->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    acciones.alternarMaximizado();
    EXPECT_TRUE(acciones.estaMaximizada());
    acciones.alternarMaximizado();
    EXPECT_FALSE(acciones.estaMaximizada());
    ventana->showFullScreen();
    EXPECT_TRUE(acciones.estaEnPantallaCompleta());
    acciones.alternarMaximizado();
    EXPECT_TRUE(acciones.estaEnPantallaCompleta());
    EXPECT_FALSE(acciones.estaMaximizada());

    acciones.menuDeVentana(ventana->mapToGlobal(QPoint(20, 10)));
    auto* menu = ventana->findChild<QMenu*>(QStringLiteral("menu-de-ventana"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    menu->close();

    // A window that is gone: the questions give their fallbacks and the actions only log.
    ventana.reset();
    registro.clear();
    EXPECT_FALSE(acciones.estaMaximizada());
    EXPECT_FALSE(acciones.estaEnPantallaCompleta());
    EXPECT_TRUE(acciones.estaEnfocada());
    acciones.minimizar();
    acciones.redimensionar(Qt::TopEdge);
    EXPECT_EQ(registro.size(), 2u);
    setLogSink({});
}

TEST(HuecoDeVentana, SeApartaDeLosBotonesSoloSiLosTapa) {
    VentanaConMarco v;
    struct Caso {
        const char* nombre;
        QRect caja;  // in the frame's (and the window's) coordinates
        bool completa;
        QMarginsF esperado;
    } casos[] = {
        {"tapa los botones", {800, 0, 200, 40}, false, {0, 0, 120, 0}},
        {"termina en 879", {700, 0, 179, 40}, false, {}},
        {"empieza en 30", {800, 30, 200, 40}, false, {}},
        {"entra 20 px", {600, 10, 300, 40}, false, {0, 0, 20, 0}},
        {"pantalla completa", {800, 0, 200, 40}, true, {}},
    };
    for (const auto& c : casos) {
        v.acciones->completa = c.completa;
        v.estadoCambiado();
        auto* hijo = new QWidget;
        auto* hueco = new HuecoDeVentana(hijo, v.marco);
        hueco->setGeometry(c.caja);
        hueco->show();
        hueco->raise();
        ASSERT_TRUE(QTest::qWaitFor([&] { return hueco->medido().has_value(); })) << c.nombre;
        EXPECT_EQ(hueco->hueco(), c.esperado) << c.nombre;
        hueco->layout()->activate();
        const int derecha = int(c.esperado.right());
        EXPECT_EQ(hijo->geometry(), QRect(0, 0, c.caja.width() - derecha, c.caja.height())) << c.nombre;
        delete hueco;
    }
    // Outside a frame the content stays as it is.
    QWidget suelta;
    suelta.resize(1000, 200);
    auto* hueco = new HuecoDeVentana(new QWidget, &suelta);
    hueco->setGeometry(800, 0, 200, 40);
    suelta.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hueco->medido().has_value(); }));
    EXPECT_EQ(hueco->hueco(), QMarginsF());
}

TEST(HuecoDeVentana, SalirDePantallaCompletaVuelveAApartarlo) {
    VentanaConMarco v;
    v.acciones->completa = true;
    v.estadoCambiado();
    auto* hueco = new HuecoDeVentana(new QWidget, v.marco);
    hueco->setGeometry(800, 0, 200, 40);
    hueco->show();
    hueco->raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hueco->medido().has_value(); }));
    EXPECT_EQ(hueco->hueco(), QMarginsF());
    // The box does not move; only the caption rectangle comes back.
    v.acciones->completa = false;
    v.estadoCambiado();
    EXPECT_EQ(hueco->hueco(), QMarginsF(0, 0, 120, 0));
}

}  // namespace
}  // namespace tolvan
