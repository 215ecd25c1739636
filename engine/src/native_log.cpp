/*
 * Builds the tagged line as UTF-8, writes it in one call and flushes, so it is out before any
 * crash.
 */
#include "tolvan/native_log.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace tolvan {

void nativeLogLine(const char* area, const QString& message) {
    const QByteArray line = '[' + QByteArray(area) + "] " + message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace tolvan
