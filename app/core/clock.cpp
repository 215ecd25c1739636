#include "core/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QThread>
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

// A Qt timer with its one connection, kept for the next timer of its thread once it fired or
// was cancelled: an animation that asks for a frame at a time costs no new object, connection
// and deferred deletion per frame.
class Ranura final : public QTimer {
public:
    explicit Ranura(QObject* parent) : QTimer(parent) {
        connect(this, &QTimer::timeout, this, [this] { disparar(); });
    }

    std::weak_ptr<TimerState> estado;
    bool repetir = false;

    // Takes a free one of this thread, or makes one.
    static Ranura* tomar();
    // Stops it and keeps it for later (at most a few; the rest are deleted).
    static void soltar(Ranura* r);

private:
    void disparar() {
        auto keep = estado.lock();
        if (!keep || !keep->active) {
            soltar(this);
            return;
        }
        if (!repetir) {
            keep->active = false;
            // Free before the callback runs: a timer it starts may take this one again, so
            // nothing of it is touched after the call.
            soltar(this);
        }
        keep->callback();
    }
};

// The free ones of the application's thread; they are children of the application and go
// with it. Timers of other threads are made and deleted one by one.
constexpr size_t kRanurasLibres = 16;
std::vector<QPointer<Ranura>>& libres() {
    static std::vector<QPointer<Ranura>> r;
    return r;
}

bool enElHiloDeLaAplicacion() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

Ranura* Ranura::tomar() {
    if (enElHiloDeLaAplicacion()) {
        auto& lista = libres();
        while (!lista.empty()) {
            QPointer<Ranura> r = lista.back();
            lista.pop_back();
            if (r) return r;
        }
        return new Ranura(QCoreApplication::instance());
    }
    return new Ranura(nullptr);
}

void Ranura::soltar(Ranura* r) {
    r->stop();
    r->estado.reset();
    if (r->parent() == QCoreApplication::instance() && r->parent() && enElHiloDeLaAplicacion() &&
        libres().size() < kRanurasLibres) {
        libres().emplace_back(r);
        return;
    }
    r->deleteLater();
}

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
        Ranura* timer = Ranura::tomar();
        // The timer holds the state only weakly: the handle owns it.
        timer->estado = state;
        timer->repetir = repeat;
        timer->setSingleShot(!repeat);
        timer->setTimerType(ms < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
        QPointer<Ranura> guard(timer);
        // A handle is cancelled only while its timer is still its own (`active`): a timer
        // that fired has been freed, and may already serve another handle.
        state->onCancel = [guard] {
            if (guard) Ranura::soltar(guard);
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
