// The right sidebar over a demo workspace: the mode each chat and right-panel state shows,
// the list's header, group card, caption and empty state, a tap on a task without an id
// selecting it at its own place in the chat's tasks (and an edit there going back to that
// task), the painted cards' texts, light and taps, one screen-reader node per card in view,
// and a live change that repaints one card.

#include "tablero/grupo_de_prueba.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/tactil/pulsacion_larga.h"
#include "core/ui/vistas/empty_state.h"
#include "features/workspace/domain/models/milestone.h"
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/barra_derecha/detalles_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/hover_milestone_card.h"
#include "features/workspace/presentation/widgets/barra_derecha/lista_de_tareas_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "support/run_task.h"

#include <QAccessible>
#include "support/tema_del_proceso.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace tolvan::test {
namespace {

// One day in milliseconds, 86,400,000, used to place due dates around a fixed instant.
constexpr int64_t kDia = 24LL * 3600 * 1000;

// An open task with no "id" key at all. The extra fields are copied last, so they replace the
// defaults when a key repeats.
Json tareaSinId(const char* titulo, Json extra = Json::object()) {
    Json t = {{"title", titulo}, {"workflowState", "active"}, {"status", "active"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) t[it.key()] = it.value();
    return t;
}

// The demo group with a closed task first and then two open tasks without an id.
Json grupoConTareasSinId() {
    // The places in the chat are x1 at 0, the first "Pintar la reja" at 1, a1 at 2 and the second
    // at 3. The closed x1 is not listed, so rows 0, 1 and 2 of the list stand for places 1, 2 and
    // 3. The two equal maps can only be told apart by place.
    Json g = grupoDePrueba();
    g["milestones"] =
        Json::array({tareaDePrueba("x1", "active", "", -1, {{"closed", true}}), tareaSinId("Pintar la reja"),
                     tareaDePrueba("a1", "active"), tareaSinId("Pintar la reja")});
    return g;
}

// A chat that is not a group, which puts the sidebar in contact mode whatever the right panel's
// state.
Json chatDirecto() {
    return Json{{"id", "d"},
                {"name", "Bruno"},
                {"isGroup", false},
                {"messages", Json::array()},
                {"members", Json::array({{{"id", "u2"}, {"name", "Bruno"}}})}};
}

// Fixture with a real controller over sample chats, the screen state, and the sidebar in a shown
// window. Tests call armar() first, since until then there is neither a controller nor a sidebar;
// they then change the state or send mouse events and read back what the sidebar shows.
class BarraDerecha : public ::testing::Test {
protected:
    // Builds everything around the group, which goes first in the chat list, followed by any other
    // chats. The screen state is attached before the chat "g" is opened, and the sidebar is
    // created over the open chat. The window must be exposed before tests ask for visible rows or
    // painted cards. The assertion only leaves this helper, not the test that called it.
    void armar(Json grupo = grupoDePrueba(), JsonList otros = {}) {
        WorkspaceController::Opciones o;
        o.clock = &reloj;
        JsonList chats{std::move(grupo)};
        for (Json& c : otros) chats.push_back(std::move(c));
        o.chatsDeMuestra = std::move(chats);
        c = std::make_unique<WorkspaceController>(std::move(o));
        c->setPantalla(&estado);
        c->openChat(QStringLiteral("g"));
        ventana = std::make_unique<QWidget>();
        ventana->resize(420, 900);
        barra = new RightSidebar(*c, estado, ventana.get(), ventana.get());
        barra->setGeometry(ventana->rect());
        ventana->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The window goes first because its sidebar works on the controller, which is disposed of
        // next. The check on c covers a test that ended before armar() created it.
        ventana.reset();
        if (c) c->dispose();
    }
    ListaDeTareasDeLaBarra& lista() const { return *barra->lista(); }
    void tocar(int fila) {
        // Despite its name this is not the centre: it lies 30 left of the card's right edge and 30
        // above its bottom, so a 400 by 100 card at the origin is clicked at (370, 70). That keeps
        // the click off the state chip, which answers with a different signal. The row must have a
        // box, so it has to be in view.
        const QPoint centro = lista().cajaDe(fila)->adjusted(0, 0, 0, -30).bottomRight().toPoint() - QPoint(30, 0);
        QTest::mouseClick(lista().viewport(), Qt::LeftButton, Qt::NoModifier, centro);
    }

    // A fixed instant, so that nothing computed from due dates depends on the day the tests run.
    ManualClock reloj{1'700'000'000'000};
    EstadoDePantallaPrincipal estado;
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<QWidget> ventana;
    RightSidebar* barra = nullptr;
};

// Being a direct chat wins over everything else. In a group, "info" applies with or without a
// task, "details" needs a selected task and otherwise falls back to the list, and a mode that
// isn't known also gives the list.
TEST(ModoDeBarraDerecha, LaTablaDeModos) {
    struct Caso {
        bool grupo;
        const char* modo;
        bool tarea;
        ModoDeBarraDerecha esperado;
    } casos[] = {
        {false, "list", false, ModoDeBarraDerecha::contacto},   {false, "info", false, ModoDeBarraDerecha::contacto},
        {false, "details", true, ModoDeBarraDerecha::contacto}, {true, "info", true, ModoDeBarraDerecha::info},
        {true, "details", true, ModoDeBarraDerecha::detalles},  {true, "details", false, ModoDeBarraDerecha::lista},
        {true, "list", true, ModoDeBarraDerecha::lista},        {true, "otro", false, ModoDeBarraDerecha::lista},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(modoDeBarraDerecha(k.grupo, QString::fromLatin1(k.modo), k.tarea), k.esperado)
            << k.grupo << " " << k.modo << " " << k.tarea;
}

// Each state of the right panel against the page the sidebar shows, on desktop and narrow.
TEST_F(BarraDerecha, CadaModoMuestraSuPagina) {
    armar(grupoDePrueba(), {chatDirecto()});
    enum class Pagina { lista, contacto, grupo, detalles };
    struct Caso {
        const char* nombre;
        const char* chat;
        const char* modo;  // "details+": with a selected task
        bool escritorio;
        Pagina pagina;
    } casos[] = {
        {"contacto", "d", "list", true, Pagina::contacto},
        {"info", "g", "info", true, Pagina::grupo},
        {"detalles", "g", "details+", true, Pagina::detalles},
        {"lista", "g", "list", true, Pagina::lista},
        {"lista angosta", "g", "list", false, Pagina::lista},
        {"detalles angostos", "g", "details+", false, Pagina::detalles},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        c->openChat(QString::fromLatin1(k.chat));
        // The state is shared by all the cases, so the details left open by the previous one are
        // closed before this case sets its own mode.
        estado.closeMilestoneDetails();
        const QString modo = QString::fromLatin1(k.modo);
        if (modo == QLatin1String("info")) estado.openWorkspaceInfo();
        // The "+" is only this table's mark; the state never sees it. Selecting a task is what
        // puts the panel into details mode.
        if (modo == QLatin1String("details+")) estado.selectMilestone(tareaDePrueba("a1", "active", "", 0), 2, false);
        barra->setEscritorio(k.escritorio);
        QCoreApplication::processEvents();
        switch (k.pagina) {
            case Pagina::contacto:
                EXPECT_EQ(barra->vista(), barra->panelDeContacto());
                break;
            case Pagina::grupo:
                EXPECT_EQ(barra->vista(), barra->panelDeGrupo());
                break;
            case Pagina::detalles:
                ASSERT_NE(barra->detalles(), nullptr);
                EXPECT_EQ(barra->vista(), barra->detalles());
                ASSERT_NE(barra->detalles()->panel(), nullptr);
                // Both sides are booleans: the details have a header on desktop and none when
                // narrow.
                EXPECT_EQ(barra->detalles()->panel()->cabecera() != nullptr, k.escritorio);
                break;
            case Pagina::lista:
                EXPECT_EQ(barra->vista()->objectName(), QStringLiteral("barra-derecha-lista"));
                // A narrow sidebar keeps the same list page but hides its header and the group
                // card, leaving the list itself visible.
                EXPECT_EQ(barra->cabecera()->isVisible(), k.escritorio);
                EXPECT_EQ(barra->tarjetaDelGrupo()->isVisible(), k.escritorio);
                EXPECT_TRUE(barra->lista()->isVisible());
                break;
        }
    }
}

TEST_F(BarraDerecha, LaListaConSuCabeceraYSuGrupo) {
    armar();
    EXPECT_EQ(barra->modo(), ModoDeBarraDerecha::lista);
    // The number in the caption has to agree with the cards in the list, so both are checked
    // against the same 8.
    EXPECT_EQ(barra->tituloDeTareas()->text(), QStringLiteral("TAREAS · 8"));
    EXPECT_EQ(lista().cantidad(), 8);
    EXPECT_FALSE(barra->vacio()->isVisible());
    auto* tablero = barra->findChild<QWidget*>(QStringLiteral("sidebar-open-board"));
    ASSERT_NE(tablero, nullptr);
    EXPECT_EQ(tablero->toolTip(), QStringLiteral("Tablero del grupo"));
    EXPECT_GE(tablero->height(), 44);
    // The sidebar only announces that the board was asked for; opening it is left to whoever
    // listens to the signal.
    QSignalSpy board(barra, &RightSidebar::onOpenBoard);
    QTest::mouseClick(tablero, Qt::LeftButton);
    EXPECT_EQ(board.count(), 1);
    const QList<QLabel*> etiquetas = barra->tarjetaDelGrupo()->findChildren<QLabel*>();
    QStringList textos;
    for (QLabel* l : etiquetas) textos << l->text();
    // On failure the message shows every label found in the group card, joined by bars.
    EXPECT_TRUE(textos.contains(QStringLiteral("1 miembro"))) << textos.join('|').toStdString();
    // "Info del grupo" enters info mode.
    auto* info = barra->findChild<QWidget*>(QStringLiteral("barra-derecha-info-del-grupo"));
    ASSERT_NE(info, nullptr);
    QTest::mouseClick(info, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The click has to change the shared screen state, and the sidebar then follows it to the
    // group panel; checking both tells a wrong state from a page that didn't follow.
    EXPECT_EQ(estado.rightPanelMode(), QStringLiteral("info"));
    EXPECT_EQ(barra->vista(), barra->panelDeGrupo());
}

TEST_F(BarraDerecha, ConTodasLasTareasCerradasMuestraElVacio) {
    Json g = grupoDePrueba();
    // The tasks are closed in the map before the controller is built, so this is the empty state
    // at start, not one reached by a live change.
    for (Json& t : g["milestones"]) t["closed"] = true;
    armar(g);
    // With nothing open the caption drops its count altogether instead of showing a zero.
    EXPECT_EQ(barra->tituloDeTareas()->text(), QStringLiteral("TAREAS"));
    ASSERT_TRUE(barra->vacio()->isVisible());
    EXPECT_EQ(barra->vacio()->objectName(), QStringLiteral("vacio-sin-hitos"));
    EXPECT_EQ(barra->vacio()->datos().titulo, QStringLiteral("Este grupo todavía no tiene tareas"));
    QSignalSpy board(barra, &RightSidebar::onOpenBoard);
    auto* abrir = barra->vacio()->findChild<QPushButton*>(QStringLiteral("empty-state.accion"));
    ASSERT_NE(abrir, nullptr);
    EXPECT_EQ(abrir->text(), QStringLiteral("Abrir el tablero"));
    EXPECT_EQ(nombreDeIcono(abrir->icon()), std::optional<NombreDeIcono>(NombreDeIcono("view_kanban")));
    QTest::mouseClick(abrir, Qt::LeftButton);
    // The button of the empty state gives the same signal as the board button in the header.
    EXPECT_EQ(board.count(), 1);
}

// "Info del grupo" is an outlined pill in every theme: its corner pixel is not the outline's
// colour that the middle of its top edge has.
TEST_F(BarraDerecha, InfoDelGrupoEsUnaPildoraConContorno) {
    const TemaDelProceso antes;
    armar();
    for (const AppTheme& tema : {AppTheme::light(), AppTheme::dark(), AppTheme::altoContraste()}) {
        // The theme is applied to the whole application, not to the button, so pending events are
        // handled before the button is found and grabbed.
        tema.aplicar(*qApp);
        QCoreApplication::processEvents();
        auto* info = barra->findChild<QPushButton*>(QStringLiteral("barra-derecha-info-del-grupo"));
        ASSERT_NE(info, nullptr);
        EXPECT_GE(info->height(), 44);
        const QImage imagen = info->grab().toImage();
        // The middle of the top edge lies on the outline however round the ends are, while pixel
        // (0, 0) falls outside the curve of a pill.
        const QColor borde = imagen.pixelColor(imagen.width() / 2, 0);
        EXPECT_EQ(borde.rgb(), TolvanColorsX::colors(info).divisor.rgb()) << "outlined";
        // This compares with alpha, unlike the line above, so a transparent corner counts as
        // different even if its red, green and blue match the outline's.
        EXPECT_NE(imagen.pixelColor(0, 0).rgba(), borde.rgba()) << "a square corner";
    }
}

// Two open tasks without an id and the same map: the second is selected at its own place in
// the chat's full list, and an edit in the details goes back to it alone.
TEST_F(BarraDerecha, LaSegundaTareaSinIdSeEligeEnSuLugar) {
    armar(grupoConTareasSinId());
    // Four tasks in the chat, three cards: the closed one at place 0 is left out.
    ASSERT_EQ(lista().cantidad(), 3);
    // A tap and a long press (which has no actions sheet to open for a task without an id)
    // select it alike.
    const auto pulsarLargo = [this](int fila) {
        const QPoint punto = lista().cajaDe(fila)->center().toPoint();
        QTest::mousePress(lista().viewport(), Qt::LeftButton, Qt::NoModifier, punto);
        // Waits 150 ms past the long-press time so that it has elapsed before the release; a
        // shorter wait would turn this into an ordinary tap.
        QTest::qWait(PulsacionLarga::kMs + 150);
        QTest::mouseRelease(lista().viewport(), Qt::LeftButton, Qt::NoModifier, punto);
    };
    for (bool larga : {false, true}) {
        SCOPED_TRACE(larga ? "long press" : "tap");
        // A new spy for each pass, so the count of 1 belongs to this gesture alone.
        QSignalSpy elegida(barra, &RightSidebar::onSelectMilestone);
        if (larga) {
            pulsarLargo(2);
        } else {
            tocar(2);
        }
        ASSERT_EQ(elegida.count(), 1);
        // The signal carries the row in the list, which is 2 here, and not the place in the chat,
        // which is 3.
        EXPECT_EQ(elegida.at(0).at(0).toInt(), 2);
        EXPECT_TRUE(elegida.at(0).at(1).toBool()) << "desktop opens the sidebar";
    }
    // The model turns a row into the task and its place among all the chat's tasks. The closed
    // task at the front shifts them by one: row 2 gives place 3 and row 0 gives place 1.
    const auto tarea = barra->modelo().tareaParaElegir(2);
    ASSERT_TRUE(tarea);
    EXPECT_EQ(tarea->second, 3);
    EXPECT_EQ(barra->modelo().tareaParaElegir(0)->second, 1);
    // The place travels with the task because this task has no id to be found by, and its map
    // equals that of the task at place 1.
    estado.selectMilestone(tarea->first, tarea->second, true);
    QCoreApplication::processEvents();
    ASSERT_NE(barra->detalles(), nullptr);
    ASSERT_NE(barra->detalles()->panel(), nullptr);
    SesionDeTarea& sesion = barra->detalles()->panel()->sesion();
    sesion.entrarEnEdicion();
    sesion.ponerTitulo(QStringLiteral("Pintar el portón"));
    // The save runs to completion before the controller's tasks are read, so what follows sees the
    // stored result.
    EXPECT_TRUE(runTask(sesion._guardar()));
    const JsonList tareas = c->activeMilestones();
    // Still four tasks: the edit replaced the one at place 3 instead of adding another, left its
    // twin at place 1 with the old title, and gave the edited task no id.
    ASSERT_EQ(tareas.size(), 4u) << "nothing inserted";
    EXPECT_EQ(tareas[3].value("title", ""), "Pintar el portón");
    EXPECT_EQ(tareas[1].value("title", ""), "Pintar la reja");
    EXPECT_FALSE(tareas[3].contains("id"));
    // Resolving a task without an id sends nothing and only closes the details.
    resolveSelectedMilestone(ventana.get(), *c, QStringLiteral("completed"));
    EXPECT_EQ(estado.rightPanelMode(), QStringLiteral("list"));
    // Closing the details must not mark the task itself as closed.
    EXPECT_FALSE(c->activeMilestones()[3].value("closed", false));
}

// Progress is cut to a whole percent, not rounded up: 0.999 reads "99%" and has no completed mark.
// The 0.29 case guards the arithmetic, since 0.29 * 100 in floating point falls just under 29 and
// a plain cut would give 28.
TEST(TarjetaFlotante, LosTextosYLaMarcaDeCumplida) {
    // The instant and the zone are both fixed, because "Mañana" depends on where midnight falls.
    // One day later is tomorrow in UTC whatever zone the machine uses.
    const RelojLocal reloj{1'700'000'000'000, QTimeZone::utc()};
    struct Caso {
        const char* nombre;
        Json tarea;
        // Null for an overdue task, whose text is then checked only by its first word.
        const char* vence;
        const char* avance;
        bool cumplida;
        bool vencida;
    } casos[] = {
        {"completa", {{"title", "A"}, {"progress", 1.0}}, "Sin fecha", "100%", true, false},
        {"casi", {{"title", "A"}, {"progress", 0.999}}, "Sin fecha", "99%", false, false},
        {"a medias", {{"title", "A"}, {"progress", 0.29}}, "Sin fecha", "29%", false, false},
        {"mañana",
         {{"title", "A"}, {"dueAt", 1'700'000'000'000 + kDia}, {"dueHasTime", false}},
         "Límite: Mañana",
         "0%",
         false,
         false},
        {"vencida",
         {{"title", "A"}, {"dueAt", 1'700'000'000'000 - 3 * kDia}, {"dueHasTime", false}},
         nullptr,
         "0%",
         false,
         true},
    };
    const FuentesDeTarjetaFlotante fuentes = FuentesDeTarjetaFlotante::de(QApplication::font());
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        const TarjetaFlotante t = tarjetaFlotante(Milestone::fromMap(k.tarea), reloj);
        const QString vence = textoDeVencimiento(t.vence);
        if (k.vence) {
            EXPECT_EQ(vence, QString::fromUtf8(k.vence));
        } else {
            EXPECT_TRUE(vence.startsWith(QStringLiteral("Venció"))) << vence.toStdString();
        }
        EXPECT_EQ(textoDeAvance(t.avance), QString::fromLatin1(k.avance));
        const HoverMilestoneCard d = disponerHoverMilestoneCard(t, 360, fuentes, {}, false);
        // The layout reserves a place for the completed mark only when the task is complete; an
        // empty optional means that no mark is drawn.
        EXPECT_EQ(d.cumplida.has_value(), k.cumplida);
        // The due text takes the overdue colour only when the date has passed; a task with no date
        // or a future one uses the theme's secondary text colour. Each theme is checked because
        // each has its own pair of colours.
        for (const TolvanColors* tema : {&TolvanColors::light(), &TolvanColors::dark(), &TolvanColors::highContrast()})
            EXPECT_EQ(colorDeVencimiento(*tema, t.vence),
                      k.vencida ? ColoresDeEstado::vencida(*tema) : tema->textoSecundario);
    }
}

// A "completed" status wins over the workflow state. A "critical" status does not: the task stays
// pending and is only flagged as important. With no workflow state an active task is shown as
// active.
TEST(TarjetaFlotante, ElEstadoSaleDelFlujoDeLaTarea) {
    // None of these tasks has a due date, so the clock's instant has no bearing on the result.
    const RelojLocal reloj{0, QTimeZone::utc()};
    struct Caso {
        Json tarea;
        TaskWorkflow esperado;
    } casos[] = {
        {{{"title", "A"}, {"status", "completed"}, {"workflowState", "pending"}}, TaskWorkflow::completed},
        {{{"title", "A"}, {"status", "critical"}, {"workflowState", "pending"}}, TaskWorkflow::pending},
        {{{"title", "A"}, {"status", "active"}}, TaskWorkflow::active},
    };
    for (const Caso& k : casos) {
        const TarjetaFlotante t = tarjetaFlotante(Milestone::fromMap(k.tarea), reloj);
        EXPECT_EQ(t.workflow, k.esperado) << k.tarea.dump();
        EXPECT_EQ(estadoDeTarjeta(TolvanColors::light(), t).text, k.esperado.etiqueta());
    }
    EXPECT_TRUE(tarjetaFlotante(Milestone::fromMap(casos[1].tarea), reloj).importante);
}

// The list places cards by estimated heights and lays out those it shows: titles whose
// estimate is wrong (narrow letters on one line, wide ones on two) still leave every pair of
// cards in view 10 apart, each card as tall as its layout, wherever the list is scrolled.
TEST_F(BarraDerecha, LasTarjetasALaVistaQuedanAsuDistanciaConSuAlto) {
    Json g = grupoDePrueba();
    Json tareas = Json::array();
    for (int i = 0; i < 90; ++i) {
        // Titles repeat in threes: row 0 has 70 narrow letters, row 1 has 34 wide ones, row 2 a
        // short word, and row 3 starts again. Neighbouring cards therefore differ in height, and
        // an estimate by number of letters misjudges the first two.
        const std::string titulo = i % 3 == 0 ? std::string(70, 'i') : i % 3 == 1 ? std::string(34, 'W') : "Corta";
        tareas.push_back(tareaDePrueba(("t" + std::to_string(i)).c_str(), "active", "", i, {{"title", titulo}}));
    }
    g["milestones"] = tareas;
    armar(g);
    ListaDeTareasDeLaBarra& l = lista();
    ASSERT_EQ(l.cantidad(), 90);
    // Within this test the name means the scroll bar and hides the fixture's sidebar.
    QScrollBar* barra = l.verticalScrollBar();
    ASSERT_GT(barra->maximum(), 0);
    std::set<int> vistas;
    // Scrolls in steps of 137 and cuts the last one to the end: with a maximum of 300 the values
    // are 0, 137, 274 and 300. The maximum is read again on each turn, since it can move as real
    // heights replace estimated ones. The loop leaves from inside, after the end position has been
    // checked too.
    for (int valor = 0;; valor = std::min(barra->maximum(), valor + 137)) {
        barra->setValue(valor);
        QCoreApplication::processEvents();
        const std::vector<int> filas = l.filasVisibles();
        ASSERT_FALSE(filas.empty()) << valor;
        for (std::size_t k = 0; k < filas.size(); ++k) {
            const QRectF caja = *l.cajaDe(filas[k]);
            // The box comes from the list's placing and the height from the card's own layout, so
            // a box still using its estimated height would fail here.
            EXPECT_EQ(caja.height(), l.disposicionDe(filas[k]).alto) << "row " << filas[k];
            if (k + 1 < filas.size()) {
                // Visible rows must be consecutive, or the distance measured next would span a
                // missing card.
                EXPECT_EQ(filas[k + 1], filas[k] + 1);
                EXPECT_DOUBLE_EQ(l.cajaDe(filas[k + 1])->top() - caja.bottom(), ListaDeTareasDeLaBarra::kEspacio)
                    << "rows " << filas[k] << " and " << filas[k + 1] << " at " << valor;
            }
            vistas.insert(filas[k]);
        }
        if (valor == barra->maximum()) break;
    }
    // Collected over all the scroll positions, so no step may jump over a card without showing it.
    EXPECT_EQ(vistas.size(), 90u) << "every card came into view";
    // Confirms that the sample titles really differ in number of lines with the font in use;
    // otherwise the checks above would prove little.
    EXPECT_NE(l.disposicionDe(0).lineasDeTitulo, l.disposicionDe(1).lineasDeTitulo);
}

TEST_F(BarraDerecha, LaLuzBajoElPunteroYLosToques) {
    Json g = grupoDePrueba();
    // Added at the end, so the task without an id is the last row of the list.
    g["milestones"].push_back(tareaSinId("Sin id"));
    armar(g);
    ListaDeTareasDeLaBarra& l = lista();
    const QPoint centro = l.cajaDe(0)->center().toPoint();
    QTest::mouseMove(l.viewport(), centro);
    QCoreApplication::processEvents();
    ASSERT_EQ(l.sobrevolada(), std::optional<int>(0));
    // The light fades in, so its full value is waited for instead of being read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.brillo(0) == 1.0; }, 400));
    EXPECT_EQ(l.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy tocadas(&l, &ListaDeTareasDeLaBarra::tocada);
    QSignalSpy estados(&l, &ListaDeTareasDeLaBarra::cambiarEstado);
    tocar(0);
    EXPECT_EQ(tocadas.count(), 1) << "tappable while lit";
    // Moves the pointer to the bottom left corner of the viewport, away from the first card, so
    // that its light fades out before the second tap.
    QTest::mouseMove(l.viewport(), QPoint(2, l.viewport()->height() - 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.brillo(0) == 0.0; }, 400));
    tocar(0);
    EXPECT_EQ(tocadas.count(), 2) << "tappable at rest";
    // The state chip is a button only for a task with an id.
    const int sinId = l.cantidad() - 1;
    l.verticalScrollBar()->setValue(l.verticalScrollBar()->maximum());
    for (int fila : {0, sinId}) {
        // A row has a box only when it is in view, so the list is scrolled to the row's end before
        // asking for it.
        l.verticalScrollBar()->setValue(fila == 0 ? 0 : l.verticalScrollBar()->maximum());
        // The chip's rectangle is relative to its card, so the card's top left corner is added to
        // get a point in the viewport.
        const QPointF chip = l.cajaDe(fila)->topLeft() + l.disposicionDe(fila).estado.center();
        QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::NoModifier, chip.toPoint());
    }
    // Of the two chip clicks only the one on row 0 asks for a state change. The other falls
    // through to the card, which takes the taps from 2 to 3.
    EXPECT_EQ(estados.count(), 1);
    EXPECT_EQ(estados.at(0).at(0).toInt(), 0);
    EXPECT_EQ(tocadas.count(), 3) << "the chip of a task without an id taps the card";
}

// A group with n open tasks, t0 onwards, every third one pending. Progress goes round in tenths,
// so t13 has 0.3; dividing by 10.0 keeps it from being an integer division that would give 0.
Json grupoGrande(int n) {
    Json g = grupoDePrueba();
    Json tareas = Json::array();
    for (int i = 0; i < n; ++i)
        tareas.push_back(tareaDePrueba(("t" + std::to_string(i)).c_str(), i % 3 == 0 ? "pending" : "active", "", i,
                                       {{"progress", (i % 10) / 10.0}}));
    g["milestones"] = tareas;
    return g;
}

TEST_F(BarraDerecha, UnNodoAccesiblePorTarjetaALaVista) {
    armar(grupoGrande(40));
    ListaDeTareasDeLaBarra& l = lista();
    const std::vector<int> visibles = l.filasVisibles();
    ASSERT_FALSE(visibles.empty());
    // Makes sure that some of the 40 cards are out of view; otherwise one node per visible card
    // could not be told from one per task.
    ASSERT_LT(int(visibles.size()), l.cantidad());
    QAccessibleInterface* nodo = QAccessible::queryAccessibleInterface(&l);
    ASSERT_NE(nodo, nullptr);
    EXPECT_EQ(nodo->role(), QAccessible::List);
    EXPECT_EQ(nodo->childCount(), int(visibles.size()));
    QAccessibleInterface* primera = nodo->child(0);
    ASSERT_NE(primera, nullptr);
    EXPECT_EQ(primera->role(), QAccessible::Button);
    // Child 0 is the first card in view, so it is compared through the visible rows and not with
    // row 0 directly.
    EXPECT_EQ(primera->text(QAccessible::Name), l.tarjeta(visibles[0]).titulo);
    QSignalSpy tocadas(&l, &ListaDeTareasDeLaBarra::tocada);
    // Pressing through the accessibility interface must give the same signal as a mouse tap, with
    // the row in the list and not the index of the child.
    primera->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(tocadas.count(), 1);
    EXPECT_EQ(tocadas.at(0).at(0).toInt(), visibles[0]);
}

TEST_F(BarraDerecha, UnCambioEnVivoRepintaUnaTarjeta) {
    armar(grupoGrande(40));
    ListaDeTareasDeLaBarra& l = lista();
    // Lets the first painting finish, so that the paint checks at the end see only the work caused
    // by the change.
    QCoreApplication::processEvents();
    QSignalSpy cambiadas(&barra->modelo(), &ModeloDeBarraDerecha::tarjetasCambiadas);
    // The model has one signal for changed cards and another for a rebuilt list. A change of
    // progress must use the first alone.
    QSignalSpy rehechas(&barra->modelo(), &ModeloDeBarraDerecha::cambiado);
    // No task in this group is closed, so place 1 in the chat is also row 1 of the list. Its
    // progress goes from 0.1 to 0.5.
    Json t = c->activeMilestones()[1];
    t["progress"] = 0.5;
    ASSERT_TRUE(runTask(c->updateSelectedMilestone(t)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cambiadas.count() == 1; }, 1000));
    EXPECT_EQ(rehechas.count(), 0);
    EXPECT_EQ(cambiadas.at(0).at(0).value<std::vector<int>>(), std::vector<int>{1});
    QCoreApplication::processEvents();
    EXPECT_EQ(l.tarjetasPintadas(), 1);
    // The painted region has to fit inside the card's box, with one pixel of margin on each side
    // for rounding, so no neighbour was repainted along with it.
    EXPECT_TRUE(l.cajaDe(1)->toAlignedRect().adjusted(-1, -1, 1, 1).contains(l.ultimaRegion()));
    EXPECT_EQ(textoDeAvance(l.tarjeta(1).avance), QStringLiteral("50%"));
}

}  // namespace
}  // namespace tolvan::test
