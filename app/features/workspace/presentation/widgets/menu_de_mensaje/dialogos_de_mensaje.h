#pragma once

// The questions the actions on one message ask: how to delete it (for me or for everybody),
// whether its task goes too, whether to throw away unsent messages, the new text of an edit
// and for how long to pin it.

#include "features/workspace/domain/models/mensaje_fijado.h"

#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QWidget;

namespace tolvan {

// "me", "all" (only offered when `paraTodos`), or none when cancelled or dismissed.
QCoro::Task<std::optional<QString>> preguntarComoEliminar(QWidget* context, bool paraTodos);

// For a message deleted for everybody that has a task: "mensaje" or "ambos"; dismissing
// counts as "mensaje".
QCoro::Task<QString> preguntarSiEliminarLaTarea(QWidget* context, QString tituloDeLaTarea);

// `_confirmarDescartarNoEnviados`: true only when "Eliminar" was pressed.
QCoro::Task<bool> _confirmarDescartarNoEnviados(QWidget* context, int cantidad);

// The edit dialog: the trimmed new text once saved (after the length check), none when
// cancelled.
QCoro::Task<std::optional<QString>> pedirTextoEditado(QWidget* context, QString texto);


}  // namespace tolvan
