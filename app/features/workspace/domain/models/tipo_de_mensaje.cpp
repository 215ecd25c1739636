/*
 * Holds one table row per message type with its wire name, the way it is shown and what may be
 * done with it, and answers questions from it. Lookups go by type through the index or by wire
 * name through a search. The last two functions also look into the message itself, because the
 * type alone does not say whether a file or card is there.
 */
#include "features/workspace/domain/models/tipo_de_mensaje.h"

#include <array>

namespace tolvan {
namespace {

using Forma = DescriptorDeTipo::Forma;
using Vista = TipoDeVistaPrevia;

// In MessageType's order.
constexpr std::array<DescriptorDeTipo, MessageType::kCantidad> kDescriptores{{
    // kind, wire, shown as, copy, download, forward new, fails as send, viewer, preview
    {MessageType::user, "user", Forma::texto, true, false, false, false, false, Vista::texto, u""},
    {MessageType::system, "system", Forma::aviso, true, false, false, false, false, Vista::texto, u""},
    {MessageType::image, "image", Forma::archivo, false, true, false, true, true, Vista::foto, u"Foto"},
    {MessageType::video, "video", Forma::archivo, false, true, false, true, false, Vista::video, u"Video"},
    {MessageType::audio, "audio", Forma::archivo, false, true, false, true, false, Vista::notaDeVoz, u"Nota de voz"},
    {MessageType::file, "file", Forma::archivo, false, true, false, true, false, Vista::archivo, u"Archivo"},
    {MessageType::sticker, "sticker", Forma::sticker, false, false, false, false, true, Vista::sticker, u"Sticker"},
    {MessageType::poll, "poll", Forma::tarjeta, true, false, true, false, false, Vista::encuesta, u"Encuesta"},
    {MessageType::contact, "contact", Forma::tarjeta, true, false, true, true, false, Vista::contacto, u"Contacto"},
    {MessageType::event, "event", Forma::tarjeta, true, false, true, true, false, Vista::evento, u"Evento"},
    {MessageType::location, "location", Forma::tarjeta, true, false, true, true, false, Vista::ubicacion, u"Ubicación"},
}};

// Evaluated while compiling: descriptorDe uses the type's index as the row number, so two swapped
// rows stop the build instead of giving a type the wrong row.
constexpr bool enOrden() {
    for (int i = 0; i < MessageType::kCantidad; ++i)
        if (kDescriptores[static_cast<size_t>(i)].tipo.index() != i) return false;
    return true;
}
static_assert(enOrden(), "one descriptor per MessageType, in its order");

}  // namespace

const DescriptorDeTipo& descriptorDe(MessageType tipo) { return kDescriptores[static_cast<size_t>(tipo.index())]; }

const DescriptorDeTipo* descriptorDeWire(std::string_view wire) {
    // The result points into the constant table and stays valid for the whole run; an unknown name
    // gives nullptr.
    for (const DescriptorDeTipo& d : kDescriptores)
        if (d.wire == wire) return &d;
    return nullptr;
}

const DescriptorDeTipo* descriptorDeWire(const std::optional<QString>& wire) {
    if (!wire) return nullptr;
    // Needs a name of its own, as the view passed on refers to these bytes and does not own them.
    const QByteArray utf8 = wire->toUtf8();
    return descriptorDeWire(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

bool textoCopiableDe(const std::optional<QString>& wire) {
    const DescriptorDeTipo* tipo = descriptorDeWire(wire);
    // A missing or unknown wire name counts as copyable, as a plain text does.
    return !tipo || tipo->textoCopiable;
}

bool sePuedeDescargar(const Message& mensaje) {
    // The type must allow it and there must be a non-empty address to fetch from.
    return descriptorDe(mensaje.type).descargable && mensaje.mediaUrl && !mensaje.mediaUrl->isEmpty();
}

// A card type whose content is absent gives false, so callers can tell a poll message without a
// poll from a complete one.
bool tieneSuTarjeta(const Message& mensaje) {
    switch (mensaje.type) {
        case MessageType::poll:
            return mensaje.poll().has_value();
        case MessageType::contact:
            return mensaje.contact().has_value();
        case MessageType::event:
            return mensaje.event().has_value();
        case MessageType::location:
            return mensaje.location().has_value();
        default:
            return false;
    }
}

}  // namespace tolvan
