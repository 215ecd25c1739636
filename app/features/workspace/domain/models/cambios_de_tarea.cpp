#include "features/workspace/domain/models/cambios_de_tarea.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace tolvan {

namespace {

std::optional<QString> texto(const Json& m, const char* key) {
    if (!m.is_object()) return std::nullopt;
    const auto it = m.find(key);
    if (it == m.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

const Json* campo(const Json& m, const char* key) {
    if (!m.is_object()) return nullptr;
    const auto it = m.find(key);
    return it == m.end() ? nullptr : &*it;
}

TaskWorkflow workflowDe(const Json& task) {
    if (texto(task, "status") == QStringLiteral("completed")) return TaskWorkflow::completed;
    if (texto(task, "workflowState") == QStringLiteral("pending")) return TaskWorkflow::pending;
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

bool _sameList(QStringList a, QStringList b) {
    if (a.size() != b.size()) return false;
    a.sort();
    b.sort();
    return a == b;
}

Json milestoneFieldOps(const Json* antes, const Json& despues) {
    static const Json vacio = Json::object();
    const Json& viejo = antes ? *antes : vacio;
    Json campos = Json::object();
    const QString titulo = texto(despues, "title").value_or(QString()).trimmed();
    if (!titulo.isEmpty() && titulo != texto(viejo, "title").value_or(QString()).trimmed())
        campos["title"] = titulo.toStdString();
    if (const auto due = texto(despues, "dueDate"); due && due != texto(viejo, "dueDate"))
        campos["dueDate"] = due->toStdString();
    const QString notas = texto(despues, "notes").value_or(QString());
    if (notas != texto(viejo, "notes").value_or(QString())) campos["notes"] = notas.toStdString();
    const QStringList nuevos = _asStringList(campo(despues, "assignees"));
    if (!_sameList(nuevos, _asStringList(campo(viejo, "assignees")))) {
        Json lista = Json::array();
        for (const auto& n : nuevos) lista.push_back(n.toStdString());
        campos["assignees"] = std::move(lista);
    }
    return campos;
}

std::vector<OperacionDeSubtarea> checklistOps(const Json* antes, const Json& despues) {
    std::vector<std::pair<QString, bool>> viejas;  // saved subtasks in their order
    if (antes)
        if (const Json* lista = campo(*antes, "checklist"); lista && lista->is_array())
            for (const auto& s : *lista)
                if (const auto id = texto(s, "id")) {
                    const Json* hecho = campo(s, "isDone");
                    viejas.emplace_back(*id, hecho && hecho->is_boolean() && hecho->get<bool>());
                }
    const auto vieja = [&](const QString& id) {
        return std::find_if(viejas.begin(), viejas.end(), [&](const auto& v) { return v.first == id; });
    };

    std::vector<OperacionDeSubtarea> ops;
    std::vector<QString> presentes;
    if (const Json* lista = campo(despues, "checklist"); lista && lista->is_array())
        for (const auto& s : *lista) {
            const Json* idCampo = campo(s, "id");
            const Json* hechoCampo = campo(s, "isDone");
            const bool hecho = hechoCampo && hechoCampo->is_boolean() && hechoCampo->get<bool>();
            if (!idCampo || idCampo->is_null()) {
                const QString titulo = texto(s, "title").value_or(QString());
                if (titulo.trimmed().isEmpty()) continue;
                ops.push_back({OperacionDeSubtarea::Tipo::agregar, {}, titulo, texto(s, "assignee"), false});
                continue;
            }
            const auto id = texto(s, "id");
            if (!id) continue;
            presentes.push_back(*id);
            const auto v = vieja(*id);
            if (v != viejas.end() && v->second != hecho)
                ops.push_back({OperacionDeSubtarea::Tipo::marcar, *id, {}, std::nullopt, hecho});
        }
    for (const auto& [id, hecho] : viejas)
        if (std::find(presentes.begin(), presentes.end(), id) == presentes.end())
            ops.push_back({OperacionDeSubtarea::Tipo::quitar, id, {}, std::nullopt, false});
    return ops;
}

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

Json boardPatchFields(const Json& task, bool clearLabel, const std::optional<QString>& labelId,
                      std::optional<TaskWorkflow> workflow, std::optional<bool> critical) {
    const TaskWorkflow actual = workflowDe(task);
    const std::optional<QString> etiquetaActual = texto(task, "labelId");
    TaskWorkflow destino = workflow.value_or(actual);
    if (!workflow && labelId && actual == TaskWorkflow::completed) destino = TaskWorkflow::active;
    const bool cruzaRealizada = (actual == TaskWorkflow::completed) != (destino == TaskWorkflow::completed);
    std::optional<QString> etiqueta = labelId;
    if (!labelId) etiqueta = (clearLabel || cruzaRealizada) ? std::nullopt : etiquetaActual;

    Json campos = Json::object();
    if (destino != actual) campos["workflowState"] = destino.name().toStdString();
    if (etiqueta != etiquetaActual) campos["labelId"] = etiqueta ? Json(etiqueta->toStdString()) : Json(nullptr);
    if (critical && destino != TaskWorkflow::completed) {
        const std::string status = *critical ? "critical" : "active";
        if (texto(task, "status") != QString::fromStdString(status)) campos["status"] = status;
    }
    return campos;
}

}  // namespace tolvan
