#pragma once

// Where a task sits, shown: `EstadoYColumna`, a compact line of its state (icon and name in
// the state's colour, "Eliminada" in the danger colour) and its column; and
// `LineaDeEstados`, the three steps Pendiente → Activa → Realizada with the current one
// highlighted, which can open the state selector.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/ubicacion_de_tarea.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;

namespace tolvan {

// The icon of a place: a bin when deleted, else its state's (a clock, a play circle, a check
// circle).
GlifoDeTablero glifoDeUbicacion(const UbicacionDeTarea& u);
// The colour of a place's state text and icon: the danger colour when deleted, else the
// state's colour made legible on `fondo`.
QColor colorDeUbicacion(const TolvanColors& c, const UbicacionDeTarea& u, const QColor& fondo);

class EstadoYColumna : public QWidget {
    Q_OBJECT

public:
    struct Datos {
        UbicacionDeTarea ubicacion;
        bool conTablero = false;      // the column text also names the board
        bool compacta = true;         // one row (else the column under the state)
        std::optional<QColor> fondo;  // what it sits on, for legibility (the surface when none)
    };

    explicit EstadoYColumna(Datos datos, QWidget* parent = nullptr);

    QLabel* estado() const { return estado_; }
    QLabel* columna() const { return columna_; }  // nullptr without a column text
    QColor color() const { return color_; }

private:
    QLabel* estado_;
    QLabel* columna_ = nullptr;
    QColor color_;
};

class LineaDeEstados : public QWidget {
    Q_OBJECT

public:
    // `conToque`: a tap anywhere on it emits alTocar (it is then a button).
    LineaDeEstados(UbicacionDeTarea ubicacion, bool conToque, QWidget* parent = nullptr);

    // The node of a state and whether it shows as current or passed.
    QWidget* nodo(TaskWorkflow estado) const { return nodos_[std::size_t(estado.index())]; }
    bool actual(TaskWorkflow estado) const;
    bool pasado(TaskWorkflow estado) const;

Q_SIGNALS:
    void alTocar();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    UbicacionDeTarea ubicacion_;
    bool conToque_;
    std::array<QWidget*, 3> nodos_{};
};

}  // namespace tolvan
