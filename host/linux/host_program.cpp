/*
 * Builds the main window for the data folder, opens it and runs the event loop until something
 * quits it. Optional work is tied to the window through an event filter, which waits for the first
 * paint and then queues the work. The window is a local of runHost, so it is destroyed, and its
 * engine with it, before the exit code reaches the caller.
 */
#include "host_program.h"

#include "engine_project.h"
#include "host_window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

#include <utility>

namespace tolvan {
namespace {

// Runs its work once, on the event loop, after the first paint event of the widget it watches.
class AfterFirstPaint final : public QObject {
public:
    // The watched widget is the parent and deletes this object, so the caller keeps no pointer to
    // it.
    AfterFirstPaint(QWidget* watched, std::function<void()> work) : QObject(watched), work_(std::move(work)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && work_) {
            watched->removeEventFilter(this);
            // A filter sees the event before the widget does, so the work is queued to let this
            // paint finish first. With this object as context, the call is dropped if the window
            // is destroyed earlier.
            QTimer::singleShot(0, this, [this] {
                const auto work = std::exchange(work_, nullptr);
                work();
            });
        }
        // False lets the paint go on to the widget.
        return false;
    }

private:
    std::function<void()> work_;
};

}  // namespace

int runHost(const QString& programFolder, const std::vector<std::string>& arguments,
            std::function<void()> afterFirstPaint) {
    EngineProject project =
        EngineProject::forDataFolder(QDir(programFolder).filePath(QStringLiteral("data")).toStdString());
    project.entrypointArguments = arguments;

    HostWindow window(project);
    // Installed before opening, so that no paint can come ahead of the filter.
    if (afterFirstPaint) new AfterFirstPaint(&window, std::move(afterFirstPaint));
    if (!window.openWindow(QStringLiteral("Tolvan"), QPoint(10, 10), QSize(1280, 720))) return 1;
    window.setExitOnClose(true);
    return QApplication::exec();
}

}  // namespace tolvan
