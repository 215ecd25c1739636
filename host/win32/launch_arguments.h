// The program's own command-line arguments, as the engine's entry point receives them.
#pragma once

#include <string>
#include <vector>

namespace tolvan {

// UTF-16 to UTF-8. A null or empty input, and an input that is not valid UTF-16 (such as an
// unpaired surrogate), give the empty string.
std::string WideToUtf8(const wchar_t* text);

// Splits a command line as Windows does and converts every element but the first (the
// program path) with WideToUtf8. An argument that cannot be converted becomes an empty
// string at its place. A command line that cannot be split gives an empty list.
std::vector<std::string> LaunchArgumentsFromCommandLine(const wchar_t* commandLine);

// The arguments of this process, without the program path, in UTF-8.
std::vector<std::string> CollectLaunchArguments();

}  // namespace tolvan
