// The workspace controller under a stream of live frames, and the merge of a server page.
//
// Frames: 10,000 "message.new" frames spread over 200 chats, fed as socket text through a
// fake channel into a controller that writes through to a real SQLite store in a
// temporary folder. Prints frames per second, how often the listeners were called, and how
// long the store then took to finish the writes of a burst.
// Merge: a 50-message server page (half already held) merged into a chat of 5,000.

#include "fakes.h"
#include "support/run_task.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/net/websocket_client.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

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

constexpr int kChats = 200;
constexpr int kFrames = 10'000;
constexpr int64_t kStart = 1'700'000'000'000;

Json mensaje(const std::string& id, int64_t t) {
    return Json{{"id", id},
                {"sender", "Colaborador"},
                {"senderId", "u-otro"},
                {"text", "Mensaje " + id + " con algo de texto para que pese lo normal"},
                {"type", "user"},
                {"createdAtMs", t},
                {"isMe", false}};
}

JsonList chats() {
    JsonList list;
    for (int i = 0; i < kChats; ++i) {
        list.push_back(Json{{"id", "c" + std::to_string(i)},
                            {"name", "Grupo " + std::to_string(i)},
                            {"isGroup", true},
                            {"members", Json::array({"u-yo", "u-otro"})},
                            {"unreadCount", 0},
                            {"lastMessageAtMs", kStart}});
    }
    return list;
}

void BM_MessageNewFrames(benchmark::State& state) {
    QTemporaryDir dir;
    std::vector<QString> frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        const Json frame{{"type", "message.new"},
                         {"chatId", "c" + std::to_string(i % kChats)},
                         {"payload", mensaje("m" + std::to_string(i), kStart + 1000 + i)}};
        frames.push_back(QString::fromStdString(tolvan::encodeJson(frame)));
    }

    int run = 0;
    uint64_t listenerCalls = 0;
    double drainMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tolvan::ManualClock clock(kStart + 500);
        auto servidor = std::make_shared<tolvan::test::ServidorFalso>(clock);
        servidor->chats = chats();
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
        controller->addListener([&calls] { ++calls; });
        tolvan::test::runTask(controller->refreshChats());
        controller->_initWebSocket();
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
        // What the burst left in the store: every chat with its 50 messages and its count.
        const JsonList guardados = tolvan::test::runTask(store->loadChats());
        const JsonList deC0 = tolvan::test::runTask(store->loadMessages(QStringLiteral("c0"), 100));
        const bool completo = guardados.size() == kChats && deC0.size() == kFrames / kChats &&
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

void BM_MergePageIntoLargeChat(benchmark::State& state) {
    tolvan::ManualClock clock(kStart);
    tolvan::WorkspaceController::Opciones o;
    o.clock = &clock;
    o.chatsDeMuestra = JsonList{};
    tolvan::WorkspaceController controller(std::move(o));

    Json base = Json{{"id", "grande"}, {"name", "Grande"}, {"isGroup", true}, {"messages", Json::array()}};
    for (int i = 0; i < 5000; ++i) base["messages"].push_back(mensaje("m" + std::to_string(i), kStart + i * 1000));
    JsonList page;
    for (int i = 4975; i < 5025; ++i) page.push_back(mensaje("m" + std::to_string(i), kStart + i * 1000));

    for (auto _ : state) {
        state.PauseTiming();
        Json chat = base;
        state.ResumeTiming();
        benchmark::DoNotOptimize(controller._fusionarMensajes(chat, page, false));
        state.PauseTiming();
        if (chat["messages"].size() != 5025) state.SkipWithError("merge lost or duplicated messages");
        chat = Json();  // the copy is freed outside the measured time
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_MessageNewFrames)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergePageIntoLargeChat)->Unit(benchmark::kMicrosecond);
