/*
 * Gives the process a console and directs the C and C++ output streams to it.
 */
#include "debug_console.h"

#include <windows.h>

#include <io.h>
#include <tolvan/engine.h>

#include <cstdio>
#include <iostream>

namespace tolvan {

void AttachStartupConsole() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        OpenDebugConsole();
    }
}

void OpenDebugConsole() {
    // Allocation fails when the process already has a console; the streams then stay as they are.
    if (!AllocConsole()) {
        return;
    }
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), 2);
    }
    // Comes after both reopenings, so that the C++ streams and the engine follow the new targets.
    std::ios::sync_with_stdio();
    tolvan_engine_resync_output_streams();
}

}  // namespace tolvan
