// Stands in for the Firebase SDK's core plugin, which has no build here. It keeps the
// plugin's place among the registrations and does nothing.
#pragma once

#include <tolvan/engine.h>

extern "C" __declspec(dllexport) void tolvan_plugin_firebase_core_register(
    tolvan_plugin_registrar registrar);
