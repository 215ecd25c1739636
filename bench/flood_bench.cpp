// A flood of live frames into the open chat of a real workspace controller: tolvan-devserver
// on loopback pushes "message.new" frames of another member at 10,000 a second for 10 s of
// real time (its /__control/flood), through the real WebSocket client, into a controller
// that writes through to a real SQLite cache. A 5 ms timer measures the event loop: the
// longest gap between two of its ticks is the longest loop turn (plus at most one tick);
// the goal is no turn over 50 ms.
//
// Prints the longest gap and how many gaps passed 50 ms, during the flood and while the
// backlog drains after it; the frames the controller handled a second during the flood;
// how long the backlog took to drain; the messages the controller holds in the chat at the
// end; and the process's peak resident memory.
//
// TOLVAN_FLOOD_RATE and TOLVAN_FLOOD_SECONDS change the rate and the length.

#include "core/medidor_de_turnos.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "support/ajustes_de_banco.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using tolvan::Json;
using tolvan::banco::correrBucle;
using tolvan::banco::entero;

const QString kChat = QStringLiteral("3");
constexpr int64_t kTurnoMaximoMs = 50;

double rssPicoMiB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

struct Resultado {
    int porSegundo = 0;
    int segundos = 0;
    int64_t empujados = 0;            // frames the server pushed
    int64_t manejadosEnLaRafaga = 0;  // frames the controller handled while it lasted
    int64_t manejados = 0;            // ... and once the backlog drained
    double segundosDeRafaga = 0;      // from the flood's start to its last frame
    double segundosDeVaciado = 0;     // from then to the last frame handled
    double turnoMaximoMs = 0;         // during the flood
    int turnosLargos = 0;
    double turnoMaximoVaciandoMs = 0;  // while the backlog drained
    int turnosLargosVaciando = 0;
    size_t mensajesAlFinal = 0;
    double rssAntesMiB = 0;
    double rssPicoMiB = 0;
    bool completo = true;  // every pushed frame was handled within the drain's limit
};

class Banco {
public:
    ~Banco() { cerrar(); }

    bool preparar(std::string& error) {
        if (!dir_.isValid() || !server_.start()) {
            error = "the dev server did not start: " + server_.lastError().toStdString();
            return false;
        }
        tolvan::ApiConfig::setApiBaseForTesting(server_.baseUrl());
        const auto session = server_.signInDemo();
        tolvan::test::runTask(sesiones_.save(session.token, session.userId));
        almacen_ = std::make_shared<tolvan::SqliteLocalStore>(dir_.path());
        tolvan::test::runTask(almacen_->init());
        tolvan::WorkspaceController::Opciones o;
        o.repository = &repo_;
        o.deviceToken = session.token;
        o.localStore = almacen_;
        c_ = std::make_unique<tolvan::WorkspaceController>(std::move(o));
        QObject::connect(c_.get(), &tolvan::WorkspaceController::alMensajeNuevo, c_.get(),
                         [this](const QString& chatId, const Json&) { manejados_ += chatId == kChat; });
        tolvan::test::runTask(c_->loadFromBackend());
        if (!tolvan::test::waitUntil([&] { return c_->conectado(); }, 5000)) {
            error = "the socket did not connect";
            return false;
        }
        c_->openChat(kChat);
        if (!tolvan::test::waitUntil([&] { return c_->mensajesCargados().count(kChat) > 0; }, 5000)) {
            error = "the chat did not load";
            return false;
        }
        return true;
    }

    bool correr(Resultado& r, std::string& error) {
        r.rssAntesMiB = rssPicoMiB();
        tolvan::MedidorDeTurnos turnos(kTurnoMaximoMs);
        QElapsedTimer reloj;
        // Counted from before the flood starts: frames handled while the request that starts
        // it is answered belong to it too.
        manejados_ = 0;
        const auto inicio = server_.flood(kChat, tolvan::test::DevServer::kPeerUserId, r.porSegundo, r.segundos);
        if (inicio.status != 200) {
            error = "the flood did not start: " + inicio.body.toStdString();
            return false;
        }
        reloj.start();
        turnos.empezar();
        correrBucle(r.segundos * 1000);
        turnos.parar();
        r.manejadosEnLaRafaga = manejados_;
        r.segundosDeRafaga = static_cast<double>(reloj.nsecsElapsed()) / 1e9;
        r.turnoMaximoMs = turnos.maximoMs();
        r.turnosLargos = turnos.largos();

        // The server's count, then the backlog: until every pushed frame is handled.
        QElapsedTimer fin;
        fin.start();
        while (server_.floodState().value("running", false) && fin.elapsed() < 10'000) correrBucle(20);
        r.empujados = server_.floodState().value("sent", int64_t(0));
        QElapsedTimer vaciado;
        vaciado.start();
        turnos.empezar();
        while (manejados_ < r.empujados && vaciado.elapsed() < 120'000) correrBucle(10);
        turnos.parar();
        r.segundosDeVaciado = static_cast<double>(vaciado.nsecsElapsed()) / 1e9;
        r.turnoMaximoVaciandoMs = turnos.maximoMs();
        r.turnosLargosVaciando = turnos.largos();
        r.manejados = manejados_;
        const tolvan::CronologiaDelChat* mensajes = c_->mensajesDe(kChat);
        r.mensajesAlFinal = mensajes ? mensajes->size() : 0;
        r.rssPicoMiB = rssPicoMiB();
        if (r.manejados < r.empujados) {
            error = std::to_string(r.empujados - r.manejados) + " frames still unhandled after 120 s";
            r.completo = false;
        }
        return true;
    }

    void cerrar() {
        if (c_) c_->dispose();
        c_.reset();
        tolvan::ApiConfig::setApiBaseForTesting(QString());
    }

private:
    QTemporaryDir dir_;
    tolvan::test::DevServer server_;
    tolvan::test::MemoryTokenStorage storage_;
    tolvan::SessionStore sesiones_{storage_};
    tolvan::ApiClient client_{sesiones_};
    tolvan::WorkspaceRepository repo_{client_};
    std::shared_ptr<tolvan::SqliteLocalStore> almacen_;
    std::unique_ptr<tolvan::WorkspaceController> c_;
    int64_t manejados_ = 0;
};

void BM_Flood(benchmark::State& state) {
    Resultado r;
    r.porSegundo = entero("TOLVAN_FLOOD_RATE", 10'000);
    r.segundos = entero("TOLVAN_FLOOD_SECONDS", 10);
    for (auto _ : state) {
        Banco banco;
        std::string error;
        if (!banco.preparar(error) || !banco.correr(r, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(r.segundosDeRafaga + r.segundosDeVaciado);
        // The figures below still tell how far it got.
        if (!r.completo) state.SkipWithError(error.c_str());
    }
    state.counters["longest_turn_ms"] = r.turnoMaximoMs;
    state.counters["turns_over_50ms"] = r.turnosLargos;
    state.counters["longest_turn_draining_ms"] = r.turnoMaximoVaciandoMs;
    state.counters["frames_per_s"] = static_cast<double>(r.manejadosEnLaRafaga) / r.segundosDeRafaga;
    state.counters["messages_held"] = static_cast<double>(r.mensajesAlFinal);
    state.counters["peak_rss_mib"] = r.rssPicoMiB;
    std::printf(
        "flood of %d frames/s for %d s: the server pushed %lld; during the flood the controller handled %lld "
        "(%.0f frames/s), the longest loop turn was %.1f ms (%d over %lld ms); the backlog drained in %.2f s "
        "(longest turn %.1f ms, %d over %lld ms); %lld handled in all; %zu messages held in the chat; peak RSS "
        "%.0f MiB (%.0f MiB before the flood)\n",
        r.porSegundo, r.segundos, static_cast<long long>(r.empujados), static_cast<long long>(r.manejadosEnLaRafaga),
        static_cast<double>(r.manejadosEnLaRafaga) / r.segundosDeRafaga, r.turnoMaximoMs, r.turnosLargos,
        static_cast<long long>(kTurnoMaximoMs), r.segundosDeVaciado, r.turnoMaximoVaciandoMs, r.turnosLargosVaciando,
        static_cast<long long>(kTurnoMaximoMs), static_cast<long long>(r.manejados), r.mensajesAlFinal, r.rssPicoMiB,
        r.rssAntesMiB);
    std::fflush(stdout);
}

}  // namespace

BENCHMARK(BM_Flood)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
