/*
 * Judges whether there is internet by looking up the API host's name within three seconds.
 * hayInternet() sets the lookup and a timer against one shared Race; the first to call settle()
 * fixes the result and resumes the waiting coroutine. True means the name has addresses, false
 * that the lookup found none or ended in a socket error, and no value that nothing can be
 * concluded.
 */
#include "core/net/hay_internet.h"

#include "core/clock.h"
#include "core/net/api_config.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QUrl>

#include <coroutine>
#include <memory>

namespace tolvan {
namespace {

constexpr int64_t kLookupLimitMs = 3000;

// One answer, taken from whichever gives it first, and the coroutine waiting for it.
template <typename T>
struct OneAnswer {
    std::optional<T> answer;
    std::coroutine_handle<> waiter;
    Timer limit;  // the time limit racing the answer, if any

    // The first value wins and later ones are dropped. The answer is stored before resuming
    // because the waiter reads it at once, and clearing the handle keeps the coroutine from being
    // resumed twice.
    void settle(T value) {
        if (answer) return;
        answer = std::move(value);
        limit.cancel();
        if (auto w = std::exchange(waiter, nullptr)) w.resume();
    }

    struct Awaiter {
        std::shared_ptr<OneAnswer> state;
        // Skips suspending when the answer came before the wait, as with a lookup that finishes at
        // once.
        bool await_ready() const noexcept { return state->answer.has_value(); }
        void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
        T await_resume() const { return *state->answer; }
    };
};

using Race = OneAnswer<std::optional<bool>>;

std::optional<bool> answerOf(LookupOutcome outcome) {
    switch (outcome) {
        case LookupOutcome::addresses:
            return true;
        case LookupOutcome::none:
            return false;
        case LookupOutcome::socketError:
            return false;
        case LookupOutcome::otherError:
            return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<void> runLookup(std::shared_ptr<Race> race, HostLookup lookup, QString host) {
    std::optional<LookupOutcome> outcome;
    try {
        outcome = co_await lookup(host);
    } catch (...) {
        // A lookup that throws counts as unknown, not as offline, and still ends the wait.
        outcome.reset();
    }
    race->settle(outcome ? answerOf(*outcome) : std::nullopt);
}

}  // namespace

QCoro::Task<LookupOutcome> systemHostLookup(QString host) {
    auto state = std::make_shared<OneAnswer<LookupOutcome>>();
    auto receiver = std::make_unique<QObject>();
    QHostInfo::lookupHost(host, receiver.get(), [state](const QHostInfo& info) {
        switch (info.error()) {
            case QHostInfo::NoError:
                state->settle(info.addresses().isEmpty() ? LookupOutcome::none : LookupOutcome::addresses);
                break;
            case QHostInfo::HostNotFound:
            case QHostInfo::UnknownError:
                state->settle(LookupOutcome::socketError);
                break;
        }
    });
    // Abandoning the wait (the caller's time limit) abandons the lookup with the receiver.
    OneAnswer<LookupOutcome>::Awaiter done{state};
    const LookupOutcome outcome = co_await done;
    co_return outcome;
}

QCoro::Task<std::optional<bool>> hayInternet() {
    co_return co_await hayInternet(ApiConfig::apiBase(), systemHostLookup, Clock::system());
}

QCoro::Task<std::optional<bool>> hayInternet(QString apiBase, HostLookup lookup, Clock& clock) {
    const QUrl base(apiBase, QUrl::StrictMode);
    const QString host = base.isValid() ? base.host() : QString();
    if (host.isEmpty()) co_return std::nullopt;
    // A literal address or localhost needs no name server, so resolving it would say nothing about
    // the connection.
    if (!QHostAddress(host).isNull() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        co_return std::nullopt;

    auto race = std::make_shared<Race>();
    // The race owns this timer, so the callback holds the race weakly to avoid a cycle. It is
    // started before the lookup so that an immediate answer can cancel it.
    race->limit = clock.singleShot(kLookupLimitMs, [weak = std::weak_ptr<Race>(race)] {
        if (auto r = weak.lock()) r->settle(std::nullopt);
    });
    runLookup(race, std::move(lookup), host);
    // Awaited as a named object: g++ 12 may destroy a temporary awaiter twice.
    Race::Awaiter answer{race};
    const std::optional<bool> result = co_await answer;
    co_return result;
}

}  // namespace tolvan
