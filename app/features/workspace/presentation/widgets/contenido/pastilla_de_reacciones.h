#pragma once

// The reactions pill under a bubble, painted in the feed: up to five emojis and the total,
// in the accent style when the user reacted. Fully rounded, 28 px high, at most 60 % of the
// screen's width, its content scaled down (never up) to fit.

#include "features/workspace/domain/models/reacciones_de_mensaje.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;

namespace tolvan {

struct PastillaDeReacciones {
    static constexpr double kAlto = 28;
    static QString accionVerReacciones() { return QStringLiteral("ver-reacciones"); }

    struct Vista {
        QStringList emojis;
        std::optional<QString> total;
        bool mia = false;
        double ancho = 0;  // natural width, before the 60 % cap
    };
    static Vista vista(const ReaccionesDeMensaje& r, const QFont& base);
    // The pill's width at a screen width.
    static double ancho(const Vista& v, double anchoDePantalla);
    static void pintar(QPainter& p, const QRectF& r, const Vista& v, const TolvanColors& c, const QFont& base);
};

}  // namespace tolvan
