#pragma once

// A mouse drag sent as the window sends it: each event to the widget under the pointer,
// climbing to its parents while nobody takes it (its filters see it first), with the left
// button held from the press to the release.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

#include <vector>

namespace tolvan::test {

// One press, move or release of the left button at `local` (in `w`'s coordinates).
inline void eventoDeRaton(QWidget* w, QEvent::Type tipo, QPoint local) {
    const Qt::MouseButton boton = tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons sostenidos = tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(tipo, QPointF(local), w->mapToGlobal(QPointF(local)), boton, sostenidos, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Pressed at `desde`, moved through each of `pasos` (relative to `desde`) and, when `soltar`,
// released at the last of them.
inline void arrastrarConElRaton(QWidget* w, QPoint desde, const std::vector<QPoint>& pasos, bool soltar = true) {
    eventoDeRaton(w, QEvent::MouseButtonPress, desde);
    for (const QPoint& d : pasos) eventoDeRaton(w, QEvent::MouseMove, desde + d);
    if (soltar) eventoDeRaton(w, QEvent::MouseButtonRelease, desde + (pasos.empty() ? QPoint() : pasos.back()));
}

// Straight down by `dy` in steps of 10, `dx` to the side all along.
inline std::vector<QPoint> haciaAbajo(int dy, int dx = 0) {
    std::vector<QPoint> pasos;
    for (int y = 10; y <= dy; y += 10) pasos.emplace_back(dx, y);
    return pasos;
}

}  // namespace tolvan::test
