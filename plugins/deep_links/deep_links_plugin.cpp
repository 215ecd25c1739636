/*
 * Delivers links from later starts to the plugin's listeners and brings the window forward. The
 * channel's signal reaches receive, which calls the listeners or, while there are none, queues the
 * link until listen hands the queue to the first one.
 */
#include "deep_links_plugin.h"

#include "instance_channel.h"

#include <algorithm>

namespace tolvan {

QString linkFromArguments(const QStringList& arguments) {
    if (arguments.isEmpty()) return {};
    // value(1) gives an empty string when nothing follows the "--".
    if (arguments.first() == QStringLiteral("--")) return arguments.value(1);
    return arguments.first();
}

void bringToFront(QWidget* window) {
    if (!window) return;
    const Qt::WindowStates state = window->windowState();
    if (state & Qt::WindowMinimized) {
        // Only the minimised bit is cleared, so a window that was also maximised comes back
        // maximised.
        window->setWindowState(state & ~Qt::WindowMinimized);
        window->show();
    } else if (state & Qt::WindowMaximized) {
        window->showMaximized();
    } else {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
}

DeepLinksPlugin::DeepLinksPlugin(QString initialLink, QWidget* view)
    : initialLink_(std::move(initialLink)), view_(view) {}

// The connected lambda holds this, and the channel may outlive the plugin; a link arriving later
// would otherwise call a destroyed object.
DeepLinksPlugin::~DeepLinksPlugin() { QObject::disconnect(channelConnection_); }

int DeepLinksPlugin::listen(Listener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, listener);
    if (listeners_.size() == 1 && listener) {
        // The queue is emptied before the calls, so a listener that calls back into the plugin
        // cannot get the same links again.
        const std::deque<QString> waiting = std::exchange(pending_, {});
        for (const QString& link : waiting) listener(link);
    }
    return id;
}

void DeepLinksPlugin::unlisten(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void DeepLinksPlugin::follow(InstanceChannel* channel) {
    // Dropping the old connection first keeps a link from arriving twice; a null channel just ends
    // the following.
    QObject::disconnect(channelConnection_);
    if (!channel) return;
    channelConnection_ = QObject::connect(channel, &InstanceChannel::linkReceived, channel,
                                          [this](const QString& link) { receive(link); });
}

void DeepLinksPlugin::receive(const QString& link) {
    if (!link.isEmpty()) {
        if (listeners_.empty()) {
            pending_.push_back(link);
            // With 32 links waiting, a 33rd pushes out the oldest.
            if (pending_.size() > kMaxPendingLinks) pending_.pop_front();
        } else {
            // A listener may (un)listen while it runs: call a copy.
            const auto listeners = listeners_;
            for (const auto& entry : listeners) {
                if (entry.second) entry.second(link);
            }
        }
    }
    // This also runs for an empty link: a second start without one still brings the window
    // forward.
    if (view_) bringToFront(view_->window());
}

}  // namespace tolvan
