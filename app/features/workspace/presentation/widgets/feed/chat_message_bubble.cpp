/*
 * Decides how a message bubble looks from the message and the width offered, holding no state of
 * its own. The shell separates notices, deleted messages and stickers from normal bubbles, and the
 * flags then say which parts a message has. The size functions turn the row's width into a bubble
 * width, and that budget into sizes for stickers, cards and pictures.
 */
#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"

#include "features/workspace/domain/models/cita_de_mensaje.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

// Local bytes settle it at once. Otherwise the part after the last slash decides: "a.b/foto" has
// no extension there and counts as a picture, "foto.JPG" matches after lowercasing, and "nota.pdf"
// does not.
bool ChatMessageBubble::pareceImagen(const std::optional<QString>& url, bool conBytes) {
    if (conBytes) return true;
    if (!url || url->isEmpty()) return false;
    const QString ultimo = url->mid(url->lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype punto = ultimo.lastIndexOf(QLatin1Char('.'));
    if (punto < 0) return true;
    const QString ext = ultimo.mid(punto + 1).toLower();
    for (const char* valida : {"png", "jpg", "jpeg", "webp", "gif", "bmp"})
        if (ext == QLatin1String(valida)) return true;
    return false;
}

bool ChatMessageBubble::esTextoLargo(const QString& text) {
    return text.size() > 1000 || text.count(QLatin1Char('\n')) >= 20;
}

double ChatMessageBubble::holguraInferior(const Message& m) {
    if (m.type == MessageType::system || m.type == MessageType::sticker || m.deleted.value_or(false)) return 0;
    return tieneReacciones(m) ? 8 : 0;
}

double ChatMessageBubble::anchoMaximo(double maxEntrante, double anchoDePantalla, bool conBotonAlCostado) {
    const bool acotado = std::isfinite(maxEntrante);
    double w = acotado ? maxEntrante : anchoDePantalla;
    if (conBotonAlCostado && acotado) w -= kAnchoBotonAlCostado;
    // Wide rows use a smaller share and a cap. A bounded 400 with the side button gives (400 - 48)
    // * 0.75 = 264; 1200 without it gives 864, cut to 760.
    return w > 700 ? std::min(w * 0.72, 760.0) : w * 0.75;
}

bool ChatMessageBubble::ponerBotonAlCostado(double maxEntrante, bool conBotonAlCostado) {
    return conBotonAlCostado && std::isfinite(maxEntrante);
}

ChatMessageBubble::Esquinas ChatMessageBubble::esquinas(bool propio, bool primeraDeTanda) {
    Esquinas e;
    if (primeraDeTanda) (propio ? e.arribaDerecha : e.arribaIzquierda) = kRadioDeInicio;
    return e;
}

double ChatMessageBubble::ladoDeSticker(double anchoMaximo) { return std::min(anchoMaximo, kLadoDeSticker); }

double ChatMessageBubble::anchoDeTarjeta(double anchoMaximo, double tope) {
    // Both side paddings come off first: a budget of 200 leaves 176, and one under 24 gives 0
    // rather than a negative width.
    return std::clamp(anchoMaximo - 2 * kRellenoHorizontal, 0.0, tope);
}

QSizeF ChatMessageBubble::cajaDeImagen(double disponible, std::optional<double> proporcion) {
    const double ancho = std::clamp(disponible, 0.0, kAnchoDeImagen);
    // Written as a negated comparison so that a ratio that is not a number also falls back to the
    // square.
    if (!proporcion || !(*proporcion > 0)) return {ancho, std::min(ancho, kAltoDeImagen)};
    // At 330 wide, a ratio of 2 gives a height of 165, while 0.5 would give 660 and is cut to 400.
    return {ancho, std::min(ancho / *proporcion, kAltoDeImagen)};
}

std::optional<double> ChatMessageBubble::proporcionDe(const Message& m) {
    if (!m.width || !m.height || *m.width <= 0 || *m.height <= 0) return std::nullopt;
    return static_cast<double>(*m.width) / static_cast<double>(*m.height);
}

// Later flags build on earlier ones, so the order matters: plain text needs conTarjeta, the link
// search needs sinContenido, and the time beside the text needs conEnlace.
ChatMessageBubble::Banderas ChatMessageBubble::banderasDe(const Message& m) {
    Banderas b;
    const MessageType t = m.type;
    b.propio = m.isMe.value_or(false);
    b.pareceImagen = t == MessageType::image && pareceImagen(m.mediaUrl, m.bytes.has_value());
    b.tarea = m.isMilestone.value_or(false);
    b.conTarjeta = tieneSuTarjeta(m);
    const DescriptorDeTipo& tipo = descriptorDe(t);
    b.esTextoPlano = !tipo.esArchivo() && !b.conTarjeta;
    b.sinContenido = b.esTextoPlano && m.text.trimmed().isEmpty();
    b.conEnlace = b.esTextoPlano && !b.sinContenido && FormatoDeMensaje::_firstUrl(m.text).has_value();
    b.horaAlLado = (b.esTextoPlano && !b.sinContenido && !b.conEnlace) || (b.pareceImagen && m.pieDeFoto()) ||
                   m.pieDeVideo().has_value();
    const bool fallido = m.status && *m.status == MessageStatus::failed;
    // A file whose send failed did not go out; a card made here, when its send failed.
    b.noSalio = b.propio && fallido && tipo.fallaComoEnvio && (tipo.esArchivo() || m.fallo().has_value());
    b.puedeReintentar = !m.fallo() || m.fallo()->codigo().reintentable();
    b.cancelado = m.fallo() && m.fallo()->codigo() == CodigoDeFallo::cancelado;
    // A cancelled send gets no side button, although its status is failed.
    b.conBotonAlCostado = b.propio && fallido && !m.deleted.value_or(false) && t != MessageType::system && !b.cancelado;
    return b;
}

// The order of the tests is the rule: a deleted sticker gets the deleted shell, and a notice stays
// a notice even if marked deleted.
ChatMessageBubble::Cascara ChatMessageBubble::cascaraDe(const Message& m) {
    if (m.type == MessageType::system) return Cascara::aviso;
    if (m.deleted.value_or(false)) return Cascara::eliminado;
    if (m.type == MessageType::sticker) return Cascara::sticker;
    return Cascara::burbuja;
}

}  // namespace tolvan
