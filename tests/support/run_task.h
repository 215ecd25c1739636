#pragma once

// Runs a coroutine to completion on the Qt event loop from a test, with a time limit.
// Unlike QCoro::waitFor it returns when the task throws, and rethrows the exception.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tolvan::test {

class TaskTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error, bool& done) {
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::exception_ptr& error, bool& done) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

inline void spinUntil(const bool& done, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done || elapsed.elapsed() >= timeoutMs) loop.quit();
    });
    poll.start(1);
    if (!done) loop.exec();
    if (!done) throw TaskTimeout("task did not finish within " + std::to_string(timeoutMs) + " ms");
}
}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    if constexpr (std::is_void_v<T>) {
        std::exception_ptr error;
        bool done = false;
        auto runner = detail::captureVoid(std::move(task), error, done);
        detail::spinUntil(done, timeoutMs);
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        auto runner = detail::capture<T>(std::move(task), value, error, done);
        detail::spinUntil(done, timeoutMs);
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
}

// Processes events until the condition holds or the time runs out; returns the condition.
template <typename Pred>
bool waitUntil(Pred condition, int timeoutMs = 5000) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() >= timeoutMs) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace tolvan::test
