#pragma once

// A live drag of one row of a column of rows, by the row's own handle. While the mouse is held
// the row floats under the pointer and a gap of its height opens where it would land, the
// other rows moving out of its way; let go, the row takes the gap's place and the move is
// reported. Only the handles given start a drag; a press on one takes the keyboard focus from
// whatever field held it.

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace tolvan {

class ArrastreDeFilas : public QObject {
    Q_OBJECT
public:
    // `filas` holds only the rows, one widget each. A dragged row is lifted: filled with
    // `fondo`, so that the rows it passes over do not show through it, outlined by a 1 px
    // line of `borde` (what tells it apart where a shadow does not show, on a black ground),
    // and casting a shadow of `kDifuminado` px blur, `kCaida` px down.
    ArrastreDeFilas(QVBoxLayout* filas, QColor fondo, QColor borde, QObject* parent = nullptr);

    // Makes `asa` (a widget inside `fila`) the handle that drags `fila`.
    void agregarAsa(QWidget* asa, QWidget* fila);

    static constexpr int kDifuminado = 14;
    static constexpr int kCaida = 3;

    bool arrastrando() const { return !fila_.isNull(); }
    // While dragging: the dragged row, and the place of the gap among the rows left.
    QWidget* filaArrastrada() const { return fila_; }
    int lugarDelHueco() const;

Q_SIGNALS:
    // The row at `desde` was dropped; `hacia` counts places with the row still at `desde`
    // (dropped after the row at 2 reads 3), so `desde` or `desde + 1` mean it did not move.
    void soltada(int desde, int hacia);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void empezar(QWidget* fila, int yGlobal);
    void mover(int yGlobal);
    void soltar();
    // Puts the gap in the place whose resting height is nearest the dragged row's top.
    void acomodarHueco();

    QVBoxLayout* filas_;
    const QColor fondo_;
    const QColor borde_;
    QHash<QObject*, QPointer<QWidget>> asas_;
    QPointer<QWidget> fila_;
    QPointer<QWidget> hueco_;
    int desde_ = -1;
    int agarre_ = 0;  // the pointer's height within the dragged row
};

}  // namespace tolvan
