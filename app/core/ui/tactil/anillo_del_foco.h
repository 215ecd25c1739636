#pragma once

// The keyboard focus made visible everywhere: while the user works with the keyboard
// (FocoDeTeclado), one ring in the accent colour follows the control that holds the focus,
// in whatever window it is. Text fields draw their own focused border, and a control that has
// its own AnilloDeFoco keeps that one; every other control that Tab reaches (buttons,
// switches, lists, chips) gets this ring. A pointer press hides it until the next key.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tolvan {

class AnilloDelFoco final : public QObject {
public:
    // Starts following the focus for the whole process; later calls do nothing. It lives
    // with the application.
    static void seguirAlFoco();
    // The follower, once started; for tests.
    static AnilloDelFoco* actual();
    // Deleting it stops the following (a test's end).
    ~AnilloDelFoco() override;

    // The control the ring is drawn around now (null while no ring shows), and the ring.
    QWidget* rodeado() const;
    QWidget* anillo() const { return anillo_; }

    // Whether the ring goes around that control when it holds the focus.
    static bool loRodea(const QWidget* control);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    AnilloDelFoco();
    void seguir(QWidget* control);
    void actualizar();

    QPointer<QWidget> rodeado_;
    // The ring, a child of the focused control's window (made again in another window).
    QPointer<QWidget> anillo_;
};

}  // namespace tolvan
