#include "core/clock.h"
#include "support/run_task.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using tolvan::Clock;
using tolvan::ManualClock;
using tolvan::Timer;

namespace {

TEST(ManualClock, FiresTimersInDueOrderWithNowAtDueTime) {
    ManualClock clock(1000);
    std::vector<std::pair<std::string, int64_t>> fired;
    Timer a = clock.singleShot(300, [&] { fired.emplace_back("a", clock.now()); });
    Timer b = clock.singleShot(100, [&] { fired.emplace_back("b", clock.now()); });
    Timer c = clock.singleShot(100, [&] { fired.emplace_back("c", clock.now()); });
    clock.advance(200);
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, int64_t>>{{"b", 1100}, {"c", 1100}}));
    EXPECT_EQ(clock.now(), 1200);
    EXPECT_TRUE(a.isActive());
    EXPECT_FALSE(b.isActive());
    clock.advance(100);
    EXPECT_EQ(fired.back(), (std::pair<std::string, int64_t>{"a", 1300}));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(ManualClock, CancelledOrDroppedTimersNeverFire) {
    ManualClock clock;
    int count = 0;
    Timer kept = clock.singleShot(10, [&] { count += 1; });
    {
        Timer dropped = clock.singleShot(10, [&] { count += 100; });
    }
    Timer cancelled = clock.singleShot(10, [&] { count += 1000; });
    cancelled.cancel();
    EXPECT_EQ(clock.pendingTimers(), 1u);
    clock.advance(10);
    EXPECT_EQ(count, 1);
}

TEST(ManualClock, RepeatingAndChainedTimersWithinOneAdvance) {
    ManualClock clock(0);
    std::vector<int64_t> ticks;
    Timer rep = clock.repeating(25, [&] { ticks.push_back(clock.now()); });
    Timer chained;
    Timer first = clock.singleShot(40, [&] { chained = clock.singleShot(20, [&] { ticks.push_back(-clock.now()); }); });
    clock.advance(100);
    EXPECT_EQ(ticks, (std::vector<int64_t>{25, 50, -60, 75, 100}));
    rep.cancel();
    clock.advance(100);
    EXPECT_EQ(ticks.size(), 5u);
}

TEST(ManualClock, CallbackMayCancelItselfOrOthers) {
    ManualClock clock(0);
    int fired = 0;
    Timer other = clock.singleShot(10, [&] { fired += 10; });
    Timer self;
    self = clock.repeating(5, [&] {
        fired += 1;
        other.cancel();
        self.cancel();
    });
    clock.advance(50);
    EXPECT_EQ(fired, 1);
}

TEST(ManualClock, SetNowJumpsWithoutFiringAndNextDueAt) {
    ManualClock clock(0);
    int fired = 0;
    Timer t = clock.singleShot(1000, [&] { ++fired; });
    EXPECT_EQ(clock.nextDueAt(), 1000);
    clock.setNow(5000);
    EXPECT_EQ(fired, 0);
    clock.advance(0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.nextDueAt(), -1);
}

QCoro::Task<int64_t> sleepThenReport(Clock& clock, int64_t ms) {
    co_await clock.sleep(ms);
    co_return clock.now();
}

TEST(ManualClock, CoroutineSleepResumesOnAdvance) {
    ManualClock clock(0);
    bool done = false;
    int64_t at = -1;
    // The coroutine reads its captures through the lambda object, so the lambda must outlive
    // the task.
    auto body = [&]() -> QCoro::Task<void> {
        at = co_await sleepThenReport(clock, 12000);
        done = true;
    };
    auto task = body();
    clock.advance(11999);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(at, 12000);
}

TEST(SystemClock, SingleShotAndRepeatingRunOnTheEventLoop) {
    Clock& clock = Clock::system();
    const int64_t start = clock.now();
    EXPECT_NEAR(static_cast<double>(start), static_cast<double>(QDateTime::currentMSecsSinceEpoch()), 1000);

    int ticks = 0;
    bool single = false;
    Timer rep = clock.repeating(5, [&] { ++ticks; });
    Timer once = clock.singleShot(20, [&] { single = true; });
    Timer cancelled = clock.singleShot(1, [&] { ADD_FAILURE() << "cancelled timer fired"; });
    cancelled.cancel();
    ASSERT_TRUE(tolvan::test::waitUntil([&] { return single && ticks >= 3; }));
    EXPECT_FALSE(once.isActive());
    rep.cancel();
    const int after = ticks;
    tolvan::test::waitUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, after);
}

// Timers that fired or were cancelled serve the next ones: a frame that asks for the next
// from its own callback, a handle kept after its timer fired, and a repeating timer stopped
// before a single shot must each still behave as a timer of their own.
TEST(SystemClock, TimersThatEndedServeLaterOnesAsTheirOwn) {
    Clock& clock = Clock::system();

    // Twenty frames, each asked from the previous one's callback, each once.
    int cuadros = 0;
    Timer actual;
    std::function<void()> siguiente = [&] {
        ++cuadros;
        if (cuadros < 20) actual = clock.singleShot(1, siguiente);
    };
    actual = clock.singleShot(1, siguiente);
    ASSERT_TRUE(tolvan::test::waitUntil([&] { return cuadros >= 20; }));
    tolvan::test::waitUntil([] { return false; }, 20);
    EXPECT_EQ(cuadros, 20);
    EXPECT_FALSE(actual.isActive());

    // The old handle of a timer that fired cancels nothing of the timer after it.
    bool primero = false;
    bool segundo = false;
    Timer viejo = clock.singleShot(1, [&] { primero = true; });
    ASSERT_TRUE(tolvan::test::waitUntil([&] { return primero; }));
    Timer nuevo = clock.singleShot(10, [&] { segundo = true; });
    viejo.cancel();
    viejo = Timer();
    EXPECT_TRUE(nuevo.isActive());
    EXPECT_TRUE(tolvan::test::waitUntil([&] { return segundo; }));

    // A single shot after a stopped repeating timer fires once.
    int vueltas = 0;
    Timer repetido = clock.repeating(2, [&] { ++vueltas; });
    ASSERT_TRUE(tolvan::test::waitUntil([&] { return vueltas >= 2; }));
    repetido.cancel();
    int unaVez = 0;
    Timer despues = clock.singleShot(1, [&] { ++unaVez; });
    tolvan::test::waitUntil([] { return false; }, 40);
    EXPECT_EQ(unaVez, 1);
    EXPECT_FALSE(despues.isActive());

    // A timer dropped by its own callback does not fire again.
    int propio = 0;
    Timer mismo;
    mismo = clock.repeating(2, [&] {
        ++propio;
        mismo = Timer();
    });
    tolvan::test::waitUntil([] { return false; }, 40);
    EXPECT_EQ(propio, 1);
}

// A thread with its own event loop has timers of its own, run on it.
TEST(SystemClock, TimersOfAnotherThreadRunOnThatThread) {
    QThread* enQueHilo = nullptr;
    bool disparado = false;
    std::unique_ptr<QThread> hilo(QThread::create([&] {
        QEventLoop bucle;
        Timer t = Clock::system().singleShot(5, [&] {
            enQueHilo = QThread::currentThread();
            disparado = true;
            bucle.quit();
        });
        Timer limite = Clock::system().singleShot(5000, [&] { bucle.quit(); });
        bucle.exec();
    }));
    hilo->start();
    ASSERT_TRUE(hilo->wait(10000));
    EXPECT_TRUE(disparado);
    EXPECT_EQ(enQueHilo, hilo.get());
}

TEST(SystemClock, SleepInsideTaskRunsToCompletion) {
    QElapsedTimer elapsed;
    elapsed.start();
    const int64_t at = tolvan::test::runTask(sleepThenReport(Clock::system(), 30), 2000);
    EXPECT_GE(elapsed.elapsed(), 25);
    EXPECT_GT(at, 0);
}

}  // namespace
