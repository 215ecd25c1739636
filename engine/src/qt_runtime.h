#pragma once

#include <QStringList>

namespace tolvan::engine {

// The Qt application the engines run on. The first engine of a process without a
// QApplication creates one; the last engine to let go deletes it again. An application
// that the host created stays the host's.
class QtRuntime {
public:
    // Makes sure a QApplication runs; arguments follow the program name in its argv.
    // False when the process runs a Qt application without widgets.
    static bool acquire(const QStringList& arguments);
    static void release();
};

}  // namespace tolvan::engine
