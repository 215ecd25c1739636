#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"

namespace tolvan {

// Temporary: completes at once without showing anything. The real assignee picker replaces
// this file.
QCoro::Task<void> showAssigneePicker(QWidget*, QStringList, std::function<std::optional<QString>(const QString&)>,
                                     QStringList, std::function<void(const QString&)>) {
    co_return;
}

}  // namespace tolvan
