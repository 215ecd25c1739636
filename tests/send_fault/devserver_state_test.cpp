// The dev server's state file: a restarted server goes on with the same device tokens,
// chats, messages and per-person settings; tokens are not written in the clear; a broken file stops the start.
#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace tolvan::test {
namespace {

// Each test gets the directory of TempDirTest, and conEstado() and leerEstado() both name
// estado.json inside it, so a test reads the same file its server was told to use.
class EstadoDelServidor : public TempDirTest {
protected:
    DevServer::Options conEstado() {
        DevServer::Options o;
        o.stateFile = filePath("estado.json");
        return o;
    }

    // Gives empty bytes when the file cannot be opened, so a waitUntil() on its content simply
    // keeps polling until the file exists.
    QByteArray leerEstado() {
        QFile f(filePath("estado.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Takes the list either as a bare array or under "messages". Any status but 200 records a
    // failure and gives an empty array, so callers can still iterate.
    static Json mensajes(DevServer& server, const QString& token, const char* chatId) {
        const auto r = server.get(QStringLiteral("/api/chats/%1/messages?limit=200").arg(chatId), token);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        if (r.status != 200) return Json::array();
        const Json body = r.json();
        return body.is_array() ? body : body.value("messages", Json::array());
    }

    // Sends one text from the peer's socket and waits for the server's echo.
    static Json enviar(DevServer& server, const DevServer::Session& como, const std::string& texto) {
        // A new socket for every call, so sending after a restart does not depend on a connection
        // from before it.
        DevServerPeer peer;
        EXPECT_TRUE(peer.open(server.wsUrl(como.token)));
        peer.send({{"type", "message.send"},
                   {"chatId", "3"},
                   {"clientTempId", "t-" + texto},
                   {"payload", {{"text", texto}}}});
        return peer.nextOfType("message.new");
    }
};

TEST_F(EstadoDelServidor, RestartKeepsTokensChatsMessagesAndSettingsAndGoesOnWithFreshIds) {
    DevServer server(conEstado());
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto demo = server.signInDemo();
    const Json antes = enviar(server, demo, "antes del reinicio");
    ASSERT_TRUE(antes.is_object());
    // The id the server gave the message, taken from its echo and compared with the stored list
    // after the restart.
    const std::string idAntes = antes["payload"].value("id", "");

    // Written after the change, without waiting for a shutdown.
    ASSERT_TRUE(waitUntil([&] { return leerEstado().contains("antes del reinicio"); }, 3000));
    // The wait above has already seen the message in the file, so this search does not pass merely
    // because nothing was written yet.
    EXPECT_FALSE(leerEstado().contains(demo.token.toUtf8())) << "the token itself is in the state file";
    // Masks out all but the two read bits: mode 0600 leaves 0, while 0644 leaves both set and
    // fails.
    EXPECT_EQ(QFileInfo(filePath("estado.json")).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // A per-person setting of another section.
    ASSERT_EQ(server.post(QStringLiteral("/api/users/u-contacto-c/block"), Json::object(), demo.token).status, 200);

    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    EXPECT_EQ(server.get(QStringLiteral("/api/me"), demo.token).status, 200);
    const auto bloqueos = server.get(QStringLiteral("/api/me/blocks"), demo.token);
    ASSERT_EQ(bloqueos.status, 200);
    ASSERT_EQ(bloqueos.json().size(), 1u);
    EXPECT_EQ(bloqueos.json().at(0).value("id", ""), "u-contacto-c");
    const Json despues = enviar(server, demo, "después del reinicio");
    ASSERT_TRUE(despues.is_object());

    const Json lista = mensajes(server, demo.token, "3");
    std::set<std::string> ids;
    int64_t tiempoAnterior = 0;
    std::vector<std::string> textos;
    for (const Json& m : lista) {
        // insert() reports false for an id already in the set, as would happen if numbering began
        // again after the restart and reused one.
        EXPECT_TRUE(ids.insert(m.value("id", "")).second) << "repeated id " << m.value("id", "");
        // Strictly greater, so two messages with the same time fail too; starting from 0 also
        // rejects a missing time.
        EXPECT_GT(m.value("createdAtMs", int64_t{0}), tiempoAnterior);
        tiempoAnterior = m.value("createdAtMs", int64_t{0});
        textos.push_back(m.value("text", ""));
    }
    // Must stop the test here: with fewer than two texts, the unsigned size() - 2 below would wrap
    // around and index out of range.
    ASSERT_GE(textos.size(), 2u);
    EXPECT_EQ(textos[textos.size() - 2], "antes del reinicio");
    EXPECT_EQ(textos.back(), "después del reinicio");
    EXPECT_EQ(lista[lista.size() - 2].value("id", ""), idAntes);
}

// The counterpart without conEstado(): the old token gets 401, so a second sign-in is needed to
// look at the chat.
TEST_F(EstadoDelServidor, WithoutStateFileRestartStartsOver) {
    DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto demo = server.signInDemo();
    ASSERT_TRUE(enviar(server, demo, "se pierde").is_object());
    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    EXPECT_EQ(server.get(QStringLiteral("/api/me"), demo.token).status, 401);
    const auto otra = server.signInDemo();
    for (const Json& m : mensajes(server, otra.token, "3")) EXPECT_NE(m.value("text", ""), "se pierde");
}

TEST_F(EstadoDelServidor, RevokedTokenStaysRevokedAfterRestart) {
    DevServer server(conEstado());
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    const auto demo = server.signInDemo();
    ASSERT_EQ(server.revoke(demo.token).status, 200);
    ASSERT_TRUE(server.restart()) << server.lastError().toStdString();
    EXPECT_EQ(server.get(QStringLiteral("/api/me"), demo.token).status, 401);
}

TEST_F(EstadoDelServidor, UnreadableStateFileStopsTheStartAndIsLeftAsItWas) {
    {
        // The inner scope closes the file, which flushes the text to disk before it is read back
        // and the server starts.
        QFile f(filePath("estado.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Well-formed JSON whose "users" is a number, so parsing alone would not reject it.
        f.write("{\"workspace\": {\"version\": 1, \"users\": 7}}");
    }
    const QByteArray original = leerEstado();
    DevServer server(conEstado());
    EXPECT_FALSE(server.start(5000));
    // The process must have ended before its exit code means anything.
    EXPECT_TRUE(waitUntil([&] { return !server.isRunning(); }, 3000));
    EXPECT_EQ(server.exitCode(), 1);
    EXPECT_EQ(leerEstado(), original);
}

}  // namespace
}  // namespace tolvan::test
