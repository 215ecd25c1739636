// The desktop navigation rail: what a width shows, how drags, flings, the toggle, double
// clicks and arrow keys change the width, and the rail wired into the main screen over the
// demo workspace (sections, width kept in the preferences, profile and settings, teams).

#include "features/escritorio/divisor_redimensionable.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/desktop_workspace_navigation.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include "core/preferences.h"
#include "core/ui/vistas/empty_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// A rail that takes back every width it reports, as the main screen does.
struct RielSuelto {
    DesktopWorkspaceNavigation riel;
    // Counts finished changes: a drag in progress moves the width without adding here, while a
    // release, a toggle click, a double click or an arrow key adds one.
    int confirmados = 0;
    explicit RielSuelto(double ancho) {
        // The height of 700 is the base for the expected positions: the divider spans it whole and
        // the bottom entry is measured up from it. The widget is wider than the widest column,
        // 216, plus the 8 px divider.
        riel.resize(232, 700);
        riel.setAncho(ancho);
        // Feeding the width back lets consecutive drags add up: from 100, two drags of -30 pass
        // through 70 and stop at the lower limit of 64. The lambda keeps a pointer to this struct,
        // which holds because a widget member makes it neither copyable nor movable.
        QObject::connect(&riel, &DesktopWorkspaceNavigation::anchoCambiado, &riel,
                         [this](double a) { riel.setAncho(a); });
        QObject::connect(&riel, &DesktopWorkspaceNavigation::anchoConfirmado, &riel, [this] { ++confirmados; });
        riel.show();
    }
    // The search goes by object name and type through all the rail's descendants and gives null
    // when either differs, so these names are part of what the rail must keep.
    DestinoDelRiel* destino(const char* clave) { return riel.findChild<DestinoDelRiel*>(QString::fromLatin1(clave)); }
    EntradaDelRiel* entrada(const char* clave) { return riel.findChild<EntradaDelRiel*>(QString::fromLatin1(clave)); }
    DivisorRedimensionable* divisor() {
        return riel.findChild<DivisorRedimensionable*>(QStringLiteral("desktop-navigation-resizer"));
    }
};

// Labels switch on between 135 and 136, so the table holds both sides of that limit as well as the
// two extreme widths, 64 and 216. The toggle's name follows the same limit: it offers to expand
// while the labels are hidden and to collapse once they show.
TEST(DesktopWorkspaceNavigation, LoQueMuestraCadaAncho) {
    struct Caso {
        double ancho;
        bool etiquetas;
        const char* alternar;
        // Without labels it is a 48 px square centred in the column: (100 − 48) / 2 = 26, and 43.5
        // for a width of 135 is cut to 43. With labels it keeps 8 px on each side: 136 − 16 = 120
        // wide.
        QRect chats;  // the chats destination in the column
    } casos[] = {
        {64, false, "Expandir barra", {8, 16, 48, 48}},   {100, false, "Expandir barra", {26, 16, 48, 48}},
        {135, false, "Expandir barra", {43, 16, 48, 48}}, {136, true, "Contraer barra", {8, 16, 120, 48}},
        {216, true, "Contraer barra", {8, 16, 200, 48}},
    };
    for (const auto& c : casos) {
        // A new rail for each width, so the layout is reached directly and not through the state
        // of the case before.
        RielSuelto r(c.ancho);
        EXPECT_EQ(r.riel.muestraEtiquetas(), c.etiquetas) << c.ancho;
        DestinoDelRiel* chats = r.destino("desktop-navigation-chats");
        // Stops the whole test on a missing child, since the lines below dereference it.
        ASSERT_NE(chats, nullptr);
        EXPECT_EQ(chats->geometry(), c.chats) << c.ancho;
        EXPECT_EQ(chats->etiquetaVisible(), c.etiquetas) << c.ancho;
        // A tooltip only while the labels are hidden.
        EXPECT_EQ(chats->toolTip(), c.etiquetas ? QString() : QStringLiteral("Chats")) << c.ancho;
        EntradaDelRiel* alternar = r.entrada("desktop-navigation-toggle");
        EXPECT_EQ(alternar->accessibleName(), QString::fromUtf8(c.alternar)) << c.ancho;
        EXPECT_EQ(alternar->toolTip(), c.etiquetas ? QString() : QString::fromUtf8(c.alternar)) << c.ancho;
        // The divider sits right of the column, the entries at the bottom above 12 px.
        EXPECT_EQ(r.divisor()->geometry(), QRect(int(c.ancho), 0, 8, 700)) << c.ancho;
        // The profile entry is the lowest one, at y = 640, and takes the full column width, unlike
        // the destinations with their side margins.
        EXPECT_EQ(r.entrada("desktop-navigation-profile")->geometry(), QRect(0, 700 - 12 - 48, int(c.ancho), 48))
            << c.ancho;
        // The width as text is how assistive tools learn where the divider stands, so it has to
        // follow each change of width.
        EXPECT_EQ(r.divisor()->accessibleDescription(), QStringLiteral("%1 píxeles").arg(int(c.ancho)));
    }
}

// Widths stay within 64 and 216 whatever the gesture. The two drag-only cases end at those limits:
// 150 + 100 would be 250 and stops at 216.
TEST(DesktopWorkspaceNavigation, CambiosDeAncho) {
    enum Gesto { arrastrar, soltar, alternar, dobleClic, flechaDerecha, flechaIzquierda };
    struct Caso {
        const char* nombre;
        double inicial;
        // The number is the horizontal distance for a drag and the signed release speed for a
        // release, negative to the left. The other gestures ignore it and carry 0.
        std::vector<std::pair<Gesto, double>> gestos;
        // A release at a speed of 400 or more jumps to the limit on its side; at 399 the dragged
        // width stays, 150 + 10 = 160. The toggle goes by the labels: 150 shows them and collapses
        // to 64, 100 hides them and expands to 216. An arrow key moves 16 px: 100 − 16 = 84, and
        // 208 + 16 = 224 is held at 216.
        double anchoFinal;
        // Zero for the cases that only drag, one for those that end a gesture. The main screen
        // saves the width on this signal, so an extra one would mean an extra write.
        int confirmados;
    } casos[] = {
        {"arrastre por debajo de 64", 100, {{arrastrar, -30}, {arrastrar, -30}}, 64, 0},
        {"arrastre por encima de 216", 150, {{arrastrar, 100}}, 216, 0},
        {"lanzar a la izquierda a 400", 150, {{arrastrar, 10}, {soltar, -400}}, 64, 1},
        {"soltar a 399 deja el ancho", 150, {{arrastrar, 10}, {soltar, -399}}, 160, 1},
        {"lanzar a la derecha", 100, {{soltar, 400}}, 216, 1},
        {"contraer desde 150", 150, {{alternar, 0}}, 64, 1},
        {"expandir desde 100", 100, {{alternar, 0}}, 216, 1},
        {"doble clic en el divisor", 216, {{dobleClic, 0}}, 64, 1},
        {"flecha derecha desde 208", 208, {{flechaDerecha, 0}}, 216, 1},
        {"flecha izquierda desde 100", 100, {{flechaIzquierda, 0}}, 84, 1},
    };
    for (const auto& c : casos) {
        RielSuelto r(c.inicial);
        for (const auto& [gesto, valor] : c.gestos) {
            switch (gesto) {
                case arrastrar:
                    // Emitting the divider's own signal checks the rail's arithmetic alone, free
                    // of mouse positions and timing.
                    Q_EMIT r.divisor()->arrastrado(valor);
                    break;
                case soltar:
                    Q_EMIT r.divisor()->soltado(valor);
                    break;
                case alternar:
                    r.entrada("desktop-navigation-toggle")->click();
                    break;
                case dobleClic: {
                    // Double clicks and keys go in as real events, so the divider's own handling
                    // of them is tested too. The point lies in the middle of its 8 px width.
                    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(4, 10), QPointF(4, 10), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(r.divisor(), &e);
                    break;
                }
                case flechaDerecha:
                case flechaIzquierda: {
                    QKeyEvent e(QEvent::KeyPress, gesto == flechaDerecha ? Qt::Key_Right : Qt::Key_Left,
                                Qt::NoModifier);
                    // Sent straight to the divider, so the case does not depend on which widget
                    // has the keyboard focus.
                    QApplication::sendEvent(r.divisor(), &e);
                    break;
                }
            }
        }
        EXPECT_EQ(r.riel.ancho(), c.anchoFinal) << c.nombre;
        EXPECT_EQ(r.confirmados, c.confirmados) << c.nombre;
    }
}

TEST(DesktopWorkspaceNavigation, SeccionesInsigniaYUsuario) {
    RielSuelto r(216);
    QSignalSpy elegidas(&r.riel, &DesktopWorkspaceNavigation::seccionElegida);
    QSignalSpy perfil(&r.riel, &DesktopWorkspaceNavigation::perfilPedido);
    QSignalSpy ajustes(&r.riel, &DesktopWorkspaceNavigation::ajustesPedidos);
    r.riel.setSeccion(1);
    const char* claves[] = {"desktop-navigation-chats", "desktop-navigation-board", "desktop-navigation-team"};
    // The keys are listed in section order, so the index in the array is the section number: 0
    // chats, 1 board, 2 team. Exactly one destination may be checked.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.destino(claves[i])->isChecked(), i == 1) << i;
    // A click asks the screen; the rail keeps its section until the screen gives another.
    r.destino("desktop-navigation-team")->click();
    // Fatal on purpose: the next line reads the first emission, which must exist.
    ASSERT_EQ(elegidas.count(), 1);
    EXPECT_EQ(elegidas.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(r.destino("desktop-navigation-team")->isChecked());
    EXPECT_EQ(r.destino("desktop-navigation-team")->accessibleName(), QStringLiteral("Estado"));
    r.riel.setTieneEquipos(true);
    EXPECT_EQ(r.destino("desktop-navigation-team")->accessibleName(), QStringLiteral("Equipo"));

    auto* insignia = r.riel.findChild<InsigniaDeNoLeidos*>(QStringLiteral("insignia-no-leidos"));
    ASSERT_NE(insignia, nullptr);
    r.riel.setNoLeidos(100);
    EXPECT_EQ(InsigniaDeNoLeidos::textoDe(insignia->cantidad()), QStringLiteral("99+"));
    // The badge's icon box is the chats icon's.
    const QRect chats = r.destino("desktop-navigation-chats")->geometry();
    // The badge starts 12 px in from the destination's left edge and 4 px below its top, since its
    // box rises 8 px above the icon's own position at 12.
    EXPECT_EQ(insignia->geometry().topLeft(), chats.topLeft() + QPoint(12, 12 - 8));
    // "Chats" starts clear of the badge: 4 px or more after "99+", after the icon box for "5".
    DestinoDelRiel* destinoChats = r.destino("desktop-navigation-chats");
    // The badge's position is in the rail's coordinates and the label's start in the
    // destination's, hence the subtraction of the destination's x. It is a lambda because the
    // count's box changes with the text and must be measured again after each new count.
    const auto finDeLaCuenta = [&] { return insignia->x() + insignia->cajaDeLaCuenta().right() - chats.x(); };
    EXPECT_GE(destinoChats->inicioDeEtiqueta(), finDeLaCuenta() + 4);
    r.riel.setNoLeidos(5);
    EXPECT_GE(destinoChats->inicioDeEtiqueta(), finDeLaCuenta() + 4);
    // With a one-digit count the label returns to its usual place, 60 px from the destination's
    // left edge; only a wide count may push it further.
    EXPECT_EQ(destinoChats->inicioDeEtiqueta(), 60);
    r.riel.setNoLeidos(100);

    r.riel.setUsuario({QStringLiteral("Renata P."), std::nullopt, QColor(Qt::green)});
    EntradaDelRiel* yo = r.entrada("desktop-navigation-profile");
    EXPECT_EQ(yo->accessibleName(), QStringLiteral("Renata P."));
    yo->click();
    r.entrada("desktop-navigation-settings")->click();
    // Both counts are read after both clicks, so this also shows that neither entry raises the
    // other's signal.
    EXPECT_EQ(perfil.count(), 1);
    EXPECT_EQ(ajustes.count(), 1);
}

// Runs the whole main screen with only preferences supplied, so the rail's signals pass through
// the real navigation state and come back as widths and sections.
class RielEnPantalla : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the test body be skipped, so the tests can use the
        // pointers set here without checking them.
        ASSERT_TRUE(dir.isValid());
        // Each test gets its own empty file, which is why the rail starts at its default width and
        // no saved one.
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        WorkspaceView::Opciones o;
        o.preferencias = preferencias.get();
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(1366, 800);
        vista->show();
        // Lets the pending layout work finish; geometry read before this could still be the old
        // one.
        QCoreApplication::processEvents();
        riel = vista->findChild<DesktopWorkspaceNavigation*>(QStringLiteral("desktop-navigation"));
        ASSERT_NE(riel, nullptr);
    }
    QWidget* pieza(const char* clave) const { return vista->findChild<QWidget*>(QString::fromLatin1(clave)); }

    // The order matters at destruction, which runs backwards: the view goes first, then the
    // preferences it points to, then the directory that holds their file.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<WorkspaceView> vista;
    // Owned by the view, so it is not deleted here.
    DesktopWorkspaceNavigation* riel = nullptr;
};

TEST_F(RielEnPantalla, ElRielYSuDivisorAntesDeLaLista) {
    EXPECT_TRUE(riel->isVisible());
    // The rail's widget includes its divider: a default column of 64 plus 8 gives 72.
    EXPECT_EQ(riel->geometry(), QRect(0, 0, 72, 800));
    // W = 1366 − 64 − 8 = 1294: the automatic list of 340 right after the rail's divider.
    EXPECT_EQ(pieza("chats_list")->geometry(), QRect(72, 0, 340, 800));
    // The list's divider begins where the list ends, 72 + 340 = 412.
    EXPECT_EQ(pieza("desktop-chat-list-resizer")->geometry(), QRect(412, 0, 8, 800));
    EXPECT_EQ(pieza("desktop-chat-list-resizer")->accessibleDescription(), QStringLiteral("340 píxeles"));
    // A narrow window has no rail.
    vista->resize(500, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(riel->isVisible());
}

TEST_F(RielEnPantalla, ElAnchoSeGuardaAlTerminarYNoDuranteElArrastre) {
    auto* divisor = riel->findChild<DivisorRedimensionable*>(QStringLiteral("desktop-navigation-resizer"));
    const QString clave = QString::fromLatin1(NavegacionDePantalla::kClaveAnchoRiel);
    Q_EMIT divisor->arrastrado(40);
    Q_EMIT divisor->arrastrado(40);
    // Two drags of 40 from the default 64 give 144. This value leaves out the divider, while the
    // widget's width below counts its 8 px: 152, which is also where the list begins.
    EXPECT_EQ(vista->navegacion().navigationWidth(), 144);
    EXPECT_EQ(riel->geometry().width(), 152);
    EXPECT_EQ(pieza("chats_list")->geometry().left(), 152);
    EXPECT_FALSE(preferencias->contains(clave));
    // A speed of 0 is no fling, so the dragged width stays and is now written.
    Q_EMIT divisor->soltado(0);
    EXPECT_EQ(preferencias->getDouble(clave), 144);
    EXPECT_TRUE(riel->muestraEtiquetas());
    // The collapse entry goes to 64 and keeps it.
    riel->findChild<EntradaDelRiel*>(QStringLiteral("desktop-navigation-toggle"))->click();
    EXPECT_EQ(vista->navegacion().navigationWidth(), 64);
    EXPECT_EQ(preferencias->getDouble(clave), 64);
}

TEST_F(RielEnPantalla, SeccionesPerfilAjustesYEquipos) {
    riel->findChild<DestinoDelRiel*>(QStringLiteral("desktop-navigation-board"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
    EXPECT_TRUE(riel->findChild<DestinoDelRiel*>(QStringLiteral("desktop-navigation-board"))->isChecked());
    // Settings and profile go back to the chats section first.
    riel->findChild<EntradaDelRiel*>(QStringLiteral("desktop-navigation-settings"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(vista->navegacion().workspaceSection(), 0);
    EXPECT_EQ(vista->estado().leftPanelMode(), QStringLiteral("settings"));
    // The section is already 0 by now, so this click shows only the change of panel.
    riel->findChild<EntradaDelRiel*>(QStringLiteral("desktop-navigation-profile"))->click();
    EXPECT_EQ(vista->estado().leftPanelMode(), QStringLiteral("profile"));
    // Compared with the controller's value, so the test does not depend on which name the demo
    // data holds.
    EXPECT_EQ(riel->findChild<EntradaDelRiel*>(QStringLiteral("desktop-navigation-profile"))->accessibleName(),
              vista->controller().profileName());
    // The third section is named by the sections controller's teams, as soon as they change.
    auto* equipo = riel->findChild<DestinoDelRiel*>(QStringLiteral("desktop-navigation-team"));
    EXPECT_EQ(equipo->accessibleName(), QStringLiteral("Estado"));
    // Raising the controller's signal by hand avoids having to create a team. The name is checked
    // with no event processing between, so the change must reach the rail at once.
    Q_EMIT vista->mobile().tieneEquiposCambio(true);
    EXPECT_EQ(equipo->accessibleName(), QStringLiteral("Equipo"));
}

}  // namespace
}  // namespace tolvan
