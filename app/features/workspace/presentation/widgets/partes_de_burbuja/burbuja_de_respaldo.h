#pragma once

// What stands in for a message that cannot be shown: the fallback bubble of a map the full
// reader refused (built from Message::respaldo), and the fallback content of a readable
// text-like message that carries nothing to show.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include <QFont>
#include <QString>

#include <optional>

namespace tolvan {

// The glyph of a message type in both fallback views.
enum class IconoDeTipo { imagen, video, microfono, archivo, persona, calendario, ubicacion, encuesta, mensaje };
// The type's icon from the icon set, drawn into `cuadro` in `color`.
void pintarIconoDeTipo(QPainter& p, IconoDeTipo icono, const QRectF& cuadro, const QColor& color);

struct EtiquetaDeTipo {
    QString texto;
    IconoDeTipo icono;
};
// "Foto", "Sticker", "Video", "Audio", "Archivo", "Contacto", "Evento", "Ubicación",
// "Encuesta", and "Mensaje" for any other type.
EtiquetaDeTipo etiquetaDeTipo(MessageType tipo);

class BurbujaDeRespaldo {
public:
    static constexpr double kRadio = 14;
    // The tap zone's action of a fallback bubble with an address (no datum).
    static QString accionAbrir() { return QStringLiteral("respaldo-abrir"); }

    struct Vista {
        QString clave = QStringLiteral("burbuja-de-respaldo");
        bool propio = false;
        IconoDeTipo icono = IconoDeTipo::mensaje;
        QString titulo;
        QString linea;
        // The media address made absolute; the bubble reacts to taps only with one.
        std::optional<QString> direccion;
        // Photos and stickers open the image viewer; anything else is saved.
        bool abreVisor = false;
        QString tituloDelVisor;
        QString claveDeCache;
    };
    // `direccion`: the message's media address made absolute (ApiConfig::mediaUrl).
    static Vista vista(const Message& m, const std::optional<QString>& direccion);
};

class ContenidoDeRespaldo {
public:
    struct Vista {
        QString clave = QStringLiteral("contenido-de-respaldo");
        IconoDeTipo icono;
        QString titulo;
        QString texto = QStringLiteral("Este mensaje no se puede mostrar en esta versión");
        QString etiquetaAccesible;
    };
    static Vista vista(MessageType tipo);
    // The row in place of the bubble's text, at most `ancho` wide: the type's icon (20 px,
    // secondary text), 8 px, the type's label (14 px, text) above the sentence (12 px,
    // secondary text).
    static Parte parte(MessageType tipo, double ancho, const TolvanColors& colores, const QFont& base);
};

}  // namespace tolvan
