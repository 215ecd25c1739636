#pragma once

// The desktop My board, classic model (the design's `_DesktopTaskBoard._tableroDeSiempre`):
// the three state columns and the user's own columns side by side in the board scroller,
// sharing the width down to a minimum (240, or 160 in panoramic mode) and scrolling
// sideways beyond it. A task card is dragged from one column to another; a column that
// would take it lights its border while the card is over it (`_ColumnaResaltable`). A state
// column refuses a task already in that state and in no own column; an own column refuses a
// task already placed in it. Drops run the moves with notice; taps come out as `alAbrir`.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class ControlDeArrastre;
class MobileWorkspaceController;
class OrdenMiTablero;
class TableroDesplazable;

class ColumnaResaltable;

class TableroDeEscritorio final : public QWidget {
    Q_OBJECT

public:
    struct Opciones {
        double margen = 24;  // 12 in panoramic mode
        bool panoramico = false;
    };

    TableroDeEscritorio(MobileWorkspaceController& controller, Opciones opciones, QWidget* parent = nullptr);
    ~TableroDeEscritorio() override;

    void reconstruir();
    const std::vector<ColumnaResaltable*>& columnas() const { return columnas_; }
    ColumnaResaltable* columna(const QString& clave) const;
    ControlDeArrastre& arrastre() const { return *arrastre_; }
    TableroDesplazable* desplazable() const { return desplazable_; }
    double anchoDeColumna() const { return anchoDeColumna_; }

    // Whether the column takes the task (the refusal rules above).
    static bool acepta(const ColumnaDeMiTablero& columna, const MobileTask& task, const FotoDeSecciones& foto);
    // The same for a task of the snapshot, by id (false when it is not there).
    bool aceptaTarea(const ColumnaDeMiTablero& columna, const QString& taskId) const;
    // A drop of the task on the column, as the pointer makes it.
    void soltarEn(const ColumnaDeMiTablero& columna, const QString& taskId);

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    void alNuevaTarea(TaskWorkflow estado);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a column shows: its key, name and colour, and each task's row as the controller
    // says of it (the task's record is shared while it does not change).
    struct FirmaDeColumna {
        struct Tarea {
            QString id;
            const void* registro = nullptr;
            QString estado;
            bool puedeMover = false;
            bool ocupada = false;
            bool operator==(const Tarea&) const = default;
        };
        QString clave;
        QString nombre;
        QString color;
        std::vector<Tarea> tareas;
        bool operator==(const FirmaDeColumna&) const = default;
    };
    FirmaDeColumna firmaDe(const ColumnaDeMiTablero& columna, QColor color,
                           const std::vector<const MobileTask*>& tareas) const;
    ColumnaResaltable* renovarColumna(const ColumnaDeMiTablero& columna, const FirmaDeColumna& firma,
                                      const std::vector<const MobileTask*>& tareas,
                                      const std::shared_ptr<const FotoDeSecciones>& foto);
    ColumnaResaltable* hacerColumna(const ColumnaDeMiTablero& columna, QColor color, std::vector<MobileTask> tareas,
                                    const std::shared_ptr<const FotoDeSecciones>& foto);
    void colocarColumnas();
    std::optional<MobileTask> tareaActual(const QString& id) const;

    QPointer<MobileWorkspaceController> controller_;
    Opciones opciones_;
    ControlDeArrastre* arrastre_;
    QWidget* fila_;
    TableroDesplazable* desplazable_ = nullptr;
    std::vector<ColumnaResaltable*> columnas_;
    std::vector<FirmaDeColumna> firmas_;  // of columnas_, one each
    QString firmaComun_;
    double anchoDeColumna_ = 240;
    bool pendiente_ = false;
};

}  // namespace tolvan
