#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tolvan {

// The system's dialog to choose one existing file, shown modal over `padre` without a nested
// event loop; the chosen path, or nothing when it was cancelled.
QCoro::Task<std::optional<QString>> pedirArchivoParaAbrir(QWidget* padre, QString titulo, QString filtro);
// The system's dialog to choose where to save, proposing `sugerido` (a full path); the same
// way, the chosen path or nothing.
QCoro::Task<std::optional<QString>> pedirArchivoParaGuardar(QWidget* padre, QString titulo, QString sugerido);

}  // namespace tolvan
