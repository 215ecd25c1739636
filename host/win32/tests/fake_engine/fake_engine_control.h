// Test controls of the fake engine DLL, which implements the engine's C interface for the
// host's tests: it records every call, creates a plain child window as its view and draws
// its "first frame" from a posted message.
//
// Out of process, it reads its settings from the environment when first used:
//   TOLVAN_FAKE_ENGINE_LOG   file to which every recorded line is appended
//   TOLVAN_FAKE_ENGINE_DPI   DPI it reports for every monitor (96 when unset)
//   TOLVAN_FAKE_ENGINE_FAIL  "controller", "engine" or "view": what creation fails to give
#pragma once

#include <tolvan/engine.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the recorded lines and returns to the settings of the environment. */
TOLVAN_ENGINE_EXPORT void tolvan_fake_engine_reset(void);

/* Every recorded line so far, each ended by '\n'. Valid until the next call into the fake. */
TOLVAN_ENGINE_EXPORT const char* tolvan_fake_engine_log(void);

/* Appends one line to the record (the fake plugins use it). */
TOLVAN_ENGINE_EXPORT void tolvan_fake_engine_record(const char* line);

TOLVAN_ENGINE_EXPORT void tolvan_fake_engine_set_dpi(uint32_t dpi);

/* "", "controller", "engine" or "view". */
TOLVAN_ENGINE_EXPORT void tolvan_fake_engine_set_failure(const char* what);

/* The top-level hook answers message with result; 0 stops answering. */
TOLVAN_ENGINE_EXPORT void tolvan_fake_engine_answer_message(uint32_t message, intptr_t result);

/* The name a registrar was looked up with. */
TOLVAN_ENGINE_EXPORT const char* tolvan_fake_registrar_name(tolvan_plugin_registrar registrar);

/* The view window of the controller alive now, or NULL. */
TOLVAN_ENGINE_EXPORT void* tolvan_fake_engine_view_window(void);

#ifdef __cplusplus
}
#endif
