/*
 * Links the host's C calls to the plugin's C++ classes. The hand-over call comes first: it claims
 * a role for this process and keeps the channel if the process is the primary instance.
 * Registration later builds the plugin and lets it follow that channel, which both calls reach
 * through primaryChannel.
 */
#include "deep_links_api.h"

#include "deep_links_plugin.h"
#include "instance_channel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardPaths>

namespace {

// The channel of the primary instance; the application owns it.
QPointer<tolvan::InstanceChannel>& primaryChannel() {
    // The QPointer turns null when the application deletes the channel, so a later registration
    // cannot get a dangling pointer.
    static QPointer<tolvan::InstanceChannel> channel;
    return channel;
}

}  // namespace

extern "C" {

void tolvan_deep_links_register_with_registrar(tolvan_plugin_registrar handle) {
    tolvan::PluginRegistrar* registrar = tolvan::PluginRegistrar::fromHandle(handle);
    if (!registrar) return;
    // The first entry is the program path, which linkFromArguments does not expect.
    const QString initialLink = tolvan::linkFromArguments(QCoreApplication::arguments().mid(1));
    auto plugin = std::make_shared<tolvan::DeepLinksPlugin>(initialLink, registrar->view());
    plugin->follow(primaryChannel());
    registrar->registerPlugin(std::move(plugin));
}

bool tolvan_deep_links_hand_over(int argc, const char* const* argv) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    QStringList arguments;
    // A null entry becomes an empty string, so the arguments after it keep their positions.
    for (int i = 0; argv && i < argc; ++i) arguments.append(QString::fromUtf8(argv[i] ? argv[i] : ""));
    // The user's own runtime folder (XDG_RUNTIME_DIR, mode 0700).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) return false;
    auto* channel = new tolvan::InstanceChannel(folder, app);
    switch (channel->claim(tolvan::linkFromArguments(arguments))) {
        case tolvan::InstanceChannel::Role::HandedOver:
            delete channel;
            return true;
        case tolvan::InstanceChannel::Role::Primary:
            primaryChannel() = channel;
            return false;
        // The lock was unusable or its holder did not answer: this process starts normally but
        // receives no links from later starts.
        case tolvan::InstanceChannel::Role::Alone:
            break;
    }
    delete channel;
    return false;
}

}  // extern "C"
