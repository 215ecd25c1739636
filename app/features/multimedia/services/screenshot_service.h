#pragma once

// A capture of a screen region on Linux desktops, taken with the desktop's own programs:
// the window steps aside (through the window manager's scripting interface and xdotool), a
// screenshot tool lets the user pick a region and writes a PNG, the window comes back and
// the PNG's bytes are given. The scripts and the capture live in a private temporary folder
// with a random name, removed afterwards, so no other user can swap them.

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

class Clock;
class EjecutorDeProcesos;

class ScreenshotService {
public:
    static constexpr int kEsperaMs = 350;

    // The PNG bytes of the chosen region, or none when anything fails; never throws.
    static QCoro::Task<std::optional<QByteArray>> captureSystemRegion();
    static QCoro::Task<std::optional<QByteArray>> captureSystemRegion(EjecutorDeProcesos& ejecutor, Clock& clock);
};

}  // namespace tolvan
