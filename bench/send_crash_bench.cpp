// Soak of the crash rounds of the send road (tests/send_crash/ronda_de_choque.h): many
// rounds of a child process killed with SIGKILL right after one of its sends (with edits
// and deletions of confirmed texts between the sends), each checked by a new client on the
// cache it left. Prints every round's counts, the problems found, and the totals: texts
// lost, shown twice, and edits or deletions shown undone after the restart.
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
    tolvan::test::ResultadoDeRonda total;
    int conProblemas = 0, problemas = 0, muertesAlInstante = 0, ocupados = 0, dobles = 0;
    for (int n = 0; n < rondas; ++n) {
        const tolvan::test::ResultadoDeRonda r = choques.ronda(n, semillas());
        std::printf(
            "round %d seed %u: %d sent, %d edits, %d deletions, killed %d us after the last%s; server %d, cache %d; "
            "confirmed %d, failed %d, never left %d, lost %d, undone %d%s\n",
            n, r.semilla, r.enviados, r.ediciones, r.borrados, r.matarTrasUs, r.ocupado ? " (busy)" : "",
            r.enElServidor, r.enLaCache, r.confirmados, r.fallidos, r.nuncaSalieron, r.perdidos, r.revertidos,
            r.problemas.empty() ? "" : "  PROBLEMS:");
        for (const std::string& p : r.problemas) {
            std::printf("    %s\n", p.c_str());
            dobles += p.find("times") != std::string::npos;
        }
        std::fflush(stdout);
        total.enviados += r.enviados;
        total.ediciones += r.ediciones;
        total.borrados += r.borrados;
        total.confirmados += r.confirmados;
        total.fallidos += r.fallidos;
        total.nuncaSalieron += r.nuncaSalieron;
        total.perdidos += r.perdidos;
        total.revertidos += r.revertidos;
        muertesAlInstante += r.matarTrasUs == 0;
        ocupados += r.ocupado;
        conProblemas += !r.problemas.empty();
        problemas += int(r.problemas.size());
    }
    std::printf(
        "%d rounds (%d killed at 0 us, %d after a busy UI thread) in %.1f s: %d texts sent, %d edits, %d deletions; "
        "%d confirmed once, %d failed with a retry, %d never left (%d lost), %d shown twice, %d edits or deletions "
        "undone; %d problems in %d rounds\n",
        rondas, muertesAlInstante, ocupados, double(reloj.elapsed()) / 1000.0, total.enviados, total.ediciones,
        total.borrados, total.confirmados, total.fallidos, total.nuncaSalieron, total.perdidos, dobles,
        total.revertidos, problemas, conProblemas);
    return conProblemas == 0 ? 0 : 1;
}
