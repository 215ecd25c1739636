// The label board of two signed-in people against tolvan-devserver: a card dragged by one
// shows in its new column and order on the other (whose board looks only at the tasks the
// live events named); label columns made, renamed, recoloured
// and deleted by one show on the other; a move the server refuses goes back on the mover's
// side only, with the notice; a label column the server refuses to create says so and
// moves nothing; Escape sends nothing; a task photo whose "path" names a local
// file never gets that file read, whether the task came live or with the chats.

#include "controllers/con_servidor.h"

#include "core/lectura_de_mapas.h"
#include "core/ui/animaciones.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"
#include "support/por_dentro.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace tolvan::test {
namespace {

// Moves cards on one client's board with real mouse events in a window and reads the second
// client's board through its model alone, so a change seen there has to come by way of the server.
// Both clients open the same chat before their models are built. A drag goes through the view to
// modelo, from there to the server as a request, and comes back to suyo as a live event. enColumna
// and columnas refresh a model before reading it, so tests that check the live path itself read
// foto directly. The window, the models and the clients must be taken down in that order, each
// depending on the next.
class TableroDeDos : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A failed ASSERT inside the base SetUp or cargarAmbos returns only from that function, so
        // it is asked about after each one; going on would use clients that may not be ready.
        if (HasFatalFailure()) return;
        cargarAmbos();
        if (HasFatalFailure()) return;
        c->openChat(QStringLiteral("1"));
        otro->c->openChat(QStringLiteral("1"));
        // Each model is built over its client's controller, which therefore has to outlive it.
        modelo = std::make_unique<ModeloDelTablero>(*c);
        suyo = std::make_unique<ModeloDelTablero>(*otro->c);
        ventana = std::make_unique<QWidget>();
        ventana->resize(1700, 760);
        vista = new MilestoneBoardView(*modelo, panoramico, {}, ventana.get());
        vista->setGeometry(ventana->rect());
        ventana->show();
        // Key presses such as Escape are sent to the focused widget, which needs an active window.
        QApplication::setActiveWindow(ventana.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
    }
    void TearDown() override {
        // The notice is shared by the whole process and not owned by the window, so one left on
        // screen would be seen by the next test's checks.
        Toaster::ocultar();
        // The view inside the window works on modelo, so the window goes first; the base then
        // takes the clients down once no model refers to them.
        ventana.reset();
        modelo.reset();
        suyo.reset();
        ConServidorDePrueba::TearDown();
    }
    static QStringList enColumna(ModeloDelTablero& m, const QString& clave) {
        m.actualizar();
        const auto foto = m.foto();
        const int i = foto->indiceDeColumna(clave);
        // A missing column gives a list with a marker text, so that it can never be taken for a
        // column that exists and is empty.
        return i < 0 ? QStringList{QStringLiteral("(sin columna)")} : foto->columnas[std::size_t(i)].tarjetas;
    }
    static QStringList columnas(ModeloDelTablero& m) {
        m.actualizar();
        return m.foto()->clavesDeColumnas();
    }
    // The column must be on the board: the result of the lookup is used without a check.
    CuerpoDeColumna* cuerpo(const QString& clave) const { return vista->columna(clave)->cuerpo(); }
    // Presses on the centre of the card and releases at a point given in the coordinates of the
    // destination's viewport, not of the window. The card must be laid out in the starting column,
    // as its box is used directly.
    void arrastrar(const QString& desde, const QString& tarjeta, const QString& hacia, QPoint en) {
        QWidget* v = cuerpo(desde)->viewport();
        const QPoint centro = cuerpo(desde)->cajaDe(tarjeta)->center().toPoint();
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, centro);
        // A press alone is not a drag: the 14 px carry the pointer past the distance at which one
        // starts, and the check that follows confirms it.
        QTest::mouseMove(v, centro + QPoint(0, 14));
        ASSERT_TRUE(vista->arrastre().activo());
        QWidget* destino = cuerpo(hacia)->viewport();
        QTest::mouseMove(destino, en);
        QTest::mouseRelease(destino, Qt::LeftButton, Qt::NoModifier, en);
    }
    // Looks in the controller's own map of the chat, before the model has turned it into cards. It
    // returns a copy, which a test may change freely, or a null value when the chat or the task is
    // not there.
    static Json tareaDe(WorkspaceController& w, const char* id) {
        const Json* chat = dentro(w)._chatPorId(QStringLiteral("1"));
        if (chat && chat->contains("milestones"))
            for (const auto& t : (*chat)["milestones"])
                if (t.value("id", "") == id) return t;
        return Json();
    }
    // Counts the requests the server received with that method and a path that begins with the
    // prefix, so "/api/milestones" also takes in "/api/milestones/t1".
    int pedidosA(const QString& prefijo, const char* metodo) {
        int n = 0;
        // Held by name: a range over a member of the temporary would outlive the temporary.
        Json recibidos = server.received();
        for (const Json& r : recibidos["requests"])
            if (r.value("method", "") == metodo && QString::fromStdString(r.value("path", "")).startsWith(prefijo)) ++n;
        return n;
    }

    std::unique_ptr<ModeloDelTablero> modelo;
    std::unique_ptr<ModeloDelTablero> suyo;
    ValorObservable<bool> panoramico{false};
    std::unique_ptr<QWidget> ventana;
    // Owned by the window, its parent; it is not to be used once the window is reset.
    MilestoneBoardView* vista = nullptr;
};

TEST_F(TableroDeDos, UnaTarjetaArrastradaSeVeEnSuColumnaNuevaDelOtroLado) {
    const QString pendientes = QStringLiteral("status:pending");
    ASSERT_EQ(enColumna(*modelo, QStringLiteral("status:active")), QStringList{"t1"});
    // How many task maps each reading of the other board that changed it looked at.
    std::vector<int> leidos;
    // The listener writes to a local vector, so it is disconnected before the refreshes that the
    // test itself asks for, which would add readings that no live event caused.
    const auto escucha = QObject::connect(suyo.get(), &ModeloDelTablero::cambiado,
                                          [&](const CambioDelTablero&) { leidos.push_back(suyo->mapasLeidos()); });
    // t1 goes to the top of "Pendiente".
    arrastrar(QStringLiteral("status:active"), QStringLiteral("t1"), pendientes, QPoint(60, 6));
    // Read right after the release, with no wait: the mover's board shows the new place at once.
    // The drop at y = 6 is above the middle of the first card, so t1 has to come first.
    const QStringList esperado = enColumna(*modelo, pendientes);
    EXPECT_EQ(esperado.first(), QStringLiteral("t1"));
    // The other board, left to follow its live events, gets there looking only at the tasks
    // they named.
    auto suColumna = [&] {
        const auto foto = suyo->foto();
        const int i = foto->indiceDeColumna(pendientes);
        return i < 0 ? QStringList() : foto->columnas[std::size_t(i)].tarjetas;
    };
    EXPECT_TRUE(waitUntil([&] { return suColumna() == esperado; }, 5000)) << suColumna().join(',').toStdString();
    QObject::disconnect(escucha);
    const Json* todas = campo(otro->c->activeChat(), "milestones");
    // The chat must hold more tasks than the column, or the upper limit checked below would also
    // accept a reading of all of them.
    ASSERT_TRUE(todas && todas->size() > std::size_t(esperado.size()));
    // With no readings recorded the loop below would pass without checking anything.
    ASSERT_FALSE(leidos.empty());
    // A drop can give a new position to any card of the column it lands in, so up to the whole
    // column may be named, but nothing beyond it.
    for (int n : leidos) EXPECT_TRUE(n >= 1 && n <= esperado.size()) << n;
    // Now with a refresh: reading again must give the same order that the events alone had built.
    EXPECT_TRUE(waitUntil([&] { return enColumna(*suyo, pendientes) == esperado; }, 5000))
        << enColumna(*suyo, pendientes).join(',').toStdString();
    EXPECT_EQ(enColumna(*suyo, QStringLiteral("status:active")), QStringList{});
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
}

TEST_F(TableroDeDos, LasColumnasDeEtiquetaDeUnoLasVeElOtro) {
    const std::optional<QString> id = runTask(modelo->crearEtiqueta(QStringLiteral("QA"), QStringLiteral("#53F745")));
    ASSERT_TRUE(id);
    // The id is the one given on creation, and the column's key is that id after "label:", which
    // is how it is looked for on the other board.
    const QString clave = QStringLiteral("label:") + *id;
    ASSERT_TRUE(waitUntil([&] { return columnas(*suyo).contains(clave); }, 5000));
    // Looks in the last picture taken, so whoever waits for a change has to call actualizar first,
    // as the waits below do.
    auto etiquetaDelOtro = [&] { return suyo->foto()->etiqueta(*id); };
    EXPECT_EQ(etiquetaDelOtro()->color, QStringLiteral("#53F745"));

    // No value is what a rename, a recolouring or a deletion gives when it went well.
    EXPECT_EQ(runTask(modelo->renombrarEtiqueta(*id, QStringLiteral("Control de calidad"))), std::nullopt);
    EXPECT_TRUE(waitUntil([&] {
        suyo->actualizar();
        return etiquetaDelOtro() && etiquetaDelOtro()->name == QStringLiteral("Control de calidad");
    }));
    EXPECT_EQ(runTask(modelo->colorearEtiqueta(*id, QStringLiteral("#F79045"))), std::nullopt);
    EXPECT_TRUE(waitUntil([&] {
        suyo->actualizar();
        return etiquetaDelOtro() && etiquetaDelOtro()->color == QStringLiteral("#F79045");
    }));
    // t2 sits in "Bloqueadas"; deleting that label sends it back to its state's column on both sides.
    ASSERT_TRUE(enColumna(*suyo, QStringLiteral("label:l-bloqueadas")).contains(QStringLiteral("t2")));
    EXPECT_EQ(runTask(modelo->borrarEtiqueta(QStringLiteral("l-bloqueadas"))), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !columnas(*suyo).contains(QStringLiteral("label:l-bloqueadas")); }));
    EXPECT_TRUE(waitUntil([&] { return enColumna(*suyo, QStringLiteral("status:pending")).contains("t2"); }));
    // The side that deleted needs no wait: by the time the call is over its own board already has
    // t2 back.
    EXPECT_TRUE(enColumna(*modelo, QStringLiteral("status:pending")).contains(QStringLiteral("t2")));
}

TEST_F(TableroDeDos, UnMovimientoRechazadoVuelveSoloDeEsteLadoYLoDice) {
    // Makes the next PATCH of t1 fail with a 500; the 200 is the answer to this order itself, not
    // to the move.
    ASSERT_EQ(server.failNext(QStringLiteral("/api/milestones/t1"), 500, 1, nullptr, QStringLiteral("PATCH")).status,
              200);
    // Taken before the drag, to compare with once the move has failed.
    const QStringList activasDelOtro = enColumna(*suyo, QStringLiteral("status:active"));
    arrastrar(QStringLiteral("status:active"), QStringLiteral("t1"), QStringLiteral("status:pending"), QPoint(60, 6));
    // The notice is the sign that the refusal has come back; before it, the mover's board may
    // still show the card in its new place.
    ASSERT_TRUE(waitUntil([&] { return Toaster::enPantalla() != nullptr; }, 5000));
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("No se pudo mover la tarea. Probá de nuevo."));
    EXPECT_TRUE(waitUntil([&] { return enColumna(*modelo, QStringLiteral("status:active")) == QStringList{"t1"}; }));
    EXPECT_FALSE(enColumna(*modelo, QStringLiteral("status:pending")).contains(QStringLiteral("t1")));
    // The other side never saw it move.
    QTest::qWait(300);
    // That something does not arrive cannot be waited for as a condition, so a fixed 300 ms is
    // given to any event before looking.
    EXPECT_EQ(enColumna(*suyo, QStringLiteral("status:active")), activasDelOtro);
}

TEST_F(TableroDeDos, UnaColumnaQueNoSeCreaLoDiceYNoMueveLaTarea) {
    ASSERT_EQ(server.failNext(QStringLiteral("/api/chats/1/labels"), 500, 1, nullptr, QStringLiteral("POST")).status,
              200);
    const QStringList etiquetas = columnas(*modelo);
    // The sheet opens on this call and its task is kept, unfinished, while the test works its
    // widgets; runTask below takes it to its end.
    auto hoja = showMilestoneStateSelector(vista, *modelo, QStringLiteral("t1"), QStringLiteral("Mover a…"));
    // Handles the pending events and then looks for a widget by its object name, giving null while
    // the sheet has not built it yet. That makes it fit for polling in waitUntil.
    auto pieza = [&](const char* clave) {
        QCoreApplication::processEvents();
        return ventana->findChild<QWidget*>(QString::fromLatin1(clave));
    };
    ASSERT_TRUE(waitUntil([&] { return pieza("selector-nueva-columna") != nullptr; }));
    // The casts rest on the object names alone: giving one of these names to a widget of another
    // class would break the test.
    static_cast<FilaDeHoja*>(pieza("selector-nueva-columna"))->click();
    ASSERT_TRUE(waitUntil([&] { return pieza("nueva-columna-nombre") != nullptr; }));
    static_cast<QLineEdit*>(pieza("nueva-columna-nombre"))->setText(QStringLiteral("QA"));
    static_cast<QPushButton*>(pieza("nueva-columna-crear"))->click();
    // Waits for the sheet to finish, failed creation included, before looking for the notice.
    runTask(std::move(hoja));
    ASSERT_TRUE(waitUntil([&] { return Toaster::enPantalla() != nullptr; }, 5000));
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("No se creó la columna"));
    EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion, QStringLiteral("Revisá la conexión y probá de nuevo."));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    // The columns must be the same and in the same order as before, and t1 still in Activa: the
    // move depends on a column that was never created.
    EXPECT_EQ(columnas(*modelo), etiquetas);
    EXPECT_EQ(enColumna(*modelo, QStringLiteral("status:active")), QStringList{"t1"});
}

TEST_F(TableroDeDos, EscapeNoMandaNada) {
    server.reset();
    QWidget* v = cuerpo(QStringLiteral("status:active"))->viewport();
    const QPoint centro = cuerpo(QStringLiteral("status:active"))->cajaDe(QStringLiteral("t1"))->center().toPoint();
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, centro);
    QTest::mouseMove(v, centro + QPoint(0, 14));
    QWidget* destino = cuerpo(QStringLiteral("status:pending"))->viewport();
    QTest::mouseMove(destino, QPoint(60, 6));
    // The key goes to whichever widget has the focus, as it would from a keyboard, and to the
    // window if none has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ventana.get(), Qt::Key_Escape);
    // The button is released over the other column, where a drag still alive would drop the card;
    // after Escape the release must do nothing.
    QTest::mouseRelease(destino, Qt::LeftButton, Qt::NoModifier, QPoint(60, 6));
    // Leaves time for a request sent by mistake to reach the server and be counted.
    QTest::qWait(300);
    EXPECT_EQ(pedidosA(QStringLiteral("/api/milestones"), "PATCH"), 0);
    EXPECT_EQ(enColumna(*modelo, QStringLiteral("status:active")), QStringList{"t1"});
}

TEST_F(TableroDeDos, UnaFotoConRutaQueLlegaEnVivoNoLeeElArchivo) {
    // The event carries the whole task, so it starts from the client's copy and changes only the
    // attachments.
    Json tarea = tareaDe(*c, "t1");
    tarea["attachments"] =
        Json::array({{{"id", "f1"}, {"type", "foto"}, {"name", "hostname"}, {"path", "/etc/hostname"}}});
    ASSERT_EQ(server.push({{"type", "milestone.updated"}, {"chatId", "1"}, {"payload", tarea}}, session.userId).status,
              200);
    // While the event has not arrived the attachments read as empty, or as null, which also counts
    // as empty.
    ASSERT_TRUE(waitUntil([&] { return !tareaDe(*c, "t1")["attachments"].empty(); }));
    // The attachment is kept and only its path is dropped, already in the controller's map, before
    // any model or widget reads it.
    EXPECT_FALSE(tareaDe(*c, "t1")["attachments"][0].contains("path"));
    modelo->actualizar();
    const auto tarjeta = modelo->foto()->tarjeta(QStringLiteral("t1"));
    // The photo still becomes the card's cover, so the checks that follow look at a real cover and
    // not at a card without one.
    ASSERT_TRUE(tarjeta && tarjeta->datos.cover);
    EXPECT_FALSE(tarjeta->datos.cover->path);
    EXPECT_EQ(fuenteDeAdjunto(*tarjeta->datos.cover), FuenteDeAdjunto::ninguna);
    // Goes as far as the widget that paints the photo: with no source to load from, it must
    // declare itself broken and hold no image.
    ImagenDeAdjunto imagen;
    imagen.mostrar(*tarjeta->datos.cover, QSizeF(512, 112));
    EXPECT_TRUE(imagen.rota());
    EXPECT_TRUE(imagen.imagen().isNull());
}

// The chats' road: the server's copy of a task names a local file as its photo's path (as a
// hostile server or a bad peer could); the client loads it and never reads that file.
TEST(RutaLocalEnLosChats, NoSeLeeNuncaElArchivo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DevServer::Options opciones;
    // The state is kept in a file so that it can be changed between two runs of the same server.
    opciones.stateFile = dir.filePath(QStringLiteral("estado.json"));
    DevServer server(opciones);
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    // The session is opened before the stop and used again after the restart, so it has to outlast
    // it.
    const DevServer::Session sesion = server.signInDemo();
    ASSERT_FALSE(sesion.token.isEmpty());
    // The file is edited only while the server is stopped; a running one could write its own state
    // over the change.
    server.stop();
    QFile archivo(opciones.stateFile);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    Json estado = parseJsonBytes(archivo.readAll());
    archivo.close();
    // Tells whether the task was found and changed. If the demo data no longer had chat 1 or t1,
    // the test would otherwise pass without testing anything.
    bool puesta = false;
    for (Json& chat : estado["workspace"]["chats"])
        if (chat["map"].value("id", "") == "1")
            for (Json& t : chat["map"]["milestones"])
                if (t.value("id", "") == "t1") {
                    t["attachments"] = Json::array({{{"id", "f1"}, {"type", "foto"}, {"path", "/etc/hostname"}}});
                    puesta = true;
                }
    ASSERT_TRUE(puesta);
    // Truncating matters because the new text may be shorter than the old one, and leftover bytes
    // at the end would spoil the JSON.
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archivo.write(encodeJsonBytes(estado));
    archivo.close();
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    // Set after the restart, since the address is asked of the running server, and before the
    // client is built and loads its chats.
    ApiConfig::setApiBaseForTesting(server.baseUrl());
    {
        // The client lives in a block of its own, so it is gone before the base address is cleared
        // at the end.
        OtroCliente yo(sesion);
        runTask(yo.c->loadFromBackend());
        ASSERT_TRUE(yo.c->chatsCargados());
        yo.c->openChat(QStringLiteral("1"));
        const Json* chat = dentro(*yo.c)._chatPorId(QStringLiteral("1"));
        ASSERT_NE(chat, nullptr);
        // As with the edit, it records that the loop did find t1 in the loaded chat.
        bool vista = false;
        for (const auto& t : (*chat)["milestones"])
            if (t.value("id", "") == "t1") {
                // Exactly one attachment must be left: losing it whole would also leave no path,
                // but would take the photo away from the task.
                ASSERT_EQ(t["attachments"].size(), 1u);
                EXPECT_FALSE(t["attachments"][0].contains("path"));
                vista = true;
            }
        EXPECT_TRUE(vista);
        // Built once the chat is loaded, so its first picture already has the card, with no
        // refresh or live event involved.
        ModeloDelTablero modelo(*yo.c);
        const auto tarjeta = modelo.foto()->tarjeta(QStringLiteral("t1"));
        ASSERT_TRUE(tarjeta && tarjeta->datos.cover);
        EXPECT_EQ(fuenteDeAdjunto(*tarjeta->datos.cover), FuenteDeAdjunto::ninguna);
    }
    // The address is set for the whole process; clearing it keeps later tests from calling this
    // server once it is gone.
    ApiConfig::setApiBaseForTesting(QString());
}

}  // namespace
}  // namespace tolvan::test
