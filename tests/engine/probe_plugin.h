#pragma once

// Plugin interfaces shared by the engine tests and their test application library.

#include "tolvan/plugin_registry.h"

namespace tolvan::test {

class ProbePlugin : public Plugin {
public:
    virtual int probe() const = 0;
};

class OtherPlugin : public Plugin {
public:
    virtual bool other() const = 0;
};

}  // namespace tolvan::test
