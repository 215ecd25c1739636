#pragma once

// How far an own message got and what the user can do when it did not get through: the
// upload ring, the retry circle, the failure notice with its actions and detail, the side
// retry button and the delivery tick. Each piece is described here as what it shows (texts,
// keys, accessibility labels, colours of the theme) and drawn by `pintar` functions; the
// feed places them and routes their taps.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/domain/models/message.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace tolvan {

// The glyphs the send-status pieces draw.
enum class IconoDeEnvio { reloj, unaMarca, dosMarcas, error, cancelado, reintentar, exclamacion, subir, borrar };

class CirculoDeSubida {
public:
    struct Vista {
        bool indeterminado = true;
        double fraccion = 0;  // clamped to 0..1
        int porcentaje = 0;
        QColor color;
        QString clave = QStringLiteral("cancelar-envio");
        QString etiqueta = QStringLiteral("Cancelar envío");
        QString tooltip = QStringLiteral("Cancelar envío");
        // The percentage and " % subido" while the arc is shown; empty otherwise.
        QString valorAccesible;
    };
    static Vista vista(double progreso, bool sobreImagen, const TolvanColors& c);
    // Ring, track and the stop square (over a picture) or cross. `giro` is the turn of the
    // endless ring, 0..1.
    static void pintar(QPainter& p, const QRectF& cuadro, const Vista& v, bool sobreImagen, const TolvanColors& c,
                       double giro = 0);
};

class BotonReintentarEnvio {
public:
    struct Vista {
        QColor color;
        QColor relleno;
        QString clave = QStringLiteral("reintentar-envio-circulo");
        QString etiqueta = QStringLiteral("Reintentar envío");
    };
    static Vista vista(bool sobreImagen, const TolvanColors& c);
    static void pintar(QPainter& p, const QRectF& cuadro, const Vista& v);
};

class AvisoDeEnvioFallido {
public:
    static constexpr double kAnchoMaximo = 250;

    struct _Accion {
        QString clave;
        IconoDeEnvio icono;
        QString texto;
        QColor color;
        bool destacada = false;
    };
    struct Vista {
        bool cancelado = false;
        bool reintentable = true;
        QString motivo;
        QColor color;
        IconoDeEnvio icono = IconoDeEnvio::error;
        QString etiquetaAccesible;
        QString pistaAccesible = QStringLiteral("Tocá para ver el detalle");
        std::vector<_Accion> acciones;
    };
    struct Detalle {
        QString titulo;
        QString motivo;
        std::optional<QString> detalle;
        // In order: "Quitar", "Reintentar" (only when retryable), "Cerrar".
        QStringList acciones;
    };
    static Vista vista(const std::optional<FalloDeEnvio>& fallo, const TolvanColors& c);
    static Detalle detalle(const std::optional<FalloDeEnvio>& fallo);
};

class BotonReintentarAlCostado {
public:
    struct Vista {
        IconoDeEnvio icono;
        QString tooltip;
        QString etiqueta;
        QString clave = QStringLiteral("reintentar-al-costado");
    };
    static Vista vista(bool reintentable);
    static void pintar(QPainter& p, const QRectF& caja44, const Vista& v, const TolvanColors& c);
};

class MessageStatusTick {
public:
    struct Vista {
        IconoDeEnvio icono;
        double tamano;
        QColor color;
        QString etiqueta;
        bool tocable = false;
    };
    // With `conReintento` a failed tick is a button that retries.
    static Vista vista(const std::optional<MessageStatus>& estado, bool conReintento, const TolvanColors& c);
    static Vista cancelado(const TolvanColors& c);
};

// Draws one of the glyphs centred in a square.
void pintarIconoDeEnvio(QPainter& p, IconoDeEnvio icono, const QRectF& cuadro, const QColor& color);

}  // namespace tolvan
