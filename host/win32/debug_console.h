// Console output for a program without a console of its own.
#pragma once

namespace tolvan {

// Attaches to the console of the process that started this one; only when there is none and
// a debugger is present, opens a console of its own.
void AttachStartupConsole();

// Creates a console and points standard output and standard error at it.
void OpenDebugConsole();

}  // namespace tolvan
