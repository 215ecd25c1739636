/*
 * Connects the engine with its plugins: a small lambda looks up a registrar by name, and the
 * plugin's C entry point receives it at once. A new plugin needs its entry point declared and a
 * call added here.
 */
#include "native_plugins.h"

#include "firebase_core_plugin.h"
#include "plugin_entry_points.h"

namespace tolvan {

void RegisterNativePlugins(tolvan_engine engine) {
    // The string is the key of the registrar in the engine, so it has to match the plugin's
    // registration name.
    const auto registrar = [engine](const char* name) { return tolvan_engine_get_plugin_registrar(engine, name); };
    tolvan_deep_links_register_with_registrar(registrar("deep_links"));
    tolvan_emoji_picker_register_with_registrar(registrar("emoji_picker"));
    tolvan_file_selector_register_with_registrar(registrar("file_selector"));
    // This entry point is not among those declared in plugin_entry_points.h, hence the include of
    // firebase_core_plugin.h.
    tolvan_firebase_core_register_with_registrar(registrar("firebase_core"));
    tolvan_iana_time_zone_register_with_registrar(registrar("iana_time_zone"));
    tolvan_native_context_register_with_registrar(registrar("native_context"));
    tolvan_output_audio_register_with_registrar(registrar("output_audio"));
    tolvan_pasteboard_register_with_registrar(registrar("pasteboard"));
    tolvan_recorder_register_with_registrar(registrar("recorder"));
    tolvan_screen_info_register_with_registrar(registrar("screen_info"));
    tolvan_share_register_with_registrar(registrar("share"));
    tolvan_system_drag_drop_register_with_registrar(registrar("system_drag_drop"));
    tolvan_tray_register_with_registrar(registrar("tray"));
    tolvan_url_launcher_register_with_registrar(registrar("url_launcher"));
    tolvan_video_player_register_with_registrar(registrar("video_player"));
    tolvan_window_manager_register_with_registrar(registrar("window_manager"));
}

}  // namespace tolvan
