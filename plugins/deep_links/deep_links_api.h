/* The deep-link plugin's C entry points, for the host. */
#ifndef TOLVAN_DEEP_LINKS_API_H
#define TOLVAN_DEEP_LINKS_API_H

#include "tolvan/engine.h"

#define TOLVAN_DEEP_LINKS_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the plugin with the engine through its registrar. */
TOLVAN_DEEP_LINKS_EXPORT void tolvan_deep_links_register_with_registrar(tolvan_plugin_registrar registrar);

/* Called by the host before it opens its window, with its launch arguments (program path
 * excluded), once a Qt application exists. Returns true when a running instance of the
 * same user took this start's link (the start then ends with 0). Otherwise this process
 * becomes the instance that later starts hand their links to, and false is returned. */
TOLVAN_DEEP_LINKS_EXPORT bool tolvan_deep_links_hand_over(int argc, const char* const* argv);

#ifdef __cplusplus
}
#endif

#endif /* TOLVAN_DEEP_LINKS_API_H */
