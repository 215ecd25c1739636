#pragma once

// The sheet "Columnas del tablero" of a group's phone board with per-state columns: per
// state its heading with "+", and one row per column (its entry mark, name, task count and
// menu). It follows the board while it is open.

#include <QPointer>
#include <QWidget>

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QVBoxLayout;

namespace tolvan {

class ModeloDelTablero;

class ListaColumnasDelTablero final : public QWidget {
    Q_OBJECT

public:
    ListaColumnasDelTablero(ModeloDelTablero& modelo, QWidget* parent = nullptr);
    void llenar();

private:
    QCoro::Task<void> menuDe(QPointer<QWidget> boton, QString columnaId);

    QPointer<ModeloDelTablero> modelo_;
    QVBoxLayout* filas_;
};

// `mostrarColumnasDelTablero`: completes when the sheet closes.
QCoro::Task<void> mostrarColumnasDelTablero(QWidget* context, QPointer<ModeloDelTablero> modelo);

}  // namespace tolvan
