#pragma once

#include "tolvan/plugin_registry.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvan::engine {

class EnginePluginRegistrar;

// What an engine is started with: the project, its paths already resolved.
struct EngineStart {
    QString libraryPath;
    QString entrypoint;
    QStringList arguments;
    QString assetsPath;
    QSize viewSize;  // physical pixels
};

// One running engine: the application library, the view it fills, the plugins that serve
// it and the hooks the host reaches through the C interface. Lives on the Qt thread.
class EmbeddedEngine final : public QObject, public EngineContext {
    Q_OBJECT
public:
    // Loads the application library, creates the view and runs the entry point. Returns
    // nullptr, after logging why, when the library cannot be loaded, has no such entry point
    // or its entry point fails. A QApplication must exist.
    static std::unique_ptr<EmbeddedEngine> start(const EngineStart& start);
    ~EmbeddedEngine() override;

    // The view; nullptr once something else (the host's window) has deleted it.
    QWidget* view() const { return view_; }

    QWidget* rootView() override { return view_; }
    QStringList arguments() const override { return arguments_; }
    QString assetsPath() const override { return assetsPath_; }
    PluginRegistry& plugins() override { return registry_; }

    // The registrar for a registration name, created on first use.
    EnginePluginRegistrar& registrar(const std::string& name);

    int addTopLevelWindowDelegate(TopLevelWindowDelegate delegate);
    void removeTopLevelWindowDelegate(int id);
    // Offers the message to the delegates in the order they were added; the first that
    // answers handles it.
    std::optional<intptr_t> handleTopLevelWindowMessage(void* window, uint32_t message, uintptr_t wparam,
                                                        intptr_t lparam);

    // Calls callback once after the view has rendered its next frame: on the next turn of
    // the event loop the view is rendered off screen when hidden (as the host's window is
    // until that frame), or repainted when visible (once its window is exposed), then the
    // callback runs. A later registration replaces one that has not fired yet; a null
    // callback cancels it.
    void setNextFrameCallback(tolvan_void_callback callback, void* userData);
    void forceRedraw();
    // Makes the view's widgets re-resolve their fonts from the application's current ones.
    void reloadSystemFonts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EmbeddedEngine(QStringList arguments, QString assetsPath);
    void renderFrame(quint64 generation);
    void stopWatchingExpose();

    struct FrameCallback {
        tolvan_void_callback function;
        void* userData;
    };

    QStringList arguments_;
    QString assetsPath_;
    QLibrary library_;
    QPointer<QWidget> view_;
    PluginRegistry registry_;
    std::map<std::string, std::unique_ptr<EnginePluginRegistrar>> registrars_;
    std::vector<std::pair<int, TopLevelWindowDelegate>> delegates_;
    int nextDelegateId_ = 1;
    std::optional<FrameCallback> frameCallback_;
    quint64 frameGeneration_ = 0;
    // The view's window, while a frame waits for it to be exposed.
    QPointer<QWindow> exposeWatch_;
};

}  // namespace tolvan::engine
