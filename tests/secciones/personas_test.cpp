// The people views: the rules of the wide panel (columns, order, counts) and of the narrow
// grid's pages; the panel, the person screen and a team member's row over a controller with
// fake sections.

#include "features/workspace/presentation/widgets/mi_tablero/filas_de_tareas.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "features/workspace/presentation/widgets/secciones/equipo_detalle.h"
#include "features/workspace/presentation/widgets/secciones/equipo_views.h"
#include "features/workspace/presentation/widgets/secciones/grilla_de_personas.h"
#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/widgets/secciones/panel_de_personas.h"
#include "features/workspace/presentation/widgets/secciones/pantalla_de_persona.h"
#include "features/workspace/presentation/widgets/secciones/personas_vacias.h"
#include "features/workspace/presentation/widgets/secciones/reglas_de_personas.h"
#include "support/run_task.h"
#include "secciones_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

namespace tolvan::test {
namespace {

// Builds the JSON of one status option. The tests make options and people from JSON through
// fromJson, not field by field, so they also pass through the parsing. A true propia marks the
// option as custom, which is what makes the panel offer "estado-gestionar".
Json estado(const char* id, const char* nombre, const char* color, bool propia = false) {
    return Json{{"id", id}, {"name", nombre}, {"color", color}, {"custom", propia}};
}

// Builds a person from JSON. The status is taken by value and moved in, so passing one of the
// shared constants below copies it and leaves it intact for the next test. With yo set, the person
// is the user, whom the panel and the grid leave out of their cards.
AvailabilityPerson alguien(const char* id, const char* nombre, Json disponibilidad, bool yo = false) {
    return AvailabilityPerson::fromJson(
        Json{{"userId", id}, {"name", nombre}, {"isSelf", yo}, {"availability", std::move(disponibilidad)}});
}

// The id "offline" matters here: the ordering test expects people with it after all the others,
// whatever their names. The names and colors just have to parse and be told apart.
const Json kDisponible = estado("available", "Disponible", "#43A047");
const Json kOcupada = estado("busy", "Ocupada", "#E53935");
const Json kDesconectada = estado("offline", "Desconectado", "#9E9E9E");

// The plainest answer to "which option is shown for this person": the one they carry.
// prepararPanel takes such a function, so a test can pass another and have a shown status that
// differs from the stored one.
AvailabilityOption propia(const AvailabilityPerson& p) { return p.availability; }

// Reduces prepared people to their names in order, so that one comparison checks who is there, who
// is missing and the sequence.
QStringList nombres(const std::vector<PersonaMostrada>& personas) {
    QStringList r;
    for (const auto& p : personas) r << p.persona.name;
    return r;
}

// The pairs sit on both sides of the steps: 567 still gives one column and 568 two, 827 two and
// 828 three. The steps are 260 pixels apart (568, 828, then 1348 for five and 1608 for six). Below
// the first step the count stays at one, even for width 0, so code that divides by it is never
// given zero; at 4000 it stays at six.
TEST(ReglasDePersonas, LasColumnasDelPanelSiguenAlAnchoEntreUnaYSeis) {
    const std::pair<double, int> casos[] = {{0, 1},   {47, 1},   {356, 1},  {567, 1},  {568, 2}, {827, 2},
                                            {828, 3}, {1347, 4}, {1348, 5}, {1608, 6}, {4000, 6}};
    for (const auto& [ancho, columnas] : casos) EXPECT_EQ(MallaDelPanel::columnas(ancho), columnas) << ancho;
}

TEST(ReglasDePersonas, LaMallaLlenaSuAnchoYDiceQueTarjetasSeVen) {
    // Three columns in 800: 776 of cards, the two extra pixels to the first columns.
    EXPECT_EQ(MallaDelPanel::tarjeta(0, 3, 800), QRect(0, 0, 259, 76));
    // The second card starts at 259 + 12 = 271 and the third at 271 + 259 + 12 = 542; with its 258
    // pixels it ends exactly at 800. Giving the remainder to the first columns is what leaves no
    // gap at the right edge.
    EXPECT_EQ(MallaDelPanel::tarjeta(1, 3, 800), QRect(271, 0, 259, 76));
    EXPECT_EQ(MallaDelPanel::tarjeta(2, 3, 800), QRect(542, 0, 258, 76));
    // Index 4 in three columns is row 1, column 1, so y is 76 + 12 = 88 and x is the same as for
    // index 1.
    EXPECT_EQ(MallaDelPanel::tarjeta(4, 3, 800), QRect(271, 88, 259, 76));
    // Nobody means height 0, with no gap counted. Seven cards need three rows but just two gaps
    // between them: 228 + 24 = 252.
    EXPECT_EQ(MallaDelPanel::alto(0, 3), 0);
    EXPECT_EQ(MallaDelPanel::alto(7, 3), 3 * 76 + 2 * 12);
    // Rows 2 and 3 meet 200..300; the range stops at the last card.
    EXPECT_EQ(MallaDelPanel::visibles(100, 3, 200, 300), std::make_pair(6, 12));
    // The result is a half-open range of indices. Rows begin every 88 pixels, so row 1 ends at 164
    // and row 2, starting at 176, is the first to reach 200: index 6. The end is cut from the
    // bottom of the view to the 10 people there are. An empty stretch such as 50..50 gives an
    // empty range.
    EXPECT_EQ(MallaDelPanel::visibles(10, 3, 200, 10000), std::make_pair(6, 10));
    EXPECT_EQ(MallaDelPanel::visibles(10, 3, 50, 50), std::make_pair(0, 0));
}

// The input is out of order on purpose and mixes upper and lower case: "bruno" has to fall between
// "Ana" and "carla", which a plain comparison of character codes would not do. "Abel" would come
// first by name, but goes after the connected people because of the offline status.
TEST(ReglasDePersonas, ElPanelDejaAfueraAMiYPoneALosDesconectadosAlFinal) {
    const std::vector<AvailabilityPerson> gente = {
        alguien("z", "Zoe", kDesconectada), alguien("b", "bruno", kDisponible), alguien("yo", "Yo", kDisponible, true),
        alguien("a", "Ana", kDisponible),   alguien("c", "carla", kOcupada),    alguien("d", "Abel", kDesconectada)};
    const PreparacionDelPanel p = prepararPanel(gente, propia);
    EXPECT_EQ(nombres(p.personas), (QStringList{QStringLiteral("Ana"), QStringLiteral("bruno"), QStringLiteral("carla"),
                                                QStringLiteral("Abel"), QStringLiteral("Zoe")}));
    // The counts follow the order in which each status first appears among the sorted people: Ana
    // brings Disponible, carla brings Ocupada and Abel brings offline. They add up to 2 + 1 + 2 =
    // 5, the six people given less the user.
    ASSERT_EQ(p.conteos.size(), 3u);
    EXPECT_EQ(p.conteos[0].opcion.name, QStringLiteral("Disponible"));
    EXPECT_EQ(p.conteos[0].cantidad, 2);
    EXPECT_EQ(p.conteos[1].opcion.name, QStringLiteral("Ocupada"));
    EXPECT_EQ(p.conteos[1].cantidad, 1);
    EXPECT_EQ(p.conteos[2].opcion.id, QStringLiteral("offline"));
    EXPECT_EQ(p.conteos[2].cantidad, 2);
    // The shown option decides, not the chosen one.
    const auto todosDesconectados = [](const AvailabilityPerson& p) {
        return p.name == QLatin1String("Ana") ? AvailabilityOption::fromJson(kDesconectada) : p.availability;
    };
    EXPECT_EQ(nombres(prepararPanel(gente, todosDesconectados).personas).back(), QStringLiteral("Zoe"));
    // With Ana shown as offline the order becomes bruno, carla, Abel, Ana, Zoe, so she moves from
    // index 0 to 3. Her stored status is still available, which shows that the sort asks the
    // function.
    EXPECT_EQ(nombres(prepararPanel(gente, todosDesconectados).personas).indexOf(QStringLiteral("Ana")), 3);
}

TEST(ReglasDePersonas, LasPaginasDeLaGrillaSonDeNueveYElPaginadorNoPasaDeLaUltima) {
    // Nine people fill one page and the tenth opens a second. With nobody there are zero pages,
    // not one, so a caller can't assume that a page 0 exists.
    const std::pair<int, int> paginas[] = {{0, 0}, {1, 1}, {9, 1}, {10, 2}, {18, 2}, {19, 3}};
    for (const auto& [personas, cantidad] : paginas) EXPECT_EQ(PaginasDeLaGrilla::cantidad(personas), cantidad);
    // The page index counts from 0 and the text from 1. An index beyond the end is pulled back to
    // the last page.
    EXPECT_EQ(PaginasDeLaGrilla::texto(0, 2), QStringLiteral("1 / 2"));
    EXPECT_EQ(PaginasDeLaGrilla::texto(1, 2), QStringLiteral("2 / 2"));
    // The people went down to one page while the second showed.
    EXPECT_EQ(PaginasDeLaGrilla::texto(1, 1), QStringLiteral("1 / 1"));
    // The cases fit three rows sharing the height less 16 pixels: (400 - 16) / 3 = 128 and (496 -
    // 16) / 3 = 160. The result is held between 126 and 160, so a low grid keeps rows of 126 and a
    // tall one leaves room to spare.
    const std::pair<int, int> filas[] = {{0, 126}, {394, 126}, {400, 128}, {496, 160}, {900, 160}};
    for (const auto& [alto, fila] : filas) EXPECT_EQ(PaginasDeLaGrilla::altoDeFila(alto), fila) << alto;
    EXPECT_EQ(etiquetaDePersona(QStringLiteral("Ana"), AvailabilityOption::fromJson(kOcupada)),
              QStringLiteral("Ana, Ocupada"));
}

// Fixture with a real controller over fake sections. A test changes the fakes, calls recargar()
// and then looks at the widgets, so what it checks has come through the controller as it would in
// the application.
class Personas : public ::testing::Test {
protected:
    void SetUp() override {
        // Positions in this list are used by the tests: 0 is the user, 1 bruno, 2 Ana and 3 Carla.
        // A person inserted before the end would shift what gente[2] and people()[2] mean. It is
        // filled before the first load, so each test starts with the data already in the
        // controller.
        secciones.gente = {alguien("yo", "Yo", kDisponible, true), alguien("b", "bruno", kDisponible),
                           alguien("a", "Ana", kDisponible), alguien("c", "Carla", kOcupada)};
        secciones.opciones = {AvailabilityOption::fromJson(kDisponible), AvailabilityOption::fromJson(kOcupada)};
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, nullptr, clock);
        recargar();
        ventana = std::make_unique<QWidget>();
        ventana->resize(1200, 800);
        ventana->show();
    }
    // The window goes first because its child widgets hold a reference to the controller;
    // disposing the controller under live views would leave them working over a closed one.
    void TearDown() override {
        ventana.reset();
        controller->dispose();
    }
    // Runs a refresh to its end and then lets the posted events through. Without the second step,
    // layouts and paints put off by Qt could still be pending when a test looks at the widgets.
    void recargar() {
        runTask(controller->refresh());
        QApplication::processEvents();
    }
    // The panel belongs to the window, which deletes it in TearDown. The size is set before show()
    // so that the first layout already has the width that decides the columns.
    _DesktopPeoplePanel* panel(int ancho = 1000) {
        auto* p = new _DesktopPeoplePanel(*controller, ventana.get());
        p->resize(ancho, 700);
        p->show();
        QApplication::processEvents();
        return p;
    }
    // Finds a visible descendant of raiz by its object name, or null. Widgets that exist but are
    // hidden are skipped, so EXPECT_FALSE(en(...)) means "not seen by the user", not "never
    // created". Since visibility depends on the ancestors too, raiz must have been shown. raiz
    // itself isn't among the candidates.
    template <typename T = QWidget>
    T* en(QWidget* raiz, const QString& clave) const {
        if (!raiz) return nullptr;
        for (T* w : raiz->findChildren<T*>(clave))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The marker text for an absent label keeps "not there" apart from "there but empty" and makes
    // a failed comparison readable.
    QString texto(QWidget* raiz, const char* clave) const {
        auto* l = en<QLabel>(raiz, QString::fromLatin1(clave));
        return l ? l->text() : QStringLiteral("<nada>");
    }

    // The controller is declared after the clock, the sections and the link it was given, so it is
    // destroyed before them. Moving it above them would break that.
    ManualClock clock;
    SeccionesFalsas secciones;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> controller;
    std::unique_ptr<QWidget> ventana;
};

// The title says 3 although the sections hold four people: the user isn't counted. The same goes
// for the count of "Disponible", which is Ana and bruno.
TEST_F(Personas, ElPanelCuentaPorEstadoYSusTarjetasSeNombranConSuEstado) {
    _DesktopPeoplePanel* p = panel(1000);
    EXPECT_EQ(texto(p, "personas-titulo"), QStringLiteral("Personas · 3"));
    EXPECT_EQ(p->malla()->columnas(), 3);
    ASSERT_TRUE(en(p, QStringLiteral("conteo-available")));
    EXPECT_EQ(en(p, QStringLiteral("conteo-available"))->findChild<QLabel*>()->text(), QStringLiteral("Disponible 2"));
    EXPECT_EQ(en(p, QStringLiteral("conteo-busy"))->findChild<QLabel*>()->text(), QStringLiteral("Ocupada 1"));
    auto* carla = en<QAbstractButton>(p, QStringLiteral("persona-tarjeta-c"));
    ASSERT_TRUE(carla);
    EXPECT_EQ(carla->accessibleName(), QStringLiteral("Carla, Ocupada"));
    // Ana, bruno, Carla in a row of three.
    EXPECT_LT(en(p, QStringLiteral("persona-tarjeta-a"))->x(), en(p, QStringLiteral("persona-tarjeta-b"))->x());
    EXPECT_LT(en(p, QStringLiteral("persona-tarjeta-b"))->x(), carla->x());
    EXPECT_FALSE(en(p, QStringLiteral("vacio-personas")));
    EXPECT_FALSE(en(p, QStringLiteral("persona-tarjeta-yo")));
}

TEST_F(Personas, MisEstadosSeEligenConUnClicYNadaSeEligeMientrasSeGuarda) {
    _DesktopPeoplePanel* p = panel();
    ASSERT_TRUE(en(p, QStringLiteral("mi-estado-escritorio")));
    EXPECT_EQ(texto(p, "mi-estado-escritorio-visto"), QStringLiteral("Así te ven: Disponible"));
    auto* disponible = en<QAbstractButton>(p, QStringLiteral("estado-elegir-available"));
    auto* ocupada = en<QAbstractButton>(p, QStringLiteral("estado-elegir-busy"));
    ASSERT_TRUE(disponible && ocupada);
    EXPECT_EQ(disponible->toolTip(), QStringLiteral("Tu estado actual"));
    EXPECT_EQ(ocupada->toolTip(), QStringLiteral("Cambiar a \"Ocupada\""));
    EXPECT_TRUE(en(p, QStringLiteral("estado-nuevo")));
    EXPECT_FALSE(en(p, QStringLiteral("estado-gestionar")));

    // Scripts the next selectAvailability to stay open until terminar() is called on the returned
    // gate. That holds the controller in the middle of its write, long enough to see the disabled
    // chips; the script must be set before the click that makes the call.
    auto puerta = secciones.guion.siguiente(QStringLiteral("selectAvailability"), true);
    ocupada->click();
    QApplication::processEvents();
    EXPECT_EQ(secciones.guion.veces(QStringLiteral("selectAvailability busy")), 1);
    // The chip for a new status is locked along with the choices. Each chip must still be found,
    // so hiding them during the write would fail the test too.
    for (const char* clave : {"estado-elegir-available", "estado-elegir-busy", "estado-nuevo"}) {
        auto* chip = en<QAbstractButton>(p, QString::fromLatin1(clave));
        ASSERT_TRUE(chip) << clave;
        EXPECT_FALSE(chip->isEnabled()) << clave;
    }
    // The server has it when the write ends, and the sections reload.
    secciones.gente[0].availability = AvailabilityOption::fromJson(kOcupada);
    puerta->terminar();
    ASSERT_TRUE(waitUntil([&] { return !controller->saving(); }, 2000));
    recargar();
    QApplication::processEvents();
    // The chips are looked up again by name, so the test doesn't depend on the reload keeping the
    // same buttons.
    EXPECT_EQ(en<QAbstractButton>(p, QStringLiteral("estado-elegir-busy"))->toolTip(),
              QStringLiteral("Tu estado actual"));
    EXPECT_TRUE(en<QAbstractButton>(p, QStringLiteral("estado-elegir-available"))->isEnabled());

    // A custom option brings "Editar mis estados", and its click names the button as anchor.
    secciones.opciones.push_back(AvailabilityOption::fromJson(estado("c1", "Concentrada", "#123456", true)));
    recargar();
    auto* gestionar = en<QAbstractButton>(p, QStringLiteral("estado-gestionar"));
    ASSERT_TRUE(gestionar);
    // The spies are connected before the clicks, since a QSignalSpy records just what is emitted
    // after it is made. The button travels as the signal's first argument, for whoever opens
    // something next to it.
    QSignalSpy editar(p, &_DesktopPeoplePanel::alEditarMisEstados);
    QSignalSpy nuevo(p, &_DesktopPeoplePanel::alNuevoEstado);
    gestionar->click();
    en<QAbstractButton>(p, QStringLiteral("estado-nuevo"))->click();
    ASSERT_EQ(editar.size(), 1);
    EXPECT_EQ(editar.at(0).at(0).value<QWidget*>(), gestionar);
    EXPECT_EQ(nuevo.size(), 1);
}

TEST_F(Personas, SinMiYSinNadieElPanelEmpiezaPorLaCabeceraYMuestraElVacio) {
    // Emptying the list also takes the user out, which is why the block with my own status is
    // missing and not just the cards.
    secciones.gente = {};
    recargar();
    _DesktopPeoplePanel* p = panel();
    EXPECT_FALSE(en(p, QStringLiteral("mi-estado-escritorio")));
    EXPECT_EQ(texto(p, "personas-titulo"), QStringLiteral("Personas · 0"));
    ASSERT_TRUE(en(p, QStringLiteral("vacio-personas")));
    EXPECT_FALSE(en(p, QStringLiteral("personas-cargando")));
    // While a load runs with nobody yet: the loading line instead.
    auto puerta = secciones.guion.siguiente(QStringLiteral("people"), true);
    // This refresh isn't run to its end as in recargar(): with the gate closed, waiting for it
    // here would never finish. The load stays open while the line is checked, and the test waits
    // for it after terminar().
    controller->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(en(p, QStringLiteral("personas-cargando")));
    EXPECT_FALSE(en(p, QStringLiteral("vacio-personas")));
    puerta->terminar();
    ASSERT_TRUE(waitUntil([&] { return !controller->loading(); }, 2000));
}

// Counts the paints of the cards that exist now.
class ContadorDePintadas : public QObject {
public:
    explicit ContadorDePintadas(const std::map<QString, _PersonaEscritorio*>& tarjetas) {
        for (const auto& [id, t] : tarjetas) {
            t->installEventFilter(this);
            ids_[t] = id;
        }
    }
    // A multiset, so a card painted twice appears twice. Comparing it with a single id then proves
    // one paint of that card and none of the other watched ones.
    std::multiset<QString> pintadas;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Returning false lets the event go on to the card, which paints as usual.
        if (e->type() == QEvent::Paint) pintadas.insert(ids_[o]);
        return false;
    }

private:
    std::map<QObject*, QString> ids_;
};

TEST_F(Personas, UnCambioDeEstadoRepintaSoloLaTarjetaDeEsaPersona) {
    // Numbering from 1000 gives all the ids four digits, so sorting by name and counting up agree:
    // p1000 is the first of them and p1199 the last.
    for (int i = 0; i < 200; ++i) {
        const std::string id = "p" + std::to_string(1000 + i);
        secciones.gente.push_back(alguien(id.c_str(), id.c_str(), kDisponible));
    }
    recargar();
    _DesktopPeoplePanel* p = panel(1000);
    // A reference to the grid's live map, so later checks see cards come and go. The copy taken
    // below keeps the pointers of this moment; comparing both after the change shows that no card
    // was remade.
    const auto& tarjetas = p->malla()->tarjetas();
    // A virtual grid: far fewer cards than people, the first ones among them.
    EXPECT_LT(tarjetas.size(), 100u);
    ASSERT_TRUE(tarjetas.contains(QStringLiteral("p1000")));
    const std::map<QString, _PersonaEscritorio*> antes = tarjetas;
    ContadorDePintadas contador(tarjetas);
    // The first paint of the shown cards is over before the change.
    QApplication::processEvents();
    // Guards the main check: if the counter saw no paint even now, a short list later would prove
    // nothing.
    ASSERT_FALSE(contador.pintadas.empty());
    contador.pintadas.clear();
    // The fixture's four people come first, so index 4 is p1000 and index 5 is p1001.
    secciones.gente[5].availability = AvailabilityOption::fromJson(kOcupada);  // p1001
    recargar();
    QApplication::processEvents();
    EXPECT_EQ(contador.pintadas, std::multiset<QString>{QStringLiteral("p1001")});
    EXPECT_EQ(tarjetas, antes);
    EXPECT_EQ(tarjetas.at(QStringLiteral("p1001"))->accessibleName(), QStringLiteral("p1001, Ocupada"));
    // Carla was busy already, so p1001 makes two.
    EXPECT_EQ(en(p, QStringLiteral("conteo-busy"))->findChild<QLabel*>()->text(), QStringLiteral("Ocupada 2"));
    // Scrolling makes the cards further down.
    p->verticalScrollBar()->setValue(p->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // The 203 people besides the user take 68 rows in three columns. p1199 is the last of them, in
    // the last row, so its card exists at the bottom of the scroll, while p1000, in the second
    // row, has lost its card.
    EXPECT_TRUE(tarjetas.contains(QStringLiteral("p1199")));
    EXPECT_FALSE(tarjetas.contains(QStringLiteral("p1000")));
}

TEST_F(Personas, UnCambioQueReordenaLosConteosSoloLosReordenaYNoRepintaLasDemasTarjetas) {
    _DesktopPeoplePanel* p = panel(1000);
    const auto& tarjetas = p->malla()->tarjetas();
    ContadorDePintadas contador(tarjetas);
    QApplication::processEvents();
    contador.pintadas.clear();
    // The header's pointer is kept to check after the reload that the same widget is still there,
    // with its counts moved inside it and not built again.
    QWidget* cabecera = en(p, QStringLiteral("personas-cabecera"));
    ASSERT_TRUE(cabecera);
    EXPECT_LT(en(p, QStringLiteral("conteo-available"))->x(), en(p, QStringLiteral("conteo-busy"))->x());
    // Ana comes first, so her status's count goes first.
    secciones.gente[2].availability = AvailabilityOption::fromJson(kOcupada);
    recargar();
    QApplication::processEvents();
    EXPECT_EQ(contador.pintadas, std::multiset<QString>{QStringLiteral("a")});
    EXPECT_EQ(en(p, QStringLiteral("personas-cabecera")), cabecera);
    EXPECT_LT(en(p, QStringLiteral("conteo-busy"))->x(), en(p, QStringLiteral("conteo-available"))->x());
    // Ana joins Carla under busy and bruno is left alone under available, so the order and the
    // numbers change in the same reload.
    EXPECT_EQ(en(p, QStringLiteral("conteo-busy"))->findChild<QLabel*>()->text(), QStringLiteral("Ocupada 2"));
    EXPECT_EQ(en(p, QStringLiteral("conteo-available"))->findChild<QLabel*>()->text(), QStringLiteral("Disponible 1"));
}

TEST_F(Personas, UnaTarjetaAbreLaPersonaComoDialogoEnVentanasAnchasYComoPaginaEnLasDemas) {
    // Two window widths, each with the name its close button must have: at 1200 the person opens
    // as a dialog to close, at 900 as a page to go back from.
    for (const auto& [ancho, cerrar] : {std::pair{1200, "Cerrar"}, std::pair{900, "Volver"}}) {
        SCOPED_TRACE(ancho);
        ventana->resize(ancho, 800);
        _DesktopPeoplePanel* p = panel(ancho);
        en<QAbstractButton>(p, QStringLiteral("persona-tarjeta-a"))->click();
        QWidget* pantalla = nullptr;
        // The screen is searched from the window, not from the panel, and with a wait, because it
        // need not be there as soon as the click returns.
        ASSERT_TRUE(waitUntil([&] { return (pantalla = en(ventana.get(), QStringLiteral("persona-a"))); }, 2000));
        EXPECT_EQ(texto(pantalla, "persona-titulo"), QStringLiteral("Ana"));
        auto* boton = en<QAbstractButton>(pantalla, QStringLiteral("persona-cerrar"));
        ASSERT_TRUE(boton);
        EXPECT_EQ(boton->accessibleName(), QString::fromLatin1(cerrar));
        if (ancho > 900) {
            EXPECT_EQ(pantalla->width(), _PersonScreen::kAnchoDelDialogo);
        }
        boton->click();
        ASSERT_TRUE(waitUntil([&] { return !en(ventana.get(), QStringLiteral("persona-a")); }, 2000));
        // panel() adds a new child to the window at each pass, so the old one is removed before
        // the next size is tried. It goes after its screen has closed.
        delete p;
    }
}

TEST_F(Personas, LaPantallaDeUnaPersonaMuestraSusTareasPorEstadoYReintentaUnaCargaFallida) {
    // The tasks are listed with a completed one first, so the order of the sections below can't
    // come from the order of arrival.
    secciones.deOtros[QStringLiteral("a")] = {tarea("t3", TaskWorkflow::completed), tarea("t1"),
                                              tarea("t2", TaskWorkflow::completed)};
    // The next tasks call fails with a 500 and isn't held open. It applies to that one call, so
    // the _load() further down succeeds.
    secciones.guion.siguiente(QStringLiteral("tasks"), false, 500);
    _PersonScreen pantalla(controller->people()[2], *controller, true, ventana.get());
    pantalla.show();
    // Nobody asks for the load here: the screen starts it on its own when built.
    ASSERT_TRUE(waitUntil([&] { return !pantalla.cargando(); }, 2000));
    EXPECT_EQ(pantalla.error(), QStringLiteral("No pudimos cargar las tareas."));
    EXPECT_TRUE(en(&pantalla, QStringLiteral("persona-error")));
    EXPECT_EQ(texto(&pantalla, "persona-estado"), QStringLiteral("Disponible"));
    // A failed load must not look like a person without tasks, so the error and the empty message
    // exclude each other.
    EXPECT_FALSE(en(&pantalla, QStringLiteral("persona-sin-tareas")));

    runTask(pantalla._load());
    QApplication::processEvents();
    EXPECT_FALSE(en(&pantalla, QStringLiteral("persona-error")));
    QStringList mostradas;
    // Sections without tasks may exist but hidden, so the visible ones are what counts. The list
    // keeps their order, pending before completed.
    for (TaskSection* s : pantalla.findChildren<TaskSection*>())
        if (s->isVisible()) mostradas << s->objectName();
    EXPECT_EQ(mostradas,
              (QStringList{QStringLiteral("persona-tareas-pending"), QStringLiteral("persona-tareas-completed")}));
    auto* realizadas = en<TaskSection>(&pantalla, QStringLiteral("persona-tareas-completed"));
    // Its two rows (made as they come near the view).
    ASSERT_NE(realizadas->filasDeTareas(), nullptr);
    ASSERT_EQ(realizadas->filasDeTareas()->cantidad(), 2u);
    QSignalSpy abrir(&pantalla, &_PersonScreen::alAbrirTarea);
    // The section's signal is emitted by hand instead of clicking a row. It carries just an id,
    // and the screen has to answer with the whole task it belongs to.
    Q_EMIT realizadas->alAbrir(QStringLiteral("t2"));
    ASSERT_EQ(abrir.size(), 1);
    EXPECT_EQ(abrir.at(0).at(0).value<MobileTask>().id, QStringLiteral("t2"));
}

TEST_F(Personas, UnaRecargaDejaLasTareasYaCargadasYQuienSeFuePierdeSuEstado) {
    secciones.deOtros[QStringLiteral("a")] = {tarea("t1")};
    // A copy, because the reload at the end takes her out of the controller's people while the
    // screen made from her is still open.
    const AvailabilityPerson ana = controller->people()[2];
    {
        // This first screen is there just to load the tasks, and it is gone at the end of the
        // block. What the second one shows while its own load is held must therefore come from
        // something that outlives a screen.
        _PersonScreen primera(ana, *controller, true, ventana.get());
        ASSERT_TRUE(waitUntil([&] { return !primera.cargando(); }, 2000));
    }
    auto puerta = secciones.guion.siguiente(QStringLiteral("tasks"), true);
    _PersonScreen pantalla(ana, *controller, true, ventana.get());
    pantalla.show();
    QApplication::processEvents();
    EXPECT_TRUE(pantalla.cargando());
    EXPECT_TRUE(en(&pantalla, QStringLiteral("persona-cargando")));
    EXPECT_TRUE(en(&pantalla, QStringLiteral("persona-tareas-pending")));
    puerta->terminar();
    ASSERT_TRUE(waitUntil([&] { return !pantalla.cargando(); }, 2000));

    // Removes Ana, at index 2. The title stays because the screen still has the person it was
    // opened with; the avatar and the status go because she is no longer among the current people.
    secciones.gente.erase(secciones.gente.begin() + 2);
    recargar();
    EXPECT_EQ(texto(&pantalla, "persona-titulo"), QStringLiteral("Ana"));
    EXPECT_FALSE(en(&pantalla, QStringLiteral("persona-avatar")));
    EXPECT_FALSE(en(&pantalla, QStringLiteral("persona-estado")));
}

TEST_F(Personas, UnIntegranteConPersonaAbreSuPantallaYUnoSinPersonaNo) {
    // The team has one member who is among the people and one, "nadie", who isn't. Both get a row,
    // but just the first has a person to open.
    secciones.estadoDeEquipos = EquiposEstado::fromJson(
        {{"habilitado", true},
         {"equipos", Json::array({{{"id", "eq"},
                                   {"nombre", "Producto"},
                                   {"color", "#00897B"},
                                   {"soyMiembro", true},
                                   {"miembros", Json::array({{{"userId", "a"}, {"rol", "integrante"}},
                                                             {{"userId", "nadie"}, {"rol", "responsable"}}})}}})}});
    // The teams must be loaded before the next statement, which dereferences what porId() finds.
    runTask(controller->_cargarEquipos());
    auto* d = new EquipoDetalle(*controller->equipos().porId(QStringLiteral("eq")), *controller,
                                std::make_shared<MemoriaDeEquipos>(), ventana.get());
    d->show();
    QSignalSpy abrir(d, &EquipoDetalle::onOpenPerson);
    en<QAbstractButton>(d, QStringLiteral("equipo-integrante-nadie"))->click();
    EXPECT_EQ(abrir.size(), 0);
    en<QAbstractButton>(d, QStringLiteral("equipo-integrante-a"))->click();
    ASSERT_EQ(abrir.size(), 1);
    EXPECT_EQ(abrir.at(0).at(0).value<AvailabilityPerson>().name, QStringLiteral("Ana"));
}

TEST_F(Personas, LaGrillaPaginaDeANueveSinMiYElPaginadorSeDetieneEnLosBordes) {
    // Nine others fit on one page and need no pager, ten need two pages and nineteen three. The
    // user is added apart in each case, so counting them by mistake would turn the nine into ten
    // and show the pager.
    struct Caso {
        int otros;
        int paginas;
        bool paginador;
    } const casos[] = {{9, 1, false}, {10, 2, true}, {19, 3, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.otros);
        secciones.gente = {alguien("yo", "Yo", kDisponible, true)};
        for (int i = 0; i < c.otros; ++i) {
            const std::string id = "p" + std::to_string(i);
            secciones.gente.push_back(alguien(id.c_str(), id.c_str(), i == 0 ? kOcupada : kDisponible));
        }
        recargar();
        _PeopleGrid grilla(*controller, ventana.get());
        grilla.resize(420, 700);
        grilla.show();
        QApplication::processEvents();
        EXPECT_EQ(grilla._pageController()->cantidad(), c.paginas);
        // tiles() covers all the pages, not just the one in view: with 19 others there are 19
        // tiles over three pages.
        ASSERT_EQ(grilla.tiles().size(), size_t(c.otros));
        for (const _PersonTile* t : grilla.tiles()) EXPECT_NE(t->persona().persona.userId, QStringLiteral("yo"));
        EXPECT_EQ(grilla.tiles()[0]->accessibleName(), QStringLiteral("p0, Ocupada"));
        EXPECT_EQ(bool(en(&grilla, QStringLiteral("personas-paginador"))), c.paginador);
        if (!c.paginador) continue;
        auto* anterior = en<QAbstractButton>(&grilla, QStringLiteral("personas-anterior"));
        auto* siguiente = en<QAbstractButton>(&grilla, QStringLiteral("personas-siguiente"));
        EXPECT_EQ(texto(&grilla, "personas-pagina"), QStringLiteral("1 / ") + QString::number(c.paginas));
        EXPECT_FALSE(anterior->isEnabled());
        EXPECT_TRUE(siguiente->isEnabled());
        // Each click waits until the grid reports the new page before the next one, since the page
        // may change a while after the click.
        for (int p = 1; p < c.paginas; ++p) {
            siguiente->click();
            ASSERT_TRUE(waitUntil([&] { return grilla._page() == p; }, 2000));
        }
        EXPECT_EQ(texto(&grilla, "personas-pagina"),
                  QString::number(c.paginas) + QStringLiteral(" / ") + QString::number(c.paginas));
        EXPECT_TRUE(anterior->isEnabled());
        EXPECT_FALSE(siguiente->isEnabled());
        // Fewer people: the label never goes past the last page.
        secciones.gente.resize(2);
        recargar();
        EXPECT_FALSE(en(&grilla, QStringLiteral("personas-paginador")));
        EXPECT_EQ(grilla.tiles().size(), 1u);
    }
}

TEST_F(Personas, LaGrillaMuestraMiEstadoSoloConmigoYNoActualizaMientrasCarga) {
    _PeopleGrid grilla(*controller, ventana.get());
    grilla.show();
    QApplication::processEvents();
    ASSERT_TRUE(en(&grilla, QStringLiteral("personas-mi-estado")));
    EXPECT_EQ(texto(&grilla, "personas-mi-estado-nombre"), QStringLiteral("Disponible"));
    QSignalSpy miEstado(&grilla, &_PeopleGrid::alCambiarMiEstado);
    en<QAbstractButton>(&grilla, QStringLiteral("personas-mi-estado"))->click();
    ASSERT_EQ(miEstado.size(), 1);
    // The signal carries the grid itself, not the button that was clicked.
    EXPECT_EQ(miEstado.at(0).at(0).value<QWidget*>(), &grilla);

    auto* actualizar = en<QAbstractButton>(&grilla, QStringLiteral("personas-actualizar"));
    ASSERT_TRUE(actualizar);
    EXPECT_EQ(actualizar->toolTip(), QStringLiteral("Actualizar estados"));
    EXPECT_TRUE(actualizar->isEnabled());
    // Everyone leaves, the user included, so the single reload that follows serves to check both
    // the locked button and the empty grid without my status.
    secciones.gente = {};
    auto puerta = secciones.guion.siguiente(QStringLiteral("people"), true);
    actualizar->click();
    QApplication::processEvents();
    EXPECT_FALSE(actualizar->isEnabled());
    puerta->terminar();
    ASSERT_TRUE(waitUntil([&] { return !controller->loading(); }, 2000));
    QApplication::processEvents();
    EXPECT_TRUE(actualizar->isEnabled());
    EXPECT_FALSE(en(&grilla, QStringLiteral("personas-mi-estado")));
    EXPECT_TRUE(en(&grilla, QStringLiteral("vacio-personas")));
    EXPECT_TRUE(grilla.tiles().empty());
}

TEST_F(Personas, VerTodasLasPersonasCuentaATodosYPrestaLaGrillaDelInicio) {
    secciones.estadoDeEquipos = EquiposEstado::fromJson(
        {{"habilitado", true},
         {"equipos",
          Json::array({{{"id", "eq"}, {"nombre", "Producto"}, {"color", "#00897B"}, {"soyMiembro", true}}})}});
    runTask(controller->_cargarEquipos());
    // Made without a parent and handed to the start view, which keeps it hidden until the page of
    // people borrows it.
    auto* grilla = new _PeopleGrid(*controller);
    auto* inicio = new EquipoInicio(*controller, grilla, ventana.get());
    inicio->resize(420, 800);
    inicio->show();
    QApplication::processEvents();
    auto* ver = en<QAbstractButton>(inicio, QStringLiteral("equipo-ver-personas"));
    ASSERT_TRUE(ver);
    // This number includes the user: four, where the wide panel's title says three for the same
    // people.
    EXPECT_EQ(ver->text(), QStringLiteral("Ver todas las personas (4)"));
    EXPECT_FALSE(grilla->isVisible());
    ver->click();
    ASSERT_TRUE(waitUntil([&] { return grilla->isVisible(); }, 2000));
    QWidget* pagina = en(ventana.get(), QStringLiteral("equipo-personas"));
    ASSERT_TRUE(pagina);
    EXPECT_TRUE(pagina->isAncestorOf(grilla));
    // A change of the sections while the page is open leaves the grid on it.
    recargar();
    EXPECT_TRUE(pagina->isAncestorOf(grilla));
    en<QAbstractButton>(pagina, QStringLiteral("equipo-personas-volver"))->click();
    ASSERT_TRUE(waitUntil([&] { return !en(ventana.get(), QStringLiteral("equipo-personas")); }, 2000));
    // The grid has to be taken back before the page is destroyed: Qt deletes children with their
    // parent, so a grid left in the page would go with it and the next opening would have none.
    EXPECT_EQ(grilla->parentWidget(), inicio);
    EXPECT_FALSE(grilla->isVisible());
}

}  // namespace
}  // namespace tolvan::test
