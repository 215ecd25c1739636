#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tolvan {

// A top-level window that keeps one content view filling its client area, gives it the
// focus when the window is activated and, when asked, ends the event loop once it is
// closed. It stays hidden until someone shows it. Derived classes fill it when it is
// opened and let go of what they hold when it is closed.
class TopLevelWindow : public QWidget {
public:
    TopLevelWindow();
    ~TopLevelWindow() override;

    // Gives the window its title, origin and client size (logical pixels) and lets the
    // derived class fill it. What a previous opening held is released first. False when
    // the window could not be filled.
    bool openWindow(const QString& title, const QPoint& origin, const QSize& size);

    QRect clientArea() const { return rect(); }
    // Makes view the content view, filling the client area.
    void attachContentView(QWidget* view);
    QWidget* contentView() const { return content_; }

    // Whether closing the window ends the application's event loop.
    void setExitOnClose(bool exitOnClose) { exitOnClose_ = exitOnClose; }

    // Shows the window in its normal state; returns whether it was visible before.
    bool showMainWindow();

protected:
    virtual bool onWindowCreated() { return true; }
    virtual void onWindowDestroyed() {}

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QVBoxLayout* layout_;
    QPointer<QWidget> content_;
    bool exitOnClose_ = false;
};

}  // namespace tolvan
