// The client side of the crash rounds: signs in with a given device token against
// tolvan-devserver, opens a chat with the real controller, WebSocket client and SQLite
// cache, sends a burst of texts, edits and deletes some of those the server confirmed in
// between (at a person's pace: only texts confirmed 50 ms or more before), and kills itself
// with SIGKILL right after one of the sends: at once, after letting the event loop run for a
// while, or after keeping the UI thread busy (as a long paint does) without running the
// loop.
//
//   send_crash_child <cache dir> <api base> <token> <user id> <chat id> <text prefix>
//                    <sends> <kill after send> <kill mode> <microseconds before the kill>
//                    <seed>
//
// Text i of the burst is "<text prefix><i>"; an edit makes it "<text prefix><i> (editado)".
// Between the sends the event loop runs for a seeded 0 to 2 ms, one time in six for 20 to
// 60 ms. The kill modes: "bucle" (the
// loop runs for the given time), "ocupado" (the UI thread is busy for the given time; the
// last send follows the one before it without a pause). On standard output, each line
// flushed at once, the child writes what it did, with the microseconds since its start:
//   envio <i> <us>        text i was sent
//   edicion <id> <i> <us> the message with that server id, text i (-1: a text of an
//                         earlier round), is being edited
//   borrado <id> <i> <us> ... is being deleted for everyone
//   muerte <us>           the kill
// Exit codes: 2 wrong arguments, 3 the setup failed.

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

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tolvan;

QElapsedTimer& relojDelHijo() {
    static QElapsedTimer reloj;
    return reloj;
}

long long ahoraUs() { return relojDelHijo().nsecsElapsed() / 1000; }

// Lets the event loop run for that many microseconds.
void correrBucle(int64_t microsegundos) {
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.nsecsElapsed() / 1000 < microsegundos) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Keeps the UI thread busy (no event is handled) for that many microseconds.
void ocupar(int64_t microsegundos) { std::this_thread::sleep_for(std::chrono::microseconds(microsegundos)); }

int fallar(const char* que) {
    std::fprintf(stderr, "send_crash_child: %s\n", que);
    return 3;
}

// A person edits or deletes a message some time after it showed as sent, not within the
// same milliseconds.
constexpr long long kEdadParaCambiarUs = 50'000;

// A text the child may edit or delete: the server's id, its number in this burst (-1 for a
// text of an earlier round, which the cursor of this cache has left behind) and the text an
// edit gives it.
struct Cambiable {
    std::string id;
    int i = -1;
    QString editado;
};

// The own texts confirmed for kEdadParaCambiarUs or more that are neither edited nor
// deleted yet: those of this burst and those of earlier rounds ("Choque …"). `vistos` keeps
// when each confirmed id of this burst was first seen.
std::vector<Cambiable> cambiables(const WorkspaceController& c, const QString& chatId, const std::string& prefijo,
                                  const std::set<std::string>& tocados, std::map<std::string, long long>& vistos) {
    std::vector<Cambiable> out;
    const CronologiaDelChat* mensajes = c.mensajesDe(chatId);
    if (!mensajes) return out;
    const long long ahora = ahoraUs();
    const std::string kEditado = " (editado)";
    for (const Json& m : *mensajes) {
        if (!m.is_object() || m.value("status", "") == "pending" || m.value("status", "") == "failed") continue;
        const std::string texto = m.value("text", "");
        const std::string id = m.value("id", "");
        if (!m.value("isMe", false) || texto.rfind("Choque ", 0) != 0 || m.value("deleted", false) || tocados.count(id))
            continue;
        if (texto.size() > kEditado.size() &&
            texto.compare(texto.size() - kEditado.size(), kEditado.size(), kEditado) == 0)
            continue;
        const QString editado = QString::fromStdString(texto) + QString::fromStdString(kEditado);
        if (texto.rfind(prefijo, 0) != 0) {
            out.push_back({id, -1, editado});
            continue;
        }
        const long long visto = vistos.emplace(id, ahora).first->second;
        bool ok = false;
        const int i = QString::fromStdString(texto.substr(prefijo.size())).toInt(&ok);
        if (ok && ahora - visto >= kEdadParaCambiarUs) out.push_back({id, i, editado});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 12) {
        std::fprintf(stderr,
                     "uso: send_crash_child <cache> <api> <token> <usuario> <chat> <prefijo> <envios> "
                     "<matar tras> <modo> <us antes de matar> <semilla>\n");
        return 2;
    }
    relojDelHijo().start();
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
    const bool ocupado = QByteArray(argv[9]) == "ocupado";
    const int64_t esperaUs = QByteArray(argv[10]).toLongLong();
    std::mt19937 azar(QByteArray(argv[11]).toUInt());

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

    const std::string prefijoUtf8 = prefijo.toStdString();
    // Mostly 0 to 2 ms between sends; now and then 20 to 60 ms, the pause of a person who
    // reads, so that earlier texts are old enough to edit or delete.
    std::uniform_int_distribution<int64_t> corta(0, 2000);
    std::uniform_int_distribution<int64_t> larga(20'000, 60'000);
    std::uniform_int_distribution<int> cual(0, 5);
    auto pausa = [&](std::mt19937& a) { return cual(a) == 0 ? larga(a) : corta(a); };
    std::uniform_int_distribution<int> dado(0, 7);
    std::set<std::string> tocados;
    std::map<std::string, long long> vistos;
    for (int i = 0; i < envios; ++i) {
        c->sendMessage(prefijo + QString::number(i));
        std::printf("envio %d %lld\n", i, ahoraUs());
        std::fflush(stdout);
        if (i == matarTras) {
            if (esperaUs > 0) ocupado ? ocupar(esperaUs) : correrBucle(esperaUs);
            std::printf("muerte %lld\n", ahoraUs());
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
        // In the busy mode the last send follows the one before it at once.
        if (ocupado && i + 1 == matarTras) continue;
        // Now and then an edit or a deletion of a text the server confirmed.
        const int tirada = dado(azar);
        const auto opciones = cambiables(*c, chatId, prefijoUtf8, tocados, vistos);
        if (tirada >= 3) {
            correrBucle(pausa(azar));
            continue;
        }
        if (!opciones.empty()) {
            const Cambiable elegido = opciones[std::uniform_int_distribution<size_t>(0, opciones.size() - 1)(azar)];
            tocados.insert(elegido.id);
            const QString qid = QString::fromStdString(elegido.id);
            if (tirada < 2) {
                std::printf("edicion %s %d %lld\n", elegido.id.c_str(), elegido.i, ahoraUs());
                std::fflush(stdout);
                auto edicion = c->editMessage(qid, elegido.editado);
            } else {
                std::printf("borrado %s %d %lld\n", elegido.id.c_str(), elegido.i, ahoraUs());
                std::fflush(stdout);
                auto borrado = c->deleteMessage(qid, true);
            }
        }
        correrBucle(pausa(azar));
    }
    // Not reached when the kill point is inside the burst.
    return fallar("la ráfaga terminó sin matar");
}
