// Registration entry points of the native plugins. Each plugin library exports one; the
// deep-link plugin also exports the hand-over to a running instance.
#pragma once

#include <tolvan/engine.h>

#if defined(TOLVAN_PLUGIN_BUILDING)
// Defined while a plugin library itself is built, so that the library exports its entry point.
#define TOLVAN_PLUGIN_EXPORT __declspec(dllexport)
#else
// Code that calls the plugins, such as RegisterNativePlugins, imports the same functions instead.
#define TOLVAN_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The entry points share one signature, and extern "C" keeps their names unmangled, so a library
// matches by name alone. The fake plugins of the tests rely on this: fake_plugin.cpp is compiled
// with the function name supplied by a macro and can replace a real library at link time.
// RegisterNativePlugins calls these functions with the registrar it has just looked up, so a
// renamed function must change here, in its library and in that list.
TOLVAN_PLUGIN_EXPORT void tolvan_deep_links_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_emoji_picker_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_file_selector_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_iana_time_zone_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_native_context_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_output_audio_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_pasteboard_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_recorder_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_screen_info_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_share_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_system_drag_drop_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_tray_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_url_launcher_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_video_player_register_with_registrar(tolvan_plugin_registrar registrar);
TOLVAN_PLUGIN_EXPORT void tolvan_window_manager_register_with_registrar(tolvan_plugin_registrar registrar);

// Passes this start's link to the instance that owns window; true when it was delivered.
TOLVAN_PLUGIN_EXPORT bool tolvan_deep_links_hand_over_to_window(void* window);

#ifdef __cplusplus
}
#endif
