// A stand-in application library for the engine tests. Its entry points leave what they
// were given on the root view as properties, and fill it with one label.

#include "probe_plugin.h"

#include <QLabel>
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

TEST_APP_EXPORT int tolvan_app_main(tolvan::EngineContext* context) {
    return fillRootView(context, "default");
}

TEST_APP_EXPORT int test_app_named_main(tolvan::EngineContext* context) {
    return fillRootView(context, "named");
}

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
