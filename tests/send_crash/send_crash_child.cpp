// The client side of the crash rounds: signs in with a given device token against
// tolvan-devserver, opens a chat with the real controller, WebSocket client and SQLite
// cache, sends a burst of texts and kills itself with SIGKILL right after one of the sends
// (at once, or after letting the event loop run for a while).
//
//   send_crash_child <cache dir> <api base> <token> <user id> <chat id> <text prefix>
//                    <sends> <kill after send> <microseconds before the kill> <seed>
//
// Text i of the burst is "<text prefix><i>". Between the sends the event loop runs for a
// seeded 0 to 2 ms. Exit codes: 2 wrong arguments, 3 the setup failed.

#include "core/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/websocket_client.h"
#include "core/session/session_store.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <random>

namespace {

using namespace tolvan;

// Lets the event loop run for that many microseconds.
void correrBucle(int64_t microsegundos) {
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.nsecsElapsed() / 1000 < microsegundos) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

int fallar(const char* que) {
    std::fprintf(stderr, "send_crash_child: %s\n", que);
    return 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 11) {
        std::fprintf(stderr,
                     "uso: send_crash_child <cache> <api> <token> <usuario> <chat> <prefijo> <envios> "
                     "<matar tras> <us antes de matar> <semilla>\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);

    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    const QString api = QString::fromLocal8Bit(argv[2]);
    const QString token = QString::fromLocal8Bit(argv[3]);
    const QString usuario = QString::fromLocal8Bit(argv[4]);
    const QString chatId = QString::fromLocal8Bit(argv[5]);
    const QString prefijo = QString::fromUtf8(argv[6]);
    const int envios = QByteArray(argv[7]).toInt();
    const int matarTras = QByteArray(argv[8]).toInt();
    const int64_t esperaUs = QByteArray(argv[9]).toLongLong();
    std::mt19937 azar(QByteArray(argv[10]).toUInt());

    ApiConfig::setApiBaseForTesting(api);
    test::MemoryTokenStorage guardado;
    SessionStore sesiones(guardado);
    ApiClient cliente(sesiones);
    WorkspaceRepository repositorio(cliente);
    std::shared_ptr<SqliteLocalStore> almacen;
    std::unique_ptr<WorkspaceController> c;
    try {
        test::runTask(sesiones.save(token, usuario));
        almacen = std::make_shared<SqliteLocalStore>(carpeta);
        test::runTask(almacen->init());
        WorkspaceController::Opciones o;
        o.repository = &repositorio;
        o.deviceToken = token;
        o.localStore = almacen;
        c = std::make_unique<WorkspaceController>(std::move(o));
        test::runTask(c->loadFromBackend());
    } catch (const std::exception& e) {
        return fallar(e.what());
    }
    if (!test::waitUntil([&] { return c->conectado(); }, 5000)) return fallar("el socket no conectó");
    c->openChat(chatId);
    if (!test::waitUntil([&] { return c->mensajesCargados().count(chatId) > 0; }, 5000))
        return fallar("el chat no cargó");

    std::uniform_int_distribution<int64_t> pausa(0, 2000);
    for (int i = 0; i < envios; ++i) {
        c->sendMessage(prefijo + QString::number(i));
        if (i == matarTras) {
            if (esperaUs > 0) correrBucle(esperaUs);
            std::raise(SIGKILL);
        }
        correrBucle(pausa(azar));
    }
    // Not reached when the kill point is inside the burst.
    return fallar("la ráfaga terminó sin matar");
}
