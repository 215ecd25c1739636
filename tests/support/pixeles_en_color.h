#pragma once

// How many pixels of a painting are in colour, as a user sees it: a pixel whose channels
// differ by more than `umbral` (black, white and greys are not). A colour emoji glyph has
// hundreds of them at text sizes; a black outline glyph has none.

#include <QImage>
#include <QRect>

#include <algorithm>

namespace tolvan::test {

inline int pixelesEnColor(const QImage& imagen, const QRect& zona = QRect(), int umbral = 80) {
    const QImage i = imagen.convertToFormat(QImage::Format_ARGB32);
    const QRect r = zona.isNull() ? i.rect() : zona.intersected(i.rect());
    int cuantos = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* fila = reinterpret_cast<const QRgb*>(i.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const int rojo = qRed(fila[x]), verde = qGreen(fila[x]), azul = qBlue(fila[x]);
            if (std::max({rojo, verde, azul}) - std::min({rojo, verde, azul}) > umbral) ++cuantos;
        }
    }
    return cuantos;
}

}  // namespace tolvan::test
