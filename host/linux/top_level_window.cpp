#include "top_level_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace tolvan {

TopLevelWindow::TopLevelWindow() : layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

TopLevelWindow::~TopLevelWindow() = default;

bool TopLevelWindow::openWindow(const QString& title, const QPoint& origin, const QSize& size) {
    onWindowDestroyed();
    setWindowTitle(title);
    move(origin);
    resize(size);
    return onWindowCreated();
}

void TopLevelWindow::attachContentView(QWidget* view) {
    if (content_ && content_ != view) layout_->removeWidget(content_);
    content_ = view;
    if (!view) return;
    layout_->addWidget(view);
    view->setGeometry(clientArea());
    view->setFocus();
}

bool TopLevelWindow::showMainWindow() {
    const bool wasVisible = isVisible();
    showNormal();
    // A page built while the window was hidden asks to be laid out again once it shows, at
    // the window's size, and the window's first frame would otherwise be painted before
    // that: with the layout of its first, smaller size (a scroll area's bar that the
    // settled page does not need, and the page's column off by the bar's width).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return wasVisible;
}

bool TopLevelWindow::event(QEvent* event) {
    // An activated window gives the content the focus, unless a widget inside it had it:
    // that one keeps it (the composer a person was typing in before the window went away).
    if (event->type() == QEvent::WindowActivate && content_) {
        QWidget* foco = focusWidget();
        if (!foco || (foco != content_ && !content_->isAncestorOf(foco))) content_->setFocus();
    }
    return QWidget::event(event);
}

void TopLevelWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    onWindowDestroyed();
    if (exitOnClose_) QCoreApplication::quit();
}

}  // namespace tolvan
