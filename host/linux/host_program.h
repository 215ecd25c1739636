#pragma once

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace tolvan {

// The host's run in a running QApplication: the main window with the engine started for
// the data folder beside the program, then the event loop until the window is closed.
// Returns the exit code: 0 after the window was closed, 1 when the engine or the window
// could not be created (no window is shown then). afterFirstPaint, when given, runs once on the
// event loop after the window's first paint: work the first window need not wait for.
int runHost(const QString& programFolder, const std::vector<std::string>& arguments,
            std::function<void()> afterFirstPaint = {});

}  // namespace tolvan
