/*
 * Turns a message type into a label and an icon, and builds from them what stands in for content
 * that can't be shown. BurbujaDeRespaldo::vista only prepares data from a message and its address;
 * ContenidoDeRespaldo::parte also measures the row and returns a part that paints itself. Both go
 * through etiquetaDeTipo, so a type has the same label and icon in either.
 */
#include "features/workspace/presentation/widgets/partes_de_burbuja/burbuja_de_respaldo.h"

#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// There is no default case, so a compiler that checks enum switches can point out a new icon left
// out here. Until it has a case it gets the chat bubble.
NombreDeIcono nombreDe(IconoDeTipo icono) {
    switch (icono) {
        case IconoDeTipo::imagen:
            return "image";
        case IconoDeTipo::video:
            return "videocam";
        case IconoDeTipo::microfono:
            return "mic";
        case IconoDeTipo::archivo:
            return "insert_drive_file";
        case IconoDeTipo::persona:
            return "person";
        case IconoDeTipo::calendario:
            return "event";
        case IconoDeTipo::ubicacion:
            return "place";
        case IconoDeTipo::encuesta:
            return "poll";
        case IconoDeTipo::mensaje:
            break;
    }
    return "chat_bubble_outline";
}

}  // namespace

void pintarIconoDeTipo(QPainter& p, IconoDeTipo icono, const QRectF& cuadro, const QColor& color) {
    pintarIcono(p, nombreDe(icono), cuadro, color);
}

EtiquetaDeTipo etiquetaDeTipo(MessageType tipo) {
    switch (tipo) {
        case MessageType::image:
            return {QStringLiteral("Foto"), IconoDeTipo::imagen};
        case MessageType::sticker:
            return {QStringLiteral("Sticker"), IconoDeTipo::imagen};
        case MessageType::video:
            return {QStringLiteral("Video"), IconoDeTipo::video};
        case MessageType::audio:
            return {QStringLiteral("Audio"), IconoDeTipo::microfono};
        case MessageType::file:
            return {QStringLiteral("Archivo"), IconoDeTipo::archivo};
        case MessageType::contact:
            return {QStringLiteral("Contacto"), IconoDeTipo::persona};
        case MessageType::event:
            return {QStringLiteral("Evento"), IconoDeTipo::calendario};
        case MessageType::location:
            return {QStringLiteral("Ubicación"), IconoDeTipo::ubicacion};
        case MessageType::poll:
            return {QStringLiteral("Encuesta"), IconoDeTipo::encuesta};
        // Also takes types added later, so each type has a label and an icon.
        default:
            return {QStringLiteral("Mensaje"), IconoDeTipo::mensaje};
    }
}

// Works in order: the address is settled first, because the line's text depends on it, and the
// time is appended last.
BurbujaDeRespaldo::Vista BurbujaDeRespaldo::vista(const Message& m, const std::optional<QString>& direccion) {
    Vista v;
    const EtiquetaDeTipo tipo = etiquetaDeTipo(m.type);
    // A message that doesn't say whose it is counts as someone else's.
    v.propio = m.isMe.value_or(false);
    v.icono = tipo.icono;
    v.titulo = tipo.texto;
    // Another person's photo reads "Foto · " and the sender; one's own reads just "Foto".
    if (!v.propio && !m.sender.isEmpty()) v.titulo += QStringLiteral(" · ") + m.sender;
    // An empty address becomes none, so the checks that follow, here and in users of the view,
    // need only ask whether there is one.
    v.direccion = direccion && !direccion->isEmpty() ? direccion : std::nullopt;
    v.abreVisor = descriptorDe(m.type).abreVisor;
    // The missing address comes first: even a type that opens the viewer gets no invitation to tap
    // without one.
    if (!v.direccion)
        v.linea = QStringLiteral("No se pudo mostrar este mensaje");
    else if (v.abreVisor)
        v.linea = QStringLiteral("Tocá para ver o descargar");
    else
        v.linea = QStringLiteral("Tocá para descargar");
    // The bubble's clock, as every other bubble shows it: the time text, or the creation time.
    const QString hora = clockLabel(m.createdAtMs, m.time);
    if (!hora.isEmpty()) v.linea += QStringLiteral(" · ") + hora;
    v.tituloDelVisor = m.sender.isEmpty() ? QStringLiteral("Imagen") : QStringLiteral("Imagen de ") + m.sender;
    // Without an id the key stays empty, so messages lacking one don't all share the bare "msg_".
    if (!m.id.isEmpty()) v.claveDeCache = QStringLiteral("msg_") + m.id;
    return v;
}

// The sentence shown is the default in Vista. The accessible label joins type and notice in one
// text, such as "Foto. Este mensaje no se puede mostrar".
ContenidoDeRespaldo::Vista ContenidoDeRespaldo::vista(MessageType tipo) {
    const EtiquetaDeTipo e = etiquetaDeTipo(tipo);
    Vista v;
    v.icono = e.icono;
    v.titulo = e.texto;
    v.etiquetaAccesible = e.texto + QStringLiteral(". Este mensaje no se puede mostrar");
    return v;
}

// Measures with the same fonts and text width that the painter uses later, so the reserved height
// fits the lines drawn.
Parte ContenidoDeRespaldo::parte(MessageType tipo, double ancho, const TolvanColors& colores, const QFont& base) {
    const Vista v = vista(tipo);
    QFont titulo = base;
    titulo.setPixelSize(14);
    QFont texto = base;
    texto.setPixelSize(12);
    const QFontMetricsF mt(titulo), mx(texto);
    constexpr double kIcono = 20, kHueco = 8;
    // A width of 200 leaves 172 for the text. The floor of 1 keeps the width positive when the
    // bubble is narrower than icon and gap.
    const double libre = std::max(1.0, ancho - kIcono - kHueco);
    // The sentence wraps when the bubble is narrow.
    const QRectF frase = mx.boundingRect(QRectF(0, 0, libre, 1e6), Qt::TextWordWrap, v.texto);
    // The row shrinks to its content: at 200, a title of 40 and a sentence of 150 give 28 + 150 =
    // 178. A title too long is capped here and elided when painted.
    const double w = std::min(ancho, kIcono + kHueco + std::max(mt.horizontalAdvance(v.titulo), frase.width()));
    const double alto = std::max(kIcono, mt.height() + frase.height());
    // Sizes are rounded up so that no fraction of the text is cut off. The painter runs after this
    // function has returned, so it captures its values by copy.
    return Parte(
        QSizeF(std::ceil(w), std::ceil(alto)), false, [v, titulo, texto, libre, colores](QPainter& p, const QRectF& r) {
            const QFontMetricsF ft(titulo);
            // Centred on the full height of the row, not on the title's line.
            pintarIconoDeTipo(p, v.icono, QRectF(r.left(), r.top() + (r.height() - kIcono) / 2, kIcono, kIcono),
                              colores.textoSecundario);
            const double x = r.left() + kIcono + kHueco;
            p.setFont(titulo);
            p.setPen(colores.texto);
            p.drawText(QRectF(x, r.top(), libre, ft.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       ft.elidedText(v.titulo, Qt::ElideRight, libre));
            p.setFont(texto);
            p.setPen(colores.textoSecundario);
            // The sentence gets all the height below the title, wrapped at `libre` as when
            // measured.
            p.drawText(QRectF(x, r.top() + ft.height(), libre, r.height() - ft.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, v.texto);
        });
}

}  // namespace tolvan
