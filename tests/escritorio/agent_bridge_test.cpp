// The agent bridge against tolvan-devserver on loopback, in a temporary home: links file,
// chats file, inboxes and outboxes, and the faults of its older form (link ids that leave
// the folder, half-written lines, offsets saved late, passes that overlap).

#include "features/escritorio/agent_bridge.h"

#include "core/log.h"
#include "devserver/devserver_process.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>

namespace tolvan {
namespace {

using test::DevServer;
using test::runTask;
using test::waitUntil;

// Each test gets its own home folder, dev server, signed-in session and chat. The links file must
// be written before arrancar(), since the bridge reads it when it starts. Time comes from clock_,
// so polling passes happen when a test advances it.
class PuenteDeAgente : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(server_.start()) << server_.lastError().toStdString();
        sesion_ = server_.signInDemo();
        const Json chats = server_.get(QStringLiteral("/api/chats"), sesion_.token).json();
        ASSERT_TRUE(chats.is_array() && !chats.empty());
        // The first chat the server lists serves as the linked chat in these tests.
        chatId_ = QString::fromStdString(chats.at(0).at("id").get<std::string>());
    }

    // The sinks capture vectors local to a test. Those are gone by now while the bridge still
    // exists, so the sink is cleared before anything can log into them.
    void TearDown() override { setLogSink({}); }

    // An own link of the demo user, moved to the chat, with a credential for it.
    std::pair<QString, QString> crearEnlace(const QString& nombre) {
        const Json link =
            server_.post(QStringLiteral("/api/links"), Json{{"label", nombre.toStdString()}}, sesion_.token).json();
        const QString id = QString::fromStdString(link.at("id").get<std::string>());
        server_.post(QStringLiteral("/api/links/") + id + QStringLiteral("/reasignar"),
                     Json{{"chatId", chatId_.toStdString()}}, sesion_.token);
        // The credential comes from the server's control route, which is called without the
        // session token.
        const Json cred =
            server_.post(QStringLiteral("/__control/links/credencial"), Json{{"linkId", id.toStdString()}}).json();
        return {id, QString::fromStdString(cred.at("credential").get<std::string>())};
    }

    QString ruta(const QString& relativa) const { return home_.path() + u'/' + relativa; }

    // The permission bits of a file or folder (0 when it is missing).
    unsigned modo(const QString& relativa) const {
        struct stat info {};
        if (::stat(ruta(relativa).toLocal8Bit().constData(), &info) != 0) return 0;
        // The mask drops the file type bits, leaving values such as 0700 that compare directly.
        return info.st_mode & 0777;
    }

    void escribir(const QString& relativa, const QByteArray& bytes, bool agregar = false) {
        // Creates the missing parent folders, so a test can write the links file or an outbox
        // before the bridge has ever run.
        QDir().mkpath(QFileInfo(ruta(relativa)).path());
        QFile archivo(ruta(relativa));
        // The conditional binds more loosely than |, so the choice is between Append and WriteOnly
        // with Truncate. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_TRUE(archivo.open(agregar ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
        archivo.write(bytes);
    }

    void escribirEnlaces(const Json& links) {
        escribir(QStringLiteral(".config/tolvan-endpoint/links.json"), encodeJsonBytes(Json{{"links", links}}));
    }

    // Appends the bytes exactly as given. The caller supplies the newline, which is what allows
    // half-written lines.
    void agregarASalida(const QString& linkId, const QByteArray& bytes) {
        escribir(QStringLiteral(".tolvan/agent-bridge/outbox/") + linkId + QStringLiteral(".jsonl"), bytes, true);
    }

    // A missing file reads as empty, so a comparison with expected content still fails cleanly.
    QByteArray leer(const QString& relativa) const {
        QFile archivo(ruta(relativa));
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    }

    void arrancar() {
        bridge_ = std::make_unique<AgentBridge>(AgentBridge::Opciones{home_.path(), server_.baseUrl(), &clock_});
        // Waits for start() to finish, so links, folders and saved offsets can be checked straight
        // after this helper.
        runTask(bridge_->start());
    }

    // One tick of the polling timer, waiting until its pass has ended.
    void pasada() {
        // The spy is attached before the clock moves; a pass that ended at once would otherwise go
        // unseen and the wait would time out.
        QSignalSpy terminada(bridge_.get(), &AgentBridge::pasadaTerminada);
        clock_.advance(AgentBridge::kIntervaloMs);
        ASSERT_TRUE(waitUntil([&] { return terminada.count() > 0; }, 8000));
    }

    // The bodies the server received on a path, in arrival order.
    std::vector<Json> recibidos(const char* path) {
        std::vector<Json> cuerpos;
        // Kept in a named variable because the loop walks a reference into it; looping over a
        // member of a temporary would leave that reference dangling.
        const Json recibido = server_.received();
        for (const Json& pedido : recibido.at("requests"))
            if (pedido.value("path", std::string()) == path) cuerpos.push_back(pedido.value("body", Json()));
        return cuerpos;
    }

    std::vector<std::string> textosDelChat() {
        std::vector<std::string> textos;
        const Json respuesta =
            server_.get(QStringLiteral("/api/chats/") + chatId_ + QStringLiteral("/messages"), sesion_.token).json();
        // Accepts both a bare array and an object with a "messages" list.
        const Json& lista = respuesta.is_array() ? respuesta : respuesta.at("messages");
        for (const Json& m : lista)
            if (m.value("isExternal", false)) textos.push_back(m.value("text", std::string()));
        return textos;
    }

    QTemporaryDir home_;
    DevServer server_;
    DevServer::Session sesion_;
    QString chatId_;
    ManualClock clock_;
    // Declared last so that it is destroyed first, while the clock it points to and the server it
    // talks to still exist.
    std::unique_ptr<AgentBridge> bridge_;
};

TEST_F(PuenteDeAgente, SinEnlacesQuedaQuieto) {
    arrancar();
    EXPECT_FALSE(bridge_->iniciado());
    // The folders exist all the same, private.
    EXPECT_EQ(modo(".tolvan/agent-bridge"), 0700u);
    // With no links the message has no inbox to go to and must leave no file behind.
    runTask(bridge_->onMessage(chatId_, Json{{"id", "m1"}, {"text", "hola"}}));
    EXPECT_TRUE(QDir(ruta(".tolvan/agent-bridge/inbox")).isEmpty());
}

TEST_F(PuenteDeAgente, PublicaLosChatsYCarpetasYArchivosPrivados) {
    const auto [id, cred] = crearEnlace(QStringLiteral("Asistente"));
    // Three entries: one complete, one with neither names nor credential, and one without an id.
    // The third must vanish from the published list, while the second stays in it.
    escribirEnlaces(Json::array({
        {{"id", id.toStdString()},
         {"credential", cred.toStdString()},
         {"chatId", chatId_.toStdString()},
         {"label", "Mi asistente"},
         {"chatName", "General"}},
        {{"id", "sin-nombre"}, {"chatId", nullptr}},
        {{"credential", "sin id"}},
    }));
    arrancar();
    ASSERT_TRUE(bridge_->iniciado());
    const Json chats = parseJsonBytes(leer(".tolvan/agent-bridge/chats.json"));
    // Shows how a name is chosen: "label" wins over "chatName", so "Mi asistente" is published and
    // not "General", and an entry with neither becomes "Chat". A null chatId stays null.
    EXPECT_EQ(chats,
              (Json{{"chats",
                     {{{"linkId", id.toStdString()}, {"name", "Mi asistente"}, {"chatId", chatId_.toStdString()}},
                      {{"linkId", "sin-nombre"}, {"name", "Chat"}, {"chatId", nullptr}}}}}));
    for (const char* c :
         {".tolvan", ".tolvan/agent-bridge", ".tolvan/agent-bridge/inbox", ".tolvan/agent-bridge/outbox"})
        EXPECT_EQ(modo(c), 0700u) << c;
    for (const char* a : {".tolvan/agent-bridge/chats.json", ".tolvan/agent-bridge/.outbox-offsets.json"})
        EXPECT_EQ(modo(a), 0600u) << a;

    // A message of the linked chat goes to the link's inbox (private) and is acknowledged.
    runTask(bridge_->onMessage(chatId_, Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "hola"}, {"createdAtMs", 5}}));
    // An external message is what the link itself would have sent, so delivering it would echo the
    // agent's words back to it.
    runTask(bridge_->onMessage(chatId_, Json{{"id", "m2"}, {"text", "eco"}, {"isExternal", true}}));
    runTask(bridge_->onMessage(QStringLiteral("otro-chat"), Json{{"id", "m3"}, {"text", "ajeno"}}));
    const QString inbox = QStringLiteral(".tolvan/agent-bridge/inbox/") + id + QStringLiteral(".jsonl");
    // Comparing the whole file shows that m1 alone was written, as one line ending in a newline.
    // The fields are renamed on the way: sender becomes from, and createdAtMs 5 becomes ts 5.
    EXPECT_EQ(
        leer(inbox),
        encodeJsonBytes(Json{
            {"chatId", chatId_.toStdString()}, {"messageId", "m1"}, {"from", "Ana"}, {"text", "hola"}, {"ts", 5}}) +
            '\n');
    EXPECT_EQ(modo(inbox), 0600u);
    // One acknowledgement for three messages: the echo and the message of the other chat are not
    // marked as read.
    EXPECT_EQ(recibidos("/api/links/read").size(), 1u);
}

TEST_F(PuenteDeAgente, EjecutaLasLineasNuevasDeLaSalida) {
    const auto [id, cred] = crearEnlace(QStringLiteral("Asistente"));
    // Lines already there at the first start are old.
    agregarASalida(id, R"({"type":"send","text":"vieja"})"
                       "\n");
    escribirEnlaces(Json::array(
        {{{"id", id.toStdString()}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}}}));
    arrancar();
    ASSERT_TRUE(bridge_->iniciado());
    // Nine lines give three messages and two typing notices. An absent isTyping counts as true, a
    // null replyToId is left out of the post, and empty or missing text, invalid JSON and an
    // unknown type are skipped without stopping the lines after them.
    agregarASalida(id, R"({"type":"send","text":"hola"})"
                       "\n"
                       R"({"type":"typing"})"
                       "\n"
                       R"({"type":"typing","isTyping":false})"
                       "\n"
                       R"({"type":"send","text":""})"
                       "\n"
                       R"({"type":"send"})"
                       "\n"
                       R"({"type":"send","text":"con respuesta","replyToId":"m9"})"
                       "\n"
                       R"({"type":"send","text":"sin respuesta","replyToId":null})"
                       "\n"
                       "esto no es json\n"
                       R"({"type":"otro"})"
                       "\n");
    pasada();
    EXPECT_EQ(recibidos("/api/links/messages"),
              (std::vector<Json>{
                  {{"text", "hola"}}, {{"text", "con respuesta"}, {"replyToId", "m9"}}, {{"text", "sin respuesta"}}}));
    EXPECT_EQ(recibidos("/api/links/typing"), (std::vector<Json>{{{"isTyping", true}}, {{"isTyping", false}}}));
    // Nothing new: nothing posted.
    pasada();
    EXPECT_EQ(recibidos("/api/links/messages").size(), 3u);
    // Read back from the chat itself, so the posts were not just received but accepted, in order.
    EXPECT_EQ(textosDelChat(), (std::vector<std::string>{"hola", "con respuesta", "sin respuesta"}));

    // Truncated to nothing, then one line: that line once.
    escribir(QStringLiteral(".tolvan/agent-bridge/outbox/") + id + QStringLiteral(".jsonl"), QByteArray());
    // This pass finds a length of 0, below the saved offset, so reading has to start again from
    // the beginning for the next line to be found.
    pasada();
    agregarASalida(id, R"({"type":"send","text":"de nuevo"})"
                       "\n");
    pasada();
    // A second pass with nothing added would expose a line sent twice; the total must be 3 + 1 =
    // 4.
    pasada();
    EXPECT_EQ(recibidos("/api/links/messages").size(), 4u);
    EXPECT_EQ(recibidos("/api/links/messages").back(), (Json{{"text", "de nuevo"}}));
}

TEST_F(PuenteDeAgente, LineaAMedioEscribirEsperaSuFinYLosOffsetsCuentanBytes) {
    const auto [id, cred] = crearEnlace(QStringLiteral("Asistente"));
    escribirEnlaces(Json::array(
        {{{"id", id.toStdString()}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}}}));
    arrancar();
    // The first text takes 15 bytes in UTF-8 but 11 UTF-16 units, so an offset counted in
    // characters would fall 4 short and the next read would begin inside this line. The second
    // line stops in the middle of "hola".
    agregarASalida(id, R"({"type":"send","text":"ñandú 😀 ok"})"
                       "\n"
                       R"({"type":"send","text":"ho)");
    pasada();
    EXPECT_EQ(recibidos("/api/links/messages"), (std::vector<Json>{{{"text", "ñandú 😀 ok"}}}));
    // Completes the line left open above; the two pieces must be joined into one command.
    agregarASalida(id, R"(la"})"
                       "\n");
    pasada();
    pasada();
    EXPECT_EQ(recibidos("/api/links/messages"), (std::vector<Json>{{{"text", "ñandú 😀 ok"}}, {{"text", "hola"}}}));
    // The offset is the byte length of both lines.
    const Json offsets = parseJsonBytes(leer(".tolvan/agent-bridge/.outbox-offsets.json"));
    // Compared with the size of the file on disk, which holds the two complete lines and nothing
    // after them.
    EXPECT_EQ(offsets.at(id.toStdString()).get<qint64>(),
              leer(QStringLiteral(".tolvan/agent-bridge/outbox/") + id + QStringLiteral(".jsonl")).size());
}

TEST_F(PuenteDeAgente, GuardaLosOffsetsAntesDePublicarYUnaPasadaALaVez) {
    const auto [id, cred] = crearEnlace(QStringLiteral("Asistente"));
    escribirEnlaces(Json::array(
        {{{"id", id.toStdString()}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}}}));
    arrancar();
    // Holds back the reply, not the arrival, so the pass is caught with its post under way.
    server_.delayNext(QStringLiteral("/api/links/messages"), 1500);
    agregarASalida(id, R"({"type":"send","text":"primero"})"
                       "\n");
    // pasada() is not used here because it would wait for the pass to end, and the state in the
    // middle of it is what has to be seen.
    QSignalSpy terminada(bridge_.get(), &AgentBridge::pasadaTerminada);
    clock_.advance(AgentBridge::kIntervaloMs);
    // The server lists the request once it arrives, which marks the moment when the pass is
    // waiting for the reply.
    ASSERT_TRUE(waitUntil([&] { return recibidos("/api/links/messages").size() == 1; }));
    // The post is still waiting, and the offset is already on disk: a quit now does not
    // send "primero" again at the next start.
    const qint64 largo = leer(QStringLiteral(".tolvan/agent-bridge/outbox/") + id + QStringLiteral(".jsonl")).size();
    EXPECT_EQ(parseJsonBytes(leer(".tolvan/agent-bridge/.outbox-offsets.json")).at(id.toStdString()).get<qint64>(),
              largo);
    // A tick while the pass waits starts no second pass: "segundo" goes after "primero".
    agregarASalida(id, R"({"type":"send","text":"segundo"})"
                       "\n");
    clock_.advance(AgentBridge::kIntervaloMs);
    ASSERT_TRUE(waitUntil([&] { return terminada.count() > 0; }, 8000));
    // The pass that just ended had read the outbox before "segundo" was added, and the tick during
    // it started nothing, so there is still a single post.
    EXPECT_EQ(recibidos("/api/links/messages").size(), 1u);
    // The next free tick picks up the line that waited; nothing is lost by ignoring the
    // overlapping one.
    pasada();
    EXPECT_EQ(textosDelChat(), (std::vector<std::string>{"primero", "segundo"}));
}

TEST_F(PuenteDeAgente, IdsDeEnlaceQueSalenDeLaCarpetaSeIgnoran) {
    const auto [id, cred] = crearEnlace(QStringLiteral("Asistente"));
    std::vector<std::string> log;
    // Installed before the bridge starts, so that rejections made while the links are loaded are
    // counted too.
    setLogSink([&](const std::string& linea) { log.push_back(linea); });
    // A file that a hostile id would reach from the outbox and inbox folders.
    escribir(QStringLiteral("x.jsonl"), R"({"type":"send","text":"de afuera"})"
                                        "\n");
    const QByteArray antes = leer("x.jsonl");
    // Four unusable ids and one good one. From the outbox folder "../../../x" climbs three levels
    // to the home folder and names x.jsonl; the others are 65 characters long, contain a slash, or
    // end in a newline. All carry a valid credential and chat, so the id alone can be the reason
    // for refusal.
    escribirEnlaces(Json::array({
        {{"id", "../../../x"}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}},
        {{"id", std::string(65, 'a')}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}},
        {{"id", "a/b"}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}},
        {{"id", "x\n"}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}},
        {{"id", id.toStdString()}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}},
    }));
    arrancar();
    ASSERT_TRUE(bridge_->iniciado());
    // Appended after the start because lines already present then are treated as old; only a new
    // line can show whether the file is being polled.
    escribir(QStringLiteral("x.jsonl"),
             R"({"type":"send","text":"otra de afuera"})"
             "\n",
             true);
    pasada();
    runTask(bridge_->onMessage(chatId_, Json{{"id", "m1"}, {"text", "privado"}}));
    EXPECT_TRUE(recibidos("/api/links/messages").empty());
    // Also covers the other direction: the chat message must not have been appended to this file
    // as if it were an inbox.
    EXPECT_EQ(leer("x.jsonl"), antes + R"({"type":"send","text":"otra de afuera"})"
                                       "\n");
    EXPECT_EQ(QDir(ruta(".tolvan/agent-bridge/inbox")).entryList(QDir::Files),
              QStringList{id + QStringLiteral(".jsonl")});
    const Json chats = parseJsonBytes(leer(".tolvan/agent-bridge/chats.json"));
    EXPECT_EQ(chats.at("chats").size(), 1u);
    // Each rejected id is logged once, not at every pass.
    const auto rechazos = std::count_if(
        log.begin(), log.end(), [](const std::string& l) { return l.find("id que no sirve") != std::string::npos; });
    // One for each bad id, although a start, a pass and a message have all gone by.
    EXPECT_EQ(rechazos, 4);
}

// Bytes this process has read so far, all files and sockets together (/proc/self/io).
qint64 bytesLeidos() {
    QFile io(QStringLiteral("/proc/self/io"));
    // -1 makes the caller's ASSERT_GE fail, so an unreadable counter is not taken for a small
    // amount read.
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linea : io.readAll().split('\n'))
        if (linea.startsWith("rchar:")) return linea.mid(6).trimmed().toLongLong();
    return -1;
}

// The fault: a line still being written was read again, whole, at every pass (331 ms passes
// with a 100 MB tail). Now its end is looked for only in what was added, and a line far too
// long for a command is skipped.
TEST_F(PuenteDeAgente, UnaColaSinTerminarSeLeeUnaSolaVezYUnaLineaEnormeSeSalta) {
    const auto [id, cred] = crearEnlace(QStringLiteral("Asistente"));
    escribirEnlaces(Json::array(
        {{{"id", id.toStdString()}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}}}));
    std::vector<std::string> registro;
    setLogSink([&registro](const std::string& linea) { registro.push_back(linea); });
    arrancar();
    constexpr qint64 kCola = qint64{32} * 1024 * 1024;
    // 32 MiB of text with neither closing quote nor newline, so the line stays unfinished through
    // the coming passes.
    agregarASalida(id, R"({"type":"send","text":")" + QByteArray(kCola, 'x'));
    pasada();
    // Measured after the first pass, which has to read the tail once.
    const qint64 antes = bytesLeidos();
    ASSERT_GE(antes, 0);
    for (int i = 0; i < 3; ++i) pasada();
    // Reading the tail at each of the three passes would add 96 MiB. The limit of 4 MiB leaves
    // room for the other reads of the process, such as sockets and small files, which the same
    // counter includes.
    EXPECT_LT(bytesLeidos() - antes, kCola / 8) << "the unfinished tail was read again";

    // Ends the huge line as valid JSON and adds a normal command in the same write. The first is
    // refused for its length alone, and the bridge must find where it ends to run the second.
    agregarASalida(id, QByteArray("\"}\n") + R"({"type":"send","text":"después"})" + "\n");
    pasada();
    EXPECT_EQ(recibidos("/api/links/messages"), (std::vector<Json>{{{"text", "después"}}}));
    EXPECT_TRUE(std::any_of(registro.begin(), registro.end(),
                            [](const std::string& l) { return l.find("demasiado largas") != std::string::npos; }));
}

// The links file names credentials: one that others may write, or a link to another
// person's file, is not taken.
TEST_F(PuenteDeAgente, UnArchivoDeEnlacesQueOtrosPuedenCambiarSeIgnora) {
    const auto [id, cred] = crearEnlace(QStringLiteral("Asistente"));
    const Json enlaces = Json::array(
        {{{"id", id.toStdString()}, {"credential", cred.toStdString()}, {"chatId", chatId_.toStdString()}}});
    struct Caso {
        QFileDevice::Permissions modo;
        bool arranca;
    };
    const QFileDevice::Permissions propio = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Reading by others is accepted, while write permission for the group or for others prevents
    // the start.
    const Caso casos[] = {
        {propio, true},
        {propio | QFileDevice::ReadGroup | QFileDevice::ReadOther, true},
        {propio | QFileDevice::WriteGroup, false},
        {propio | QFileDevice::WriteOther, false},
    };
    for (const Caso& c : casos) {
        escribirEnlaces(enlaces);
        // Set on each round because rewriting an existing file keeps the permissions left by the
        // previous case. Every mode includes owner write, so that rewriting keeps working.
        ASSERT_TRUE(QFile::setPermissions(ruta(".config/tolvan-endpoint/links.json"), c.modo));
        arrancar();
        EXPECT_EQ(bridge_->iniciado(), c.arranca) << std::oct << int(c.modo);
        // Removes the bridge before the next round, so each case starts with no earlier one still
        // polling the same home.
        bridge_.reset();
    }
}

}  // namespace
}  // namespace tolvan
