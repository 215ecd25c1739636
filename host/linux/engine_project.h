#pragma once

#include "tolvan/engine.h"

#include <string>
#include <vector>

namespace tolvan {

// What the host asks the engine to start: the data folder's application library and
// assets, and the entry-point arguments.
struct EngineProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string appLibraryPath;
    std::string entrypoint;  // empty: the library's default entry point
    std::vector<std::string> entrypointArguments;

    // The project for a data folder: its app_assets, icudtl.dat and libtolvan_app.so.
    static EngineProject forDataFolder(const std::string& dataFolder);

    // The engine's description of this project. Its pointers refer to this object and to
    // argvStorage, so both must outlive its use.
    tolvan_engine_project describe(std::vector<const char*>& argvStorage) const;
};

}  // namespace tolvan
