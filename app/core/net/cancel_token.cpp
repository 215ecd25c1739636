/*
 * Runs each callback at most once with the reason, either when the token fires or at once if it
 * already has.
 */
#include "core/net/cancel_token.h"

#include <algorithm>

namespace tolvan {

void CancelToken::cancel(const QString& reason) {
    if (reason_) return;
    reason_ = reason;
    // Taken out first, so callbacks may add or remove listeners without disturbing the loop.
    auto listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& [id, callback] : listeners)
        if (callback) callback(reason);
}

uint64_t CancelToken::onCancel(std::function<void(const QString&)> callback) {
    const uint64_t id = nextId_++;
    if (reason_) {
        callback(*reason_);
        return id;
    }
    listeners_.emplace_back(id, std::move(callback));
    return id;
}

void CancelToken::removeListener(uint64_t id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace tolvan
