#pragma once

// What the client knows about each kind of message, in one place: one descriptor per
// MessageType. Whatever asks whether a kind is a file or a card, whether its text can be
// copied, whether it can be downloaded or how it is forwarded and previewed asks here, so
// that a new kind is described once.

#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/vista_previa.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvan {

struct DescriptorDeTipo {
    // How the kind is shown in the feed.
    enum class Forma : uint8_t {
        texto,    // text in a bubble (links, formatting)
        archivo,  // a file: picture, video, voice note or document
        tarjeta,  // a card drawn from its own record: poll, contact, event, location
        sticker,  // a picture without a bubble
        aviso,    // a line of the system, without a bubble
    };

    MessageType tipo;
    // Its wire value ("image").
    std::string_view wire;
    Forma forma;
    // Whether its text is the message's own words, which "Copiar" copies (a file's text is its
    // caption or name, a sticker has nothing to copy).
    bool textoCopiable;
    // Whether its file can be saved ("Descargar"), given an address.
    bool descargable;
    // Whether a forward rebuilds it as a fresh card from its record (a poll without votes, an
    // event without answers) instead of copying its text and file.
    bool seReenviaComoNuevo;
    // Whether a failed send shows as the message not having gone out (files, and the cards
    // made on this device: contacts, events and locations; a poll is resent as a new one).
    bool fallaComoEnvio;
    // Whether the feed opens it in the picture viewer when tapped.
    bool abreVisor;
    // The kind of its one-line preview, and the words the preview shows when the message has
    // no text of its own (nothing for a text).
    TipoDeVistaPrevia vistaPrevia;
    std::u16string_view nombreEnVistaPrevia;

    bool esArchivo() const { return forma == Forma::archivo; }
    bool esTarjeta() const { return forma == Forma::tarjeta; }
};

// The descriptor of a kind.
const DescriptorDeTipo& descriptorDe(MessageType tipo);
// The descriptor of a wire value; nothing for a text that names no kind (exact match).
const DescriptorDeTipo* descriptorDeWire(std::string_view wire);
const DescriptorDeTipo* descriptorDeWire(const std::optional<QString>& wire);

// Whether a message of the kind named by `wire` has words of its own that "Copiar" copies; a
// text that names no kind is read as a text message's.
bool textoCopiableDe(const std::optional<QString>& wire);
// Whether a message's file can be saved: a kind that is downloaded, and a non-empty address.
bool sePuedeDescargar(const Message& mensaje);
// Whether a message of a card kind carries the record its card is drawn from (its poll,
// contact, event or location); false for the other kinds.
bool tieneSuTarjeta(const Message& mensaje);

}  // namespace tolvan
