#pragma once

// `MenuDelTableroPorEstado`: the bar button "Opciones del tablero" of a group's phone board
// with per-state columns ("Nueva columna"). It shows only while the board has per-state
// columns and the user may arrange them (never for a visitor).

#include <QPointer>
#include <QToolButton>

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

namespace tolvan {

class ModeloDelTablero;

class MenuDelTableroPorEstado final : public QToolButton {
    Q_OBJECT

public:
    explicit MenuDelTableroPorEstado(QWidget* parent = nullptr);

    // The board it acts on (none: hidden).
    void setModelo(ModeloDelTablero* modelo);
    // Whether it is offered for the board as it is now.
    bool ofrecido() const;
    // The menu, then the entry chosen ("nueva", or the columns sheet).
    QCoro::Task<void> abrir();

private:
    void actualizar();

    QPointer<ModeloDelTablero> modelo_;
    QMetaObject::Connection conexion_;
};

}  // namespace tolvan
