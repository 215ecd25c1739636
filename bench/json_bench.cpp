// Decoding of server responses: a chat page of messages, clean and with lone surrogates.
// Arg 6500 is a page of about 1 MB.

#include "core/json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace {

// Builds the input of the benchmarks below. The lone surrogates go in after encoding, as escape
// text, so the page stays well-formed JSON and only the decoded characters are broken. A count of
// 0 gives an empty array, with nowhere to insert.
std::string messagesPage(int count, bool withLoneSurrogates) {
    tolvan::Json page = tolvan::Json::array();
    for (int i = 0; i < count; ++i) {
        page.push_back({{"id", "m" + std::to_string(i)},
                        {"senderId", "u1"},
                        {"text", "Mensaje número " + std::to_string(i) + " con acentos: áéíóú ñ 😀"},
                        {"type", "user"},
                        {"createdAtMs", 1'700'000'000'000 + i},
                        {"reactions", tolvan::Json::object({{"👍", {"u2", "u3"}}})}});
    }
    std::string text = tolvan::encodeJson(page);
    if (withLoneSurrogates) {
        // A broken emoji every few messages, as an old server version can send it.
        const std::string lone = "\\ud83d";
        // The insertion pushes the word found six bytes on, to pos + 6. Searching again from pos +
        // 200 gets past it; from pos the same word would be found forever.
        for (size_t pos = text.find("acentos"); pos != std::string::npos; pos = text.find("acentos", pos + 200)) {
            text.insert(pos, lone);
        }
    }
    return text;
}

void BM_ParseClean(benchmark::State& state) {
    const std::string text = messagesPage(static_cast<int>(state.range(0)), false);
    // The page is built before the loop, so only parsing and freeing the result are timed.
    for (auto _ : state) benchmark::DoNotOptimize(tolvan::parseJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseWithLoneSurrogates(benchmark::State& state) {
    // Slightly longer than the clean page of the same count, so compare bytes per second rather
    // than time.
    const std::string text = messagesPage(static_cast<int>(state.range(0)), true);
    for (auto _ : state) benchmark::DoNotOptimize(tolvan::parseJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_NlohmannBaseline(benchmark::State& state) {
    // Same text as BM_ParseClean: the difference between the two is what parseJson costs over
    // plain nlohmann parsing.
    const std::string text = messagesPage(static_cast<int>(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(tolvan::Json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The other way to bound nesting: nlohmann's parser callback, called for every value.
void BM_NlohmannDepthCallback(benchmark::State& state) {
    const std::string text = messagesPage(static_cast<int>(state.range(0)), false);
    const tolvan::Json::parser_callback_t limitDepth = [](int depth, tolvan::Json::parse_event_t, tolvan::Json&) {
        // The page nests only four containers (page, message, reactions, user ids), so this never
        // throws here and the run measures the calls alone. Returning true keeps the value; false
        // would drop it.
        if (depth > 128) throw std::runtime_error("too deep");
        return true;
    };
    for (auto _ : state) benchmark::DoNotOptimize(tolvan::Json::parse(text, limitDepth));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

// The arguments are message counts, the same for all four so that their rows compare.
BENCHMARK(BM_ParseClean)->Arg(50)->Arg(500)->Arg(6500);
BENCHMARK(BM_ParseWithLoneSurrogates)->Arg(50)->Arg(500)->Arg(6500);
BENCHMARK(BM_NlohmannBaseline)->Arg(50)->Arg(500)->Arg(6500);
BENCHMARK(BM_NlohmannDepthCallback)->Arg(50)->Arg(500)->Arg(6500);
BENCHMARK_MAIN();
