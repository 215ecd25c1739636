// The workspace controller against tolvan-devserver on loopback: the real REST client,
// WebSocket client and SQLite cache.
#include "con_servidor.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"
#include "support/por_dentro.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace tolvan::test {
namespace {

// Runs one WorkspaceController against the live server. A test acts through the controller,
// through the cache before the controller exists, or through a second signed-in user, then checks
// the held chats, the cache or the server's log of requests.
class ControladorConServidor : public ConServidorDePrueba {
protected:
    void crear() { c = std::make_unique<WorkspaceController>(opciones()); }

    // The socket is waited for apart from the load, for up to five seconds. An ASSERT in here
    // returns from this helper only: the calling test goes on with the failure recorded.
    void cargarYConectar() {
        crear();
        runTask(c->loadFromBackend());
        ASSERT_TRUE(c->chatsCargados());
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
    }

    // The chat map with its loaded messages under "messages", as it is now (a copy kept
    // until the test ends).
    const Json& chat(const char* id) {
        const QString clave = QString::fromUtf8(id);
        const Json* ch = dentro(c)._chatPorId(clave);
        EXPECT_NE(ch, nullptr);
        // A missing chat fails the test without stopping it, so the caller still needs something
        // to read. The "messages" key has to be there because operator[] on a const Json requires
        // an existing key.
        static const Json vacio = Json{{"messages", Json::array()}};
        if (!ch) return vacio;
        Json copia = *ch;
        // The timeline's messages are laid over the copy, so whatever the chat map holds under
        // that key does not count.
        copia["messages"] = c->mensajesDe(clave)->comoLista();
        return copias_.emplace_back(std::move(copia));
    }
    // A deque keeps references to its elements valid when more are added at the end, which a
    // vector would not, so a chat returned earlier can still be read after later calls. Each copy
    // is a snapshot: a wait has to call chat() again on every pass to see a change.
    std::deque<Json> copias_;

    // Counts read marks as the server saw them, from its request log, so a mark the controller
    // only believes it sent is not counted.
    int lecturasDe(const std::string& chatId) {
        int n = 0;
        // Kept in a local so that the loop below refers into a value that outlives it.
        const Json recibido = server.received();
        for (const auto& r : recibido["requests"])
            if (r.value("method", "") == "POST" && r.value("path", "") == "/api/chats/" + chatId + "/read") ++n;
        return n;
    }

    // Signs in with the peer invitation and opens a socket of its own, so what it sends reaches
    // the controller as another member's. The pointer is returned even if opening failed, with the
    // test marked as failed.
    std::unique_ptr<DevServerPeer> companero() {
        const auto otro = server.signIn(DevServer::kPeerInvitation);
        auto peer = std::make_unique<DevServerPeer>();
        EXPECT_TRUE(peer->open(server.wsUrl(otro.token)));
        return peer;
    }

    // Times may repeat but not go back: 10, 10, 12 is in order and 10, 12, 11 is not. Pending
    // messages are skipped and do not move the mark that later ones are compared with.
    static bool enOrden(const Json& mensajes) {
        int64_t previo = 0;
        for (const auto& m : mensajes) {
            if (m.value("status", "") == "pending") continue;
            // The int64_t default also sets the type that value() returns; milliseconds since 1970
            // do not fit in 32 bits. A message without the key counts as 0 and so fails after any
            // positive time.
            const int64_t t = m.value("createdAtMs", int64_t{0});
            if (t < previo) return false;
            previo = t;
        }
        return true;
    }
};

TEST_F(ControladorConServidor, SessionLoadsFromWarmCacheThenFromServer) {
    // The cache starts with an outdated name for a chat the server has, and with a chat the server
    // does not have.
    runTask(almacen->upsertChat(Json{{"id", "1"}, {"name", "Nombre viejo"}, {"lastMessageAtMs", 5}}));
    runTask(almacen->upsertChat(Json{{"id", "borrado"}, {"name", "Ya no existe"}, {"lastMessageAtMs", 9}}));
    crear();
    std::vector<std::string> nombresVistos;
    // Connected before the load so that the first change is seen. The name is noted only while
    // chat 1 is held, which makes the first entry the name from the cache if the cache is shown
    // first.
    QObject::connect(c.get(), &WorkspaceController::cambiado, [&] {
        if (const Json* ch = dentro(c)._chatPorId("1")) nombresVistos.push_back(ch->value("name", ""));
    });
    runTask(c->loadFromBackend());
    ASSERT_FALSE(nombresVistos.empty());
    EXPECT_EQ(nombresVistos.front(), "Nombre viejo");
    EXPECT_EQ(chat("1")["name"], "Workspace Alpha");
    // The server's list replaces the cached one: a chat found only in the cache goes away.
    EXPECT_EQ(dentro(c)._chatPorId("borrado"), nullptr);
    EXPECT_EQ(c->myUserId(), DevServer::kDemoUserId);
    EXPECT_FALSE(c->contacts().empty());
    EXPECT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
    // The cache now follows the server's list.
    const JsonList guardados = runTask(almacen->loadChats());
    bool conAlpha = false;
    for (const auto& g : guardados) conAlpha = conAlpha || g.value("name", "") == "Workspace Alpha";
    EXPECT_TRUE(conAlpha);
}

// A second load of the session starts from the cache, whose chats hold no messages yet,
// while the first load is still storing the open chat's page: the chat's messages come
// back, to the load and to a later open, instead of the chat staying empty.
TEST_F(ControladorConServidor, ASecondLoadWhileAChatsPageIsStoredBringsItsMessagesBack) {
    crear();
    // Being filled doubles as the mark that the second load has started, so later insertions do
    // not start a third. It also keeps the task within reach for isReady().
    std::optional<QCoro::Task<void>> segunda;
    // Once the page is in the chat's timeline and its writes to the cache are on their way.
    QObject::connect(c.get(), &WorkspaceController::mensajesCambiados, c.get(),
                     [&](const QString& chatId, const QStringList& insertadas) {
                         if (!segunda && chatId == QStringLiteral("1") && !insertadas.isEmpty())
                             segunda.emplace(c->loadFromBackend());
                     });
    runTask(c->loadFromBackend());
    // The load opens chat 1 by itself, and that is what brings in the page the handler above waits
    // for.
    ASSERT_EQ(c->activeChatId(), QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return segunda && segunda->isReady(); }, 10000));
    // mensajesDe can give null while there is no timeline, so the pointer is tested before its
    // size.
    EXPECT_TRUE(waitUntil([&] { return c->mensajesDe("1") && c->mensajesDe("1")->size() > 0; }, 3000))
        << "the second load left chat 1 without messages";
    c->openChat("1");
    EXPECT_TRUE(waitUntil([&] { return c->mensajesDe("1") && c->mensajesDe("1")->size() > 0; }, 3000))
        << "opening chat 1 did not bring its messages";
}

TEST_F(ControladorConServidor, MessageFromAnotherMemberArrivesInOrderAndCountsUnread) {
    cargarYConectar();
    runTask(c->loadMessages("1"));
    // Messages were loaded without opening the chat. With it open, the new message would be read
    // at once and the unread count would not go up.
    ASSERT_TRUE(c->chatCerrado());
    // The count may not start at zero, so the check below is for one more than this.
    const int64_t antes = chat("1").value("unreadCount", int64_t{0});
    auto peer = companero();
    peer->send(
        {{"type", "message.send"}, {"chatId", "1"}, {"clientTempId", "p-1"}, {"payload", {{"text", "Hola desde H"}}}});
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json& m = chat("1")["messages"];
            return !m.empty() && m.back().value("text", "") == "Hola desde H";
        },
        5000));
    EXPECT_EQ(chat("1").value("unreadCount", int64_t{0}), antes + 1);
    EXPECT_TRUE(enOrden(chat("1")["messages"]));
    // The default is true so that a message without the key fails the check.
    EXPECT_EQ(chat("1")["messages"].back().value("isMe", true), false);
}

TEST_F(ControladorConServidor, OpenChatSendsAtMostOneReadMarkPerSecond) {
    cargarYConectar();
    c->openChat("1");
    ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count("1") > 0; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return lecturasDe("1") == 1; }, 3000));  // the one of opening
    // Takes the opening's mark out of the log; the counts below start from zero.
    server.reset();
    auto peer = companero();
    for (int i = 0; i < 3; ++i)
        peer->send({{"type", "message.send"},
                    {"chatId", "1"},
                    {"clientTempId", "p-" + std::to_string(i)},
                    {"payload", {{"text", "r" + std::to_string(i)}}}});
    ASSERT_TRUE(waitUntil([&] { return chat("1")["messages"].back().value("text", "") == "r2"; }, 5000));
    EXPECT_EQ(chat("1").value("unreadCount", int64_t{-1}), 0);
    // Three quick messages give two marks, not three: one straight away, and one trailing mark
    // that covers the rest.
    EXPECT_TRUE(waitUntil([&] { return lecturasDe("1") == 1; }, 500));
    // The trailing mark comes once the second is over, and nothing after it.
    EXPECT_TRUE(waitUntil([&] { return lecturasDe("1") == 2; }, 2500));
    QElapsedTimer quieto;
    quieto.start();
    // Used as a pause, so its result is ignored. It lasts longer than the one-second spacing, long
    // enough for a third mark to show up if there were one.
    waitUntil([&] { return quieto.elapsed() > 1300; }, 2000);
    EXPECT_EQ(lecturasDe("1"), 2);
}

TEST_F(ControladorConServidor, ReconnectCatchesUpOnMessagesMissedWhileDown) {
    cargarYConectar();
    runTask(c->loadMessages("1"));
    const int cambiosAntes = c->contadorDeCambios();
    // Refusal comes before the drop; the other way round, a quick reconnection could get in
    // between.
    ASSERT_EQ(server.refuseSockets(true).status, 200);
    ASSERT_EQ(server.dropSockets().status, 200);
    ASSERT_TRUE(waitUntil([&] { return !c->conectado(); }, 3000));
    // The first reconnection attempt comes within a second and is refused; the next one
    // waits at least another second.
    QElapsedTimer reloj;
    reloj.start();
    waitUntil([&] { return reloj.elapsed() > 1100; }, 2000);
    ASSERT_FALSE(c->conectado());
    ASSERT_EQ(server.refuseSockets(false).status, 200);
    auto peer = companero();
    peer->send({{"type", "message.send"},
                {"chatId", "1"},
                {"clientTempId", "perdido"},
                {"payload", {{"text", "Mientras no estabas"}}}});
    // The peer waits for the server to announce its message, so the server has taken it before the
    // controller is allowed time to reconnect.
    ASSERT_TRUE(peer->nextOfType("message.new").is_object());
    ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 8000));
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& m : chat("1")["messages"])
                if (m.value("text", "") == "Mientras no estabas") return true;
            return false;
        },
        5000));
    EXPECT_GT(c->contadorDeCambios(), cambiosAntes);
    EXPECT_TRUE(enOrden(chat("1")["messages"]));
}

// A loaded chat's recent voice notes are handed to the preloader, as full addresses on the
// server, and nothing else of the chat is.
TEST_F(ControladorConServidor, LoadingAChatHandsItsVoiceNotesToThePreloader) {
    QStringList pedidas;
    auto o = opciones();
    // The hook has to be in the options before the controller is built, since they are moved into
    // it.
    o.precargarMedio = [&](const QString& url) { pedidas << url; };
    c = std::make_unique<WorkspaceController>(std::move(o));
    runTask(c->loadFromBackend());
    runTask(c->loadMessages(QStringLiteral("1")));
    QStringList notas;
    for (const auto& m : chat("1")["messages"])
        if (m.value("type", "") == "audio") notas << QString::fromStdString(m.value("mediaUrl", ""));
    // Both lists must hold something, or the loop below would pass without checking anything.
    ASSERT_FALSE(notas.isEmpty());
    ASSERT_FALSE(pedidas.isEmpty());
    for (const QString& url : pedidas) {
        const QUrl direccion(url);
        EXPECT_EQ(direccion.authority(), QUrl(server.baseUrl()).authority()) << url.toStdString();
        // Paths are compared, not whole addresses, because the chat's mediaUrl need not carry the
        // server's host. The check goes one way: each address asked for is a voice note, but a
        // note left out is not an error.
        EXPECT_TRUE(std::any_of(notas.begin(), notas.end(), [&](const QString& nota) {
            return QUrl(nota).path() == direccion.path();
        })) << url.toStdString();
    }
}

}  // namespace
}  // namespace tolvan::test
