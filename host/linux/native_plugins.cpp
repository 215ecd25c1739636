/*
 * Fetches the engine's registrar under the deep-links plugin's name and passes it to that plugin's
 * registration function.
 */
#include "native_plugins.h"

#include "deep_links_api.h"
#include "tolvan/plugins/deep_links.h"

namespace tolvan {

void registerNativePlugins(tolvan_engine engine) {
    tolvan_deep_links_register_with_registrar(tolvan_engine_get_plugin_registrar(engine, kDeepLinksPluginName));
}

}  // namespace tolvan
