/* The embedding layer's interface to the host program.
 *
 * Plain C, so that a host needs no Qt header: the Windows host includes it when compiled
 * with mingw-w64. Every handle is opaque; each side frees only what it created.
 */
#ifndef TOLVAN_ENGINE_H
#define TOLVAN_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(TOLVAN_ENGINE_BUILDING)
#define TOLVAN_ENGINE_EXPORT __declspec(dllexport)
#else
#define TOLVAN_ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define TOLVAN_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Paths are wide strings on Windows and UTF-8 elsewhere. */
#if defined(_WIN32)
#include <wchar.h>
typedef wchar_t tolvan_path_char;
#else
typedef char tolvan_path_char;
#endif

/* Name of the application library's entry point when a project names none. */
#define TOLVAN_DEFAULT_ENTRYPOINT "tolvan_app_main"

/* What the engine starts: where the application library and its assets lie, and with
 * which arguments its entry point runs. */
typedef struct tolvan_engine_project {
    const tolvan_path_char* assets_path;      /* the data folder's app_assets */
    const tolvan_path_char* icu_data_path;    /* the data folder's ICU data file */
    const tolvan_path_char* app_library_path; /* the application library */
    const char* entrypoint;                   /* NULL or "": TOLVAN_DEFAULT_ENTRYPOINT */
    int entrypoint_argc;                      /* arguments, UTF-8, program path excluded */
    const char** entrypoint_argv;
    int32_t reserved_setting_0; /* two further engine settings, both 0 */
    int32_t reserved_setting_1;
} tolvan_engine_project;

typedef struct tolvan_view_controller_s* tolvan_view_controller;
typedef struct tolvan_engine_s* tolvan_engine;
typedef struct tolvan_view_s* tolvan_view;
typedef struct tolvan_plugin_registrar_s* tolvan_plugin_registrar;

typedef void (*tolvan_void_callback)(void* user_data);

/* Starts the engine for the project (Qt with the entry-point arguments; the application
 * library loaded and its entry point called) and creates its view of the given size in
 * physical pixels. Returns NULL when the engine or its view cannot be created. */
TOLVAN_ENGINE_EXPORT tolvan_view_controller tolvan_view_controller_create(int width, int height,
                                                                          const tolvan_engine_project* project);

/* Closes the view and shuts the engine down. */
TOLVAN_ENGINE_EXPORT void tolvan_view_controller_destroy(tolvan_view_controller controller);

TOLVAN_ENGINE_EXPORT tolvan_engine tolvan_view_controller_get_engine(tolvan_view_controller controller);
TOLVAN_ENGINE_EXPORT tolvan_view tolvan_view_controller_get_view(tolvan_view_controller controller);

/* Repaints the whole view now. */
TOLVAN_ENGINE_EXPORT void tolvan_view_controller_force_redraw(tolvan_view_controller controller);

/* Offers a message of the host's top-level window to the engine (and the plugins that
 * listen) before the host handles it. Returns true, with *result set, when handled.
 * On Windows: the window procedure's arguments. On Linux: window is the host's top-level
 * widget, message the Qt event type and wparam the event's address. */
TOLVAN_ENGINE_EXPORT bool tolvan_view_controller_handle_top_level_window_message(tolvan_view_controller controller,
                                                                                 void* window, uint32_t message,
                                                                                 uintptr_t wparam, intptr_t lparam,
                                                                                 intptr_t* result);

/* The view's native handle: an HWND on Windows; on Linux, where the host is itself a Qt
 * program in the same process, the view's QWidget. */
TOLVAN_ENGINE_EXPORT void* tolvan_view_get_native_handle(tolvan_view view);

/* Re-reads the system fonts (after the host learnt that they changed). */
TOLVAN_ENGINE_EXPORT void tolvan_engine_reload_system_fonts(tolvan_engine engine);

/* Calls callback once, after the next frame of the view has been rendered; a view that is not
   shown counts as rendered once the event loop has run (it paints when its window shows). */
TOLVAN_ENGINE_EXPORT void tolvan_engine_set_next_frame_callback(tolvan_engine engine, tolvan_void_callback callback,
                                                                void* user_data);

/* The registrar through which the plugin registered as plugin_name serves the engine.
 * The engine owns it; it lives as long as the engine. */
TOLVAN_ENGINE_EXPORT tolvan_plugin_registrar tolvan_engine_get_plugin_registrar(tolvan_engine engine,
                                                                                const char* plugin_name);

/* DPI of a monitor (an HMONITOR on Windows; on Linux a screen index cast to a pointer,
 * NULL for the primary screen). 96 when unknown. */
TOLVAN_ENGINE_EXPORT uint32_t tolvan_get_dpi_for_monitor(void* monitor);

/* Makes the engine's and the application library's output streams write through the
 * process's current standard output and error (after the host opened a console). */
TOLVAN_ENGINE_EXPORT void tolvan_engine_resync_output_streams(void);

#ifdef __cplusplus
}
#endif

#endif /* TOLVAN_ENGINE_H */
