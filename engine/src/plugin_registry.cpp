/*
 * Keeps shared plugins by name; lookups return a shared pointer, or null for an unknown name.
 */
#include "tolvan/plugin_registry.h"

namespace tolvan {

Plugin::~Plugin() = default;

// A second plugin under the same name replaces the first.
void PluginRegistry::add(const std::string& name, std::shared_ptr<Plugin> plugin) {
    plugins_[name] = std::move(plugin);
}

void PluginRegistry::remove(const std::string& name) { plugins_.erase(name); }

void PluginRegistry::clear() { plugins_.clear(); }

std::shared_ptr<Plugin> PluginRegistry::find(const std::string& name) const {
    const auto it = plugins_.find(name);
    return it == plugins_.end() ? nullptr : it->second;
}

}  // namespace tolvan
