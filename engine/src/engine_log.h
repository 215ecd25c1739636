#pragma once

class QString;

namespace tolvan::engine {

// Writes "[engine] message" as one line to standard error. The engine sits below the
// application library and has no access to its logging helper, so it keeps its own.
void logLine(const QString& message);

}  // namespace tolvan::engine
