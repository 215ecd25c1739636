#pragma once

// A signed-in session against tolvan-devserver on loopback for controller tests: the real
// REST client and an SQLite cache in a temporary folder. Fixtures derive from it, call its
// SetUp first and build their controller from opciones().

#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
// The inline fixtures below hold and drop JSON lists.
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {

// A second person signed in to the same server, with their own session, repository, cache
// and controller (built, not loaded).
class OtroCliente {
public:
    explicit OtroCliente(const DevServer::Session& sesion) : token(sesion.token) {
        EXPECT_TRUE(dir.isValid());
        runTask(store.save(sesion.token, sesion.userId));
        almacen = std::make_shared<SqliteLocalStore>(dir.path());
        runTask(almacen->init());
        WorkspaceController::Opciones o;
        o.repository = &repo;
        o.deviceToken = sesion.token;
        o.localStore = almacen;
        c = std::make_unique<WorkspaceController>(std::move(o));
    }
    ~OtroCliente() {
        c->dispose();
        c.reset();
        runTask(almacen->loadChats());  // lets the last writes of dispose() finish
    }

    // The task's state as this client holds it ("" when it has no such task).
    std::string estadoDeTarea(const std::string& chatId, const std::string& tareaId) const {
        for (const Json& chat : c->chats()) {
            if (chat.value("id", "") != chatId) continue;
            for (const Json& t : chat.value("milestones", Json::array()))
                if (t.value("id", "") == tareaId) return t.value("workflowState", "");
        }
        return "";
    }

    QString token;
    QTemporaryDir dir;
    MemoryTokenStorage storage;
    SessionStore store{storage};
    ApiClient client{store};
    WorkspaceRepository repo{client};
    std::shared_ptr<SqliteLocalStore> almacen;
    std::unique_ptr<WorkspaceController> c;
};

class ConServidorDePrueba : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server.baseUrl());
        session = server.signInDemo();
        ASSERT_FALSE(session.token.isEmpty());
        runTask(store.save(session.token, session.userId));
        almacen = std::make_shared<SqliteLocalStore>(dir.path());
        runTask(almacen->init());
    }
    void TearDown() override {
        otro.reset();
        if (c) c->dispose();
        c.reset();
        // dispose() hands the last writes to the store; its worker runs jobs in order, so one
        // more round trip lets those writes finish instead of staying suspended at exit.
        if (almacen) runTask(almacen->loadChats());
        ApiConfig::setApiBaseForTesting(QString());
    }

    // Loads a controller from the server and waits for its socket.
    static void cargar(WorkspaceController& controlador) {
        runTask(controlador.loadFromBackend());
        ASSERT_TRUE(controlador.chatsCargados());
        ASSERT_TRUE(waitUntil([&] { return controlador.conectado(); }, 5000));
    }
    // This session's controller and the second person's (`otro`), both loaded.
    void cargarAmbos() {
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
        otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
        cargar(*otro->c);
    }

    // The requests the server heard so far on the column routes of group boards (those of
    // My board aside).
    int pedidosDeColumnas() {
        int n = 0;
        const Json recibido = server.received();
        for (const auto& p : recibido["requests"]) {
            const std::string ruta = p.value("path", "");
            if (ruta.find("/tablero/") != std::string::npos && ruta.rfind("/api/me/", 0) != 0) ++n;
        }
        return n;
    }

    // The session's repository, device token and cache.
    WorkspaceController::Opciones opciones() {
        WorkspaceController::Opciones o;
        o.repository = &repo;
        o.deviceToken = session.token;
        o.localStore = almacen;
        return o;
    }

    QTemporaryDir dir;
    DevServer server;
    DevServer::Session session;
    MemoryTokenStorage storage;
    SessionStore store{storage};
    ApiClient client{store};
    WorkspaceRepository repo{client};
    std::shared_ptr<SqliteLocalStore> almacen;
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<OtroCliente> otro;
};

}  // namespace tolvan::test
