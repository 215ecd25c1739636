// Entry point of the application library, called by the engine once Qt runs.

#include "core/log.h"
#include "tolvan/plugin_registry.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#define TOLVAN_APP_EXPORT extern "C" __attribute__((visibility("default")))

TOLVAN_APP_EXPORT int tolvan_app_main(tolvan::EngineContext* context) {
    QWidget* root = context ? context->rootView() : nullptr;
    if (!root) {
        tolvan::logLine("app", "sin vista raíz");
        return 1;
    }
    root->setWindowTitle(QStringLiteral("Tolvan"));
    auto* layout = new QVBoxLayout(root);
    auto* title = new QLabel(QStringLiteral("Tolvan"), root);
    title->setObjectName(QStringLiteral("app.titulo"));
    title->setAccessibleName(QStringLiteral("Tolvan"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(28);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    return 0;
}
