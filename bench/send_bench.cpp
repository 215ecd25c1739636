// The send road of the workspace controller against tolvan-devserver on loopback: 1,000
// texts through sendMessage, the real WebSocket client and a real SQLite cache. For each
// send it measures the time from the call to its "message.send" frame being written on the
// socket, and from the arrival of the matching "message.new" frame to the message showing
// as confirmed (its temporary id replaced by the server's); it prints the medians and 95th
// percentiles of both, and the throughput from the first call to the last confirmation.
//
// Two shapes: one send at a time (each waits for its confirmation), and all 1,000 sent in
// one go, then waiting for the confirmations.

#include "core/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/websocket_client.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "send_fault/canal_que_anota.h"
#include "support/run_task.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using tolvan::Json;
using tolvan::test::CanalQueAnota;

constexpr int kSends = 1000;
const QString kChat = QStringLiteral("3");

struct Tiempos {
    int64_t llamada = -1;     // sendMessage called
    int64_t escrito = -1;     // its frame written on the socket
    int64_t llegada = -1;     // the matching message.new arrived
    int64_t confirmado = -1;  // the controller had replaced the temporary copy
};

std::string tempIdDe(const QString& texto, const char* tipo) {
    const auto frame = tolvan::tryParseJson(texto.toStdString());
    if (!frame || !frame->is_object() || frame->value("type", "") != tipo) return {};
    const auto it = frame->find("clientTempId");
    return it != frame->end() && it->is_string() ? it->get<std::string>() : std::string();
}

double percentil(std::vector<int64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return static_cast<double>(v[i]) / 1000.0;  // µs
}

// One signed-in controller against a fresh server; measures one run of kSends texts.
class Banco {
public:
    bool preparar(std::string& error) {
        reloj_.start();
        if (!dir_.isValid() || !server_.start()) {
            error = "the dev server did not start: " + server_.lastError().toStdString();
            return false;
        }
        tolvan::ApiConfig::setApiBaseForTesting(server_.baseUrl());
        const auto session = server_.signInDemo();
        tolvan::test::runTask(sesiones_.save(session.token, session.userId));
        almacen_ = std::make_shared<tolvan::SqliteLocalStore>(dir_.path());
        tolvan::test::runTask(almacen_->init());

        auto anotadores = std::make_shared<CanalQueAnota::Anotadores>();
        anotadores->escrito = [this](int, int64_t ns, const QString& texto) {
            const std::string id = tempIdDe(texto, "message.send");
            if (!id.empty() && tiempos_[id].escrito < 0) tiempos_[id].escrito = ns;
        };
        anotadores->antesDeRecibir = [this](int, int64_t ns, const QString& texto) {
            const std::string id = tempIdDe(texto, "message.new");
            if (id.empty() || tiempos_[id].llegada >= 0) return;
            tiempos_[id].llegada = ns;
            esperando_.insert(id);
        };
        // The socket may hand a frame to the controller in a later loop turn than the one it
        // arrived in (a burst is spread over turns), so confirmations are read whenever the
        // controller signals a change, besides right after each frame.
        anotadores->despuesDeRecibir = [this](int, int64_t ns, const QString&) { anotarConfirmados(ns); };
        const tolvan::ChannelFactory canales = CanalQueAnota::fabrica(reloj_, anotadores);

        tolvan::WorkspaceController::Opciones o;
        o.repository = &repo_;
        o.deviceToken = session.token;
        o.localStore = almacen_;
        o.fabricaDeSocket = [canales](const QString& address) {
            return std::make_unique<tolvan::WebSocketClient>(address, tolvan::Clock::system(), canales);
        };
        c_ = std::make_unique<tolvan::WorkspaceController>(std::move(o));
        // An echo that only confirms a send is announced by the chat's message notifier alone.
        QObject::connect(c_.get(), &tolvan::WorkspaceController::cambiado,
                         [this] { anotarConfirmados(reloj_.nsecsElapsed()); });
        QObject::connect(&c_->avisoDeMensajes, &tolvan::AvisoFino::avisado,
                         [this] { anotarConfirmados(reloj_.nsecsElapsed()); });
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

    // Sends kSends texts; false when some were not confirmed in time. Gives the wall time.
    bool correr(bool deAUno, double& segundos, std::string& error) {
        QElapsedTimer total;
        total.start();
        std::vector<std::string> ids;
        ids.reserve(kSends);
        for (int i = 0; i < kSends; ++i) {
            const QString texto = QStringLiteral("Mensaje de prueba número %1 del banco de envíos").arg(i);
            const int64_t antes = reloj_.nsecsElapsed();
            c_->sendMessage(texto);
            const std::string id = c_->mensajesDe(kChat)->ultimo()->value("id", "");
            tiempos_[id].llamada = antes;
            ids.push_back(id);
            if (deAUno && !tolvan::test::waitUntil([&] { return tiempos_[id].confirmado >= 0; }, 5000)) {
                error = "send " + std::to_string(i) + " was not confirmed in 5 s";
                return false;
            }
        }
        if (!tolvan::test::waitUntil([&] { return confirmados_ >= kSends; }, 30'000)) {
            error = std::to_string(kSends - confirmados_) + " sends were not confirmed in 30 s";
            return false;
        }
        segundos = static_cast<double>(total.nsecsElapsed()) / 1e9;

        // Every temporary copy was replaced, once.
        int pendientes = 0;
        for (const Json& m : *c_->mensajesDe(kChat)) pendientes += m.value("status", "") == "pending";
        if (pendientes > 0) {
            error = std::to_string(pendientes) + " copies still pending";
            return false;
        }
        for (const auto& id : ids) {
            const Tiempos& t = tiempos_[id];
            if (t.escrito < 0 || t.llegada < 0 || t.confirmado < 0) {
                error = "send " + id + " has a missing time";
                return false;
            }
            aEscrito_.push_back(t.escrito - t.llamada);
            aConfirmado_.push_back(t.confirmado - t.llegada);
        }
        return true;
    }

    void cerrar() {
        if (c_) c_->dispose();
        c_.reset();
        tolvan::ApiConfig::setApiBaseForTesting(QString());
    }

    std::vector<int64_t> aEscrito_, aConfirmado_;

private:
    // Stamps the sends whose echo arrived and whose temporary copy is no longer pending in
    // the chat: the controller has confirmed them. (Its list of recent confirmations is
    // bounded, so a burst can push a confirmation out of it before it is read.)
    void anotarConfirmados(int64_t ns) {
        if (!c_ || esperando_.empty()) return;
        const auto* mensajes = c_->mensajesDe(kChat);
        if (!mensajes) return;
        std::set<std::string> pendientes;
        for (const Json& m : *mensajes)
            if (m.value("status", "") == "pending") pendientes.insert(m.value("id", ""));
        for (auto it = esperando_.begin(); it != esperando_.end();) {
            if (pendientes.count(*it)) {
                ++it;
                continue;
            }
            tiempos_[*it].confirmado = ns;
            ++confirmados_;
            it = esperando_.erase(it);
        }
    }

    QElapsedTimer reloj_;
    QTemporaryDir dir_;
    tolvan::test::DevServer server_;
    tolvan::test::MemoryTokenStorage storage_;
    tolvan::SessionStore sesiones_{storage_};
    tolvan::ApiClient client_{sesiones_};
    tolvan::WorkspaceRepository repo_{client_};
    std::shared_ptr<tolvan::SqliteLocalStore> almacen_;
    std::unique_ptr<tolvan::WorkspaceController> c_;
    std::map<std::string, Tiempos> tiempos_;
    std::set<std::string> esperando_;  // echo arrived, not yet seen confirmed
    int confirmados_ = 0;
};

void BM_Sends(benchmark::State& state, bool deAUno) {
    std::vector<int64_t> aEscrito, aConfirmado;
    double segundos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Banco banco;
        std::string error;
        if (!banco.preparar(error)) {
            state.SkipWithError(error.c_str());
            banco.cerrar();
            break;
        }
        double s = 0;
        const bool ok = banco.correr(deAUno, s, error);
        state.SetIterationTime(s);
        if (!ok) {
            state.SkipWithError(error.c_str());
            banco.cerrar();
            break;
        }
        segundos += s;
        aEscrito.insert(aEscrito.end(), banco.aEscrito_.begin(), banco.aEscrito_.end());
        aConfirmado.insert(aConfirmado.end(), banco.aConfirmado_.begin(), banco.aConfirmado_.end());
        banco.cerrar();
        state.ResumeTiming();
    }
    if (aEscrito.empty()) return;
    const double envios = static_cast<double>(aEscrito.size());
    state.counters["send_to_written_p50_us"] = percentil(aEscrito, 0.50);
    state.counters["send_to_written_p95_us"] = percentil(aEscrito, 0.95);
    state.counters["new_to_confirmed_p50_us"] = percentil(aConfirmado, 0.50);
    state.counters["new_to_confirmed_p95_us"] = percentil(aConfirmado, 0.95);
    state.counters["sends_per_s"] = envios / segundos;
    std::printf(
        "%s: %d sends; call -> frame written: median %.1f us, p95 %.1f us; message.new -> confirmed: "
        "median %.1f us, p95 %.1f us; %.0f sends/s from the first call to the last confirmation\n",
        deAUno ? "one at a time" : "all at once", static_cast<int>(aEscrito.size()), percentil(aEscrito, 0.5),
        percentil(aEscrito, 0.95), percentil(aConfirmado, 0.5), percentil(aConfirmado, 0.95), envios / segundos);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Sends, one_at_a_time, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Sends, all_at_once, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
