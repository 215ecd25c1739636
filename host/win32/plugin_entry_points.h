// Registration entry points of the native plugins. Each plugin library exports one; the
// deep-link plugin also exports the hand-over to a running instance.
#pragma once

#include <tolvan/engine.h>

#if defined(TOLVAN_PLUGIN_BUILDING)
#  define TOLVAN_PLUGIN_EXPORT __declspec(dllexport)
#else
#  define TOLVAN_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

TOLVAN_PLUGIN_EXPORT void tolvan_plugin_deep_links_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_emoji_picker_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_file_selector_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_iana_time_zone_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_native_context_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_output_audio_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_pasteboard_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_recorder_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_screen_info_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_share_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_system_drag_drop_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_tray_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_url_launcher_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_video_player_register(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_plugin_window_manager_register(tolvan_plugin_registrar registrar);

// Passes this start's link to the instance that owns window; true when it was delivered.
TOLVAN_PLUGIN_EXPORT bool tolvan_deep_links_hand_over(void* window);

#ifdef __cplusplus
}
#endif
