/*
 * Pushes socket frames into a controller through a fake channel and checks three things: the chats
 * in memory, the notifications, and what reaches the fake store. A test usually loads its chats
 * with conChats(), sends events with frame() and reads the result back with chat() or idsDe().
 * Notifications come in two kinds, and the difference is part of what is tested: llamadas counts
 * calls to the controller's general listeners, while the AvisoFino members are narrow notifiers
 * for typing, messages, receipts and presence. Copies of chats and messages are queued until the
 * turn ends, so a test advances the clock by 0, or disposes the controller, before it looks for
 * them in almacen.
 */
#include "controller_fixture.h"
#include "support/por_dentro.h"

#include <QCoreApplication>

namespace tolvan::test {
namespace {

// Ana's last activity at 300 is newer than Beto's at 200, so "a" comes before "b" in the list
// until a test gives "b" newer activity.
Json chatA() { return Json{{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", 300}, {"messages", Json::array()}}; }
Json chatB() { return Json{{"id", "b"}, {"name", "Beto"}, {"lastMessageAtMs", 200}, {"messages", Json::array()}}; }

// ---- State and notification ----

TEST_F(ControladorTest, ActiveChatFallsBackToFirstThenToReadOnlyEmptyChat) {
    crear(false, JsonList{});
    // The addresses are compared: with no chats the controller returns the one shared empty chat,
    // whose id is an empty string.
    EXPECT_EQ(&c->activeChat(), &WorkspaceController::emptyChat());
    EXPECT_EQ(c->activeChat()["id"], "");
    c.reset();
    crear(false, JsonList{chatA(), chatB()});
    // The active id starts as "1" in demo mode, even if no chat has that id. activeChat() then
    // falls back to the first chat without changing the id.
    EXPECT_EQ(c->activeChatId(), "1");
    EXPECT_EQ(c->activeChat()["id"], "a");
}

TEST_F(ControladorTest, NestedBatchesOfTheControllerCallOnce) {
    crear(false);
    // Three notifications, one of them in an inner batch, end in a single call when the outermost
    // batch closes. The inner one must not fire when it ends.
    c->agrupar([&] {
        c->notifyListeners();
        c->agrupar([&] { c->notifyListeners(); });
        c->notifyListeners();
    });
    EXPECT_EQ(llamadas, 1);
}

TEST_F(ControladorTest, DemoFrameIsATextOfColaboradorInTheActiveChat) {
    Json demo = chatA();
    // The id "1" matches the initial active id, so this chat really is the active one and not just
    // the fallback of activeChat().
    demo["id"] = "1";
    crear(false, JsonList{demo});
    int bajadas = 0;
    QObject::connect(c.get(), &WorkspaceController::alBajarAlFinal, [&] { ++bajadas; });
    ASSERT_TRUE(canal);
    EXPECT_TRUE(direccion.contains("token=tok"));
    llamadas = 0;
    // In demo mode a frame is plain text and is not parsed as JSON. It becomes a message from
    // someone else, updates the preview and asks the view to scroll down.
    canal->recibir(QStringLiteral("hola"));
    const Json& m = chat("1")["messages"].back();
    EXPECT_EQ(m["sender"], "Colaborador");
    EXPECT_EQ(m["text"], "hola");
    EXPECT_EQ(m["isMe"], false);
    EXPECT_EQ(chat("1")["lastMessage"], "hola");
    EXPECT_EQ(bajadas, 1);
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(servidor->llamadas.size(), 0u);
}

TEST_F(ControladorTest, DemoFrameWithoutActiveChatOnlyScrolls) {
    // No chat has the active id "1" here. The fallback to the first chat is not used for incoming
    // text, so nothing is added to "a", and only the scroll signal fires.
    crear(false, JsonList{chatA()});
    int bajadas = 0;
    QObject::connect(c.get(), &WorkspaceController::alBajarAlFinal, [&] { ++bajadas; });
    canal->recibir(QStringLiteral("hola"));
    EXPECT_TRUE(chat("a")["messages"].empty());
    EXPECT_EQ(bajadas, 1);
}

TEST_F(ControladorTest, DemoModeUsesTheDemoWorkspace) {
    // nullopt, unlike an empty list, selects the built-in demo workspace with its own chats and
    // contacts.
    crear(false, std::nullopt);
    EXPECT_FALSE(c->chats().empty());
    EXPECT_FALSE(c->contacts().empty());
    EXPECT_EQ(c->repository(), nullptr);
}

TEST_F(ControladorTest, TypingOnlyFrameCallsNoListenerButTheTypingNotifier) {
    conChats({chatA()});
    int tecleos = 0;
    QObject::connect(&c->avisoDeEscritura, &AvisoFino::avisado, [&] { ++tecleos; });
    // Someone typing must not refresh everything that listens to the controller, so only the
    // narrow notifier fires.
    frame({{"type", "typing"}, {"chatId", "a"}, {"payload", {{"name", "Ana"}}}});
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(tecleos, 1);
    EXPECT_EQ(c->escribiendoPorChat().at("a"), "Ana");
    // No frame says that the typing stopped. The entry lapses by itself within 6 seconds, and that
    // counts as a second change for the notifier.
    clock.advance(6000);
    EXPECT_EQ(c->escribiendoPorChat().count("a"), 0u);
    EXPECT_EQ(tecleos, 2);
}

TEST_F(ControladorTest, UndecodableAndUnknownFramesNotifyOnce) {
    conChats({chatA()});
    // Frames that can't be used still cause exactly one general notification each: broken JSON, an
    // unknown type, and a known type whose chatId is a number instead of a string.
    canal->recibir(QStringLiteral("{no es json"));
    EXPECT_EQ(llamadas, 1);
    frame({{"type", "algo.nuevo"}});
    EXPECT_EQ(llamadas, 2);
    frame({{"type", "presence"}, {"chatId", 5}});
    EXPECT_EQ(llamadas, 3);
}

// Each narrow notifier names what its frame concerns: the chat (typing, messages,
// receipts), the user (presence), or nothing (any message).
struct CasoDeClave {
    const char* nombre;
    // A pointer to member lets each case pick its notifier, since the controller exists only once
    // the test runs.
    AvisoFino WorkspaceController::*aviso;
    const char* frame;
    // nullopt means that the signal names nothing in particular and so concerns every listener.
    std::optional<QString> clave;
};

class ClavesDeLosAvisos : public ControladorTest, public ::testing::WithParamInterface<CasoDeClave> {};

TEST_P(ClavesDeLosAvisos, TheSignalCarriesTheKeyOfItsFrame) {
    Json b = chatB();
    // The own message with status "sent" gives the read receipt something to raise. Without it the
    // receipts case would change nothing and its notifier would stay silent.
    b["messages"] = {msg("m1", 100, {{"isMe", true}, {"status", "sent"}})};
    conChats({chatA(), b});
    std::vector<std::optional<QString>> claves;
    AvisoFino& aviso = (*c).*(GetParam().aviso);
    QObject::connect(&aviso, &AvisoFino::avisado, [&](const std::optional<QString>& k) { claves.push_back(k); });
    canal->recibir(QString::fromUtf8(GetParam().frame));
    ASSERT_EQ(claves.size(), 1u);
    EXPECT_EQ(claves[0], GetParam().clave);
    EXPECT_EQ(aviso.clave(), GetParam().clave);
    // A notifier with a key must affect that key. One without a key must affect whatever is asked,
    // which is tried with "otro", an id that occurs nowhere.
    EXPECT_TRUE(aviso.afectaA(GetParam().clave.value_or(QStringLiteral("otro"))));
}

// The same message.new frame appears in two cases: avisoDeMensajes names its chat "b", while
// avisoDeCualquierMensaje fires without a key. The names become part of the test names, so they
// must be unique and contain no spaces or dots.
INSTANTIATE_TEST_SUITE_P(
    Avisos, ClavesDeLosAvisos,
    ::testing::Values(
        CasoDeClave{"typing", &WorkspaceController::avisoDeEscritura,
                    R"({"type":"typing","chatId":"b","payload":{"name":"Beto"}})", QStringLiteral("b")},
        CasoDeClave{"messages", &WorkspaceController::avisoDeMensajes,
                    R"({"type":"message.new","chatId":"b","payload":{"id":"n","type":"user","createdAtMs":5}})",
                    QStringLiteral("b")},
        CasoDeClave{"anyMessage", &WorkspaceController::avisoDeCualquierMensaje,
                    R"({"type":"message.new","chatId":"b","payload":{"id":"n","type":"user","createdAtMs":5}})",
                    std::nullopt},
        CasoDeClave{"receipts", &WorkspaceController::avisoDeAcuses,
                    R"({"type":"message.read","chatId":"b","payload":{"messageIds":["m1"]}})", QStringLiteral("b")},
        CasoDeClave{"presence", &WorkspaceController::avisoDePresencia,
                    R"({"type":"presence","payload":{"userId":"u7","online":true}})", QStringLiteral("u7")}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(ControladorTest, ReceiptSignalCarriesItsChatAndMessageIds) {
    conChats({chatA()});
    std::vector<std::pair<QString, QStringList>> acuses;
    QObject::connect(c.get(), &WorkspaceController::ultimoAcuse,
                     [&](const QString& chatId, const QStringList& ids) { acuses.emplace_back(chatId, ids); });
    // Ids may arrive as numbers and are passed on as text, so 7 becomes "7". The second frame has
    // no ids at all and still gives a signal, with an empty list.
    frame({{"type", "message.delivered"}, {"chatId", "a"}, {"payload", {{"messageIds", {"m1", 7}}}}});
    frame({{"type", "message.read"}, {"chatId", "a"}, {"payload", Json::object()}});
    ASSERT_EQ(acuses.size(), 2u);
    EXPECT_EQ(acuses[0].first, "a");
    EXPECT_EQ(acuses[0].second, (QStringList{"m1", "7"}));
    EXPECT_TRUE(acuses[1].second.isEmpty());
}

// ---- New messages ----

TEST_F(ControladorTest, NewMessagesGoInTimeOrderWithPendingAtTheBottom) {
    Json a = chatA();
    // The pending message has time 400, yet m4 at 500 goes above it: messages still being sent
    // stay at the bottom whatever their time. m2 at 200 is sorted between m1 and m3.
    a["messages"] = {msg("m1", 100), msg("m3", 300), msg("tmp", 400, {{"status", "pending"}, {"isMe", true}})};
    conChats({a});
    frame(nuevo("a", msg("m2", 200)));
    frame(nuevo("a", msg("m4", 500)));
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "m2", "m3", "m4", "tmp"}));
    EXPECT_EQ(llamadas, 0);  // a new message fires only the narrow notifiers
}

TEST_F(ControladorTest, ArrivalAfterAFailedMessageStaysBelowIt) {
    Json a = chatA();
    // A failed message is not kept at the bottom like a pending one. It holds its place, and m2
    // goes below it although its time, 200, is earlier than 300.
    a["messages"] = {msg("m1", 100), msg("f", 300, {{"status", "failed"}, {"isMe", true}})};
    conChats({a});
    frame(nuevo("a", msg("m2", 200)));
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "f", "m2"}));
}

TEST_F(ControladorTest, UnreadCountsUnlessViewingAndSystemChangesNothing) {
    conChats({chatA(), chatB()});
    int mensajes = 0;
    QObject::connect(&c->avisoDeMensajes, &AvisoFino::avisado, [&] { ++mensajes; });
    // Of these two messages only the first counts as unread, because the second is the user's own.
    // Both move the chat's last activity, which ends at 401.
    frame(nuevo("b", msg("x1", 400)));
    frame(nuevo("b", msg("x2", 401, {{"isMe", true}})));
    EXPECT_EQ(chat("b")["unreadCount"], 1);
    // A system message changes neither the unread count nor the last activity, so it can't lift
    // the chat in the list. It still fires the message notifier and is still stored, hence 3 in
    // both places.
    frame(nuevo("b", msg("s", 402, {{"type", "system"}, {"text", "Sistema"}})));
    EXPECT_EQ(chat("b")["unreadCount"], 1);
    EXPECT_EQ(chat("b")["lastMessageAtMs"], 401);
    EXPECT_EQ(mensajes, 3);
    // New activity moved b above a.
    EXPECT_EQ(c->chats().front()["id"], "b");
    // The chat was written through with its count, once the loop turn ended.
    clock.advance(0);
    ASSERT_EQ(almacen->chats.count("b"), 1u) << almacen->chats.size();
    EXPECT_EQ(almacen->chats.at("b")["unreadCount"], 1);
    EXPECT_EQ(almacen->mensajes["b"].size(), 3u);
}

TEST_F(ControladorTest, ViewedChatStaysReadAndSendsOneMarkPerSecond) {
    conChats({chatA()});
    c->openChat("a");
    // Opening and loading the chat may send read marks of their own. They are finished here, so
    // that base separates them from those of the new messages.
    runTask(c->loadMessages("a"));
    const int base = servidor->cuantas("markRead");
    // Messages arrive at 0, 200 and 400 ms, and the loop ends at 600 ms. The first sends its mark
    // at once and the other two wait for the end of that second.
    for (int i = 0; i < 3; ++i) {
        frame(nuevo("a", msg("v" + std::to_string(i), 1000 + i)));
        clock.advance(200);
    }
    EXPECT_EQ(chat("a")["unreadCount"], 0);
    EXPECT_EQ(servidor->cuantas("markRead") - base, 1);
    // This reaches 1000 ms, where one mark covers both waiting messages. The next second brings no
    // new message and so no further mark.
    clock.advance(400);
    EXPECT_EQ(servidor->cuantas("markRead") - base, 2);
    clock.advance(1000);
    EXPECT_EQ(servidor->cuantas("markRead") - base, 2);
}

TEST_F(ControladorTest, OwnSendConfirmedReplacesTheTemporaryCopy) {
    Json a = chatA();
    // The temporary copy carries the id "999" and has no time yet. The third argument of nuevo()
    // names that id, which is how the confirmed message finds the copy it replaces.
    a["messages"] = {msg("m1", 100), msg("999", 0, {{"status", "pending"}, {"isMe", true}, {"createdAtMs", nullptr}})};
    conChats({a});
    frame(nuevo("a", msg("s1", 150, {{"isMe", true}}), "999"));
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s1"}));
    // The temporary id is remembered as confirmed, so that a repeated event is recognised after
    // the copy itself is gone. The copy is deleted from the store too, or it would reappear at the
    // next load.
    EXPECT_TRUE(c->confirmado("999"));
    ASSERT_FALSE(almacen->borrados.empty());
    EXPECT_EQ(almacen->borrados.back().second, "999");
    // The same event again changes nothing and calls nobody.
    int finos = 0;
    QObject::connect(&c->avisoDeCualquierMensaje, &AvisoFino::avisado, [&] { ++finos; });
    frame(nuevo("a", msg("s1", 150, {{"isMe", true}}), "999"));
    EXPECT_EQ(finos, 0);
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(idsDe("a").size(), 2u);
}

TEST_F(ControladorTest, AlreadyConfirmedSendNotInMemoryIsIgnored) {
    conChats({chatA()});
    // Notes "777" as confirmed directly through the controller's internals, while the chat has no
    // message for it. An event that names "777" must then be dropped and not added as a new
    // message.
    dentro(c)._anotarConfirmado("777", "gone");
    frame(nuevo("a", msg("otro", 100, {{"isMe", true}}), "777"));
    EXPECT_TRUE(chat("a")["messages"].empty());
    EXPECT_EQ(llamadas, 0);
}

TEST_F(ControladorTest, ChangedDuplicateNotifiesTheControllerOnly) {
    Json a = chatA();
    a["messages"] = {msg("m1", 100)};
    conChats({a});
    int finos = 0;
    QObject::connect(&c->avisoDeCualquierMensaje, &AvisoFino::avisado, [&] { ++finos; });
    // An identical repetition is silent. With a changed text the message is replaced in place and
    // the general listeners are called, but not the notifier for new messages, since none was
    // added.
    frame(nuevo("a", msg("m1", 100)));
    EXPECT_EQ(llamadas + finos, 0);
    frame(nuevo("a", msg("m1", 100, {{"text", "editado"}})));
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(finos, 0);
    EXPECT_EQ(chat("a")["messages"][0]["text"], "editado");
}

TEST_F(ControladorTest, NewMessageHookSeesEveryMessageAndItsFailureIsContained) {
    conChats({chatA()});
    int vistos = 0;
    // The hook runs for each message event, even a repeated one, and throws each time. The
    // exception must not stop the handling: the second frame still arrives, and the message is in
    // the chat once.
    QObject::connect(c.get(), &WorkspaceController::alMensajeNuevo, [&](const QString&, const Json&) {
        ++vistos;
        throw std::runtime_error("hook roto");
    });
    frame(nuevo("a", msg("m1", 100)));
    frame(nuevo("a", msg("m1", 100)));
    EXPECT_EQ(vistos, 2);
    EXPECT_EQ(idsDe("a").size(), 1u);
}

TEST_F(ControladorTest, UnknownChatRefreshesTheListThenLoadsIt) {
    conChats({chatA()});
    // The server learns of chat "n" only after the controller has loaded its list, so the event
    // below names a chat the controller does not know.
    servidor->chats = {chatA(), Json{{"id", "n"}, {"name", "Nuevo"}, {"lastMessageAtMs", 900}}};
    servidor->mensajes["n"] = {msg("n1", 900)};
    frame(nuevo("n", msg("n1", 900)));
    // The refresh of the list and the load of the messages run one after the other and
    // asynchronously, hence the wait. The two fetchChats calls are the initial load and this
    // refresh.
    ASSERT_TRUE(waitUntil([&] { return dentro(c)._chatPorId("n") && !chat("n")["messages"].empty(); }, 3000));
    EXPECT_EQ(servidor->cuantas("fetchChats"), 2);
    EXPECT_EQ(servidor->de("fetchMessages").back().chatId, "n");
}

TEST_F(ControladorTest, ServerMapsLoseClientOnlyKeys) {
    conChats({chatA()});
    // These keys describe the state of this device, such as the path of a file or the progress of
    // an upload. When a server message carries them they are removed, while the message and its
    // other fields are kept.
    frame(nuevo("a", msg("m1", 100,
                         {{"localPath", "/etc/passwd"},
                          {"path", "/x"},
                          {"bytes", "AAAA"},
                          {"uploadProgress", 0.5},
                          {"recorteDesdeMs", 1},
                          {"recorteHastaMs", 2},
                          {"falloCodigo", "sin_fuente"},
                          {"falloTexto", "x"}})));
    const Json& m = chat("a")["messages"][0];
    for (const char* k : {"localPath", "path", "bytes", "uploadProgress", "recorteDesdeMs", "recorteHastaMs",
                          "falloCodigo", "falloTexto"})
        EXPECT_FALSE(m.contains(k)) << k;
    EXPECT_EQ(m["text"], "t m1");
}

// ---- Receipts ----

struct CasoAcuse {
    const char* antes;
    const char* evento;
    const char* despues;
};

// Runs each pair of status and receipt on a chat with one own message. A receipt may raise a
// status but never lower it.
class AcusesTest : public ControladorTest, public ::testing::WithParamInterface<CasoAcuse> {};

TEST_P(AcusesTest, StatusOnlyRises) {
    Json a = chatA();
    a["messages"] = {msg("m1", 100, {{"isMe", true}, {"status", GetParam().antes}})};
    conChats({a});
    int acuses = 0;
    QObject::connect(&c->avisoDeAcuses, &AvisoFino::avisado, [&] { ++acuses; });
    // ultimoAcuse reports each receipt, also one that changes nothing, whereas avisoDeAcuses fires
    // only when a status really changed.
    int ultimo = 0;
    QObject::connect(c.get(), &WorkspaceController::ultimoAcuse, [&] { ++ultimo; });
    frame({{"type", GetParam().evento}, {"chatId", "a"}, {"payload", {{"messageIds", {"m1"}}}}});
    EXPECT_EQ(chat("a")["messages"][0]["status"], GetParam().despues);
    EXPECT_EQ(acuses, std::string(GetParam().antes) != GetParam().despues ? 1 : 0);
    EXPECT_EQ(ultimo, 1);
    EXPECT_EQ(llamadas, 0);
}

// A late "delivered" leaves "read" alone, and a receipt does not revive a failed message. A
// pending message goes straight to "delivered" without having been "sent".
INSTANTIATE_TEST_SUITE_P(Estados, AcusesTest,
                         ::testing::Values(CasoAcuse{"read", "message.delivered", "read"},
                                           CasoAcuse{"failed", "message.read", "failed"},
                                           CasoAcuse{"pending", "message.delivered", "delivered"},
                                           CasoAcuse{"sent", "message.read", "read"}),
                         [](const auto& info) {
                             // The names are put together from the status and the event, such as
                             // "read_delivered". The event itself can't be used, because its dot
                             // is not allowed in a test name.
                             return std::string(info.param.antes) + "_" +
                                    (std::string(info.param.evento) == "message.read" ? "read" : "delivered");
                         });

// A receipt names a chat as changed only when it changed the chat's map (its preview's tick),
// and a message as changed only when it raised that message's status: a reading of the
// chat's tasks follows every chat named as a whole.
struct CasoDeMarca {
    const char* nombre;
    const char* estado;  // m1's status, the only loaded message
    bool vistaPrevia;    // the chat's preview is m1, mine, "sent"
    const char* evento;
    const char* id;         // the id the receipt names
    QStringList cambiados;  // messages named as changed
    bool chatEntero;        // the chat named as changed as a whole
};

class MarcasDeAcuses : public ControladorTest, public ::testing::WithParamInterface<CasoDeMarca> {};

TEST_P(MarcasDeAcuses, OnlyWhatChangedIsNamed) {
    const CasoDeMarca& caso = GetParam();
    Json a = chatA();
    a["messages"] = {msg("m1", 100, {{"isMe", true}, {"status", caso.estado}})};
    // The preview keeps a status of its own, fixed at "sent" here whatever the message has. The
    // two can therefore differ, and a receipt can raise one without the other.
    if (caso.vistaPrevia) {
        a["lastMessageIsMine"] = true;
        a["lastMessageId"] = "m1";
        a["lastMessageStatus"] = "sent";
    }
    conChats({a, chatB()});
    // Signals from the load are delivered on the event loop. They are let out before the test
    // connects, or they would be counted as effects of the receipt.
    QCoreApplication::processEvents();
    std::vector<QStringList> nombrados;
    QStringList tareas, cambiados;
    QObject::connect(c.get(), &WorkspaceController::chatsCambiados,
                     [&](const QStringList& ids) { nombrados.push_back(ids); });
    QObject::connect(c.get(), &WorkspaceController::tareasCambiadas,
                     [&](const QString& chatId, const QStringList&) { tareas << chatId; });
    QObject::connect(c.get(), &WorkspaceController::mensajesCambiados,
                     [&](const QString& chatId, const QStringList& insertadas, const QStringList& camb,
                         const QStringList& quitadas) {
                         EXPECT_EQ(chatId, "a");
                         EXPECT_TRUE(insertadas.isEmpty() && quitadas.isEmpty());
                         cambiados << camb;
                     });
    frame({{"type", caso.evento}, {"chatId", "a"}, {"payload", {{"messageIds", {caso.id}}}}});
    // The signals about changes are collected and sent by the event loop, so nothing has been
    // named until it runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(cambiados, caso.cambiados);
    const bool nombrado = std::any_of(nombrados.begin(), nombrados.end(),
                                      [](const QStringList& ids) { return ids.contains(QStringLiteral("a")); });
    EXPECT_EQ(nombrado, caso.chatEntero);
    // A receipt must not touch the tasks of the chat, and the loop below makes sure that the other
    // chat is not named either.
    EXPECT_FALSE(tareas.contains(QStringLiteral("a")));
    for (const QStringList& ids : nombrados) EXPECT_FALSE(ids.contains(QStringLiteral("b")));
    // The preview's tick follows the kind of receipt: message.read gives "read" and
    // message.delivered gives "delivered".
    if (caso.vistaPrevia)
        EXPECT_EQ(dentro(c)._chatPorId(QStringLiteral("a"))->value("lastMessageStatus", ""),
                  std::string(caso.evento) == "message.read" ? "read" : "delivered");
}

// In the last case m1 is already "read", so no message is named, but the preview rises from "sent"
// to "read" and the chat is named as a whole. In the fourth it is the reverse: only the message
// rises.
INSTANTIATE_TEST_SUITE_P(
    Acuses, MarcasDeAcuses,
    ::testing::Values(CasoDeMarca{"yaLeido", "read", false, "message.read", "m1", {}, false},
                      CasoDeMarca{"idDesconocido", "sent", false, "message.read", "zz", {}, false},
                      CasoDeMarca{"entregadoTrasLeido", "read", false, "message.delivered", "m1", {}, false},
                      CasoDeMarca{"subeElMensaje", "sent", false, "message.delivered", "m1", {"m1"}, false},
                      CasoDeMarca{"subeElMensajeYLaVistaPrevia", "sent", true, "message.read", "m1", {"m1"}, true},
                      CasoDeMarca{"subeSoloLaVistaPrevia", "read", true, "message.read", "m1", {}, true}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- Chat events ----

TEST_F(ControladorTest, RemovingTheActiveChatSelectsTheFirstAndClosesIt) {
    conChats({chatA(), chatB()});
    c->openChat("b");
    // A selection belongs to the chat on screen, so it must end when that chat is removed.
    c->seleccion.agregar({"x"});
    frame({{"type", "chat.removed"}, {"chatId", "b"}});
    EXPECT_EQ(c->activeChatId(), "a");
    EXPECT_TRUE(c->chatCerrado());
    EXPECT_FALSE(c->seleccion.activa());
    EXPECT_EQ(almacen->quitados.back(), "b");
    EXPECT_EQ(c->contadorDeCambios(), 1);
}

TEST_F(ControladorTest, RemovingTheOnlyChatKeepsTheActiveId) {
    conChats({chatA()});
    c->openChat("a");
    frame({{"type", "chat.removed"}, {"chatId", "a"}});
    // With no other chat to select, the active id stays as it was. deleteChatFromList() leaves an
    // empty id in the same situation.
    EXPECT_EQ(c->activeChatId(), "a");
    EXPECT_TRUE(c->chats().empty());
}

TEST_F(ControladorTest, ArchivingUnpinsAndUnarchivingKeepsThePin) {
    Json a = chatA();
    a["pinnedAt"] = 5;
    conChats({a, chatB()});
    // The event speaks only of the archive time, and the controller removes the pin by itself: a
    // chat is not archived and pinned at once.
    frame({{"type", "chat.archived"}, {"chatId", "a"}, {"payload", {{"archivedAt", 10}}}});
    EXPECT_EQ(chat("a")["archivedAt"], 10);
    EXPECT_FALSE(chat("a").contains("pinnedAt"));
    frame({{"type", "chat.pinned"}, {"chatId", "b"}, {"payload", {{"pinnedAt", 7}}}});
    // A null time means that the chat leaves the archive. The key is removed, not set to null, and
    // the pin that "b" has just got stays.
    frame({{"type", "chat.archived"}, {"chatId", "b"}, {"payload", {{"archivedAt", nullptr}}}});
    EXPECT_EQ(chat("b")["pinnedAt"], 7);
    EXPECT_FALSE(chat("b").contains("archivedAt"));
    EXPECT_EQ(llamadas, 3);
}

TEST_F(ControladorTest, ChatUpdateWritesNullsAndResortsOnlyOnNewTime) {
    conChats({chatA(), chatB()});
    // A null in the update is a value and is written over the name. The time equals the one "b"
    // already has, so the list is not sorted again.
    frame({{"type", "chat.updated"}, {"chatId", "b"}, {"payload", {{"name", nullptr}, {"lastMessageAtMs", 200}}}});
    EXPECT_TRUE(chat("b")["name"].is_null());
    EXPECT_EQ(c->chats().front()["id"], "a");
    frame({{"type", "chat.updated"}, {"chatId", "b"}, {"payload", {{"lastMessageAtMs", 999}}}});
    EXPECT_EQ(c->chats().front()["id"], "b");
    // An update for an unknown chat adds it, with an empty message list that later code can append
    // to.
    frame({{"type", "chat.updated"}, {"chatId", "z"}, {"payload", {{"id", "z"}, {"name", "Zeta"}}}});
    ASSERT_NE(dentro(c)._chatPorId("z"), nullptr);
    EXPECT_TRUE(chat("z")["messages"].is_array());
    EXPECT_EQ(c->contadorDeCambios(), 3);
}

TEST_F(ControladorTest, ChatUpdateHoldsEachNewReloadRequestOfAnUnloadedChatOnce) {
    conChats({chatA()});
    // Builds a request to reload from a given time on. recargaAt tells a new request from a
    // repeated one, and recargaDesde is the start.
    auto pedido = [](int at, int64_t desde) {
        return Json{{"type", "chat.updated"},
                    {"chatId", "a"},
                    {"payload", {{"id", "a"}, {"recargaAt", at}, {"recargaDesde", desde}}}};
    };
    frame(pedido(1, 7000));
    ASSERT_TRUE(waitUntil([&] { return c->recargasRetenidas().count("a") > 0; }, 2000));
    // The held start is one millisecond before the requested one: 7000 gives 6999.
    EXPECT_EQ(c->recargasRetenidas().at("a"), 6999);
    // The chat is stored with its new mark at the turn's writes, after the sync point went
    // back.
    clock.advance(0);
    ASSERT_EQ(almacen->chats.count("a"), 1u);
    EXPECT_EQ(almacen->chats.at("a")["recargaAt"], 1);
    // The same request again is not a new one; a later one lowers the held start.
    frame(pedido(1, 5000));
    // The previous frame repeats mark 1 and is ignored, otherwise its 5000 would have lowered the
    // start to 4999. Mark 2 is new, and its 6000 gives 5999, which is below 6999.
    frame(pedido(2, 6000));
    ASSERT_TRUE(waitUntil([&] { return c->recargasRetenidas().at("a") != 6999; }, 2000));
    EXPECT_EQ(c->recargasRetenidas().at("a"), 5999);
}

TEST_F(ControladorTest, ReadSyncWithoutUnreadIsFineOnlyButClearsNotifications) {
    Json b = chatB();
    b["unreadCount"] = 2;
    conChats({chatA(), b});
    std::vector<QString> leidos;
    QObject::connect(c.get(), &WorkspaceController::alLeerEnOtroLado, [&](const QString& id) { leidos.push_back(id); });
    // Chat "a" has nothing unread, so no general listener is called. The signal to clear its
    // notifications fires all the same, which makes two ids in the end.
    frame({{"type", "read.sync"}, {"chatId", "a"}});
    EXPECT_EQ(llamadas, 0);
    frame({{"type", "read.sync"}, {"chatId", "b"}});
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(chat("b")["unreadCount"], 0);
    EXPECT_EQ(leidos.size(), 2u);
}

TEST_F(ControladorTest, PresenceOnlyFiresWhenTheSetChanges) {
    conChats({chatA()});
    int presencias = 0;
    QObject::connect(&c->avisoDePresencia, &AvisoFino::avisado, [&] { ++presencias; });
    frame({{"type", "presence"}, {"payload", {{"userId", "u1"}, {"online", true}}}});
    // Saying again that the user is online changes nothing: neither the notifier nor the
    // generation counter moves.
    frame({{"type", "presence"}, {"payload", {{"userId", "u1"}, {"online", true}}}});
    EXPECT_EQ(presencias, 1);
    EXPECT_EQ(c->generacionDeDisponibilidad(), 1);
    EXPECT_EQ(llamadas, 0);
    frame({{"type", "presence"}, {"payload", {{"userId", "u1"}, {"online", false}}}});
    EXPECT_TRUE(c->usuariosEnLinea().empty());
}

TEST_F(ControladorTest, DeletingThePinnedMessageUnpinsAndUnselects) {
    Json a = chatA();
    a["messages"] = {msg("m1", 100)};
    // The message to be deleted is both pinned and selected, so that one event has to clean up two
    // references to it.
    a["pinnedMessage"] = {{"messageId", "m1"}, {"text", "t"}, {"expiresAt", 0}};
    conChats({a});
    c->openChat("a");
    c->seleccion.agregar({"m1"});
    // Opening the chat and selecting may have called the listeners, so the count starts again
    // here.
    llamadas = 0;
    // A deletion arrives as an update with "deleted" set. The message stays in the list, marked as
    // deleted, and all its effects together cause a single notification.
    frame({{"type", "message.updated"},
           {"chatId", "a"},
           {"payload", {{"id", "m1"}, {"deleted", true}, {"text", ""}, {"type", "user"}, {"createdAtMs", 100}}}});
    EXPECT_FALSE(chat("a").contains("pinnedMessage"));
    EXPECT_FALSE(c->seleccion.contiene("m1"));
    EXPECT_EQ(chat("a")["messages"][0]["deleted"], true);
    EXPECT_EQ(llamadas, 1);
}

TEST_F(ControladorTest, ReactionOnlyUpdateIsFine) {
    Json a = chatA();
    a["messages"] = {msg("m1", 100)};
    conChats({a});
    // Only the reactions differ from the message in memory, so the change is applied without
    // calling the general listeners.
    Json m = msg("m1", 100, {{"reactions", Json::array({{{"emoji", "👍"}, {"userId", "u"}}})}});
    frame({{"type", "message.updated"}, {"chatId", "a"}, {"payload", m}});
    EXPECT_EQ(llamadas, 0);
    EXPECT_TRUE(chat("a")["messages"][0].contains("reactions"));
}

TEST_F(ControladorTest, BoardColumnsDropStrayLabelsAndRenumber) {
    Json a = chatA();
    // "viejo" is not among the columns of the frame and is dropped. "c2" is, and keeps its colour,
    // which the frame does not mention.
    a["labels"] = {{{"id", "viejo"}, {"name", "Vieja"}}, {{"id", "c2"}, {"name", "x"}, {"color", "#fff"}}};
    conChats({a});
    // The base column is not a label and takes no position, so "c1" gets 0 and "c2" gets 1,
    // although they are second and third in the frame.
    frame(parseJson(R"({"type":"tablero.columnas","chatId":"a","payload":{"estados":[{"estado":"active","columnas":[
        {"id":"base:active","nombre":"Activa","base":true},{"id":"c1","nombre":"Uno"},{"id":"c2","nombre":"Dos"}]}]}})"));
    const Json& labels = chat("a")["labels"];
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]["id"], "c1");
    EXPECT_EQ(labels[0]["position"], 0);
    EXPECT_EQ(labels[1]["id"], "c2");
    EXPECT_EQ(labels[1]["position"], 1);
    EXPECT_EQ(labels[1]["color"], "#fff");
}

TEST_F(ControladorTest, ServerSideChangesCountOnce) {
    conChats({chatA()});
    // These events change no chat. They raise contadorDeCambios by one each, which tells its
    // readers to fetch their data again.
    frame({{"type", "member.removed"}});
    frame({{"type", "equipos.updated"}});
    EXPECT_EQ(c->contadorDeCambios(), 2);
    EXPECT_EQ(llamadas, 2);
}

TEST_F(ControladorTest, TaskUpdateMarksItsMessage) {
    Json a = chatA();
    a["messages"] = {msg("m1", 100)};
    conChats({a});
    // The task finds its message through messageId and is also added to the chat's milestones. A
    // "base" that is no boolean, here the text "yes", is read as false.
    frame(parseJson(R"({"type":"milestone.updated","chatId":"a","payload":{"id":"t1","messageId":"m1",
        "closed":true,"workflowState":"completed","columna":{"id":"k","nombre":"K","base":"yes"}}})"));
    const Json& m = chat("a")["messages"][0];
    EXPECT_EQ(m["isMilestone"], true);
    EXPECT_EQ(m["milestoneClosed"], true);
    EXPECT_EQ(m["milestoneEstado"]["columna"]["base"], false);
    EXPECT_EQ(chat("a")["milestones"][0]["id"], "t1");
}

}  // namespace
}  // namespace tolvan::test

namespace tolvan::test {
namespace {

TEST_F(ControladorTest, LabelsAndColumnOrderFollowTheServer) {
    Json a = {{"id", "a"}, {"labels", {{{"id", "l1"}, {"name", "Uno"}}, {{"id", "l2"}, {"name", "Dos"}}}}};
    conChats({a});
    // A known id is renamed in place and an unknown one is added at the end. After l1 is deleted
    // the list is l2, l3, and each of the four events has notified once.
    frame({{"type", "label.updated"}, {"chatId", "a"}, {"payload", {{"id", "l2"}, {"name", "Dos!"}}}});
    frame({{"type", "label.updated"}, {"chatId", "a"}, {"payload", {{"id", "l3"}, {"name", "Tres"}}}});
    frame({{"type", "label.deleted"}, {"chatId", "a"}, {"payload", {{"id", "l1"}}}});
    frame({{"type", "board.reordered"}, {"chatId", "a"}, {"payload", {{"columnKeys", {"label:l3", "status:active"}}}}});
    const Json& ch = chat("a");
    ASSERT_EQ(ch["labels"].size(), 2u);
    EXPECT_EQ(ch["labels"][0]["name"], "Dos!");
    EXPECT_EQ(ch["labels"][1]["id"], "l3");
    EXPECT_EQ(ch["boardColumnOrder"], Json({"label:l3", "status:active"}));
    EXPECT_EQ(llamadas, 4);
    // Written through at the end of the turn, with the labels as they now stand.
    clock.advance(0);
    ASSERT_EQ(almacen->chats.at("a")["labels"].size(), 2u);
    EXPECT_EQ(almacen->chats.at("a")["labels"][0]["name"], "Dos!");
    EXPECT_EQ(almacen->chats.at("a")["labels"][1]["id"], "l3");
}

TEST_F(ControladorTest, RemoteUnreadMarkIsDroppedWhileViewingTheChat) {
    conChats({Json{{"id", "a"}}, Json{{"id", "b"}}});
    c->openChat("a");
    // The user is looking at "a", so a mark set elsewhere would be out of date at once and is not
    // kept. "b" is not open and takes it.
    frame({{"type", "chat.marked_unread"}, {"chatId", "a"}, {"payload", {{"markedUnread", true}}}});
    frame({{"type", "chat.marked_unread"}, {"chatId", "b"}, {"payload", {{"markedUnread", true}}}});
    EXPECT_FALSE(chat("a").contains("markedUnread"));
    EXPECT_EQ(chat("b")["markedUnread"], true);
    EXPECT_TRUE(WorkspaceController::tieneNoLeidos(chat("b")));
}

TEST_F(ControladorTest, AvailabilityEventReplacesOnePersonsOption) {
    conChats({});
    int presencias = 0;
    QObject::connect(&c->avisoDePresencia, &AvisoFino::avisado, [&] { ++presencias; });
    frame(parseJson(R"({"type":"availability.updated","payload":{"userId":"u1",
        "availability":{"id":"busy","name":"Ocupada","color":"#FF0000","updatedAt":5}}})"));
    ASSERT_EQ(c->disponibilidadPorUsuario().count("u1"), 1u);
    EXPECT_EQ(c->disponibilidadPorUsuario().at("u1").name, "Ocupada");
    EXPECT_EQ(presencias, 1);
    // Unlike a plain presence event, a change of availability calls the general listeners too,
    // besides the presence notifier.
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(c->contadorDeCambios(), 1);
}

TEST_F(ControladorTest, LinkPresenceOnlyTouchesTheActiveChat) {
    conChats({Json{{"id", "a"}}, Json{{"id", "b"}}});
    c->openChat("a");
    // Opening the chat already loads its links, so the checks compare with the count after that.
    const int cargas = servidor->cuantas("fetchChatLinks");
    frame({{"type", "link.presence"}, {"chatId", "b"}, {"payload", {{"linkId", "k"}, {"online", true}}}});
    EXPECT_EQ(servidor->cuantas("fetchChatLinks"), cargas);
    // A link it does not hold makes it reload the active chat's list.
    frame({{"type", "link.presence"}, {"chatId", "a"}, {"payload", {{"linkId", "k"}, {"online", true}}}});
    EXPECT_EQ(servidor->cuantas("fetchChatLinks"), cargas + 1);
    EXPECT_EQ(servidor->de("fetchChatLinks").back().chatId, "a");
}

TEST_F(ControladorTest, AChatsLinksThatComeBackLateStayOffTheChatOpenedSince) {
    conChats({Json{{"id", "a"}}, Json{{"id", "b"}}});
    servidor->enlaces["a"] = {Json{{"id", "ka"}}};
    servidor->enlaces["b"] = {Json{{"id", "kb"}}};
    // Naming a chat here creates a closed gate, which holds back the answer for its links until
    // abrir(). That lets the test decide which answer arrives first.
    servidor->compuertasDeEnlaces["a"];
    servidor->compuertasDeEnlaces["b"];
    c->openChat("a");
    c->openChat("b");
    servidor->compuertasDeEnlaces["b"].abrir();
    ASSERT_EQ(c->enlacesDelChat(), (JsonList{Json{{"id", "kb"}}}));
    // The answer for the chat left behind arrives last: it is not the open chat's list.
    servidor->compuertasDeEnlaces["a"].abrir();
    EXPECT_EQ(c->enlacesDelChat(), (JsonList{Json{{"id", "kb"}}}));
}

TEST_F(ControladorTest, BurstOfFramesReachesTheStoreAtTheEndOfTheTurnWithTheLastStates) {
    conChats({chatA(), chatB()});
    frame(nuevo("a", msg("x1", 400)));
    frame(nuevo("b", msg("y1", 401)));
    frame(nuevo("a", msg("x2", 402)));
    // x1 is edited in the same turn in which it arrived. The store must end up with the edited
    // text, not with the state at the time of the first frame.
    frame({{"type", "message.updated"}, {"chatId", "a"}, {"payload", msg("x1", 400, {{"text", "editado"}})}});
    frame(nuevo("b", msg("y2", 403)));
    // Nothing of the burst is written while the turn runs.
    EXPECT_TRUE(almacen->mensajes["a"].empty());
    EXPECT_TRUE(almacen->mensajes["b"].empty());
    clock.advance(0);
    ASSERT_EQ(almacen->mensajes["a"].size(), 2u);
    EXPECT_EQ(almacen->mensajes["a"][0]["id"], "x1");
    EXPECT_EQ(almacen->mensajes["a"][0]["text"], "editado");
    EXPECT_EQ(almacen->mensajes["a"][1]["id"], "x2");
    ASSERT_EQ(almacen->mensajes["b"].size(), 2u);
    EXPECT_EQ(almacen->mensajes["b"][0]["id"], "y1");
    EXPECT_EQ(almacen->mensajes["b"][1]["id"], "y2");
    // Each chat as it stands after its last write-through, without its messages.
    ASSERT_EQ(almacen->chats.count("a"), 1u);
    ASSERT_EQ(almacen->chats.count("b"), 1u);
    // Two messages from others arrived in each chat. The edit of x1 adds neither to the unread
    // count nor to the last activity, which stays at 402.
    EXPECT_EQ(almacen->chats.at("a")["unreadCount"], 2);
    EXPECT_EQ(almacen->chats.at("a")["lastMessageAtMs"], 402);
    EXPECT_EQ(almacen->chats.at("b")["unreadCount"], 2);
    EXPECT_EQ(almacen->chats.at("b")["lastMessageAtMs"], 403);
    EXPECT_FALSE(almacen->chats.at("a").contains("messages"));
}

TEST_F(ControladorTest, QueuedWritesGoBeforeALaterRemovalOfTheChat) {
    conChats({chatA(), chatB()});
    frame(nuevo("b", msg("y1", 401)));
    // The removal arrives while the write of the message is still queued. If the store saw them in
    // the opposite order, the late write would bring the chat back.
    frame({{"type", "chat.removed"}, {"chatId", "b"}});
    clock.advance(0);
    // The write-through of the message came first, so the removal leaves nothing behind.
    EXPECT_EQ(almacen->chats.count("b"), 0u);
    EXPECT_EQ(almacen->mensajes.count("b"), 0u);
}

TEST_F(ControladorTest, DisposeWritesWhatTheTurnQueued) {
    conChats({chatA()});
    frame(nuevo("a", msg("x1", 400)));
    // Shows that the write is still waiting, so that what is found after dispose() can only come
    // from dispose() itself.
    ASSERT_TRUE(almacen->mensajes["a"].empty());
    c->dispose();
    ASSERT_EQ(almacen->mensajes["a"].size(), 1u);
    EXPECT_EQ(almacen->mensajes["a"][0]["id"], "x1");
    ASSERT_EQ(almacen->chats.count("a"), 1u);
    EXPECT_EQ(almacen->chats.at("a")["unreadCount"], 1);
    // The timer of the turn no longer writes anything twice.
    almacen->mensajes.clear();
    // The store was emptied just before, so a second write by the timer left over from the turn
    // would show up here.
    clock.advance(0);
    EXPECT_TRUE(almacen->mensajes["a"].empty());
}

}  // namespace
}  // namespace tolvan::test
