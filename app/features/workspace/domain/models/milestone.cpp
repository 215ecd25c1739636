/*
 * Turns task maps into typed values and back. Milestone::fromMap reads its own keys and hands the
 * three nested lists to one template, which calls the element type's fromMap; toMap takes the same
 * path back through a second template. Apart from "closed", scalars are read strictly, so one of
 * the wrong type ends the whole read with an exception, while the list readers skip or convert
 * elements that do not fit. Writing is not an exact inverse: some absent fields get no key, and
 * others get one regardless.
 */
#include "features/workspace/domain/models/milestone.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// T needs a static fromMap. Only elements that are not maps are skipped: [{"title": "a"}, 5, null]
// gives one item, but a mistyped field inside a map still throws out of the whole Milestone read.
template <typename T>
std::vector<T> leerLista(const Json* value) {
    std::vector<T> out;
    for (const Json& m : Milestone::_mapList(value)) out.push_back(T::fromMap(m));
    return out;
}

template <typename T>
Json escribirLista(const std::vector<T>& items) {
    // Created as an array because a default Json is null; an empty vector must come out as [].
    Json out = Json::array();
    for (const T& i : items) out.push_back(i.toMap());
    return out;
}

}  // namespace

ChecklistItem ChecklistItem::fromMap(const Json& map) {
    ChecklistItem c;
    c.id = textoOpcionalEstricto(map, "id");
    c.title = textoEstricto(map, "title");
    c.isDone = booleanoEstricto(map, "isDone").value_or(false);
    c.assignee = textoOpcionalEstricto(map, "assignee");
    return c;
}

Json ChecklistItem::toMap() const {
    Json j = Json::object();
    // An absent id leaves no key, while "assignee" below is written in every case.
    if (id) j["id"] = textoComoJson(*id);
    j["title"] = textoComoJson(title);
    j["isDone"] = isDone;
    j["assignee"] = textoComoJson(assignee);
    return j;
}

ActivityLogEntry ActivityLogEntry::fromMap(const Json& map) {
    ActivityLogEntry e;
    e.user = textoEstricto(map, "user");
    e.details = textoEstricto(map, "details");
    e.time = textoEstricto(map, "time");
    e.createdAtMs = enteroEstricto(map, "createdAtMs");
    return e;
}

Json ActivityLogEntry::toMap() const {
    Json j = Json::object();
    j["user"] = textoComoJson(user);
    j["details"] = textoComoJson(details);
    j["time"] = textoComoJson(time);
    if (createdAtMs) j["createdAtMs"] = *createdAtMs;
    return j;
}

Attachment Attachment::fromMap(const Json& map) {
    Attachment a;
    a.type = textoEstricto(map, "type", QStringLiteral("archivo"));
    a.name = textoEstricto(map, "name");
    a.date = textoEstricto(map, "date");
    a.id = textoOpcionalEstricto(map, "id");
    a.mediaUrl = textoOpcionalEstricto(map, "mediaUrl");
    a.size = textoOpcionalEstricto(map, "size");
    a.duration = enteroEstricto(map, "duration");
    a.path = textoOpcionalEstricto(map, "path");
    return a;
}

Json Attachment::toMap() const {
    Json j = Json::object();
    j["type"] = textoComoJson(type);
    j["name"] = textoComoJson(name);
    j["date"] = textoComoJson(date);
    if (id) j["id"] = textoComoJson(*id);
    if (mediaUrl) j["mediaUrl"] = textoComoJson(*mediaUrl);
    if (size) j["size"] = textoComoJson(*size);
    // Both branches are wrapped in Json because an integer and nullptr share no type. Without a
    // duration the key is still written, as null.
    j["duration"] = duration ? Json(*duration) : Json(nullptr);
    j["path"] = textoComoJson(path);
    return j;
}

std::vector<Json> Milestone::_mapList(const Json* value) {
    std::vector<Json> out;
    if (!value || !value->is_array()) return out;
    for (const Json& e : *value) {
        if (e.is_object()) out.push_back(e);
    }
    return out;
}

QStringList Milestone::_stringList(const Json* value) {
    QStringList out;
    if (!value || !value->is_array()) return out;
    for (const Json& e : *value) {
        // A null element becomes the text "null" and is not dropped, so the result keeps the
        // length and positions of the list: ["a", null] gives "a" and "null".
        out << (e.is_null() ? QStringLiteral("null") : textoDeCualquierValor(&e));
    }
    return out;
}

Milestone Milestone::fromMap(const Json& map) {
    Milestone m;
    m.title = textoEstricto(map, "title");
    m.dueDate = textoEstricto(map, "dueDate");
    m.dueAt = enteroEstricto(map, "dueAt");
    m.dueHasTime = booleanoEstricto(map, "dueHasTime");
    // No clamping and no percentage conversion happen here, unlike in MobileTask::_progress.
    m.progress = realEstricto(map, "progress").value_or(0.0);
    if (const Json* s = dado(map, "status")) {
        // The type test comes before get_ref, which would otherwise throw the JSON library's own
        // error on a non-text.
        if (!s->is_string()) fallaDeFormato("status", "un texto");
        const auto& t = s->get_ref<const std::string&>();
        // An unknown text reads as active and does not throw. The original text is not kept, so
        // toMap cannot write it back.
        m.status = t == "critical"    ? MilestoneStatus::critical
                   : t == "completed" ? MilestoneStatus::completed
                                      : MilestoneStatus::active;
    }
    // Without a value the field stays empty, which differs from every parsed state; toMap then
    // leaves the key out.
    if (const Json* w = dado(map, "workflowState")) {
        if (!w->is_string()) fallaDeFormato("workflowState", "un texto");
        m.workflowState = TaskWorkflow::parse(textoDeUtf8(w->get_ref<const std::string&>()));
    }
    m.assignees = _stringList(campo(map, "assignees"));
    m.derivedFrom = textoOpcionalEstricto(map, "derivedFrom");
    m.notes = textoOpcionalEstricto(map, "notes");
    m.checklist = leerLista<ChecklistItem>(campo(map, "checklist"));
    m.activityLog = leerLista<ActivityLogEntry>(campo(map, "activityLog"));
    m.attachments = leerLista<Attachment>(campo(map, "attachments"));
    m.messageId = textoOpcionalEstricto(map, "messageId");
    m.id = textoOpcionalEstricto(map, "id");
    m.labelId = textoOpcionalEstricto(map, "labelId");
    m.position = enteroEstricto(map, "position");
    m.closed = esTrue(campo(map, "closed"));
    m.resolution = textoOpcionalEstricto(map, "resolution");
    return m;
}

Json Milestone::toMap() const {
    Json j = Json::object();
    j["title"] = textoComoJson(title);
    j["dueDate"] = textoComoJson(dueDate);
    if (dueAt) j["dueAt"] = *dueAt;
    if (dueHasTime) j["dueHasTime"] = *dueHasTime;
    j["progress"] = progress;
    j["status"] = textoComoJson(status.name());
    if (workflowState) j["workflowState"] = textoComoJson(workflowState->name());
    Json nombres = Json::array();
    for (const QString& a : assignees) nombres.push_back(textoComoJson(a));
    j["assignees"] = std::move(nombres);
    j["derivedFrom"] = textoComoJson(derivedFrom);
    if (notes) j["notes"] = textoComoJson(*notes);
    j["checklist"] = escribirLista(checklist);
    j["activityLog"] = escribirLista(activityLog);
    j["attachments"] = escribirLista(attachments);
    if (messageId) j["messageId"] = textoComoJson(*messageId);
    if (id) j["id"] = textoComoJson(*id);
    if (labelId) j["labelId"] = textoComoJson(*labelId);
    if (position) j["position"] = *position;
    // False and missing are one state in this view, so a map that held "closed": false comes back
    // without the key.
    if (closed) j["closed"] = true;
    if (resolution) j["resolution"] = textoComoJson(*resolution);
    return j;
}

}  // namespace tolvan
