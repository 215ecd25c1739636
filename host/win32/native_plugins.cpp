#include "native_plugins.h"

#include "firebase_core_plugin.h"
#include "plugin_entry_points.h"

namespace tolvan {

void RegisterNativePlugins(tolvan_engine engine) {
    tolvan_plugin_deep_links_register(tolvan_engine_get_plugin_registrar(engine, "deep_links"));
    tolvan_plugin_emoji_picker_register(
        tolvan_engine_get_plugin_registrar(engine, "emoji_picker"));
    tolvan_plugin_file_selector_register(
        tolvan_engine_get_plugin_registrar(engine, "file_selector"));
    tolvan_plugin_firebase_core_register(
        tolvan_engine_get_plugin_registrar(engine, "firebase_core"));
    tolvan_plugin_iana_time_zone_register(
        tolvan_engine_get_plugin_registrar(engine, "iana_time_zone"));
    tolvan_plugin_native_context_register(
        tolvan_engine_get_plugin_registrar(engine, "native_context"));
    tolvan_plugin_output_audio_register(
        tolvan_engine_get_plugin_registrar(engine, "output_audio"));
    tolvan_plugin_pasteboard_register(tolvan_engine_get_plugin_registrar(engine, "pasteboard"));
    tolvan_plugin_recorder_register(tolvan_engine_get_plugin_registrar(engine, "recorder"));
    tolvan_plugin_screen_info_register(tolvan_engine_get_plugin_registrar(engine, "screen_info"));
    tolvan_plugin_share_register(tolvan_engine_get_plugin_registrar(engine, "share"));
    tolvan_plugin_system_drag_drop_register(
        tolvan_engine_get_plugin_registrar(engine, "system_drag_drop"));
    tolvan_plugin_tray_register(tolvan_engine_get_plugin_registrar(engine, "tray"));
    tolvan_plugin_url_launcher_register(
        tolvan_engine_get_plugin_registrar(engine, "url_launcher"));
    tolvan_plugin_video_player_register(
        tolvan_engine_get_plugin_registrar(engine, "video_player"));
    tolvan_plugin_window_manager_register(
        tolvan_engine_get_plugin_registrar(engine, "window_manager"));
}

}  // namespace tolvan
