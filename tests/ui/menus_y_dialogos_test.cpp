/*
 * Checks menus, dialogs, the unsaved-changes guard, error toasts and the block and report flows,
 * from the pure placement rule up to complete interactions. The widget tests share the Ventana
 * fixture: abrir() shows a window, the call under test opens a modal layer over it, and the test
 * acts on the visible widgets by object name. Results arrive through coroutines, so guardarEn()
 * stores them in an optional that the test polls while the event loop runs. Closed layers may
 * linger hidden for a while, which is why the lookups go by visibility.
 */
#include "core/json.h"
#include "core/ui/animaciones.h"
#include "core/ui/dialogos/bloqueo_y_denuncia.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/dialogos/proteger_cambios_sin_guardar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/menus/menu_con_peligro.h"
#include "core/ui/menus/posicion_menu.h"
#include "core/ui/menus/transicion_de_menu.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "support/run_task.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <vector>

namespace tolvan {
namespace {

// ---- Placement ----

struct CasoDePosicion {
    const char* nombre;
    QSizeF ventana;
    // Empty centres the menu in the height left free.
    std::optional<QRectF> ancla;
    // Height taken off the bottom of the window before the menu is placed.
    double teclado;
    QSizeF menu;
    // The menu's top left corner, in the window's coordinates.
    QPointF esperado;
};

class PosicionDeMenu : public ::testing::TestWithParam<CasoDePosicion> {};

TEST_P(PosicionDeMenu, SigueLaRegla) {
    const auto& c = GetParam();
    const PosicionMenu regla{c.ancla, c.teclado};
    EXPECT_EQ(regla.posicion(c.ventana, c.menu), c.esperado);
}

// The menu goes 4 px under its anchor (100 + 40 + 4 = 144), or 4 px over it when it does not fit
// below (740 - 4 - 200 = 536). If neither side fits, it takes the larger one and is pushed inside
// the 8 px margin: 300 - 8 - 200 = 92 below, 8 above. A keyboard of 300 leaves 500 of 800, so the
// anchor at 400 opens upwards, at 196.
INSTANTIATE_TEST_SUITE_P(
    Tabla, PosicionDeMenu,
    ::testing::Values(
        CasoDePosicion{"sin_ancla_centrado", {1000, 800}, std::nullopt, 0, {300, 200}, {350, 300}},
        CasoDePosicion{"debajo_del_ancla", {1000, 800}, QRectF(100, 100, 80, 40), 0, {300, 200}, {100, 144}},
        CasoDePosicion{"ancla_abajo_abre_encima", {1000, 800}, QRectF(100, 740, 80, 40), 0, {300, 200}, {100, 536}},
        CasoDePosicion{"sin_lugar_mas_abajo", {1000, 300}, QRectF(100, 60, 80, 40), 0, {300, 200}, {100, 92}},
        CasoDePosicion{"sin_lugar_mas_arriba", {1000, 300}, QRectF(100, 200, 80, 40), 0, {300, 200}, {100, 8}},
        CasoDePosicion{
            "ancla_junto_al_borde_derecho", {1000, 800}, QRectF(915, 100, 80, 40), 0, {300, 200}, {692, 144}},
        CasoDePosicion{"teclado_quita_altura", {1000, 800}, QRectF(100, 400, 80, 40), 300, {300, 200}, {100, 196}},
        CasoDePosicion{"teclado_sin_ancla", {1000, 800}, std::nullopt, 300, {300, 200}, {350, 150}},
        CasoDePosicion{"ventana_mas_chica_que_el_margen", {10, 5}, QRectF(0, 0, 4, 4), 0, {2, 2}, {8, 8}}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A popup opened at a point keeps its corner there and moves only to stay 8 px inside.
TEST(PosicionDeMenu, EnElPuntoSoloSeMueveParaQuedarDentro) {
    struct Caso {
        const char* nombre;
        QPointF punto;
        QPointF esperado;
    };
    // With these sizes the furthest corner allowed is x = 1366 - 8 - 320 = 1038 and y = 820 - 8 -
    // 620 = 192; the expected points are the requested ones limited to 8..1038 and 8..192.
    const QSizeF ventana(1366, 820);
    const QSizeF menu(320, 620);
    for (const Caso& c : {
             Caso{"cabe_donde_se_pidio", {400, 100}, {400, 100}},
             Caso{"junto_al_borde_derecho", {1300, 100}, {1038, 100}},
             Caso{"cerca_del_pie", {400, 700}, {400, 192}},
             Caso{"esquina_inferior_derecha", {1360, 815}, {1038, 192}},
             Caso{"fuera_por_arriba_a_la_izquierda", {-20, -5}, {8, 8}},
         })
        EXPECT_EQ(PosicionMenu::enElPunto(ventana, menu, c.punto), c.esperado) << c.nombre;
    // The right limit would be 200 - 8 - 300 = -108, below the 8 px margin. The margin on the top
    // left wins, so the menu's beginning stays visible.
    EXPECT_EQ(PosicionMenu::enElPunto({200, 100}, {300, 200}, {50, 50}), QPointF(8, 8)) << "mayor que la ventana";
}

TEST(PosicionDeMenu, TamanoMaximoDejaMargenYTeclado) {
    EXPECT_EQ((PosicionMenu{std::nullopt, 0}.tamanoMaximo({1000, 800})), QSizeF(984, 784));
    // The keyboard comes off the height in addition to both margins: 800 - 300 - 16 = 484.
    EXPECT_EQ((PosicionMenu{std::nullopt, 300}.tamanoMaximo({1000, 800})), QSizeF(984, 484));
}

// ---- Widgets ----

template <typename T>
QCoro::Task<void> guardarEn(QCoro::Task<T> tarea, std::optional<T>& destino) {
    // QCoro tasks start at once, so by the time the caller gets this task back the layer is
    // already open and can be inspected. destino is a reference to the test's own variable and
    // must live until the task ends.
    destino = co_await tarea;
}

// A window with one button in its bottom right corner, which serves as the menus' anchor and as
// the widget that holds the focus before a layer opens.
class Ventana : public ::testing::Test {
protected:
    // Can be called again within a test: the new window replaces the old one, which is destroyed
    // together with its layers.
    void abrir(int ancho, int alto = 700) {
        ventana = std::make_unique<QWidget>();
        ventana->resize(ancho, alto);
        auto* v = new QVBoxLayout(ventana.get());
        boton = new QPushButton(QStringLiteral("Más"), ventana.get());
        boton->setObjectName(QStringLiteral("ancla"));
        // In this corner a menu has no room below its anchor, so it has to open upwards and stay
        // clear of the right edge.
        v->addWidget(boton, 0, Qt::AlignRight | Qt::AlignBottom);
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void TearDown() override {
        // The toast is reached through static calls and not through the fixture, so one left
        // showing could be seen by the next test.
        Toaster::ocultar();
        ventana.reset();
    }
    // The topmost open layer of the window, or null when there is none.
    CapaModal* capa() const { return CapaModal::arriba(ventana.get()); }
    template <typename W = QPushButton>
    W* hijo(const QString& clave) const {
        // Closed layers linger hidden until their deferred deletion: take the shown one.
        for (W* w : ventana->findChildren<W*>(clave)) {
            if (w->isVisible()) return w;
        }
        return nullptr;
    }
    void clicFuera() {
        ASSERT_NE(capa(), nullptr);
        // A point near the layer's corner, away from the card, so that the click counts as one on
        // the barrier.
        QTest::mouseClick(capa(), Qt::LeftButton, {}, QPoint(2, 2));
    }
    // Sends the key straight to the widget, whether or not it has the focus. Qt passes a key press
    // that is not accepted on to the parents, so a button inside a card can receive it on the
    // layer's behalf.
    void escape(QWidget* w) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Empty when no toast is showing.
    QString toast() const { return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString(); }

    std::unique_ptr<QWidget> ventana;
    // Owned by the window, so the pointer is valid from abrir() until that window is replaced or
    // reset.
    QPushButton* boton = nullptr;
};

// Builds the menu's content: three buttons that close their layer with their own index as the
// result. Clicking "opcion-2" therefore wakes the waiting caller with 2.
QWidget* opcionesDeMenu(QWidget* tarjeta) {
    auto* cuerpo = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(cuerpo);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QStringLiteral("Opción %1").arg(i), cuerpo);
        b->setObjectName(QStringLiteral("opcion-%1").arg(i));
        // The body is the connection's context, so the connection ends with it, and the layer is
        // looked up from the body when the click happens.
        QObject::connect(b, &QPushButton::clicked, cuerpo, [cuerpo, i] { CapaModal::de(cuerpo)->cerrar(i); });
        v->addWidget(b);
    }
    return cuerpo;
}

// A wide window anchors the menu, a narrow one turns it into a bottom sheet, and anclarSiempre
// keeps it anchored in the narrow one too.
TEST_F(Ventana, MenuAnchoAnclaloYAngostoHoja) {
    struct Caso {
        int ancho;
        bool anclarSiempre;
        const char* clave;
    };
    for (const Caso c :
         {Caso{1000, false, "menu-anclado"}, Caso{500, false, "hoja-inferior"}, Caso{500, true, "menu-anclado"}}) {
        abrir(c.ancho);
        OpcionesDeMenuAdaptativo o;
        o.ancla = boton;
        o.anclarSiempre = c.anclarSiempre;
        std::optional<QVariant> r;
        auto tarea = guardarEn(mostrarMenuAdaptativo(ventana.get(), opcionesDeMenu, 220, o), r);
        ASSERT_NE(capa(), nullptr);
        ASSERT_NE(hijo<QWidget>(QString::fromLatin1(c.clave)), nullptr) << c.clave;
        const QRect tarjeta = capa()->tarjeta()->geometry();
        EXPECT_TRUE(ventana->rect().contains(tarjeta)) << c.clave;
        if (QString::fromLatin1(c.clave) == QLatin1String("menu-anclado")) {
            // The anchor sits at the bottom right: the menu opens over it, inside the margins.
            const QRect a(boton->mapTo(ventana.get(), QPoint(0, 0)), boton->size());
            // QRect::bottom() is the last row inside the rectangle, one less than top plus height,
            // hence the + 1. The 4 is the gap between menu and anchor.
            EXPECT_EQ(tarjeta.bottom() + 1, a.top() - 4);
            EXPECT_LE(tarjeta.right() + 1, ventana->width() - 8);
            EXPECT_EQ(tarjeta.width(), 220);
        } else {
            // A sheet rests on the window's lower edge, with no margin.
            EXPECT_EQ(tarjeta.bottom() + 1, ventana->height());
        }
        hijo(QStringLiteral("opcion-2"))->click();
        ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
        EXPECT_EQ(r->toInt(), 2);
    }
}

// With animations on, an anchored menu opens and closes through its transition.
class VentanaAnimada : public Ventana {
protected:
    // The setting is shared by the whole process, so TearDown turns it off again; the other tests
    // expect layers without a transition.
    void SetUp() override { setAnimacionesActivas(true); }
    void TearDown() override {
        // The window and its running transitions go first, while the setting they were opened
        // under still holds.
        Ventana::TearDown();
        setAnimacionesActivas(false);
    }
    // The steps seen by the spy, as (opacity, scale).
    static std::vector<std::pair<double, double>> pasos(const QSignalSpy& spy, qsizetype desde = 0) {
        // Starting at desde lets a test read the closing steps apart from the opening ones
        // recorded by the same spy.
        std::vector<std::pair<double, double>> v;
        for (qsizetype i = desde; i < spy.size(); ++i)
            v.emplace_back(spy.at(i).at(0).toDouble(), spy.at(i).at(1).toDouble());
        return v;
    }
};

TEST_F(VentanaAnimada, ElMenuApareceAlInstanteYSeDesvaneceAlReves) {
    struct Caso {
        const char* como;  // "opcion": chosen once open; "escape": dismissed while opening
        // Empty when the menu is dismissed, which reaches the caller as an invalid QVariant.
        std::optional<int> esperado;
    };
    for (const Caso c : {Caso{"opcion", 1}, Caso{"escape", std::nullopt}}) {
        abrir(1000);
        OpcionesDeMenuAdaptativo o;
        o.ancla = boton;
        std::optional<QVariant> r;
        auto tarea = guardarEn(mostrarMenuAdaptativo(ventana.get(), opcionesDeMenu, 220, o), r);
        // A QPointer, because the test waits further down for the layer to be deleted, which
        // clears it. The variable hides the fixture's method of the same name, hence this->capa().
        QPointer<CapaModal> capa = this->capa();
        ASSERT_NE(capa, nullptr);
        TransicionDeMenu* t = capa->transicion();
        ASSERT_NE(t, nullptr);
        // The spy is attached once the menu is already open, so the start values are read from the
        // transition itself and not from its signal.
        QSignalSpy spy(t, &TransicionDeMenu::avanzo);
        // Shown at once, at the start values, in place of the hidden card.
        EXPECT_TRUE(t->isVisible()) << c.como;
        EXPECT_FALSE(capa->tarjeta()->isVisible()) << c.como;
        EXPECT_EQ(t->opacidad(), 0.0) << c.como;
        EXPECT_DOUBLE_EQ(t->escala(), TransicionDeMenu::kEscalaInicial) << c.como;
        const QRect tarjeta = capa->tarjeta()->geometry();
        EXPECT_TRUE(t->geometry().contains(tarjeta)) << c.como;

        if (QLatin1String(c.como) == QLatin1String("opcion")) {
            ASSERT_TRUE(test::waitUntil([&] { return capa->tarjeta()->isVisible(); })) << c.como;
            EXPECT_FALSE(t->isVisible());
            ASSERT_FALSE(spy.isEmpty());
            // The last step must land exactly on full opacity and scale, with no jump when the
            // real card takes over.
            EXPECT_EQ(pasos(spy).back(), std::make_pair(1.0, 1.0));
            // The keyboard reaches the card once it shows.
            EXPECT_TRUE(capa->tarjeta()->isAncestorOf(QApplication::focusWidget()));
        } else {
            // One step is enough: the menu is then dismissed while it is still opening.
            ASSERT_TRUE(test::waitUntil([&] { return !spy.isEmpty(); }));
        }
        const auto apertura = pasos(spy);
        for (size_t i = 1; i < apertura.size(); ++i) {
            EXPECT_GE(apertura[i].first, apertura[i - 1].first) << c.como;
            EXPECT_GE(apertura[i].second, apertura[i - 1].second) << c.como;
        }
        // Steps from this position on belong to the closing.
        const qsizetype desde = spy.size();
        if (c.esperado) {
            hijo(QStringLiteral("opcion-%1").arg(*c.esperado))->click();
        } else {
            escape(capa);
        }
        // The waiting caller wakes; the menu fades out backwards, then the layer goes.
        ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); })) << c.como;
        // An invalid value would convert to 0, the index of a real option, so validity is checked
        // before toInt().
        EXPECT_EQ(r->isValid() ? std::optional<int>(r->toInt()) : std::nullopt, c.esperado) << c.como;
        // The layer no longer counts as open from the moment it gives its answer, although it is
        // still fading out.
        EXPECT_EQ(this->capa(), nullptr) << c.como;
        // The layer deletes itself when the fade ends, so the steps read next are complete.
        ASSERT_TRUE(test::waitUntil([&] { return capa.isNull(); })) << c.como;
        const auto cierre = pasos(spy, desde);
        ASSERT_FALSE(cierre.empty()) << c.como;
        for (size_t i = 1; i < cierre.size(); ++i) EXPECT_LE(cierre[i].first, cierre[i - 1].first) << c.como;
        // Closing ends at the values that opening started from, also when it was interrupted
        // halfway.
        EXPECT_EQ(cierre.back(), std::make_pair(0.0, TransicionDeMenu::kEscalaInicial)) << c.como;
    }
}

// The first column, from `desde` on, where the row at height `y` of the picture is painted
// in something other than the menu's surface; -1 when there is none.
int primeraTinta(const QImage& imagen, int y0, int y1, int desde, const QColor& fondo) {
    // Columns are the outer loop, so the result is the leftmost ink over all rows from y0 to y1 -
    // 1, whichever row it lies on.
    for (int x = desde; x < imagen.width(); ++x) {
        for (int y = y0; y < y1; ++y) {
            const QColor c = imagen.pixelColor(x, y);
            // The three channel differences are added, up to 765. A pixel 30 away in each channel
            // sums to 90 and is still taken as background, so faint tints and soft glyph edges do
            // not count as ink.
            if (std::abs(c.red() - fondo.red()) + std::abs(c.green() - fondo.green()) +
                    std::abs(c.blue() - fondo.blue()) >
                90)
                return x;
        }
    }
    return -1;
}

TEST_F(Ventana, SinIconosElRotuloEmpiezaEnElMargenDeLaEntrada) {
    abrir(900);
    const struct {
        const char* nombre;
        bool conIconos;
    } casos[] = {{"con iconos", true}, {"sin iconos", false}};
    // Menu widths with and without icons, compared after the loop.
    int anchos[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const auto& caso = casos[i];
        SCOPED_TRACE(caso.nombre);
        auto* menu = new MenuConPeligro(boton);
        // The menu frees itself when closed, so the test keeps no ownership of it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const NombreDeIcono alfiler("push_pin");
        const std::optional<NombreDeIcono> icono = caso.conIconos ? std::optional(alfiler) : std::nullopt;
        menu->agregar(QStringLiteral("Ir al mensaje"), QStringLiteral("ir"), QStringLiteral("ir"), false, icono);
        menu->agregar(QStringLiteral("Desfijar"), QStringLiteral("desfijar"), QStringLiteral("desfijar"), false, icono);
        // The rectangle is given in screen coordinates, hence mapToGlobal.
        menu->abrirDentroDeLaVentana(QRect(boton->mapToGlobal(QPoint(0, 0)), boton->size()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        anchos[i] = menu->width();
        const QImage foto = menu->grab().toImage();
        const QRect fila = menu->actionGeometry(menu->actions().front());
        const QColor fondo = TolvanColorsX::colors(menu).superficieAlta;
        const int m = MenuConPeligro::kMargenDeEntrada;
        const int primera = primeraTinta(foto, fila.top(), fila.bottom(), fila.left(), fondo);
        EXPECT_GE(primera, m) << "nothing is painted in the left padding";
        // With icons, the first ink may fall anywhere in the icon's column, since a glyph need not
        // touch its box's edge. Without them, 4 px allow for the blank space before the first
        // letter.
        EXPECT_LT(primera, m + (caso.conIconos ? MenuConPeligro::kLadoDeIcono : 4))
            << "the icon, or else the label, starts at the padding";
        if (caso.conIconos) {
            // The search starts past the icon column, so that the icon's own pixels are not taken
            // for the label.
            const int rotulo =
                primeraTinta(foto, fila.top(), fila.bottom(), m + MenuConPeligro::kLadoDeIcono + 1, fondo);
            EXPECT_GE(rotulo, MenuConPeligro::kInicioDelRotulo);
            EXPECT_LT(rotulo, MenuConPeligro::kInicioDelRotulo + 4) << "the label after the icon column";
        }
        menu->close();
        QCoreApplication::processEvents();
    }
    // Both menus carry the same labels, so the difference in width comes from the icon column and
    // its gap.
    EXPECT_GE(anchos[0] - anchos[1], MenuConPeligro::kLadoDeIcono + MenuConPeligro::kHuecoDeIcono)
        << "a menu without icons keeps no room for the icon column";
}

TEST_F(Ventana, AnclaQuitadaCentraYClicFueraNoDaNada) {
    abrir(1000);
    auto* efimero = new QPushButton(ventana.get());
    OpcionesDeMenuAdaptativo o;
    o.ancla = efimero;
    // A hidden anchor is treated like no anchor at all, so the menu is centred.
    efimero->hide();  // gone before the call
    std::optional<QVariant> r;
    auto tarea = guardarEn(mostrarMenuAdaptativo(ventana.get(), opcionesDeMenu, 220, o), r);
    ASSERT_NE(capa(), nullptr);
    const QRect t = capa()->tarjeta()->geometry();
    // One pixel of tolerance for the rounding of integer halves.
    EXPECT_NEAR(t.center().x(), ventana->width() / 2, 1);
    EXPECT_NEAR(t.center().y(), ventana->height() / 2, 1);
    clicFuera();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    // Dismissal is told apart from a choice by the value's validity.
    EXPECT_FALSE(r->isValid());
}

// Each way of leaving the dialog must end the wait: the confirm button gives true, while
// cancelling, clicking outside and Escape give false.
TEST_F(Ventana, ConfirmarSoloEsVerdadConElBoton) {
    struct Caso {
        const char* como;
        bool esperado;
    };
    for (const Caso c :
         {Caso{"confirmar", true}, Caso{"cancelar", false}, Caso{"fuera", false}, Caso{"escape", false}}) {
        abrir(1000);
        OpcionesDeConfirmacion o;
        // Becomes the confirm button's object name, by which hijo() finds it.
        o.claveConfirmar = QStringLiteral("borrar-si");
        o.destructiva = true;
        std::optional<bool> r;
        auto tarea = guardarEn(confirmarAdaptativo(ventana.get(), QStringLiteral("Borrar"), QStringLiteral("¿Seguro?"),
                                                   QStringLiteral("Borrar chat"), o),
                               r);
        const QString como = QString::fromLatin1(c.como);
        ASSERT_NE(hijo(QStringLiteral("borrar-si")), nullptr);
        if (como == QLatin1String("confirmar")) hijo(QStringLiteral("borrar-si"))->click();
        if (como == QLatin1String("cancelar")) hijo(QStringLiteral("confirmar-cancelar"))->click();
        if (como == QLatin1String("fuera")) clicFuera();
        // The key goes to the button and has to reach the layer through its parents.
        if (como == QLatin1String("escape")) escape(hijo(QStringLiteral("borrar-si")));
        ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); })) << c.como;
        EXPECT_EQ(*r, c.esperado) << c.como;
    }
}

// Destroying a window must complete the pending questions with their negative answers; otherwise
// the coroutines that wait on them would stay suspended.
TEST_F(Ventana, UnaCapaQueMuereConSuVentanaDespiertaAQuienEspera) {
    abrir(1000);
    std::optional<bool> confirmado;
    auto pregunta = guardarEn(
        confirmarAdaptativo(ventana.get(), QStringLiteral("Sí"), QStringLiteral("¿Seguro?"), QStringLiteral("Salir")),
        confirmado);
    std::optional<DecisionAlSalir> decision;
    // Opened over the confirmation, so two layers are pending when the window goes.
    auto descarte = guardarEn(preguntarSiDescartar(ventana.get(), false), decision);
    ASSERT_NE(capa(), nullptr);
    ventana.reset();  // the window goes with both layers open
    ASSERT_TRUE(test::waitUntil([&] { return confirmado.has_value() && decision.has_value(); }));
    EXPECT_FALSE(*confirmado);
    // No answer counts as staying in the form, so nothing is discarded by default.
    EXPECT_EQ(*decision, DecisionAlSalir::seguir);
}

TEST_F(Ventana, ElFocoDelTecladoNoSaleDeLaCapa) {
    abrir(1000);
    // Gives the focus a known owner before the layer opens, to check at the end that it comes
    // back.
    boton->setFocus();
    std::optional<bool> r;
    auto pregunta = guardarEn(
        confirmarAdaptativo(ventana.get(), QStringLiteral("Sí"), QStringLiteral("¿Seguro?"), QStringLiteral("Salir")),
        r);
    CapaModal* encima = capa();
    ASSERT_NE(encima, nullptr);
    // Repeated so that the focus moves past the card's last control, where it could escape to the
    // window underneath.
    for (int i = 0; i < 6; ++i) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        QTest::keyClick(foco, Qt::Key_Tab);
        // The condition is constantly false: the call just runs the event loop for a short while
        // so that the focus change settles.
        test::waitUntil([] { return false; }, 5);
        EXPECT_NE(QApplication::focusWidget(), boton) << i;
        EXPECT_TRUE(encima->isAncestorOf(QApplication::focusWidget())) << i;
    }
    hijo(QStringLiteral("confirmar-cancelar"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    // Closed, the focus goes back to where it was.
    EXPECT_EQ(QApplication::focusWidget(), boton);
}

TEST_F(Ventana, ElegirAccionDaSuValorONada) {
    abrir(500);
    const std::vector<AccionAdaptativa> acciones = {{QStringLiteral("copiar"), QStringLiteral("Copiar"), {}, false},
                                                    {QStringLiteral("borrar"), QStringLiteral("Borrar"), {}, true}};
    // The outer optional is filled when the sheet closes; the inner one stays empty if no action
    // was chosen.
    std::optional<std::optional<QVariant>> r;
    auto tarea = guardarEn(elegirAccionAdaptativa(ventana.get(), acciones, QStringLiteral("Mensaje")), r);
    ASSERT_NE(hijo(QStringLiteral("accion-1")), nullptr);
    hijo(QStringLiteral("accion-1"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    // The result is the action's own value, not its position or its label.
    EXPECT_EQ(r->value_or(QVariant()).toString(), QStringLiteral("borrar"));

    r.reset();
    auto otra = guardarEn(elegirAccionAdaptativa(ventana.get(), acciones), r);
    clicFuera();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    // The task has finished, but with no action.
    EXPECT_FALSE(r->has_value());
}

// ---- Discard prompt ----

struct CasoDeDescarte {
    bool editando;
    bool conGuardar;
    // The title and message depend on whether an existing task is edited or a new one is created.
    const char* titulo;
    const char* mensaje;
    // Object names from left to right. The number of buttons is checked too, so a save button that
    // should be absent makes the row fail.
    std::vector<const char*> claves;  // in order
    const char* seguir;
};

TEST_F(Ventana, PreguntarSiDescartarMuestraLosTextosYClaves) {
    const std::vector<CasoDeDescarte> casos = {
        {true,
         true,
         "¿Descartar los cambios?",
         "Hiciste cambios que todavía no guardaste. Si los descartás, la tarea queda como estaba.",
         {"salir-descartar", "salir-guardar", "salir-seguir"},
         "Seguir editando"},
        {true,
         false,
         "¿Descartar los cambios?",
         "Si los descartás, la tarea queda como estaba.",
         {"salir-descartar", "salir-seguir"},
         "Seguir editando"},
        {false,
         true,
         "¿Descartar la tarea?",
         "Lo que escribiste se va a perder.",
         {"salir-descartar", "salir-guardar", "salir-seguir"},
         "Seguir creando"},
        {false,
         false,
         "¿Descartar la tarea?",
         "Lo que escribiste se va a perder.",
         {"salir-descartar", "salir-seguir"},
         "Seguir creando"},
    };
    for (const auto& c : casos) {
        abrir(1000);
        std::optional<DecisionAlSalir> r;
        auto tarea = guardarEn(preguntarSiDescartar(ventana.get(), c.editando, c.conGuardar), r);
        ASSERT_NE(hijo<QWidget>(QStringLiteral("tarea-sin-guardar")), nullptr);
        EXPECT_EQ(hijo<QLabel>(QStringLiteral("alerta-titulo"))->text(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(hijo<QLabel>(QStringLiteral("alerta-mensaje"))->text(), QString::fromUtf8(c.mensaje));
        std::vector<QPushButton*> botones;
        for (QPushButton* b : capa()->tarjeta()->findChildren<QPushButton*>()) botones.push_back(b);
        // findChildren returns the order of the object tree, which need not be the order on
        // screen, so the buttons are sorted by position.
        std::sort(botones.begin(), botones.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        ASSERT_EQ(botones.size(), c.claves.size());
        for (size_t i = 0; i < botones.size(); ++i)
            EXPECT_EQ(botones[i]->objectName(), QString::fromLatin1(c.claves[i]));
        EXPECT_EQ(hijo(QStringLiteral("salir-seguir"))->text(), QString::fromUtf8(c.seguir));
        // The focus may arrive a little after the dialog opens. It goes to the button that keeps
        // the form, not to the one that discards.
        test::waitUntil([&] { return hijo(QStringLiteral("salir-seguir"))->hasFocus(); }, 500);
        EXPECT_TRUE(hijo(QStringLiteral("salir-seguir"))->hasFocus());
        // Rows with a save button check that answer and rows without it check discarding, so the
        // table covers both decisions.
        hijo(c.conGuardar ? QStringLiteral("salir-guardar") : QStringLiteral("salir-descartar"))->click();
        ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
        EXPECT_EQ(*r, c.conGuardar ? DecisionAlSalir::guardar : DecisionAlSalir::descartar);
    }
    // Closing without a choice stays in the form.
    std::optional<DecisionAlSalir> r;
    auto tarea = guardarEn(preguntarSiDescartar(ventana.get(), true), r);
    clicFuera();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    EXPECT_EQ(*r, DecisionAlSalir::seguir);
}

// ---- Guard ----

TEST_F(Ventana, HojaProtegidaPreguntaUnaVezAunqueSeInsista) {
    abrir(1000);
    // Counts calls of the callback, which is how the test tells one prompt from several requests
    // to leave.
    int preguntas = 0;
    QPointer<ProtegerCambiosSinGuardar> guardia;
    // The answer the guard waits for: true lets the sheet close, and any decision other than
    // discarding keeps it open.
    auto alSalir = [this, &preguntas]() -> QCoro::Task<bool> {
        ++preguntas;
        auto pregunta = preguntarSiDescartar(ventana.get(), true);
        const DecisionAlSalir d = co_await pregunta;
        co_return d == DecisionAlSalir::descartar;
    };
    auto constructor = [&guardia, alSalir](QWidget* tarjeta) -> QWidget* {
        auto* form = new QPlainTextEdit;
        form->setObjectName(QStringLiteral("formulario"));
        // The guard wraps the form and stands as the card's content; its first argument says that
        // there are unsaved changes.
        guardia = new ProtegerCambiosSinGuardar(true, alSalir, form, tarjeta);
        return guardia;
    };
    std::optional<QVariant> r;
    auto tarea = guardarEn(mostrarHojaProtegida(ventana.get(), Qt::white, constructor), r);
    CapaModal* hoja = capa();
    ASSERT_NE(hoja, nullptr);
    // Back twice, quickly: one prompt.
    escape(hoja);
    // Arrives while the first request is still being answered, so it must not start a second
    // prompt.
    escape(hoja);
    ASSERT_TRUE(test::waitUntil([&] { return hijo<QWidget>(QStringLiteral("tarea-sin-guardar")) != nullptr; }));
    // Sent to the sheet itself, underneath the open prompt; this request must be ignored as well.
    escape(hoja);
    test::waitUntil([] { return false; }, 20);
    EXPECT_EQ(preguntas, 1);
    int visibles = 0;
    // Counts visible prompts, since a closed one can still exist, hidden, until it is deleted.
    for (QWidget* w : ventana->findChildren<QWidget*>(QStringLiteral("tarea-sin-guardar"))) visibles += w->isVisible();
    EXPECT_EQ(visibles, 1);
    // Staying keeps the sheet.
    hijo(QStringLiteral("salir-seguir"))->click();
    test::waitUntil([] { return false; }, 20);
    // The caller keeps waiting, because staying is not a result of the sheet.
    EXPECT_FALSE(r.has_value());
    EXPECT_EQ(capa(), hoja);
    // Discarding closes it, once.
    clicFuera();
    ASSERT_TRUE(test::waitUntil([&] { return hijo(QStringLiteral("salir-descartar")) != nullptr; }));
    // Once the first prompt is answered, a new request to leave asks again: one question before,
    // two now.
    EXPECT_EQ(preguntas, 2);
    hijo(QStringLiteral("salir-descartar"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    // Discarding closes the sheet without a value, as a plain dismissal does.
    EXPECT_FALSE(r->isValid());

    // Without changes the barrier closes it at once.
    r.reset();
    auto sinCambios = [alSalir](QWidget* tarjeta) -> QWidget* {
        // With no changes the callback is not consulted, so the counter checked below stays at 2.
        return new ProtegerCambiosSinGuardar(false, alSalir, new QWidget, tarjeta);
    };
    auto otra = guardarEn(mostrarHojaProtegida(ventana.get(), Qt::white, sinCambios), r);
    clicFuera();
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    EXPECT_EQ(preguntas, 2);
}

// The guard's answer arrives later, when the stack may have changed. A "yes" may close the form's
// route only if that route is still on top.
TEST_F(Ventana, RutaProtegidaSeCierraSoloSiSigueArriba) {
    abrir(1000);
    auto* nav = new Navigator(ventana.get());
    ventana->layout()->addWidget(nav);
    // Leaves the navigator with one plain route, so the protected one pushed below makes a depth
    // of 2.
    volverAlInicio(nav, [](QWidget* p) { return new QWidget(p); });
    bool respuesta = false;
    int preguntas = 0;
    // The callback waits on a flag the test flips, so that a route can be pushed meanwhile.
    bool responder = false;
    auto alSalir = [&]() -> QCoro::Task<bool> {
        ++preguntas;
        // Checks the flag every 2 ms through a timer, which keeps the event loop running so that
        // the test can push a route meanwhile.
        while (!responder) {
            QTimer t;
            t.setSingleShot(true);
            t.start(2);
            co_await t;
        }
        // Taking the flag down makes each flip release a single question, and shows the test that
        // the answer was picked up.
        responder = false;
        co_return respuesta;
    };
    nav->push(std::make_unique<RutaProtegida>(
        [alSalir](QWidget* p) { return new ProtegerCambiosSinGuardar(true, alSalir, new QWidget, p); }));
    ASSERT_EQ(nav->profundidad(), 2);

    // The pop is refused at once and the question is asked instead; the route leaves later, if the
    // answer allows it.
    EXPECT_FALSE(nav->pop());
    ASSERT_TRUE(test::waitUntil([&] { return preguntas == 1; }));
    respuesta = false;
    responder = true;
    test::waitUntil([&] { return !responder; });
    // Lets the guard act on the answer before the depth is checked, since an unwanted pop would
    // come after the flag goes down.
    test::waitUntil([] { return false; }, 10);
    EXPECT_EQ(nav->profundidad(), 2);  // false keeps the form

    EXPECT_FALSE(nav->pop());
    ASSERT_TRUE(test::waitUntil([&] { return preguntas == 2; }));
    // Covers the form while its second question is still pending.
    nav->push(std::make_unique<Ruta>([](QWidget* p) { return new QWidget(p); }));
    respuesta = true;
    responder = true;
    test::waitUntil([&] { return !responder; });
    test::waitUntil([] { return false; }, 10);
    // Home, form and the new route make 3. Popping on the late "yes" would have removed the wrong
    // one.
    EXPECT_EQ(nav->profundidad(), 3);  // another route on top: nothing is popped

    // The route on top has no guard, so it goes at once and leaves the form on top again.
    ASSERT_TRUE(nav->pop());
    // The earlier "yes" was not remembered: leaving asks a third time, and now the answer takes
    // effect.
    EXPECT_FALSE(nav->pop());
    ASSERT_TRUE(test::waitUntil([&] { return preguntas == 3; }));
    respuesta = true;
    responder = true;
    ASSERT_TRUE(test::waitUntil([&] { return nav->profundidad() == 1; }));
}

// ---- avisarSiFalla ----

QCoro::Task<std::optional<QString>> responde(std::optional<QString> error) { co_return error; }

TEST_F(Ventana, AvisarSiFallaSoloAvisaElError) {
    abrir(1000);
    std::optional<bool> r;
    // An operation reports success with an empty optional, which becomes true and shows no toast.
    auto bien = guardarEn(avisarSiFalla(ventana.get(), responde(std::nullopt), QStringLiteral("No se pudo")), r);
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    EXPECT_TRUE(*r);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    r.reset();
    auto mal = guardarEn(
        avisarSiFalla(ventana.get(), responde(QStringLiteral("Sin conexión")), QStringLiteral("No se pudo")), r);
    ASSERT_TRUE(test::waitUntil([&] { return r.has_value(); }));
    EXPECT_FALSE(*r);
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    // The caller's text is the headline, and the operation's own error goes below it as the
    // description.
    EXPECT_EQ(toast(), QStringLiteral("No se pudo"));
    EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion, QStringLiteral("Sin conexión"));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_EQ(Toaster::enPantalla()->opciones().duracion, 6000);
}

// ---- Block and report ----

class BloqueosFalsos : public OperacionesDeBloqueo {
public:
    QSet<QString> bloqueados;
    // Empty means that the report succeeds; a text is returned as the error to show.
    std::optional<QString> falloDeDenuncia;
    std::optional<QString> falloDeBloqueo;
    // A log of the calls in order, with their arguments, compared as plain text by the tests.
    std::vector<QString> llamadas;

    bool estaBloqueado(const std::optional<QString>& userId) const override {
        // Someone without an id counts as not blocked.
        return userId && bloqueados.contains(*userId);
    }
    QCoro::Task<std::optional<QString>> bloquear(QString userId) override {
        // Logged before the outcome is decided, so a failed attempt is recorded too.
        llamadas.push_back(QStringLiteral("bloquear ") + userId);
        // A failed block leaves the set as it was, so estaBloqueado() goes on answering false.
        if (!falloDeBloqueo) bloqueados.insert(userId);
        co_return falloDeBloqueo;
    }
    QCoro::Task<std::optional<QString>> desbloquear(QString userId) override {
        llamadas.push_back(QStringLiteral("desbloquear ") + userId);
        bloqueados.remove(userId);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> denunciarMensaje(QString id, QString motivo, QString detalles) override {
        // The brackets delimit the details: the reason "acoso" with the text "feo" is logged as
        // "denunciar m1 acoso [feo]".
        llamadas.push_back(QStringLiteral("denunciar %1 %2 [%3]").arg(id, motivo, detalles));
        co_return falloDeDenuncia;
    }
};

// Unblocking acts at once, while blocking asks first. The current state of the id in ops decides
// which of the two happens.
TEST_F(Ventana, DesbloquearNoPreguntaYBloquearSi) {
    abrir(1000);
    BloqueosFalsos ops;
    ops.bloqueados.insert(QStringLiteral("u1"));
    auto t1 = alternarBloqueo(ventana.get(), ops, QStringLiteral("Ana"), QStringLiteral("u1"));
    ASSERT_TRUE(test::waitUntil([&] { return !ops.llamadas.empty(); }));
    EXPECT_EQ(capa(), nullptr);
    EXPECT_EQ(ops.llamadas, std::vector<QString>{QStringLiteral("desbloquear u1")});
    EXPECT_EQ(toast(), QStringLiteral("Desbloqueaste a Ana."));

    // The first call took u1 out of the set, so the same request now means blocking.
    auto t2 = alternarBloqueo(ventana.get(), ops, QStringLiteral("Ana"), QStringLiteral("u1"));
    ASSERT_NE(hijo(QStringLiteral("confirmar-accion")), nullptr);
    EXPECT_EQ(hijo<QLabel>(QStringLiteral("alerta-titulo"))->text(), QStringLiteral("¿Bloquear a Ana?"));
    // Still just the unblock: nothing is sent until the confirmation is accepted.
    EXPECT_EQ(ops.llamadas.size(), 1u);
    hijo(QStringLiteral("confirmar-accion"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return ops.llamadas.size() == 2; }));
    EXPECT_EQ(ops.llamadas.back(), QStringLiteral("bloquear u1"));
    EXPECT_EQ(toast(), QStringLiteral("Bloqueaste a Ana."));

    // Confirming put u1 back in the set; without clearing it, the next call would unblock without
    // asking.
    ops.bloqueados.clear();
    auto t3 = alternarBloqueo(ventana.get(), ops, QStringLiteral("Ana"), QStringLiteral("u1"));
    clicFuera();
    test::waitUntil([] { return false; }, 20);
    EXPECT_EQ(ops.llamadas.size(), 2u);  // not confirmed: nothing happens
}

struct CasoDeDenuncia {
    const char* nombre;
    Json mensaje;
    bool yaBloqueado;
    std::optional<QString> falloDeDenuncia;
    // Ticks the "block as well" box, if the dialog shows it.
    bool tildarBloqueo;
    // The leading space in several rows checks that the name stands as a separate word in the
    // sentence.
    const char* explicacionContiene;
    // The box is left out when the sender is already blocked or when the message has no senderId
    // to block.
    bool filaDeBloqueo;
    // The expected log in order: the report goes first, and the block follows only if the report
    // succeeded.
    std::vector<QString> llamadas;
    const char* toast;
};

// Each row opens the dialog for one message, picks a reason, writes details, perhaps ticks the
// block box, and sends. It then compares the toast and the calls made.
TEST_F(Ventana, DenunciarMensajeSigueLaTabla) {
    const QString gracias = QStringLiteral("Gracias. El equipo va a revisar la denuncia.");
    const std::vector<CasoDeDenuncia> casos = {
        {"simple",
         Json{{"id", "m1"}, {"senderId", "u2"}, {"sender", "Beto"}},
         false,
         std::nullopt,
         false,
         " Beto no se entera",
         true,
         {QStringLiteral("denunciar m1 acoso [feo]")},
         "Gracias. El equipo va a revisar la denuncia."},
        {"y_bloquea",
         Json{{"id", "m1"}, {"senderId", "u2"}, {"sender", "Beto"}},
         false,
         std::nullopt,
         true,
         " Beto no",
         true,
         {QStringLiteral("denunciar m1 acoso [feo]"), QStringLiteral("bloquear u2")},
         "Gracias. Enviamos la denuncia y bloqueaste a Beto."},
        {"remitente_en_blanco",
         Json{{"id", "m1"}, {"senderId", "u2"}, {"sender", "  "}},
         false,
         std::nullopt,
         true,
         " esta persona no se entera",
         true,
         {QStringLiteral("denunciar m1 acoso [feo]"), QStringLiteral("bloquear u2")},
         "Gracias. Enviamos la denuncia y bloqueaste a esta persona."},
        {"fallo_no_bloquea",
         Json{{"id", "m1"}, {"senderId", "u2"}, {"sender", "Beto"}},
         false,
         QStringLiteral("Sin conexión con el servidor"),
         true,
         "Beto",
         true,
         {QStringLiteral("denunciar m1 acoso [feo]")},
         "Sin conexión con el servidor"},
        {"ya_bloqueado",
         Json{{"id", "m1"}, {"senderId", "u2"}, {"sender", "Beto"}},
         true,
         std::nullopt,
         false,
         "Beto",
         false,
         {QStringLiteral("denunciar m1 acoso [feo]")},
         "Gracias. El equipo va a revisar la denuncia."},
        {"sin_remitente",
         Json{{"id", "m1"}, {"sender", "Beto"}},
         false,
         std::nullopt,
         false,
         "Beto",
         false,
         {QStringLiteral("denunciar m1 acoso [feo]")},
         "Gracias. El equipo va a revisar la denuncia."},
    };
    for (const auto& c : casos) {
        abrir(1000);
        BloqueosFalsos ops;
        ops.falloDeDenuncia = c.falloDeDenuncia;
        if (c.yaBloqueado) ops.bloqueados.insert(QStringLiteral("u2"));
        auto tarea = mostrarDenunciarMensaje(ventana.get(), ops, c.mensaje);
        ASSERT_NE(hijo<QWidget>(QStringLiteral("dialogo-denunciar")), nullptr) << c.nombre;
        EXPECT_TRUE(hijo<QLabel>(QStringLiteral("denuncia-explicacion"))
                        ->text()
                        .contains(QString::fromUtf8(c.explicacionContiene)))
            << c.nombre;
        // Null when the box is absent, which some rows expect.
        auto* fila = hijo<QCheckBox>(QStringLiteral("bloquear-tambien"));
        EXPECT_EQ(fila != nullptr, c.filaDeBloqueo) << c.nombre;
        // One reason is selected from the start, so a report can be sent without picking any.
        EXPECT_TRUE(hijo<QRadioButton>(QStringLiteral("motivo-spam"))->isChecked());
        hijo<QRadioButton>(QStringLiteral("motivo-acoso"))->setChecked(true);
        hijo<QPlainTextEdit>(QStringLiteral("detalle-denuncia"))->setPlainText(QStringLiteral("feo"));
        if (c.tildarBloqueo && fila) {
            fila->setChecked(true);
            if (QString::fromUtf8(c.nombre) == QLatin1String("remitente_en_blanco")) {
                // A sender made just of spaces is named "esta persona" here as well as in the
                // explanation and the toast.
                EXPECT_EQ(fila->text(), QStringLiteral("Bloquear también a esta persona"));
            }
        }
        hijo(QStringLiteral("enviar-denuncia"))->click();
        // The toast ends the flow, so once its text matches, the calls can be compared.
        ASSERT_TRUE(test::waitUntil([&] { return toast() == QString::fromUtf8(c.toast); })) << c.nombre;
        EXPECT_EQ(ops.llamadas, c.llamadas) << c.nombre;
        // Several rows expect the same text; a toast left over from one would satisfy the next
        // row's wait too early.
        Toaster::ocultar();
    }
}

TEST_F(Ventana, DenunciaSinIdOCanceladaNoEnviaNada) {
    abrir(1000);
    BloqueosFalsos ops;
    // With no id there is nothing to report, so no dialog opens.
    auto sinId = mostrarDenunciarMensaje(ventana.get(), ops, Json{{"senderId", "u2"}, {"status", "pending"}});
    EXPECT_EQ(capa(), nullptr);
    for (const bool cancelar : {true, false}) {
        auto tarea = mostrarDenunciarMensaje(ventana.get(), ops, Json{{"id", "m9"}, {"senderId", "u2"}});
        ASSERT_NE(capa(), nullptr);
        if (cancelar)
            hijo(QStringLiteral("cancelar-denuncia"))->click();
        else
            clicFuera();
        ASSERT_TRUE(test::waitUntil([&] { return capa() == nullptr; }));
    }
    // Gives a wrongly started call or toast time to show up before its absence is checked.
    test::waitUntil([] { return false; }, 20);
    EXPECT_TRUE(ops.llamadas.empty());
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    // Details are capped at 500 characters.
    auto tarea = mostrarDenunciarMensaje(ventana.get(), ops, Json{{"id", "m9"}});
    auto* detalle = hijo<QPlainTextEdit>(QStringLiteral("detalle-denuncia"));
    detalle->setPlainText(QString(600, u'x'));
    // The limit holds inside the field itself, before sending: 600 characters set, 500 kept.
    EXPECT_EQ(detalle->toPlainText().size(), 500);
    hijo(QStringLiteral("enviar-denuncia"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !ops.llamadas.empty(); }));
    // The preselected reason goes out with the shortened text, and the message needs no senderId
    // to be reported.
    EXPECT_EQ(ops.llamadas[0], QStringLiteral("denunciar m9 spam [%1]").arg(QString(500, u'x')));
}

}  // namespace
}  // namespace tolvan
