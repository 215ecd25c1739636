#include "features/auth/signin/iconos_de_ingreso.h"

#include "core/ui/iconos/icono.h"

namespace tolvan {

// At twice the size for sharp edges, as the pages draw them at their logical size.
QPixmap pixmapQr(const QColor& color, int size) { return icono("qr_code", color).pixmap(QSize(size, size), 2.0); }

QPixmap pixmapCerrar(const QColor& color, int size) { return icono("close", color).pixmap(QSize(size, size), 2.0); }

}  // namespace tolvan
