/*
 * Works out what an edit of a task changes, so that only the differences are sent.
 * milestoneFieldOps compares the plain fields and checklistOps the subtasks, which travel as
 * separate operations. clavesCambiadas and conClavesDe work as a pair: the first lists the keys an
 * edit touched, the second puts just those keys back from another copy. boardPatchFields derives
 * the fields of a board move from the task's present state and label.
 */
#include "features/workspace/domain/models/cambios_de_tarea.h"

#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace tolvan {

namespace {

// A "completed" status wins over workflowState, and whatever is neither completed nor pending
// counts as active, including a task without either key.
TaskWorkflow workflowDe(const Json& task) {
    if (textoDe(task, "status") == QStringLiteral("completed")) return TaskWorkflow::completed;
    if (textoDe(task, "workflowState") == QStringLiteral("pending")) return TaskWorkflow::pending;
    return TaskWorkflow::active;
}

}  // namespace

QStringList _asStringList(const Json* value) {
    QStringList r;
    if (!value || !value->is_array()) return r;
    for (const auto& v : *value) {
        if (!v.is_string()) continue;
        const QString s = QString::fromStdString(v.get<std::string>()).trimmed();
        if (!s.isEmpty()) r.append(s);
    }
    return r;
}

// Takes copies so they can be sorted without touching the caller's lists. Repeats count: a, a, b
// differs from a, b, b.
bool _sameList(QStringList a, QStringList b) {
    if (a.size() != b.size()) return false;
    a.sort();
    b.sort();
    return a == b;
}

Json milestoneFieldOps(const Json* antes, const Json& despues) {
    static const Json vacio = Json::object();
    // With no earlier copy the new one is compared with an empty map, so each filled field counts
    // as changed.
    const Json& viejo = antes ? *antes : vacio;
    Json campos = Json::object();
    const QString titulo = textoDe(despues, "title").value_or(QString()).trimmed();
    // A blank title is never sent, so an edit can't clear it; a change in the surrounding spaces
    // alone is no change.
    if (!titulo.isEmpty() && titulo != textoDe(viejo, "title").value_or(QString()).trimmed())
        campos["title"] = titulo.toStdString();
    // Sent only when the new copy has the text: dropping dueDate sends nothing, unlike dropping
    // dueAt below.
    if (const auto due = textoDe(despues, "dueDate"); due && due != textoDe(viejo, "dueDate"))
        campos["dueDate"] = due->toStdString();
    // The moment wins over the text on every reader, so it travels whenever it changed; a
    // key the edit dropped is cleared.
    for (const char* clave : {"dueAt", "dueHasTime"}) {
        const Json* nuevo = campo(despues, clave);
        const Json* previo = campo(viejo, clave);
        // A missing key and an explicit null mean the same here, so going from one to the other
        // sends nothing.
        const bool sinNuevo = !nuevo || nuevo->is_null();
        const bool sinPrevio = !previo || previo->is_null();
        if (sinNuevo && sinPrevio) continue;
        if (sinNuevo)
            campos[clave] = nullptr;
        else if (sinPrevio || *nuevo != *previo)
            campos[clave] = *nuevo;
    }
    const QString notas = textoDe(despues, "notes").value_or(QString());
    // Compared untrimmed, so a change in spacing is sent, and removing the notes sends "".
    if (notas != textoDe(viejo, "notes").value_or(QString())) campos["notes"] = notas.toStdString();
    const QStringList nuevos = _asStringList(campo(despues, "assignees"));
    // Reordering the assignees sends nothing; a real change sends the whole new list, which may be
    // empty.
    if (!_sameList(nuevos, _asStringList(campo(viejo, "assignees")))) {
        Json lista = Json::array();
        for (const auto& n : nuevos) lista.push_back(n.toStdString());
        campos["assignees"] = std::move(lista);
    }
    return campos;
}

// Compares the subtasks by id. With a and b saved as not done, and a new list holding a as done
// plus an entry "x" without id, the result is mark a, add "x", then remove b.
std::vector<OperacionDeSubtarea> checklistOps(const Json* antes, const Json& despues) {
    std::vector<std::pair<QString, bool>> viejas;  // saved subtasks in their order
    if (antes)
        if (const Json* lista = campo(*antes, "checklist"); lista && lista->is_array())
            for (const auto& s : *lista)
                if (const auto id = textoDe(s, "id")) {
                    const Json* hecho = campo(s, "isDone");
                    viejas.emplace_back(*id, hecho && hecho->is_boolean() && hecho->get<bool>());
                }
    const auto vieja = [&](const QString& id) {
        return std::find_if(viejas.begin(), viejas.end(), [&](const auto& v) { return v.first == id; });
    };

    std::vector<OperacionDeSubtarea> ops;
    // The ids seen in the new list; whatever was saved and is not among them is removed at the
    // end.
    std::vector<QString> presentes;
    if (const Json* lista = campo(despues, "checklist"); lista && lista->is_array())
        for (const auto& s : *lista) {
            const Json* idCampo = campo(s, "id");
            const Json* hechoCampo = campo(s, "isDone");
            const bool hecho = hechoCampo && hechoCampo->is_boolean() && hechoCampo->get<bool>();
            // No id means the subtask is new. Its title is tested for blankness but sent as typed.
            if (!idCampo || idCampo->is_null()) {
                const QString titulo = textoDe(s, "title").value_or(QString());
                if (titulo.trimmed().isEmpty()) continue;
                ops.push_back({OperacionDeSubtarea::Tipo::agregar, {}, titulo, textoDe(s, "assignee"), false});
                continue;
            }
            const auto id = textoDe(s, "id");
            if (!id) continue;
            // Recorded even when nothing about the subtask changed; otherwise the last loop would
            // remove it.
            presentes.push_back(*id);
            const auto v = vieja(*id);
            // An id that was not among the saved ones gives no operation, since there is no
            // earlier state to compare with.
            if (v != viejas.end() && v->second != hecho)
                ops.push_back({OperacionDeSubtarea::Tipo::marcar, *id, {}, std::nullopt, hecho});
        }
    for (const auto& [id, hecho] : viejas)
        if (std::find(presentes.begin(), presentes.end(), id) == presentes.end())
            ops.push_back({OperacionDeSubtarea::Tipo::quitar, id, {}, std::nullopt, false});
    return ops;
}

// From {a:1, b:2} to {b:3, c:4} the result is b, c, a. The second loop looks only for missing keys
// because the first has already compared the shared ones.
std::vector<std::string> clavesCambiadas(const Json& antes, const Json& despues) {
    std::vector<std::string> claves;
    if (despues.is_object())
        for (auto it = despues.begin(); it != despues.end(); ++it) {
            const Json* viejo = campo(antes, it.key().c_str());
            if (!viejo || *viejo != *it) claves.push_back(it.key());
        }
    if (antes.is_object())
        for (auto it = antes.begin(); it != antes.end(); ++it)
            if (!campo(despues, it.key().c_str())) claves.push_back(it.key());
    return claves;
}

// To undo the edit in the example above, pass the earlier map as fuente: b returns to 2, c is
// erased and a is 1 again, while keys outside the list keep their present values.
Json conClavesDe(Json actual, const Json& fuente, const std::vector<std::string>& claves) {
    if (!actual.is_object()) return actual;
    for (const auto& k : claves) {
        if (const Json* v = campo(fuente, k.c_str()))
            actual[k] = *v;
        else
            actual.erase(k);
    }
    return actual;
}

// First settles the target state, then the label that goes with it, and last writes only what
// differs from the task. A given labelId takes precedence over clearLabel.
Json boardPatchFields(const Json& task, bool clearLabel, const std::optional<QString>& labelId,
                      std::optional<TaskWorkflow> workflow, std::optional<bool> critical) {
    const TaskWorkflow actual = workflowDe(task);
    const std::optional<QString> etiquetaActual = textoDe(task, "labelId");
    TaskWorkflow destino = workflow.value_or(actual);
    // Dropping a completed task on a label without naming a state makes it active again.
    if (!workflow && labelId && actual == TaskWorkflow::completed) destino = TaskWorkflow::active;
    const bool cruzaRealizada = (actual == TaskWorkflow::completed) != (destino == TaskWorkflow::completed);
    std::optional<QString> etiqueta = labelId;
    // Without a new label, moving into or out of completed drops the present one: a completed task
    // with label "a" moved to active yields workflowState "active" and a null labelId.
    if (!labelId) etiqueta = (clearLabel || cruzaRealizada) ? std::nullopt : etiquetaActual;

    Json campos = Json::object();
    if (destino != actual) campos["workflowState"] = destino.name().toStdString();
    if (etiqueta != etiquetaActual) campos["labelId"] = etiqueta ? Json(etiqueta->toStdString()) : Json(nullptr);
    // The critical mark is ignored for a task that ends up completed, because it is written to the
    // same "status" key that marks completion.
    if (critical && destino != TaskWorkflow::completed) {
        const std::string status = *critical ? "critical" : "active";
        if (textoDe(task, "status") != QString::fromStdString(status)) campos["status"] = status;
    }
    return campos;
}

}  // namespace tolvan
