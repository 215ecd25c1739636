// One fake native plugin, built once per plugin with its own name and entry point. Its
// registration records the plugin's name and the registrar it was given.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fake_engine_control.h"
#include "plugin_entry_points.h"

#if !defined(TOLVAN_FAKE_PLUGIN_NAME) || !defined(TOLVAN_FAKE_PLUGIN_ENTRY)
#error "TOLVAN_FAKE_PLUGIN_NAME and TOLVAN_FAKE_PLUGIN_ENTRY must be defined"
#endif

extern "C" TOLVAN_PLUGIN_EXPORT void TOLVAN_FAKE_PLUGIN_ENTRY(tolvan_plugin_registrar registrar) {
    const std::string line =
        std::string("register ") + TOLVAN_FAKE_PLUGIN_NAME + " registrar=" + tolvan_fake_registrar_name(registrar);
    tolvan_fake_engine_record(line.c_str());
}

#if defined(TOLVAN_FAKE_DEEP_LINKS)
extern "C" TOLVAN_PLUGIN_EXPORT bool tolvan_deep_links_hand_over_to_window(void* window) {
    char line[64];
    std::snprintf(line, sizeof(line), "hand_over window=%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
    tolvan_fake_engine_record(line);
    return true;
}
#endif
