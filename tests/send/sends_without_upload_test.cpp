// Stickers, events, polls, locations and shared contacts: optimistic message, preview and
// envelope, and when the reply target is taken.

#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/presentation/controllers/send/envios_sin_subida.h"
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"

#include <QDate>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {
namespace {

// Checks the functions that turn a sticker, event, poll, location or contact into an optional send
// made of the message shown at once, its preview line and the envelope for the server. Most of
// them get the reply target through a callback that the fixture counts, so a test can tell whether
// refused input used it up. An empty result means nothing is to be sent, and a null envelope means
// the message is shown but not queued.
class EnviosSinSubidaTest : public ::testing::Test {
protected:
    // tomarRespuesta works on the fixture's own respondiendoA, so a target taken by one send is no
    // longer there for the next. The lambda keeps a pointer to the fixture and must not outlive
    // it.
    TomarRespuesta tomar() {
        return [this] {
            ++tomas;
            return tomarRespuesta(respondiendoA);
        };
    }
    std::optional<Json> respondiendoA = Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "x"}};
    int tomas = 0;
    const std::optional<QString> yo = QStringLiteral("u-yo");
};

TEST_F(EnviosSinSubidaTest, StickerCarriesTheReplyAndOnlyItsUrl) {
    // A sticker without an address is refused before the callback runs, which the zero count
    // confirms.
    EXPECT_FALSE(envioDeSticker("c1", "1-0", "", tomar()));
    EXPECT_EQ(tomas, 0);
    const auto e = envioDeSticker("c1", "1-1", "/u/s.png", tomar());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->vistaPrevia, QStringLiteral("[Sticker]"));
    EXPECT_EQ(e->mensaje->at("text"), "");
    EXPECT_EQ(e->mensaje->at("replyTo").at("id"), "m1");
    // This function receives neither the sender's id nor a time, so the message carries neither
    // field.
    EXPECT_FALSE(e->mensaje->contains("createdAtMs"));
    EXPECT_FALSE(e->mensaje->contains("senderId"));
    // The payload is compared whole, so an additional key would fail the test as well as a missing
    // one.
    EXPECT_EQ(e->sobre->at("payload"), (Json{{"type", "sticker"}, {"mediaUrl", "/u/s.png"}, {"replyToId", "m1"}}));
}

TEST_F(EnviosSinSubidaTest, InvalidEventOrLocationLeavesTheReplyTarget) {
    // A title of blanks counts as no title, and latitude 120 lies outside -90 to 90. Both must be
    // refused without calling tomar, so that the user's reply target is kept for the next send.
    const Evento sinTitulo = Evento::desdeLocal("   ", QDate(2026, 5, 1));
    EXPECT_FALSE(envioDeEvento("c1", "1-0", sinTitulo, tomar(), yo, 5, true));
    Ubicacion fuera;
    fuera.lat = 120;
    EXPECT_FALSE(envioDeUbicacion("c1", "1-0", fuera, tomar(), yo, 5, true));
    EXPECT_EQ(tomas, 0);
    EXPECT_TRUE(respondiendoA);
}

TEST_F(EnviosSinSubidaTest, EventShowsItsFallbackTextAndTitlePreview) {
    const Evento evento = Evento::desdeLocal(" Asado ", QDate(2026, 5, 1), 20, 30, QStringLiteral("Casa"));
    const auto e = envioDeEvento("c1", "1-0", evento, tomar(), yo, 1234, true);
    ASSERT_TRUE(e);
    // The title was given as " Asado " and comes out trimmed.
    EXPECT_EQ(e->vistaPrevia, QStringLiteral("📅 Evento: Asado"));
    EXPECT_EQ(e->mensaje->at("text"), textoDeEvento(evento).toStdString());
    EXPECT_EQ(e->mensaje->at("senderId"), "u-yo");
    EXPECT_EQ(e->mensaje->at("createdAtMs"), 1234);
    // The event travels in two forms: toMap() in the local message and aPayload() in the envelope.
    EXPECT_EQ(e->mensaje->at("event"), evento.toMap());
    EXPECT_EQ(e->sobre->at("payload").at("event"), evento.aPayload());
    EXPECT_EQ(e->sobre->at("payload").at("replyToId"), "m1");
}

TEST_F(EnviosSinSubidaTest, PollNeverTakesTheReplyAndDemoQueuesNothing) {
    const NuevaEncuesta encuesta(QStringLiteral("¿Qué día?"), {QStringLiteral("Lunes"), QStringLiteral("Martes")},
                                 false, false);
    // The poll function is not handed the tomar callback, so the reply target stays for whatever
    // is sent next.
    const auto e = envioDeEncuesta("c1", "1-0", encuesta, std::nullopt, 9, true);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->vistaPrevia, QStringLiteral("📊 Encuesta: ¿Qué día?"));
    EXPECT_FALSE(e->mensaje->contains("replyTo"));
    EXPECT_EQ(e->sobre->at("payload").at("poll"), encuesta.aPayload());
    EXPECT_TRUE(respondiendoA);

    // With the last argument false there is no server: the message is still built, but it has no
    // envelope and no status, since no confirmation will follow.
    const auto demo = envioDeEncuesta("c1", "poll-1-0", encuesta, std::nullopt, 9, false);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->sobre, nullptr);
    EXPECT_FALSE(demo->mensaje->contains("status"));
    // A poll with a single option is refused even with a server.
    EXPECT_FALSE(envioDeEncuesta("c1", "1-1",
                                 NuevaEncuesta(QStringLiteral("¿?"), {QStringLiteral("solo")}, false, false),
                                 std::nullopt, 9, true));
}

TEST_F(EnviosSinSubidaTest, LocationPreviewUsesTheAddress) {
    Ubicacion lugar;
    lugar.lat = -34.9;
    lugar.lng = -56.2;
    lugar.address = QStringLiteral("Rambla");
    const auto e = envioDeUbicacion("c1", "1-0", lugar, tomar(), yo, 5, true);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->vistaPrevia, QStringLiteral("📍 Ubicación: Rambla"));
    EXPECT_EQ(e->mensaje->at("location"), lugar.aPayload());
    // Without an address the preview loses the colon too, instead of ending in an empty name.
    lugar.address.reset();
    EXPECT_EQ(envioDeUbicacion("c1", "1-1", lugar, tomar(), yo, 5, true)->vistaPrevia, QStringLiteral("📍 Ubicación"));
}

// One row of the contact table. nombre becomes the suffix of the test's name, so it must be unique
// and use just letters, digits or underscores.
struct CasoDeContacto {
    const char* nombre;
    Json entrada;
    bool conServidor;
    bool enviado;
};

class Contacto : public EnviosSinSubidaTest, public ::testing::WithParamInterface<CasoDeContacto> {};

TEST_P(Contacto, SkippedWithoutNameOrWithoutIdOnAServer) {
    const auto& c = GetParam();
    const auto e = envioDeContacto("c1", "1-0", c.entrada, tomar(), yo, 5, c.conServidor);
    EXPECT_EQ(e.has_value(), c.enviado);
    if (!e) {
        // A refused contact must leave the reply target untaken.
        EXPECT_EQ(tomas, 0);
    }
}

// The two rows without an id differ just in conServidor: a server needs the id to identify the
// person, while the demo can show the name alone.
INSTANTIATE_TEST_SUITE_P(Casos, Contacto,
                         ::testing::Values(CasoDeContacto{"completo", Json{{"id", "u3"}, {"name", "Bea"}}, true, true},
                                           CasoDeContacto{"sinIdConServidor", Json{{"name", "Bea"}}, true, false},
                                           CasoDeContacto{"sinIdEnDemo", Json{{"name", "Bea"}}, false, true},
                                           CasoDeContacto{"nombreEnBlanco", Json{{"id", "u3"}, {"name", "   "}}, true,
                                                          false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The first contact takes the reply target through tomar, so the second call finds none and its
// message and payload go without it.
TEST_F(EnviosSinSubidaTest, SeveralContactsOnlyTheFirstAnswersAndMyOwnCardIsMine) {
    const std::vector<Json> entradas = {Json{{"id", "u-yo"}, {"name", " Yo "}, {"phone", " "}},
                                        Json{{"id", "u3"}, {"name", "Bea"}, {"username", "bea"}}};
    std::vector<EnvioSinSubida> enviados;
    int n = 0;
    for (const Json& entrada : entradas)
        if (auto e = envioDeContacto("c1", QStringLiteral("1-%1").arg(n++), entrada, tomar(), yo, 5, true))
            enviados.push_back(*e);
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_TRUE(enviados[0].mensaje->contains("replyTo"));
    EXPECT_FALSE(enviados[1].mensaje->contains("replyTo"));
    EXPECT_FALSE(enviados[1].sobre->at("payload").contains("replyToId"));
    // The id equals yo, so the card is marked as mine. The name " Yo " is trimmed, and the phone "
    // " is left out instead of being stored blank.
    const Json& propia = enviados[0].mensaje->at("contact");
    EXPECT_EQ(propia.at("isMe"), true);
    EXPECT_EQ(propia.at("name"), "Yo");
    EXPECT_FALSE(propia.contains("phone"));
    EXPECT_EQ(enviados[0].vistaPrevia, QStringLiteral("👤 Contacto: Yo"));
    // The envelope identifies the contact by userId alone; the name goes just in the fallback
    // text, and the username is not sent.
    EXPECT_EQ(enviados[1].sobre->at("payload"),
              (Json{{"type", "contact"}, {"text", "Contacto: Bea"}, {"contact", Json{{"userId", "u3"}}}}));
}

}  // namespace
}  // namespace tolvan
