#pragma once

// The section of one own column of My board (the design's `_SeccionColumnaPropia`): a
// surface with the column's coloured header, its count and its options button, the line of
// an empty column, and its task rows, each with the task's state chip (a task placed in an
// own column keeps its state).

#include "features/workspace/domain/models/mi_tablero.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace tolvan {

class ControlDeArrastre;
class EncabezadoDeColumna;
class FilasDeTareas;
class MobileWorkspaceController;

class SeccionColumnaPropia final : public QWidget {
    Q_OBJECT

public:
    // `tareas`: the column's tasks (`tareasDeColumna`).
    SeccionColumnaPropia(ColumnaPropia columna, std::vector<MobileTask> tareas,
                         std::shared_ptr<const FotoDeSecciones> foto, const MobileWorkspaceController* controller,
                         TaskGesture gesto, QWidget* parent = nullptr, ControlDeArrastre* arrastre = nullptr);

    const ColumnaPropia& columna() const { return columna_; }
    EncabezadoDeColumna* encabezado() const { return encabezado_; }
    // The rows made now (only those near the view in a long column).
    const std::vector<TaskRow*>& filas() const;
    FilasDeTareas* filasDeTareas() const { return filas_; }
    QLabel* vacio() const { return vacio_; }

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    // The options button was pressed (`ancla`: the button).
    void menuPedido(const QString& columnaId, QWidget* ancla);
    void moverConAviso(const QString& taskId, TaskWorkflow estado);
    void moverAEstadoConAviso(const QString& taskId, TaskWorkflow estado);
    void ubicarConAviso(const QString& taskId, const QString& columnaId);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColumnaPropia columna_;
    EncabezadoDeColumna* encabezado_;
    FilasDeTareas* filas_ = nullptr;
    QLabel* vacio_ = nullptr;
};

}  // namespace tolvan
