// Task edits between two signed-in clients over tolvan-devserver: the real REST and WebSocket
// clients and an SQLite cache each.
#include "con_servidor.h"
#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class EdicionesConServidor : public ConServidorDePrueba {
protected:
    // A group of both people with one task of two subtasks, then both clients loaded.
    void cargarAmbos() {
        const auto grupo = server.post(
            "/api/chats", Json{{"name", "Obra"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}},
            session.token);
        ASSERT_EQ(grupo.status, 200);
        chatId = QString::fromStdString(grupo.json()["id"].get<std::string>());
        const auto creada = server.post(QStringLiteral("/api/chats/") + chatId + QStringLiteral("/milestones"),
                                        Json{{"title", "Cargar"}, {"subtasks", {"uno", "dos"}}}, session.token);
        ASSERT_EQ(creada.status, 200);
        tareaId = creada.json()["id"];

        ConServidorDePrueba::cargarAmbos();
        c->openChat(chatId);
    }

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
    editada["checklist"][1]["isDone"] = true;
    editada["checklist"].erase(0);
    ASSERT_TRUE(runTask(c->updateSelectedMilestone(editada)));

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

    EXPECT_EQ(runTask(c->closeMilestone(QString::fromStdString(tareaId), QStringLiteral("completed"))), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("closed", false); }, 5000));
    EXPECT_EQ(tareaEn(*otro->c)["status"], "completed");
}

TEST_F(EdicionesConServidor, UnCierreRechazadoVuelveSoloEnQuienLoPidio) {
    cargarAmbos();
    const QString ruta = QStringLiteral("/api/milestones/") + QString::fromStdString(tareaId);
    ASSERT_EQ(server.failNext(ruta, 500, 1, nullptr, QStringLiteral("PATCH")).status, 200);
    const auto texto = runTask(c->closeMilestone(QString::fromStdString(tareaId), QStringLiteral("deleted")));
    // The server's own message, not the advice about the connection.
    EXPECT_EQ(texto, QStringLiteral("Falla provocada por la prueba."));
    EXPECT_EQ(tareaEn(*c)["closed"], false);
    EXPECT_FALSE(tareaEn(*c).contains("resolution"));
    EXPECT_EQ(tareaEn(*otro->c)["closed"], false);
}

}  // namespace
}  // namespace tolvan::test
