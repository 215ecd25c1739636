#include "features/workspace/presentation/widgets/feed/burbuja_de_respaldo.h"

namespace tolvan {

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
        // Types without a label of their own, text among them, fall back to a generic message, so
        // a new type still gets a valid view.
        default:
            return {QStringLiteral("Mensaje"), IconoDeTipo::mensaje};
    }
}

BurbujaDeRespaldo::Vista BurbujaDeRespaldo::vista(const Message& m, const std::optional<QString>& direccion) {
    Vista v;
    const EtiquetaDeTipo tipo = etiquetaDeTipo(m.type);
    // A message that does not say whose it is counts as someone else's, and so its sender is named
    // in the title.
    v.propio = m.isMe.value_or(false);
    v.icono = tipo.icono;
    v.titulo = tipo.texto;
    if (!v.propio && !m.sender.isEmpty()) v.titulo += QStringLiteral(" · ") + m.sender;
    // An empty address is treated as none, so the line below does not offer a download that has no
    // source.
    v.direccion = direccion && !direccion->isEmpty() ? direccion : std::nullopt;
    v.abreVisor = m.type == MessageType::image || m.type == MessageType::sticker;
    if (!v.direccion)
        v.linea = QStringLiteral("No se pudo mostrar este mensaje");
    else if (v.abreVisor)
        v.linea = QStringLiteral("Tocá para ver o descargar");
    else
        v.linea = QStringLiteral("Tocá para descargar");
    // A photo from "Ana" with an address and time "10:05" reads "Foto · Ana" and "Tocá para ver o
    // descargar · 10:05".
    if (!m.time.isEmpty()) v.linea += QStringLiteral(" · ") + m.time;
    v.tituloDelVisor = m.sender.isEmpty() ? QStringLiteral("Imagen") : QStringLiteral("Imagen de ") + m.sender;
    // Without an id no key is set; otherwise all such messages would share "msg_" and one picture
    // could stand for another.
    if (!m.id.isEmpty()) v.claveDeCache = QStringLiteral("msg_") + m.id;
    return v;
}

ContenidoDeRespaldo::Vista ContenidoDeRespaldo::vista(MessageType tipo) {
    const EtiquetaDeTipo e = etiquetaDeTipo(tipo);
    Vista v;
    v.icono = e.icono;
    v.titulo = e.texto;
    v.etiquetaAccesible = e.texto + QStringLiteral(". Este mensaje no se puede mostrar");
    return v;
}

}  // namespace tolvan
