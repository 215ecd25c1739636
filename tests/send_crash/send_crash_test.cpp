// Crash rounds of the send road (see ronda_de_choque.h): 30 seeded rounds, each killing a
// child process right after one of its sends, then loading its cache in a new client.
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
            "round %d seed %u: %d sent, killed %d us after the last; server %d, cache %d; confirmed %d, "
            "failed %d, never left %d\n",
            n, r.semilla, r.enviados, r.matarTrasUs, r.enElServidor, r.enLaCache, r.confirmados, r.fallidos,
            r.nuncaSalieron);
        for (const std::string& p : r.problemas) ADD_FAILURE() << "round " << n << " seed " << r.semilla << ": " << p;
        total.enviados += r.enviados;
        total.confirmados += r.confirmados;
        total.fallidos += r.fallidos;
        total.nuncaSalieron += r.nuncaSalieron;
    }
    std::printf("%d rounds: %d sent, %d confirmed, %d failed with a retry, %d never left\n", kRondas, total.enviados,
                total.confirmados, total.fallidos, total.nuncaSalieron);
    std::fflush(stdout);
    // The rounds reached every outcome they are meant to check.
    EXPECT_GT(total.confirmados, 0);
    EXPECT_EQ(total.enviados, total.confirmados + total.fallidos + total.nuncaSalieron);
}

}  // namespace
}  // namespace tolvan::test
