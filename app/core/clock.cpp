#include "core/clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace tolvan {

namespace detail {
struct TimerState {
    bool active = true;
    std::function<void()> callback;
    std::function<void()> onCancel;  // releases the clock's own resources
};
}  // namespace detail

using detail::TimerState;

Timer::Timer(std::shared_ptr<TimerState> state) : state_(std::move(state)) {}

Timer::~Timer() { cancel(); }

Timer::Timer(Timer&& other) noexcept : state_(std::move(other.state_)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void Timer::cancel() {
    if (!state_) return;
    auto state = std::move(state_);
    if (state->active) {
        state->active = false;
        if (state->onCancel) {
            auto onCancel = std::move(state->onCancel);
            onCancel();
        }
    }
}

bool Timer::isActive() const { return state_ && state_->active; }

namespace {

class SystemClock final : public Clock {
public:
    int64_t now() const override { return QDateTime::currentMSecsSinceEpoch(); }

    Timer singleShot(int64_t delayMs, std::function<void()> callback) override {
        return start(delayMs, false, std::move(callback));
    }

    Timer repeating(int64_t intervalMs, std::function<void()> callback) override {
        return start(intervalMs, true, std::move(callback));
    }

private:
    static Timer start(int64_t ms, bool repeat, std::function<void()> callback) {
        auto state = std::make_shared<TimerState>();
        state->callback = std::move(callback);
        auto* timer = new QTimer();
        timer->setSingleShot(!repeat);
        timer->setTimerType(ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        QPointer<QTimer> guard(timer);
        // The connection holds the state only weakly: the handle owns it.
        std::weak_ptr<TimerState> weak = state;
        QObject::connect(timer, &QTimer::timeout, timer, [weak, guard, repeat] {
            auto keep = weak.lock();
            if (!keep || !keep->active) return;
            if (!repeat) {
                keep->active = false;
                if (guard) guard->deleteLater();
            }
            keep->callback();
        });
        state->onCancel = [guard] {
            if (guard) {
                guard->stop();
                guard->deleteLater();
            }
        };
        timer->start(static_cast<int>(std::clamp<int64_t>(ms, 0, INT32_MAX)));
        return Timer(state);
    }
};

}  // namespace

Clock& Clock::system() {
    static SystemClock instance;
    return instance;
}

struct ManualClock::Entry {
    int64_t dueAt;
    int64_t interval;  // 0: single shot
    uint64_t sequence;
    std::weak_ptr<TimerState> state;
};

ManualClock::ManualClock(int64_t startMs) : now_(startMs) {}

ManualClock::~ManualClock() = default;

Timer ManualClock::singleShot(int64_t delayMs, std::function<void()> callback) {
    return schedule(std::max<int64_t>(delayMs, 0), 0, std::move(callback));
}

Timer ManualClock::repeating(int64_t intervalMs, std::function<void()> callback) {
    return schedule(std::max<int64_t>(intervalMs, 1), std::max<int64_t>(intervalMs, 1), std::move(callback));
}

Timer ManualClock::schedule(int64_t delayMs, int64_t intervalMs, std::function<void()> callback) {
    auto state = std::make_shared<TimerState>();
    state->callback = std::move(callback);
    entries_.push_back(std::make_shared<Entry>(Entry{now_ + delayMs, intervalMs, sequence_++, state}));
    return Timer(state);
}

void ManualClock::advance(int64_t ms) { advanceTo(now_ + std::max<int64_t>(ms, 0)); }

void ManualClock::advanceTo(int64_t target) {
    if (target < now_) return;
    for (;;) {
        // Forget timers whose handle is gone or cancelled.
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
            auto s = e->state.lock();
            return !s || !s->active;
        });
        auto next = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a->dueAt != b->dueAt ? a->dueAt < b->dueAt : a->sequence < b->sequence;
        });
        if (next == entries_.end() || (*next)->dueAt > target) break;
        std::shared_ptr<Entry> entry = *next;
        auto state = entry->state.lock();
        now_ = std::max(now_, entry->dueAt);
        if (entry->interval > 0) {
            entry->dueAt += entry->interval;
            entry->sequence = sequence_++;
        } else {
            state->active = false;
            entries_.erase(next);
        }
        state->callback();
    }
    now_ = std::max(now_, target);
}

size_t ManualClock::pendingTimers() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        auto s = e->state.lock();
        return s && s->active;
    }));
}

int64_t ManualClock::nextDueAt() const {
    int64_t best = -1;
    for (const auto& e : entries_) {
        auto s = e->state.lock();
        if (s && s->active && (best < 0 || e->dueAt < best)) best = e->dueAt;
    }
    return best;
}

}  // namespace tolvan
