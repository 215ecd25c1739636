// The dev server's task edits: removing a subtask, and the live frame that shows an edit to
// the other members of the group.

#include "devserver/par_conectado.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

// Checks what a task edit returns to the person who made it and what it pushes to the other member
// of a group. Each test starts a fresh server, signs in both people and creates a group and a task
// or question, whose generated ids are used in the requests that follow. Frames are read from a
// socket in order, so a test that waits for an edit first takes the creation's frame off that
// socket. The replies carry the full task, which lets the same checks run on the reply and on the
// pushed copy.
class DevserverEdiciones : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError().toStdString(); }

    // The caller owns the socket and has to keep the pointer for as long as it expects frames.
    std::unique_ptr<DevServerPeer> conectar(const QString& token) { return parConectado(server.wsUrl(token)); }

    // server.request takes raw bytes, unlike server.post, which is handed the Json itself.
    static QByteArray cuerpo(const Json& j) { return QByteArray::fromStdString(j.dump()); }

    DevServer server;
};

TEST_F(DevserverEdiciones, UnaEdicionLlegaALosOtrosYQuitarSubtareaQueda) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    // Both sockets are open before the group exists, so each of them sees the task from its
    // creation onwards.
    auto mio = conectar(yo.token);
    auto suyo = conectar(otro.token);
    const auto grupo = server.post(
        "/api/chats", Json{{"name", "G"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}}, yo.token);
    ASSERT_EQ(grupo.status, 200);
    const std::string chatId = grupo.json()["id"];
    const auto creada = server.post(QString::fromStdString("/api/chats/" + chatId + "/milestones"),
                                    Json{{"title", "Cargar"}, {"subtasks", {"uno", "dos"}}}, yo.token);
    ASSERT_EQ(creada.status, 200);
    const Json tarea = creada.json();
    const std::string tareaId = tarea["id"];
    // The id of "uno", the first of the two subtasks; "dos" is the one that must remain after the
    // removal.
    const std::string sub = tarea["checklist"][0]["id"];
    // The new task reaches every member's sockets first.
    ASSERT_EQ(suyo->nextOfType("milestone.updated")["payload"]["title"], "Cargar");
    // This read matters for more than its check: left in the socket, the creation's frame would be
    // found later, where the editor is expected to get nothing.
    ASSERT_EQ(mio->nextOfType("milestone.updated")["payload"]["title"], "Cargar");

    const auto cambio = server.request("PATCH", QString::fromStdString("/api/milestones/" + tareaId),
                                       cuerpo(Json{{"title", "Descargar"}}), yo.token);
    ASSERT_EQ(cambio.status, 200);
    const Json evento = suyo->nextOfType("milestone.updated");
    ASSERT_TRUE(evento.is_object());
    EXPECT_EQ(evento["chatId"], chatId);
    EXPECT_EQ(evento["payload"]["title"], "Descargar");
    // An edit is not sent back to the person who made it, who has the reply. A creation differs,
    // since it also reaches its creator.
    EXPECT_TRUE(mio->nextOfType("milestone.updated", 300).is_null());

    // The subtask is addressed by its own id, without the task's, and the reply is the whole task
    // as it stands afterwards.
    const auto quitada = server.request("DELETE", QString::fromStdString("/api/checklist/" + sub), {}, yo.token);
    ASSERT_EQ(quitada.status, 200);
    // Fatal on purpose, as the next check reads the first element.
    ASSERT_EQ(quitada.json()["checklist"].size(), 1u);
    EXPECT_EQ(quitada.json()["checklist"][0]["title"], "dos");
    // The rename's frame was already taken from this socket, so the next one belongs to the
    // removal.
    const Json tras = suyo->nextOfType("milestone.updated");
    ASSERT_TRUE(tras.is_object());
    EXPECT_EQ(tras["payload"]["checklist"].size(), 1u);
    // Removing the same subtask twice is not silently accepted: the id is unknown by the second
    // call.
    EXPECT_EQ(server.request("DELETE", QString::fromStdString("/api/checklist/" + sub), {}, yo.token).status, 404);

    // The next server copy no longer has it.
    const auto chats = server.request("GET", "/api/chats", {}, otro.token);
    ASSERT_EQ(chats.status, 200);
    // Without this flag the loops would pass when the group or the task is absent from the list,
    // because the check inside them would not run.
    bool vista = false;
    // Takes the list either as a bare array or wrapped in an object under "chats".
    for (const auto& c : chats.json().is_array() ? chats.json() : chats.json().value("chats", Json::array()))
        if (c.value("id", std::string()) == chatId)
            for (const auto& t : c["milestones"])
                if (t["id"] == tareaId) {
                    vista = true;
                    EXPECT_EQ(t["checklist"].size(), 1u);
                }
    EXPECT_TRUE(vista);
}

// Ticking a subtask and unticking it are written in the task's history, so that the reply that
// replaces the task (and the copy the other members get) still tells who did it.
TEST_F(DevserverEdiciones, MarcarYDesmarcarSubtareaQuedanEnElHistorial) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    auto suyo = conectar(otro.token);
    const auto grupo = server.post(
        "/api/chats", Json{{"name", "G"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}}, yo.token);
    ASSERT_EQ(grupo.status, 200);
    const std::string chatId = grupo.json()["id"];
    const auto creada = server.post(QString::fromStdString("/api/chats/" + chatId + "/milestones"),
                                    Json{{"title", "Cargar"}, {"subtasks", {"uno", "dos"}}}, yo.token);
    ASSERT_EQ(creada.status, 200);
    // Index 1 is "dos", the title quoted in the history phrases expected below.
    const std::string sub = creada.json()["checklist"][1]["id"];
    // Takes the creation's frame away so that each pass of the loop reads the frame of its own
    // tick.
    ASSERT_EQ(suyo->nextOfType("milestone.updated")["payload"]["title"], "Cargar");

    // Returns a copy of the last entry, not a reference, because the task passed in is often a
    // temporary reply. An empty history gives a null Json, on which the later value() calls throw,
    // so the test fails instead of comparing nothing.
    const auto ultima = [](const Json& tarea) {
        const Json& log = tarea["activityLog"];
        return log.is_array() && !log.empty() ? log.back() : Json();
    };
    // The order counts: the subtask starts unticked, the first case ticks it and the second undoes
    // that. With the two swapped, the first request would change nothing and leave no entry.
    const struct {
        bool hecha;
        const char* frase;
    } casos[] = {{true, "marcó subtarea \"dos\" como realizada"}, {false, "desmarcó subtarea \"dos\""}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.frase);
        const auto r = server.request("PATCH", QString::fromStdString("/api/checklist/" + sub),
                                      cuerpo(Json{{"isDone", caso.hecha}}), yo.token);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.json()["checklist"][1]["isDone"], caso.hecha);
        const Json entrada = ultima(r.json());
        EXPECT_EQ(entrada.value("details", std::string()), caso.frase);
        EXPECT_EQ(entrada.value("user", std::string()), "Usuario Demo");
        const Json evento = suyo->nextOfType("milestone.updated");
        ASSERT_TRUE(evento.is_object());
        // The other member's copy must end with the same entry, or the two people would read
        // different histories.
        EXPECT_EQ(ultima(evento["payload"]).value("details", std::string()), caso.frase);
    }
    // A tick that changes nothing writes nothing.
    const auto igual = server.request("PATCH", QString::fromStdString("/api/checklist/" + sub),
                                      cuerpo(Json{{"isDone", false}}), yo.token);
    ASSERT_EQ(igual.status, 200);
    EXPECT_EQ(ultima(igual.json()).value("details", std::string()), "desmarcó subtarea \"dos\"");
    // One entry from before the loop, one for the tick and one for the untick make 3; a fourth
    // would mean that the idle request had been recorded.
    EXPECT_EQ(igual.json()["activityLog"].size(), 3u);
}

// A task made on the server carries its maker, as the seeded ones do: the card and the ticket
// page show "Creada por" from it. The task made from an answer is the answerer's.
TEST_F(DevserverEdiciones, UnaTareaNuevaLlevaASuCreador) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    const auto grupo = server.post(
        "/api/chats", Json{{"name", "G"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}}, yo.token);
    ASSERT_EQ(grupo.status, 200);
    const std::string chatId = grupo.json()["id"];
    const auto pregunta = server.post(QString::fromStdString("/api/chats/" + chatId + "/milestones"),
                                      Json{{"title", "¿Quién sigue?"}, {"kind", "question"}}, yo.token);
    ASSERT_EQ(pregunta.status, 200);
    // The other person answers, and createTask asks for a follow-up task, which comes back under
    // "task" in the reply.
    const auto respuesta =
        server.post(QString::fromStdString("/api/milestones/" + pregunta.json()["id"].get<std::string>() + "/answer"),
                    Json{{"text", "Sigo yo"}, {"createTask", true}}, otro.token);
    ASSERT_EQ(respuesta.status, 200);

    // Each row pairs a task with the person who must be its creator: demo for the question, the
    // peer for the task born from the answer, although both live in demo's group.
    const struct {
        const char* caso;
        Json tarea;
        std::string id;
    } casos[] = {{"en el tablero", pregunta.json(), DevServer::kDemoUserId},
                 {"de una respuesta", respuesta.json()["task"], DevServer::kPeerUserId}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const Json& creador = c.tarea["createdBy"];
        // Fatal because value() throws on a Json that is not an object.
        ASSERT_TRUE(creador.is_object());
        EXPECT_EQ(creador.value("id", std::string()), c.id);
        // Here the name just has to be filled in, for either person; demo's exact name is checked
        // after the loop.
        EXPECT_FALSE(creador.value("name", std::string()).empty());
    }
    EXPECT_EQ(pregunta.json()["createdBy"]["name"], "Usuario Demo");
}

// An answered question is closed and done, in the answer and in the copy the asker gets.
TEST_F(DevserverEdiciones, UnaPreguntaRespondidaQuedaRealizada) {
    const auto yo = server.signInDemo();
    const auto otro = server.signIn(DevServer::kPeerInvitation);
    auto mio = conectar(yo.token);
    const auto grupo = server.post(
        "/api/chats", Json{{"name", "G"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}}, yo.token);
    ASSERT_EQ(grupo.status, 200);
    const std::string chatId = grupo.json()["id"];
    const auto pregunta = server.post(QString::fromStdString("/api/chats/" + chatId + "/milestones"),
                                      Json{{"title", "¿Quién sigue?"}, {"kind", "question"}}, yo.token);
    ASSERT_EQ(pregunta.status, 200);
    const std::string id = pregunta.json()["id"];
    // The frame of the question's creation has to be consumed here, or the read after the answer
    // would return it, still open.
    ASSERT_EQ(mio->nextOfType("milestone.updated")["payload"]["id"], id);
    // No createTask this time: the answer alone must close the question.
    const auto respuesta = server.post(QString::fromStdString("/api/milestones/" + id + "/answer"),
                                       Json{{"text", "Sigo yo"}}, otro.token);
    ASSERT_EQ(respuesta.status, 200);
    const Json evento = mio->nextOfType("milestone.updated");
    ASSERT_TRUE(evento.is_object());
    // The answerer's reply and the asker's frame go through the same checks, and the three fields
    // have to agree in both.
    for (const Json& q : {respuesta.json()["question"], evento["payload"]}) {
        EXPECT_EQ(q["closed"], true);
        EXPECT_EQ(q["workflowState"], "completed");
        EXPECT_EQ(q["status"], "completed");
    }
}

}  // namespace
}  // namespace tolvan::test
