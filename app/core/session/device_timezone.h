#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

class ApiClient;

// The device's time-zone name, and its report to the server.
class DeviceTimezone {
public:
    // Gives the platform's IANA time-zone name; may throw.
    using Reader = std::function<QString()>;

    DeviceTimezone() = delete;

    // The trimmed name, or nothing when it is empty or the platform call fails.
    static QCoro::Task<std::optional<QString>> read(Reader reader = systemName);
    // POST "/api/devices/timezone" {"timezone": name} when a name could be read; a failure
    // is only logged. Never fails.
    static QCoro::Task<void> report(ApiClient& client, Reader reader = systemName);

    static QString systemName();
};

}  // namespace tolvan
