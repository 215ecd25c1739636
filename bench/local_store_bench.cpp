// The SQLite cache: writing and reading back one chat of 5,000 messages, and the reads the
// chat list and an opened chat make on a cache of 100,000 messages in 500 chats. Each
// figure includes the trip to the store's thread and back to the event loop.

#include "features/workspace/data/local/sqlite_local_store.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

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

void BM_WriteChatOf5000(benchmark::State& state) {
    const JsonList batch = chatMessages("c", kChatSize, 1'700'000'000'000);
    QTemporaryDir dir;
    SqliteLocalStore store(dir.path());
    await(store.init());
    for (auto _ : state) {
        await(store.upsertMessages("c", batch));
    }
    state.counters["mensajes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChatSize, benchmark::Counter::kIsRate);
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

void BM_Upsert1000Into100k(benchmark::State& state) {
    SqliteLocalStore& store = BigCache::get().store();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        JsonList batch = chatMessages("nuevo" + std::to_string(round++ % 50), 1000, 1'800'000'000'000);
        state.ResumeTiming();
        await(store.upsertMessages("chat250", std::move(batch)));
    }
    state.counters["mensajes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000, benchmark::Counter::kIsRate);
}

void BM_LoadNewest100Of100k(benchmark::State& state) {
    SqliteLocalStore& store = BigCache::get().store();
    for (auto _ : state) benchmark::DoNotOptimize(await(store.loadMessages("chat123", 100)).size());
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
BENCHMARK(BM_LoadNewest100Of100k)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CursorDeSyncOf100k)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LoadChatsOf100k)->Unit(benchmark::kMicrosecond)->UseRealTime();
