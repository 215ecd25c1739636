#pragma once

// How a group task map fills its card: `milestoneCardData` and `creadorDeTarea`.

#include "core/json.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

struct RelojLocal;
class WorkspaceController;

// The creator of a task from its "createdBy" map: the trimmed name (none when blank) and its
// photo through ApiConfig::mediaUrl.
std::optional<TaskCardPerson> creadorDeTarea(const Json& tarea);

// The photos of a group's members as the cards look them up by an assignee's name: the
// first member whose name is the same (trimmed, case ignored), a relative photo through
// ApiConfig::mediaUrl. Made once for the cards of many tasks; each name as written is
// looked up once.
class FotosDeResponsables {
public:
    explicit FotosDeResponsables(const std::vector<Member>& miembros);
    std::optional<QString> de(const QString& nombre);

private:
    QHash<QString, std::optional<QString>> porNombre_;  // by comparable name
    QHash<QString, std::optional<QString>> vistos_;     // by the name as an assignee wrote it
};

// The card of a group task: title, due date, assignees with the photo of the group member
// of the same name (trimmed, case ignored; a relative photo through ApiConfig::mediaUrl),
// progress and subtasks, marks, notes, the first photo and their count, creator and team.
TaskCardData milestoneCardData(const Json& tarea, const std::vector<Member>& miembros, const RelojLocal& reloj);
TaskCardData milestoneCardData(const Json& tarea, FotosDeResponsables& deResponsables, const RelojLocal& reloj);
// The same with the active group's members and the system clock.
TaskCardData milestoneCardData(const WorkspaceController& controller, const Json& tarea);

}  // namespace tolvan
