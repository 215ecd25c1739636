#pragma once

// The votes of a poll, live while open: the question, the total, a note when voters are
// hidden, and one card per option with its summary, a star for the winners, its bar, the
// people who voted and when, and the votes not listed. It follows the poll through an
// EncuestaEnVivo and says so when the poll is gone.

#include "features/workspace/presentation/widgets/contenido/valor_en_vivo.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace tolvan {

class Clock;
class WorkspaceController;

class VerVotosSheet : public QWidget {
    Q_OBJECT
public:
    // Takes the holder as its child.
    explicit VerVotosSheet(EncuestaEnVivo* enVivo, QWidget* parent = nullptr);
    EncuestaEnVivo* enVivo() const { return enVivo_; }

private:
    void reconstruir();

    EncuestaEnVivo* enVivo_;
    QVBoxLayout* columna_;
};

// Shows the votes of the message `messageId` of the chat `chatId` and completes when the
// sheet closes.
QCoro::Task<void> mostrarVerVotos(QWidget* context, WorkspaceController& controller, QString chatId, QString messageId);

}  // namespace tolvan
