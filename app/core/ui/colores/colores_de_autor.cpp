/*
 * Maps sender keys, menu items and task states to colours that suit the given palette. Sender,
 * menu and overdue colours pass through `legible` with the background they lie on and the contrast
 * they need, so one base may come out differently in two palettes. Workflow colours are taken from
 * the palette as they are.
 */
#include "core/ui/colores/colores_de_autor.h"

namespace tolvan {

const std::array<QRgb, 8> ColoresDeAutor::kPaleta = {0xFFF79045, 0xFF45ACF7, 0xFFEA45F7, 0xFF53F745,
                                                     0xFFF74553, 0xFFFDF52A, 0xFF2EC4B6, 0xFF9B6BF2};

int ColoresDeAutor::indice(const QString& key) {
    int64_t h = 7;
    // The remainder at each step keeps h below 1000003, so the product stays far inside 64 bits.
    // "A" (65) gives 7·31 + 65 = 282, index 2; an empty key gives 7. Changing a constant here
    // would move existing keys to other colours.
    for (const QChar unidad : key) h = (h * 31 + unidad.unicode()) % 1000003;
    return static_cast<int>(h % 8);
}

QColor ColoresDeAutor::de(const TolvanColors& palette, const QString& key) {
    return palette.legible(QColor::fromRgba(kPaleta[static_cast<size_t>(indice(key))]), palette.burbuja, 4.5);
}

namespace {

// Icons need a contrast of 3, the WCAG minimum for graphics, where normal text needs 4.5.
QColor icono(const TolvanColors& c, const QColor& base) { return c.legible(base, c.superficie, 3); }

}  // namespace

QColor ColoresDeAdjuntar::adjuntarDocumento(const TolvanColors& c) { return icono(c, QColor::fromRgba(0xFF9C6CF7)); }
QColor ColoresDeAdjuntar::adjuntarFotos(const TolvanColors& c) { return icono(c, c.azul); }
QColor ColoresDeAdjuntar::adjuntarCamara(const TolvanColors& c) { return icono(c, c.magenta); }
QColor ColoresDeAdjuntar::adjuntarAudio(const TolvanColors& c) { return icono(c, c.naranja); }
QColor ColoresDeAdjuntar::adjuntarUbicacion(const TolvanColors& c) { return icono(c, QColor::fromRgba(0xFF1FA67A)); }
QColor ColoresDeAdjuntar::adjuntarContacto(const TolvanColors& c) { return icono(c, QColor::fromRgba(0xFF2EC4B6)); }
QColor ColoresDeAdjuntar::adjuntarEncuesta(const TolvanColors& c) { return icono(c, c.amarillo); }
QColor ColoresDeAdjuntar::adjuntarEvento(const TolvanColors& c) { return icono(c, c.rojo); }
QColor ColoresDeAdjuntar::adjuntarSticker(const TolvanColors& c) { return icono(c, c.verde); }

QColor ColoresDeEstado::vencida(const TolvanColors& c) { return c.legible(c.rojo, c.superficieAlta, 4.5); }

QColor workflowColor(const TolvanColors& c, const QString& estado) {
    // Names must match exactly, case included: "Pending" gets the neutral colour.
    if (estado == QLatin1String("pending")) return c.naranja;
    if (estado == QLatin1String("active")) return c.azul;
    if (estado == QLatin1String("completed")) return c.exito;
    return c.textoSecundario;
}

QColor workflowColor(const QWidget* context, const QString& estado) {
    return workflowColor(TolvanColorsX::colors(context), estado);
}

}  // namespace tolvan
