#pragma once

// One group board offered by the board picker and the section pages: the group chat's id
// and name, its open tasks and its picture.

#include <QString>

#include <optional>

namespace tolvan {

struct GroupBoardSummary {
    QString id;    // the group chat's id
    QString name;  // empty when the chat has none
    int openTasks = 0;
    std::optional<QString> avatarUrl;  // absolute address

    bool operator==(const GroupBoardSummary&) const = default;
};

}  // namespace tolvan
