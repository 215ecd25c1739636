// A stand-in application library for the engine tests. Its entry points leave what they
// were given on the root view as properties, and fill it with one label.

#include "probe_plugin.h"
#include "tolvan/plugins/deep_links.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#define TEST_APP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

tolvan::EngineContext* startedContext = nullptr;

int fillRootView(tolvan::EngineContext* context, const char* entry) {
    QWidget* root = context->rootView();
    if (!root) return 2;
    root->setProperty("entry", QString::fromLatin1(entry));
    root->setProperty("arguments", context->arguments());
    root->setProperty("assetsPath", context->assetsPath());
    auto* layout = new QVBoxLayout(root);
    auto* label = new QLabel(QStringLiteral("Tolvan"), root);
    label->setObjectName(QStringLiteral("test.label"));
    layout->addWidget(label);
    startedContext = context;
    return 0;
}

}  // namespace

TEST_APP_EXPORT int tolvan_app_main(tolvan::EngineContext* context) { return fillRootView(context, "default"); }

TEST_APP_EXPORT int test_app_named_main(tolvan::EngineContext* context) { return fillRootView(context, "named"); }

TEST_APP_EXPORT int test_app_failing_main(tolvan::EngineContext* context) {
    fillRootView(context, "failing");
    return 7;
}

// What the probe plugin registered as name answers, as this library sees it through its
// context; -1 when no plugin of that type is registered under the name.
TEST_APP_EXPORT int test_app_probe(const char* name) {
    if (!startedContext) return -1;
    const auto plugin = startedContext->plugins().get<tolvan::test::ProbePlugin>(name);
    return plugin ? plugin->probe() : -1;
}

// Follows the deep-link plugin's stream: every link is appended to the root view's "links"
// property. 1 when the plugin was found, 0 otherwise.
TEST_APP_EXPORT int test_app_follow_links() {
    if (!startedContext) return 0;
    const auto links = startedContext->plugins().get<tolvan::DeepLinks>(tolvan::kDeepLinksPluginName);
    if (!links) return 0;
    QPointer<QWidget> root = startedContext->rootView();
    links->listen([root](const QString& link) {
        if (root) root->setProperty("links", root->property("links").toStringList() << link);
    });
    return 1;
}
