/*
 * Sends the platform's time-zone name to the server as a best-effort step. report awaits read,
 * stops quietly when there is no name and otherwise posts it; standard exceptions on the way end
 * in the log instead of reaching the caller.
 */
#include "core/session/device_timezone.h"

#include "core/log.h"
#include "core/net/api_client.h"
#include "core/net/api_exception.h"
#include "core/net/request_error.h"

#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace tolvan {

QString DeviceTimezone::systemName() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

QCoro::Task<std::optional<QString>> DeviceTimezone::read(Reader reader) {
    try {
        // Trimming comes before the test, so a name made of blanks alone counts as none.
        const QString name = reader().trimmed();
        if (name.isEmpty()) co_return std::nullopt;
        co_return name;
    } catch (const std::exception& e) {
        logLine("tz", std::string("no se pudo leer la zona del dispositivo: ") + e.what());
    }
    co_return std::nullopt;
}

QCoro::Task<void> DeviceTimezone::report(ApiClient& client, Reader reader) {
    const std::optional<QString> name = co_await read(std::move(reader));
    if (!name) co_return;
    QString failure;
    try {
        Json body = Json::object();
        body["timezone"] = name->toStdString();
        co_await client.post(QStringLiteral("/api/devices/timezone"), std::move(body));
        co_return;
    } catch (const RequestError& e) {
        // Caught ahead of std::exception so that the logged text is ApiException's wording and not
        // the plain what().
        failure = ApiException::from(e).toString();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    const QString line = QStringLiteral("no se pudo informar la zona (") + *name + QStringLiteral("): ") + failure;
    logLine("tz", line);
}

}  // namespace tolvan
