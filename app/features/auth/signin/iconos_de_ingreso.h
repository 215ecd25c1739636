#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace tolvan {

// Small line icons of the sign-in pages, drawn at twice the size for sharp edges.
QPixmap pixmapQr(const QColor& color, int size);
QIcon iconoQr(const QColor& color, int size = 20);
QPixmap pixmapCerrar(const QColor& color, int size);

}  // namespace tolvan
