/*
 * Delivers values synchronously to listeners, which stay registered while their Subscription
 * lives. The listeners sit in a shared State that each Subscription's cancel closure holds weakly,
 * so either side may be destroyed first. Ids tie each closure to its own entry.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tolvan {

// Handle of one listener of a Broadcast. Move-only; destroying it or calling cancel()
// stops the listener.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription() { cancel(); }
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        // Without this guard a self-move would cancel the subscription it is meant to keep.
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void cancel() {
        // Emptied before the call, so a repeated or re-entrant cancel() finds nothing to run.
        if (auto c = std::exchange(cancel_, {})) c();
    }

private:
    std::function<void()> cancel_;
};

// A stream of values handed to every current listener, in order. A listener gets only
// the values added after it subscribed.
template <typename T>
class Broadcast {
public:
    Broadcast() : state_(std::make_shared<State>()) {}

    Subscription listen(std::function<void(const T&)> listener) {
        const uint64_t id = state_->nextId++;
        state_->listeners.emplace_back(id, std::make_shared<std::function<void(const T&)>>(std::move(listener)));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) std::erase_if(s->listeners, [id](const auto& e) { return e.first == id; });
        });
    }

    void add(const T& value) {
        // Keeps the state alive if a listener destroys the Broadcast during delivery.
        auto keep = state_;
        // Copying the shared pointers lets listeners subscribe or cancel during delivery without
        // disturbing the loop or destroying the function that is running.
        const auto snapshot = keep->listeners;
        for (const auto& [id, listener] : snapshot) {
            // Checked before each call, so a listener cancelled by an earlier one in this round
            // does not receive the value.
            const bool stillListening = std::any_of(keep->listeners.begin(), keep->listeners.end(),
                                                    [id = id](const auto& e) { return e.first == id; });
            if (stillListening) (*listener)(value);
        }
    }

    size_t listenerCount() const { return state_->listeners.size(); }

private:
    struct State {
        uint64_t nextId = 1;
        std::vector<std::pair<uint64_t, std::shared_ptr<std::function<void(const T&)>>>> listeners;
    };
    std::shared_ptr<State> state_;
};

}  // namespace tolvan
