#pragma once

// Links that start the program or reach it while it runs: links of the tolvan: scheme and
// web invitation or chat links, passed on as text (parsing them is the application's).

#include "tolvan/plugin_registry.h"

#include <QString>

#include <functional>

namespace tolvan {

// The registration name of the deep-link plugin.
inline constexpr char kDeepLinksPluginName[] = "deep_links";

class DeepLinks : public Plugin {
public:
    using Listener = std::function<void(const QString& link)>;

    // The link the program was started with; empty when it was started without one.
    virtual QString initialLink() const = 0;

    // The link stream: listener is called on the UI thread with every link that a later
    // start hands over, in arrival order. Links that arrived while nobody listened go to
    // the first listener. Returns an id for unlisten.
    virtual int listen(Listener listener) = 0;
    virtual void unlisten(int id) = 0;
};

}  // namespace tolvan
