#pragma once

// My board's views in its frame on the narrow home (`_vistaLista`, `_vistaTablero`): the list
// (carrying the frame's list bar in its header) and the sliding board, laid out for the
// frame's phone flag and again, on the same page, when it changes; and the board kept by state, the navigator on
// phones and the board of states on wider windows. The sliding board writes the state in view into
// the frame; "Ordenar columnas" opens the ordering sheet. Taps on tasks and the list's state
// headers come out as signals; the moves are the views' own.

#include "features/workspace/domain/models/task_workflow.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace tolvan {

class ListaDeMiTablero;
class MobileWorkspaceController;
class OrdenMiTablero;
class TableroDeslizable;
class _MiTableroConBoton;

class VistasDeMiTablero final : public QObject {
    Q_OBJECT

public:
    // Lives as long as the frame (its child); `orden` outlives both.
    VistasDeMiTablero(_MiTableroConBoton& marco, MobileWorkspaceController& controller, OrdenMiTablero& orden);

    ~VistasDeMiTablero() override;

    ListaDeMiTablero* lista() const;
    TableroDeslizable* deslizable() const;

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    // A state section's header or "Ver las N tareas": the state's own page.
    void alPaginaDeEstado(TaskWorkflow estado);

private:
    void seguirForma();
    void ponerPorEstado();

    _MiTableroConBoton& marco_;
    QPointer<MobileWorkspaceController> controller_;
    OrdenMiTablero& orden_;
    QPointer<ListaDeMiTablero> lista_;
    QPointer<TableroDeslizable> deslizable_;
    bool telefono_ = false;
};

}  // namespace tolvan
