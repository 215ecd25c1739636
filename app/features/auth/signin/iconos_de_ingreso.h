#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tolvan {

// Icons of the sign-in pages from the program's icon set, as pictures at twice the size for
// sharp edges.
QPixmap pixmapQr(const QColor& color, int size);
QPixmap pixmapCerrar(const QColor& color, int size);

}  // namespace tolvan
