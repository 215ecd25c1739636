// What the engine starts: the data folder's files and the entry point's arguments.
#pragma once

#include <tolvan/engine.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tolvan {

class EngineProject {
public:
    // The three paths are the data folder, unchanged, with the file or folder name appended.
    explicit EngineProject(const std::wstring& dataFolder);

    const std::wstring& AssetsPath() const { return assets_path_; }
    const std::wstring& IcuDataPath() const { return icu_data_path_; }
    const std::wstring& AppLibraryPath() const { return app_library_path_; }
    const std::string& Entrypoint() const { return entrypoint_; }
    const std::vector<std::string>& EntrypointArguments() const { return entrypoint_arguments_; }
    void SetEntrypointArguments(std::vector<std::string> arguments);

    // The engine's view of this project. It points into this object and into argv, so both
    // must outlive every use of the result.
    tolvan_engine_project ToEngineStruct(std::vector<const char*>& argv) const;

private:
    std::wstring assets_path_;
    std::wstring icu_data_path_;
    std::wstring app_library_path_;
    std::string entrypoint_;  // empty: the library's default entry point
    std::vector<std::string> entrypoint_arguments_;
    int32_t reserved_setting_0_ = 0;
    int32_t reserved_setting_1_ = 0;
};

}  // namespace tolvan
