#pragma once

// The sections controller against tolvan-devserver on loopback: the real REST client and
// repositories over a signed-in demo user, and the server's own record of what it received.

#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/workspace_repository.h"
#include "net/support/memory_token_storage.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tolvan::test {

class SeccionesConServidor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server.baseUrl());
        session = server.signInDemo();
        ASSERT_FALSE(session.token.isEmpty());
        runTask(store.save(session.token, session.userId));
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, &miTablero, clock);
    }
    void TearDown() override {
        controller.reset();
        ApiConfig::setApiBaseForTesting(QString());
    }
    // Runs the event loop until `listo` holds (false after the time limit).
    static bool esperarHasta(const std::function<bool()>& listo, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (!listo() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return listo();
    }
    std::optional<MobileTask> tarea(const QString& id) { return controller->currentTask(id); }
    // The requests of one method to one path since the last reset, in order.
    QStringList cuerpos(const char* method, const std::string& path) {
        QStringList out;
        const Json recibido = server.received();
        for (const auto& r : recibido["requests"])
            if (r.value("method", "") == method && r.value("path", "") == path)
                out << QString::fromStdString(r["body"].dump());
        return out;
    }

    // The server keeps its workspace in a file, so that a restart goes on with it.
    static DevServer::Options conEstado(const QTemporaryDir& dir) {
        DevServer::Options o;
        o.stateFile = dir.filePath(QStringLiteral("estado.json"));
        return o;
    }

    QTemporaryDir estado;
    DevServer server{conEstado(estado)};
    DevServer::Session session;
    MemoryTokenStorage storage;
    SessionStore store{storage};
    ApiClient client{store};
    WorkspaceRepository repo{client};
    SeccionesPorRest secciones{repo.mobile()};
    MiTableroPorRest miTablero{repo.miTablero()};
    EnlaceFalso enlace;
    ManualClock clock;
    std::unique_ptr<MobileWorkspaceController> controller;
};

}  // namespace tolvan::test
