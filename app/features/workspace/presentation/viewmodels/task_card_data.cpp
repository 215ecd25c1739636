/*
 * Writes a card's progress as text; without subtasks a stored 0.375 is 37.5 and rounds to "38%".
 */
#include "features/workspace/presentation/viewmodels/task_card_data.h"

#include <cmath>

namespace tolvan {

QString TaskCardData::progressLabel() const {
    if (subtasksTotal < 1) return QString::number(std::llround(progress * 100)) + QLatin1Char('%');
    return QStringLiteral("%1/%2").arg(subtasksDone).arg(subtasksTotal);
}

}  // namespace tolvan
