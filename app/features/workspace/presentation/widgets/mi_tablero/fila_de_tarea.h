#pragma once

// A task row of the classic My board (the design's `_TaskRow`) and the small chip of a state
// (`_ChipDeEstado`). A row is the task's card; for a task the user may move, a long press
// opens the chooser of states (and own columns, when the user has any), and with the swipe
// gesture a sideways swipe moves it to the next or the previous state. The row carries out
// nothing itself: it says which move the user asked for, and its host runs it with notice.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"

#include <QLabel>
#include <QPoint>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>
#include <utility>

namespace tolvan {

class ControlDeArrastre;
class MobileWorkspaceController;
class TaskCard;
class TaskSwipeToMove;

// How a row can be moved with the pointer (the design's `_TaskGesture`).
enum class TaskGesture { none, swipe, drag };

// A pill in the state's colour with its icon and label, keyed "chip-estado-" and the state.
class ChipDeEstado final : public QWidget {
    Q_OBJECT

public:
    explicit ChipDeEstado(TaskWorkflow estado, QWidget* parent = nullptr);
    TaskWorkflow estado() const { return estado_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TaskWorkflow estado_;
};

class TaskRow final : public QWidget {
    Q_OBJECT

public:
    struct Opciones {
        bool puedeMover = false;  // the sections controller's canMove
        bool ocupada = false;     // a change of the task is in flight
        TaskGesture gesto = TaskGesture::none;
        bool conChip = false;                   // the state chip under the card (own columns)
        ControlDeArrastre* arrastre = nullptr;  // the board's, for the drag gesture
    };

    TaskRow(MobileTask task, std::shared_ptr<const FotoDeSecciones> foto, Opciones opciones, QWidget* parent = nullptr);

    const MobileTask& task() const { return task_; }
    // A row kept across a rebuild of its section reads the new snapshot (its task did not
    // change).
    void ponerFoto(std::shared_ptr<const FotoDeSecciones> foto) { foto_ = std::move(foto); }
    TaskCard* tarjeta() const { return tarjeta_; }
    // The swipe around the card; null unless the row can be swiped.
    TaskSwipeToMove* deslizador() const { return deslizador_; }
    ChipDeEstado* chip() const { return chip_; }

    // The long press: the chooser sheet, then the move chosen (nothing when dismissed).
    QCoro::Task<void> elegirMovimiento();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    // A swipe or the states-only chooser: the task's state changes (`_moveTaskWithNotice`).
    void moverConAviso(const QString& taskId, TaskWorkflow estado);
    // A state chosen next to own columns: out of its own column, then to the state when it
    // differs (`_moverAEstadoConAviso`).
    void moverAEstadoConAviso(const QString& taskId, TaskWorkflow estado);
    // An own column chosen (`_ubicarConAviso`).
    void ubicarConAviso(const QString& taskId, const QString& columnaId);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void colocar();
    // Drag gesture: the card follows the pointer from the board's drag control.
    void empezarArrastre(QPoint global);

    MobileTask task_;
    std::shared_ptr<const FotoDeSecciones> foto_;
    Opciones opciones_;
    TaskCard* tarjeta_;
    TaskSwipeToMove* deslizador_ = nullptr;
    ChipDeEstado* chip_ = nullptr;
    std::optional<QPoint> presion_;  // where a press on the card began (drag gesture)
};

// The row of a section's task, as the controller (may be null: read-only) says of it.
TaskRow* filaDeSeccion(const MobileTask& task, std::shared_ptr<const FotoDeSecciones> foto,
                       const MobileWorkspaceController* controller, TaskGesture gesto, bool conChip,
                       ControlDeArrastre* arrastre, QWidget* parent);
// The line of an empty section (13 px, secondary colour), keyed `clave`.
QLabel* lineaDeVacio(const QString& texto, const QString& clave, QWidget* parent);

// The taps and moves of a row (or of a section of rows), passed on by a holder that has
// the same signals.
template <typename O, typename S>
void reenviarMovidas(const O* origen, S* a) {
    QObject::connect(origen, &O::alAbrir, a, &S::alAbrir);
    QObject::connect(origen, &O::moverConAviso, a, &S::moverConAviso);
    QObject::connect(origen, &O::moverAEstadoConAviso, a, &S::moverAEstadoConAviso);
    QObject::connect(origen, &O::ubicarConAviso, a, &S::ubicarConAviso);
}

}  // namespace tolvan
