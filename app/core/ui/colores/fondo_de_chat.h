#pragma once

#include <QColor>
#include <QString>

namespace tolvan {

// The default chat wallpaper: a base colour with a tiled image over it.
struct FondoDeChat {
    QColor base;
    QString imagen;  // path under the application's assets
    double escala = 2;
    double opacidad = 0.4;

    static FondoDeChat predeterminado(bool oscuro);
};

}  // namespace tolvan
