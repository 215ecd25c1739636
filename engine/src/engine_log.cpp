/*
 * Formats the message as UTF-8 and writes the whole line in one call, flushing at once.
 */
#include "engine_log.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace tolvan::engine {

void logLine(const QString& message) {
    const QByteArray line = "[engine] " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace tolvan::engine
