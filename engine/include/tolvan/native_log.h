#pragma once

// The log of the native side (engine, host, plugins), which sits below the application
// library and its logging helper.

#include "tolvan/engine.h"

class QString;

namespace tolvan {

// Writes "[area] message" as one line to standard error.
TOLVAN_ENGINE_EXPORT void nativeLogLine(const char* area, const QString& message);

}  // namespace tolvan
