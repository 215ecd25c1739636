// Task edits between two signed-in clients over tolvan-devserver: the real REST and WebSocket
// clients and an SQLite cache each.
#include "con_servidor.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_del_controlador.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Two controllers, c and otro->c, look at the same group and task, each with its own session. A
// test edits through one and waits for the change to show in the other.
class EdicionesConServidor : public ConServidorDePrueba {
protected:
    // A group of both people with one task of two subtasks, then both clients loaded.
    void cargarAmbos() {
        // The group and its task are created over REST before either client loads, so both find
        // them in their first chat list.
        const auto grupo = server.post(
            "/api/chats", Json{{"name", "Obra"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}},
            session.token);
        ASSERT_EQ(grupo.status, 200);
        chatId = QString::fromStdString(grupo.json()["id"].get<std::string>());
        const auto creada = server.post(QStringLiteral("/api/chats/") + chatId + QStringLiteral("/milestones"),
                                        Json{{"title", "Cargar"}, {"subtasks", {"uno", "dos"}}}, session.token);
        ASSERT_EQ(creada.status, 200);
        tareaId = creada.json()["id"];

        // The qualified name calls the base version, which loads both clients; without it this
        // function would call itself. Only the first client opens the chat here.
        ConServidorDePrueba::cargarAmbos();
        c->openChat(chatId);
    }

    // Gives a copy of the task as that controller holds it now, or a null Json if the chat or the
    // task is not there. value() throws on a null Json, so callers need the task to be held, or
    // must ask is_object() first.
    Json tareaEn(WorkspaceController& controlador) {
        const Json* chat = dentro(controlador)._chatPorId(chatId);
        if (!chat) return Json();
        for (const auto& t : chat->value("milestones", Json::array()))
            if (t.value("id", std::string()) == tareaId) return t;
        return Json();
    }

    QString chatId;
    std::string tareaId;
};

TEST_F(EdicionesConServidor, UnaEdicionDeUnoLaVeElOtro) {
    cargarAmbos();
    Json editada = tareaEn(*c);
    ASSERT_TRUE(editada.is_object());
    editada["title"] = "Descargar";
    // Marked before the erase below, which shifts "dos" from index 1 to index 0.
    editada["checklist"][1]["isDone"] = true;
    editada["checklist"].erase(0);
    ASSERT_TRUE(runTask(c->updateSelectedMilestone(editada)));

    // The title and the subtasks travel in separate requests, so both are waited for. Removals are
    // sent last: once one subtask is left, the mark on "dos" has been sent as well.
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json t = tareaEn(*otro->c);
            return t.value("title", std::string()) == "Descargar" && t["checklist"].size() == 1;
        },
        5000));
    const Json suya = tareaEn(*otro->c);
    EXPECT_EQ(suya["checklist"][0]["title"], "dos");
    EXPECT_EQ(suya["checklist"][0]["isDone"], true);
    EXPECT_EQ(tareaEn(*c)["checklist"], suya["checklist"]);

    // The deletion holds on the next server copy too.
    runTask(c->refreshChats());
    EXPECT_EQ(tareaEn(*c)["checklist"].size(), 1u);

    // No text back means the close was accepted; a refusal would return the message to show.
    EXPECT_EQ(runTask(c->closeMilestone(QString::fromStdString(tareaId), QStringLiteral("completed"))), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("closed", false); }, 5000));
    EXPECT_EQ(tareaEn(*otro->c)["status"], "completed");
}

// The task details of each client, bound to its own controller.
std::shared_ptr<SesionDeTarea> sesionDe(WorkspaceController& controlador, const Json& tarea) {
    // The host ties the session to one task id of one controller. The session comes back already
    // shown and in edit mode, ready for changes and _guardar(); the tests that use it end with
    // soltar().
    auto host = std::make_shared<AnfitrionDelControlador>(controlador,
                                                          QString::fromStdString(tarea.value("id", std::string())));
    auto s = SesionDeTarea::crear(tarea, QStringLiteral("Yo"), host, Clock::system());
    s->mostrar();
    s->entrarEnEdicion();
    return s;
}

TEST_F(EdicionesConServidor, DosSesionesEditanCamposDistintosYAmbosQuedan) {
    cargarAmbos();
    otro->c->openChat(chatId);
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).is_object(); }, 5000));
    auto mia = sesionDe(*c, tareaEn(*c));
    auto suya = sesionDe(*otro->c, tareaEn(*otro->c));
    // Both sessions start from the same version of the task and touch different fields before
    // either one saves.
    mia->ponerTitulo(QStringLiteral("Descargar"));
    suya->ponerNotas(QStringLiteral("Con cuidado"));
    ASSERT_TRUE(runTask(mia->_guardar()));
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("title", std::string()) == "Descargar"; }, 5000));
    // The new version is merged field by field: the untouched title takes the new value, and the
    // notes being edited stay as typed.
    suya->ponerTarea(tareaEn(*otro->c));  // the other's panel gets the new version mid-edit
    EXPECT_EQ(suya->titulo(), QStringLiteral("Descargar"));
    EXPECT_EQ(suya->notas(), QStringLiteral("Con cuidado"));
    // This save must not send the old title back, or the first client's change would be lost.
    ASSERT_TRUE(runTask(suya->_guardar()));
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*c).value("notes", std::string()) == "Con cuidado"; }, 5000));
    EXPECT_EQ(tareaEn(*c)["title"], "Descargar");
    runTask(c->refreshChats());
    EXPECT_EQ(tareaEn(*c)["title"], "Descargar");
    EXPECT_EQ(tareaEn(*c)["notes"], "Con cuidado");
    mia->soltar();
    suya->soltar();
}

TEST_F(EdicionesConServidor, UnaFechaCambiadaSeLeeIgualEnElOtroYTrasRecargar) {
    cargarAmbos();
    auto s = sesionDe(*c, tareaEn(*c));
    s->elegirDia(QDate(2027, 3, 5));
    // The time of day is switched on before it is set; the text expected below then carries the
    // hour after the day.
    s->alternarHora();
    s->ponerHora(9, 30);
    ASSERT_EQ(s->fecha().texto, QStringLiteral("5 Mar 2027, 09:30"));
    ASSERT_TRUE(runTask(s->_guardar()));
    // The moment is taken in the machine's local time zone. Both clients run in this process, so
    // they agree on it wherever the test runs.
    const int64_t vence = QDateTime(QDate(2027, 3, 5), QTime(9, 30)).toMSecsSinceEpoch();
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("dueAt", int64_t(0)) == vence; }, 5000));
    EXPECT_EQ(tareaEn(*otro->c)["dueDate"], "5 Mar 2027, 09:30");
    EXPECT_EQ(fechaLimiteDeTarea(tareaEn(*otro->c)), fechaLimiteDeTarea(tareaEn(*c)));
    // The moment wins on reload: the panel reopened reads the day and the time chosen.
    runTask(c->refreshChats());
    // A second session is built from the reloaded task, so nothing it shows can come from the
    // first session's state.
    auto otraVez = sesionDe(*c, tareaEn(*c));
    EXPECT_EQ(otraVez->fecha().dia, QDate(2027, 3, 5));
    EXPECT_EQ(otraVez->fecha().hora, 9);
    EXPECT_EQ(otraVez->fecha().minuto, 30);

    // No due date clears the moment as well.
    otraVez->_quitarFecha();
    ASSERT_TRUE(runTask(otraVez->_guardar()));
    // The default is a non-empty text, so a missing dueDate does not pass for a cleared one.
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("dueDate", std::string("x")).empty(); }, 5000));
    const Json suya = tareaEn(*otro->c);
    // An absent key and a null both count as no moment.
    EXPECT_TRUE(!suya.contains("dueAt") || suya["dueAt"].is_null()) << suya.dump();
    EXPECT_FALSE(fechaLimiteDeTarea(suya).vencida);
    s->soltar();
    otraVez->soltar();
}

TEST_F(EdicionesConServidor, CompletarDesdeLaSesionLaCierraParaElOtro) {
    cargarAmbos();
    // Goes through the host that the task panel uses, not straight to the controller, and must end
    // in the same close.
    auto host = std::make_shared<AnfitrionDelControlador>(*c, QString::fromStdString(tareaId));
    EXPECT_EQ(runTask(host->onStatusChange(QStringLiteral("completed"))), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("closed", false); }, 5000));
    EXPECT_EQ(tareaEn(*otro->c)["status"], "completed");
}

TEST_F(EdicionesConServidor, UnCierreRechazadoVuelveSoloEnQuienLoPidio) {
    cargarAmbos();
    const QString ruta = QStringLiteral("/api/milestones/") + QString::fromStdString(tareaId);
    // One PATCH to this task fails with a 500. Other methods and later requests are left alone.
    ASSERT_EQ(server.failNext(ruta, 500, 1, nullptr, QStringLiteral("PATCH")).status, 200);
    const auto texto = runTask(c->closeMilestone(QString::fromStdString(tareaId), QStringLiteral("deleted")));
    // The server's own message, not the advice about the connection.
    EXPECT_EQ(texto, QStringLiteral("Falla provocada por la prueba."));
    EXPECT_EQ(tareaEn(*c)["closed"], false);
    // The undo removes the key that the attempted close had added; a null left in its place would
    // fail here.
    EXPECT_FALSE(tareaEn(*c).contains("resolution"));
    EXPECT_EQ(tareaEn(*otro->c)["closed"], false);
}

}  // namespace
}  // namespace tolvan::test
