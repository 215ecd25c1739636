// The teams views over a controller with fake sections: a team's detail as member, visitor,
// before a reserved team and without visits, entering a visit (answered or refused), the
// members' two task tabs, the narrow home and its pages, and the wide view's first choice.

#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/secciones/equipo_detalle.h"
#include "features/workspace/presentation/widgets/secciones/equipo_views.h"
#include "features/workspace/presentation/widgets/secciones/piezas_de_equipos.h"
#include "core/ui/controles/user_avatar.h"
#include "support/run_task.h"
#include "secciones_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace tolvan::test {
namespace {

// Runs the team views on a MobileWorkspaceController fed by SeccionesFalsas: its estadoDeEquipos
// plays the server's state, and its guion scripts answers and counts requests. A test changes that
// state, calls recargarEquipos so the controller loads it and the views follow, and then finds
// widgets by object name. Names are looked up again after a reload or a choice, because the views
// are made anew and earlier pointers may be dead. The controller holds the chosen team, so it
// outlives any one view. Teams come from equipoJson, a base with two members on which each test
// lays its own keys.
Json equipoJson(const char* id, const char* nombre, Json extra) {
    Json m{{"id", id},
           {"nombre", nombre},
           {"color", "#00897B"},
           {"miembros",
            Json::array({{{"userId", "yo"}, {"rol", "integrante"}}, {{"userId", "ana"}, {"rol", "responsable"}}})}};
    // update() replaces whole top-level keys: a "miembros" in extra takes the place of the default
    // pair instead of adding to it, as the card test needs for its eight people.
    m.update(extra);
    return m;
}

// The fixture's members are declared in dependency order. C++ destroys them in reverse, so the
// controller goes before the clock, the link and the sections it was built with.
class Equipos : public ::testing::Test {
protected:
    // The fake is filled before the controller exists, and both loads run to their end, so a test
    // body starts with people and teams already in place and no request pending from here.
    void SetUp() override {
        secciones.gente = {persona("yo", true), persona("ana")};
        organizar(true, true);
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, nullptr, clock);
        runTask(controller->refresh());
        runTask(controller->_cargarEquipos());
        ventana = std::make_unique<QWidget>();
        ventana->resize(1000, 800);
        ventana->show();
    }
    // The views hold a reference to the controller, so the window and its children go first. A
    // view made on the stack is destroyed at the end of its test body and leaves the window's
    // child list then, so it isn't deleted a second time here.
    void TearDown() override {
        ventana.reset();
        controller->dispose();
    }
    // Four teams, one for each relation: mine, open to visit, already visited, reserved. It
    // changes the fake alone; the controller sees nothing until the teams are loaded again. Their
    // order matters, since tests edit the list by position: 0 is "mio" and 1 is "abierto".
    void organizar(bool visitas, bool pedidos) {
        secciones.estadoDeEquipos = EquiposEstado::fromJson(
            {{"habilitado", true},
             {"organizacion", {{"permitirVisitas", visitas}, {"permitirPedidos", pedidos}}},
             {"equipos", Json::array({equipoJson("mio", "Producto", {{"soyMiembro", true}, {"chatId", "g-mio"}}),
                                      equipoJson("abierto", "Infra", {{"chatId", "g-infra"}, {"tareasAbiertas", 2}}),
                                      equipoJson("visitado", "Ventas", {{"chatId", "g-ventas"}, {"soyVisita", true}}),
                                      equipoJson("reservado", "Legales",
                                                 {{"chatId", "g-legal"}, {"visibilidad", "reservado"}})})}});
    }
    // The load runs to its end and then the events it queued, so the views have caught up before a
    // test looks at them.
    void recargarEquipos() {
        runTask(controller->_cargarEquipos());
        QApplication::processEvents();
    }
    // Gives null when the controller doesn't know the team. Each detail gets a MemoriaDeEquipos of
    // its own, so nothing one remembers reaches the next, and the window owns it unless the test
    // deletes it.
    EquipoDetalle* detalle(const char* id) {
        const Equipo* e = controller->equipos().porId(QString::fromLatin1(id));
        if (!e) return nullptr;
        auto* d = new EquipoDetalle(*e, *controller, std::make_shared<MemoriaDeEquipos>(), ventana.get());
        d->show();
        return d;
    }
    // The shown one of that key (a closed page lingers until the loop deletes it).
    template <typename T = QWidget>
    T* en(QWidget* raiz, const QString& clave) const {
        if (!raiz) return nullptr;
        const QList<T*> todos = raiz->findChildren<T*>(clave);
        for (T* w : todos)
            if (w->isVisible()) return w;
        // Falls back to a hidden match, so a non-null result proves that the widget exists, not
        // that it is on screen. Tests rely on this for views they never show, and an expected null
        // means that no widget of that name is left.
        return todos.isEmpty() ? nullptr : todos.front();
    }
    // The stricter question, for pages: one that was closed but not yet deleted is still found by
    // en, and must not count as open.
    bool visible(QWidget* raiz, const QString& clave) const {
        QWidget* w = en(raiz, clave);
        return w && w->isVisible();
    }

    ManualClock clock;
    SeccionesFalsas secciones;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> controller;
    std::unique_ptr<QWidget> ventana;
};

TEST_F(Equipos, CadaEquipoOfreceLoQueCorrespondeYDiceSiNoSePuedeVisitar) {
    // The rules behind the rows: the visit button needs visits allowed and a team that isn't mine,
    // visited or reserved. A current visitor keeps the way into the group even with visits off,
    // and isn't told that they are off. Reserved replaces the visit button with a notice, whereas
    // asking for a task follows pedidos alone there, so "reservado" appears with it and without
    // it.
    struct Caso {
        const char* equipo;
        bool visitas;
        bool pedidos;
        std::vector<const char*> presentes;
        std::vector<const char*> ausentes;
    } const casos[] = {
        {"mio",
         true,
         true,
         {"equipo-abrir-grupo", "equipo-pedir-tarea", "equipo-tareas-mio"},
         {"equipo-entrar-de-visita", "equipo-sin-visitas", "equipo-reservado-aviso"}},
        {"abierto",
         true,
         true,
         {"equipo-entrar-de-visita", "equipo-pedir-tarea"},
         {"equipo-abrir-grupo", "equipo-sin-visitas"}},
        {"abierto", false, false, {"equipo-sin-visitas"}, {"equipo-entrar-de-visita", "equipo-pedir-tarea"}},
        {"visitado", false, false, {"equipo-abrir-grupo-visita"}, {"equipo-entrar-de-visita", "equipo-sin-visitas"}},
        {"reservado", true, true, {"equipo-reservado-aviso", "equipo-pedir-tarea"}, {"equipo-entrar-de-visita"}},
        {"reservado", true, false, {"equipo-reservado-aviso"}, {"equipo-entrar-de-visita", "equipo-pedir-tarea"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.equipo) + (c.visitas ? " con visitas" : "") + (c.pedidos ? " con pedidos" : ""));
        organizar(c.visitas, c.pedidos);
        recargarEquipos();
        EquipoDetalle* d = detalle(c.equipo);
        ASSERT_TRUE(d);
        for (const char* clave : c.presentes) EXPECT_TRUE(en(d, QString::fromLatin1(clave))) << clave;
        for (const char* clave : c.ausentes) EXPECT_FALSE(en(d, QString::fromLatin1(clave))) << clave;
        // Deleted here instead of being left to the window, where it would live on through the
        // reloads of the following rows.
        delete d;
    }
}

TEST_F(Equipos, UnaVisitaAbreElGrupoYUnRechazoLoDiceEnUnAviso) {
    EquipoPagina pagina(QStringLiteral("abierto"), *controller, ventana.get());
    pagina.show();
    QSignalSpy abiertos(&pagina, &VistaDeEquipos::onOpenChat);
    // Looks the button up at each use: the page builds its detail again after a visit, and a
    // stored pointer would be left dangling.
    const auto boton = [&] { return en<QAbstractButton>(&pagina, QStringLiteral("equipo-entrar-de-visita")); };
    // Scripts the next "visitar" request. With true the answer is held until terminar(), which
    // gives the test time to look at the page while the visit is under way.
    auto puerta = secciones.guion.siguiente("visitar", true);
    ASSERT_TRUE(boton());
    boton()->click();
    // The button is disabled as soon as it is tapped, and click() on a disabled button does
    // nothing. That is what keeps the count of "visitar" at 1 below.
    EXPECT_FALSE(boton()->isEnabled());
    boton()->click();  // a second tap while entering does nothing
    puerta->terminar();
    // The visit reloads the teams (the detail is built again meanwhile) and opens the group.
    ASSERT_TRUE(waitUntil([&] { return abiertos.count() == 1; }, 3000));
    // The chat opened is not the "g-infra" that organizar wrote for this team.
    EXPECT_EQ(abiertos.at(0).at(0).toString(), QStringLiteral("chat-abierto"));
    EXPECT_EQ(secciones.guion.veces("visitar"), 1);
    // The detail still offers the visit after the reload, now enabled; the refusals below tap it
    // again.
    EXPECT_TRUE(boton()->isEnabled());

    struct Caso {
        int estado;
        const char* texto;
    } const casos[] = {{403, "Este equipo no recibe visitas."}, {409, "Ya sos parte de este equipo."}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        // Not held this time: the request is refused with the given status, and the notice's text
        // depends on that status.
        secciones.guion.siguiente("visitar", false, c.estado);
        boton()->click();
        ASSERT_TRUE(waitUntil([&] { return Toaster::enPantalla() != nullptr; }, 3000));
        EXPECT_EQ(Toaster::enPantalla()->texto(), QString::fromUtf8(c.texto));
        // Still the one opening from the visit that went well: a refusal opens no chat.
        EXPECT_EQ(abiertos.count(), 1);
        // The toast must be gone before the next row. Otherwise the next wait would be satisfied
        // at once by the old toast, and its text would be compared with the new message.
        Toaster::ocultar();
        ASSERT_TRUE(waitUntil([&] { return Toaster::enPantalla() == nullptr; }, 3000));
    }
}

TEST_F(Equipos, LosIntegrantesVenSusDosPestanasDeTareas) {
    EquipoDetalle* d = detalle("mio");
    auto* abiertas = en<QAbstractButton>(d, QStringLiteral("equipo-pestana-abiertas"));
    auto* pedidas = en<QAbstractButton>(d, QStringLiteral("equipo-pestana-pedidas"));
    ASSERT_TRUE(abiertas && pedidas);
    EXPECT_TRUE(abiertas->isChecked());
    EXPECT_EQ(pedidas->text(), QStringLiteral("Pedidas a otros · 0"));
    // The block asked for the requested tasks once when it was made.
    ASSERT_TRUE(waitUntil([&] { return secciones.guion.veces("pedidas") == 1; }, 2000));
    pedidas->click();
    ASSERT_TRUE(waitUntil([&] { return en(d, QStringLiteral("equipo-pedidas-vacio")) != nullptr; }, 2000));
    // The tab is found again by name because the block may have been rebuilt when the tasks
    // arrived; the choice has to survive that.
    EXPECT_TRUE(en<QAbstractButton>(d, QStringLiteral("equipo-pestana-pedidas"))->isChecked());
    // A team without a group shows no task block.
    organizar(true, true);
    // Position 0 is "mio". The chat id is optional, and clearing it leaves me a member of a team
    // without a group, which drops both the task block and the button to open the group.
    secciones.estadoDeEquipos.equipos[0].chatId.reset();
    recargarEquipos();
    // A second detail beside the first, which the window still holds; the lookups start from this
    // one so as not to find the other's widgets.
    EquipoDetalle* sinGrupo = detalle("mio");
    EXPECT_FALSE(en(sinGrupo, QStringLiteral("equipo-tareas-mio")));
    EXPECT_FALSE(en(sinGrupo, QStringLiteral("equipo-abrir-grupo")));
}

TEST_F(Equipos, ElInicioAbreLaPaginaDeCadaEquipoYPideSusTareasCadaVez) {
    auto* inicio = new EquipoInicio(*controller, nullptr, ventana.get());
    inicio->resize(420, 800);
    inicio->show();
    QApplication::processEvents();
    // "mio" has me as a member, so the home shows my status and not the text for someone without a
    // team.
    EXPECT_TRUE(en(inicio, QStringLiteral("equipo-mi-estado")));
    EXPECT_FALSE(en(inicio, QStringLiteral("equipo-sin-equipo-propio")));
    ASSERT_TRUE(en(inicio, QStringLiteral("equipo-tarjeta-abierto")));
    // Two rounds on the same team. The request count must equal the round, 1 and then 2, so tasks
    // from the first opening are not taken as good for the second.
    for (int vez = 1; vez <= 2; ++vez) {
        en<QAbstractButton>(inicio, QStringLiteral("equipo-tarjeta-abierto"))->click();
        QWidget* pagina = nullptr;
        // Waits for a visible page, not just an existing one: in the second round the page closed
        // in the first may still be waiting to be deleted. The search starts at the window, not at
        // the home.
        ASSERT_TRUE(waitUntil([&] { return visible(ventana.get(), QStringLiteral("equipo-pagina-abierto")); }, 2000));
        pagina = en(ventana.get(), QStringLiteral("equipo-pagina-abierto"));
        EXPECT_EQ(en<QLabel>(pagina, QStringLiteral("equipo-pagina-titulo"))->text(), QStringLiteral("Infra"));
        EXPECT_EQ(secciones.guion.veces("tareasDeEquipo"), vez);
        en<QAbstractButton>(pagina, QStringLiteral("equipo-pagina-volver"))->click();
        ASSERT_TRUE(waitUntil([&] { return !visible(ventana.get(), QStringLiteral("equipo-pagina-abierto")); }, 2000));
    }
}

TEST_F(Equipos, UnaPaginaDeUnEquipoQueSeFueLoDiceYSinEquipoPropioSeVenLosDeLaOrganizacion) {
    // The page is given an id, not a team, so it can outlive the team: on a reload it looks the id
    // up again and, finding none, says so.
    EquipoPagina pagina(QStringLiteral("abierto"), *controller, ventana.get());
    EXPECT_TRUE(en(&pagina, QStringLiteral("equipo-detalle-abierto")));
    // Removes "abierto", the team of the open page. Then "mio" stops being mine, which leaves
    // three teams and none with me as a member.
    secciones.estadoDeEquipos.equipos.erase(secciones.estadoDeEquipos.equipos.begin() + 1);
    secciones.estadoDeEquipos.equipos[0].soyMiembro = false;
    recargarEquipos();
    EXPECT_TRUE(en(&pagina, QStringLiteral("equipo-ya-no-esta")));
    // With the team gone there is no name to show, so the title falls back to the generic word.
    EXPECT_EQ(en<QLabel>(&pagina, QStringLiteral("equipo-pagina-titulo"))->text(), QStringLiteral("Equipo"));

    EquipoInicio inicio(*controller, nullptr, ventana.get());
    EXPECT_TRUE(en(&inicio, QStringLiteral("equipo-sin-equipo-propio")));
    QStringList titulos;
    // Collects every section title in the home. Exactly one is expected: the section for my own
    // teams must be absent, not present and empty.
    for (const QLabel* l : inicio.findChildren<QLabel*>(QStringLiteral("equipo-seccion-titulo"))) titulos << l->text();
    EXPECT_EQ(titulos, QStringList{QStringLiteral("Equipos de la organización")});
}

TEST_F(Equipos, LaVistaAnchaEligeElPrimeroDeLosMiosUnaVezDespuesDelPrimerCuadro) {
    // Setting up the controller chooses no team, so the choice seen below can come only from the
    // view.
    ASSERT_FALSE(controller->equipoElegido().has_value());
    auto* vista = new EquipoEscritorio(*controller, nullptr, ventana.get());
    vista->resize(1000, 800);
    vista->show();
    // The choice is made after the view is shown, on a later turn of the event loop, so it has to
    // be waited for.
    ASSERT_TRUE(waitUntil([&] { return controller->equipoElegido() == QStringLiteral("mio"); }, 2000));
    QApplication::processEvents();
    // The automatic choice asks for the tasks exactly once, although choosing also makes the view
    // again.
    EXPECT_EQ(secciones.guion.veces("tareasDeEquipo"), 1);
    EXPECT_TRUE(en(vista, QStringLiteral("equipo-detalle-mio")));
    // The figures come from the fixture: four teams in organizar and two people in
    // secciones.gente.
    EXPECT_EQ(en<QLabel>(vista, QStringLiteral("equipo-escritorio-resumen"))->text(),
              QStringLiteral("4 equipos · 2 personas · 0 conectadas"));
    // A tap on a card chooses it, also the chosen one (which reloads its tasks).
    en<QAbstractButton>(vista, QStringLiteral("equipo-tarjeta-abierto"))->click();
    QApplication::processEvents();
    EXPECT_EQ(controller->equipoElegido(), QStringLiteral("abierto"));
    EXPECT_TRUE(en(vista, QStringLiteral("equipo-detalle-abierto")));
    en<QAbstractButton>(vista, QStringLiteral("equipo-tarjeta-abierto"))->click();
    // One request for the automatic choice, one for choosing "abierto" and one for tapping it
    // again while chosen: 3.
    EXPECT_EQ(secciones.guion.veces("tareasDeEquipo"), 3);
}

// The wide view is made again on every change of the teams; the control that held the focus
// keeps it in the new view (it fell on the window, ringed whole, after "Pedir tarea").
TEST_F(Equipos, LaVistaAnchaHechaDeNuevoDejaElFocoDondeEstaba) {
    auto* vista = new EquipoEscritorio(*controller, nullptr, ventana.get());
    vista->resize(1000, 800);
    vista->show();
    // focusWidget() is null while the application has no active window, so without this the focus
    // checks would say nothing about the view.
    QApplication::setActiveWindow(ventana.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    // The automatic first choice also makes the view again. It has to be over before a control
    // takes the focus, so that the reload below is the change under test.
    ASSERT_TRUE(waitUntil([&] { return controller->equipoElegido() == QStringLiteral("mio"); }, 2000));
    QApplication::processEvents();
    // One control from the chosen team's detail and one from the list of cards: the focus must be
    // restored on both sides of the view.
    for (const char* nombre : {"equipo-pedir-tarea", "equipo-tarjeta-abierto"}) {
        SCOPED_TRACE(nombre);
        QWidget* antes = en(vista, QString::fromLatin1(nombre));
        ASSERT_NE(antes, nullptr);
        antes->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), antes);
        recargarEquipos();
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        // Makes sure the view really was rebuilt; if the old control had simply stayed, keeping
        // the focus would prove nothing. After the reload, antes is compared as an address and not
        // dereferenced, since its widget may be gone.
        EXPECT_NE(foco, antes);
        EXPECT_EQ(foco->objectName(), QString::fromLatin1(nombre));
        EXPECT_TRUE(foco->isVisible());
        EXPECT_TRUE(vista->isAncestorOf(foco));
    }
}

TEST_F(Equipos, UnaTarjetaPintaSusPiezasSinPisarseYCadaAvatarDiceDeQuienEs) {
    // A reserved team of mine (both pills) with eight people: five avatars and "+3"; the
    // responsible one, first, has a photo.
    secciones.gente = {persona("yo", true)};
    Json miembros = Json::array({{{"userId", "yo"}, {"rol", "integrante"}}});
    for (int i = 0; i < 7; ++i) {
        const std::string id = "p" + std::to_string(i);
        Json p{{"userId", id},
               {"name", "Persona " + std::to_string(i)},
               {"availability", {{"id", "busy"}, {"name", "Ocupado"}, {"color", "#E53935"}}}};
        // The first of the seven is both the one with a photo and the responsible one. "yo" comes
        // before it in the JSON, yet the card must give it avatar 0, so the avatars don't follow
        // the order of the data.
        if (i == 0) p["avatarUrl"] = "/media/p0.png";
        secciones.gente.push_back(AvailabilityPerson::fromJson(p));
        miembros.push_back({{"userId", id}, {"rol", i == 0 ? "responsable" : "integrante"}});
    }
    secciones.estadoDeEquipos = EquiposEstado::fromJson(
        {{"habilitado", true},
         {"equipos", Json::array({equipoJson("r", "Un equipo de nombre bastante largo para la tarjeta",
                                             {{"soyMiembro", true},
                                              {"chatId", "g-r"},
                                              {"visibilidad", "reservado"},
                                              {"tareasAbiertas", 1},
                                              {"miembros", miembros}})})}});
    // The people changed as well as the teams, and recargarEquipos loads the teams alone.
    runTask(controller->refresh());
    recargarEquipos();
    const Equipo* equipo = controller->equipos().porId(QStringLiteral("r"));
    ASSERT_TRUE(equipo);
    // The same card at two widths. At the narrow one the long name has to give way, because both
    // pills must still fit beside it without overlapping.
    for (const int ancho : {388, 308}) {
        SCOPED_TRACE(ancho);
        _TarjetaEquipo tarjeta(*equipo, *controller, false, ventana.get());
        // Most of the card is painted rather than made of child widgets, so its rectangles are
        // taken from the layout calculation for that width.
        const _TarjetaEquipo::Disposicion d = tarjeta.disposicion(ancho);
        tarjeta.setGeometry(0, 0, ancho, tarjeta.sizeHint().height());
        tarjeta.show();
        // The height the layout needs must match the one sizeHint() gave the card, or the last
        // line would be cut or leave a gap.
        EXPECT_EQ(d.alto, tarjeta.height());
        const QRect caja(0, 0, ancho, d.alto);
        ASSERT_EQ(d.pastillas.size(), 2u);
        ASSERT_EQ(d.avatares.size(), 5u);
        EXPECT_EQ(tarjeta.contenido().mas, QStringLiteral("+3"));
        // Twelve rectangles in all: the square, the name and two pills, then five avatars, then
        // the "+3", the count and the information line.
        std::vector<QRect> enOrden{d.cuadrado, d.nombre, d.pastillas[0], d.pastillas[1]};
        enOrden.insert(enOrden.end(), d.avatares.begin(), d.avatares.end());
        enOrden.insert(enOrden.end(), {d.mas, d.conteo, d.informacion});
        for (size_t i = 0; i < enOrden.size(); ++i) {
            EXPECT_FALSE(enOrden[i].isEmpty()) << i;
            EXPECT_TRUE(caja.contains(enOrden[i])) << i;
            // Comparing with the earlier ones alone covers every pair once, 66 for twelve
            // rectangles.
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(enOrden[i].intersects(enOrden[j])) << i << " " << j;
        }
        // Line by line, left to right.
        EXPECT_LT(d.nombre.right(), d.pastillas[0].left());
        EXPECT_LT(d.cuadrado.bottom(), d.avatares[0].top());
        EXPECT_LT(d.avatares[4].right(), d.mas.left());
        EXPECT_LT(d.mas.right(), d.conteo.left());
        EXPECT_LT(d.conteo.bottom(), d.informacion.top());
        // Only the photo is a widget, where its avatar goes.
        const QList<UserAvatar*> fotos = tarjeta.findChildren<UserAvatar*>();
        ASSERT_EQ(fotos.size(), 1);
        // The photo's widget must sit exactly on the rectangle the layout keeps for avatar 0, or
        // it would cover its neighbours.
        EXPECT_EQ(fotos.front()->geometry(), d.avatares[0]);
        // Just the end of the address is compared, so a base placed before the path is accepted.
        EXPECT_EQ(fotos.front()->datos().imageUrl.value_or(QString()).endsWith(QStringLiteral("/media/p0.png")), true);
        // The pointer over an avatar: whose it is and what the others see.
        for (const auto& [indice, quien] : {std::pair{0, "Persona 0"}, std::pair{2, "Persona 2"}}) {
            // Sent straight to the card, without waiting for the hover delay or moving a real
            // pointer. The local position decides which avatar is meant; the global one is where
            // the tip appears.
            QHelpEvent ayuda(QEvent::ToolTip, d.avatares[indice].center(),
                             tarjeta.mapToGlobal(d.avatares[indice].center()));
            QApplication::sendEvent(&tarjeta, &ayuda);
            EXPECT_EQ(QToolTip::text(), QString::fromUtf8(quien) + QStringLiteral(" · Ocupado"));
        }
    }
}

TEST_F(Equipos, LaFilaDeUnIntegranteEsUnSoloBotonQueDiceQuienEsYAbreSuPersona) {
    EquipoDetalle* d = detalle("mio");
    ASSERT_TRUE(d);
    // Gives the detail a known size and lets its layout run, since the rows are measured and
    // painted below.
    d->resize(700, 900);
    QApplication::processEvents();
    QStringList abiertas;
    // Collects the ids in the order they are opened. The final comparison therefore also proves
    // that a click on a row opens one person, and the right one.
    QObject::connect(d, &EquipoDetalle::onOpenPerson, d,
                     [&abiertas](const AvailabilityPerson& p) { abiertas << p.userId; });
    struct Caso {
        const char* clave;
        const char* rotulo;
        const char* ayuda;  // over the avatar
    } const casos[] = {
        {"equipo-integrante-ana", "ana, Responsable", "ana · Ocupado"},
        {"equipo-integrante-yo", "yo, Integrante · Vos", "yo · Ocupado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave);
        auto* fila = en<QAbstractButton>(d, QString::fromLatin1(c.clave));
        ASSERT_TRUE(fila);
        EXPECT_EQ(fila->accessibleName(), QString::fromUtf8(c.rotulo));
        // Painted in one: no widget inside (no member here has a photo).
        EXPECT_TRUE(fila->findChildren<QWidget*>().isEmpty());
        // The avatar's 44 px plus 8 px above and 8 px below: 60 at least.
        EXPECT_GE(fila->height(), 44 + 16);
        // The avatar's centre: it starts at x 4 and y 8 and is 44 px wide, which gives the point
        // (26, 30).
        const QPoint avatar(4 + 22, 8 + 22);
        QHelpEvent ayuda(QEvent::ToolTip, avatar, fila->mapToGlobal(avatar));
        QApplication::sendEvent(fila, &ayuda);
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.ayuda));
        // The availability is painted at the row's end, in its last third before the chevron.
        const QImage foto = fila->grab().toImage();
        // Takes the background from the row's second line of pixels, where the last third begins,
        // as the reference for what counts as painted.
        const QRgb fondo = foto.pixel(foto.width() * 2 / 3, 1);
        int tinta = 0;
        for (int y = 0; y < foto.height(); ++y)
            for (int x = foto.width() * 2 / 3; x < foto.width() - 40; ++x) tinta += foto.pixel(x, y) != fondo;
        // Counts the pixels that differ from the background in the last third, leaving out the
        // final 40 columns: in a row 600 wide, columns 400 to 559. Asking for more than 20 keeps a
        // few stray pixels from passing as the availability text.
        EXPECT_GT(tinta, 20);
        fila->click();
    }
    EXPECT_EQ(abiertas, (QStringList{QStringLiteral("ana"), QStringLiteral("yo")}));
}

TEST_F(Equipos, UnaListaLargaHaceSoloLasTarjetasCercaDeLaVistaYLlegaHastaLaUltima) {
    Json equipos = Json::array();
    // Sixty teams with ids from e0 to e59. The first two are mine, so the list has two sections,
    // and those whose number is a multiple of 3 have no open tasks.
    for (int i = 0; i < 60; ++i) {
        const std::string id = "e" + std::to_string(i);
        // Some with the info line and some without: cards of two heights.
        equipos.push_back(equipoJson(id.c_str(), ("Equipo " + std::to_string(i)).c_str(),
                                     {{"chatId", "g-" + id}, {"tareasAbiertas", i % 3}, {"soyMiembro", i < 2}}));
    }
    secciones.estadoDeEquipos = EquiposEstado::fromJson(
        {{"habilitado", true}, {"organizacion", {{"permitirVisitas", true}}}, {"equipos", equipos}});
    recargarEquipos();
    // Chosen beforehand, so the view doesn't make its automatic first choice and rebuild itself
    // while the list is being checked.
    controller->setEquipoElegido(QStringLiteral("e0"));
    auto* vista = new EquipoEscritorio(*controller, nullptr, ventana.get());
    vista->resize(1000, 800);
    vista->show();
    QApplication::processEvents();
    auto* lista = en<QScrollArea>(vista, QStringLiteral("equipo-escritorio-lista"));
    ASSERT_TRUE(lista);
    // Gathers the cards that exist and are visible, sorted from top to bottom, because
    // findChildren() follows the object tree and not the position on screen; revisar needs them in
    // order.
    const auto tarjetas = [&] {
        std::vector<QAbstractButton*> r;
        for (QAbstractButton* b : lista->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(QStringLiteral("equipo-tarjeta-")) && b->isVisible()) r.push_back(b);
        std::sort(r.begin(), r.end(), [&](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(lista, QPoint()).y() < b->mapTo(lista, QPoint()).y();
        });
        return r;
    };
    // Captures by reference, so after lista is pointed at the rebuilt list below, the same check
    // runs on the new one.
    const auto revisar = [&](const char* cuando) {
        SCOPED_TRACE(cuando);
        const std::vector<QAbstractButton*> hechas = tarjetas();
        // Well under the sixty teams: cards far from the view must not be made.
        EXPECT_LT(hechas.size(), 40u);
        // The view is covered: in a section no gap wider than the space between two cards,
        // and no overlap.
        const QRect enVista = lista->viewport()->rect();
        // The first free line below the previous card, in viewport coordinates; a negative value
        // means no card yet, or one that ended above the view.
        int cubierto = -1;
        const QWidget* seccion = nullptr;
        for (QAbstractButton* b : hechas) {
            // Relative to the viewport, so a card kept just above the visible part has a negative
            // top.
            const QRect caja(b->mapTo(lista->viewport(), QPoint()), b->size());
            EXPECT_GT(caja.height(), 40) << b->objectName().toStdString();
            // Inside the list's width, with its side margins.
            EXPECT_GE(caja.left(), 16) << b->objectName().toStdString();
            // In a viewport 400 wide, whose last column is 399, the card may reach column 384.
            EXPECT_LE(caja.right(), enVista.right() - 15) << b->objectName().toStdString();
            if (cubierto >= 0) {
                EXPECT_GE(caja.top(), cubierto) << b->objectName().toStdString();
            }
            // The gap is measured between cards of the same parent alone, since a change of
            // section brings a title in between, and just where the gap falls inside the view.
            if (b->parentWidget() == seccion && cubierto >= enVista.top() && caja.top() < enVista.bottom()) {
                // A card whose last line is 99 leaves cubierto at 100; the next may start at 112
                // at the latest.
                EXPECT_LE(caja.top() - cubierto, 12) << b->objectName().toStdString();
            }
            // bottom() is the last line inside the card, so the next free one is one further down.
            cubierto = caja.bottom() + 1;
            seccion = b->parentWidget();
        }
        // Short of the end of the scroll, the cards made must reach the bottom of the view, or a
        // blank would show. At the very end the list's lower margin may remain below the last
        // card.
        if (lista->verticalScrollBar()->value() < lista->verticalScrollBar()->maximum()) {
            EXPECT_GE(cubierto, enVista.bottom()) << "the last card made ends inside the view";
        }
    };
    revisar("al abrir");
    EXPECT_TRUE(en(vista, QStringLiteral("equipo-tarjeta-e0")));
    EXPECT_FALSE(en(vista, QStringLiteral("equipo-tarjeta-e59")));
    // Jumps to the end in one step, so the last cards must be made without passing through those
    // in between.
    lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_TRUE(en(vista, QStringLiteral("equipo-tarjeta-e59")));
    // A hidden card would still be found, so this proves that the first card was removed once it
    // was far from the view, not just hidden.
    EXPECT_FALSE(en(vista, QStringLiteral("equipo-tarjeta-e0")));
    en<QAbstractButton>(vista, QStringLiteral("equipo-tarjeta-e59"))->click();
    QApplication::processEvents();
    EXPECT_EQ(controller->equipoElegido(), QStringLiteral("e59"));
    // The chosen team's list is made again where it was.
    lista = en<QScrollArea>(vista, QStringLiteral("equipo-escritorio-lista"));
    ASSERT_TRUE(lista);
    // The scroll position has to be carried over to the new list. If it fell back to the top, the
    // card just tapped would vanish from under the pointer.
    EXPECT_EQ(lista->verticalScrollBar()->value(), lista->verticalScrollBar()->maximum());
    revisar("después de elegir el último");
}

}  // namespace
}  // namespace tolvan::test
