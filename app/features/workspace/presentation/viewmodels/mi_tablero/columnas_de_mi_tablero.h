#pragma once

// The columns of the classic My board as every view of it shows them: the three state
// columns and the user's own columns, in display order (`_columnasDeMiTablero`), each with
// its key, name and tasks; the own columns' palette; the entries of an own column's menu;
// and the reorderings the menu and the ordering sheet make.

#include "features/workspace/domain/models/mi_tablero.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace tolvan {

class OrdenMiTablero;

// One column of the classic My board (the design's `_ColumnaDelTablero`; a leading
// underscore before a capital is reserved in C++, and the group board's view-model already
// has a `ColumnaDelTablero`): a state column or an own column.
struct ColumnaDeMiTablero {
    std::optional<TaskWorkflow> estado;
    std::optional<ColumnaPropia> propia;

    static ColumnaDeMiTablero deEstado(TaskWorkflow estado);
    static ColumnaDeMiTablero dePropia(ColumnaPropia columna);

    bool esPropia() const { return propia.has_value(); }
    // "estado-" and the state's member name, or "propia-" and the own column's id.
    QString clave() const;
    // The state's label or the own column's name.
    QString nombre() const;
    // The user's tasks in it, in the order of the snapshot's tasks: for a state those not
    // placed in an own column, for an own column those placed in it.
    std::vector<MobileTask> tareas(const FotoDeSecciones& foto) const;
};

// The own column a task sits in (none when its placement names no present column).
std::optional<ColumnaPropia> columnaDe(const FotoDeSecciones& foto, const QString& taskId);
std::vector<MobileTask> tareasDeEstado(const FotoDeSecciones& foto, TaskWorkflow estado);
std::vector<MobileTask> tareasDeColumna(const FotoDeSecciones& foto, const QString& columnaId);
// Every column's tasks at once (one pass over the snapshot), by the column's `clave`, each
// as `ColumnaDeMiTablero::tareas` gives them but as pointers into `foto.tasks` (valid while
// the snapshot lives); a column without tasks is absent.
std::map<QString, std::vector<const MobileTask*>> tareasPorColumna(const FotoDeSecciones& foto);
// Copies of the tasks pointed at, in order.
std::vector<MobileTask> copiasDe(const std::vector<const MobileTask*>& tareas);

// The columns in natural order (pending, active, completed, then the own columns in the
// server's order; none without a personal board).
std::vector<ColumnaDeMiTablero> columnasNaturales(const FotoDeSecciones& foto);
// `_columnasDeMiTablero`: those columns in display order, by `orden`'s saved order.
std::vector<ColumnaDeMiTablero> _columnasDeMiTablero(const FotoDeSecciones& foto, const OrdenMiTablero& orden);

// The own columns' palette, in this order.
inline constexpr std::array<const char*, 6> kPaletaDeColumnas{"#53F745", "#45ACF7", "#F79045",
                                                              "#EA45F7", "#FDF52A", "#F74553"};
// The colour of the next own column when there are `propias` already: the palette entry
// at (propias + 1) mod 6.
QString colorDeNuevaColumna(int propias);

// The entries of an own column's menu, in this order.
enum class AccionDeColumnaPropia { renombrar, color, antes, despues, ordenar, borrar };
struct EntradaDeColumnaPropia {
    AccionDeColumnaPropia accion;
    QString valor;  // "renombrar", "color", "antes", "despues", "ordenar", "borrar"
    QString etiqueta;
    bool peligrosa = false;  // drawn in the danger colour
    bool operator==(const EntradaDeColumnaPropia&) const = default;
};
// For the column at `posicion` of `cantidad` columns (state columns count); `vertical`:
// the columns stand one under another ("Subir"/"Bajar"), else side by side.
std::vector<EntradaDeColumnaPropia> entradasDeColumnaPropia(int posicion, int cantidad, bool vertical);

// One-step move (`_moverColumnaDeMiTablero`): the columns with the one keyed `clave` moved
// by `paso` places; none when it is not there or would leave the list.
std::optional<std::vector<ColumnaDeMiTablero>> columnasMovidas(std::vector<ColumnaDeMiTablero> columnas,
                                                               const QString& clave, int paso);
// A drop in the ordering sheet: the row at `viejo` dropped at `nuevo`, a place counted
// before the row is taken out (so dragging the first of three rows to the end gives 3).
std::vector<ColumnaDeMiTablero> columnasReordenadas(std::vector<ColumnaDeMiTablero> columnas, int viejo, int nuevo);

// What a new order saves: every column's key, and the own columns' ids in that order.
QStringList clavesDe(const std::vector<ColumnaDeMiTablero>& columnas);
QStringList idsPropiosDe(const std::vector<ColumnaDeMiTablero>& columnas);

}  // namespace tolvan
