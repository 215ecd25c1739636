// The wide sections page offscreen: what its plan says for each section, panoramic flag and
// embedded group, and the page built from it (header, actions, width limit, the embedded
// board's frame).

#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/desktop_workspace_overview.h"
#include "features/workspace/presentation/widgets/tableros/cabecera_de_tablero.h"
#include "features/workspace/presentation/widgets/tableros/titulo_selector_de_tablero.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Tests the wide page in two steps: first planDelResumen alone, as a table of inputs and expected
// plan fields, then the real page shown with a fake board factory. The fixture hands the page its
// data and two observable values, and the tests change those values or call the setters, let Qt
// process its events and look at the resulting widgets. Widgets are found by object name, so the
// names are part of what is tested. The page replaces its header and board frame as it changes, so
// pointers to them should be fetched again after a change.
MobileTask tareaConEstado(const char* id, TaskWorkflow estado) {
    return MobileTask::fromJson(
        Json{{"id", id}, {"title", "t"}, {"chatId", "g1"}, {"workflowState", estado.name().toStdString()}});
}

const std::vector<GroupBoardSummary> kGrupos = {{"g1", "Obra", 4, std::nullopt}, {"g2", "Ventas", 1, std::nullopt}};

TEST(PlanDelResumen, LosCasosDeCadaSeccionPanoramicoYTableroEmbebido) {
    FotoDeSecciones foto;
    foto.loaded = true;
    // One pending and one completed task, so the expected "1 tuya abierta" shows that completed
    // ones are not counted as open.
    foto.tasks = {tareaConEstado("1", TaskWorkflow::pending), tareaConEstado("2", TaskWorkflow::completed)};
    FotoDeSecciones conEquipos = foto;
    conEquipos.tieneEquipos = true;
    const QString ayuda =
        QStringLiteral("Tus tareas asignadas en todos los grupos. Arrastrá una tarjeta para cambiarla de estado.");
    // Each row gives the inputs first and then the plan's fields. The 12 margin, the missing width
    // limit, the hidden subtitle and the compact form go together, and they appear just for the
    // panoramic My board. The people section with the panoramic flag on keeps 24 and the limit.
    struct Caso {
        const char* nombre;
        bool showStatus, panoramico;
        std::optional<QString> embebido;
        const FotoDeSecciones* foto;
        std::optional<QString> grupo;  // the embedded group the plan keeps
        int margen;
        bool sinLimite, subtituloVisible, compacto;
        const char* titulo;
    };
    const Caso casos[] = {
        {"mi tablero", false, false, std::nullopt, &foto, std::nullopt, 24, false, true, false, "Mi tablero"},
        {"panorámico", false, true, std::nullopt, &foto, std::nullopt, 12, true, false, true, "Mi tablero"},
        {"un grupo embebido", false, false, QStringLiteral("g2"), &foto, QStringLiteral("g2"), 24, false, true, false,
         "Mi tablero"},
        {"un id que no es grupo", false, false, QStringLiteral("nadie"), &foto, std::nullopt, 24, false, true, false,
         "Mi tablero"},
        {"la gente ignora el embebido", true, false, QStringLiteral("g1"), &foto, std::nullopt, 24, false, true, false,
         "Estado"},
        {"la gente en panorámico tiene límite", true, true, std::nullopt, &foto, std::nullopt, 24, false, true, false,
         "Estado"},
        {"con equipos", true, false, std::nullopt, &conEquipos, std::nullopt, 24, false, true, false, "Equipo"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const PlanDelResumen plan =
            planDelResumen(caso.showStatus, caso.panoramico, caso.embebido, kGrupos, *caso.foto);
        // Comparing ids is enough to tell the three outcomes apart: the group asked for, none
        // because "nadie" is not in kGrupos, and none because the people section ignores the
        // embedded group.
        EXPECT_EQ(plan.embebido ? std::optional<QString>(plan.embebido->id) : std::nullopt, caso.grupo);
        EXPECT_EQ(plan.margenDelTablero, caso.margen);
        EXPECT_EQ(plan.sinLimite, caso.sinLimite);
        EXPECT_EQ(plan.subtituloVisible, caso.subtituloVisible);
        EXPECT_EQ(plan.compacto, caso.compacto);
        EXPECT_EQ(plan.titulo, QString::fromUtf8(caso.titulo));
        if (caso.showStatus) {
            EXPECT_FALSE(plan.miTablero);
            EXPECT_EQ(plan.subtitulo, caso.foto->tieneEquipos
                                          ? QStringLiteral("Los equipos de tu organización, con su gente y sus tareas")
                                          : QStringLiteral("La disponibilidad de tus contactos"));
        } else {
            EXPECT_TRUE(plan.miTablero);
            EXPECT_EQ(plan.abiertas, QStringLiteral("1 tuya abierta"));
            EXPECT_EQ(plan.subtitulo, ayuda);
            // In panoramic the subtitle is hidden, so the same text is also given as help.
            // Otherwise the help stays empty and the text is not offered twice.
            EXPECT_EQ(plan.ayuda, caso.panoramico ? std::optional<QString>(ayuda) : std::nullopt);
        }
    }
}

// Stands in for the factory of group boards. It builds an empty widget named after the group, so a
// test can see which board is inside, and it logs each request, so a test can also see that no
// board was built again.
class TableroDePrueba : public FabricaDeTableroEmbebido {
public:
    QWidget* tableroDeGrupo(const QString& grupoId, QWidget* titulo) override {
        pedidos.push_back(grupoId);
        auto* tablero = new QWidget;
        tablero->setObjectName(QStringLiteral("tablero-de-") + grupoId);
        // The board becomes the title's parent and so deletes it when it goes. The board itself is
        // returned without a parent, for the caller to place.
        titulo->setParent(tablero);
        ultimoTitulo = qobject_cast<TituloSelectorDeTablero*>(titulo);
        return tablero;
    }
    QStringList pedidos;
    // A QPointer turns null when the title is destroyed with its board, so tests can check it
    // before reading its data.
    QPointer<TituloSelectorDeTablero> ultimoTitulo;
};

// Holds a shown page on My board with two open tasks, two groups, and neither panoramic nor an
// embedded group. Each test starts from that state and changes one thing at a time.
class Resumen : public ::testing::Test {
protected:
    void SetUp() override {
        auto f = std::make_shared<FotoDeSecciones>();
        f->loaded = true;
        // Active and pending both count as open, which gives the "2 tuyas abiertas" that the
        // header test expects.
        f->tasks = {tareaConEstado("1", TaskWorkflow::active), tareaConEstado("2", TaskWorkflow::pending)};
        foto = f;
        pagina = std::make_unique<DesktopWorkspaceOverview>(panoramico, embebido);
        pagina->setFabrica(&fabrica);
        pagina->setGroupBoards(kGrupos);
        pagina->setFoto(foto);
        // The window is wider than kAnchoMaximo, so the limit and the centring can be seen. In a
        // narrower one the content would fill the page with or without the limit.
        pagina->resize(2000, 800);
        pagina->show();
        QApplication::processEvents();
    }
    // Searches the whole tree under the page and gives null when no widget has both that name and
    // that type, so callers check the pointer before using it.
    template <typename T>
    T* hallar(const char* nombre) const {
        return pagina->findChild<T*>(QString::fromLatin1(nombre));
    }

    ValorObservable<bool> panoramico{false};
    ValorObservable<std::optional<QString>> embebido;
    TableroDePrueba fabrica;
    std::shared_ptr<const FotoDeSecciones> foto;
    // Declared last and therefore destroyed first, while the factory and the two observable values
    // it was given still exist. Moving it above them would reverse that.
    std::unique_ptr<DesktopWorkspaceOverview> pagina;
};

TEST_F(Resumen, MiTableroTieneSusAccionesEnOrdenYNuevaTareaPidePendienteSinDestino) {
    ASSERT_TRUE(pagina->cabecera());
    auto* titulo = hallar<TituloSelectorDeTablero>(DesktopWorkspaceOverview::kAnclaDelSelector);
    ASSERT_TRUE(titulo);
    EXPECT_EQ(titulo->datos().titulo, QStringLiteral("Mi tablero"));
    EXPECT_EQ(titulo->datos().abiertas, QStringLiteral("2 tuyas abiertas"));
    EXPECT_TRUE(titulo->datos().mio);
    auto* nueva = hallar<QPushButton>("mi-tablero-nueva-tarea");
    auto* pano = hallar<QToolButton>("boton-panoramico");
    auto* recargar = hallar<QToolButton>("resumen-de-secciones.actualizar");
    ASSERT_TRUE(nueva && pano && recargar);
    // A widget's own x is relative to its parent, so the positions are brought into the page's
    // coordinates before they are compared.
    EXPECT_LT(nueva->mapTo(pagina.get(), QPoint()).x(), pano->mapTo(pagina.get(), QPoint()).x());
    EXPECT_LT(pano->mapTo(pagina.get(), QPoint()).x(), recargar->mapTo(pagina.get(), QPoint()).x());
    EXPECT_EQ(recargar->toolTip(), QStringLiteral("Actualizar"));

    std::vector<TaskWorkflow> nuevas;
    // A lambda receives the state as a typed value, which can be compared directly. For the two
    // signals below the count is enough, so a QSignalSpy does.
    QObject::connect(pagina.get(), &DesktopWorkspaceOverview::onNuevaTarea,
                     [&](TaskWorkflow estado) { nuevas.push_back(estado); });
    QSignalSpy actualizar(pagina.get(), &DesktopWorkspaceOverview::alActualizar);
    QSignalSpy elegir(pagina.get(), &DesktopWorkspaceOverview::onElegirTablero);
    QTest::mouseClick(nueva, Qt::LeftButton);
    ASSERT_EQ(nuevas.size(), 1u);
    EXPECT_EQ(nuevas[0], TaskWorkflow::pending);
    QTest::mouseClick(recargar, Qt::LeftButton);
    EXPECT_EQ(actualizar.count(), 1);
    // The click goes to the title's row, the part that reacts, and not to the title widget around
    // it.
    QTest::mouseClick(titulo->fila(), Qt::LeftButton);
    EXPECT_EQ(elegir.count(), 1);
}

TEST_F(Resumen, ElLimiteDeAnchoSoloCaeEnPanoramicoSobreMiTablero) {
    EXPECT_EQ(pagina->contenido()->width(), DesktopWorkspaceOverview::kAnchoMaximo);
    // The limited content is centred, with half of the leftover width on each side, and starts at
    // the top of the page.
    EXPECT_EQ(pagina->contenido()->x(), (2000 - DesktopWorkspaceOverview::kAnchoMaximo) / 2);
    EXPECT_EQ(pagina->contenido()->y(), 0);
    panoramico.fijar(true);
    QApplication::processEvents();
    EXPECT_EQ(pagina->contenido()->width(), 2000);
    EXPECT_FALSE(pagina->cabecera()->bajada()->isVisible());
    auto* titulo = hallar<TituloSelectorDeTablero>(DesktopWorkspaceOverview::kAnclaDelSelector);
    ASSERT_TRUE(titulo);
    EXPECT_TRUE(titulo->datos().ayuda.has_value());
    EXPECT_EQ(titulo->datos().estilo->pixelSize(), 17);
    // Panoramic is still on here. Changing the section alone brings back the limit and the
    // subtitle, as in the plan's row for the people section in panoramic.
    pagina->setShowStatus(true);
    QApplication::processEvents();
    EXPECT_EQ(pagina->contenido()->width(), DesktopWorkspaceOverview::kAnchoMaximo);
    EXPECT_TRUE(pagina->cabecera()->bajada()->isVisible());
    // findChild also finds hidden widgets, so a null result means that the button was removed with
    // My board's header, not just hidden.
    EXPECT_FALSE(hallar<QPushButton>("mi-tablero-nueva-tarea"));
}

TEST_F(Resumen, UnGrupoElegidoSeMuestraSinCabeceraYCambiarDeGrupoArmaOtroTablero) {
    embebido.fijar(QStringLiteral("g1"));
    QApplication::processEvents();
    // The embedded board brings its own title through the factory, so the page drops its header.
    // The section slots are kept but hidden, and they are visible again once the group is cleared.
    EXPECT_FALSE(pagina->cabecera());
    ASSERT_TRUE(pagina->marcoDelTablero());
    EXPECT_EQ(pagina->marcoDelTablero()->objectName(), QStringLiteral("tablero-embebido-g1"));
    EXPECT_FALSE(pagina->ranuras()->isVisible());
    ASSERT_TRUE(fabrica.ultimoTitulo);
    EXPECT_EQ(fabrica.ultimoTitulo->datos().titulo, QStringLiteral("Tablero de Obra"));
    EXPECT_EQ(fabrica.ultimoTitulo->datos().abiertas, QStringLiteral("4 abiertas"));
    EXPECT_EQ(fabrica.ultimoTitulo->datos().estilo->pixelSize(), 17);
    EXPECT_EQ(pagina->marcoDelTablero()->layout()->contentsMargins(), QMargins(24, 16, 24, 24));

    // A reload of the same data builds nothing again.
    auto otra = std::make_shared<FotoDeSecciones>(*foto);
    // The snapshot is a new object with equal contents, so the page cannot rely on the pointer to
    // know whether something changed. The log still holding one "g1" shows that the board was
    // kept.
    pagina->setFoto(otra);
    EXPECT_EQ(fabrica.pedidos, QStringList{QStringLiteral("g1")});

    panoramico.fijar(true);
    QApplication::processEvents();
    // The frame gives up all its margins in panoramic, where before it had 24 on three sides and
    // 16 on top.
    EXPECT_EQ(pagina->marcoDelTablero()->layout()->contentsMargins(), QMargins());

    embebido.fijar(QStringLiteral("g2"));
    QApplication::processEvents();
    // The exact list also covers the panoramic change above: had it rebuilt the board, "g1" would
    // be there twice.
    EXPECT_EQ(fabrica.pedidos, (QStringList{QStringLiteral("g1"), QStringLiteral("g2")}));
    ASSERT_TRUE(pagina->marcoDelTablero());
    EXPECT_EQ(pagina->marcoDelTablero()->objectName(), QStringLiteral("tablero-embebido-g2"));

    // Cleared, or a group that left the list: My board with its header again.
    embebido.fijar(std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(pagina->cabecera());
    EXPECT_FALSE(pagina->marcoDelTablero());
    EXPECT_TRUE(pagina->ranuras()->isVisible());
    embebido.fijar(QStringLiteral("g2"));
    // The chosen value stays "g2" while the list keeps only g1. The page has to look the id up in
    // the current groups, and falls back to My board when it is not found.
    pagina->setGroupBoards({kGrupos[0]});
    QApplication::processEvents();
    EXPECT_TRUE(pagina->cabecera());
    EXPECT_FALSE(pagina->marcoDelTablero());
}

TEST_F(Resumen, LaGenteSinEquiposSeTitulaEstadoYElErrorVaSobreElCuerpo) {
    pagina->setShowStatus(true);
    // The fixture's snapshot is shared as const, so the test changes a copy and hands that over.
    // The tasks stay the same and the error is the one difference.
    auto fallida = std::make_shared<FotoDeSecciones>(*foto);
    fallida->error = QStringLiteral("No se pudo cargar la gente.");
    pagina->setFoto(fallida);
    QApplication::processEvents();
    // In the people section the title is a plain label, as there is no board to choose. On My
    // board it is the selector that the other tests look for.
    auto* titulo = hallar<QLabel>("resumen-de-secciones.titulo");
    ASSERT_TRUE(titulo);
    EXPECT_EQ(titulo->text(), QStringLiteral("Estado"));
    EXPECT_EQ(pagina->cabecera()->bajada()->text(), QStringLiteral("La disponibilidad de tus contactos"));
    EXPECT_EQ(pagina->ranuras()->mostrada(), RanuraDeSeccion::personas);
    ASSERT_TRUE(pagina->avisoDeError()->isVisible());
    // Header, notice and body are stacked in that order without overlapping: the bottom of each
    // one lies above the top of the next.
    EXPECT_LT(pagina->cabecera()->geometry().bottom(), pagina->avisoDeError()->geometry().top());
    EXPECT_LT(pagina->avisoDeError()->geometry().bottom(), pagina->ranuras()->geometry().top());
    QSignalSpy actualizar(pagina.get(), &DesktopWorkspaceOverview::alActualizar);
    // Retrying sends the same signal as the header's refresh button, so whoever listens needs a
    // single handler for both.
    QTest::mouseClick(pagina->avisoDeError()->reintentar(), Qt::LeftButton);
    EXPECT_EQ(actualizar.count(), 1);
}

// A change of the open count builds the header again; Tab still goes through it before the
// notice and the body under it.
TEST_F(Resumen, LaCabeceraHechaDeNuevoVaAntesDelCuerpoParaTab) {
    auto fallida = std::make_shared<FotoDeSecciones>(*foto);
    fallida->error = QStringLiteral("No se pudo cargar tu tablero.");
    pagina->setFoto(fallida);
    QApplication::processEvents();
    // This pointer is taken before the header is rebuilt and compared with the focus chain
    // afterwards, so the test relies on the notice keeping its button when only the task count
    // changes.
    QWidget* reintentar = pagina->avisoDeError()->reintentar();
    ASSERT_TRUE(reintentar);
    auto unaMas = std::make_shared<FotoDeSecciones>(*fallida);
    unaMas->tasks.push_back(tareaConEstado("3", TaskWorkflow::pending));
    pagina->setFoto(unaMas);
    QApplication::processEvents();
    // The count went from 2 to 3, which proves that the header shows the new data before its place
    // in the tab order is examined.
    ASSERT_EQ(hallar<TituloSelectorDeTablero>(DesktopWorkspaceOverview::kAnclaDelSelector)->datos().abiertas,
              QStringLiteral("3 tuyas abiertas"));
    QStringList orden;
    // The focus chain is a ring, so the walk ends when it comes back to the page. Widgets that do
    // not take focus by Tab are in the ring too and are filtered out.
    for (QWidget* w = pagina->nextInFocusChain(); w && w != pagina.get(); w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) orden << (w == reintentar ? QStringLiteral("reintentar") : w->objectName());
    const auto en = [&](const char* clave) { return orden.indexOf(QString::fromLatin1(clave)); };
    // indexOf gives -1 for a name that is not in the list, and -1 would pass as "comes before", so
    // the presence of the button is checked ahead of the order. The joined list is printed to show
    // the actual order on failure.
    ASSERT_GE(en("mi-tablero-nueva-tarea"), 0) << orden.join(u',').toStdString();
    ASSERT_GE(en("reintentar"), 0) << orden.join(u',').toStdString();
    EXPECT_LT(en("mi-tablero-nueva-tarea"), en("boton-panoramico")) << orden.join(u',').toStdString();
    EXPECT_LT(en("resumen-de-secciones.actualizar"), en("reintentar")) << orden.join(u',').toStdString();
}

}  // namespace
}  // namespace tolvan::test
