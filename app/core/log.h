#pragma once

#include <functional>
#include <string>
#include <string_view>

class QString;

namespace tolvan {

// Writes one plain diagnostic line, "[area] message", to standard error (or to the sink a
// test installed). Never log secrets (tokens, codes, passwords) through it.
void logLine(std::string_view area, std::string_view message);
void logLine(std::string_view area, const QString& message);
inline void logLine(std::string_view area, const char* message) { logLine(area, std::string_view(message)); }
inline void logLine(std::string_view area, const std::string& message) { logLine(area, std::string_view(message)); }

// Replaces where lines go; an empty function restores standard error. For tests.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

}  // namespace tolvan
