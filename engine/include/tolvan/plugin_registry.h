#pragma once

// The C++ side of native plugins: typed interfaces (under tolvan/plugins/) registered by
// name through the engine's registrar and looked up by name by the application library.

#include "tolvan/engine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace tolvan {

// Base of every plugin interface. Exported with an out-of-line destructor so that its type
// information is the same in the engine, the plugins and the application library.
class TOLVAN_ENGINE_EXPORT Plugin {
public:
    virtual ~Plugin();
};

// Plugins by registration name. The engine owns the process-wide one; tests build their
// own and fill it with fakes.
class TOLVAN_ENGINE_EXPORT PluginRegistry {
public:
    void add(const std::string& name, std::shared_ptr<Plugin> plugin);
    void remove(const std::string& name);
    void clear();
    std::shared_ptr<Plugin> find(const std::string& name) const;

    // The plugin registered under name, if it implements T.
    template <typename T>
    std::shared_ptr<T> get(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(find(name));
    }

private:
    std::map<std::string, std::shared_ptr<Plugin>> plugins_;
};

// A handler of the host's top-level window messages (see engine.h); returns a result when
// it handled the message.
using TopLevelWindowDelegate =
    std::function<std::optional<intptr_t>(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam)>;

// What a plugin gets at registration: its name, the registry it joins and the hooks of
// the engine it serves.
class TOLVAN_ENGINE_EXPORT PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual std::string name() const = 0;
    // Registers the plugin under this registrar's name.
    virtual void registerPlugin(std::shared_ptr<Plugin> plugin) = 0;
    // The engine's view (the application's root widget).
    virtual QWidget* view() const = 0;
    // Adds a handler of top-level window messages; returns an id for removal.
    virtual int addTopLevelWindowDelegate(TopLevelWindowDelegate delegate) = 0;
    virtual void removeTopLevelWindowDelegate(int id) = 0;

    // The C++ registrar behind a C handle (NULL gives nullptr).
    static PluginRegistrar* fromHandle(tolvan_plugin_registrar handle);
};

// What the engine hands the application library's entry point. It lives as long as the
// engine, so the application library may keep it.
class EngineContext {
public:
    virtual ~EngineContext() = default;
    // The view the host embeds; the application fills it with its root view.
    virtual QWidget* rootView() = 0;
    // The entry-point arguments, program path excluded.
    virtual QStringList arguments() const = 0;
    // The asset folder (app_assets) of the project.
    virtual QString assetsPath() const = 0;
    // The plugins the host registered.
    virtual PluginRegistry& plugins() = 0;
};

}  // namespace tolvan

// Signature of the application library's entry point; returns 0 when the application
// started.
extern "C" {
typedef int (*tolvan_app_entrypoint)(tolvan::EngineContext* context);
}
