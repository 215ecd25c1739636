// The workspace controller under a stream of live frames, and the merge of a server page.
//
// Frames: 10,000 "message.new" frames spread over the chats (200 empty chats, or 20 chats that
// already hold 500, 5,000 or 50,000 messages each), fed as socket text through a fake
// channel into a controller that writes through to a real SQLite store in a temporary
// folder. Prints frames per second, how often the listeners were called, and how long the
// store then took to finish the writes of a burst. The shapes show whether the cost of a
// frame grows with the size of its chat.
// Merge: a 50-message page merged into chats of 500, 5,000 and 50,000 messages: the newest
// page (half of it already held, the rest newer), and a page of history older than every
// held message.

#include "fakes.h"
#include "support/run_task.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/net/websocket_client.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "support/por_dentro.h"
#include "support/chats_de_banco.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using tolvan::Json;
using tolvan::JsonList;

constexpr int kFrames = 10'000;
using tolvan::banco::kStart;
using tolvan::banco::mensaje;

JsonList chats(int cantidad, int held) { return tolvan::banco::chats(cantidad, held, true); }

// kFrames "message.new" frames, one message each, spread over the chats in turn.
std::vector<QString> framesNuevos(int kChats) {
    std::vector<QString> frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const Json frame{{"type", "message.new"},
                         {"chatId", "c" + std::to_string(i % kChats)},
                         {"payload", mensaje("m" + std::to_string(i), kStart + 1000 + i)}};
        frames.push_back(QString::fromStdString(tolvan::encodeJson(frame)));
    }
    return frames;
}

void BM_MessageNewFrames(benchmark::State& state) {
    const int kChats = static_cast<int>(state.range(0));
    const int held = static_cast<int>(state.range(1));
    const JsonList iniciales = chats(kChats, held);
    QTemporaryDir dir;
    const std::vector<QString> frames = framesNuevos(kChats);

    int run = 0;
    uint64_t listenerCalls = 0;
    double drainMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tolvan::ManualClock clock(kStart + 500);
        auto servidor = tolvan::test::ServidorFalso::crear(clock);
        servidor->chats = iniciales;
        servidor->me = Json{{"id", "u-yo"}, {"displayName", "Yo"}};
        auto store = std::make_shared<tolvan::SqliteLocalStore>(dir.filePath("run" + QString::number(run++)));
        tolvan::test::runTask(store->init());
        std::shared_ptr<tolvan::test::CanalFalso> canal;

        tolvan::WorkspaceController::Opciones o;
        o.clock = &clock;
        o.localStore = store;
        o.servidor = servidor;
        o.deviceToken = QStringLiteral("tok");
        o.fabricaDeSocket = [&](const QString& address) {
            return std::make_unique<tolvan::WebSocketClient>(address, clock, [&](const QString&) {
                canal = std::make_shared<tolvan::test::CanalFalso>();
                return canal;
            });
        };
        auto controller = std::make_unique<tolvan::WorkspaceController>(std::move(o));
        uint64_t calls = 0;
        QObject::connect(controller.get(), &tolvan::WorkspaceController::cambiado, [&calls] { ++calls; });
        tolvan::test::runTask(controller->refreshChats());
        servidor->chats.clear();  // the controller holds them now; one copy less in memory
        tolvan::test::dentro(controller)._initWebSocket();
        clock.advance(0);
        calls = 0;
        state.ResumeTiming();

        for (const QString& frame : frames) canal->recibir(frame);

        state.PauseTiming();
        listenerCalls = calls;
        QElapsedTimer drenaje;
        drenaje.start();
        controller.reset();
        // The worker runs jobs in order, so a read answered after the writes means they all
        // finished and their tasks (which hold the store) have ended; only then can the store
        // close its worker, before the next round and before the application goes away.
        tolvan::test::runTask(store->isHistorySynced(QStringLiteral("c0")), 120000);
        drainMs += static_cast<double>(drenaje.elapsed());
        // What the burst left in the store: every chat with the messages of its frames and its
        // count.
        const size_t porChat = static_cast<size_t>(kFrames / kChats);
        const JsonList guardados = tolvan::test::runTask(store->loadChats());
        const JsonList deC0 =
            tolvan::test::runTask(store->loadMessages(QStringLiteral("c0"), static_cast<int>(porChat) * 2));
        const bool completo = guardados.size() == static_cast<size_t>(kChats) && deC0.size() == porChat &&
                              guardados.front().value("unreadCount", 0) == kFrames / kChats;
        store.reset();
        if (!completo) {
            state.SkipWithError("the store does not hold what the frames wrote");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["listener_calls"] = static_cast<double>(listenerCalls);
    // Not part of the measured time: how long the store took, after a burst, to finish its
    // writes and hand their completions back to the event loop.
    state.counters["store_drain_ms"] = drainMs / static_cast<double>(state.iterations());
}

// A demo controller holding one chat of `size` messages, m0 to m(size-1), one second apart.
struct ChatGrande {
    explicit ChatGrande(int size) {
        Json base = Json{{"id", "grande"}, {"name", "Grande"}, {"isGroup", true}, {"messages", Json::array()}};
        for (int i = 0; i < size; ++i) base["messages"].push_back(mensaje("m" + std::to_string(i), kStart + i * 1000));
        tolvan::WorkspaceController::Opciones o;
        o.clock = &clock;
        o.chatsDeMuestra = JsonList{std::move(base)};
        // A channel in memory: the demo socket must not reach for the network here.
        o.fabricaDeSocket = [this](const QString& address) {
            return std::make_unique<tolvan::WebSocketClient>(
                address, clock, [](const QString&) { return std::make_shared<tolvan::test::CanalFalso>(); });
        };
        controller = std::make_unique<tolvan::WorkspaceController>(std::move(o));
    }
    tolvan::CronologiaDelChat& mensajes() { return *tolvan::test::dentro(*controller)._mensajesParaCambiar(chatId); }

    tolvan::ManualClock clock{kStart};
    std::unique_ptr<tolvan::WorkspaceController> controller;
    const QString chatId = QStringLiteral("grande");
};

// Merges `page` again and again, taking its new messages (`nuevos`) out after each merge;
// the chat must then begin with `primero`.
void medirFusion(benchmark::State& state, ChatGrande& chat, const JsonList& page,
                 const std::vector<std::string>& nuevos, const std::string& primero) {
    const size_t antes = chat.mensajes().size();
    for (auto _ : state) {
        // The page is copied into the call, as a page read from the server would be.
        benchmark::DoNotOptimize(tolvan::test::dentro(chat.controller)._fusionarMensajes(chat.chatId, page, false));
        state.PauseTiming();
        if (chat.mensajes().size() != antes + nuevos.size()) state.SkipWithError("merge lost or duplicated messages");
        if (chat.mensajes().en(0)["id"] != primero) state.SkipWithError("the page went to the wrong place");
        for (const auto& id : nuevos)
            if (const auto p = chat.mensajes().posicionDe(id)) chat.mensajes().quitarEn(*p);
        state.ResumeTiming();
    }
}

void BM_MergePageIntoLargeChat(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    ChatGrande chat(size);
    JsonList page;
    std::vector<std::string> nuevos;
    for (int i = size - 25; i < size + 25; ++i) {
        page.push_back(mensaje("m" + std::to_string(i), kStart + i * 1000));
        if (i >= size) nuevos.push_back("m" + std::to_string(i));
    }
    medirFusion(state, chat, page, nuevos, "m0");
}

void BM_MergeOlderPageIntoLargeChat(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    ChatGrande chat(size);
    JsonList page;
    std::vector<std::string> nuevos;
    for (int i = 0; i < 50; ++i) {
        page.push_back(mensaje("o" + std::to_string(i), kStart - (50 - i) * 1000));
        nuevos.push_back("o" + std::to_string(i));
    }
    medirFusion(state, chat, page, nuevos, "o0");
}

}  // namespace

BENCHMARK(BM_MessageNewFrames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->ArgNames({"chats", "held"})
    ->Args({200, 0})
    ->Args({20, 500})
    ->Args({20, 5000})
    ->Args({20, 50000});
BENCHMARK(BM_MergePageIntoLargeChat)
    ->Unit(benchmark::kMicrosecond)
    ->ArgName("messages")
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000);
BENCHMARK(BM_MergeOlderPageIntoLargeChat)
    ->Unit(benchmark::kMicrosecond)
    ->ArgName("messages")
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000);
