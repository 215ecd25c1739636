#pragma once

// The day and time pickers of the poll and event forms: a calendar limited to a range of
// days and a time of day, each under its heading with "Cancelar" and "Listo", in a modal
// layer over the window. They complete with the choice, or nothing when cancelled or closed.

#include "features/workspace/presentation/widgets/contenido/reglas_de_fechas.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace tolvan {

QCoro::Task<std::optional<QDate>> elegirDia(QWidget* contexto, QString titulo, QDate inicial, RangoDeDias rango);
QCoro::Task<std::optional<QTime>> elegirHora(QWidget* contexto, QString titulo, QTime inicial);

}  // namespace tolvan
