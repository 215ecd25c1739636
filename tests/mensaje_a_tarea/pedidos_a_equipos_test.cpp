// Asking another team for a task: which teams are offered and with whom, which team a request
// comes from, the quoted message, and the flows over a workspace controller with a fake server
// and a sections controller with fake sources: no destinations, a message asked of its own
// group's team (made a task there, or sent as a request once it is a task), a team page's
// request and its reloads, and a tap on a task created from a message.

#include "controller_fixture.h"
#include "secciones_fakes.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/pedidos_a_equipos.h"

#include <QAbstractButton>
#include <QPushButton>

namespace tolvan::test {
namespace {

// Runs the request rules first as plain functions over a hand-built teams JSON, then as whole
// flows in a window. The same JSON, parsed by EquiposEstado::fromJson, feeds both, so the letters
// A to D mean the same teams throughout. In the flow tests a call returns an unfinished task, the
// test works the sheet that appears, and runTask then carries the flow to its end. What happened
// is read from three records: fuentes.pedidos for requests to a team, servidor->tareasPedidas for
// tasks made in a chat, and tablerosVistos for boards opened, with the toast as what the user is
// told.
AvailabilityPerson gente(const char* id, const char* nombre) {
    AvailabilityPerson p;
    p.userId = QString::fromLatin1(id);
    p.name = QString::fromUtf8(nombre);
    return p;
}

// A (mine, with its group), B (another, with its group), C (another, reserved, no group) and
// D (another, neither).
Json cuatroEquipos(bool permitirPedidos) {
    // Starting from Json::array() keeps the value a list whatever is appended, so each braced pair
    // of fields is added as one object. With {"u-yo", "u-ana"} the result is two objects, each
    // with its userId and the role "miembro".
    const auto miembros = [](std::initializer_list<const char*> ids) {
        Json r = Json::array();
        for (const char* id : ids) r.push_back({{"userId", id}, {"rol", "miembro"}});
        return r;
    };
    // Gaps in the data are part of the cases: B, C and D carry no color and no soyMiembro, C and D
    // no chatId, and B lists u-fantasma, whom laGente() does not have. Filling one of them in
    // changes what the tests below check.
    return Json{
        {"habilitado", true},
        {"organizacion", {{"nombre", "Org"}, {"permitirPedidos", permitirPedidos}}},
        {"equipos",
         {{{"id", "A"},
           {"nombre", "Alfa"},
           {"color", "#112233"},
           {"chatId", "g1"},
           {"soyMiembro", true},
           {"miembros", miembros({"u-yo", "u-ana"})}},
          {{"id", "B"}, {"nombre", "Beta"}, {"chatId", "g2"}, {"miembros", miembros({"u-beto", "u-fantasma"})}},
          {{"id", "C"}, {"nombre", "Gama"}, {"visibilidad", "reservado"}, {"miembros", miembros({"u-ana", "u-caro"})}},
          {{"id", "D"}, {"nombre", "Delta"}, {"miembros", miembros({"u-dani"})}}}}};
}

// Holds each member named in cuatroEquipos except u-fantasma, which is how B ends up with one
// selectable person out of two members.
std::vector<AvailabilityPerson> laGente() {
    return {gente("u-yo", "Yo"), gente("u-ana", "Ana"), gente("u-beto", "Beto"), gente("u-caro", "Caro"),
            gente("u-dani", "Dani")};
}

// Keeps the order of the destinations, so comparing its result checks the order in which teams are
// offered as well as which ones they are.
QStringList ids(const std::vector<EquipoDestino>& destinos) {
    QStringList r;
    for (const EquipoDestino& d : destinos) r << d.id;
    return r;
}

TEST(EquiposDestino, LosDelUsuarioPrimeroYLosOtrosSiLaOrganizacionLosDeja) {
    // D is in neither list: it has no group and is not reserved. With requests between teams off,
    // only A is left, because it is the user's own; B and C depend on the organization's
    // permission.
    const struct {
        bool permitirPedidos;
        QStringList esperados;
    } casos[] = {{true, {"A", "B", "C"}}, {false, {"A"}}};
    for (const auto& caso : casos) {
        const auto destinos = equiposDestino(EquiposEstado::fromJson(cuatroEquipos(caso.permitirPedidos)), laGente());
        EXPECT_EQ(ids(destinos), caso.esperados) << caso.permitirPedidos;
    }
    // The user's team first even when the server lists it later.
    Json alReves = cuatroEquipos(true);
    // The input order becomes B, A, C, D and the expected result stays A, B, C, so the user's team
    // is moved to the front while the others keep their relative order.
    std::swap(alReves["equipos"][0], alReves["equipos"][1]);
    EXPECT_EQ(ids(equiposDestino(EquiposEstado::fromJson(alReves), laGente())), (QStringList{"A", "B", "C"}));

    const auto destinos = equiposDestino(EquiposEstado::fromJson(cuatroEquipos(true)), laGente());
    ASSERT_EQ(destinos.size(), 3u);
    EXPECT_EQ(destinos[0].color, QStringLiteral("#112233"));
    // B has no color in the JSON, so this gray is the fallback a destination gets instead of an
    // empty color.
    EXPECT_EQ(destinos[1].color, QStringLiteral("#6E7584"));
    EXPECT_TRUE(destinos[0].soyMiembro);
    EXPECT_FALSE(destinos[1].soyMiembro);
    EXPECT_EQ(destinos[0].chatId, std::optional(QStringLiteral("g1")));
    // C is offered without a group, so code that uses a destination must cope with an absent
    // chatId.
    EXPECT_EQ(destinos[2].chatId, std::nullopt);
    // A member missing from the people list is nobody to choose.
    EXPECT_EQ(destinos[1].personas, (std::vector<PersonaDeEquipo>{{"u-beto", "Beto"}}));
    EXPECT_EQ(destinos[0].personas, (std::vector<PersonaDeEquipo>{{"u-yo", "Yo"}, {"u-ana", "Ana"}}));
}

TEST(EquipoDesdeElQuePido, ElDelGrupoElDelChatOElPrimeroMio) {
    Json dos = cuatroEquipos(true);
    // A second team of the user's, placed last. It separates "the team of this group" from "the
    // first of mine": chat g5 must give E, while a chat tied to no team must still give A.
    dos["equipos"].push_back({{"id", "E"}, {"nombre", "Épsilon"}, {"chatId", "g5"}, {"soyMiembro", true}});
    const EquiposEstado estado = EquiposEstado::fromJson(dos);
    // The group's own team wins even if the user is not in it, as g2 gives B. Next comes the team
    // a chat names, if it is in the list: "C" is found, whereas "Z" is not and falls back to A,
    // just like a chat with no team or no chat at all.
    const struct {
        const char* caso;
        std::optional<ChatParaTarea> chat;
        const char* esperado;  // nullptr: none
    } casos[] = {
        {"el grupo de un equipo ajeno", ChatParaTarea{"g2", {}, true, {}}, "B"},
        {"el grupo de uno mío", ChatParaTarea{"g5", {}, true, {}}, "E"},
        {"un chat de un equipo", ChatParaTarea{"x", {}, false, QStringLiteral("C")}, "C"},
        {"un chat de un equipo que no está", ChatParaTarea{"x", {}, false, QStringLiteral("Z")}, "A"},
        {"otro chat", ChatParaTarea{"x", {}, false, {}}, "A"},
        {"sin chat", std::nullopt, "A"},
    };
    for (const auto& caso : casos) {
        // The chat is passed as a pointer and null means there is none, so the optional is
        // unwrapped to the address of its value only when it has one.
        const auto r = equipoDesdeElQuePido(estado, caso.chat ? &*caso.chat : nullptr);
        ASSERT_TRUE(r) << caso.caso;
        EXPECT_EQ(r->id, QString::fromLatin1(caso.esperado)) << caso.caso;
    }
    const auto alfa = equipoDesdeElQuePido(estado, nullptr);
    EXPECT_EQ(alfa->nombre, QStringLiteral("Alfa"));
    EXPECT_EQ(alfa->color, QStringLiteral("#112233"));
    // Starts again from four teams, without E, and removes A at index 0. No team of the user's
    // remains to fall back on, so the result is empty and callers have to check it.
    Json sinMios = cuatroEquipos(true);
    sinMios["equipos"].erase(0);
    EXPECT_FALSE(equipoDesdeElQuePido(EquiposEstado::fromJson(sinMios), nullptr));
}

TEST(MensajeCitado, AutorTextoChatYHora) {
    // The user's own message is signed "Vos" whatever its sender says, so "Renata" is dropped in
    // the first case. Missing fields become empty strings, and the chat name comes from the
    // argument, not from the message.
    const struct {
        Json mensaje;
        const char* autor;
        const char* texto;
        const char* hora;
    } casos[] = {
        {Json{{"isMe", true}, {"sender", "Renata"}, {"text", "Hola"}, {"time", "10:30"}}, "Vos", "Hola", "10:30"},
        {Json{{"isMe", false}, {"sender", "Renata"}}, "Renata", "", ""},
        {Json::object(), "", "", ""},
    };
    for (const auto& caso : casos) {
        const MensajeCitado m = mensajeCitado(Message::fromMap(caso.mensaje), QStringLiteral("Ventas"));
        EXPECT_EQ(m.autor, QString::fromUtf8(caso.autor)) << caso.mensaje.dump();
        EXPECT_EQ(m.texto, QString::fromUtf8(caso.texto));
        EXPECT_EQ(m.hora, QString::fromUtf8(caso.hora));
        EXPECT_EQ(m.chat, QStringLiteral("Ventas"));
    }
}

// A workspace in group g1 (team A's) with the sections of four teams.
class PedidosAEquipos : public ControladorTest {
protected:
    // The order matters: the fake server is filled before loadFromBackend reads it, and the
    // sections' sources before _cargarEquipos does. g1 is opened because the flow from a message
    // is given no chat id, yet the tests expect g1 as the origin. The window has to be shown since
    // the search helpers accept only visible widgets, and children of a hidden window are not
    // visible.
    void SetUp() override {
        crear();
        servidor->me = {{"id", "u-yo"}, {"name", "Yo"}};
        const Json miembros = Json::array({{{"id", "u-yo"}, {"name", "Yo"}}, {{"id", "u-ana"}, {"name", "Ana"}}});
        servidor->chats = {
            Json{{"id", "g1"},
                 {"name", "Ventas"},
                 {"isGroup", true},
                 {"members", miembros},
                 {"messages", {msg("m1", 1000, {{"text", "Revisar precios"}, {"sender", "Ana"}})}}},
            Json{{"id", "g2"}, {"name", "Beta"}, {"isGroup", true}, {"members", miembros}},
        };
        servidor->mensajes[QStringLiteral("g1")] = servidor->chats[0]["messages"].get<JsonList>();
        runTask(c->loadFromBackend());
        c->openChat(QStringLiteral("g1"));
        fuentes.gente = laGente();
        fuentes.estadoDeEquipos = EquiposEstado::fromJson(cuatroEquipos(true));
        secciones = std::make_unique<MobileWorkspaceController>(&fuentes, enlace, &miTablero, clock);
        runTask(secciones->_cargarEquipos());
        runTask(secciones->refresh());
        ventana.resize(1200, 900);
        ventana.show();
    }
    // The toast is reached through static calls, so it is hidden here to keep it from showing up
    // in the next test's checks. Layers are closed from the top down, with events processed after
    // each, until none is left; only then are the controllers disposed.
    void TearDown() override {
        Toaster::ocultar();
        while (CapaModal* capa = CapaModal::arriba(&ventana)) {
            capa->cerrar();
            QCoreApplication::processEvents();
        }
        if (secciones) secciones->dispose();
        if (c) c->dispose();
    }
    // The id of a message the chat holds.
    QString mensaje(const char* id) {
        // An EXPECT rather than an ASSERT, because GoogleTest's fatal assertions can be used only
        // in functions that return void. The id is returned even when the check fails.
        EXPECT_NE(mensajeDelChat(*c, QStringLiteral("g1"), QString::fromLatin1(id)), nullptr) << id;
        return QString::fromLatin1(id);
    }
    MensajeAHitoSheet* hojaAbierta() {
        MensajeAHitoSheet* h = nullptr;
        // The sheet may not be on screen yet when the flow's call returns, so it is polled for.
        // Hidden sheets are skipped, which matters in tests that open one per loop pass. The
        // result is null if none shows up before the wait ends.
        waitUntil([&] {
            for (MensajeAHitoSheet* x : ventana.findChildren<MensajeAHitoSheet*>())
                if (x->isVisible()) h = x;
            return h != nullptr;
        });
        return h;
    }
    QAbstractButton* boton(QWidget* raiz, const QString& clave) {
        QAbstractButton* w = nullptr;
        // Searches by object name among all descendants and waits, since some controls appear only
        // after an earlier click. It returns null if no visible match turns up in time.
        waitUntil([&] {
            for (auto* x : raiz->findChildren<QAbstractButton*>(clave))
                if (x->isVisible()) w = x;
            return w != nullptr;
        });
        return w;
    }
    static const ToastView* toast() { return Toaster::enPantalla(); }

    // Members are destroyed in reverse order, so secciones, which holds pointers to fuentes and
    // miTablero, goes before them. Keep it declared after the fakes.
    SeccionesFalsas fuentes;
    MiTableroFalso miTablero;
    EnlaceFalso enlace;
    std::unique_ptr<MobileWorkspaceController> secciones;
    QWidget ventana;
    QStringList tablerosVistos;
    // Stands in for navigation: it only notes the group id, so a test can tell which board would
    // have opened and how many times.
    VerTableroDeGrupo ver = [this](const QString& id) { tablerosVistos << id; };
};

TEST_F(PedidosAEquipos, SinDestinosAvisaYNoAbreLaHoja) {
    // Removing A leaves only other teams' entries, and with requests off none of those is a
    // destination.
    Json soloAjenos = cuatroEquipos(false);
    soloAjenos["equipos"].erase(0);
    fuentes.estadoDeEquipos = EquiposEstado::fromJson(soloAjenos);
    // SetUp has already loaded four teams into the controller, so changing the source has no
    // effect until it is loaded again.
    runTask(secciones->_cargarEquipos());
    // This flow can be run straight to its end because no sheet opens to wait for the user.
    runTask(crearTareaDesdeMensaje(&ventana, *c, *secciones, mensaje("m1"), ver));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->texto(), QStringLiteral("No hay equipos para pedirles tareas"));
    EXPECT_EQ(toast()->opciones().descripcion,
              QStringLiteral("Los pedidos entre equipos están apagados en tu organización."));
    EXPECT_TRUE(toast()->opciones().error);
    EXPECT_EQ(CapaModal::arriba(&ventana), nullptr);
}

TEST_F(PedidosAEquipos, DesdeUnMensajeAOtroEquipoVaComoPedido) {
    // The task is kept and not run to its end yet: it finishes only after the sheet does, and the
    // sheet is worked by the lines below.
    auto flujo = crearTareaDesdeMensaje(&ventana, *c, *secciones, mensaje("m1"), ver);
    MensajeAHitoSheet* h = hojaAbierta();
    ASSERT_NE(h, nullptr);
    const ParametrosDeMensajeAHito& hoja = h->estado().hoja();
    EXPECT_EQ(hoja.tituloDeHoja, QStringLiteral("Crear tarea"));
    ASSERT_TRUE(hoja.paraEquipo);
    EXPECT_EQ(ids(hoja.paraEquipo->destinos), (QStringList{"A", "B", "C"}));
    ASSERT_TRUE(hoja.paraEquipo->citado);
    EXPECT_EQ(hoja.paraEquipo->citado->autor, QStringLiteral("Ana"));
    EXPECT_EQ(hoja.paraEquipo->citado->chat, QStringLiteral("Ventas"));
    EXPECT_EQ(hoja.paraEquipo->equipoDeOrigen->id, QStringLiteral("A"));
    // The first team whose group is not this chat comes chosen.
    ASSERT_TRUE(h->estado()._equipo);
    EXPECT_EQ(h->estado()._equipo->id, QStringLiteral("B"));
    EXPECT_EQ(h->estado()._titulo, QStringLiteral("Revisar precios"));

    // The order follows the form: choosing "a person" brings up the selector, and unfolding the
    // selector brings up its people.
    boton(h, QStringLiteral("tarea-para-persona"))->click();
    boton(h, QStringLiteral("tarea-persona-selector"))->click();
    boton(h, QStringLiteral("tarea-persona-u-beto"))->click();
    auto* crear = static_cast<QPushButton*>(boton(h, QStringLiteral("hito-crear")));
    ASSERT_NE(crear, nullptr);
    EXPECT_EQ(crear->text(), QStringLiteral("Crear tarea para Beto"));
    crear->click();
    runTask(std::move(flujo));

    // The request keeps its link to the message through the chat id and message id, g1 and m1, and
    // takes its title from the message text.
    ASSERT_EQ(fuentes.pedidos.size(), 1u);
    const auto& [equipo, pedido] = fuentes.pedidos[0];
    EXPECT_EQ(equipo, QStringLiteral("B"));
    EXPECT_EQ(pedido.title, QStringLiteral("Revisar precios"));
    EXPECT_EQ(pedido.assigneeId, std::optional(QStringLiteral("u-beto")));
    EXPECT_EQ(pedido.origenChatId, std::optional(QStringLiteral("g1")));
    EXPECT_EQ(pedido.origenMessageId, std::optional(QStringLiteral("m1")));
    EXPECT_EQ(pedido.copyPhoto, std::optional(true));
    EXPECT_EQ(pedido.notes, std::nullopt);
    // Asking another team must not also make the message a task in its own chat, which would show
    // here as a call to the workspace server.
    EXPECT_TRUE(servidor->tareasPedidas.empty());
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->texto(), QStringLiteral("Tarea creada"));
    EXPECT_EQ(toast()->opciones().descripcion, QStringLiteral("Ya está en el tablero de Beta"));
    // The user has Beta's group: its board is offered.
    ASSERT_EQ(toast()->opciones().accion, QStringLiteral("Ver tablero"));
    toast()->botonDeAccion()->click();
    EXPECT_EQ(tablerosVistos, QStringList{QStringLiteral("g2")});
}

TEST_F(PedidosAEquipos, SuPropioGrupoLoHaceTareaAllíSalvoQueYaLoSea) {
    // The order of the passes is essential: the first, with false, turns m1 into a task, and the
    // second depends on finding it that way. Both choose team A, so only the state of the message
    // decides the route.
    for (const bool yaEsTarea : {false, true}) {
        Toaster::ocultar();
        // The fakes outlive a pass, so their records are emptied; otherwise the counts of one and
        // zero below would include the previous pass.
        fuentes.pedidos.clear();
        servidor->tareasPedidas.clear();
        auto flujo = crearTareaDesdeMensaje(&ventana, *c, *secciones, mensaje("m1"), ver);
        MensajeAHitoSheet* h = hojaAbierta();
        ASSERT_NE(h, nullptr);
        boton(h, QStringLiteral("tarea-equipo-selector"))->click();
        boton(h, QStringLiteral("tarea-equipo-A"))->click();
        EXPECT_EQ(h->estado()._equipo->id, QStringLiteral("A"));
        h->_crear();
        runTask(std::move(flujo));
        if (!yaEsTarea) {
            ASSERT_EQ(servidor->tareasPedidas.size(), 1u);
            EXPECT_EQ(servidor->tareasPedidas[0].chatId, QStringLiteral("g1"));
            EXPECT_EQ(servidor->tareasPedidas[0].fromMessageId, std::optional(QStringLiteral("m1")));
            EXPECT_TRUE(fuentes.pedidos.empty());
            // Waits until the controller's own copy of the message counts as a task. Without this
            // the second pass could start too early and take the first route again.
            ASSERT_TRUE(waitUntil([&] { return mensajeYaEsTarea(*c, QStringLiteral("g1"), mensaje("m1")); }));
        } else {
            EXPECT_TRUE(servidor->tareasPedidas.empty());
            ASSERT_EQ(fuentes.pedidos.size(), 1u);
            EXPECT_EQ(fuentes.pedidos[0].first, QStringLiteral("A"));
        }
        ASSERT_NE(toast(), nullptr) << yaEsTarea;
        EXPECT_EQ(toast()->texto(), QStringLiteral("Tarea creada"));
        // The user is told the same thing on both routes, so the toast alone does not show which
        // one was taken.
        EXPECT_EQ(toast()->opciones().descripcion, QStringLiteral("Ya está en el tablero de Alfa"));
    }
}

TEST_F(PedidosAEquipos, DesdeLaPaginaDeUnEquipo) {
    const EquiposEstado estado = secciones->equipos();
    // Delta takes no requests (no group, not reserved): nothing opens.
    runTask(pedirTareaAEquipo(&ventana, *secciones, *estado.porId(QStringLiteral("D")), QStringLiteral("Yo"), ver));
    EXPECT_EQ(CapaModal::arriba(&ventana), nullptr);
    EXPECT_EQ(toast(), nullptr);

    // Only a request to the user's own team reloads that team's tasks. B gets no board button here
    // even though the user has group g2: this flow is not given the workspace controller, unlike
    // the one that starts from a message.
    const struct {
        const char* equipo;
        bool verTablero;
        QStringList recargas;  // the sections' calls after the request
    } casos[] = {
        {"B", false, {}},
        {"A", true, {"tareasDeEquipo A"}},
    };
    for (const auto& caso : casos) {
        Toaster::ocultar();
        fuentes.pedidos.clear();
        const Equipo equipo = *estado.porId(QString::fromLatin1(caso.equipo));
        auto flujo = pedirTareaAEquipo(&ventana, *secciones, equipo, QStringLiteral("Yo"), ver);
        MensajeAHitoSheet* h = hojaAbierta();
        ASSERT_NE(h, nullptr) << caso.equipo;
        EXPECT_EQ(h->estado().hoja().tituloDeHoja, QStringLiteral("Pedir tarea a ") + equipo.nombre);
        EXPECT_EQ(ids(h->estado().hoja().paraEquipo->destinos), QStringList{equipo.id});
        EXPECT_FALSE(h->estado().hoja().paraEquipo->citado);
        // A fixed team: its selector does not unfold.
        auto* selector = boton(h, QStringLiteral("tarea-equipo-selector"));
        ASSERT_NE(selector, nullptr);
        selector->click();
        EXPECT_FALSE(h->estado()._equiposAbiertos);
        // The form's state is written directly instead of typing. The spaces around the
        // description check that notes are trimmed before sending.
        h->estado()._titulo = QStringLiteral("Rotar claves");
        h->estado()._descripcion = QStringLiteral("  Antes del lunes  ");
        // Marks the end of the log before the request, so that loads made in SetUp or in the
        // previous pass are not counted as reloads.
        const qsizetype antes = fuentes.guion.log.size();
        h->_crear();
        runTask(std::move(flujo));
        ASSERT_EQ(fuentes.pedidos.size(), 1u) << caso.equipo;
        EXPECT_EQ(fuentes.pedidos[0].first, equipo.id);
        EXPECT_EQ(fuentes.pedidos[0].second.notes, std::optional(QStringLiteral("Antes del lunes")));
        // Nothing was quoted, so the request carries no origin chat.
        EXPECT_EQ(fuentes.pedidos[0].second.origenChatId, std::nullopt);
        QStringList despues;
        // Leaves out the request itself and the calls that begin with "equipos", keeping the rest.
        // For A that leaves "tareasDeEquipo A", which passes the filter because it starts with
        // "tareas"; for B nothing remains.
        for (qsizetype i = antes; i < fuentes.guion.log.size(); ++i)
            if (!fuentes.guion.log[i].startsWith(QLatin1String("pedirTarea")) &&
                !fuentes.guion.log[i].startsWith(QLatin1String("equipos")))
                despues << fuentes.guion.log[i];
        EXPECT_EQ(despues, caso.recargas) << caso.equipo;
        ASSERT_NE(toast(), nullptr) << caso.equipo;
        EXPECT_EQ(toast()->texto(), QStringLiteral("Tarea creada"));
        EXPECT_EQ(toast()->opciones().accion == QStringLiteral("Ver tablero"), caso.verTablero) << caso.equipo;
    }
}

TEST_F(PedidosAEquipos, UnaTareaCreadaAbreSuTableroOCuentaDondeEsta) {
    // What decides is whether the task's chatId is among the workspace's chats: g2 is, "infra" is
    // not. The team name only affects the wording, with "otro grupo" in its place when the task
    // has none.
    const struct {
        const char* caso;
        Json tarea;
        const char* tablero;  // nullptr: a toast instead
        const char* aviso;
    } casos[] = {
        {"en mis chats", Json{{"id", "t1"}, {"chatId", "g2"}, {"equipoNombre", "Beta"}}, "g2", ""},
        {"ajena con equipo", Json{{"id", "t2"}, {"chatId", "infra"}, {"equipoNombre", "Infra"}}, nullptr,
         "La tarea está en el tablero de Infra, y no estás en ese grupo."},
        {"ajena sin equipo", Json{{"id", "t3"}, {"chatId", "infra"}}, nullptr,
         "La tarea está en el tablero de otro grupo, y no estás en ese grupo."},
    };
    for (const auto& caso : casos) {
        Toaster::ocultar();
        tablerosVistos.clear();
        abrirTareaCreada(&ventana, ver, *c, TareaCreada::fromJson(caso.tarea));
        if (caso.tablero) {
            EXPECT_EQ(tablerosVistos, QStringList{QString::fromLatin1(caso.tablero)}) << caso.caso;
            EXPECT_EQ(toast(), nullptr) << caso.caso;
            continue;
        }
        EXPECT_TRUE(tablerosVistos.isEmpty()) << caso.caso;
        ASSERT_NE(toast(), nullptr) << caso.caso;
        EXPECT_EQ(toast()->texto(), QString::fromUtf8(caso.aviso)) << caso.caso;
        // Not being in the group is shown as information, not as an error, unlike the toast for
        // having no destinations.
        EXPECT_FALSE(toast()->opciones().error);
    }
    // Without a window that shows toasts nothing is shown, and nothing breaks.
    TareaCreada fuera = TareaCreada::fromJson(Json{{"id", "t4"}, {"chatId", "infra"}});
    abrirTareaCreada(nullptr, ver, *c, fuera);
    EXPECT_TRUE(tablerosVistos.isEmpty());
}

}  // namespace
}  // namespace tolvan::test
