// Task creation between two signed-in clients over tolvan-devserver: the real REST and
// WebSocket clients and an SQLite cache each.
#include "con_servidor.h"
#include "devserver/devserver_peer.h"
#include "support/por_dentro.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class CreacionConServidor : public ConServidorDePrueba {
protected:
    // How many tasks of the chat have that id, and how many have that title.
    static int conId(WorkspaceController& controlador, const QString& chatId, const Json& id) {
        const Json* chat = dentro(controlador)._chatPorId(chatId);
        int n = 0;
        if (chat && chat->contains("milestones"))
            for (const Json& t : (*chat)["milestones"]) n += t.value("id", Json()) == id ? 1 : 0;
        return n;
    }
    static int conTitulo(WorkspaceController& controlador, const QString& chatId, const std::string& title) {
        const Json* chat = dentro(controlador)._chatPorId(chatId);
        int n = 0;
        if (chat && chat->contains("milestones"))
            for (const Json& t : (*chat)["milestones"]) n += t.value("title", "") == title ? 1 : 0;
        return n;
    }

    // Every frame pushed before this one to the user's sockets has been applied once the
    // marker task it carries shows in the chat.
    void esperarLosEventos(WorkspaceController& controlador, const QString& userId) {
        const std::string marca = "marca-" + std::to_string(++marcas_);
        ASSERT_EQ(
            server.push(Json{{"type", "milestone.updated"}, {"chatId", "1"}, {"payload", {{"id", marca}}}}, userId)
                .status,
            200);
        ASSERT_TRUE(waitUntil([&] { return conId(controlador, "1", marca) == 1; }, 5000));
    }

    int marcas_ = 0;
};

// The bodies the devserver received for each kind of creation, in the order they were sent.
TEST_F(CreacionConServidor, ExactCreationBodies) {
    c = std::make_unique<WorkspaceController>(opciones());
    cargar(*c);
    runTask(c->loadMessages("1"));
    const CronologiaDelChat* mensajes = c->mensajesDe("1");
    ASSERT_TRUE(mensajes && mensajes->comoLista().size() > 0);
    const Json mensaje = mensajes->comoLista().back();
    const std::string mensajeId = mensaje["id"];
    ASSERT_EQ(server.reset().status, 200);

    const EleccionDeTicket preguntaImportante{TipoDeTicket::pregunta, true};
    ASSERT_TRUE(runTask(c->createMilestoneInGroup("1", " Plan ", "mañana", {"Ana"}, QStringLiteral(" detalle "), false,
                                                  {"a", "b"}, preguntaImportante)));
    ASSERT_TRUE(runTask(c->createMilestoneInGroup("3", "Llamar", QString(), {}, QStringLiteral("  "), true, {}, {})));
    DestinoDeTarea copia;
    copia.origenMessageId = QString::fromStdString(mensajeId);
    ASSERT_TRUE(runTask(c->createMilestoneInGroup("3", "Copia", QString(), {}, std::nullopt, true, {}, {}, copia)));
    ASSERT_TRUE(runTask(c->createMilestoneFromMessage(mensaje, "1", "Contrato", QString(), {}, std::nullopt, true)));
    ASSERT_TRUE(runTask(c->crearTareaPersonal("Mía", std::nullopt, QString(), {}, {}, std::nullopt)));

    std::vector<std::pair<std::string, Json>> pedidos;
    const Json recibido = server.received();
    for (const Json& r : recibido["requests"])
        if (r["method"] == "POST" && r["path"].get<std::string>().ends_with("/milestones"))
            pedidos.emplace_back(r["path"], r["body"]);
    const Json yo = Json::array({c->profileName().trimmed().toStdString()});
    const std::vector<std::pair<std::string, Json>> esperados = {
        {"/api/chats/1/milestones",
         {{"kind", "question"},
          {"important", true},
          {"title", "Plan"},
          {"notes", "detalle"},
          {"copyPhoto", false},
          {"dueDate", "mañana"},
          {"assignees", {"Ana"}},
          {"subtasks", {"a", "b"}}}},
        {"/api/chats/3/milestones", {{"title", "Llamar"}, {"notes", ""}, {"dueDate", nullptr}}},
        {"/api/chats/3/milestones", {{"title", "Copia"}, {"copyFromMessageId", mensajeId}, {"dueDate", nullptr}}},
        {"/api/chats/1/milestones", {{"title", "Contrato"}, {"fromMessageId", mensajeId}, {"dueDate", nullptr}}},
        {"/api/chats/self-u-demo/milestones",
         {{"title", "Mía"}, {"copyPhoto", false}, {"dueDate", nullptr}, {"assignees", yo}}},
    };
    ASSERT_EQ(pedidos.size(), esperados.size());
    for (size_t i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(pedidos[i].first, esperados[i].first) << i;
        EXPECT_EQ(pedidos[i].second.dump(), esperados[i].second.dump()) << i;
    }
}

TEST_F(CreacionConServidor, TaskCreatedByOneAppearsOnceOnEachBoard) {
    cargarAmbos();
    const auto creada =
        runTask(c->createMilestoneInGroup("1", "Revisar el plano", QString(), {}, std::nullopt, true, {"medir"}, {}));
    ASSERT_TRUE(creada);
    const Json id = (*creada)["id"];
    ASSERT_TRUE(id.is_string());
    EXPECT_EQ((*creada)["checklist"].size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return conId(*otro->c, "1", id) == 1; }, 5000));
    // The creator's own copy of the live event has been heard too.
    esperarLosEventos(*c, DevServer::kDemoUserId);
    esperarLosEventos(*otro->c, DevServer::kPeerUserId);
    EXPECT_EQ(conId(*c, "1", id), 1);
    EXPECT_EQ(conId(*otro->c, "1", id), 1);
}

// The placement after the creation waits at the devserver, so the creation's live event is
// applied before the operation puts the task in: it still shows once, and placed.
TEST_F(CreacionConServidor, LiveEventBeforeTheAnswerLeavesOneTask) {
    cargarAmbos();
    ASSERT_EQ(server.delayNext("/api/milestones/*", 800, 1, "PATCH").status, 200);
    DestinoDeTarea activa;
    activa.workflow = TaskWorkflow::active;
    auto creacion = c->createMilestoneInGroup("1", "Antes del REST", QString(), {}, std::nullopt, true, {}, {}, activa);
    ASSERT_TRUE(waitUntil([&] { return conTitulo(*c, "1", "Antes del REST") == 1; }, 5000));
    EXPECT_FALSE(creacion.isReady());
    const auto creada = runTask(std::move(creacion));
    ASSERT_TRUE(creada);
    EXPECT_EQ(conTitulo(*c, "1", "Antes del REST"), 1);
    EXPECT_EQ(conId(*c, "1", (*creada)["id"]), 1);
    const Json* chat = dentro(*c)._chatPorId("1");
    for (const Json& t : (*chat)["milestones"]) {
        if (t["id"] == (*creada)["id"]) {
            EXPECT_EQ(t["workflowState"], "active");
        }
    }
    ASSERT_TRUE(waitUntil([&] { return conId(*otro->c, "1", (*creada)["id"]) == 1; }, 5000));
}

}  // namespace
}  // namespace tolvan::test
