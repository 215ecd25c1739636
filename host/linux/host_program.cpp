#include "host_program.h"

#include "engine_project.h"
#include "host_window.h"

#include <QApplication>
#include <QDir>

namespace tolvan {

int runHost(const QString& programFolder, const std::vector<std::string>& arguments) {
    EngineProject project =
        EngineProject::forDataFolder(QDir(programFolder).filePath(QStringLiteral("data")).toStdString());
    project.entrypointArguments = arguments;

    HostWindow window(project);
    if (!window.openWindow(QStringLiteral("Tolvan"), QPoint(10, 10), QSize(1280, 720))) return 1;
    window.setExitOnClose(true);
    return QApplication::exec();
}

}  // namespace tolvan
