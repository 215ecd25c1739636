#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tolvan {

namespace detail {
struct TimerState;
}

// Handle of a scheduled timer. Move-only; destroying it or calling cancel() stops the
// timer, so whoever holds the handle owns the timer's lifetime.
class [[nodiscard]] Timer {
public:
    Timer() = default;
    explicit Timer(std::shared_ptr<detail::TimerState> state);
    ~Timer();
    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void cancel();
    bool isActive() const;

private:
    std::shared_ptr<detail::TimerState> state_;
};

// The one source of time and timers of the program. Timed logic takes a Clock& so that
// tests drive it with a ManualClock instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in milliseconds since the epoch.
    virtual int64_t now() const = 0;
    // Runs the callback once, delayMs from now (0: on the next turn of the loop).
    virtual Timer singleShot(int64_t delayMs, std::function<void()> callback) = 0;
    // Runs the callback every intervalMs until cancelled.
    virtual Timer repeating(int64_t intervalMs, std::function<void()> callback) = 0;

    // `co_await clock.sleep(ms)` in a coroutine. Destroying the suspended coroutine
    // cancels the timer.
    struct SleepAwaiter {
        Clock& clock;
        int64_t delayMs;
        Timer timer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            timer = clock.singleShot(delayMs, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };
    SleepAwaiter sleep(int64_t delayMs) { return SleepAwaiter{*this, delayMs, Timer()}; }

    // The real clock on the Qt event loop.
    static Clock& system();
};

// A clock that moves only when told: timers fire inside advance() in order of their due
// time (then of scheduling), each seeing now() equal to its due time.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t startMs = 1'700'000'000'000);
    ~ManualClock() override;

    int64_t now() const override { return now_; }
    Timer singleShot(int64_t delayMs, std::function<void()> callback) override;
    Timer repeating(int64_t intervalMs, std::function<void()> callback) override;

    // Moves time forward by ms, firing every timer that falls due, including timers
    // scheduled by callbacks within the window.
    void advance(int64_t ms);
    // Moves time forward to t (no-op when t is in the past), firing due timers.
    void advanceTo(int64_t t);
    // Jumps the wall clock to t without firing anything (a machine that slept, a clock
    // that was set). Timers keep their due times.
    void setNow(int64_t t) { now_ = t; }
    // Active timers waiting to fire.
    size_t pendingTimers() const;
    // Due time of the next active timer, or -1.
    int64_t nextDueAt() const;

private:
    struct Entry;
    Timer schedule(int64_t delayMs, int64_t intervalMs, std::function<void()> callback);

    int64_t now_;
    uint64_t sequence_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace tolvan
