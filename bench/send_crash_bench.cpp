// Soak of the crash rounds of the send road (tests/send_crash/ronda_de_choque.h): many
// rounds of a child process killed with SIGKILL right after one of its sends, each checked
// by a new client on the cache it left. Prints every round's counts, the problems found,
// and the totals.
//
//   send_crash_bench [rounds, default 200] [seed]

#include "send_crash/ronda_de_choque.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The children and the checking clients keep their settings away from the real ones.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8() + "/config");
    qputenv("XDG_DATA_HOME", home.path().toUtf8() + "/data");
    qputenv("XDG_CACHE_HOME", home.path().toUtf8() + "/cache");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);

    const int rondas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const uint32_t semilla = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
    std::printf("send_crash_bench: %d rounds, seed %u\n", rondas, semilla);

    tolvan::test::RondasDeChoque choques;
    std::string error;
    if (!choques.preparar(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::mt19937 semillas(semilla);
    QElapsedTimer reloj;
    reloj.start();
    int enviados = 0, confirmados = 0, fallidos = 0, nuncaSalieron = 0, conProblemas = 0, problemas = 0;
    int muertesAlInstante = 0;
    for (int n = 0; n < rondas; ++n) {
        const tolvan::test::ResultadoDeRonda r = choques.ronda(n, semillas());
        std::printf(
            "round %d seed %u: %d sent, killed %d us after the last; server %d, cache %d; confirmed %d, "
            "failed %d, never left %d%s\n",
            n, r.semilla, r.enviados, r.matarTrasUs, r.enElServidor, r.enLaCache, r.confirmados, r.fallidos,
            r.nuncaSalieron, r.problemas.empty() ? "" : "  PROBLEMS:");
        for (const std::string& p : r.problemas) std::printf("    %s\n", p.c_str());
        std::fflush(stdout);
        enviados += r.enviados;
        confirmados += r.confirmados;
        fallidos += r.fallidos;
        nuncaSalieron += r.nuncaSalieron;
        muertesAlInstante += r.matarTrasUs == 0;
        conProblemas += !r.problemas.empty();
        problemas += int(r.problemas.size());
    }
    std::printf(
        "%d rounds (%d killed at 0 us) in %.1f s: %d texts sent, %d confirmed once, %d failed with a retry, "
        "%d never left; %d problems in %d rounds\n",
        rondas, muertesAlInstante, double(reloj.elapsed()) / 1000.0, enviados, confirmados, fallidos, nuncaSalieron,
        problemas, conProblemas);
    return conProblemas == 0 ? 0 : 1;
}
