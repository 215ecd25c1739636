#pragma once

// Where the keyboard was when a task's page opened over a board, so that it comes back to
// that task's card when the page closes. The board under the page is often built again by
// then (the task moved to another state, the page's close notified the controller): the card
// that had the keyboard may be gone, so the task's card is looked for again on the board that
// shows; when it is not there, the keyboard goes back to the board.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace tolvan {

class FocoDeLaTarea {
public:
    // Takes note of the control with the keyboard now, opening `taskId`.
    explicit FocoDeLaTarea(QString taskId);

    // Gives the keyboard back, when the control that holds it now is the page's opener's
    // screen (or nothing): to the task's card on the board that shows (in the column that had
    // the keyboard when it still holds the card), else to the control that had it, else (the
    // task left the board) to the card nearest to where its card stood, else to the first
    // control of the board that is still there. Whether it gave it to anything.
    bool devolver() const;

private:
    QString taskId_;
    QPointer<QWidget> previo_;
    QString columnaPrevia_;  // the board column that had the keyboard, if one did
    std::optional<QPoint> lugarDeLaTarjeta_;  // the centre of the card that had it, if one did
    // The control's ancestors, nearest first.
    std::vector<QPointer<QWidget>> ancestros_;
};

}  // namespace tolvan
