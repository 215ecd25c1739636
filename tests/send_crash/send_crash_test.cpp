// Crash rounds of the send road (see ronda_de_choque.h): 30 seeded rounds, each killing a
// child process right after one of its sends (with edits and deletions of confirmed texts
// between the sends), then loading its cache in a new client: nothing lost, nothing twice,
// no edit or deletion the server took shown undone.
//
// TOLVAN_SEND_CRASH_SEED=<n> replays one run; each round's seed is printed with its counts.

#include "ronda_de_choque.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace tolvan::test {
namespace {

constexpr int kRondas = 30;
constexpr uint32_t kSemillaPorDefecto = 20261217;

uint32_t semilla() {
    const QByteArray elegida = qgetenv("TOLVAN_SEND_CRASH_SEED");
    bool ok = false;
    const uint32_t valor = elegida.toUInt(&ok);
    return ok ? valor : kSemillaPorDefecto;
}

TEST(SendCrash, EveryTextEndsConfirmedOnceOrFailedWithARetryAfterAKill) {
    const uint32_t s = semilla();
    std::printf("TOLVAN_SEND_CRASH_SEED=%u\n", s);
    SCOPED_TRACE("TOLVAN_SEND_CRASH_SEED=" + std::to_string(s));
    RondasDeChoque rondas;
    std::string error;
    ASSERT_TRUE(rondas.preparar(error)) << error;

    std::mt19937 semillas(s);
    ResultadoDeRonda total;
    for (int n = 0; n < kRondas; ++n) {
        const ResultadoDeRonda r = rondas.ronda(n, semillas());
        std::printf(
            "round %d seed %u: %d sent, %d edits, %d deletions, killed %d us after the last%s; server %d, cache %d; "
            "confirmed %d, failed %d, never left %d, lost %d, undone %d\n",
            n, r.semilla, r.enviados, r.ediciones, r.borrados, r.matarTrasUs, r.ocupado ? " (busy)" : "",
            r.enElServidor, r.enLaCache, r.confirmados, r.fallidos, r.nuncaSalieron, r.perdidos, r.revertidos);
        for (const std::string& p : r.problemas) ADD_FAILURE() << "round " << n << " seed " << r.semilla << ": " << p;
        total.enviados += r.enviados;
        total.ediciones += r.ediciones;
        total.borrados += r.borrados;
        total.confirmados += r.confirmados;
        total.fallidos += r.fallidos;
        total.nuncaSalieron += r.nuncaSalieron;
        total.perdidos += r.perdidos;
        total.revertidos += r.revertidos;
    }
    std::printf(
        "%d rounds: %d sent, %d edits, %d deletions; %d confirmed, %d failed with a retry, %d never left, %d lost, "
        "%d undone\n",
        kRondas, total.enviados, total.ediciones, total.borrados, total.confirmados, total.fallidos,
        total.nuncaSalieron, total.perdidos, total.revertidos);
    std::fflush(stdout);
    // The rounds reached every outcome they are meant to check.
    EXPECT_GT(total.confirmados, 0);
    EXPECT_GT(total.ediciones, 0);
    EXPECT_GT(total.borrados, 0);
    EXPECT_EQ(total.enviados, total.confirmados + total.fallidos + total.nuncaSalieron);
    EXPECT_EQ(total.perdidos, 0);
    EXPECT_EQ(total.revertidos, 0);
}

}  // namespace
}  // namespace tolvan::test
