#include "debug_console.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fake_engine_control.h"

namespace tolvan {
namespace {

bool WritesToCharacterDevice(FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR;
}

// Runs in a child process, whose standard error the test framework has made a pipe (the
// console would otherwise also swallow the test's own output). The exit code tells which
// check failed.
[[noreturn]] void OpenConsoleAndCheck() {
    const bool stderrWasRedirected = !WritesToCharacterDevice(stderr);
    FreeConsole();
    tolvan_fake_engine_reset();
    OpenDebugConsole();
    const bool resynced = std::string(tolvan_fake_engine_log()).find("resync_output_streams\n") != std::string::npos;
    std::exit((stderrWasRedirected ? 0 : 1) | (resynced ? 0 : 2) | (WritesToCharacterDevice(stdout) ? 0 : 4) |
              (WritesToCharacterDevice(stderr) ? 0 : 8));
}

TEST(DebugConsoleTest, OpensAConsoleForBothStreamsAndResyncsTheEngine) {
    EXPECT_EXIT(OpenConsoleAndCheck(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvan
