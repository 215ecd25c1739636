// Registers the native plugins with the running engine.
#pragma once

#include <tolvan/engine.h>

namespace tolvan {

// Each plugin gets the registrar of its registration name, in alphabetical order of those
// names; one call each, without any test between them.
void RegisterNativePlugins(tolvan_engine engine);

}  // namespace tolvan
