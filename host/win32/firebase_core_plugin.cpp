#include "firebase_core_plugin.h"

extern "C" __declspec(dllexport) void tolvan_plugin_firebase_core_register(
    tolvan_plugin_registrar /*registrar*/) {}
