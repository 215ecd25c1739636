/*
 * Checks the short texts that stand for a message in a chat list or a quote. A message map becomes
 * a stored label, and the label is later parsed back into a kind and a summary. The label does not
 * carry the message type, so its reading depends on brackets and leading emojis. Quoted messages
 * take another path, straight from type and text to the summary, with slightly different rules for
 * blanks. The voice note duration formatter and the search text built from a label are checked at
 * the end.
 */
#include "features/workspace/domain/models/vista_previa.h"

#include "message_test_util.h"

#include <nlohmann/json.hpp>

using tolvan::Json;
using tolvan::ResumenDeMensaje;
using tolvan::TipoDeVistaPrevia;
using tolvan::test::u8;

namespace tolvan {
// Found by argument-dependent lookup, so it lives beside the type.
void PrintTo(const ResumenDeMensaje& r, std::ostream* os) { *os << r.toString().toStdString(); }
}  // namespace tolvan

namespace {

// From a message map to the label stored in the chat, and from that label to what the
// chat row draws.
struct EtiquetaCase {
    // Used as the test name through the lambda below, so it has to be unique and free of blanks.
    const char* name;
    Json message;
    const char* label;
    TipoDeVistaPrevia tipo;
    const char* resumen;
    friend void PrintTo(const EtiquetaCase& c, std::ostream* os) { *os << c.name; }
};

class Etiqueta : public ::testing::TestWithParam<EtiquetaCase> {};

// Feeds the label produced by the first call into the second, so a change in the written format
// that the reader doesn't follow fails here.
TEST_P(Etiqueta, LabelAndItsReading) {
    const auto& c = GetParam();
    const QString label = tolvan::etiquetaDeMensaje(c.message);
    EXPECT_EQ(label, u8(c.label));
    EXPECT_EQ(tolvan::vistaPreviaDeEtiqueta(label), (ResumenDeMensaje{c.tipo, u8(c.resumen)}));
}

// A caption equal to the kind's own word, like "Foto" or " Video ", counts as no caption. For
// polls the question in the map wins over the text; for contacts and events the text serves when
// the map is missing, its prefix is not doubled, and an event text is cut at the first middle dot.
// A duration may be a number or a numeric text, and 0.4 rounds to zero and is left out. A user
// text starting with 📊 reads back as a poll, because the label has lost the type.
INSTANTIATE_TEST_SUITE_P(
    Cases, Etiqueta,
    ::testing::Values(
        EtiquetaCase{"imageFoto", {{"type", "image"}, {"text", "Foto"}}, "[Imagen]", TipoDeVistaPrevia::foto, "Foto"},
        EtiquetaCase{"imageCaption",
                     {{"type", "image"}, {"text", "  Playa  "}},
                     "[Imagen] Playa",
                     TipoDeVistaPrevia::foto,
                     "Playa"},
        EtiquetaCase{
            "videoPlain", {{"type", "video"}, {"text", " Video "}}, "[Video]", TipoDeVistaPrevia::video, "Video"},
        EtiquetaCase{
            "fileEmpty", {{"type", "file"}, {"text", ""}}, "[Archivo: ]", TipoDeVistaPrevia::archivo, "Archivo"},
        EtiquetaCase{"fileName",
                     {{"type", "file"}, {"text", "informe.pdf"}},
                     "[Archivo: informe.pdf]",
                     TipoDeVistaPrevia::archivo,
                     "informe.pdf"},
        EtiquetaCase{"sticker", {{"type", "sticker"}}, "[Sticker]", TipoDeVistaPrevia::sticker, "Sticker"},
        EtiquetaCase{"voice75",
                     {{"type", "audio"}, {"duration", 75}},
                     "🎤 Nota de voz (1:15)",
                     TipoDeVistaPrevia::notaDeVoz,
                     "Nota de voz (1:15)"},
        EtiquetaCase{"voiceHour",
                     {{"type", "audio"}, {"duration", 3600}},
                     "🎤 Nota de voz (1:00:00)",
                     TipoDeVistaPrevia::notaDeVoz,
                     "Nota de voz (1:00:00)"},
        EtiquetaCase{"voiceShort",
                     {{"type", "audio"}, {"duration", 0.4}},
                     "🎤 Nota de voz",
                     TipoDeVistaPrevia::notaDeVoz,
                     "Nota de voz"},
        EtiquetaCase{"voiceText",
                     {{"type", "audio"}, {"duration", " 75 "}},
                     "🎤 Nota de voz (1:15)",
                     TipoDeVistaPrevia::notaDeVoz,
                     "Nota de voz (1:15)"},
        EtiquetaCase{"voiceBadDuration",
                     {{"type", "audio"}, {"duration", "largo"}},
                     "🎤 Nota de voz",
                     TipoDeVistaPrevia::notaDeVoz,
                     "Nota de voz"},
        EtiquetaCase{"pollFromMap",
                     {{"type", "poll"}, {"text", "otra"}, {"poll", {{"question", " ¿Vamos? "}}}},
                     "📊 Encuesta: ¿Vamos?",
                     TipoDeVistaPrevia::encuesta,
                     "Encuesta: ¿Vamos?"},
        EtiquetaCase{"pollEmpty",
                     {{"type", "poll"}, {"text", ""}, {"poll", Json::object()}},
                     "📊 Encuesta: ",
                     TipoDeVistaPrevia::encuesta,
                     "Encuesta:"},
        EtiquetaCase{"contactFromText",
                     {{"type", "contact"}, {"text", " Contacto: Ana "}},
                     "👤 Contacto: Ana",
                     TipoDeVistaPrevia::contacto,
                     "Contacto: Ana"},
        EtiquetaCase{"contactFromMap",
                     {{"type", "contact"}, {"contact", {{"name", "Beto"}}}},
                     "👤 Contacto: Beto",
                     TipoDeVistaPrevia::contacto,
                     "Contacto: Beto"},
        EtiquetaCase{"eventMap",
                     {{"type", "event"}, {"event", {{"title", " Cena "}}}},
                     "📅 Evento: Cena",
                     TipoDeVistaPrevia::evento,
                     "Evento: Cena"},
        EtiquetaCase{"eventCancelledBlank",
                     {{"type", "event"}, {"event", {{"title", " "}, {"cancelled", true}}}},
                     "📅 Evento cancelado: ",
                     TipoDeVistaPrevia::evento,
                     "Evento cancelado:"},
        EtiquetaCase{"eventFromText",
                     {{"type", "event"}, {"text", "Evento: Asado · 5 Mar 2025 · Club"}},
                     "📅 Evento: Asado",
                     TipoDeVistaPrevia::evento,
                     "Evento: Asado"},
        EtiquetaCase{"locationMap",
                     {{"type", "location"}, {"location", {{"lat", 1}, {"lng", 2}, {"address", " Casa "}}}},
                     "📍 Ubicación: Casa",
                     TipoDeVistaPrevia::ubicacion,
                     "Ubicación: Casa"},
        EtiquetaCase{"locationNone",
                     {{"type", "location"}, {"text", "cualquier cosa"}},
                     "📍 Ubicación",
                     TipoDeVistaPrevia::ubicacion,
                     "Ubicación"},
        EtiquetaCase{"userLooksLikePoll",
                     {{"type", "user"}, {"text", "📊 no es encuesta"}},
                     "📊 no es encuesta",
                     TipoDeVistaPrevia::encuesta,
                     "no es encuesta"},
        EtiquetaCase{"plainKeepsBlanks", {{"text", "  hola  "}}, "  hola  ", TipoDeVistaPrevia::texto, "  hola  "},
        EtiquetaCase{"numericText", {{"type", "system"}, {"text", 12}}, "12", TipoDeVistaPrevia::texto, "12"}),
    [](const auto& info) { return std::string(info.param.name); });

// Labels given directly, including forms that the cases above don't produce, such as "[Imagen:
// ...]" or an emoji with nothing after it.
struct LabelCase {
    const char* label;
    TipoDeVistaPrevia tipo;
    const char* texto;
    friend void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.label; }
};

class Label : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Label, ReadsStoredLabels) {
    EXPECT_EQ(tolvan::vistaPreviaDeEtiqueta(u8(GetParam().label)),
              (ResumenDeMensaje{GetParam().tipo, u8(GetParam().texto)}));
}

// An image label shows its description, but "foto.png" looks like a file name and gives way to
// "Foto". A label without its closing bracket is plain text and stays as it is. An emoji alone
// takes the kind's default word, and blanks around a bracketed label don't prevent its
// recognition.
INSTANTIATE_TEST_SUITE_P(
    Cases, Label,
    ::testing::Values(LabelCase{"[Imagen: Captura de pantalla]", TipoDeVistaPrevia::foto, "Captura de pantalla"},
                      LabelCase{"[Imagen: foto.png]", TipoDeVistaPrevia::foto, "Foto"},
                      LabelCase{"[Archivo: informe.pdf", TipoDeVistaPrevia::texto, "[Archivo: informe.pdf"},
                      LabelCase{"[Archivo:]", TipoDeVistaPrevia::archivo, "Archivo"},
                      LabelCase{"🎤", TipoDeVistaPrevia::notaDeVoz, "Nota de voz"},
                      LabelCase{"📍", TipoDeVistaPrevia::ubicacion, "Ubicación"},
                      LabelCase{" [Sticker] ", TipoDeVistaPrevia::sticker, "Sticker"}));

TEST(Buscable, LabelPlusSummary) {
    // Label and summary are joined with a line break, so a search can match either the stored form
    // or the visible one.
    EXPECT_EQ(tolvan::textoBuscableDeEtiqueta(u8("[Sticker]")), u8("[Sticker]\nSticker"));
    // The summary of a plain text is the text itself, blanks included, so it is not added a second
    // time.
    EXPECT_EQ(tolvan::textoBuscableDeEtiqueta(u8("  hola ")), u8("  hola "));
}

// A missing type is a case of its own, hence the optional.
struct ResumenCase {
    std::optional<QString> type;
    const char* text;
    TipoDeVistaPrevia tipo;
    const char* resumen;
    // The type is not unique among the cases, since location appears twice. It can serve for
    // printing but not as a test name, which is why the suite below keeps GoogleTest's numbering.
    friend void PrintTo(const ResumenCase& c, std::ostream* os) { *os << c.type.value_or("-").toStdString(); }
};

class DeMensaje : public ::testing::TestWithParam<ResumenCase> {};

// The type is known here, so nothing is deduced from emojis or brackets in the text.
TEST_P(DeMensaje, SummaryOfAQuotedMessage) {
    const auto& c = GetParam();
    // Unlike the reading of a label, which keeps the blanks of "  hola  ", this path trims plain
    // text to "hola".
    EXPECT_EQ(tolvan::vistaPreviaDeMensaje(c.type, u8(c.text)), (ResumenDeMensaje{c.tipo, u8(c.resumen)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeMensaje,
                         ::testing::Values(ResumenCase{std::nullopt, "  hola  ", TipoDeVistaPrevia::texto, "hola"},
                                           ResumenCase{u8("image"), " ", TipoDeVistaPrevia::foto, "Foto"},
                                           ResumenCase{u8("audio"), "", TipoDeVistaPrevia::notaDeVoz, "Nota de voz"},
                                           ResumenCase{u8("file"), " a.pdf ", TipoDeVistaPrevia::archivo, "a.pdf"},
                                           ResumenCase{u8("sticker"), "x", TipoDeVistaPrevia::sticker, "Sticker"},
                                           ResumenCase{u8("event"), "", TipoDeVistaPrevia::evento, "Evento"},
                                           ResumenCase{u8("location"), "", TipoDeVistaPrevia::ubicacion, "Ubicación"},
                                           ResumenCase{u8("location"),
                                                       "Ubicación: Casa https://www.openstreetmap.org/?mlat=1&mlon=2",
                                                       TipoDeVistaPrevia::ubicacion, "Ubicación: Casa"},
                                           ResumenCase{u8("Image"), " x ", TipoDeVistaPrevia::texto, "x"}));

// Seconds are rounded before they are split, so 59.5 becomes 60 and shows as "1:00", not "0:60".
// Hours appear when needed, with minutes padded: 3725 is 1 h, 2 min and 5 s, hence "1:02:05".
TEST(Duracion, FormatsAndRejects) {
    EXPECT_EQ(tolvan::formatearDuracionDeAudio(59.5), u8("1:00"));
    EXPECT_EQ(tolvan::formatearDuracionDeAudio(3725), u8("1:02:05"));
    // Values that can't be a duration give no text: negative, not a number, or, like 1e300, far
    // beyond what an integer count of seconds can hold.
    EXPECT_FALSE(tolvan::formatearDuracionDeAudio(-3));
    EXPECT_FALSE(tolvan::formatearDuracionDeAudio(std::nan("")));
    EXPECT_FALSE(tolvan::formatearDuracionDeAudio(1e300));
    // The JSON form of the function takes a pointer, so the value needs a variable. A boolean must
    // not be read as 1 second.
    const Json flag = true;
    EXPECT_FALSE(tolvan::formatearDuracionDeAudio(&flag));
    // The mark is removed together with the blanks after it, but it has to be the very first
    // character: with a blank before it the function gives nothing back.
    EXPECT_EQ(tolvan::sinMarcaDeNotaDeVoz(u8("🎤   Nota")), u8("Nota"));
    EXPECT_FALSE(tolvan::sinMarcaDeNotaDeVoz(u8(" 🎤 Nota")));
    EXPECT_EQ(ResumenDeMensaje({TipoDeVistaPrevia::foto, u8("Foto")}).toString(),
              u8("ResumenDeMensaje(TipoDeVistaPrevia.foto, \"Foto\")"));
}

}  // namespace
