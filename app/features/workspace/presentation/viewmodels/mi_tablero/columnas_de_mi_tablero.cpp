/*
 * Builds the board's columns from a snapshot, shares the tasks out among them and computes new
 * orders, all without changing the snapshot. A task goes to the own column its placement names
 * when the snapshot holds that column, and otherwise to the column of its workflow state. The
 * per-column filters and the one-pass grouping both apply this rule and have to keep agreeing.
 * Grouping, display order and single-step moves identify a column by its key, so a change to the
 * key's form reaches all of them.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"

#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tolvan {

ColumnaDeMiTablero ColumnaDeMiTablero::deEstado(TaskWorkflow estado) { return {estado, std::nullopt}; }

ColumnaDeMiTablero ColumnaDeMiTablero::dePropia(ColumnaPropia columna) { return {std::nullopt, std::move(columna)}; }

// An own column takes precedence over a state, and a value with neither set is keyed as pending.
// The own prefix comes from OrdenMiTablero and is not spelled out a second time here.
QString ColumnaDeMiTablero::clave() const {
    if (propia) return QString::fromLatin1(OrdenMiTablero::kPrefijoPropia) + propia->id;
    return QStringLiteral("estado-") + estado.value_or(TaskWorkflow::pending).name();
}

QString ColumnaDeMiTablero::nombre() const {
    return propia ? propia->nombre : estado.value_or(TaskWorkflow::pending).etiqueta();
}

std::vector<MobileTask> ColumnaDeMiTablero::tareas(const FotoDeSecciones& foto) const {
    return propia ? tareasDeColumna(foto, propia->id) : tareasDeEstado(foto, estado.value_or(TaskWorkflow::pending));
}

std::optional<ColumnaPropia> columnaDe(const FotoDeSecciones& foto, const QString& taskId) {
    const auto it = foto.ubicaciones.find(taskId);
    // A snapshot without a personal board has no column list, so a leftover placement counts for
    // nothing.
    if (it == foto.ubicaciones.end() || !foto.columnas) return std::nullopt;
    for (const ColumnaPropia& c : *foto.columnas)
        if (c.id == it->second) return c;
    // The placement names a column that is not in the snapshot, so the task counts as unplaced and
    // shows under its state.
    return std::nullopt;
}

namespace {

// The own column a task is placed in, by id (none when the placement names no present one).
const QString* idDeColumnaDe(const FotoDeSecciones& foto, const QString& taskId) {
    if (!foto.columnas) return nullptr;
    const auto it = foto.ubicaciones.find(taskId);
    if (it == foto.ubicaciones.end()) return nullptr;
    const bool existe = std::any_of(foto.columnas->begin(), foto.columnas->end(),
                                    [&](const ColumnaPropia& c) { return c.id == it->second; });
    // The pointer aims at the id inside `foto.ubicaciones`, so it holds only while the snapshot
    // lives and that map keeps the entry.
    return existe ? &it->second : nullptr;
}

}  // namespace

// Each matching task costs a lookup of its placement and a scan of the own columns; to fill every
// column at once, tareasPorColumna does the work in one pass.
std::vector<MobileTask> tareasDeEstado(const FotoDeSecciones& foto, TaskWorkflow estado) {
    std::vector<MobileTask> out;
    for (const MobileTask& t : foto.tasks)
        if (t.workflowState == estado && !idDeColumnaDe(foto, t.id)) out.push_back(t);
    return out;
}

std::vector<MobileTask> tareasDeColumna(const FotoDeSecciones& foto, const QString& columnaId) {
    std::vector<MobileTask> out;
    for (const MobileTask& t : foto.tasks) {
        const QString* c = idDeColumnaDe(foto, t.id);
        if (c && *c == columnaId) out.push_back(t);
    }
    return out;
}

// Creates an empty list for each column, pushes each task into exactly one of them, then drops the
// lists that stayed empty.
std::map<QString, std::vector<const MobileTask*>> tareasPorColumna(const FotoDeSecciones& foto) {
    // Each column's list is looked up once, not once per task (the board has thousands).
    std::map<QString, std::vector<const MobileTask*>> out;
    // Holds one slot per state, so each state's index() must lie between 0 and 2. The stored
    // pointers survive the insertion of further columns because std::map does not move its
    // elements; a container that relocates them would leave these pointers dangling.
    std::array<std::vector<const MobileTask*>*, 3> deEstado{};
    for (TaskWorkflow e : TaskWorkflow::values())
        deEstado[std::size_t(e.index())] = &out[ColumnaDeMiTablero::deEstado(e).clave()];
    std::map<QString, std::vector<const MobileTask*>*> dePropia;
    if (foto.columnas)
        for (const ColumnaPropia& c : *foto.columnas)
            dePropia.emplace(c.id, &out[ColumnaDeMiTablero::dePropia(c).clave()]);
    for (const MobileTask& t : foto.tasks) {
        // The state's list is the default, replaced below only when the placement names a present
        // own column. The result must match what idDeColumnaDe decides for the same task.
        std::vector<const MobileTask*>* lista = deEstado[std::size_t(t.workflowState.index())];
        if (const auto u = foto.ubicaciones.find(t.id); u != foto.ubicaciones.end())
            if (const auto p = dePropia.find(u->second); p != dePropia.end()) lista = p->second;
        lista->push_back(&t);
    }
    // Has to come after the loop, since erasing a list earlier would leave its pointer in
    // `deEstado` or `dePropia` dangling.
    std::erase_if(out, [](const auto& par) { return par.second.empty(); });
    return out;
}

std::vector<MobileTask> copiasDe(const std::vector<const MobileTask*>& tareas) {
    std::vector<MobileTask> out;
    out.reserve(tareas.size());
    for (const MobileTask* t : tareas) out.push_back(*t);
    return out;
}

std::vector<ColumnaDeMiTablero> columnasNaturales(const FotoDeSecciones& foto) {
    std::vector<ColumnaDeMiTablero> out;
    for (TaskWorkflow e : TaskWorkflow::values()) out.push_back(ColumnaDeMiTablero::deEstado(e));
    if (foto.columnas)
        for (const ColumnaPropia& c : *foto.columnas) out.push_back(ColumnaDeMiTablero::dePropia(c));
    return out;
}

std::vector<ColumnaDeMiTablero> _columnasDeMiTablero(const FotoDeSecciones& foto, const OrdenMiTablero& orden) {
    return orden.aplicar(columnasNaturales(foto), [](const ColumnaDeMiTablero& c) { return c.clave(); });
}

// A negative count is treated as 0. With none yet the index is 1, giving "#45ACF7"; with five it
// is 6 % 6 = 0, giving "#53F745", and from there the palette repeats.
QString colorDeNuevaColumna(int propias) {
    const int n = int(kPaletaDeColumnas.size());
    return QString::fromLatin1(kPaletaDeColumnas[std::size_t(((std::max(0, propias) + 1) % n))]);
}

std::vector<EntradaDeColumnaPropia> entradasDeColumnaPropia(int posicion, int cantidad, bool vertical) {
    using A = AccionDeColumnaPropia;
    std::vector<EntradaDeColumnaPropia> out{{A::renombrar, QStringLiteral("renombrar"), QStringLiteral("Renombrar")},
                                            {A::color, QStringLiteral("color"), QStringLiteral("Cambiar color")}};
    // The first place gets no "antes" and the last no "despues": of 4 columns, position 0 offers
    // only "despues", position 3 only "antes", and a lone column neither.
    if (posicion >= 1)
        out.push_back({A::antes, QStringLiteral("antes"),
                       vertical ? QStringLiteral("Subir") : QStringLiteral("Mover a la izquierda")});
    if (posicion < cantidad - 1)
        out.push_back({A::despues, QStringLiteral("despues"),
                       vertical ? QStringLiteral("Bajar") : QStringLiteral("Mover a la derecha")});
    out.push_back({A::ordenar, QStringLiteral("ordenar"), QString::fromUtf8("Ordenar columnas…")});
    out.push_back({A::borrar, QStringLiteral("borrar"), QStringLiteral("Eliminar"), true});
    return out;
}

// Works on its own copy of the list, so a refused move leaves the caller's columns as they were.
std::optional<std::vector<ColumnaDeMiTablero>> columnasMovidas(std::vector<ColumnaDeMiTablero> columnas,
                                                               const QString& clave, int paso) {
    const auto it =
        std::find_if(columnas.begin(), columnas.end(), [&](const ColumnaDeMiTablero& c) { return c.clave() == clave; });
    if (it == columnas.end()) return std::nullopt;
    const int i = int(it - columnas.begin());
    const int destino = i + paso;
    if (destino < 0 || destino >= int(columnas.size())) return std::nullopt;
    ColumnaDeMiTablero movida = std::move(columnas[std::size_t(i)]);
    columnas.erase(columnas.begin() + i);
    // `destino` is the final index, counted after the removal, so it needs no correction: moving A
    // by 1 in A B C erases it to B C and inserts at 1, giving B A C.
    columnas.insert(columnas.begin() + destino, std::move(movida));
    return columnas;
}

std::vector<ColumnaDeMiTablero> columnasReordenadas(std::vector<ColumnaDeMiTablero> columnas, int viejo, int nuevo) {
    const int n = int(columnas.size());
    // `nuevo` may equal the size, which means a drop after the last row; other values out of range
    // return the order unchanged.
    if (viejo < 0 || viejo >= n || nuevo < 0 || nuevo > n) return columnas;
    ColumnaDeMiTablero movida = std::move(columnas[std::size_t(viejo)]);
    columnas.erase(columnas.begin() + viejo);
    // Taking out a row above the drop place shifts that place up by one. In A B C, a drop of row 0
    // at 3 inserts at 2 and gives B C A, while a drop at 1 inserts at 0 and changes nothing.
    // Moving a row upwards needs no shift.
    const int lugar = viejo < nuevo ? nuevo - 1 : nuevo;
    columnas.insert(columnas.begin() + lugar, std::move(movida));
    return columnas;
}

QStringList clavesDe(const std::vector<ColumnaDeMiTablero>& columnas) {
    QStringList out;
    for (const ColumnaDeMiTablero& c : columnas) out << c.clave();
    return out;
}

// State columns have no id and are skipped, so this list can be shorter than the one from
// clavesDe.
QStringList idsPropiosDe(const std::vector<ColumnaDeMiTablero>& columnas) {
    QStringList out;
    for (const ColumnaDeMiTablero& c : columnas)
        if (c.propia) out << c.propia->id;
    return out;
}

}  // namespace tolvan
