#pragma once

#include "tolvan/engine.h"

#include <memory>

namespace tolvan::engine {

class EmbeddedEngine;

// What the host holds: the Qt runtime taken for it and the engine with its view.
class ViewController {
public:
    // Starts Qt when needed and the engine for the project; nullptr (after logging why)
    // when that fails, with everything taken for it given back.
    static std::unique_ptr<ViewController> create(int width, int height, const tolvan_engine_project* project);
    ~ViewController();

    EmbeddedEngine& engine() { return *engine_; }

private:
    explicit ViewController(std::unique_ptr<EmbeddedEngine> engine);

    std::unique_ptr<EmbeddedEngine> engine_;
};

}  // namespace tolvan::engine
