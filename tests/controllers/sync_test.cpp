/*
 * Checks how WorkspaceController merges messages and chat lists from disk, server and reconnection
 * into one ordered state. A load shows the disk page, asks servidor for pages starting from the
 * cursor kept in almacen, merges the answers and stores the new cursor and the start of the
 * unbroken history. Refreshing the chat list can drop chats or leave a held reload point, which
 * the chat's next load uses up. Tests that continue an earlier sync must seed both sincronizados
 * and cursores before loading. PorDentro reaches the private helpers that have no public entry.
 */
#include "controller_fixture.h"
#include "support/por_dentro.h"

#include <QCoreApplication>

namespace tolvan::test {
namespace {

Json chatA() { return Json{{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", 300}}; }

// Builds n messages with ids prefijo0, prefijo1 and so on, spaced paso milliseconds apart. A paso
// of 0 puts them all at the same instant, which the paging test relies on.
JsonList serie(const std::string& prefijo, int n, int64_t desde, int64_t paso = 1) {
    JsonList r;
    for (int i = 0; i < n; ++i) r.push_back(ControladorTest::msg(prefijo + std::to_string(i), desde + i * paso));
    return r;
}

// ---- Ordering ----

struct CasoPosicion {
    const char* lista;
    // Empty stands for a message without a time, which goes to the end of the list.
    std::optional<int64_t> t;
    size_t posicion;
};

class PosicionCronologica : public ::testing::TestWithParam<CasoPosicion> {};

TEST_P(PosicionCronologica, InsertionPoint) {
    EXPECT_EQ(WorkspaceController::posicionCronologica(parseJson(GetParam().lista), GetParam().t), GetParam().posicion);
}

// The results fit a walk from the end of the list: step over pending rows and rows later than t,
// and stop at a failed row, a row without a time, or one at or before t. For t = 50 the pending
// row at 9 is stepped over and the row at 1 stops the walk, giving 1. For t = 1 the failed row
// stops it at once, giving 2, even though the row at 5 is later than t.
INSTANTIATE_TEST_SUITE_P(
    Casos, PosicionCronologica,
    ::testing::Values(CasoPosicion{R"([{"createdAtMs":1},{"createdAtMs":3}])", std::nullopt, 2},
                      CasoPosicion{R"([{"createdAtMs":1},{"createdAtMs":3}])", 2, 1},
                      CasoPosicion{R"([{"createdAtMs":1},{"createdAtMs":3}])", 3, 2},  // equal times keep arrival order
                      CasoPosicion{R"([{"createdAtMs":1},{"createdAtMs":9,"status":"pending"}])", 50, 1},
                      CasoPosicion{R"([{"createdAtMs":5},{"createdAtMs":9,"status":"failed"}])", 1, 2},
                      CasoPosicion{R"([{"createdAtMs":5},{"text":"sin hora"},{"createdAtMs":9}])", 1, 2},
                      CasoPosicion{R"([])", 4, 0}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

TEST(IgualProfundo, MapsIgnoreKeyOrderListsDoNot) {
    EXPECT_TRUE(PorDentro::_igualProfundo(parseJson(R"({"a":1,"b":[1,{"c":2,"d":3}]})"),
                                          parseJson(R"({"b":[1,{"d":3,"c":2}],"a":1})")));
    EXPECT_FALSE(PorDentro::_igualProfundo(parseJson("[1,2]"), parseJson("[2,1]")));
    // A key holding null differs from a missing key, so a field that appears with null still
    // counts as a change.
    EXPECT_FALSE(PorDentro::_igualProfundo(parseJson(R"({"a":1})"), parseJson(R"({"a":1,"b":null})")));
}

// ---- Loading a chat ----

TEST_F(ControladorTest, FirstSyncTakesOnePageAndSetsTheContiguousStart) {
    conChats({chatA()});
    // Times run from 1000 to 1059. The newest page of 50 begins at m10, hence a start of 1010 and
    // a cursor of 1059; the ten older messages are left for a later request.
    servidor->mensajes["a"] = serie("m", 60, 1000);
    runTask(c->loadMessages("a"));
    const auto pedidos = servidor->de("fetchMessages");
    ASSERT_EQ(pedidos.size(), 1u);
    // No lower bound is sent, because a chat never synchronised has no cursor to continue from.
    EXPECT_EQ(pedidos[0].after, std::nullopt);
    EXPECT_EQ(chat("a")["messages"].size(), 50u);
    EXPECT_EQ(almacen->inicios.at("a"), 1010);
    EXPECT_EQ(almacen->cursores.at("a"), 1059);
    EXPECT_TRUE(almacen->sincronizados.count("a"));
    EXPECT_TRUE(c->mensajesCargados().count("a"));
}

// A load that brings messages names them, and not their chat as a whole: a chat named whole
// makes its board read every task again (a load, or a check that the chat still exists,
// looked the chat up with the accessor that marks it changed).
TEST_F(ControladorTest, ALoadNamesItsMessagesNotItsChatAsAWhole) {
    conChats({chatA()});
    servidor->mensajes["a"] = serie("m", 3, 1000);
    // Delivers notifications still queued from the setup before the listeners exist; otherwise
    // they could be taken for the load's own.
    QCoreApplication::processEvents();
    QStringList nombrados, insertados;
    QObject::connect(c.get(), &WorkspaceController::chatsCambiados, [&](const QStringList& ids) { nombrados << ids; });
    QObject::connect(c.get(), &WorkspaceController::mensajesCambiados,
                     [&](const QString& chatId, const QStringList& insertadas, const QStringList&, const QStringList&) {
                         if (chatId == QLatin1String("a")) insertados << insertadas;
                     });
    // The first pass inserts three messages. The second finds them already held and must announce
    // none, and neither pass may name the chat.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        runTask(c->loadMessages("a"));
        QCoreApplication::processEvents();
        EXPECT_EQ(insertados, vez == 0 ? (QStringList{"m0", "m1", "m2"}) : QStringList{});
        EXPECT_FALSE(nombrados.contains(QStringLiteral("a"))) << nombrados.join(',').toStdString();
        insertados.clear();
        nombrados.clear();
    }
}

TEST_F(ControladorTest, ShortFirstSyncMeansTheWholeHistoryIsHeld) {
    conChats({chatA()});
    servidor->mensajes["a"] = serie("m", 3, 1000);
    runTask(c->loadMessages("a"));
    // Three messages are fewer than a page of 50, so nothing older exists. That is stored as 0
    // rather than as the oldest time held, 1000.
    EXPECT_EQ(almacen->inicios.at("a"), 0);
}

TEST_F(ControladorTest, PagingStopsWhenTheCursorDoesNotMove) {
    conChats({chatA()});
    almacen->sincronizados.insert("a");
    almacen->cursores["a"] = 5000;
    servidor->mensajes["a"] = serie("s", 50, 5000, 0);  // fifty messages in one millisecond
    runTask(c->loadMessages("a"));
    const auto pedidos = servidor->de("fetchMessages");
    ASSERT_EQ(pedidos.size(), 2u);
    // One below the stored cursor, so messages sharing the cursor's millisecond are asked for
    // again instead of being missed.
    EXPECT_EQ(pedidos[0].after, 4999);
    // The full page calls for another request, now from 5000. Repeating 4999 would bring the same
    // fifty messages each time, so paging must end once the cursor stands still.
    EXPECT_EQ(pedidos[1].after, 5000);
    EXPECT_EQ(chat("a")["messages"].size(), 50u);
}

TEST_F(ControladorTest, ForwardSyncPagesUntilAShortPage) {
    conChats({chatA()});
    almacen->sincronizados.insert("a");
    almacen->cursores["a"] = 100;
    // Times 101 to 220 arrive as pages of 50, 50 and 20. The last is short, which ends the paging
    // after three requests with the cursor at 220.
    servidor->mensajes["a"] = serie("p", 120, 101);
    runTask(c->loadMessages("a"));
    EXPECT_EQ(servidor->cuantas("fetchMessages"), 3);
    EXPECT_EQ(chat("a")["messages"].size(), 120u);
    EXPECT_EQ(almacen->cursores.at("a"), 220);
}

TEST_F(ControladorTest, DiskPageShowsUnsentMessagesAsFailedAndExplained) {
    conChats({chatA()});
    almacen->mensajes["a"] = {
        msg("d1", 100), msg("p", 110, {{"status", "pending"}, {"isMe", true}}),
        msg("img", 120, {{"status", "pending"}, {"type", "image"}, {"isMe", true}}),
        msg("vid", 130,
            {{"status", "failed"}, {"type", "video"}, {"localPath", "/tmp/v.mp4"}, {"uploadProgress", 0.4}}),
        msg("grande", 140, {{"status", "failed"}, {"type", "file"}, {"falloCodigo", "muy_grande"}})};
    // With the server failing, what the list shows can only come from the disk page.
    servidor->fallar["fetchMessages"] = 0;
    runTask(c->loadMessages("a"));
    const Json& lista = chat("a")["messages"];
    ASSERT_EQ(lista.size(), 5u);
    // A pending message read from disk has no send running behind it, so it is shown as failed and
    // can be retried.
    EXPECT_EQ(lista[1]["status"], "failed");
    // The image has no localPath, so there is nothing left to upload. The video below still has
    // its file and is only marked as interrupted, without its stale progress.
    EXPECT_EQ(lista[2]["falloCodigo"], "sin_fuente");
    EXPECT_EQ(lista[2]["falloTexto"], "El archivo ya no está disponible. Volvé a adjuntarlo");
    EXPECT_EQ(lista[3]["falloCodigo"], "interrumpido");
    EXPECT_FALSE(lista[3].contains("uploadProgress"));
    // A failure code already stored is kept, not replaced by a general one.
    EXPECT_EQ(lista[4]["falloCodigo"], "muy_grande");
    // The server failed: the chat stays unsynchronised so the next load tries again.
    EXPECT_FALSE(c->mensajesCargados().count("a"));
}

TEST_F(ControladorTest, ServerCopyOfMyPendingTextTakesItsPlace) {
    Json a = chatA();
    // Two identical texts wait to be confirmed. One server copy may settle only one of them,
    // otherwise the second message would be lost.
    a["messages"] = {msg("m1", 100), msg("t1", 0, {{"status", "pending"}, {"isMe", true}, {"text", "hola"}}),
                     msg("t2", 0, {{"status", "pending"}, {"isMe", true}, {"text", "hola"}})};
    conChats({a});
    servidor->mensajes["a"] = {msg("m1", 100), msg("s1", 200, {{"isMe", true}, {"text", "hola"}})};
    runTask(c->loadMessages("a"));
    // "s1" takes the place of "t1", the first match, and "t2" stays pending at the end.
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s1", "t2"}));
    EXPECT_TRUE(c->confirmado("t1"));
    ASSERT_EQ(almacen->borrados.size(), 1u);
    EXPECT_EQ(almacen->borrados[0].second, "t1");
}

TEST_F(ControladorTest, ConfirmationsKeepTheNewest500) {
    crear(false);
    // Notes 0 to 500, one more than the limit, so the oldest, "0", is dropped.
    for (int i = 0; i < 501; ++i) dentro(c)._anotarConfirmado(QString::number(i), "s");
    EXPECT_FALSE(c->confirmado("0"));
    EXPECT_TRUE(c->confirmado("1"));
    // Noting "1" again makes it the newest. The next new entry therefore pushes out "2", which has
    // become the oldest.
    dentro(c)._anotarConfirmado("1", "s");
    dentro(c)._anotarConfirmado("nuevo", "s");
    EXPECT_TRUE(c->confirmado("1"));
    EXPECT_FALSE(c->confirmado("2"));
}

TEST_F(ControladorTest, ConcurrentLoadsShareOneRun) {
    conChats({chatA()});
    servidor->mensajes["a"] = serie("m", 3, 1000);
    Compuerta compuerta;
    servidor->compuertaDeMensajes = &compuerta;
    int terminadas = 0;
    // The controller and counter are passed as parameters because a coroutine keeps those in its
    // own frame, while lambda captures live in the closure object.
    auto cargar = [](WorkspaceController* ctrl, int* hechas) -> QCoro::Task<void> {
        co_await ctrl->loadMessages("a");
        ++*hechas;
    };
    auto primera = cargar(c.get(), &terminadas);
    auto segunda = cargar(c.get(), &terminadas);
    // Both tasks have started by now and are held by the closed gate, so the second call really
    // overlaps the first.
    EXPECT_EQ(terminadas, 0);
    compuerta.abrir();
    ASSERT_TRUE(waitUntil([&] { return terminadas == 2; }, 2000));
    // The second caller waits for the run in progress and finishes with it instead of asking the
    // server again.
    EXPECT_EQ(servidor->cuantas("fetchMessages"), 1);
    EXPECT_EQ(chat("a")["messages"].size(), 3u);
}

TEST_F(ControladorTest, VanishedChatIsForgottenEverywhere) {
    conChats({chatA(), Json{{"id", "b"}, {"name", "B"}}});
    servidor->mensajes["b"] = serie("m", 2, 10);
    runTask(c->loadMessages("b"));
    ASSERT_TRUE(c->mensajesCargados().count("b"));
    servidor->chats = {chatA()};
    // "b" is missing from the new list, so it must leave memory, the set of loaded chats and the
    // disk together. If it stayed marked as loaded, its return could skip a needed load.
    runTask(c->refreshChats());
    EXPECT_EQ(dentro(c)._chatPorId("b"), nullptr);
    EXPECT_FALSE(c->mensajesCargados().count("b"));
    EXPECT_EQ(almacen->chats.count("b"), 0u);
}

// A chat the server stops listing forgets that its history ended: listed again, it asks for
// its older pages again.
TEST_F(ControladorTest, AChatThatVanishedAndCameBackAsksForItsOlderPagesAgain) {
    conChats({chatA()});
    // Of 80 messages the first load takes the newest 50. The older page brings the remaining 30,
    // which is short and marks the history as ended.
    servidor->mensajes["a"] = serie("m", 80, 1000, 10);
    runTask(c->loadMessages("a"));
    EXPECT_TRUE(runTask(c->cargarAnteriores("a")));
    ASSERT_FALSE(c->hayMasAnteriores("a"));
    servidor->chats = {Json{{"id", "b"}, {"name", "B"}}};
    runTask(c->refreshChats());
    // Confirms the chat is really gone before it is listed again; otherwise the last check would
    // prove nothing about forgetting.
    ASSERT_EQ(c->mensajesDe("a"), nullptr);
    servidor->chats = {chatA()};
    runTask(c->refreshChats());
    EXPECT_TRUE(c->hayMasAnteriores("a"));
}

TEST_F(ControladorTest, RefreshedListKeepsTheOrderOfActivity) {
    conChats({chatA(), Json{{"id", "b"}, {"name", "B"}, {"lastMessageAtMs", 100}}});
    // The server lists its chats in an order of its own; a new message moved "b" up.
    servidor->chats = {Json{{"id", "c"}, {"name", "C"}, {"lastMessageAtMs", 50}}, chatA(),
                       Json{{"id", "b"}, {"name", "B"}, {"lastMessageAtMs", 900}},
                       Json{{"id", "d"}, {"name", "D"}, {"lastMessageAtMs", 500}}};
    runTask(c->refreshChats());
    std::vector<std::string> orden;
    for (const Json& ch : c->chatsEnOrden()) orden.push_back(ch.value("id", ""));
    // Sorted by last activity, newest first: 900, 500, 300, 50. New chats are placed by the same
    // rule as known ones.
    EXPECT_EQ(orden, (std::vector<std::string>{"b", "d", "a", "c"}));
}

TEST_F(ControladorTest, ReloadForAnUnloadedChatIsHeldThenUsedAsTheLowerCursor) {
    Json a = chatA();
    // Gives the first list a baseline: a reload is noticed by comparing recargaAt between the old
    // and new lists.
    a["recargaAt"] = 1;
    conChats({a});
    almacen->sincronizados.insert("a");
    almacen->cursores["a"] = 9000;
    a["recargaAt"] = 2;
    a["recargaDesde"] = 7000;
    servidor->chats = {a};
    runTask(c->refreshChats());
    a["recargaAt"] = 3;
    a["recargaDesde"] = 8000;
    servidor->chats = {a};
    runTask(c->refreshChats());
    ASSERT_TRUE(waitUntil([&] { return c->recargasRetenidas().count("a") > 0; }, 2000));
    // 7000 is held as 6999. The later request from 8000 must not raise it, or messages between the
    // two would be skipped.
    EXPECT_EQ(c->recargasRetenidas().at("a"), 6999);
    runTask(c->loadMessages("a"));
    // The held point wins over the higher cursor of 9000 and is lowered by one like any cursor,
    // giving 6998. Using it also clears it.
    EXPECT_EQ(servidor->de("fetchMessages").front().after, 6998);
    EXPECT_TRUE(c->recargasRetenidas().empty());
}

TEST_F(ControladorTest, NewChatWithReloadRequestAsksNothing) {
    conChats({});
    // A chat absent from the previous list has nothing outdated to reload. The same data counts
    // once the chat was already known without recargaAt, and then yields its recargaDesde.
    EXPECT_TRUE(PorDentro::_recargasNuevas({}, {Json{{"id", "n"}, {"recargaAt", 1}, {"recargaDesde", 5}}}).empty());
    const auto r =
        PorDentro::_recargasNuevas({Json{{"id", "n"}}}, {Json{{"id", "n"}, {"recargaAt", 1}, {"recargaDesde", 5}}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].second, 5);
}

TEST_F(ControladorTest, ReconnectCatchesUpFromTheNewestConfirmedMessage) {
    conChats({chatA(), Json{{"id", "b"}, {"name", "B"}, {"lastMessageAtMs", 50}}});
    servidor->mensajes["a"] = serie("m", 3, 1000);
    runTask(c->loadMessages("a"));
    c->openChat("a");
    servidor->mensajes["a"].push_back(msg("perdido", 2000));
    // Forgets the requests of the first load, so the first one found below belongs to the
    // reconnection.
    servidor->llamadas.clear();
    runTask(dentro(c)._resincronizarTrasReconectar());
    EXPECT_EQ(idsDe("a").back(), "perdido");
    // "b" was never loaded, so it is not fetched now. Its last known activity, 50, is held as the
    // point its next load must start from.
    EXPECT_EQ(c->recargasRetenidas().at("b"), 50);
    const auto pedidos = servidor->de("fetchMessages");
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos.front().chatId, "a");
}

}  // namespace
}  // namespace tolvan::test
