#pragma once

// The list view of the classic My board (the design's `_TaskGroups`): a scrolling column of
// the title, the help line (phones) or the swipe hint, the text of an empty board, one
// section per column in display order (a compact state section or an own column's section)
// and, with a personal board, "Nueva columna". It is rebuilt whenever the sections
// controller or the saved column order changes; the moves and taps of its rows come out as
// its signals; the list runs the moves with notice itself, its host opens the tasks.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <optional>

namespace tolvan {

class MobileWorkspaceController;
class OrdenMiTablero;

class ListaDeMiTablero final : public QScrollArea {
    Q_OBJECT

public:
    struct Opciones {
        bool telefono = false;       // narrower than 600: the short title and the help line
        bool tieneTableros = false;  // the user has at least one group board
    };

    ListaDeMiTablero(MobileWorkspaceController& controller, Opciones opciones, QWidget* parent = nullptr,
                     OrdenMiTablero* orden = nullptr);

    void setOpciones(Opciones opciones);
    // The header's action (My board's view bar): beside the title on phones, above it on the
    // right otherwise. The list keeps it across rebuilds; its owner may take it back.
    void setAccionDeCabecera(QWidget* accion);
    QWidget* accionDeCabecera() const { return accion_; }
    // Makes the content again from the controller's snapshot and the saved order.
    void reconstruir();

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    void alPaginaDeEstado(TaskWorkflow estado);
    void moverConAviso(const QString& taskId, TaskWorkflow estado);
    void moverAEstadoConAviso(const QString& taskId, TaskWorkflow estado);
    void ubicarConAviso(const QString& taskId, const QString& columnaId);

private:
    QWidget* cabecera(bool conTareas, QWidget* parent);

    QPointer<MobileWorkspaceController> controller_;
    Opciones opciones_;
    OrdenMiTablero& orden_;
    QPointer<QWidget> accion_;
    bool pendiente_ = false;
};

}  // namespace tolvan
