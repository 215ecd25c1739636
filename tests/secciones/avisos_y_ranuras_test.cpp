// The narrow home's pieces offscreen: the bottom bar's labels, badge and tooltip, the
// first-load bar and the error notice, what each empty slot says, and the home's column.

#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/views/mobile_home_navigation.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/mobile_workspace_home.h"
#include "features/workspace/presentation/widgets/secciones/ranuras_de_seccion.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Exercises the narrow home's section widgets directly, with no controller behind them: values go
// in through setters or a hand-built FotoDeSecciones, and the checks read back texts, geometry,
// visibility and signals. The pieces are tried alone first and then joined in MobileWorkspaceHome,
// where one snapshot settles both the error notice and the slot on show. Widgets whose visibility
// or clicks matter are shown first, because isVisible() stays false for a child while its window
// is hidden. Tasks are parsed from JSON, their state written by name.
MobileTask tareaEn(const char* id, TaskWorkflow estado) {
    return MobileTask::fromJson(Json{{"id", id},
                                     {"title", std::string("Tarea ") + id},
                                     {"chatId", "g1"},
                                     {"workflowState", estado.name().toStdString()}});
}

// One row of the bar's table. ayuda is expected twice, as the tooltip and as the accessible name;
// an empty insignia stands for a count with no badge text; tercera is the label of the last
// destination.
struct CasoDeBarra {
    int noLeidos;
    bool tieneEquipos;
    const char* ayuda;
    const char* insignia;
    const char* tercera;
};

TEST(BarraInferior, RotulosInsigniaYAyudaSegunNoLeidosYEquipos) {
    // The row with 120 separates the two forms of the count: the badge text is capped to "99+"
    // while the tooltip keeps the exact "120 sin leer".
    const CasoDeBarra casos[] = {
        {0, true, "Chats", "", "Equipo"},
        {0, false, "Chats", "", "Estado"},
        {3, true, "Chats, 3 sin leer", "3", "Equipo"},
        {3, false, "Chats, 3 sin leer", "3", "Estado"},
        {120, true, "Chats, 120 sin leer", "99+", "Equipo"},
    };
    for (const CasoDeBarra& caso : casos) {
        SCOPED_TRACE(caso.ayuda);
        // A new bar for each row, so a count or a label left by the previous row can't make the
        // next one pass.
        MobileHomeNavigation barra;
        barra.setTieneEquipos(caso.tieneEquipos);
        barra.setNoLeidos(caso.noLeidos);
        EXPECT_EQ(barra.destino(0)->toolTip(), QString::fromUtf8(caso.ayuda));
        EXPECT_EQ(barra.destino(0)->accessibleName(), QString::fromUtf8(caso.ayuda));
        // The text comes from the static textoDe fed with the count the bar returns, not from
        // painted pixels. For 0 it has to be empty, and for 3 plain "3".
        EXPECT_EQ(InsigniaDeNoLeidos::textoDe(barra.noLeidos()), QString::fromUtf8(caso.insignia));
        // The visible label stays the same with unread messages; the count goes to the tooltip and
        // the badge.
        EXPECT_EQ(barra.destino(0)->text(), QStringLiteral("Chats"));
        EXPECT_EQ(barra.destino(1)->text(), QStringLiteral("Mi tablero"));
        EXPECT_EQ(barra.destino(2)->text(), QString::fromUtf8(caso.tercera));
    }
}

TEST(BarraInferior, ElTercerRotuloSigueALosEquiposYElegirDiceElIndice) {
    MobileHomeNavigation barra;
    barra.resize(420, MobileHomeNavigation::kAlto);
    barra.show();
    // False and then true on the same bar, so the label has to change on a destination that
    // already exists, not just when the bar is built.
    barra.setTieneEquipos(false);
    EXPECT_EQ(barra.destino(2)->text(), QStringLiteral("Estado"));
    barra.setTieneEquipos(true);
    EXPECT_EQ(barra.destino(2)->text(), QStringLiteral("Equipo"));
    QSignalSpy elegido(&barra, &MobileHomeNavigation::onSeccion);
    // A click, Space or Enter on the focused destination; Escape chooses nothing.
    const std::function<void(QWidget*)> formas[] = {
        [](QWidget* d) { QTest::mouseClick(d, Qt::LeftButton); },
        [](QWidget* d) { QTest::keyClick(d, Qt::Key_Space); },
        [](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); },
    };
    for (std::size_t forma = 0; forma < std::size(formas); ++forma) {
        for (int i : {2, 1, 0}) {
            SCOPED_TRACE(testing::Message() << "forma " << forma << ", destino " << i);
            barra.destino(i)->setFocus();
            formas[forma](barra.destino(i));
            // Stops the test if nothing was emitted, since takeLast() on an empty list is invalid.
            // Taking the entry also empties the spy, so the next activation is counted from zero
            // and the Escape check below begins with none.
            ASSERT_EQ(elegido.size(), 1);
            EXPECT_EQ(elegido.takeLast().at(0).toInt(), i);
        }
    }
    QTest::keyClick(barra.destino(1), Qt::Key_Escape);
    EXPECT_TRUE(elegido.isEmpty());
    // The bar says which is chosen only when told: the owner decides the section.
    EXPECT_TRUE(barra.destino(0)->seleccionado());
    barra.setSeccion(2);
    EXPECT_FALSE(barra.destino(0)->seleccionado());
    EXPECT_TRUE(barra.destino(2)->seleccionado());
}

TEST(AvisosDeSeccion, LaBarraMuestraProgresoSoloEnLaPrimeraCargaYConservaSuAlto) {
    // progreso is expected just when loading is true and loaded is false: a reload over data
    // already on screen shows no progress.
    struct Caso {
        bool loading, loaded, progreso;
    };
    const Caso casos[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    _InitialLoadBar barra;
    barra.resize(300, 40);
    barra.show();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.loading << caso.loaded);
        // The same bar goes through the four rows in order, so the second row also proves that
        // progress already showing is taken away. The height must be kAlto in both states, or what
        // lies below would jump.
        barra.setCarga(caso.loading, caso.loaded);
        EXPECT_EQ(barra.muestraProgreso(), caso.progreso);
        EXPECT_EQ(barra.height(), _InitialLoadBar::kAlto);
    }
}

TEST(AvisosDeSeccion, UnTextoLargoSeParteYReintentarQuedaAlFinalDeLaFila) {
    _ErrorNotice aviso;
    aviso.setTexto(
        QStringLiteral("No se pudo cargar la disponibilidad de tu equipo porque el servidor no respondió "
                       "a tiempo; probá de nuevo en un momento."));
    // heightForWidth() gives -1 when a widget's height doesn't depend on its width; 120 is used in
    // that case. The width of 320 is what forces the long text to wrap.
    aviso.resize(320, aviso.heightForWidth(320) > 0 ? aviso.heightForWidth(320) : 120);
    aviso.show();
    // Lets the pending layout run, so the geometries read below are the final ones.
    QApplication::processEvents();
    auto* texto = aviso.findChild<QLabel*>(QStringLiteral("aviso-de-error.texto"));
    ASSERT_TRUE(texto);
    EXPECT_TRUE(texto->wordWrap());
    // More than one and a half line heights means at least two lines. With a 16 px line the limit
    // is 24: one line fails, two lines (32) pass.
    EXPECT_GT(texto->height(), texto->fontMetrics().height() * 3 / 2);
    QPushButton* reintentar = aviso.reintentar();
    EXPECT_EQ(reintentar->text(), QStringLiteral("Reintentar"));
    // QRect::right() is the last column inside the rectangle, hence the extra 1: at a width of 320
    // the button must end at column 303, leaving 16 px free.
    EXPECT_EQ(reintentar->geometry().right(), aviso.width() - 1 - 16);
    EXPECT_LT(texto->geometry().right(), reintentar->geometry().left());
    QSignalSpy reintento(&aviso, &_ErrorNotice::alReintentar);
    QTest::mouseClick(reintentar, Qt::LeftButton);
    EXPECT_EQ(reintento.count(), 1);
}

TEST(RanurasDeSeccion, LaSeccionDosMuestraEquiposSoloConEquiposYSinEllosLaGente) {
    // The first argument says whether section two is chosen, the second whether there are teams.
    // With the first false the second makes no difference.
    EXPECT_EQ(ranuraDeSeccion(false, true), RanuraDeSeccion::miTablero);
    EXPECT_EQ(ranuraDeSeccion(false, false), RanuraDeSeccion::miTablero);
    EXPECT_EQ(ranuraDeSeccion(true, true), RanuraDeSeccion::equipos);
    EXPECT_EQ(ranuraDeSeccion(true, false), RanuraDeSeccion::personas);
}

TEST(RanurasDeSeccion, MiTableroSinSuVistaDiceCuantasTareasTengoAbiertas) {
    FotoDeSecciones cargando;
    cargando.loading = true;
    FotoDeSecciones sinNada;
    sinNada.loaded = true;
    // Copied from the loaded, empty snapshot so that just the tasks differ. Pending and active
    // tasks count as open and the completed one doesn't, which gives 2.
    FotoDeSecciones conTareas = sinNada;
    conTareas.tasks = {tareaEn("1", TaskWorkflow::pending), tareaEn("2", TaskWorkflow::active),
                       tareaEn("3", TaskWorkflow::completed)};
    FotoDeSecciones una = sinNada;
    una.tasks = {tareaEn("1", TaskWorkflow::active)};

    struct Caso {
        const char* nombre;
        const FotoDeSecciones* foto;
        const char* titulo;
    };
    const Caso casos[] = {
        {"cargando", &cargando, "Mi tablero"},
        {"vacío", &sinNada, "No tenés tareas abiertas"},
        {"dos abiertas y una hecha", &conTareas, "2 tuyas abiertas"},
        {"una abierta", &una, "1 tuya abierta"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const VacioDeMiTablero v = vacioDeMiTablero(*caso.foto);
        EXPECT_EQ(v.titulo, QString::fromUtf8(caso.titulo));
        EXPECT_FALSE(v.icono.isEmpty());
    }
    EXPECT_EQ(misAbiertas(conTareas), 2);
}

TEST(RanurasDeSeccion, UnaVistaPropiaTomaElLugarDelVacioYAlQuitarlaVuelve) {
    RanurasDeSeccion ranuras;
    ranuras.resize(400, 600);
    ranuras.show();
    ranuras.mostrar(RanuraDeSeccion::miTablero);
    auto* vacio = qobject_cast<EmptyState*>(ranuras.vista(RanuraDeSeccion::miTablero));
    ASSERT_TRUE(vacio);
    QSignalSpy nuevaTarea(&ranuras, &RanurasDeSeccion::alNuevaTarea);
    auto* accion = vacio->findChild<QPushButton*>(QStringLiteral("empty-state.accion"));
    ASSERT_TRUE(accion);
    EXPECT_EQ(accion->text(), QStringLiteral("Nueva tarea"));
    QTest::mouseClick(accion, Qt::LeftButton);
    EXPECT_EQ(nuevaTarea.count(), 1);

    // The QPointer turns null when the label is destroyed, which is how the test sees who owns it.
    QPointer<QWidget> propia = new QLabel(QStringLiteral("tablero"));
    ranuras.setVista(RanuraDeSeccion::miTablero, propia);
    EXPECT_EQ(ranuras.vista(RanuraDeSeccion::miTablero), propia.data());
    EXPECT_TRUE(propia->isVisible());
    EXPECT_FALSE(vacio->isVisible());
    ranuras.setVista(RanuraDeSeccion::miTablero, nullptr);
    EXPECT_TRUE(propia.isNull());
    EXPECT_EQ(ranuras.vista(RanuraDeSeccion::miTablero), vacio);
    EXPECT_TRUE(vacio->isVisible());

    // The people and teams slots hold only the view they are given: no stand-in of their own.
    for (RanuraDeSeccion r : {RanuraDeSeccion::personas, RanuraDeSeccion::equipos}) {
        // Makes the slot current first: currentWidget() below must be this slot's page, and a view
        // set in it can be visible.
        ranuras.mostrar(r);
        EXPECT_EQ(ranuras.vista(r), nullptr);
        EXPECT_TRUE(ranuras.currentWidget()->findChildren<EmptyState*>().isEmpty());
        QPointer<QWidget> vista = new QLabel(QStringLiteral("gente"));
        ranuras.setVista(r, vista);
        EXPECT_EQ(ranuras.vista(r), vista.data());
        EXPECT_TRUE(vista->isVisible());
    }
}

TEST(InicioDeSeccion, ElAvisoDeErrorApareceSobreLaSeccionYSeVaConUnaCargaBuena) {
    MobileWorkspaceHome inicio;
    inicio.resize(420, 700);
    inicio.show();
    QSignalSpy reintento(&inicio, &MobileWorkspaceHome::alReintentar);

    auto fallida = std::make_shared<FotoDeSecciones>();
    fallida->error = QStringLiteral("No se pudo cargar.");
    inicio.setFoto(fallida);
    EXPECT_TRUE(inicio.avisoDeError()->isVisible());
    EXPECT_EQ(inicio.avisoDeError()->texto(), QStringLiteral("No se pudo cargar."));
    // No events are processed after setFoto, so the column must already have made room for the
    // notice when the call returns.
    EXPECT_LT(inicio.avisoDeError()->geometry().bottom(), inicio.ranuras()->geometry().top());
    EXPECT_EQ(inicio.barraDeCarga()->geometry().top(), 0);
    QTest::mouseClick(inicio.avisoDeError()->reintentar(), Qt::LeftButton);
    EXPECT_EQ(reintento.count(), 1);

    auto buena = std::make_shared<FotoDeSecciones>();
    // A snapshot with an empty error is enough to hide the notice; nothing has to dismiss it.
    buena->loaded = true;
    inicio.setFoto(buena);
    EXPECT_FALSE(inicio.avisoDeError()->isVisible());
}

TEST(InicioDeSeccion, LaSeccionElegidaSigueAlIndicadorYALosEquipos) {
    MobileWorkspaceHome inicio;
    auto conEquipos = std::make_shared<FotoDeSecciones>();
    conEquipos->tieneEquipos = true;
    auto sinEquipos = std::make_shared<FotoDeSecciones>();
    inicio.setFoto(sinEquipos);
    EXPECT_EQ(inicio.ranuras()->mostrada(), RanuraDeSeccion::miTablero);
    inicio.setShowStatus(true);
    EXPECT_EQ(inicio.ranuras()->mostrada(), RanuraDeSeccion::personas);
    // The snapshot alone moves the slot from people to teams while the status section is chosen,
    // with no second setShowStatus. The choice and the presence of teams are kept apart and
    // combined whenever either changes.
    inicio.setFoto(conEquipos);
    EXPECT_EQ(inicio.ranuras()->mostrada(), RanuraDeSeccion::equipos);
    inicio.setShowStatus(false);
    EXPECT_EQ(inicio.ranuras()->mostrada(), RanuraDeSeccion::miTablero);
}

}  // namespace
}  // namespace tolvan::test
