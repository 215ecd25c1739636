#pragma once

// Typed view of a task map (a "milestone" on the wire) with its subtasks, activity lines
// and attachments. Built on demand; changing a view never changes the map.

#include "core/json.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

struct ChecklistItem {
    std::optional<QString> id;
    QString title;
    bool isDone = false;
    std::optional<QString> assignee;

    static ChecklistItem fromMap(const Json& map);
    Json toMap() const;
};

struct ActivityLogEntry {
    QString user;
    QString details;
    QString time;
    std::optional<int64_t> createdAtMs;

    static ActivityLogEntry fromMap(const Json& map);
    Json toMap() const;
};

struct Attachment {
    QString type = QStringLiteral("archivo");
    QString name;
    QString date;
    std::optional<QString> id;
    std::optional<QString> mediaUrl;
    std::optional<QString> size;
    std::optional<int64_t> duration;
    std::optional<QString> path;

    static Attachment fromMap(const Json& map);
    Json toMap() const;
};

// Readers throw ErrorDeFormato on a value of the wrong type; the map is never changed.
struct Milestone {
    QString title;
    QString dueDate;
    std::optional<int64_t> dueAt;
    std::optional<bool> dueHasTime;
    double progress = 0.0;
    MilestoneStatus status = MilestoneStatus::active;
    std::optional<TaskWorkflow> workflowState;
    QStringList assignees;
    std::optional<QString> derivedFrom;
    std::optional<QString> notes;
    std::vector<ChecklistItem> checklist;
    std::vector<ActivityLogEntry> activityLog;
    std::vector<Attachment> attachments;
    std::optional<QString> messageId;
    std::optional<QString> id;
    std::optional<QString> labelId;
    std::optional<int64_t> position;
    bool closed = false;
    std::optional<QString> resolution;

    static Milestone fromMap(const Json& map);
    Json toMap() const;

    // The elements of a list that are maps, each copied; empty for anything else.
    static std::vector<Json> _mapList(const Json* value);
    // The text form of each element of a list; empty for anything else.
    static QStringList _stringList(const Json* value);
};

}  // namespace tolvan
