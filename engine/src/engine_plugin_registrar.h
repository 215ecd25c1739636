#pragma once

#include "tolvan/plugin_registry.h"

#include <string>
#include <vector>

namespace tolvan::engine {

class EmbeddedEngine;

// The registrar of one registration name: plugins registered through it join the
// engine's registry under that name, and its delegates join the engine's top-level hook.
class EnginePluginRegistrar final : public PluginRegistrar {
public:
    EnginePluginRegistrar(EmbeddedEngine& engine, std::string name);
    ~EnginePluginRegistrar() override;

    std::string name() const override { return name_; }
    void registerPlugin(std::shared_ptr<Plugin> plugin) override;
    QWidget* view() const override;
    int addTopLevelWindowDelegate(TopLevelWindowDelegate delegate) override;
    // Removes one of this registrar's delegates; ids of other registrars are left alone.
    void removeTopLevelWindowDelegate(int id) override;

    tolvan_plugin_registrar handle() {
        return reinterpret_cast<tolvan_plugin_registrar>(static_cast<PluginRegistrar*>(this));
    }

private:
    EmbeddedEngine& engine_;
    std::string name_;
    std::vector<int> delegateIds_;
};

}  // namespace tolvan::engine
