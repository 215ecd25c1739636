#pragma once

// The column-ordering sheet of My board (`mostrarOrdenarColumnas`): every column, state
// columns and own columns, in display order, to be dragged into a new order. Each drop is
// saved at once (the preference, and the own columns' order on the server when it changed);
// the sheet follows the sections controller and the saved order while it is open.

#include <QListWidget>
#include <QPointer>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

namespace tolvan {

class MobileWorkspaceController;
class OrdenMiTablero;

// The list inside the sheet (key "ordenar-columnas"), each row keyed "ordenar-" and the
// column's key.
class ListaOrdenarColumnas final : public QListWidget {
    Q_OBJECT

public:
    // `aviso`: where a refused order is told (the widget the sheet was opened from).
    ListaOrdenarColumnas(MobileWorkspaceController& controller, OrdenMiTablero& orden, QPointer<QWidget> aviso,
                         QWidget* parent = nullptr);

    // Fills the rows from the current columns.
    void llenar();
    // A drop of the row at `viejo` at `nuevo` (a place counted before the row is taken out).
    void soltar(int viejo, int nuevo);

private:
    QPointer<MobileWorkspaceController> controller_;
    OrdenMiTablero& orden_;
    QPointer<QWidget> aviso_;
    bool llenando_ = false;
};

QCoro::Task<void> mostrarOrdenarColumnas(QWidget* context, QPointer<MobileWorkspaceController> controller,
                                         OrdenMiTablero& orden);

}  // namespace tolvan
