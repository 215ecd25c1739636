#pragma once

#include "tolvan/engine.h"

namespace tolvan {

// Registers the native plugins with the running engine, in the order of their
// registration names.
void registerNativePlugins(tolvan_engine engine);

}  // namespace tolvan
