#pragma once

// How a task is moved besides dragging it, and how a failed move is told: the move target
// (`TaskMoveTarget`), the swipe of a task row (`TaskSwipeToMove`), the "Mover a…" sheet
// (`showTaskMoveSheet`), the error notice (`showTaskErrorNotice`), and the board's moves with
// their moved pulse and notice (`moveMilestoneWithNotice`, `setMilestoneCriticalWithNotice`).

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers the toaster pulls in
#include "core/ui/toast/toaster.h"
#endif
#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QVariantAnimation;

namespace tolvan {

// A destination a task can be moved to: the value handed back, its name, icon and colour.
template <typename T>
struct TaskMoveTarget {
    T value;
    QString label;
    std::optional<GlifoDeTablero> icon;
    QColor color;
};

// What the sheet shows of a destination, whatever its kind.
struct FilaDeMovimiento {
    QString label;
    std::optional<GlifoDeTablero> icon;
    QColor color;
    bool actual = false;  // the task is there: ticked and not choosable
};

// The "Mover a…" sheet with the task's title under it, one row per destination; the index
// of the row chosen, or none when dismissed.
QCoro::Task<std::optional<int>> mostrarHojaDeMovimiento(QWidget* context, std::vector<FilaDeMovimiento> filas,
                                                        QString tituloDeTarea);

// `showTaskMoveSheet`: the chosen destination's value, or none.
template <typename T>
QCoro::Task<std::optional<T>> showTaskMoveSheet(QWidget* context, T actual, std::vector<TaskMoveTarget<T>> destinos,
                                                QString tituloDeTarea) {
    std::vector<FilaDeMovimiento> filas;
    for (const auto& d : destinos) filas.push_back({d.label, d.icon, d.color, d.value == actual});
    auto hoja = mostrarHojaDeMovimiento(context, std::move(filas), std::move(tituloDeTarea));
    const std::optional<int> elegida = co_await hoja;
    if (!elegida || *elegida < 0 || *elegida >= int(destinos.size())) co_return std::nullopt;
    co_return destinos[std::size_t(*elegida)].value;
}

// `showTaskErrorNotice`: the text as a failure toast for 2.5 s.
void showTaskErrorNotice(std::optional<Toaster> toaster, const QString& texto);
// The text of a failed move.
inline QString textoDeMovimientoFallido() { return QStringLiteral("No se pudo mover la tarea. Probá de nuevo."); }

// `moveMilestoneWithNotice`: true when the task ended where it was asked to be. A move that
// changes the task's place marks it as moved (its card pulses); a refused one clears the
// mark and shows the notice (when the toaster is still there). Nothing changes and nothing
// is sent when the move would change nothing and no order is given.
QCoro::Task<bool> moveMilestoneWithNotice(std::optional<Toaster> toaster, QPointer<ModeloDelTablero> modelo,
                                          QString taskId, MovimientoDeTarjeta movimiento,
                                          std::optional<QStringList> orderedIds = std::nullopt);
// `moverTareaPorEstadoConAviso`: a task into a column of the board of states; true when it
// ended there. A task that changes column is marked as moved; a refused move clears the
// mark and shows the notice. `orderedIds`: the target column's task ids in their new order.
QCoro::Task<bool> moverTareaPorEstadoConAviso(std::optional<Toaster> toaster, QPointer<ModeloDelTablero> modelo,
                                              QString taskId, ColumnaDeEstado columna,
                                              std::optional<QStringList> orderedIds = std::nullopt);
// `setMilestoneCriticalWithNotice`: the important mark; a refusal says so.
QCoro::Task<void> setMilestoneCriticalWithNotice(std::optional<Toaster> toaster, QPointer<ModeloDelTablero> modelo,
                                                 QString taskId, bool importante);

// `TaskSwipeToMove`: a task row that moves its task by a horizontal swipe past 0.3 of its
// width (forward from the start edge, back toward it), or by its accessibility actions
// ("<verb> <destination>"). The row springs back (200 ms; at once with reduced motion); the
// caller moves the task. Inside a paged view it takes a sideways move only toward a
// destination; a move the other way turns the pages.
class TaskSwipeToMove : public QWidget, public ReclamoHorizontal {
    Q_OBJECT

public:
    struct Destino {
        QString label;
        std::optional<GlifoDeTablero> icon;
        QColor color;
    };
    struct Opciones {
        QString id;  // the key is "task-swipe-" and it
        std::optional<Destino> forward;
        std::optional<Destino> back;
        bool enabled = true;
        double borderRadius = 12;
        QString forwardVerb = QStringLiteral("Mover a");
        QString backVerb = QStringLiteral("Mover a");
    };

    TaskSwipeToMove(QWidget* child, Opciones opciones, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    const Opciones& opciones() const { return opciones_; }
    // The accessibility actions offered ("Avanzar a Activa", …), and running one.
    QStringList acciones() const;
    void hacerAccion(const QString& nombre);
    // How far the row is slid now (px; positive toward the end edge).
    double corrimiento() const { return corrimiento_; }
    QSize sizeHint() const override;
    bool reclamaHorizontal(int dx) const override { return dx != 0 && permite(dx); }

Q_SIGNALS:
    // `onMove`: true for the forward destination, false for the back one.
    void onMove(bool adelante);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool permite(double dx) const;
    void deslizar(double x);
    void soltar();

    QWidget* child_;
    Opciones opciones_;
    double corrimiento_ = 0;
    std::optional<QPointF> inicio_;
    bool deslizando_ = false;
    QVariantAnimation* vuelta_;
};

}  // namespace tolvan
