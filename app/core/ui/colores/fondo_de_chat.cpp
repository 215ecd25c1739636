/*
 * Pairs each brightness with its own base colour and image; scale and opacity keep the struct's
 * defaults.
 */
#include "core/ui/colores/fondo_de_chat.h"

namespace tolvan {

FondoDeChat FondoDeChat::predeterminado(bool oscuro) {
    if (oscuro) return {QColor::fromRgba(0xFF0E1613), QStringLiteral("assets/backgrounds/fondo_chat_oscuro.png")};
    return {QColor::fromRgba(0xFFEFEAE2), QStringLiteral("assets/backgrounds/fondo_chat_claro.png")};
}

}  // namespace tolvan
