// The narrow home bar over a controller with a fake server and fake sections: my status
// button opens the "Mi estado" picker, which chooses through the sections controller and
// follows it while the choice is saved or fails; the floating new-chat button shows only
// over the chat list.

#include "controller_fixture.h"
#include "core/preferences.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/boton_de_mi_estado.h"
#include "features/workspace/presentation/views/mobile_home_navigation.h"
#include "features/workspace/presentation/views/selector_de_disponibilidad.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/mobile_workspace_home.h"
#include "secciones/secciones_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tolvan::test {
namespace {

// Shows a real workspace view at a chosen width and checks what its widgets do when a test clicks,
// resizes or reloads. The view reads from a controller with a fake server and from one shared fake
// of the sections, whose script sets the outcome of a coming call and counts the calls made. A
// test therefore shows the view first, scripts the reply next and acts last. Results arrive
// through the event loop, so checks either wait for a condition with a time limit or process
// pending events first.
AvailabilityOption opcion(const char* id, const char* nombre, const char* color) {
    return AvailabilityOption::fromJson(Json{{"id", id}, {"name", nombre}, {"color", color}});
}

// The helpers look inside the view, so mostrar comes before abrirSelector, selector or fila. The
// view holds plain pointers to the controller, the preferences and the fake sections; the fixture
// owns what they point to and must keep it alive longer than the view.
class InicioAngosto : public ControladorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        secciones.opciones = {opcion("available", "Disponible", "#43A047"), opcion("busy", "Ocupado", "#E53935")};
        secciones.gente = {persona("yo", true)};
    }
    void TearDown() override {
        // The view goes first, while the controller it points to still exists; disposing the
        // controller under a live view would reverse that order.
        vista.reset();
        // TearDown also runs after a failed assertion in SetUp, when there may be no controller
        // yet.
        if (c) c->dispose();
    }
    void mostrar(int ancho, JsonList chats = {Json{{"id", "a"}, {"name", "A"}}}) {
        conChats(std::move(chats));
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        o.secciones = &secciones;
        // Counted before the view exists, so chat loads made while preparing the controller are
        // not taken for the one the view starts.
        const int antes = servidor->cuantas("fetchChats");
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(ancho, 800);
        vista->show();
        ASSERT_TRUE(waitUntil([&] { return servidor->cuantas("fetchChats") > antes; }, 3000));
        // Loads the sections to the end here, so a test starts with the availability options and
        // the people in place; the pending events then settle the layout.
        runTask(vista->mobile().refresh());
        QCoreApplication::processEvents();
    }
    // Searches from the window, not from the view, so a picker placed in a layer outside the view
    // is found too. Null means that no picker exists.
    SelectorDeDisponibilidad* selector() const { return vista->window()->findChild<SelectorDeDisponibilidad*>(); }
    // Rows are found by object name: "busy" looks for "estado-busy". The result is null when the
    // picker is closed as well as when it has no such row.
    QAbstractButton* fila(const char* id) const {
        return selector() ? selector()->findChild<QAbstractButton*>(QStringLiteral("estado-") + QLatin1String(id))
                          : nullptr;
    }
    void abrirSelector() {
        auto* boton = vista->findChild<BotonDeMiEstado*>(QStringLiteral("mi-estado-cabecera"));
        ASSERT_TRUE(boton);
        ASSERT_TRUE(boton->isVisible());
        boton->click();
        ASSERT_TRUE(waitUntil([&] { return selector() != nullptr; }, 2000));
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    SeccionesFalsas secciones;
    std::unique_ptr<WorkspaceView> vista;
};

// The third option is passed as the current one, so the tick belongs to index 2. "verde" is no
// colour name Qt can read, so the second row must take the fallback.
TEST(FilasDeDisponibilidad, ElTildeVaEnLaMostradaYElColorInvalidoEsElDeRespaldo) {
    const std::vector<AvailabilityOption> opciones = {opcion("a", "Disponible", "#43A047"),
                                                      opcion("b", "Raro", "verde"), opcion("c", "Ocupado", "#E53935")};
    // Differs from both valid colours, so a row that took the fallback by mistake would show.
    const QColor gris(0x80, 0x80, 0x80);
    const auto filas = filasDeDisponibilidad(opciones, opciones[2], gris);
    // Fatal on purpose: the checks below index up to 2.
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(filas[0].color, QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(filas[1].color, gris);
    EXPECT_FALSE(filas[0].actual);
    EXPECT_FALSE(filas[1].actual);
    EXPECT_TRUE(filas[2].actual);
    // Without me nothing carries the tick.
    for (const auto& f : filasDeDisponibilidad(opciones, std::nullopt, gris))
        EXPECT_FALSE(f.actual) << f.id.toStdString();
}

TEST_F(InicioAngosto, ElegirUnEstadoGuardaMientrasMuestraElProgresoYCierra) {
    mostrar(480);
    abrirSelector();
    ASSERT_TRUE(fila("busy"));
    // The choice is also told in words, for screen readers: the current row adds ", elegido" to
    // its name and the others keep the plain name.
    EXPECT_EQ(fila("busy")->accessibleName(), QStringLiteral("Ocupado, elegido"));
    EXPECT_EQ(fila("available")->accessibleName(), QStringLiteral("Disponible"));

    // Holds the reply back until terminar(), so the saving state lasts long enough to be seen. It
    // has to be scripted before the click that makes the call.
    auto puerta = secciones.guion.siguiente("selectAvailability", true);
    fila("available")->click();
    ASSERT_TRUE(waitUntil([&] { return selector()->findChild<QWidget*>(QStringLiteral("estado-guardando")); }, 2000));
    // Both rows are locked, not just the clicked one, so no second choice can start during the
    // save.
    EXPECT_FALSE(fila("available")->isEnabled());
    EXPECT_FALSE(fila("busy")->isEnabled());
    puerta->terminar();
    // The sheet closes (its layer goes on a later turn of the loop).
    EXPECT_TRUE(waitUntil([&] { return !selector() || !selector()->isVisible(); }, 3000));
    EXPECT_TRUE(secciones.guion.log.contains(QStringLiteral("selectAvailability available")));
}

TEST_F(InicioAngosto, UnFalloDejaElSelectorAbiertoConElError) {
    mostrar(480);
    abrirSelector();
    // Applies to the next call, so it precedes the click.
    secciones.guion.siguiente("selectAvailability", false, 500);
    fila("available")->click();
    ASSERT_TRUE(waitUntil([&] { return selector()->findChild<QLabel*>(QStringLiteral("estado-error")); }, 3000));
    EXPECT_FALSE(selector()->findChild<QLabel*>(QStringLiteral("estado-error"))->text().isEmpty());
    // The row is usable again after the failure, so the user can retry by hand; the single call
    // counted below shows that nothing retried by itself.
    EXPECT_TRUE(fila("available")->isEnabled());
    EXPECT_EQ(secciones.guion.veces("selectAvailability"), 1);
}

TEST_F(InicioAngosto, ElBotonDeNuevoChatFlotaSoloSobreLaListaDeChats) {
    mostrar(480);
    auto* nuevo = vista->findChild<QToolButton*>(QStringLiteral("lista.nuevo-chat"));
    ASSERT_TRUE(nuevo);
    EXPECT_TRUE(nuevo->isVisible());
    // The set's add icon, not a "+" typed as its text.
    EXPECT_EQ(nombreDeIcono(nuevo->icon()), NombreDeIcono("add"));
    EXPECT_TRUE(nuevo->text().isEmpty());
    // Inside the list, clear of its bottom edge.
    QWidget* lista = vista->findChild<QWidget*>(QStringLiteral("chats_list"));
    EXPECT_TRUE(lista->rect().contains(nuevo->geometry()));
    nuevo->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(vista->estado().leftPanelMode(), QStringLiteral("new_chat"));
    EXPECT_FALSE(nuevo->isVisible());
    // The same button comes back: leaving the chat list hides it without destroying it, so the
    // pointer stays valid.
    vista->estado().setLeftPanelMode(QStringLiteral("chats"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(nuevo->isVisible());
    // The panel is still in chats mode here, so the width alone hides the button.
    vista->resize(1366, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(nuevo->isVisible());
}

// However long the list and however far it is scrolled, the floating button sits in a band of
// its own below the rows, so it never covers a row's unread badge; wide windows keep the band.
TEST_F(InicioAngosto, ElBotonDeNuevoChatNoTapaNingunaFila) {
    JsonList chats;
    // Unread counts run from 1 to 30, so no row has a count of zero.
    for (int i = 0; i < 30; ++i)
        chats.push_back(
            Json{{"id", "c" + std::to_string(i)}, {"name", "Chat " + std::to_string(i)}, {"unreadCount", i + 1}});
    mostrar(420, chats);
    auto* nuevo = vista->findChild<QToolButton*>(QStringLiteral("lista.nuevo-chat"));
    auto* sidebar = vista->findChild<LeftSidebar*>();
    ASSERT_TRUE(nuevo && sidebar);
    ListaDeChatsView* lista = sidebar->panelDeChats()->lista();
    // Enough rows to overflow the window, so scrolling to the end really moves the list.
    ASSERT_GT(lista->model()->rowCount(), 20);
    for (const int ancho : {420, 800}) {
        SCOPED_TRACE(ancho);
        vista->resize(ancho, 800);
        QCoreApplication::processEvents();
        ASSERT_TRUE(nuevo->isVisible());
        // The button and the rows have different parents, so both rectangles are mapped to the
        // view before they are compared.
        const QRect boton(nuevo->mapTo(vista.get(), QPoint(0, 0)), nuevo->size());
        const QRect filas(lista->viewport()->mapTo(vista.get(), QPoint(0, 0)), lista->viewport()->size());
        // An empty rectangle intersects nothing, so a collapsed list would pass the next check
        // without this one.
        EXPECT_GT(filas.height(), 300);
        EXPECT_FALSE(filas.intersects(boton)) << "filas " << filas.bottom() << ", botón " << boton.top();
        // Scrolled to its end, the last row shows whole above the button.
        lista->scrollToBottom();
        QCoreApplication::processEvents();
        const QModelIndex ultima = lista->model()->index(lista->model()->rowCount() - 1, 0);
        const QRect fila(lista->viewport()->mapTo(vista.get(), lista->visualRect(ultima).topLeft()),
                         lista->visualRect(ultima).size());
        EXPECT_GE(fila.top(), filas.top());
        // QRect's bottom() is the last pixel inside: a row with top 640 and height 60 ends at 699.
        // Equal bottoms therefore still mean a row shown whole.
        EXPECT_LE(fila.bottom(), filas.bottom());
        EXPECT_LT(fila.bottom(), boton.top());
        lista->scrollToTop();
    }
    vista->resize(1366, 800);
    QCoreApplication::processEvents();
    EXPECT_FALSE(nuevo->isVisible());
    // With the button hidden, the list gives the reserved band back to its rows.
    EXPECT_EQ(lista->reservaAlPie(), 0);
}

TEST_F(InicioAngosto, LaBarraLlevaACadaSeccionQueCargaConSuAvisoDeErrorYSuReintento) {
    mostrar(420);
    auto* barra = vista->findChild<MobileHomeNavigation*>();
    auto* inicio = vista->findChild<MobileWorkspaceHome*>();
    auto* lista = vista->findChild<LeftSidebar*>();
    ASSERT_TRUE(barra && inicio && lista);
    ASSERT_TRUE(barra->isVisible());
    EXPECT_TRUE(lista->isVisible());

    // My board: choosing it loads the sections again; a failed load shows the notice.
    const int antes = secciones.guion.veces("tasks");
    // One failure is scripted, so the load that choosing the section starts fails and the later
    // retry can succeed.
    secciones.guion.siguiente("tasks", false, 500);
    QTest::mouseClick(barra->destino(1), Qt::LeftButton);
    // isVisible() is false under a hidden parent, so the notice counts once the section itself is
    // on screen.
    ASSERT_TRUE(waitUntil([&] { return inicio->isVisible() && inicio->avisoDeError()->isVisible(); }, 3000));
    EXPECT_GT(secciones.guion.veces("tasks"), antes);
    EXPECT_FALSE(lista->isVisible());
    EXPECT_TRUE(barra->isVisible());
    EXPECT_TRUE(barra->destino(1)->seleccionado());
    EXPECT_EQ(inicio->ranuras()->mostrada(), RanuraDeSeccion::miTablero);
    EXPECT_FALSE(inicio->avisoDeError()->texto().isEmpty());

    // "Reintentar" loads again, and the notice goes once a load succeeds.
    const int fallidas = secciones.guion.veces("tasks");
    // The count taken just before shows that the notice goes because of a new load and not merely
    // because of the click.
    QTest::mouseClick(inicio->avisoDeError()->reintentar(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !inicio->avisoDeError()->isVisible(); }, 3000));
    EXPECT_GT(secciones.guion.veces("tasks"), fallidas);

    // Without teams the third section is "Estado" and shows the people.
    QTest::mouseClick(barra->destino(2), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return inicio->ranuras()->mostrada() == RanuraDeSeccion::personas; }, 3000));
    EXPECT_EQ(barra->destino(2)->text(), QStringLiteral("Estado"));
    EXPECT_TRUE(barra->destino(2)->seleccionado());

    // Teams switched on: the label and the section follow the next load.
    secciones.estadoDeEquipos.habilitado = true;
    runTask(vista->mobile().refresh());
    ASSERT_TRUE(waitUntil([&] { return barra->destino(2)->text() == QStringLiteral("Equipo"); }, 3000));
    // Nothing was clicked since the people were shown: the third place stays chosen and its
    // content changes from people to teams.
    ASSERT_TRUE(waitUntil([&] { return inicio->ranuras()->mostrada() == RanuraDeSeccion::equipos; }, 3000));

    // Back to the chats: the list takes the body again.
    QTest::mouseClick(barra->destino(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lista->isVisible(); }, 3000));
    EXPECT_FALSE(inicio->isVisible());
    EXPECT_TRUE(barra->destino(0)->seleccionado());
}

}  // namespace
}  // namespace tolvan::test
