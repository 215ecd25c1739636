#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

// Cancel handle of one request: firing it aborts the request it was given to, and it
// remembers that it fired and why. Fires at most once.
class CancelToken {
public:
    bool isCancelled() const { return reason_.has_value(); }
    const std::optional<QString>& reason() const { return reason_; }

    // Fires the handle; a second call does nothing.
    void cancel(const QString& reason);

    // Runs the callback when the handle fires (at once when it already fired). The
    // returned id removes it again.
    uint64_t onCancel(std::function<void(const QString&)> callback);
    void removeListener(uint64_t id);

private:
    std::optional<QString> reason_;
    uint64_t nextId_ = 1;
    std::vector<std::pair<uint64_t, std::function<void(const QString&)>>> listeners_;
};

}  // namespace tolvan
