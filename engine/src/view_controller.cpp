/*
 * Turns the host's C project description into a running engine and ties its life to a use of the
 * Qt runtime. Creation checks the input, acquires the runtime, resolves the paths and starts the
 * engine; a refusal is reported as nullptr.
 */
#include "view_controller.h"

#include "embedded_engine.h"
#include "qt_runtime.h"
#include "tolvan/native_log.h"

#include <QCoreApplication>
#include <QDir>

namespace tolvan::engine {
namespace {

QString pathText(const tolvan_path_char* path) {
    if (!path) return {};
#if defined(_WIN32)
    return QString::fromWCharArray(path);
#else
    return QString::fromUtf8(path);
#endif
}

// Relative project paths are taken from the program's folder, not the current one.
QString resolved(const QString& path) {
    // An empty path stays empty so that create can detect a missing library. With the program in
    // /opt/demo, "app_assets" becomes /opt/demo/app_assets.
    if (path.isEmpty() || QDir::isAbsolutePath(path)) return path;
    return QDir(QCoreApplication::applicationDirPath()).filePath(path);
}

}  // namespace

ViewController::ViewController(std::unique_ptr<EmbeddedEngine> engine) : engine_(std::move(engine)) {}

ViewController::~ViewController() {
    // The engine's widgets need a live QApplication, so the engine goes before the runtime is
    // released.
    engine_.reset();
    QtRuntime::release();
}

std::unique_ptr<ViewController> ViewController::create(int width, int height, const tolvan_engine_project* project) {
    if (!project) {
        nativeLogLine("engine", QStringLiteral("no project given"));
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        nativeLogLine("engine", QStringLiteral("invalid view size %1x%2").arg(width).arg(height));
        return nullptr;
    }
    if (project->entrypoint_argc < 0 || (project->entrypoint_argc > 0 && !project->entrypoint_argv)) {
        nativeLogLine("engine", QStringLiteral("invalid entry-point arguments"));
        return nullptr;
    }
    QStringList arguments;
    for (int i = 0; i < project->entrypoint_argc; ++i) {
        const char* argument = project->entrypoint_argv[i];
        // A null entry becomes an empty string, so later arguments keep their positions.
        arguments.append(argument ? QString::fromUtf8(argument) : QString());
    }
    // Comes before the paths are resolved, because the program's folder is known only once an
    // application object exists. The failure returns below must each release this use.
    if (!QtRuntime::acquire(arguments)) return nullptr;

    EngineStart start;
    start.libraryPath = resolved(pathText(project->app_library_path));
    start.entrypoint = project->entrypoint ? QString::fromUtf8(project->entrypoint) : QString();
    start.arguments = arguments;
    start.assetsPath = resolved(pathText(project->assets_path));
    start.viewSize = QSize(width, height);
    if (start.libraryPath.isEmpty()) {
        nativeLogLine("engine", QStringLiteral("the project names no application library"));
        QtRuntime::release();
        return nullptr;
    }

    std::unique_ptr<EmbeddedEngine> engine = EmbeddedEngine::start(start);
    if (!engine) {
        QtRuntime::release();
        return nullptr;
    }
    // From here the controller's destructor releases the runtime.
    return std::unique_ptr<ViewController>(new ViewController(std::move(engine)));
}

}  // namespace tolvan::engine
