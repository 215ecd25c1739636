#pragma once

#include <string>
#include <vector>

namespace tolvan {

// The program's command-line arguments without the program path, in order, as UTF-8. An
// argument that is not valid UTF-8 becomes an empty string at its place.
std::vector<std::string> collectLaunchArguments(int argc, const char* const* argv);

}  // namespace tolvan
