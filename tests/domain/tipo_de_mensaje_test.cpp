// One descriptor per message kind, and the answers read from it: the wire value, how the
// kind is shown, copied, saved, forwarded and previewed.

#include "features/workspace/domain/models/tipo_de_mensaje.h"

#include "message_test_util.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <iterator>
#include <optional>
#include <string>

namespace {

using tolvan::DescriptorDeTipo;
using tolvan::Json;
using tolvan::Message;
using tolvan::MessageType;
using tolvan::TipoDeVistaPrevia;
using tolvan::test::u8;
using Forma = DescriptorDeTipo::Forma;

// Compares a hand-written table with the descriptors that descriptorDe returns, then goes back
// from the wire value to the same descriptor. A new message kind needs a row here, and a changed
// flag in a descriptor must be changed in its row too.
TEST(DescriptorDeTipo, EachKindSaysWhatItIs) {
    // The rows fill these fields by position, and the five flags are neighbouring bools, so two
    // swapped values still compile. Their order is copy, save, forward as new, fail as a send,
    // open the viewer.
    struct Caso {
        MessageType tipo;
        const char* wire;
        Forma forma;
        bool copiable, descargable, reenvioNuevo, fallaComoEnvio, abreVisor;
        TipoDeVistaPrevia vista;
        // What the preview of a message of this kind without text shows.
        const char* sinTexto;
    };
    // The flags don't follow from the forma alone. Poll and contact are both tarjeta, yet poll has
    // fallaComoEnvio false and contact has it true; image and video are both archivo, yet image
    // alone of the two opens the viewer.
    const Caso casos[] = {
        {MessageType::user, "user", Forma::texto, true, false, false, false, false, TipoDeVistaPrevia::texto, ""},
        {MessageType::system, "system", Forma::aviso, true, false, false, false, false, TipoDeVistaPrevia::texto, ""},
        {MessageType::image, "image", Forma::archivo, false, true, false, true, true, TipoDeVistaPrevia::foto, "Foto"},
        {MessageType::video, "video", Forma::archivo, false, true, false, true, false, TipoDeVistaPrevia::video,
         "Video"},
        {MessageType::audio, "audio", Forma::archivo, false, true, false, true, false, TipoDeVistaPrevia::notaDeVoz,
         "Nota de voz"},
        {MessageType::file, "file", Forma::archivo, false, true, false, true, false, TipoDeVistaPrevia::archivo,
         "Archivo"},
        {MessageType::sticker, "sticker", Forma::sticker, false, false, false, false, true, TipoDeVistaPrevia::sticker,
         "Sticker"},
        {MessageType::poll, "poll", Forma::tarjeta, true, false, true, false, false, TipoDeVistaPrevia::encuesta,
         "Encuesta"},
        {MessageType::contact, "contact", Forma::tarjeta, true, false, true, true, false, TipoDeVistaPrevia::contacto,
         "Contacto"},
        {MessageType::event, "event", Forma::tarjeta, true, false, true, true, false, TipoDeVistaPrevia::evento,
         "Evento"},
        {MessageType::location, "location", Forma::tarjeta, true, false, true, true, false,
         TipoDeVistaPrevia::ubicacion, "Ubicación"},
    };
    // Stops the test before the loop when a kind is added to MessageType without a row, since
    // kCantidad would then be 12 against 11 rows.
    ASSERT_EQ(std::size(casos), static_cast<size_t>(MessageType::kCantidad));
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.wire);
        // Held by reference because the lookups below compare addresses with &d; a copy would have
        // another address and fail them.
        const DescriptorDeTipo& d = tolvan::descriptorDe(k.tipo);
        EXPECT_EQ(d.tipo, k.tipo);
        EXPECT_EQ(d.wire, k.wire);
        EXPECT_EQ(k.tipo.name(), k.wire);
        EXPECT_EQ(d.forma, k.forma);
        // esArchivo and esTarjeta have no column of their own: they must agree with forma, so
        // sticker, texto and aviso rows expect false from both.
        EXPECT_EQ(d.esArchivo(), k.forma == Forma::archivo);
        EXPECT_EQ(d.esTarjeta(), k.forma == Forma::tarjeta);
        EXPECT_EQ(d.textoCopiable, k.copiable);
        EXPECT_EQ(d.descargable, k.descargable);
        EXPECT_EQ(d.seReenviaComoNuevo, k.reenvioNuevo);
        EXPECT_EQ(d.fallaComoEnvio, k.fallaComoEnvio);
        EXPECT_EQ(d.abreVisor, k.abreVisor);
        EXPECT_EQ(d.vistaPrevia, k.vista);
        // Two blanks stand for a message without text, so blanks have to count as empty. An image
        // then shows "Foto", while user and system have no substitute word and give an empty text.
        EXPECT_EQ(tolvan::vistaPreviaDeMensaje(u8(k.wire), u8("  ")).texto, u8(k.sinTexto));
        EXPECT_EQ(tolvan::vistaPreviaDeMensaje(u8(k.wire), u8("  ")).tipo, k.vista);
        // The wire value leads back to the same descriptor, in both spellings of the text.
        EXPECT_EQ(tolvan::descriptorDeWire(std::string(k.wire)), &d);
        EXPECT_EQ(tolvan::descriptorDeWire(std::optional<QString>(u8(k.wire))), &d);
        EXPECT_EQ(MessageType::fromString(std::string_view(k.wire)), k.tipo);
        // A message of the kind with a file address can be saved exactly when the kind is.
        const Json conArchivo = {{"id", "m"}, {"type", k.wire}, {"mediaUrl", "/uploads/a"}};
        // The address is present in each row, so the kind alone decides. A sticker with a mediaUrl
        // still gives false.
        EXPECT_EQ(tolvan::sePuedeDescargar(Message::fromMap(conArchivo)), k.descargable);
    }
}

// Matching a wire value is exact: case, a leading blank or an added plural letter is enough to
// find no descriptor.
TEST(DescriptorDeTipo, ATextThatNamesNoKindHasNone) {
    for (const char* wire : {"", "foto", "IMAGE", " image", "images", "stickers"}) {
        SCOPED_TRACE(wire);
        EXPECT_EQ(tolvan::descriptorDeWire(std::string(wire)), nullptr);
        // The two lookups differ on unknown text: fromString falls back to user, while
        // descriptorDeWire gives nullptr. Code that must tell an unknown kind from a real "user"
        // needs the second.
        EXPECT_EQ(MessageType::fromString(std::string_view(wire)), MessageType::user);
    }
    // An absent value behaves like an unknown one in both lookups.
    EXPECT_EQ(tolvan::descriptorDeWire(std::optional<QString>()), nullptr);
    EXPECT_EQ(MessageType::fromString(std::optional<std::string_view>()), MessageType::user);
}

// Both conditions are needed: an empty or missing mediaUrl refuses a kind that can be saved, and a
// sticker is refused despite its address. A numeric type is also refused, without fromMap
// throwing.
TEST(SePuedeDescargar, NeedsAnAddressAndASaveableType) {
    struct Caso {
        const char* json;
        bool esperado;
    } casos[] = {
        {R"({"type":"image","mediaUrl":"/uploads/a.jpg"})", true},
        {R"({"type":"file","mediaUrl":"/uploads/a.pdf"})", true},
        {R"({"type":"sticker","mediaUrl":"/uploads/a.png"})", false},
        {R"({"type":"audio","mediaUrl":""})", false},
        {R"({"type":"video"})", false},
        {R"({"type":3,"mediaUrl":"/uploads/a"})", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(tolvan::sePuedeDescargar(Message::fromMap(Json::parse(caso.json))), caso.esperado) << caso.json;
}

}  // namespace
