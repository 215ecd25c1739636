#pragma once

// The dialogs of a board of states' columns: a new column with its state
// (`pedirNuevaColumna`, with `SelectorDeEstado`), a column's new name
// (`pedirNombreDeColumna`) and where a deleted column's tasks go (`elegirDestinoAlBorrar`),
// with the texts they and the column actions show. They only ask: nothing here changes a
// board.

#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <array>
#include <optional>

namespace tolvan {

// What "Nueva columna" answers: the trimmed name and the chosen state.
struct ColumnaPedida {
    QString nombre;
    TaskWorkflow estado = TaskWorkflow::active;
    bool operator==(const ColumnaPedida&) const = default;
};

// What the delete dialog answers: confirmed, and the chosen destination unless it is the
// default one (none leaves the choice to the column operations).
struct DestinoAlBorrar {
    bool confirmado = false;
    std::optional<QString> destino;
    bool operator==(const DestinoAlBorrar&) const = default;
};

// The longest name a column takes.
inline constexpr int kLargoDeNombreDeColumna = 40;

// "Las tareas que pongas en esta columna quedan Activa para todos."
QString lineaDeColumnaNueva(TaskWorkflow estado);
// The pass's question: "¿Pasar «X» a Realizada?" and "Su tarea pasa a Realizada para
// todos." or "Sus 3 tareas pasan a Realizada para todos.".
QString tituloDePasarColumna(const QString& nombre, TaskWorkflow estado);
QString textoDePasarColumna(int tareas, TaskWorkflow estado);
// The pass's toast: "«X» pasó a Realizada" and none (no tasks), "Su tarea quedó
// Realizada." or "Sus 3 tareas quedaron Realizada.".
QString avisoDeColumnaPasada(const QString& nombre, TaskWorkflow estado);
std::optional<QString> descripcionDeColumnaPasada(int tareas, TaskWorkflow estado);
// The delete dialog's question: "No tiene tareas.", "Tiene 1 tarea. ¿A qué columna va?",
// "Tiene 3 tareas. ¿A qué columna van?".
QString preguntaDeDestino(int tareas);
// The first other column of the deleted column's state, in board order; none when it is
// its state's only column.
std::optional<QString> destinoPorDefecto(const TableroPorEstado& tablero, const ColumnaDeEstado& columna);
// "Esas tareas pasan a Realizada para todos." when the chosen column lies in another state
// than the deleted one; none otherwise.
std::optional<QString> advertenciaDeDestino(const TableroPorEstado& tablero, const ColumnaDeEstado& columna,
                                            const std::optional<QString>& elegido);

// Three choice chips, Pendiente, Activa and Realizada, each with its icon in its state's
// colour; the chip of `value` is selected and a tap on another emits `onChanged`.
class SelectorDeEstado : public QWidget {
    Q_OBJECT

public:
    explicit SelectorDeEstado(TaskWorkflow value, QWidget* parent = nullptr);
    TaskWorkflow value() const { return value_; }
    void setValue(TaskWorkflow value);
    QAbstractButton* chip(TaskWorkflow estado) const { return chips_[std::size_t(estado.index())]; }

Q_SIGNALS:
    void onChanged(tolvan::TaskWorkflow estado);

private:
    TaskWorkflow value_;
    std::array<QAbstractButton*, 3> chips_{};
};

// "Nueva columna" (key "dialogo-nueva-columna"): a name of at most 40 characters and the
// state, `estado` chosen at first. "Crear" and Enter close it only with a name that is not
// blank; "Cancelar" and dismissing answer none.
QCoro::Task<std::optional<ColumnaPedida>> pedirNuevaColumna(QWidget* context,
                                                            TaskWorkflow estado = TaskWorkflow::active);
// "Renombrar columna" with the current name in the field: the text as typed (not trimmed)
// on "Guardar" or Enter, none on "Cancelar".
QCoro::Task<std::optional<QString>> pedirNombreDeColumna(QWidget* context, QString actual);
// "¿Borrar la columna «X»?" (key "dialogo-borrar-columna"): with tasks, one row per other
// column of the board grouped by state, the default destination chosen at first.
QCoro::Task<DestinoAlBorrar> elegirDestinoAlBorrar(QWidget* context, TableroPorEstado tablero, ColumnaDeEstado columna,
                                                   int tareas);

}  // namespace tolvan
