#pragma once

#include "core/ui/theme/tolvan_colors.h"

#include <QColor>
#include <QString>

#include <array>

namespace tolvan {

// Colours of senders' names in group chats: eight fixed colours picked by a hash of the
// sender key and made readable on the bubble of the palette.
struct ColoresDeAutor {
    static const std::array<QRgb, 8> kPaleta;

    // Palette index of a sender key: h = 7, h = (h·31 + unit) mod 1000003 over its UTF-16
    // units, then h mod 8.
    static int indice(const QString& key);
    // The key's colour, readable (4.5) on the palette's `burbuja`.
    static QColor de(const TolvanColors& palette, const QString& key);
};

// Icon colours of the attachment menu's items, each readable (3) on `superficie`.
struct ColoresDeAdjuntar {
    static QColor adjuntarDocumento(const TolvanColors& c);
    static QColor adjuntarFotos(const TolvanColors& c);
    static QColor adjuntarCamara(const TolvanColors& c);
    static QColor adjuntarAudio(const TolvanColors& c);
    static QColor adjuntarUbicacion(const TolvanColors& c);
    static QColor adjuntarContacto(const TolvanColors& c);
    static QColor adjuntarEncuesta(const TolvanColors& c);
    static QColor adjuntarEvento(const TolvanColors& c);
    static QColor adjuntarSticker(const TolvanColors& c);
};

// Colours of a task's state.
struct ColoresDeEstado {
    // Overdue dates: `rojo` readable (4.5) on `superficieAlta`.
    static QColor vencida(const TolvanColors& c);
};

// Colour of a task's workflow state by its wire name: "pending" `naranja`, "active" `azul`,
// "completed" `exito`; any other name `textoSecundario`.
QColor workflowColor(const TolvanColors& c, const QString& estado);
QColor workflowColor(const QWidget* context, const QString& estado);

}  // namespace tolvan
