// Inline playback of voice notes: the player and the simulated clock, pause and resume,
// seeking, the playback speed and the chain into the next note.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "fake_audio_service.h"

#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/reproduccion_de_notas.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tolvan {
namespace {

// Drives a ReproduccionDeNotas against a fake audio service, a fake transition sound and a manual
// clock, so a test decides when time passes and what the player reports. The fixture is both host
// and context: the object under test reads the message list, the active chat and the closed flag
// back through the overrides, and a test changes the situation by assigning fields. Events enter
// through audio.estados and audio.posiciones; results are read from the playback getters and from
// what the fakes recorded. The parameterised suite at the end edits the list under a loading note
// and a paused one.
Json nota(const char* id, int duracion = 20) {
    return Json{
        {"id", id}, {"type", "audio"}, {"mediaUrl", std::string("/uploads/") + id + ".m4a"}, {"duration", duracion}};
}

class ReproduccionTest : public test::TempPreferencesTest,
                         public ReproduccionDeNotas::Anfitrion,
                         public ContextoDelControlador {
protected:
    void SetUp() override {
        // The base goes first because the next line already asks it for prefs().
        test::TempPreferencesTest::SetUp();
        velocidad = std::make_unique<VelocidadDeAudio>(prefs());
        // Takes velocidad as a raw pointer, so that one is created before it and, being declared
        // earlier, destroyed after it. The fixture is passed twice, once for each interface it
        // implements.
        reproduccion = std::make_unique<ReproduccionDeNotas>(clock, audio, &sonido, velocidad.get(), *this, *this);
    }

    // The owner's side, over the fields below.
    QString chatActivoId() const override { return activo; }
    // Returns a copy. An index outside the list, negative ones included, gives nullopt instead of
    // reaching the const operator[] of Json, which does not check bounds.
    std::optional<Json> mensajeActivo(int index) const override {
        if (index < 0 || static_cast<size_t>(index) >= mensajes.size()) return std::nullopt;
        return mensajes[static_cast<size_t>(index)];
    }
    Json mensajesActivos() const override { return mensajes; }
    // Searches the list as it is at the moment of the call, so the answer follows insertions and
    // removals; nullopt once the message is gone.
    std::optional<int> posicionDeMensaje(const QString& id) const override {
        for (size_t i = 0; i < mensajes.size(); ++i)
            if (mensajes[i].value("id", "") == id.toStdString()) return static_cast<int>(i);
        return std::nullopt;
    }
    bool chatCerrado() const override { return cerrado; }
    bool conReproductor() const override { return conServidor; }
    bool descartado() const override { return false; }
    std::optional<QString> direccionDeMedio(const QString& m) const override {
        return QStringLiteral("https://api.test") + m;
    }
    void notificar() override { ++notificaciones; }
    // Alive as long as the fixture.
    std::weak_ptr<int> vida() const override { return vivo; }
    std::shared_ptr<int> vivo = std::make_shared<int>(0);
    void avisarAudio() override { ++avisos; }
    void alEncadenarNota(const QString& id) override { encadenadas.push_back(id); }

    ManualClock clock;
    test::FakeAudioService audio{clock};
    // Shares the manual clock; the 300 is what the chaining test advances before it expects the
    // next note.
    test::FakeSonidoDeTransicion sonido{clock, 300};
    std::unique_ptr<VelocidadDeAudio> velocidad;
    std::unique_ptr<ReproduccionDeNotas> reproduccion;
    // "c" lacks a duration on purpose: the chaining test ends on it to see the fallback length.
    Json mensajes =
        Json::array({nota("a"), nota("b"), Json{{"id", "c"}, {"type", "audio"}, {"mediaUrl", "/uploads/c.m4a"}}});
    QString activo = QStringLiteral("A");
    bool cerrado = false;
    bool conServidor = true;
    int notificaciones = 0;
    int avisos = 0;
    std::vector<QString> encadenadas;
};

TEST_F(ReproduccionTest, PlaysThroughThePlayerAtTheChosenSpeed) {
    // Set before the note starts, so the start itself must carry 1.5.
    velocidad->poner(1.5);
    reproduccion->playChatAudio(0, 20);
    ASSERT_EQ(audio.reproducidas.size(), 1u);
    EXPECT_EQ(audio.reproducidas[0].url, QStringLiteral("https://api.test/uploads/a.m4a"));
    EXPECT_EQ(audio.reproducidas[0].desde, 0.0);
    EXPECT_EQ(audio.reproducidas[0].velocidad, 1.5);
    EXPECT_EQ(reproduccion->loadingChatAudioIndex(), 0);
    // Until this event the note counts as playing and loading at once; listo clears only the
    // loading mark.
    audio.estados.add(EstadoDelReproductor::listo);
    EXPECT_EQ(reproduccion->loadingChatAudioIndex(), std::nullopt);
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), 0);
    // A change of the setting reaches the note that is playing.
    velocidad->poner(2.0);
    EXPECT_EQ(audio.velocidad, 2.0);
}

TEST_F(ReproduccionTest, WithoutAddressOrServerTheNotePlaysOnTheSimulatedClock) {
    // With only a localPath there is no mediaUrl to resolve, and the note must not reach the
    // player even though a server is there.
    mensajes[0] = Json{{"id", "a"}, {"type", "audio"}, {"localPath", "/tmp/v.m4a"}};
    reproduccion->playChatAudio(0, 3);
    EXPECT_TRUE(audio.reproducidas.empty());
    EXPECT_FALSE(reproduccion->enReproductor());
    // Three ticks of a second each: the position goes to 3 and the host is told 3 times. The note
    // stays current at its full length; the fourth tick ends it and sets the position back to 0.
    clock.advance(3000);
    EXPECT_EQ(reproduccion->chatPlaybackSeconds(), 3);
    EXPECT_EQ(avisos, 3);
    clock.advance(1000);
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), std::nullopt);
    EXPECT_EQ(reproduccion->chatPlaybackSeconds(), 0);
}

TEST_F(ReproduccionTest, PositionsFollowThePlayerWithoutJitteringBack) {
    audio.duracionMs = 10'000;
    reproduccion->playChatAudio(0, 10);
    // 5000 of 10'000 ms gives 0.5. From there a step back of 500 ms is dropped as jitter while one
    // of 3000 ms is taken, so the tolerance lies somewhere between the two.
    audio.posiciones.add(5000);
    EXPECT_DOUBLE_EQ(reproduccion->chatPlaybackProgress(), 0.5);
    EXPECT_EQ(reproduccion->chatPlaybackSeconds(), 5);
    audio.posiciones.add(4500);  // small step back: ignored
    EXPECT_DOUBLE_EQ(reproduccion->chatPlaybackProgress(), 0.5);
    audio.posiciones.add(2000);  // a real jump back
    EXPECT_DOUBLE_EQ(reproduccion->chatPlaybackProgress(), 0.2);
}

TEST_F(ReproduccionTest, PausedNoteResumesFromItsFractionIgnoringStalePositions) {
    audio.duracionMs = 10'000;
    reproduccion->playChatAudio(0, 10);
    audio.posiciones.add(5000);
    // Pausing gives up the playing index and keeps the note's place as a fraction, 5000 / 10'000 =
    // 0.5.
    reproduccion->pauseChatAudio();
    EXPECT_EQ(audio.pausas, 1);
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), std::nullopt);
    EXPECT_EQ(reproduccion->audioEnPausaIndex(), 0);
    EXPECT_DOUBLE_EQ(reproduccion->fraccionEnPausa(), 0.5);

    reproduccion->playChatAudio(0, 10);
    // The player is given the fraction, not milliseconds, and the seconds are already 5 (0.5 of
    // 10) before it reports anything.
    EXPECT_EQ(audio.reproducidas.back().desde, 0.5);
    EXPECT_EQ(reproduccion->audioEnPausaIndex(), std::nullopt);
    EXPECT_EQ(reproduccion->chatPlaybackSeconds(), 5);
    audio.posiciones.add(0);  // the player still reports the old start
    EXPECT_DOUBLE_EQ(reproduccion->chatPlaybackProgress(), 0.5);
    // Close enough to the target of 5000 to settle the pending jump; until then the reported 0 was
    // held off, or the bar would have fallen to the start.
    audio.posiciones.add(5200);
    EXPECT_DOUBLE_EQ(reproduccion->chatPlaybackProgress(), 0.52);
    EXPECT_EQ(reproduccion->saltoPendiente(), std::nullopt);
}

TEST_F(ReproduccionTest, PausedNoteIsOnlyPausedInItsChat) {
    reproduccion->seekChatAudio(1, 0.4, 20);  // not playing: only remembered
    EXPECT_TRUE(audio.saltos.empty());
    EXPECT_EQ(reproduccion->audioEnPausaIndex(), 1);
    // The remembered note is kept per chat, so the same index means nothing once another chat is
    // active.
    activo = QStringLiteral("B");
    EXPECT_EQ(reproduccion->audioEnPausaIndex(), std::nullopt);
}

TEST_F(ReproduccionTest, PauseOnTheSimulatedClockRemembersSecondsOverLength) {
    conServidor = false;
    reproduccion->playChatAudio(0, 4);
    clock.advance(1000);
    reproduccion->pauseChatAudio();
    // No player reports a length here, so the fraction is 1 elapsed second over the 4 passed to
    // playChatAudio.
    EXPECT_DOUBLE_EQ(reproduccion->fraccionEnPausa(), 0.25);
    clock.advance(5000);
    EXPECT_EQ(reproduccion->chatPlaybackSeconds(), 1);  // the clock stopped
}

TEST_F(ReproduccionTest, SeekingThePlayingNoteMovesThePlayer) {
    audio.duracionMs = 8000;
    reproduccion->playChatAudio(0, 8);
    reproduccion->seekChatAudio(0, 0.25, 8);
    // 0.25 of the player's 8000 ms is 2000; the seconds shown are 0.25 of 8.
    EXPECT_EQ(audio.saltos, std::vector<int64_t>{2000});
    EXPECT_EQ(reproduccion->chatPlaybackSeconds(), 2);
    EXPECT_EQ(reproduccion->saltoPendiente(), std::nullopt);  // the seek completed
    audio.posicionMs = 5000;
    // 5000 - 10'000 would be negative, so the target is clamped to the start.
    reproduccion->_retrocederNota(10'000);
    EXPECT_EQ(audio.saltos.back(), 0);
}

TEST_F(ReproduccionTest, CompletedNoteChainsIntoTheNextAfterTheSound) {
    reproduccion->playChatAudio(0, 20);
    audio.estados.add(EstadoDelReproductor::completado);
    // The finished note lets go of the index at once; the next takes it only after the sound, so
    // in between nothing is playing.
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), std::nullopt);
    clock.advance(300);
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), 1);
    EXPECT_EQ(encadenadas, std::vector<QString>{"b"});
    audio.estados.add(EstadoDelReproductor::completado);
    clock.advance(300);
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), 2);
    EXPECT_EQ(reproduccion->duracionDeNota(), 10);  // "c" has no duration
}

TEST_F(ReproduccionTest, NoteSoughtPast97PercentDoesNotChain) {
    audio.duracionMs = 20'000;
    reproduccion->playChatAudio(0, 20);
    // 0.98 lies past the 97 percent mark, so the end that follows counts as skipped to, not
    // listened to.
    reproduccion->seekChatAudio(0, 0.98, 20);
    audio.estados.add(EstadoDelReproductor::completado);
    // Well over the 300 of the sound, so an empty result cannot come from looking too early.
    clock.advance(1000);
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), std::nullopt);
    EXPECT_TRUE(encadenadas.empty());
}

TEST_F(ReproduccionTest, ClosedChatDoesNotChain) {
    reproduccion->playChatAudio(0, 20);
    audio.estados.add(EstadoDelReproductor::completado);
    // Set after the completion but before the sound ends: the flag has to be read when the chain
    // is due, not only when the note completes.
    cerrado = true;
    clock.advance(1000);
    EXPECT_TRUE(encadenadas.empty());
}

TEST_F(ReproduccionTest, NoteHandedToTheSystemPlayerStopsInlinePlayback) {
    audio.enLaApp = false;
    reproduccion->playChatAudio(0, 20);
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), std::nullopt);
    EXPECT_GE(audio.detenciones, 1);
}

// ---- Changes of the list while a note plays ----

struct CasoDeLista {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* nombre;
    // Changes the chat's list [t, a, b, c].
    void (*cambiar)(Json& mensajes);
    // Where "a" and "b" are afterwards.
    int a;
    int b;
};

Json texto(const char* id) { return Json{{"id", id}, {"type", "text"}, {"text", "hola"}}; }

class CambioDeLista : public ReproduccionTest, public ::testing::WithParamInterface<CasoDeLista> {};

TEST_P(CambioDeLista, PlayingLoadingAndPausedNotesFollowTheirMessages) {
    // The text on top gives one case something to remove ahead of the notes without touching them.
    mensajes = Json::array({texto("t"), nota("a", 10), nota("b", 10), nota("c", 10)});
    audio.duracionMs = 10'000;
    reproduccion->seekChatAudio(1, 0.3, 10);  // "a": remembered, not playing
    reproduccion->playChatAudio(2, 10);       // "b": loading in the player
    ASSERT_EQ(reproduccion->loadingChatAudioIndex(), 2);

    // Nothing tells the object under test about the edit. An index kept from the start would now
    // point at another message, so the getters must find the notes again by id.
    GetParam().cambiar(mensajes);
    const int a = GetParam().a;
    const int b = GetParam().b;
    EXPECT_EQ(reproduccion->playingChatAudioIndex(), b);
    EXPECT_EQ(reproduccion->loadingChatAudioIndex(), b);
    EXPECT_EQ(reproduccion->audioEnPausaIndex(), a);

    // The playing note is sought at its new place, not remembered as a paused one.
    audio.estados.add(EstadoDelReproductor::listo);
    reproduccion->seekChatAudio(b, 0.5, 10);
    EXPECT_EQ(audio.saltos, std::vector<int64_t>{5000});
    EXPECT_EQ(reproduccion->audioEnPausaIndex(), a);
    // A pause remembers the note where it is now, and a play there resumes it.
    audio.posiciones.add(5000);
    // Only one paused note is remembered: pausing "b" replaces "a".
    reproduccion->pauseChatAudio();
    EXPECT_EQ(reproduccion->audioEnPausaIndex(), b);
    reproduccion->playChatAudio(b, 10);
    EXPECT_EQ(audio.reproducidas.back().desde, 0.5);
    EXPECT_EQ(audio.reproducidas.back().url, QStringLiteral("https://api.test/uploads/b.m4a"));
}

// From [t, a, b, c]: "x" put at 1 moves the notes to 2 and 3, dropping "t" moves them to 0 and 1,
// and "n" at the end leaves them at 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Reproduccion, CambioDeLista,
    ::testing::Values(
        CasoDeLista{"AnOlderMessageArrives",
                    [](Json& m) { m.insert(m.begin() + 1, texto("x")); }, 2, 3},
        CasoDeLista{"OlderHistoryLoadsAtTheTop",
                    [](Json& m) {
                        // Each goes to the front, so h3 is inserted first to give [h1, h2, h3, t,
                        // a, b, c].
                        for (const char* id : {"h3", "h2", "h1"}) m.insert(m.begin(), texto(id));
                    },
                    4, 5},
        CasoDeLista{"AnEarlierMessageIsRemoved", [](Json& m) { m.erase(m.begin()); }, 0, 1},
        CasoDeLista{"ANewerMessageArrives", [](Json& m) { m.push_back(texto("n")); }, 1, 2}),
    [](const ::testing::TestParamInfo<CasoDeLista>& i) { return std::string(i.param.nombre); });

}  // namespace
}  // namespace tolvan
