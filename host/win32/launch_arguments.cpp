/*
 * Turns the process command line into the UTF-8 list that main.cpp gives to the engine project:
 * Windows splits the text, the program path is dropped and the remaining elements are converted
 * one by one.
 */
#include "launch_arguments.h"

#include <windows.h>
#include <shellapi.h>

namespace tolvan {

std::string WideToUtf8(const wchar_t* text) {
    if (text == nullptr) {
        return {};
    }
    const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating NUL; 0 means an empty or an unconvertible input.
    const int length = needed - 1;
    if (length <= 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(length), '\0');
    // The explicit length leaves the NUL out, so "ab" (needed 3, length 2) writes exactly 2 bytes
    // and fills the string.
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(wcslen(text)),
                                              utf8.data(), length, nullptr, nullptr);
    if (converted == 0) {
        return {};
    }
    return utf8;
}

std::vector<std::string> LaunchArgumentsFromCommandLine(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** elements = CommandLineToArgvW(commandLine, &count);
    if (elements == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(WideToUtf8(elements[i]));
    }
    // The array and its strings are one block, so a single LocalFree releases both once the copies
    // are made.
    LocalFree(elements);
    return arguments;
}

std::vector<std::string> CollectLaunchArguments() { return LaunchArgumentsFromCommandLine(GetCommandLineW()); }

}  // namespace tolvan
