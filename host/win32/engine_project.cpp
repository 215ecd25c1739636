/*
 * Holds the start-up paths and arguments as owned strings and lends them to the engine as a struct
 * of raw pointers.
 */
#include "engine_project.h"

#include <utility>

namespace tolvan {

// A folder C:\app\data gives C:\app\data\app_assets; a trailing backslash in the folder would be
// doubled.
EngineProject::EngineProject(const std::wstring& dataFolder)
    : assets_path_(dataFolder + L"\\app_assets"),
      icu_data_path_(dataFolder + L"\\icudtl.dat"),
      app_library_path_(dataFolder + L"\\app.so") {}

// Replacing the arguments invalidates the argument pointers of any struct made earlier.
void EngineProject::SetEntrypointArguments(std::vector<std::string> arguments) {
    entrypoint_arguments_ = std::move(arguments);
}

tolvan_engine_project EngineProject::ToEngineStruct(std::vector<const char*>& argv) const {
    argv.clear();
    for (const std::string& argument : entrypoint_arguments_) {
        argv.push_back(argument.c_str());
    }
    tolvan_engine_project project{};
    project.assets_path = assets_path_.c_str();
    project.icu_data_path = icu_data_path_.c_str();
    project.app_library_path = app_library_path_.c_str();
    project.entrypoint = entrypoint_.c_str();
    project.entrypoint_argc = static_cast<int>(argv.size());
    // With no arguments the pointer is explicitly null, beside a count of 0.
    project.entrypoint_argv = argv.empty() ? nullptr : argv.data();
    project.reserved_setting_0 = reserved_setting_0_;
    project.reserved_setting_1 = reserved_setting_1_;
    return project;
}

}  // namespace tolvan
