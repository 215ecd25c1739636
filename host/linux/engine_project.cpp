/*
 * Joins fixed file names to a data folder and lends the resulting strings to the engine's C struct
 * as raw pointers, without copying any text.
 */
#include "engine_project.h"

namespace tolvan {

EngineProject EngineProject::forDataFolder(const std::string& dataFolder) {
    EngineProject project;
    project.assetsPath = dataFolder + "/app_assets";
    project.icuDataPath = dataFolder + "/icudtl.dat";
    project.appLibraryPath = dataFolder + "/libtolvan_app.so";
    return project;
}

tolvan_engine_project EngineProject::describe(std::vector<const char*>& argvStorage) const {
    // Emptied first, so a reused vector adds no stale pointers; two arguments give an
    // entrypoint_argc of 2.
    argvStorage.clear();
    for (const std::string& argument : entrypointArguments) argvStorage.push_back(argument.c_str());
    tolvan_engine_project project{};
    project.assets_path = assetsPath.c_str();
    project.icu_data_path = icuDataPath.c_str();
    project.app_library_path = appLibraryPath.c_str();
    // An empty name goes out as null, not as a pointer to an empty string.
    project.entrypoint = entrypoint.empty() ? nullptr : entrypoint.c_str();
    project.entrypoint_argc = static_cast<int>(argvStorage.size());
    project.entrypoint_argv = argvStorage.data();
    return project;
}

}  // namespace tolvan
