// Older pages of a chat: 20 pages of 50 loaded one after another with cargarAnteriores, as a
// user scrolling up would, in a chat of 100,000 messages.
//
// BM_PaginasDelCache: the SQLite store holds the whole chat and knows it holds it from its
// first message on (a warm cache); the controller opens the chat from the store and every
// page comes from the store. The fake server counts the pages asked of it, which must stay
// at zero. Goal: under 5 ms a page.
// BM_PaginasDelServidor: tolvan-devserver on loopback holds the chat (a flood of 100,000
// texts); the controller's SQLite store starts empty, so every page is a request through
// the real REST client, merged and written to the store.
//
// Each prints the mean and the worst time of a page, and the pages asked of the server.

#include "fakes.h"
#include "support/run_task.h"

#include "core/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "support/chats_de_banco.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using tolvan::Json;
using tolvan::JsonList;

constexpr int kMensajes = 100'000;
constexpr int kPaginas = 20;

// Runs the loop until the step ends, and no longer: the time of a page is not rounded up
// to a polling period.
QCoro::Task<void> avisarAlTerminar(QCoro::Task<bool> paso, std::optional<bool>& resultado, QEventLoop& bucle) {
    resultado = co_await std::move(paso);
    bucle.quit();
}

bool esperar(QCoro::Task<bool> paso) {
    QEventLoop bucle;
    std::optional<bool> resultado;
    auto espera = avisarAlTerminar(std::move(paso), resultado, bucle);
    if (!resultado) bucle.exec();
    return *resultado;
}

struct Medida {
    double mediaMs = 0;
    double peorMs = 0;
    bool completa = true;
};

// Times kPaginas steps of older history in chat `chatId`.
Medida medirPaginas(tolvan::WorkspaceController& c, const QString& chatId) {
    Medida m;
    double total = 0;
    for (int i = 0; i < kPaginas; ++i) {
        QElapsedTimer reloj;
        reloj.start();
        const bool agrego = esperar(c.cargarAnteriores(chatId));
        const double ms = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        m.completa = m.completa && agrego;
        total += ms;
        m.peorMs = std::max(m.peorMs, ms);
    }
    m.mediaMs = total / kPaginas;
    return m;
}

void anotar(benchmark::State& state, const std::vector<Medida>& medidas, double pedidos) {
    double media = 0;
    double peor = 0;
    for (const auto& m : medidas) {
        media += m.mediaMs;
        peor = std::max(peor, m.peorMs);
    }
    state.counters["ms_por_pagina"] = media / static_cast<double>(medidas.size());
    state.counters["ms_peor_pagina"] = peor;
    state.counters["pedidos_por_20"] = pedidos;
}

// ---- From the cache ----

void BM_PaginasDelCache(benchmark::State& state) {
    const QString kChat = QStringLiteral("c0");
    QTemporaryDir dir;
    auto store = std::make_shared<tolvan::SqliteLocalStore>(dir.path());
    tolvan::test::runTask(store->init());
    for (int desde = 0; desde < kMensajes; desde += 10'000) {
        JsonList lote;
        for (int i = desde; i < desde + 10'000; ++i)
            lote.push_back(tolvan::banco::mensaje("m" + std::to_string(i), tolvan::banco::kStart + i));
        tolvan::test::runTask(store->upsertMessages(kChat, std::move(lote)), 120'000);
    }
    tolvan::test::runTask(store->markHistorySynced(kChat));
    tolvan::test::runTask(store->avanzarCursorDeSync(kChat, tolvan::banco::kStart + kMensajes - 1));
    tolvan::test::runTask(store->bajarInicioContiguo(kChat, 0));

    std::vector<Medida> medidas;
    double pedidos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tolvan::ManualClock clock(tolvan::banco::kStart + kMensajes);
        auto servidor = tolvan::test::ServidorFalso::crear(clock);
        servidor->chats = {Json{{"id", "c0"}, {"name", "Grupo"}, {"isGroup", true}}};
        tolvan::WorkspaceController::Opciones o;
        o.clock = &clock;
        o.localStore = store;
        o.servidor = servidor;
        o.deviceToken = QStringLiteral("tok");
        auto c = std::make_unique<tolvan::WorkspaceController>(std::move(o));
        tolvan::test::runTask(c->refreshChats());
        tolvan::test::runTask(c->loadMessages(kChat));
        state.ResumeTiming();

        medidas.push_back(medirPaginas(*c, kChat));

        state.PauseTiming();
        pedidos = static_cast<double>(servidor->paginasPedidas.size());
        const size_t held = c->mensajesDe(kChat)->size();
        c->dispose();
        c.reset();
        state.ResumeTiming();
        if (!medidas.back().completa || held != 100 + kPaginas * 50) {
            state.SkipWithError("a page added nothing");
            return;
        }
    }
    anotar(state, medidas, pedidos);
}
BENCHMARK(BM_PaginasDelCache)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- From tolvan-devserver ----

void BM_PaginasDelServidor(benchmark::State& state) {
    const QString kChat = QStringLiteral("3");
    tolvan::test::DevServer server;
    if (!server.start()) {
        state.SkipWithError("the dev server did not start");
        return;
    }
    tolvan::ApiConfig::setApiBaseForTesting(server.baseUrl());
    // 100,000 texts of the other member, stored before anyone reads the chat.
    if (server.flood(kChat, tolvan::test::DevServer::kPeerUserId, 100'000, 1.0).status != 200 ||
        !tolvan::test::waitUntil([&] { return !server.floodState().value("running", true); }, 60'000)) {
        state.SkipWithError("the flood did not run");
        return;
    }
    if (server.floodState().value("sent", int64_t{0}) < kMensajes) {
        state.SkipWithError("the flood stored fewer messages than asked");
        return;
    }
    const auto session = server.signInDemo();
    tolvan::test::MemoryTokenStorage storage;
    tolvan::SessionStore sesiones{storage};
    tolvan::test::runTask(sesiones.save(session.token, session.userId));
    tolvan::ApiClient client{sesiones};
    tolvan::WorkspaceRepository repo{client};

    auto pedidosHastaAhora = [&] {
        int n = 0;
        const Json recibido = server.received();
        for (const auto& r : recibido["requests"])
            n += r.value("path", "") == "/api/chats/3/messages" &&
                 r.value("query", "").find("before=") != std::string::npos;
        return n;
    };

    std::vector<Medida> medidas;
    double pedidos = 0;
    int corrida = 0;
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        // A cold cache each time.
        auto store = std::make_shared<tolvan::SqliteLocalStore>(dir.filePath("run" + QString::number(corrida++)));
        tolvan::test::runTask(store->init());
        tolvan::WorkspaceController::Opciones o;
        o.repository = &repo;
        o.deviceToken = session.token;
        o.localStore = store;
        auto c = std::make_unique<tolvan::WorkspaceController>(std::move(o));
        tolvan::test::runTask(c->loadFromBackend(), 60'000);
        tolvan::test::runTask(c->loadMessages(kChat), 60'000);
        // The opening load has written where the stored stretch starts, as it has by the
        // time a user scrolls up.
        tolvan::test::waitUntil([&] { return tolvan::test::runTask(store->inicioContiguo(kChat)).has_value(); }, 5000);
        const int antes = pedidosHastaAhora();
        state.ResumeTiming();

        medidas.push_back(medirPaginas(*c, kChat));

        state.PauseTiming();
        pedidos = pedidosHastaAhora() - antes;
        c->dispose();
        c.reset();
        tolvan::test::runTask(store->loadChats());  // lets the last writes finish
        state.ResumeTiming();
        if (!medidas.back().completa) {
            state.SkipWithError("a page added nothing");
            return;
        }
    }
    anotar(state, medidas, pedidos);
    tolvan::ApiConfig::setApiBaseForTesting(QString());
}
BENCHMARK(BM_PaginasDelServidor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
