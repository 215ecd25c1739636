/*
 * Links one registration name to its engine: plugins go into the engine's registry, and window
 * delegates go into the engine's list while their ids are remembered here. Those ids limit removal
 * to this registrar's own delegates and let the destructor withdraw what is left.
 */
#include "engine_plugin_registrar.h"

#include "embedded_engine.h"
#include "tolvan/native_log.h"

#include <QString>

#include <algorithm>

namespace tolvan {

// Matches handle(), which converts to PluginRegistrar before casting; both sides must use that
// same type.
PluginRegistrar* PluginRegistrar::fromHandle(tolvan_plugin_registrar handle) {
    return reinterpret_cast<PluginRegistrar*>(handle);
}

namespace engine {

EnginePluginRegistrar::EnginePluginRegistrar(EmbeddedEngine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {}

EnginePluginRegistrar::~EnginePluginRegistrar() {
    for (const int id : delegateIds_) engine_.removeTopLevelWindowDelegate(id);
}

void EnginePluginRegistrar::registerPlugin(std::shared_ptr<Plugin> plugin) {
    if (!plugin) {
        nativeLogLine("engine", QStringLiteral("no plugin given for %1").arg(QString::fromStdString(name_)));
        return;
    }
    engine_.plugins().add(name_, std::move(plugin));
}

QWidget* EnginePluginRegistrar::view() const { return engine_.view(); }

int EnginePluginRegistrar::addTopLevelWindowDelegate(TopLevelWindowDelegate delegate) {
    const int id = engine_.addTopLevelWindowDelegate(std::move(delegate));
    delegateIds_.push_back(id);
    return id;
}

void EnginePluginRegistrar::removeTopLevelWindowDelegate(int id) {
    const auto it = std::find(delegateIds_.begin(), delegateIds_.end(), id);
    // An unknown, foreign or already removed id is ignored.
    if (it == delegateIds_.end()) return;
    delegateIds_.erase(it);
    engine_.removeTopLevelWindowDelegate(id);
}

}  // namespace engine
}  // namespace tolvan
