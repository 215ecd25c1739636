/*
 * Exports a registration function that returns without touching its registrar.
 */
#include "firebase_core_plugin.h"

extern "C" __declspec(dllexport) void tolvan_firebase_core_register_with_registrar(
    tolvan_plugin_registrar /*registrar*/) {}
