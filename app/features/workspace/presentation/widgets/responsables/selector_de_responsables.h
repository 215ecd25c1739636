#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tolvan {
// Opens the picker over `contexto`'s window; completes when it closes. Each tap is
// reported at once through `alternar` (the chosen display name).
QCoro::Task<void> showAssigneePicker(QWidget* contexto, QStringList seleccionados,
                                     std::function<std::optional<QString>(const QString&)> fotoDe, QStringList miembros,
                                     std::function<void(const QString&)> alternar);
}  // namespace tolvan
