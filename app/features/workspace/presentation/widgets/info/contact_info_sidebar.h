#pragma once

// The right sidebar's content for every chat that is not a group: the person's photo, name,
// username and phone, and the actions of this one chat (mute, wallpaper, block or unblock).
// Rebuilt whenever the controller notifies.

#include <QWidget>

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

class ContactInfoSidebar : public QWidget {
    Q_OBJECT
public:
    // `conCabecera` false: the host draws the header (the title and its close button).
    explicit ContactInfoSidebar(WorkspaceController& controller, bool conCabecera = true, QWidget* parent = nullptr);

Q_SIGNALS:
    // The header's close button (the design's onClose).
    void onClose();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void reconstruir();
    QCoro::Task<void> alternarBloqueoDe(QString nombre, QString userId);

    WorkspaceController& controller_;
    QWidget* cabecera_;
    QVBoxLayout* cuerpo_;
    bool conCabecera_;
    bool pendiente_ = false;
};

}  // namespace tolvan
