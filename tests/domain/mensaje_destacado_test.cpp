/*
 * Checks how a starred message is read from a JSON map and how its preview, author and date are
 * worked out. fromMap answers in three ways: an entry, nothing when the ids are unusable, or
 * ErrorDeFormato for a mistyped time. The author and date come from the inner message, with
 * substitutes when it lacks them. The previews are tested by a table on vistaPreviaDe, which needs
 * only the message map.
 */
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/mensaje_destacado.h"

#include "registros_test_util.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

using test::json;

TEST(MensajeDestacadoTest, EntryWithoutMessageGetsItsIdOnly) {
    const auto d =
        MensajeDestacado::fromMap(json(R"({"messageId": "", "chatId": "c1", "isGroup": "true", "starredAt": 7})"));
    ASSERT_TRUE(d);
    // An empty messageId is still text, so it is accepted and copied into the message made up for
    // the entry.
    EXPECT_EQ(d->message(), json(R"({"id": ""})"));
    EXPECT_EQ(d->chatName, QString());
    // Only a real boolean counts; the text "true" does not.
    EXPECT_FALSE(d->isGroup);
    EXPECT_EQ(d->vistaPrevia(), QStringLiteral("Mensaje"));
    EXPECT_EQ(d->autor(), QStringLiteral("Alguien"));
    // With no date in the message, the time of starring is used.
    EXPECT_EQ(d->fechaMs(), 7);
}

TEST(MensajeDestacadoTest, NeedsTextIdsAndRejectsMistypedTimes) {
    // A missing or non-text id gives no entry, without an exception.
    for (const char* t : {R"({"messageId": "m"})", R"({"messageId": 1, "chatId": "c"})", "[]"}) {
        EXPECT_FALSE(MensajeDestacado::fromMap(json(t))) << t;
    }
    // The time inside the message is checked while reading, so a bad one fails here and not later
    // in fechaMs().
    for (const char* t : {R"({"messageId": "m", "chatId": "c", "starredAt": "hoy"})",
                          R"({"messageId": "m", "chatId": "c", "message": {"createdAtMs": "hoy"}})"}) {
        EXPECT_THROW(MensajeDestacado::fromMap(json(t)), ErrorDeFormato) << t;
    }
}

TEST(MensajeDestacadoTest, AuthorAndDateComeFromTheMessage) {
    const auto d =
        MensajeDestacado::fromMap(json(R"({"messageId": "m", "chatId": "c", "chatName": "Diseño", "isGroup": true,
        "starredAt": 7, "message": {"id": "m", "sender": "  Ana ", "createdAtMs": 5.5}})"));
    EXPECT_TRUE(d->isGroup);
    EXPECT_EQ(d->autor(), QStringLiteral("Ana"));
    // The message's own time wins over starredAt 7, and 5.5 is cut to 5.
    EXPECT_EQ(d->fechaMs(), 5);
    const auto yo = MensajeDestacado::fromMap(
        json(R"({"messageId": "m", "chatId": "c", "message": {"isMe": true, "sender": "Ana"}})"));
    // isMe takes precedence over the sender's name.
    EXPECT_EQ(yo->autor(), QStringLiteral("Vos"));
    // Neither time is there, so there is no date, rather than a zero.
    EXPECT_FALSE(yo->fechaMs());
}

struct CasoDeVista {
    const char* mensaje;
    const char* vista;
};

class VistaPreviaTest : public ::testing::TestWithParam<CasoDeVista> {};

TEST_P(VistaPreviaTest, OneLinePerType) {
    EXPECT_EQ(MensajeDestacado::vistaPreviaDe(json(GetParam().mensaje)), QString::fromUtf8(GetParam().vista))
        << GetParam().mensaje;
}

// A poll shows its trimmed question, then its text, then the bare label. Stickers and audio ignore
// their text, and an event shows its text without a label. A type that isn't text is treated as a
// plain message, so the number 12 is shown as "12".
INSTANTIATE_TEST_SUITE_P(
    Tipos, VistaPreviaTest,
    ::testing::Values(CasoDeVista{R"({"type": "sticker", "text": "x"})", "Sticker"},
                      CasoDeVista{R"({"type": "poll", "text": "t", "poll": {"question": "  ¿Cuándo?  "}})",
                                  "Encuesta: ¿Cuándo?"},
                      CasoDeVista{R"({"type": "poll", "text": " Texto ", "poll": {}})", "Encuesta: Texto"},
                      CasoDeVista{R"({"type": "poll", "text": "  ", "poll": {"question": "   "}})", "Encuesta"},
                      CasoDeVista{R"({"type": "image"})", "Foto"},
                      CasoDeVista{R"({"type": "image", "text": " Playa "})", "Foto: Playa"},
                      CasoDeVista{R"({"type": "video", "text": "Clip"})", "Video: Clip"},
                      CasoDeVista{R"({"type": "audio", "text": "lo que sea"})", "Audio"},
                      CasoDeVista{R"({"type": "file", "text": "a.pdf"})", "Archivo: a.pdf"},
                      CasoDeVista{R"({"type": "file"})", "Archivo"}, CasoDeVista{R"({"type": "contact"})", "Contacto"},
                      CasoDeVista{R"({"type": "event", "text": "Reunión"})", "Reunión"},
                      CasoDeVista{R"({"type": "event"})", "Evento"},
                      CasoDeVista{R"({"type": "location"})", "Ubicación"},
                      CasoDeVista{R"({"type": "user", "text": " hola "})", "hola"},
                      CasoDeVista{R"({"type": 3, "text": 12})", "12"}, CasoDeVista{R"({})", "Mensaje"}));

}  // namespace
}  // namespace tolvan
