// A burst of socket frames is handed out a time budget per loop turn, in arrival order.

#include "features/workspace/data/live/reparto_por_turnos.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

class RepartoPorTurnosTest : public ::testing::Test {
protected:
    // Each frame costs `costoMs` of work; the manual clock only runs the loop's turns.
    void crear(int64_t costoMs) {
        reparto = std::make_unique<RepartoPorTurnos>(
            clock,
            [this, costoMs](const QString& f) {
                vistos.push_back(f);
                trabajoMs += costoMs;
                if (alManejar) alManejar(f);
            },
            30, [this] { return trabajoMs; }, RepartoPorTurnos::kTurnoMs, [this] { return trabajoMs; });
    }
    void recibir(int desde, int hasta) {
        for (int i = desde; i < hasta; ++i) reparto->recibir(QString::number(i));
    }
    std::vector<QString> esperados(int hasta) {
        std::vector<QString> r;
        for (int i = 0; i < hasta; ++i) r.push_back(QString::number(i));
        return r;
    }

    ManualClock clock;
    int64_t trabajoMs = 0;
    std::unique_ptr<RepartoPorTurnos> reparto;
    std::vector<QString> vistos;
    std::function<void(const QString&)> alManejar;
};

TEST_F(RepartoPorTurnosTest, CheapFramesAreHandledAtOnce) {
    crear(0);
    recibir(0, 1000);
    EXPECT_EQ(vistos, esperados(1000));
    EXPECT_EQ(reparto->pendientes(), 0u);
}

TEST_F(RepartoPorTurnosTest, ABurstOverTheBudgetGoesOnInLaterTurnsInOrder) {
    crear(10);
    recibir(0, 10);
    // 30 ms of work in this turn; the rest waits.
    EXPECT_EQ(vistos.size(), 3u);
    EXPECT_EQ(reparto->pendientes(), 7u);
    // A frame that arrives meanwhile queues behind them.
    recibir(10, 11);
    EXPECT_EQ(vistos.size(), 3u);
    // The loop's next turns (the manual clock runs them all in one step) take the rest.
    clock.advance(0);
    EXPECT_EQ(vistos, esperados(11));
    EXPECT_EQ(reparto->pendientes(), 0u);
    // The next frame after the burst, in a new turn, is handled at once.
    clock.advance(100);
    recibir(11, 12);
    EXPECT_EQ(vistos, esperados(12));
}

// The loop runs what it had posted (the views' update, a paint) and then what the socket
// brought, with no timer between: the frames get what is left of the turn after that work,
// down to a quarter of their budget. Waiting is no work.
TEST(RepartoTrasOtroTrabajo, TheThreadsWorkSinceTheLoopRanTimersCountsAgainstTheFrames) {
    struct Caso {
        int64_t antesMs;      // the thread's work before the frames, in the same turn
        int64_t esperaMs;     // the loop waited this long first
        size_t enEsteTurno;   // frames of 1 ms handled in that turn
    };
    // Budget 20 ms, turn 35 ms.
    for (const Caso c : {Caso{0, 0, 20}, Caso{0, 1000, 20}, Caso{15, 0, 20}, Caso{25, 0, 10}, Caso{25, 1000, 10},
                         Caso{40, 0, 5}}) {
        SCOPED_TRACE(testing::Message() << c.antesMs << " ms of work after " << c.esperaMs << " ms of waiting");
        ManualClock clock;
        int64_t trabajoMs = 0;
        std::vector<QString> vistos;
        RepartoPorTurnos reparto(
            clock,
            [&](const QString& f) {
                vistos.push_back(f);
                trabajoMs += 1;
            },
            20, [&] { return clock.now() + trabajoMs; }, 35, [&] { return trabajoMs; });
        // A frame, and the loop comes back to its timers.
        reparto.recibir(QStringLiteral("a"));
        clock.advance(0);
        // It waits, paints, and the socket brings a burst.
        clock.advance(c.esperaMs);
        trabajoMs += c.antesMs;
        for (int i = 0; i < 100; ++i) reparto.recibir(QString::number(i));
        EXPECT_EQ(vistos.size() - 1, c.enEsteTurno);
        // Later turns take the rest, in order.
        clock.advance(0);
        ASSERT_EQ(vistos.size(), 101u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(vistos[static_cast<size_t>(i) + 1], QString::number(i));
    }
}

// Frames cut short for the budget have asked the loop for work it runs before it comes back
// to the frames' timers (the views' updates, a paint): that work shares the next frames' turn,
// so it counts against them too. Once a burst is drained, the next one starts afresh.
TEST(RepartoTrasOtroTrabajo, WhatTheCutFramesAskedOfTheLoopCountsAgainstTheNextFrames) {
    struct Caso {
        int64_t despuesMs;   // what the first frame of a turn asks of the loop after it
        size_t enElSegundo;  // frames of 1 ms handled in the second turn
    };
    // Budget 20 ms, turn 35 ms.
    for (const Caso c : {Caso{0, 20}, Caso{15, 20}, Caso{25, 10}, Caso{40, 5}}) {
        SCOPED_TRACE(testing::Message() << c.despuesMs << " ms asked of the loop");
        ManualClock clock;
        int64_t trabajoMs = 0;
        std::vector<QString> vistos;
        // How many frames had been handled each time the asked-for work ran.
        std::vector<size_t> cortes;
        bool pedido = false;
        std::vector<Timer> pedidos;
        // The last turn of the first burst (frames 90 to 99 in every case) asks for nothing.
        int pidenHasta = 90;
        RepartoPorTurnos reparto(
            clock,
            [&](const QString& f) {
                vistos.push_back(f);
                trabajoMs += 1;
                if (pedido || f.toInt() >= pidenHasta) return;
                pedido = true;
                pedidos.push_back(clock.singleShot(0, [&] {
                    trabajoMs += c.despuesMs;
                    cortes.push_back(vistos.size());
                    pedido = false;
                }));
            },
            20, [&] { return clock.now() + trabajoMs; }, 35, [&] { return trabajoMs; });
        for (int i = 0; i < 100; ++i) reparto.recibir(QString::number(i));
        EXPECT_EQ(vistos.size(), 20u);
        clock.advance(0);
        ASSERT_EQ(vistos.size(), 100u);
        for (int i = 0; i < 100; ++i) EXPECT_EQ(vistos[static_cast<size_t>(i)], QString::number(i));
        ASSERT_GE(cortes.size(), 2u);
        EXPECT_EQ(cortes[0], 20u);
        EXPECT_EQ(cortes[1] - cortes[0], c.enElSegundo);

        // A later burst gets the whole budget again.
        clock.advance(1000);
        pidenHasta = 0;
        for (int i = 100; i < 150; ++i) reparto.recibir(QString::number(i));
        EXPECT_EQ(vistos.size(), 120u);
        clock.advance(0);
        EXPECT_EQ(vistos.size(), 150u);
    }
}

TEST_F(RepartoPorTurnosTest, AFrameCausedByAHandlerWaitsBehindTheCurrentOne) {
    crear(0);
    alManejar = [this](const QString& f) {
        if (f == QStringLiteral("0")) reparto->recibir(QStringLiteral("2"));
    };
    reparto->recibir(QStringLiteral("0"));
    reparto->recibir(QStringLiteral("1"));
    EXPECT_EQ(vistos, (std::vector<QString>{"0", "2", "1"}));
}

TEST_F(RepartoPorTurnosTest, DroppingOrDestroyingStopsTheWaitingFrames) {
    crear(10);
    recibir(0, 10);
    reparto->descartar();
    clock.advance(0);
    EXPECT_EQ(vistos.size(), 3u);

    // A handler may destroy the object that called it; what was queued behind is dropped.
    vistos.clear();
    crear(0);
    alManejar = [this](const QString&) {
        reparto->recibir(QStringLiteral("1"));
        reparto.reset();
    };
    reparto->recibir(QStringLiteral("0"));
    EXPECT_EQ(vistos, esperados(1));
}

}  // namespace
}  // namespace tolvan
