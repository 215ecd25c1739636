/*
 * Runs one application library inside the host: start loads it, creates the view and calls its
 * entry point with the engine as context. After that, work arrives through host calls, window
 * messages and queued timers. Frame callbacks rest on shared state: a generation number that makes
 * older timers void, the pending callback, and the window being watched for exposure. The
 * destructor depends on its order, because widgets and plugins may run code from the library that
 * it unloads last.
 */
#include "embedded_engine.h"

#include "engine_plugin_registrar.h"
#include "tolvan/native_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace tolvan::engine {

EmbeddedEngine::EmbeddedEngine(QStringList arguments, QString assetsPath)
    : arguments_(std::move(arguments)), assetsPath_(std::move(assetsPath)) {}

// Each early return destroys the half-built engine, so the destructor also has to cope with a
// library that never loaded and a view that was never created.
std::unique_ptr<EmbeddedEngine> EmbeddedEngine::start(const EngineStart& start) {
    std::unique_ptr<EmbeddedEngine> engine(new EmbeddedEngine(start.arguments, start.assetsPath));

    engine->library_.setFileName(start.libraryPath);
    if (!engine->library_.load()) {
        nativeLogLine("engine", QStringLiteral("cannot load the application library %1: %2")
                                    .arg(start.libraryPath, engine->library_.errorString()));
        return nullptr;
    }
    // The byte array is a named local so that its text outlives both the lookup and the error
    // message.
    const QByteArray symbol =
        start.entrypoint.isEmpty() ? QByteArrayLiteral(TOLVAN_DEFAULT_ENTRYPOINT) : start.entrypoint.toUtf8();
    const auto entry = reinterpret_cast<tolvan_app_entrypoint>(engine->library_.resolve(symbol.constData()));
    if (!entry) {
        nativeLogLine("engine", QStringLiteral("the application library %1 has no entry point %2")
                                    .arg(start.libraryPath, QString::fromUtf8(symbol)));
        return nullptr;
    }

    // The view must exist before the entry point runs, because the application asks for it through
    // rootView().
    engine->view_ = new QWidget;
    engine->view_->setObjectName(QStringLiteral("tolvan.engine.view"));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // Converts physical to device-independent pixels: 1280x720 at a ratio of 1.5 gives 853x480. A
    // width of 1 at a ratio of 3 would round to 0, so each side is kept at 1 or more.
    engine->view_->resize(qMax(1, qRound(start.viewSize.width() / ratio)),
                          qMax(1, qRound(start.viewSize.height() / ratio)));

    int status = 0;
    try {
        // The application may keep this pointer. Returning the unique_ptr later moves only the
        // ownership, so the engine's address stays the same.
        status = entry(engine.get());
    } catch (const std::exception& error) {
        nativeLogLine("engine",
                      QStringLiteral("the application's entry point threw: %1").arg(QString::fromUtf8(error.what())));
        return nullptr;
    } catch (...) {
        nativeLogLine("engine", QStringLiteral("the application's entry point threw"));
        return nullptr;
    }
    if (status != 0) {
        nativeLogLine("engine", QStringLiteral("the application's entry point failed with %1").arg(status));
        return nullptr;
    }
    return engine;
}

// The body runs while all members still exist, which the registrars need: their destructors call
// back into this engine.
EmbeddedEngine::~EmbeddedEngine() {
    stopWatchingExpose();
    frameCallback_.reset();
    // The host's window may have deleted the view already; the QPointer is then null and the
    // delete does nothing. Otherwise the widgets go now, while the library's code is still loaded.
    delete view_.data();
    delegates_.clear();
    registrars_.clear();
    // Drops only the registry's references; a plugin that someone else still holds lives on.
    registry_.clear();
    // Objects of the application library that asked for a deferred delete go before its
    // code does.
    if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (library_.isLoaded()) library_.unload();
}

// The map owns each registrar through a pointer, so a handle given out for a name stays valid
// while other names are added, until the engine is destroyed.
EnginePluginRegistrar& EmbeddedEngine::registrar(const std::string& name) {
    auto& slot = registrars_[name];
    if (!slot) slot = std::make_unique<EnginePluginRegistrar>(*this, name);
    return *slot;
}

// Ids count up from 1 across all registrars, so an id identifies one delegate in the whole engine.
int EmbeddedEngine::addTopLevelWindowDelegate(TopLevelWindowDelegate delegate) {
    const int id = nextDelegateId_++;
    delegates_.emplace_back(id, std::move(delegate));
    return id;
}

void EmbeddedEngine::removeTopLevelWindowDelegate(int id) {
    std::erase_if(delegates_, [id](const auto& entry) { return entry.first == id; });
}

std::optional<intptr_t> EmbeddedEngine::handleTopLevelWindowMessage(void* window, uint32_t message, uintptr_t wparam,
                                                                    intptr_t lparam) {
    if (delegates_.empty()) return std::nullopt;
    // A delegate may add or remove delegates while it runs: walk a copy of the ids and
    // skip those removed meanwhile.
    std::vector<int> ids;
    ids.reserve(delegates_.size());
    for (const auto& entry : delegates_) ids.push_back(entry.first);
    // Delegates added during this walk are not in the copied ids and first see the next message.
    for (const int id : ids) {
        const auto it =
            std::find_if(delegates_.begin(), delegates_.end(), [id](const auto& entry) { return entry.first == id; });
        if (it == delegates_.end() || !it->second) continue;
        // The call goes through a copy, because a delegate that removes itself, or adds another
        // and makes the vector grow, would otherwise destroy or move the function being run.
        const TopLevelWindowDelegate delegate = it->second;
        if (std::optional<intptr_t> result = delegate(window, message, wparam, lparam)) return result;
    }
    return std::nullopt;
}

void EmbeddedEngine::setNextFrameCallback(tolvan_void_callback callback, void* userData) {
    // Raised for a null callback too, so timers queued for earlier registrations find a different
    // number and do nothing. If A registers as 1 and B as 2 before the loop turns, timer 1 returns
    // early and timer 2 runs B.
    const quint64 generation = ++frameGeneration_;
    stopWatchingExpose();
    if (!callback) {
        frameCallback_.reset();
        return;
    }
    frameCallback_ = FrameCallback{callback, userData};
    // With this engine as the timer's context, Qt drops the call if the engine is destroyed first.
    QTimer::singleShot(0, this, [this, generation] { renderFrame(generation); });
}

// Runs from a timer, possibly several times for one registration: it returns without calling back
// while the window is not ready, and a later timer tries again.
void EmbeddedEngine::renderFrame(quint64 generation) {
    if (generation != frameGeneration_ || !frameCallback_) return;
    QWidget* const view = view_;
    if (!view) {
        nativeLogLine("engine", QStringLiteral("the view is gone; no frame will be rendered"));
        frameCallback_.reset();
        return;
    }
    if (view->isVisible()) {
        // A window that is shown but not yet exposed paints nothing: wait for it.
        QWindow* const window = view->window()->windowHandle();
        if (!window || !window->isExposed()) {
            // The filter is installed once per window. If the view has moved to another window
            // since the last try, the old one is released first.
            if (window && exposeWatch_ != window) {
                stopWatchingExpose();
                exposeWatch_ = window;
                window->installEventFilter(this);
            } else if (!window) {
                // Without a native window there is nothing to watch, so the check repeats on the
                // next turn of the event loop.
                QTimer::singleShot(0, this, [this, generation] { renderFrame(generation); });
            }
            return;
        }
        stopWatchingExpose();
        // repaint() paints before it returns, so the callback below runs after the frame; update()
        // would only schedule the painting.
        view->repaint();
    } else {
        // A hidden view paints for real when its window shows (at once, on the expose), so
        // rendering it off-screen first would only be thrown away.
        stopWatchingExpose();
    }
    // The registration is taken out before the call, so a callback that asks for another frame
    // does not have its new request wiped.
    const FrameCallback callback = *std::exchange(frameCallback_, std::nullopt);
    callback.function(callback.userData);
}

bool EmbeddedEngine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == exposeWatch_ && event->type() == QEvent::Expose) {
        // Render once the window has handled the exposure itself.
        const quint64 generation = frameGeneration_;
        // Several expose events may queue several timers. The first that renders empties the
        // pending callback, and the others then return early.
        QTimer::singleShot(0, this, [this, generation] { renderFrame(generation); });
    }
    return QObject::eventFilter(watched, event);
}

// The pointer is null when nothing is watched or the window has been deleted, so this can be
// called at any time.
void EmbeddedEngine::stopWatchingExpose() {
    if (exposeWatch_) exposeWatch_->removeEventFilter(this);
    exposeWatch_.clear();
}

void EmbeddedEngine::forceRedraw() {
    if (!view_) return;
    if (view_->isVisible()) {
        view_->repaint();
    } else {
        view_->update();
    }
}

// The event is delivered synchronously to the view and then to its descendants at every depth, so
// one event object on the stack serves them all.
void EmbeddedEngine::reloadSystemFonts() {
    QWidget* const view = view_;
    if (!view) return;
    QEvent change(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(view, &change);
    const QList<QWidget*> children = view->findChildren<QWidget*>();
    for (QWidget* child : children) QCoreApplication::sendEvent(child, &change);
    view->updateGeometry();
    view->update();
}

}  // namespace tolvan::engine
