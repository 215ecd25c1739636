/*
 * Turns a board move into a small map of changed fields, applies or reverts that map on a task,
 * and works out which column shows which task. camposDeMovimiento produces the map,
 * conEntradaSiCambiaDeEstado may add the entry column, and conCamposDeTablero applies the result
 * to a copy. That same applied map is what revertirCamposDeTablero needs for an undo, while
 * envioConColumnasPorEstado trims the map for sending. The column readers all place tasks through
 * columnaDeTarea, so a single rule decides where a task sits.
 */
#include "features/workspace/presentation/controllers/tareas/reglas_del_tablero.h"
#include "features/workspace/presentation/controllers/tareas/indices_por_columna.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tolvan {

namespace {

std::optional<QString> textoEn(const Json& map, const char* key) {
    const Json* v = campo(map, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

Json textoOnulo(const std::optional<QString>& texto) { return texto ? Json(texto->toStdString()) : Json(); }

// Far above the list indexes used as positions, so an unplaced task sorts after the placed ones,
// and unplaced tasks keep list order among themselves.
constexpr double kSinPosicion = 1073741824.0;

double posicionDe(const Json& tarea) {
    const Json* p = campo(tarea, "position");
    if (!p || !p->is_number()) return kSinPosicion;
    // Fractions are cut off, so 2.2 and 2.7 both count as 2 and list order decides between them.
    return std::trunc(p->get<double>());
}

}  // namespace

Json camposDeMovimiento(const Json& tarea, const PedidoDeMovimiento& pedido) {
    const TaskWorkflow actual = WorkspaceController::workflowOfMilestone(tarea);
    const std::optional<QString> etiquetaActual = textoEn(tarea, "labelId");
    TaskWorkflow destino = pedido.workflow.value_or(actual);
    // A completed task dropped on a label column is reopened there.
    if (!pedido.workflow && pedido.labelId && actual == TaskWorkflow::completed) destino = TaskWorkflow::active;
    // True when the move enters or leaves the completed state, in either direction. A completed
    // task dropped on label "b" without a workflow gets an active destination, so this is true and
    // both the state and the label change.
    const bool cruzaRealizada =
        destino != actual && (destino == TaskWorkflow::completed || actual == TaskWorkflow::completed);
    std::optional<QString> etiqueta = pedido.labelId;
    // A requested label wins over clearLabel. Without one, crossing the completed state drops the
    // label, while other state changes keep it.
    if (!pedido.labelId) etiqueta = pedido.clearLabel || cruzaRealizada ? std::nullopt : etiquetaActual;

    Json campos = Json::object();
    if (destino != actual) campos["workflowState"] = destino.name().toStdString();
    if (etiqueta != etiquetaActual) campos["labelId"] = textoOnulo(etiqueta);
    // Urgency is ignored for a completed destination, because a `status` in the map would override
    // the "completed" that conCamposDeTablero sets.
    if (pedido.critical && destino != TaskWorkflow::completed) {
        const std::string estado = *pedido.critical ? "critical" : "active";
        const Json* st = campo(tarea, "status");
        // A task without a status counts as different, so asking for not critical writes "active"
        // there.
        if (!st || *st != estado) campos["status"] = estado;
    }
    return campos;
}

Json conCamposDeTablero(const Json& tarea, const Json& campos) {
    Json nueva = tarea;
    if (const Json* l = campo(campos, "labelId")) nueva["labelId"] = *l;
    if (const Json* w = campo(campos, "workflowState")) {
        nueva["workflowState"] = *w;
        const Json* st = campo(tarea, "status");
        if (*w == "completed")
            nueva["status"] = "completed";
        else
            nueva["status"] = st && *st == "critical" ? "critical" : "active";
    }
    if (const Json* st = campo(campos, "status")) nueva["status"] = *st;
    return nueva;
}

void revertirCamposDeTablero(Json& tarea, const Json& anterior, const Json& campos) {
    if (!tarea.is_object() || !campos.is_object()) return;
    std::vector<std::string> claves;
    for (auto it = campos.begin(); it != campos.end(); ++it) claves.push_back(it.key());
    // conCamposDeTablero changes `status` along with the state even when the map does not list it,
    // so the undo has to cover that key too.
    if (campos.contains("workflowState") && !campos.contains("status")) claves.push_back("status");
    for (const auto& k : claves) {
        const Json* viejo = campo(anterior, k);
        if (viejo)
            tarea[k] = *viejo;
        else
            tarea.erase(k);
    }
}

Json conEntradaSiCambiaDeEstado(const TableroPorEstado& tablero, const Json& campos) {
    const Json* w = campo(campos, "workflowState");
    if (!w || !w->is_string()) return campos;
    const Json* l = campo(campos, "labelId");
    // A label with a value is a column already chosen and stays. A null one, as left by completing
    // a labelled task, is replaced by the entry column.
    if (l && !l->is_null()) return campos;
    const TaskWorkflow estado = TaskWorkflow::parse(QString::fromStdString(w->get<std::string>()));
    const ColumnaDeEstado& entrada = tablero.entrada(estado);
    Json con = campos;
    con["labelId"] = entrada.base ? Json() : Json(entrada.id.toStdString());
    return con;
}

Json envioConColumnasPorEstado(const Json& campos) {
    const Json* l = campo(campos, "labelId");
    // The null is dropped only next to a state change. On its own it is the request to clear the
    // label and must be sent.
    if (!campo(campos, "workflowState") || !l || !l->is_null()) return campos;
    Json envio = campos;
    envio.erase("labelId");
    return envio;
}

TableroPorEstado tableroDeChat(const Json& chat) {
    // Only the maps among the labels count, and an order key that is not a text is read as
    // its JSON text, so that one odd entry does not cost the whole board.
    Json labels = Json::array();
    if (const Json* l = campo(chat, "labels"); l && l->is_array())
        for (const auto& m : *l)
            if (m.is_object()) labels.push_back(m);
    // Stays null when the chat holds no order list, which differs from the empty array of an empty
    // order.
    Json orden;
    if (const Json* o = campo(chat, "boardColumnOrder"); o && o->is_array()) {
        orden = Json::array();
        // A number 3 becomes the key "3", the same reading that TableroDelGrupo::ordenDeColumnas
        // gives.
        for (const auto& k : *o) orden.push_back(k.is_string() ? k : Json(k.dump()));
    }
    try {
        return TableroPorEstado::deGrupo(labels, orden);
    } catch (const std::exception& e) {
        logLine("tablero", QStringLiteral("tablero del chat ilegible: %1").arg(QString::fromUtf8(e.what())));
        return TableroPorEstado();
    }
}

ColumnaDeEstado columnaDeTarea(const Json& tarea, const TableroPorEstado& tablero) {
    const TaskWorkflow estado = WorkspaceController::workflowOfMilestone(tarea);
    const ColumnaDeEstado* c = tablero.columna(textoEn(tarea, "labelId"));
    // A label that names no column, or a column of another state, falls back to the base column,
    // so a task with a stale label still shows up.
    if (!c || c->base || c->estado != estado) return tablero.base(estado);
    return *c;
}

namespace {

// A task's place in its column's order: critical first, then by position, then list order.
struct FilaDeColumna {
    bool critica;
    double posicion;
    size_t orden;
};

std::optional<FilaDeColumna> filaAbierta(const Json& t, size_t i) {
    if (!t.is_object() || esVerdadero(t, "closed")) return std::nullopt;
    const Json* st = campo(t, "status");
    // The index leads back to the task after sorting, so rows stay small and no task is copied
    // here.
    return FilaDeColumna{st && *st == "critical", posicionDe(t), i};
}

void ordenarFilas(std::vector<FilaDeColumna>& filas) {
    // List indexes are unique, so no two rows tie and the unstable std::sort still gives one fixed
    // result. A critical row at position 5 comes before plain rows at 0, and two plain rows at 0
    // keep their list order.
    std::sort(filas.begin(), filas.end(), [](const FilaDeColumna& a, const FilaDeColumna& b) {
        if (a.critica != b.critica) return a.critica;
        if (a.posicion != b.posicion) return a.posicion < b.posicion;
        return a.orden < b.orden;
    });
}

}  // namespace

JsonList tareasDeColumna(const Json& tareas, const ColumnaDeEstado& columna, const TableroPorEstado& tablero) {
    std::vector<FilaDeColumna> filas;
    if (tareas.is_array())
        for (size_t i = 0; i < tareas.size(); ++i)
            if (const auto f = filaAbierta(tareas[i], i); f && columnaDeTarea(tareas[i], tablero).id == columna.id)
                filas.push_back(*f);
    ordenarFilas(filas);
    JsonList r;
    r.reserve(filas.size());
    for (const auto& f : filas) r.push_back(tareas[f.orden]);
    return r;
}

// Groups in one pass what tareasDeColumna would find column by column, with the same filter and
// order. The values are indexes into `tareas` as passed, so they stop being valid once that array
// changes. A column without open tasks has no key in the result.
QHash<QString, std::vector<std::size_t>> indicesPorColumnaDeEstado(const Json& tareas,
                                                                   const TableroPorEstado& tablero) {
    QHash<QString, std::vector<FilaDeColumna>> porColumna;
    if (tareas.is_array())
        for (size_t i = 0; i < tareas.size(); ++i)
            if (const auto f = filaAbierta(tareas[i], i))
                porColumna[columnaDeTarea(tareas[i], tablero).id].push_back(*f);
    QHash<QString, std::vector<std::size_t>> r;
    r.reserve(porColumna.size());
    for (auto it = porColumna.begin(); it != porColumna.end(); ++it) {
        ordenarFilas(it.value());
        std::vector<std::size_t>& indices = r[it.key()];
        indices.reserve(it.value().size());
        for (const auto& f : it.value()) indices.push_back(f.orden);
    }
    return r;
}

const ColumnaDeEstado* columnaDelMismoNombre(const TableroPorEstado& tablero, const QString& nombre,
                                             const std::optional<QString>& salvo) {
    for (const ColumnaDeEstado& c : tablero.todas())
        if ((!salvo || c.id != *salvo) && mismoNombre(c.nombre, nombre)) return &c;
    return nullptr;
}

}  // namespace tolvan
