/*
 * Builds task rows from maps, and makes changed rows by editing the map, not the struct. fromJson
 * fills the public fields and keeps a copy of its source map; each "with" method copies that map,
 * sets keys in it and runs fromJson again, so fields and kept map agree in the new row and keys
 * not read here survive. A value written straight into a public field does not reach the kept map.
 * Methods that use raw() need a row made by fromJson, since a default-built one holds no map.
 */
#include "features/workspace/domain/models/mobile_task.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvan {

TaskSubtask TaskSubtask::fromJson(const Json& map) {
    TaskSubtask s;
    s.id = formaDeTextoONull(map, "id");
    s.title = textoEstricto(map, "title");
    s.isDone = esTrue(campo(map, "isDone"));
    return s;
}

double MobileTask::_progress(const Json* value) {
    const auto d = numeroFinito(value);
    if (!d) {
        // An infinite number is still "above 1"; NaN and other values are 0.
        return (value && value->is_number() && value->get<double>() > 1) ? 1.0 : 0.0;
    }
    // 45 becomes 0.45 and 0.45 stays as it is. Exactly 1 means complete, not one percent; 250
    // gives 2.5 and is clamped to 1, and negatives become 0.
    double p = *d > 1 ? *d / 100.0 : *d;
    return std::clamp(p, 0.0, 1.0);
}

MobileTask MobileTask::fromJson(const Json& map) {
    MobileTask t;
    t.id = textoRequerido(map, "id");
    t.title = textoRequerido(map, "title");
    t.chatId = textoRequerido(map, "chatId");
    t.chatName = textoEstricto(map, "chatName", QStringLiteral("Chat"));
    t.notes = textoEstricto(map, "notes");
    t.dueDate = textoEstricto(map, "dueDate");
    t.personal = esTrue(campo(map, "personal"));
    if (const Json* w = dado(map, "workflowState")) {
        if (!w->is_string()) fallaDeFormato("workflowState", "un texto");
        t.workflowState = TaskWorkflow::parse(textoDeUtf8(w->get_ref<const std::string&>()));
    }
    if (const Json* ids = listaEstricta(map, "assigneeIds")) {
        for (const Json& e : *ids) {
            if (!e.is_string()) fallaDeFormato("assigneeIds", "una lista de textos");
            t.assigneeIds << textoDeUtf8(e.get_ref<const std::string&>());
        }
    }
    // Non-texts and blank names are skipped here, while a non-text id above throws. The two lists
    // can therefore differ in length and must not be paired by index.
    if (const Json* nombres = listaEstricta(map, "assignees")) {
        for (const Json& e : *nombres) {
            if (!e.is_string()) continue;
            const QString n = textoDeUtf8(e.get_ref<const std::string&>());
            if (!n.trimmed().isEmpty()) t.assignees << n;
        }
    }
    if (const Json* lista = listaEstricta(map, "checklist")) {
        for (const Json& e : *lista) {
            if (e.is_object()) t.checklist.push_back(TaskSubtask::fromJson(e));
        }
    }
    t.progress = _progress(campo(map, "progress"));
    t.critical = esTexto(campo(map, "status"), "critical");
    t.raw_ = std::make_shared<const Json>(map);
    return t;
}

int MobileTask::subtasksDone() const {
    return static_cast<int>(
        std::count_if(checklist.begin(), checklist.end(), [](const TaskSubtask& s) { return s.isDone; }));
}

std::optional<QString> MobileTask::messageId() const { return textoOpcionalEstricto(raw(), "messageId"); }

std::optional<ColumnaDeTarea> MobileTask::columnaDelEquipo() const {
    const Json* c = campo(raw(), "columna");
    if (!c) return std::nullopt;
    auto col = ColumnaDeTarea::fromJson(*c, workflowState);
    // withWorkflow leaves the old "columna" in the map; this comparison hides a column whose state
    // is not the row's.
    if (!col || col->estado != workflowState) return std::nullopt;
    return col;
}

MobileTask MobileTask::withSubtaskDone(const QString& subtaskId, bool done) const {
    Json lista = Json::array();
    int hechas = 0;
    if (const Json* actual = listaEstricta(raw(), "checklist")) {
        for (const Json& e : *actual) {
            // Stricter than fromJson, which skips such an element.
            if (!e.is_object()) fallaDeFormato("checklist", "una lista de mapas");
            Json item = e;
            // Ids are compared in text form and the loop does not stop at a match, so subtasks
            // sharing an id all change.
            if (formaDeTextoONull(e, "id") == subtaskId) item["isDone"] = done;
            if (esTrue(campo(item, "isDone"))) ++hechas;
            lista.push_back(std::move(item));
        }
    }
    Json copia = raw();
    // Taken before the move below, after which lista no longer holds the items.
    const auto total = lista.size();
    copia["checklist"] = std::move(lista);
    // Three of four done gives 0.75. An empty checklist keeps the stored progress and avoids
    // dividing by zero.
    if (total > 0) copia["progress"] = static_cast<double>(hechas) / static_cast<double>(total);
    return fromJson(copia);
}

MobileTask MobileTask::withWorkflow(TaskWorkflow estado) const {
    Json copia = raw();
    copia["workflowState"] = estado.name().toStdString();
    return fromJson(copia);
}

MobileTask MobileTask::withColumnaDelEquipo(const Json& value) const {
    Json copia = raw();
    copia["columna"] = value;
    return fromJson(copia);
}

}  // namespace tolvan
