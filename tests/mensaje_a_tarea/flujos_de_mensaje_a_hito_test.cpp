// The flows around the sheet over a controller with a fake server: the toasts of one creation
// (done, nothing created, what failed to be saved, a failure and its retry), a message that
// already is a task, and the sheet opened by each flow and the creation it leads to.

#include "controller_fixture.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace tolvan::test {
namespace {

// When both kinds are missing, one title covers them and gives no numbers. When one kind is
// missing, a single item has its own wording and more than one are counted in the title.
TEST(LoQueFalto, TitulosPorCuantasFotosYSubtareasFaltaron) {
    const struct {
        int fotos, subtareas;
        const char* titulo;  // nullptr: nothing shown
    } casos[] = {
        {0, 0, nullptr},
        {1, 2, "Faltaron fotos y subtareas"},
        {3, 1, "Faltaron fotos y subtareas"},
        {0, 1, "No se pudo guardar una subtarea"},
        {0, 4, "No se pudieron guardar 4 subtareas"},
        {1, 0, "No se pudo subir una foto"},
        {2, 0, "No se pudieron subir 2 fotos"},
    };
    for (const auto& c : casos) {
        const std::optional<QString> t = tituloDeLoQueFalto(c.fotos, c.subtareas);
        // The placeholder stands for no title on both sides, so that the first row compares like
        // the rest and a missing title is told apart from an empty one.
        EXPECT_EQ(t.value_or(QStringLiteral("(nada)")),
                  c.titulo ? QString::fromUtf8(c.titulo) : QStringLiteral("(nada)"))
            << c.fotos << "/" << c.subtareas;
    }
}

// Gives each test a controller loaded from the fake server and a visible window to open sheets and
// toasts on. The chats are two groups with the same members and a broadcast list, which is not a
// valid destination; g1 holds message m1 and b holds mb.
class FlujosDeHito : public ControladorTest {
protected:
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
            Json{{"id", "g2"}, {"name", "Compras"}, {"isGroup", true}, {"members", miembros}},
            Json{{"id", "b"},
                 {"name", "Difusión"},
                 {"isBroadcast", true},
                 {"messages", {msg("mb", 1000, {{"text", "Aviso a todos"}, {"isMe", true}})}}},
        };
        // The fake server keeps the messages by chat id apart from the chats, so they are copied
        // there before loading. Compras has none and gets no entry.
        for (const Json& chat : servidor->chats)
            if (chat.contains("messages"))
                servidor->mensajes[QString::fromStdString(chat["id"].get<std::string>())] =
                    chat["messages"].get<JsonList>();
        runTask(c->loadFromBackend());
        c->openChat(QStringLiteral("g1"));
        ventana.resize(1200, 900);
        // The lookups below accept visible widgets only, and a child is not visible until its
        // window is shown.
        ventana.show();
    }
    void TearDown() override {
        Toaster::ocultar();
        // A test may end with a sheet still open. The layers are closed from the top down, and the
        // events are processed after each one so that its closing takes effect before the next is
        // looked for.
        while (CapaModal* capa = CapaModal::arriba(&ventana)) {
            capa->cerrar();
            QCoreApplication::processEvents();
        }
        if (c) c->dispose();
    }
    // The id of a message the chat holds.
    QString mensaje(const char* chatId, const char* id) {
        // Checks that the loaded chat really holds the message, so that a flow that does nothing
        // because of a missing message is reported here; the id is returned either way.
        EXPECT_NE(mensajeDelChat(*c, QString::fromLatin1(chatId), QString::fromLatin1(id)), nullptr) << id;
        return QString::fromLatin1(id);
    }
    static const ToastView* toast() { return Toaster::enPantalla(); }
    Toaster toaster() { return Toaster::of(&ventana); }
    // The flows open the sheet while they are running, so it is polled for. If none appears before
    // the wait runs out the result is null, and the callers assert on it before using it.
    MensajeAHitoSheet* hojaAbierta() {
        MensajeAHitoSheet* h = nullptr;
        waitUntil([&] {
            for (MensajeAHitoSheet* x : ventana.findChildren<MensajeAHitoSheet*>())
                if (x->isVisible()) h = x;
            return h != nullptr;
        });
        return h;
    }
    // Finds a widget by type and object name, skipping hidden ones, and waits for it to appear. It
    // returns null on timeout, as hojaAbierta does.
    template <typename T = QWidget>
    T* en(QWidget* raiz, const char* clave) {
        T* w = nullptr;
        waitUntil([&] {
            for (T* x : raiz->findChildren<T*>(QString::fromLatin1(clave)))
                if (x->isVisible()) w = x;
            return w != nullptr;
        });
        return w;
    }
    // A creation that answers with a fixed task, or with nothing. The lambda is not a coroutine
    // itself: it hands the value to respuesta, whose parameter lives in the coroutine's own frame,
    // so the task does not depend on the lambda still existing when it resumes.
    static CreacionDeHito devolver(std::optional<Json> tarea, int* llamadas = nullptr) {
        return [tarea, llamadas]() -> QCoro::Task<std::optional<TareaHecha>> {
            if (llamadas) ++*llamadas;
            return respuesta(tarea);
        };
    }
    static QCoro::Task<std::optional<TareaHecha>> respuesta(std::optional<Json> tarea) {
        co_return tarea ? std::optional(TareaHecha::deMapa(*tarea)) : std::nullopt;
    }

    QWidget ventana;
    const GrupoDestino ventas{QStringLiteral("g1"), QStringLiteral("Ventas"), {}, {}, false};
};

// Each row is one creation with a canned answer. The offer to see the board needs three things
// together: a group as destination, a callback to show it, and nothing left unsaved.
TEST_F(FlujosDeHito, UnaCreacionYSuAviso) {
    const GrupoDestino beto{QStringLiteral("d"), QStringLiteral("Beto"), {}, {}, true};
    QStringList tablerosVistos;
    const VerTableroDeGrupo ver = [&](const QString& id) { tablerosVistos << id; };
    const struct {
        const char* caso;
        std::optional<Json> tarea;
        GrupoDestino destino;
        bool conVerTablero;
        const char* titulo;  // nullptr: no toast
        const char* descripcion;
        bool verTablero;
    } casos[] = {
        {"nada creado", std::nullopt, ventas, true, nullptr, "", false},
        {"en un grupo", Json{{"id", "t1"}}, ventas, true, "Tarea creada", "Ya está en el tablero de Ventas", true},
        {"sin ver tablero", Json{{"id", "t1"}}, ventas, false, "Tarea creada", "Ya está en el tablero de Ventas",
         false},
        {"privada", Json{{"id", "t1"}}, beto, true, "Tarea creada", "Quedó entre vos y Beto", false},
        {"subtareas sin guardar", Json{{"id", "t1"}, {"subtareasSinGuardar", 2}}, ventas, true,
         "No se pudieron guardar 2 subtareas", "La tarea se creó. Agregalas desde su detalle.", false},
    };
    for (const auto& caso : casos) {
        // Without this, the toast of the previous row could pass for the one of this row.
        Toaster::ocultar();
        runTask(_crearYAvisar(c.get(), devolver(caso.tarea), {}, caso.destino, caso.conVerTablero ? ver : nullptr,
                              toaster()));
        if (!caso.titulo) {
            EXPECT_EQ(toast(), nullptr) << caso.caso;
            continue;
        }
        ASSERT_NE(toast(), nullptr) << caso.caso;
        EXPECT_EQ(toast()->texto(), QString::fromUtf8(caso.titulo)) << caso.caso;
        EXPECT_EQ(toast()->opciones().descripcion, QString::fromUtf8(caso.descripcion)) << caso.caso;
        // Compares two booleans, so a row that expects no board also fails if the button is
        // offered.
        EXPECT_EQ(toast()->opciones().accion == QStringLiteral("Ver tablero"), caso.verTablero) << caso.caso;
        if (caso.verTablero) {
            // A single row reaches this point, so the callback must have received exactly one id,
            // that of the destination group.
            toast()->botonDeAccion()->click();
            EXPECT_EQ(tablerosVistos, QStringList{QStringLiteral("g1")});
        }
    }
}

// The photos are uploaded after the task exists, each one attached to its id. A failed upload does
// not undo the task; it is counted and changes the toast.
TEST_F(FlujosDeHito, LasFotosSeSubenAUnaTareaCreadaYSusFallosSeCuentan) {
    const std::vector<ImagenPegada> fotos = {{QByteArray("png"), QStringLiteral("png")},
                                             {QByteArray("jpg"), QStringLiteral("jpg")}};
    // A task the server holds, so that the photos can be attached to it.
    const CreacionDeHito enVentas = [this] {
        PedidoDeHito p;
        p.titulo = QStringLiteral("Con fotos");
        return crearTareaEnGrupo(c.get(), QStringLiteral("g1"), p, std::nullopt);
    };
    runTask(_crearYAvisar(c.get(), enVentas, fotos, ventas, nullptr, toaster()));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->texto(), QStringLiteral("Tarea creada"));
    EXPECT_EQ(servidor->cuantas("agregarAdjuntoATarea"), 2);
    ASSERT_EQ(servidor->subidos.size(), 2);
    // The file name is made up as "foto_" plus something variable plus the format, so just its two
    // ends are checked. The uploads keep the order of the pasted images: png first, then jpg.
    EXPECT_TRUE(servidor->subidos[0].startsWith(QStringLiteral("foto_")) &&
                servidor->subidos[0].endsWith(QStringLiteral(".png")))
        << servidor->subidos[0].toStdString();
    EXPECT_TRUE(servidor->subidos[1].endsWith(QStringLiteral(".jpg")));

    // Without an id nothing can be attached; without a controller nothing is uploaded.
    runTask(_crearYAvisar(c.get(), devolver(Json{{"title", "x"}}), fotos, ventas, nullptr, toaster()));
    runTask(_crearYAvisar(nullptr, devolver(Json{{"id", "t2"}}), fotos, ventas, nullptr, toaster()));
    EXPECT_EQ(servidor->subidos.size(), 2);

    // From here on every upload fails, so both photos count as missing although the creation
    // itself answers with a task.
    servidor->fallar["subirBytes"] = 500;
    runTask(_crearYAvisar(c.get(), devolver(Json{{"id", "t1"}}), fotos, ventas, nullptr, toaster()));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->texto(), QStringLiteral("No se pudieron subir 2 fotos"));
    EXPECT_TRUE(toast()->opciones().error);
    // This notice has no retry and goes away after 3500; a creation that failed altogether stays
    // for 8000, as the next test checks.
    EXPECT_EQ(toast()->opciones().duracion, 3500);
    // One subtask reported by the answer plus two failed photos: the two counts come from
    // different places and meet in a single title.
    runTask(_crearYAvisar(c.get(), devolver(Json{{"id", "t1"}, {"subtareasSinGuardar", 1}}), fotos, ventas, nullptr,
                          toaster()));
    EXPECT_EQ(toast()->texto(), QStringLiteral("Faltaron fotos y subtareas"));
}

TEST_F(FlujosDeHito, UnFalloOfreceReintentarSinVolverAAbrirLaHoja) {
    int llamadas = 0;
    bool fallar = true;
    // This lambda has no co_return or co_await, so it throws while being called, before any task
    // exists. _crearYAvisar has to guard the call as well as the waiting for it.
    const CreacionDeHito crear = [&]() -> QCoro::Task<std::optional<TareaHecha>> {
        ++llamadas;
        if (fallar) throw std::runtime_error("sin red");
        return respuesta(Json{{"id", "t1"}});
    };
    runTask(_crearYAvisar(c.get(), crear, {}, ventas, nullptr, toaster()));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->texto(), QStringLiteral("No se pudo crear la tarea"));
    EXPECT_EQ(toast()->opciones().descripcion, QStringLiteral("Revisá la conexión."));
    EXPECT_TRUE(toast()->opciones().error);
    EXPECT_EQ(toast()->opciones().duracion, 8000);
    ASSERT_EQ(toast()->opciones().accion, QStringLiteral("Reintentar"));
    // The lambda captures the flag by reference, so the retry, which calls the same creation
    // again, sees the new value.
    fallar = false;
    toast()->botonDeAccion()->click();
    // The retry starts from a click and nobody awaits it here, so its result is polled for. The
    // toast may be absent in between, hence the null check.
    ASSERT_TRUE(waitUntil([&] { return toast() && toast()->texto() == QStringLiteral("Tarea creada"); }));
    EXPECT_EQ(llamadas, 2);
    EXPECT_EQ(ventana.findChild<MensajeAHitoSheet*>(), nullptr);
}

TEST_F(FlujosDeHito, UnMensajeQueYaEsTareaNoAbreLaHoja) {
    const QString m = mensaje("g1", "m1");
    // The flow is started without waiting for it, since it stays suspended while the sheet is
    // open. Keeping the task in a variable lets the test act on the sheet and then run the flow to
    // its end; awaiting it here would block before the sheet could be used.
    auto primera = convertirMensajeEnHito(&ventana, *c, QStringLiteral("g1"), m, nullptr);
    MensajeAHitoSheet* h = hojaAbierta();
    ASSERT_NE(h, nullptr);
    h->_crear();
    runTask(std::move(primera));
    ASSERT_EQ(servidor->tareasPedidas.size(), 1u);
    EXPECT_EQ(servidor->tareasPedidas[0].chatId, QStringLiteral("g1"));
    EXPECT_EQ(servidor->tareasPedidas[0].title, QStringLiteral("Revisar precios"));
    // In the message's own group the task is tied to it through fromMessageId. That link is what
    // makes the second conversion below stop.
    EXPECT_EQ(servidor->tareasPedidas[0].fromMessageId, std::optional(QStringLiteral("m1")));
    EXPECT_EQ(toast()->texto(), QStringLiteral("Tarea creada"));

    // No one is there to answer a sheet this time, so the flow has to finish on its own. The
    // request count stays at 1.
    runTask(convertirMensajeEnHito(&ventana, *c, QStringLiteral("g1"), mensaje("g1", "m1"), nullptr));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->texto(), QStringLiteral("Este mensaje ya es una tarea"));
    EXPECT_EQ(CapaModal::arriba(&ventana), nullptr);
    EXPECT_EQ(servidor->tareasPedidas.size(), 1u);
}

// Sending the task to another group changes how the message is referred to: the request goes to g2
// and carries m1 as copyFromMessageId, not as fromMessageId.
TEST_F(FlujosDeHito, ConvertirEnOtroGrupoLlevaElMensajeComoOrigen) {
    auto flujo = convertirMensajeEnHito(&ventana, *c, QStringLiteral("g1"), mensaje("g1", "m1"), nullptr);
    MensajeAHitoSheet* h = hojaAbierta();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->estado().hoja().tituloDeHoja, QStringLiteral("Convertir en tarea"));
    // Ventas and Compras; the broadcast list is not offered as a destination.
    ASSERT_EQ(h->estado().hoja().grupos.size(), 2u);
    EXPECT_EQ(h->estado()._grupo->id, QStringLiteral("g1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return en(h, "hito-destino") != nullptr; }));
    // The first click unfolds the destinations, and the rows of the other groups can be found
    // after that.
    en<QAbstractButton>(h, "hito-destino")->click();
    auto* compras = en<QAbstractButton>(h, "hito-destino-grupo-g2");
    ASSERT_NE(compras, nullptr);
    compras->click();
    EXPECT_EQ(h->estado()._grupo->id, QStringLiteral("g2"));
    en<QPushButton>(h, "hito-crear")->click();
    runTask(std::move(flujo));
    ASSERT_EQ(servidor->tareasPedidas.size(), 1u);
    EXPECT_EQ(servidor->tareasPedidas[0].chatId, QStringLiteral("g2"));
    EXPECT_EQ(servidor->tareasPedidas[0].copyFromMessageId, std::optional(QStringLiteral("m1")));
    EXPECT_EQ(toast()->opciones().descripcion, QStringLiteral("Ya está en el tablero de Compras"));
}

// A broadcast list has no board, so the sheet asks for a group. With two groups nothing is
// preselected, and the button stays disabled although the title is already filled in from the
// message.
TEST_F(FlujosDeHito, CompartirDesdeUnaListaPideElegirElGrupo) {
    c->openChat(QStringLiteral("b"));
    auto flujo = compartirMensajeComoHito(&ventana, *c, QStringLiteral("b"), mensaje("b", "mb"), nullptr);
    MensajeAHitoSheet* h = hojaAbierta();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->estado().hoja().tituloDeHoja, QStringLiteral("Compartir como tarea"));
    EXPECT_FALSE(h->estado()._grupo);
    auto* crear = en<QPushButton>(h, "hito-crear");
    ASSERT_NE(crear, nullptr);
    EXPECT_FALSE(crear->isEnabled());
    auto* ventas = en<QAbstractButton>(h, "hito-grupo-g1");
    ASSERT_NE(ventas, nullptr);
    ventas->click();
    // The button is looked up again after the choice, so the check does not rest on the earlier
    // widget having survived it.
    crear = en<QPushButton>(h, "hito-crear");
    EXPECT_TRUE(crear->isEnabled());
    crear->click();
    runTask(std::move(flujo));
    ASSERT_EQ(servidor->tareasPedidas.size(), 1u);
    EXPECT_EQ(servidor->tareasPedidas[0].chatId, QStringLiteral("g1"));
    EXPECT_EQ(servidor->tareasPedidas[0].title, QStringLiteral("Aviso a todos"));
    EXPECT_EQ(servidor->tareasPedidas[0].copyFromMessageId, std::optional(QStringLiteral("mb")));
}

// Cancelling lets the flow finish normally with no result: no request reaches the server and no
// toast appears, unlike a failure.
TEST_F(FlujosDeHito, UnaHojaCerradaSinCrearNoCreaNiAvisa) {
    auto flujo = crearTareaDesdeChat(&ventana, *c, nullptr);
    MensajeAHitoSheet* h = hojaAbierta();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->estado().hoja().tituloDeHoja, QStringLiteral("Nueva tarea"));
    EXPECT_TRUE(h->estado().hoja().elegirGrupo);
    EXPECT_TRUE(h->estado()._titulo.isEmpty());
    h->cancelar();
    runTask(std::move(flujo));
    EXPECT_TRUE(servidor->tareasPedidas.empty());
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(FlujosDeHito, DesdeMiTableroAMiTableroOAUnGrupo) {
    // A task for my own board is asked for in my chat with myself, so the fake server needs one;
    // the first row expects the request in self-1.
    servidor->chatPropio = {{"id", "self-1"}, {"name", "Yo"}, {"isSelf", true}};
    int refrescos = 0;
    QStringList tablerosVistos;
    const struct {
        const char* caso;
        const char* fila;  // the destination row chosen, or none
        const char* chat;  // where the task is asked for
        const char* descripcion;
        bool verTablero;
    } casos[] = {
        {"mi tablero", nullptr, "self-1", "Ya está en Mi tablero", false},
        {"un grupo", "destino-grupo-g2", "g2", "Ya está en el tablero de Compras", true},
    };
    for (const auto& caso : casos) {
        servidor->tareasPedidas.clear();
        refrescos = 0;
        // The last argument is the state the task is born in, which the help text shows as "Nace
        // en Activa".
        auto flujo = crearTareaDesdeMiTablero(
            &ventana, [&] { ++refrescos; }, *c, [&](const QString& id) { tablerosVistos << id; }, false, false,
            TaskWorkflow::active);
        MensajeAHitoSheet* h = hojaAbierta();
        ASSERT_NE(h, nullptr) << caso.caso;
        EXPECT_TRUE(h->estado().hoja().variosDestinos);
        EXPECT_EQ(h->estado().fraseDeAyuda(),
                  QStringLiteral("Elegí dónde va: solo para vos, o al tablero de un grupo. Nace en Activa."));
        h->estado()._titulo = QStringLiteral("Ordenar el depósito");
        // Without a row chosen the destination remains my own board, where no button to see a
        // group's board is offered.
        if (caso.fila) {
            auto* fila = en<QAbstractButton>(h, caso.fila);
            ASSERT_NE(fila, nullptr) << caso.caso;
            fila->click();
        }
        h->_crear();
        runTask(std::move(flujo));
        ASSERT_FALSE(servidor->tareasPedidas.empty()) << caso.caso;
        EXPECT_EQ(servidor->tareasPedidas.back().chatId, QString::fromLatin1(caso.chat)) << caso.caso;
        // The callback runs once per creation, whichever board the task went to.
        EXPECT_EQ(refrescos, 1) << caso.caso;
        ASSERT_NE(toast(), nullptr) << caso.caso;
        EXPECT_EQ(toast()->texto(), QStringLiteral("Tarea creada"));
        EXPECT_EQ(toast()->opciones().descripcion, QString::fromUtf8(caso.descripcion));
        EXPECT_EQ(toast()->opciones().accion == QStringLiteral("Ver tablero"), caso.verTablero) << caso.caso;
    }
}

TEST_F(FlujosDeHito, UnFalloDesdeMiTableroSeReintentaYRefrescaUnaVez) {
    int refrescos = 0;
    servidor->fallar["createMilestone"] = 500;
    DatosDeHito d;
    d.titulo = QStringLiteral("Pagar");
    d.grupo = ventas;
    // Calls the step after the sheet directly, with the data a sheet would have given.
    runTask(_crearEnVarios([&] { ++refrescos; }, c.get(), d, {ventas}, nullptr, toaster(), TaskWorkflow::pending));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->texto(), QStringLiteral("No se pudo crear la tarea"));
    EXPECT_EQ(toast()->opciones().duracion, 8000);
    // A failure must not refresh, as nothing new exists; the refresh comes with the retry that
    // succeeds.
    EXPECT_EQ(refrescos, 0);
    servidor->fallar.erase("createMilestone");
    toast()->botonDeAccion()->click();
    ASSERT_TRUE(waitUntil([&] { return toast() && toast()->texto() == QStringLiteral("Tarea creada"); }));
    EXPECT_EQ(refrescos, 1);
    // The failed request is recorded too, so the two are the first attempt and its retry.
    EXPECT_EQ(servidor->tareasPedidas.size(), 2u);
}

// Creating from a column of a group's board returns whether a task was created: false for a chat
// that is not a group and for a cancelled sheet, true otherwise in these cases.
TEST_F(FlujosDeHito, DesdeUnaColumnaDelTablero) {
    // Not a group: nothing opens.
    c->openChat(QStringLiteral("b"));
    EXPECT_FALSE(runTask(crearTareaEnTableroDeGrupo(&ventana, QStringLiteral("b"), QStringLiteral("Hoy"), *c,
                                                    QStringLiteral("col-1"), TaskWorkflow::active)));
    EXPECT_EQ(CapaModal::arriba(&ventana), nullptr);

    // The column belongs to the board of Ventas. If the task goes to Compras, the column cannot
    // follow it, so the help text goes from "en Hoy" to the name of the state, "en Activa".
    const struct {
        const char* caso;
        const char* otroGrupo;  // the destination chosen instead of the board's, or none
        bool conColumna;
        const char* ayuda;
    } casos[] = {
        {"su columna", nullptr, true, "Va al Tablero del grupo Ventas, en Hoy."},
        {"otro grupo", "hito-destino-grupo-g2", false, "Va al Tablero del grupo Compras, en Activa."},
    };
    for (const auto& caso : casos) {
        // The rows share the server, and the checks below count exactly one request and one change
        // of fields for each.
        servidor->camposPedidos.clear();
        servidor->tareasPedidas.clear();
        auto flujo = crearTareaEnTableroDeGrupo(&ventana, QStringLiteral("g1"), QStringLiteral("Hoy"), *c,
                                                QStringLiteral("col-1"), TaskWorkflow::active);
        MensajeAHitoSheet* h = hojaAbierta();
        ASSERT_NE(h, nullptr) << caso.caso;
        h->estado()._titulo = QStringLiteral("Reponer");
        if (caso.otroGrupo) {
            en<QAbstractButton>(h, "hito-destino")->click();
            auto* fila = en<QAbstractButton>(h, caso.otroGrupo);
            ASSERT_NE(fila, nullptr);
            fila->click();
        }
        EXPECT_EQ(h->estado().fraseDeAyuda(), QString::fromUtf8(caso.ayuda)) << caso.caso;
        h->_crear();
        EXPECT_TRUE(runTask(std::move(flujo))) << caso.caso;
        ASSERT_EQ(servidor->tareasPedidas.size(), 1u) << caso.caso;
        // The board's own column, or the state alone in another group.
        ASSERT_EQ(servidor->camposPedidos.size(), 1u) << caso.caso;
        const Json& campos = servidor->camposPedidos[0].second;
        // The two fields exclude each other: in its own board the task gets labelId col-1 and no
        // workflowState, and in another group workflowState "active" and no labelId.
        EXPECT_EQ(campos.value("labelId", ""), caso.conColumna ? "col-1" : "") << campos.dump();
        EXPECT_EQ(campos.value("workflowState", ""), caso.conColumna ? "" : "active") << campos.dump();
        ASSERT_NE(toast(), nullptr);
        EXPECT_EQ(toast()->texto(), QStringLiteral("Tarea creada"));
        // A board column never offers to show a board.
        EXPECT_TRUE(toast()->opciones().accion.isEmpty()) << caso.caso;
    }
    // Closed without creating.
    auto flujo = crearTareaEnTableroDeGrupo(&ventana, QStringLiteral("g1"), QStringLiteral("Hoy"), *c, std::nullopt,
                                            TaskWorkflow::pending);
    MensajeAHitoSheet* h = hojaAbierta();
    ASSERT_NE(h, nullptr);
    // Cancelling has to come before the flow is run to its end, which waits for the sheet to
    // close.
    h->cancelar();
    EXPECT_FALSE(runTask(std::move(flujo)));
}

}  // namespace
}  // namespace tolvan::test
