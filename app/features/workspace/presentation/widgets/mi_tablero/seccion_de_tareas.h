#pragma once

// One state section of the classic My board (the design's `_TaskSection`): a surface with
// the state's coloured header and count, the line of an empty state, the task rows (the
// first three when compact, with "Ver las N tareas" when there are more) and, when asked
// for, "Nueva tarea". The rows' moves and taps come out as the section's signals.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class ControlDeArrastre;
class EncabezadoDeColumna;
class FilasDeTareas;
class MobileWorkspaceController;

// What an empty section says (`none` shortens the texts that ask the user to move a task).
QString textoDeSeccionVacia(TaskWorkflow estado, TaskGesture gesto);

class TaskSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFilasCompactas = 3;

    struct Opciones {
        bool compacta = false;
        bool conPaginaDeEstado = false;  // tapping the header opens the state's page
        bool conNuevaTarea = false;
        TaskGesture gesto = TaskGesture::none;
    };

    // `controller` (may be null: read-only rows) says which tasks the user may move and
    // which are busy.
    TaskSection(TaskWorkflow estado, std::vector<MobileTask> tareas, std::shared_ptr<const FotoDeSecciones> foto,
                const MobileWorkspaceController* controller, Opciones opciones, QWidget* parent = nullptr,
                ControlDeArrastre* arrastre = nullptr);

    TaskWorkflow estado() const { return estado_; }
    EncabezadoDeColumna* encabezado() const { return encabezado_; }
    // The rows made now (only those near the view in a long section).
    const std::vector<TaskRow*>& filas() const;
    FilasDeTareas* filasDeTareas() const { return filas_; }
    QPushButton* verTodas() const { return verTodas_; }
    QPushButton* nuevaTarea() const { return nueva_; }
    QLabel* vacio() const { return vacio_; }

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    void alPaginaDeEstado(TaskWorkflow estado);
    void alNuevaTarea(TaskWorkflow estado);
    void moverConAviso(const QString& taskId, TaskWorkflow estado);
    void moverAEstadoConAviso(const QString& taskId, TaskWorkflow estado);
    void ubicarConAviso(const QString& taskId, const QString& columnaId);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    TaskWorkflow estado_;
    Opciones opciones_;
    EncabezadoDeColumna* encabezado_;
    FilasDeTareas* filas_ = nullptr;
    QLabel* vacio_ = nullptr;
    QPushButton* verTodas_ = nullptr;
    QPushButton* nueva_ = nullptr;
    bool presionado_ = false;
};

}  // namespace tolvan
