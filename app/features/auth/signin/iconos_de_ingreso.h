#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tolvan {

// Small line icons of the sign-in pages, drawn at twice the size for sharp edges.
QPixmap pixmapQr(const QColor& color, int size);
QPixmap pixmapCerrar(const QColor& color, int size);

}  // namespace tolvan
