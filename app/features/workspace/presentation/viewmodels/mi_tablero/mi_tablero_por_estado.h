#pragma once

// What the views of My board kept by state read of a snapshot: where every task stands
// (the column of its current state it was placed in, else that state's entry column),
// worked out in one pass over the tasks per build so that columns and cards only look it
// up; and the note of a card whose task stands in another column on its group's board.

#include "features/workspace/domain/models/columna_de_tarea.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

struct FotoDeSecciones;

// The columns' tasks of one build. `tareasDe` lists a column's task ids in the order of the
// user's tasks; a column that holds none (or that is not on the board) gives an empty list.
struct ColumnasDeMiTableroPorEstado {
    QHash<QString, QStringList> porColumna;
    QHash<QString, QString> columnaDe;  // task id → column id
    QHash<QString, int> indice;         // task id → its place among the snapshot's tasks

    const QStringList& tareasDe(const QString& columnaId) const;
    std::optional<QString> columnaDeTarea(const QString& taskId) const;
    bool tiene(const QString& taskId) const { return indice.contains(taskId); }
};

// The same placement as the controller's `columnaEnMiTablero` and `tareasEnColumna`, for
// every task of the snapshot at once; empty without a board kept by state.
ColumnasDeMiTableroPorEstado columnasDeMiTableroPorEstado(const FotoDeSecciones& foto);

// The snapshot the board-of-states editor shows for My board: every column of every state
// in the board's order with its tasks' ids, and one card per task. A card shown before (in
// `antes`, built from the sections snapshot `seccionesAntes`) is kept, the same shared card,
// when its task is the same record and the people are the same, or when its data made again
// comes out the same; so a build makes only the cards of changed tasks, and the editor lays
// out and paints again only those.
FotoDelTablero fotoDelTableroDeMiTablero(const FotoDeSecciones& foto, const ColumnasDeMiTableroPorEstado& columnas,
                                         const FotoDelTablero* antes = nullptr,
                                         const FotoDeSecciones* seccionesAntes = nullptr);
// What changed between two such snapshots: the columns (their set, order, names), the
// columns whose cards changed, and the cards rebuilt.
CambioDelTablero cambioDelTablero(const FotoDelTablero& antes, const FotoDelTablero& ahora);

// `_columnaDelEquipoQueDifiere`: the task's column on its group's board, worth noting when
// that board's name is known, the task is not personal, and it has no column on My board or
// one whose name differs (as column names are compared).
std::optional<ColumnaDeTarea> _columnaDelEquipoQueDifiere(const MobileTask& task,
                                                          const std::optional<ColumnaDeEstado>& mia);
// "En <board>: <column>".
QString textoDeNotaDelEquipo(const ColumnaDeTarea& columna);
// "Pasa a <state> para todos" under a column of another state than the task's; none in its
// own state.
std::optional<QString> textoDePasaA(TaskWorkflow estadoDeLaTarea, TaskWorkflow estadoDeLaColumna);

}  // namespace tolvan
