// Stands in for the Firebase SDK's core plugin, which has no build here. It keeps the
// plugin's place among the registrations and does nothing.
#pragma once

#include <tolvan/engine.h>

extern "C" __declspec(dllexport) void tolvan_firebase_core_register_with_registrar(tolvan_plugin_registrar registrar);
