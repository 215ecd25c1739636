/*
 * Builds one diagnostic line and passes it to the installed sink, or to standard error when there
 * is none.
 */
#include "core/log.h"

#include <QString>

#include <cstdio>

namespace tolvan {
namespace {
LogSink& sink() {
    static LogSink instance;
    return instance;
}
}  // namespace

void logLine(std::string_view area, std::string_view message) {
    std::string line;
    line.reserve(area.size() + message.size() + 4);
    line.append("[").append(area).append("] ").append(message);
    // An empty function tests false. The sink gets the line without the newline, which is added
    // only for standard error.
    if (const LogSink& s = sink()) {
        s(line);
        return;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void logLine(std::string_view area, const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    logLine(area, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void setLogSink(LogSink s) { sink() = std::move(s); }

}  // namespace tolvan
