// Upload of a 60 MB file from disk to tolvan-devserver on loopback: throughput, and how
// much the process's peak memory grows during the upload (it must stay far below the file
// size: the file is streamed, never read whole).

#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/uploader.h"
#include "core/session/session_store.h"
#include "core/session/token_storage.h"
#include "devserver/devserver_process.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Sends one generated file through the real client and uploader to a dev server run just for the
// benchmark. The server, signed-in session, client and file are built once, on first use and
// outside the timed loop. A setup failure is kept as text and reported by the benchmark in place
// of figures. Each iteration restarts the kernel's peak-memory mark, notes the resident size,
// uploads, then reads the peak; the worst difference is what gets reported.
constexpr int64_t kFileBytes = 60LL * 1024 * 1024;

// Session values kept in memory for the benchmark.
class MemoryStorage final : public tolvan::TokenStorage {
public:
    // Reads find nothing and writes are dropped, so this storage itself retains no token.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> deleteAll() override { co_return; }
};

// A field of /proc/self/status in kB.
int64_t statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    // The colon in the prefix makes the match exact, and stoll skips the padding before the number
    // and stops at the unit: "VmRSS:   51200 kB" gives 51200.
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
    return -1;
}

// Starts the peak-memory count again from the current resident size.
void resetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return;
    // Writing 5 makes the kernel lower VmHWM to the current resident size; otherwise an earlier,
    // higher peak would hide this upload's growth.
    std::fputs("5", f);
    std::fclose(f);
}

struct World {
    tolvan::test::DevServer server;
    QTemporaryDir dir;
    QString file;
    MemoryStorage storage;
    // Declared after storage, which its initializer uses, and before client, which is therefore
    // destroyed first.
    tolvan::SessionStore session{storage};
    std::unique_ptr<tolvan::ApiClient> client;
    std::string error;

    World() {
        if (!server.start()) {
            error = "dev server: " + server.lastError().toStdString();
            return;
        }
#if defined(TOLVAN_TEST_SEAMS)
        tolvan::ApiConfig::setApiBaseForTesting(server.baseUrl());
#else
        error = "built without test seams: the client cannot be pointed at the dev server";
        return;
#endif
        const auto signedIn = server.signInDemo();
        tolvan::test::runTask(session.save(signedIn.token, signedIn.userId));
        client = std::make_unique<tolvan::ApiClient>(session);
        file = dir.filePath(QStringLiteral("video.mp4"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            error = "cannot write the test file";
            return;
        }
        // One 1 MiB block written 60 times gives exactly kFileBytes without holding the whole file
        // in memory.
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131);
        for (int64_t written = 0; written < kFileBytes; written += block.size()) out.write(block);
    }
};

World& world() {
    static World instance;
    return instance;
}

void BM_UploadSixtyMegabyteFile(benchmark::State& state) {
    World& w = world();
    // Must come before w.client is dereferenced: a failed setup leaves it null.
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    tolvan::Uploader uploader(*w.client);
    int64_t worstGrowthKb = 0;
    for (auto _ : state) {
        resetPeak();
        const int64_t before = statusKb("VmRSS");
        const QString url =
            tolvan::test::runTask(uploader.uploadFileRelative(w.file, QStringLiteral("video.mp4")), 120'000);
        const int64_t peak = statusKb("VmHWM");
        // With 50,000 kB before and a peak of 58,000 kB, growth is 8,000 kB, reported as about 7.8
        // MB.
        worstGrowthKb = std::max(worstGrowthKb, peak - before);
        if (!url.startsWith(QLatin1String("/uploads/"))) state.SkipWithError("upload without url");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    state.counters["file_MB"] = static_cast<double>(kFileBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_growth_MB"] = static_cast<double>(worstGrowthKb) / 1024.0;
}

BENCHMARK(BM_UploadSixtyMegabyteFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
