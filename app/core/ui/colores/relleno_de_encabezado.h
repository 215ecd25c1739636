#pragma once

#include <QColor>

namespace tolvan {

// Fill and ink of a header painted in a user's colour (a column or label colour): the fill
// is opaque and walked in lightness until the ink on it contrasts at least 4.5.
struct RellenoDeEncabezado {
    QColor relleno;
    QColor tinta;  // dark ink 0xFF14200F or white

    static RellenoDeEncabezado de(const QColor& color);
};

}  // namespace tolvan
