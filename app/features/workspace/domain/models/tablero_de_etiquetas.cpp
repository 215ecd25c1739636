/*
 * Works out the board's columns from labels and a saved order, and sorts tasks into them. Columns
 * are compared by their key() throughout, and boardColumnOf alone decides where a task goes, so
 * the one-column and whole-board listings agree. Both listings return positions in the task list
 * rather than copies, so these hold only as long as that list is unchanged.
 */
#include "features/workspace/domain/models/tablero_de_etiquetas.h"

#include "core/log.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/milestone.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvan {

// The order of the tests matters: a completed task stays completed even if its "workflowState"
// still says "pending".
TaskWorkflow workflowDeTarea(const Json& tarea) {
    if (esTexto(campo(tarea, "status"), "completed")) return TaskWorkflow::completed;
    if (esTexto(campo(tarea, "workflowState"), "pending")) return TaskWorkflow::pending;
    return TaskWorkflow::active;
}

TaskWorkflow milestoneWorkflow(const Milestone& tarea) {
    if (tarea.status == MilestoneStatus::completed) return TaskWorkflow::completed;
    if (tarea.workflowState && *tarea.workflowState == TaskWorkflow::pending) return TaskWorkflow::pending;
    return TaskWorkflow::active;
}

std::vector<MilestoneLabel> etiquetasDe(const Json* labels) {
    std::vector<MilestoneLabel> r;
    if (!labels || !labels->is_array()) return r;
    for (const Json& l : *labels) {
        if (!l.is_object()) continue;
        // Catching inside the loop limits the damage of an unreadable label to its own column; the
        // others are still read.
        try {
            r.push_back(MilestoneLabel::fromMap(l));
        } catch (const std::exception& e) {
            logLine("tablero", QStringLiteral("columna ilegible: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    return r;
}

std::vector<BoardColumn> columnasDelTablero(const std::vector<MilestoneLabel>& etiquetas,
                                            const std::optional<QStringList>& ordenGuardado) {
    std::vector<MilestoneLabel> ordenadas = etiquetas;
    // Stable, so labels with equal positions keep the order in which they were given.
    std::stable_sort(ordenadas.begin(), ordenadas.end(),
                     [](const MilestoneLabel& a, const MilestoneLabel& b) { return a.position < b.position; });
    std::vector<BoardColumn> porDefecto;
    for (TaskWorkflow w : TaskWorkflow::values()) porDefecto.push_back(BoardColumn::deEstado(w));
    for (const auto& l : ordenadas) porDefecto.push_back(BoardColumn::deEtiqueta(l.id));
    if (!ordenGuardado) return porDefecto;

    QSet<QString> existentes;
    for (const auto& c : porDefecto) existentes.insert(c.key());
    std::vector<BoardColumn> r;
    QSet<QString> puestas;
    for (const QString& clave : *ordenGuardado) {
        const auto c = BoardColumn::parse(clave);
        // Drops keys that do not parse, columns whose label is gone, and repeats.
        if (!c || !existentes.contains(c->key()) || puestas.contains(c->key())) continue;
        puestas.insert(c->key());
        r.push_back(*c);
    }
    const QString activa = BoardColumn::deEstado(TaskWorkflow::active).key();
    for (const auto& c : porDefecto) {
        if (puestas.contains(c.key())) continue;
        puestas.insert(c.key());
        const bool pendiente = c.workflow() && *c.workflow() == TaskWorkflow::pending;
        // Searched again on each pass because inserting into r invalidates its iterators. A saved
        // order of active and label L gives pending, active, L, completed; if active was not
        // saved, pending is simply appended when its turn comes.
        const auto enActiva = std::find_if(r.begin(), r.end(), [&](const BoardColumn& x) { return x.key() == activa; });
        if (pendiente && enActiva != r.end())
            r.insert(enActiva, c);
        else
            r.push_back(c);
    }
    return r;
}

BoardColumn boardColumnOf(const Json& tarea, const QSet<QString>& etiquetasExistentes) {
    const TaskWorkflow w = workflowDeTarea(tarea);
    // The label is looked at only for tasks that are not completed. One whose label no longer
    // exists falls through to its state's column instead of vanishing from the board.
    if (w != TaskWorkflow::completed)
        if (const auto label = soloTexto(campo(tarea, "labelId")); label && etiquetasExistentes.contains(*label))
            return BoardColumn::deEtiqueta(*label);
    return BoardColumn::deEstado(w);
}

// Smaller sorts first. The index differs for each task of a list, so no two of its tasks tie.
bool ClaveDeOrden::operator<(const ClaveDeOrden& o) const {
    if (importancia != o.importancia) return importancia < o.importancia;
    if (posicion != o.posicion) return posicion < o.posicion;
    return indice < o.indice;
}

ClaveDeOrden claveDeOrden(const Json& tarea, int indice) {
    ClaveDeOrden k;
    k.importancia = esTexto(campo(tarea, "status"), "critical") ? 0 : 1;
    k.posicion = kPosicionSinFijar;
    // A position that is not a number counts as none.
    if (const Json* p = campo(tarea, "position"); p && p->is_number()) {
        const double v = p->get<double>();
        // Clamping before the cast matters, since converting an out-of-range double to int64_t is
        // undefined. Truncation goes towards zero: 2.9 becomes 2 and -2.9 becomes -2. An infinite
        // or NaN value leaves kPosicionSinFijar in place.
        if (std::isfinite(v)) k.posicion = static_cast<int64_t>(std::trunc(std::clamp(v, -9e15, 9e15)));
    }
    k.indice = indice;
    return k;
}

namespace {

bool tareaCerradaEnElTablero(const Json& tarea) { return esTrue(campo(tarea, "closed")); }

// Builds each key once up front, so the JSON is not read again at every comparison, then writes
// the sorted indexes back in place.
void ordenarPorClaveDeOrden(std::vector<int>& indices, const Json& tareas) {
    std::vector<std::pair<ClaveDeOrden, int>> claves;
    claves.reserve(indices.size());
    for (int i : indices) claves.emplace_back(claveDeOrden(tareas[std::size_t(i)], i), i);
    std::sort(claves.begin(), claves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < claves.size(); ++k) indices[k] = claves[k].second;
}

}  // namespace

// Places every open task to fill one column; for several columns tareasPorColumna does it in a
// single pass.
std::vector<int> boardTasks(const Json& tareas, const BoardColumn& columna, const QSet<QString>& etiquetasExistentes) {
    std::vector<int> r;
    if (!tareas.is_array()) return r;
    const QString clave = columna.key();
    for (std::size_t i = 0; i < tareas.size(); ++i) {
        const Json& t = tareas[i];
        if (!t.is_object() || tareaCerradaEnElTablero(t)) continue;
        if (boardColumnOf(t, etiquetasExistentes).key() == clave) r.push_back(int(i));
    }
    ordenarPorClaveDeOrden(r, tareas);
    return r;
}

QHash<QString, std::vector<int>> tareasPorColumna(const Json& tareas, const std::vector<BoardColumn>& columnas,
                                                  const QSet<QString>& etiquetasExistentes) {
    QHash<QString, std::vector<int>> r;
    // Each column gets an entry even if no task lands in it, so a caller finds an empty list
    // rather than a missing key.
    for (const auto& c : columnas) r.insert(c.key(), {});
    if (!tareas.is_array()) return r;
    for (std::size_t i = 0; i < tareas.size(); ++i) {
        const Json& t = tareas[i];
        if (!t.is_object() || tareaCerradaEnElTablero(t)) continue;
        // Uses find because operator[] would create an entry for a column that is not on the
        // board.
        const auto it = r.find(boardColumnOf(t, etiquetasExistentes).key());
        if (it != r.end()) it->push_back(int(i));
    }
    for (auto it = r.begin(); it != r.end(); ++it) ordenarPorClaveDeOrden(*it, tareas);
    return r;
}

QSet<QString> idsDeEtiquetas(const std::vector<MilestoneLabel>& etiquetas) {
    QSet<QString> r;
    for (const auto& l : etiquetas) r.insert(l.id);
    return r;
}

}  // namespace tolvan
