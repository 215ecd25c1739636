#pragma once

// The pieces of a "Mover a…" sheet over a board of states: a state's heading ("PENDIENTE"
// with its icon, in the state's colour made legible) and the row of one column to move to
// (a dot in its state's colour, its name, an optional second line, and at the end a tick on
// the task's own column, which cannot be chosen, or the entry icon).

#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QPushButton>
#include <QString>

#include <optional>

namespace tolvan {

// Keyed `clave`.
QWidget* encabezadoDeEstadoDestino(QWidget* parent, TaskWorkflow estado, const QString& clave);

class FilaDeDestinoDeColumna : public QPushButton {
public:
    struct Datos {
        QString clave;
        std::optional<QString> bajada;  // the second line
        bool iconoDeEntrada = false;
        bool actual = false;
    };

    FilaDeDestinoDeColumna(const ColumnaDeEstado& columna, Datos datos, QWidget* parent);
    const std::optional<QString>& bajada() const { return datos_.bajada; }
    bool actual() const { return datos_.actual; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TaskWorkflow estado_;
    Datos datos_;
};

}  // namespace tolvan
