#pragma once

// The board picker: a dropdown under the board title on wide windows (above 900), a bottom
// sheet on narrow ones, both keyed "selector-de-tableros". Lists My board, the recent group
// boards and all the others; choosing a group board records it among the recent boards.

#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <QRectF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

namespace tolvan {

class TablerosRecientes;

// Opens the picker on the window of `context`. `actual`: the board shown now (none = My
// board, the empty text = no board); `ancla`: the board title's rectangle in window
// coordinates. Completes with the chosen board, or none when closed without a choice (also
// when the context is gone). `recientes`: the process-wide list when none is given.
QCoro::Task<std::optional<TableroElegido>> mostrarSelectorDeTableros(QWidget* context, std::optional<QString> actual,
                                                                     std::optional<QRectF> ancla,
                                                                     std::vector<GroupBoardSummary> tableros,
                                                                     int misAbiertas,
                                                                     TablerosRecientes* recientes = nullptr);

// The rectangle (window coordinates) of the widget named `clave` in the window of
// `context`; none when there is none or it has no laid-out box.
std::optional<QRectF> rectDe(const QString& clave, const QWidget* context);

}  // namespace tolvan
