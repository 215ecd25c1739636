// The SQLite cache: writing and reading back one chat of 5,000 messages, batches of 1,000
// messages written into a cache of 100,000 messages in 500 chats (new ones, stored again,
// and a mix), and the reads the chat list and an opened chat make on that cache. Each
// figure includes the trip to the store's thread and back to the event loop.
//
// The write figures give messages per second of wall time ("mensajes/s") and per second
// of the whole process's CPU time, every thread counted ("mensajes/s_cpu"): on a busy
// machine the second is the steadier one.

#include "features/workspace/data/local/sqlite_local_store.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using tolvan::Json;
using tolvan::JsonList;
using tolvan::SqliteLocalStore;

// Runs a task to completion on the event loop and gives its result.
template <typename T>
T await(QCoro::Task<T> task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value.emplace(true);
            } else {
                value.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*value);
}

Json messageMap(const std::string& chatId, int i, int64_t createdAtMs) {
    return Json{{"id", chatId + "-m" + std::to_string(i)},
                {"chatId", chatId},
                {"senderId", "u" + std::to_string(i % 7)},
                {"text", "Mensaje número " + std::to_string(i) + " con acentos: áéíóú ñ 😀"},
                {"type", "user"},
                {"status", "sent"},
                {"createdAtMs", createdAtMs},
                {"reactions", Json::object({{"👍", {"u2", "u3"}}})}};
}

JsonList chatMessages(const std::string& chatId, int count, int64_t from) {
    JsonList out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(messageMap(chatId, i, from + i * 1000));
    return out;
}

constexpr int kChatSize = 5000;

// CPU time of the whole process (every thread), in seconds.
double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Adds the process's CPU time of the timed part of a loop, for the CPU rate.
class CpuClock {
public:
    void start() { from_ = processCpuSeconds(); }
    void stop() { total_ += processCpuSeconds() - from_; }
    void report(benchmark::State& state, double messages) const {
        if (total_ > 0) state.counters["mensajes/s_cpu"] = messages / total_;
    }

private:
    double from_ = 0;
    double total_ = 0;
};

void BM_WriteChatOf5000(benchmark::State& state) {
    const JsonList batch = chatMessages("c", kChatSize, 1'700'000'000'000);
    QTemporaryDir dir;
    SqliteLocalStore store(dir.path());
    await(store.init());
    CpuClock cpu;
    for (auto _ : state) {
        cpu.start();
        await(store.upsertMessages("c", batch));
        cpu.stop();
    }
    state.counters["mensajes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChatSize, benchmark::Counter::kIsRate);
    cpu.report(state, static_cast<double>(state.iterations()) * kChatSize);
}

void BM_ReadChatOf5000(benchmark::State& state) {
    QTemporaryDir dir;
    SqliteLocalStore store(dir.path());
    await(store.init());
    await(store.upsertMessages("c", chatMessages("c", kChatSize, 1'700'000'000'000)));
    for (auto _ : state) {
        const JsonList read = await(store.loadMessages("c", kChatSize));
        if (read.size() != kChatSize) throw std::runtime_error("short read");
        benchmark::DoNotOptimize(read.data());
    }
    state.counters["mensajes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChatSize, benchmark::Counter::kIsRate);
}

// A cache of 100,000 messages in 500 chats, built once.
class BigCache {
public:
    static BigCache& get() {
        static BigCache cache;
        return cache;
    }
    SqliteLocalStore& store() { return store_; }

private:
    BigCache() : store_(dir_.path()) {
        await(store_.init());
        JsonList chats;
        for (int c = 0; c < 500; ++c) {
            const std::string id = "chat" + std::to_string(c);
            chats.push_back(Json{{"id", id},
                                 {"title", "Chat " + std::to_string(c)},
                                 {"isGroup", c % 3 == 0},
                                 {"lastMessageAtMs", 1'700'000'000'000 + c * 7919 % 100000}});
            await(store_.upsertMessages(QString::fromStdString(id), chatMessages(id, 200, 1'700'000'000'000 + c)));
        }
        await(store_.upsertChats(std::move(chats)));
    }
    QTemporaryDir dir_;
    SqliteLocalStore store_;
};

// Batches of 1,000 messages into chat250 of the big cache, built outside the timed part
// and handed over (moved) as the controller does. `ids(round)` names the batch's ids.
// `newer`: each batch a second later than the one before it, as new messages come;
// otherwise every batch has the same times.
template <typename Ids>
void upsertBatches(benchmark::State& state, Ids ids, bool newer = false) {
    SqliteLocalStore& store = BigCache::get().store();
    CpuClock cpu;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t from = 1'800'000'000'000 + (newer ? int64_t{round} * 1'000'000 : 0);
        JsonList batch = chatMessages(ids(round++), 1000, from);
        state.ResumeTiming();
        cpu.start();
        await(store.upsertMessages("chat250", std::move(batch)));
        cpu.stop();
    }
    state.counters["mensajes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate);
    cpu.report(state, static_cast<double>(state.iterations()) * 1000);
}

// 50 sets of ids, taken in turn: new rows at first, then the same rows stored again.
void BM_Upsert1000Into100k(benchmark::State& state) {
    upsertBatches(state, [](int round) { return "nuevo" + std::to_string(round % 50); });
}

// Every batch new messages, newer than the last.
void BM_Insert1000Into100k(benchmark::State& state) {
    static int series = 0;
    const std::string prefix = "serie" + std::to_string(series++) + "-";
    upsertBatches(
        state, [prefix](int round) { return prefix + std::to_string(round); }, true);
}

// The same 1,000 messages stored again and again.
void BM_Reupsert1000Into100k(benchmark::State& state) {
    upsertBatches(state, [](int) { return std::string("repetido"); });
}

void BM_LoadNewest100Of100k(benchmark::State& state) {
    SqliteLocalStore& store = BigCache::get().store();
    for (auto _ : state) benchmark::DoNotOptimize(await(store.loadMessages("chat123", 100)).size());
}

// The page before the newest 100: what scrolling up in an opened chat reads.
void BM_LoadPageBefore100Of100k(benchmark::State& state) {
    SqliteLocalStore& store = BigCache::get().store();
    const int64_t before = 1'700'000'000'000 + 123 + 100 * 1000;
    for (auto _ : state) {
        const JsonList page = await(store.loadMessagesBefore("chat123", before, 100));
        if (page.size() != 100) throw std::runtime_error("short page");
        benchmark::DoNotOptimize(page.data());
    }
}

void BM_CursorDeSyncOf100k(benchmark::State& state) {
    SqliteLocalStore& store = BigCache::get().store();
    for (auto _ : state) benchmark::DoNotOptimize(await(store.cursorDeSync("chat321")));
}

void BM_LoadChatsOf100k(benchmark::State& state) {
    SqliteLocalStore& store = BigCache::get().store();
    for (auto _ : state) benchmark::DoNotOptimize(await(store.loadChats()).size());
}

}  // namespace

BENCHMARK(BM_WriteChatOf5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadChatOf5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Upsert1000Into100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Insert1000Into100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reupsert1000Into100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadNewest100Of100k)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadPageBefore100Of100k)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CursorDeSyncOf100k)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadChatsOf100k)->Unit(benchmark::kMicrosecond)->UseRealTime();
