/*
 * Checks how hayInternet turns a host lookup into yes, no or no verdict. The lookup and the clock
 * are passed in, so outcomes, exceptions and slowness can be staged without a network. A last test
 * runs the system's own lookup on localhost.
 */
#include "core/clock.h"
#include "core/net/hay_internet.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <coroutine>

namespace tolvan {
namespace {

using test::runTask;

// Both captures live in the returned lookup object, not in the coroutine it starts, so that object
// must outlive the running task. The counter must outlive it too.
HostLookup answering(LookupOutcome outcome, int* calls = nullptr) {
    return [outcome, calls](QString) -> QCoro::Task<LookupOutcome> {
        if (calls) ++*calls;
        co_return outcome;
    };
}

struct LookupCase {
    const char* name;
    const char* base;
    std::optional<LookupOutcome> outcome;  // absent: the lookup throws
    std::optional<bool> expected;
    bool looksUp;
};

class netHayInternetTest : public ::testing::TestWithParam<LookupCase> {};

// Addresses give true; no address or a socket error gives false; any other error or an exception
// gives no verdict. For an IP literal, localhost or a base without a host, the lookup must not
// even be called. Those rows still offer addresses, so a lookup made by mistake would show up as
// true.
TEST_P(netHayInternetTest, MapsTheLookupOutcome) {
    const LookupCase& c = GetParam();
    ManualClock clock;
    int calls = 0;
    HostLookup lookup =
        c.outcome ? answering(*c.outcome, &calls) : HostLookup([&calls](QString) -> QCoro::Task<LookupOutcome> {
            ++calls;
            // The co_return after it is never reached, but it makes the lambda a coroutine. The
            // exception is therefore kept in the task and appears when it is awaited, not at the
            // call.
            throw std::runtime_error("boom");
            co_return LookupOutcome::none;
        });
    EXPECT_EQ(runTask(hayInternet(QString::fromUtf8(c.base), lookup, clock)), c.expected);
    EXPECT_EQ(calls, c.looksUp ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, netHayInternetTest,
    ::testing::Values(LookupCase{"resolves", "https://api.example.test", LookupOutcome::addresses, true, true},
                      LookupCase{"noAddress", "https://api.example.test", LookupOutcome::none, false, true},
                      LookupCase{"unresolvable", "https://api.example.test", LookupOutcome::socketError, false, true},
                      LookupCase{"otherError", "https://api.example.test", LookupOutcome::otherError, std::nullopt,
                                 true},
                      LookupCase{"throws", "https://api.example.test", std::nullopt, std::nullopt, true},
                      LookupCase{"literalV4", "http://127.0.0.1:8080", LookupOutcome::addresses, std::nullopt, false},
                      LookupCase{"literalV6", "http://[::1]:8080", LookupOutcome::addresses, std::nullopt, false},
                      LookupCase{"localhost", "http://localhost:8080", LookupOutcome::addresses, std::nullopt, false},
                      LookupCase{"noHost", "not a url", LookupOutcome::addresses, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A lookup that answers only when told.
struct SlowLookup {
    std::coroutine_handle<> waiter;
    struct Awaiter {
        SlowLookup* self;
        bool await_ready() const noexcept { return false; }
        // Stores the suspended coroutine instead of scheduling it, so it stays paused until the
        // test resumes the handle itself.
        void await_suspend(std::coroutine_handle<> h) { self->waiter = h; }
        void await_resume() const noexcept {}
    };
};

TEST(netHayInternetLimitTest, LookupSlowerThanThreeSecondsGivesNothing) {
    ManualClock clock;
    SlowLookup slow;
    HostLookup lookup = [&slow](QString) -> QCoro::Task<LookupOutcome> {
        SlowLookup::Awaiter espera{&slow};  // named, as every awaiter (g++ 12 destroys inline ones twice)
        co_await espera;
        co_return LookupOutcome::addresses;
    };
    auto task = hayInternet(QStringLiteral("https://api.example.test"), lookup, clock);
    // At 2999 the question is still open; one more millisecond reaches the limit of 3000 and
    // settles it without a verdict.
    clock.advance(2999);
    EXPECT_FALSE(task.isReady());
    clock.advance(1);
    EXPECT_EQ(runTask(std::move(task)), std::nullopt);
    // A late answer changes nothing.
    ASSERT_TRUE(slow.waiter);
    // Runs the abandoned lookup on to its co_return. Its coroutine must still exist at this point,
    // although the result has already been handed out.
    slow.waiter.resume();
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

// Takes the real path through the system's resolver, with a name that needs no outside server.
TEST(netSystemHostLookupTest, LocalNameResolvesThroughTheSystem) {
    EXPECT_EQ(test::runTask(systemHostLookup(QStringLiteral("localhost")), 5000), LookupOutcome::addresses);
}

}  // namespace
}  // namespace tolvan
