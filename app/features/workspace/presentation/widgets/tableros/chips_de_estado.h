#pragma once

// The chips under a task: `MilestoneStateChip` (one state or label in its colour, a button
// that changes the state when it has an action) and `MilestoneStateChips` (the task's state
// chip, its label chip, and its question and importance badges; on a board by state, the
// task's location line instead of the chips).

#include "features/workspace/domain/models/ubicacion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <vector>

namespace tolvan {

class LineaDeEstados;

class MilestoneStateChip : public QAbstractButton {
    Q_OBJECT

public:
    // `conAccion`: the chip is a button (at least 44 high, "Estado: … Cambiar") that emits
    // clicked(); without it the chip is read only.
    MilestoneStateChip(MilestoneState estado, bool conAccion, bool compacta, QWidget* parent = nullptr);

    const MilestoneState& estado() const { return estado_; }
    bool conAccion() const { return conAccion_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MilestoneState estado_;
    bool conAccion_;
    bool compacta_;
};

class MilestoneStateChips : public QWidget {
    Q_OBJECT

public:
    struct Datos {
        TaskWorkflow workflow = TaskWorkflow::active;
        std::optional<QString> labelId;
        bool importante = false;
        std::vector<EtiquetaDelTablero> labels;  // empty: no label chip
        bool showQuestion = false;
        bool answered = false;
        bool showImportant = false;
        bool compact = false;
        bool conAccion = false;  // the state chip changes the state (onChange)
        // Where the task sits on a board by state: the location line shows instead of the
        // chips, and a tap on it changes the state.
        std::optional<UbicacionDeTarea> ubicacion;
    };

    explicit MilestoneStateChips(Datos datos, QWidget* parent = nullptr);

    MilestoneStateChip* chipDeEstado() const { return estado_; }
    LineaDeEstados* lineaDeEstados() const { return linea_; }
    MilestoneStateChip* chipDeColumna() const { return columna_; }
    QWidget* insigniaDePregunta() const { return pregunta_; }
    QWidget* insigniaDeImportante() const { return importante_; }

Q_SIGNALS:
    void onChange();

private:
    MilestoneStateChip* estado_ = nullptr;
    LineaDeEstados* linea_ = nullptr;
    MilestoneStateChip* columna_ = nullptr;
    QWidget* pregunta_ = nullptr;
    QWidget* importante_ = nullptr;
};

}  // namespace tolvan
