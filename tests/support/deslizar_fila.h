#pragma once

// A swipe of a board row (TaskSwipeToMove) by dx px, as the pointer does it: the pointer
// stays where the screen has it while the row slides under it.

#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"

#include <QPoint>
#include <QTest>

namespace tolvan::test {

inline void deslizarFila(TaskSwipeToMove& fila, int dx) {
    QWidget* hijo = fila.child();
    const QPoint desde(fila.width() / 2, fila.height() / 2);
    auto enElHijo = [&](int x) { return desde + QPoint(x - int(fila.corrimiento()), 0); };
    QTest::mousePress(hijo, Qt::LeftButton, Qt::NoModifier, desde);
    for (int paso = 1; paso <= 4; ++paso) QTest::mouseMove(hijo, enElHijo(dx * paso / 4));
    QTest::mouseRelease(hijo, Qt::LeftButton, Qt::NoModifier, enElHijo(dx));
}

}  // namespace tolvan::test
