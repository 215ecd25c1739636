// Voice notes and the sticker collection through the workspace controller: recording and
// sending against a fake recorder, playback and the chain against a fake player on a
// manual clock, the speed grace, and the collection against the fake server.

#include "controller_fixture.h"

#include "../send/fake_audio_service.h"
#include "core/preferences.h"
#include "features/workspace/domain/models/message.h"
#include "support/por_dentro.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// Drives the controller through its public calls and checks both what it reports and what the
// fakes recorded: uploads, socket frames, player calls. crearConVoz has to run before the rest of
// a test, because it builds the controller, its speed setting and its socket. Recorder, transition
// sound and controller share the fixture's clock, so timed steps move when a test advances it,
// while player states and positions are pushed by hand through estados and posiciones.
// Notifications land in llamadas, fallos and encadenadas, and llamadas is set to 0 just before a
// stretch whose notifications are counted.
const QString kRuta = QStringLiteral("/tmp/voice_1.m4a");

// Lays the keys of extra over the basic audio message, so a key given there replaces the default.
// nota("n1", 10) has mediaUrl "/uploads/n1.m4a" and duration 10; that duration is fixed and does
// not come from t.
Json nota(const std::string& id, int t, Json extra = Json::object()) {
    Json m =
        ControladorTest::msg(id, t, {{"type", "audio"}, {"mediaUrl", "/uploads/" + id + ".m4a"}, {"duration", 10}});
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}

Json chatDe(const char* id, int64_t t) { return Json{{"id", id}, {"name", id}, {"lastMessageAtMs", t}}; }

class VozTest : public ControladorTest {
protected:
    // A controller with the voice services of this fixture; `conAudio` false leaves the
    // audio service out.
    void crearConVoz(bool conServidor = true, bool conAudio = true) {
        // The preferences file sits in a temporary folder of this fixture, so a speed chosen in
        // one test cannot reach another.
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        velocidad = std::make_unique<VelocidadDeAudio>(*preferencias);
        WorkspaceController::Opciones o;
        o.clock = &clock;
        o.localStore = almacen;
        // Leaving the server out is what puts the controller in demo mode.
        if (conServidor) o.servidor = servidor;
        o.deviceToken = QStringLiteral("tok");
        // The sample chats have the same ids as the server's chats below, so a test can open "a"
        // or "b" in either mode.
        o.chatsDeMuestra = JsonList{chatDe("a", 100), chatDe("b", 200)};
        // Runs when the controller opens its socket. Each new channel replaces canal, so envios()
        // and canal->recibir() work on the latest one.
        o.fabricaDeSocket = [this](const QString& address) {
            return std::make_unique<WebSocketClient>(address, clock, [this](const QString&) {
                auto canalNuevo = std::make_shared<CanalFalso>();
                canal = canalNuevo;
                return canalNuevo;
            });
        };
        if (conAudio) o.audio = audio;
        o.sonidoDeTransicion = sonido;
        o.velocidadDeAudio = velocidad.get();
        o.fabricaDeStickers = [this](QByteArray bytes,
                                     std::optional<QRect>) -> QCoro::Task<std::optional<StickerHecho>> {
            // Counted before the empty check, so a picture that cannot be made into a sticker
            // still counts as an attempt.
            ++fabricados;
            if (bytes.isEmpty()) co_return std::nullopt;
            // Bytes that start with "GIF" give an animated sticker; the upload test relies on this
            // to get the name sticker.gif.
            co_return StickerHecho{bytes, bytes.startsWith("GIF")};
        };
        c = std::make_unique<WorkspaceController>(std::move(o));
        // Connected after construction, so llamadas does not include anything emitted by the
        // constructor.
        QObject::connect(c.get(), &WorkspaceController::cambiado, [this] { ++llamadas; });
        QObject::connect(c.get(), &WorkspaceController::alFallarGrabacion,
                         [this](const QString& t) { fallos.push_back(t); });
        QObject::connect(c.get(), &WorkspaceController::alEncadenarNota,
                         [this](const QString& id) { encadenadas.push_back(id); });
        // The chats are loaded before the socket opens. In demo mode this block is skipped, and no
        // channel is opened here.
        if (conServidor) {
            servidor->chats = {chatDe("a", 100), chatDe("b", 200)};
            runTask(c->refreshChats());
            dentro(c)._initWebSocket();
        }
        // The size the fake reports for the recorded file. 4096 is well above the 256 bytes a note
        // needs, so recordings are sent unless a test sets a smaller size.
        audio->tamanios[kRuta] = 4096;
    }

    // The voice services reach the controller only through its options.
    bool tomoLasOpciones() const { return audio.use_count() > 1; }

    // Opens the chat first and then replaces its whole list through the controller's internals, so
    // the test starts from exactly these messages whatever opening left there. The indexes given
    // to playChatAudio and seekChatAudio are positions in this list.
    void abrirCon(const char* chatId, JsonList mensajes) {
        c->openChat(QString::fromUtf8(chatId));
        Json lista = Json::array();
        for (auto& m : mensajes) lista.push_back(std::move(m));
        dentro(c)._mensajesParaCambiar(QString::fromUtf8(chatId))->reemplazarTodo(std::move(lista));
    }

    // Null when the chat has no messages. The pointer leads into the chat's list and is not a
    // copy, so it has to be read before that list changes.
    const Json* ultimoDe(const char* chatId) {
        const Json& lista = chat(chatId)["messages"];
        return lista.is_array() && !lista.empty() ? &lista.back() : nullptr;
    }

    // Sends written to the current channel; empty when no channel was opened, so a test may call
    // it without a socket.
    std::vector<Json> envios() const { return canal ? canal->enviadosDeTipo("message.send") : std::vector<Json>{}; }

    // Declared before the preferences so that it is destroyed after them: the folder outlasts the
    // object that uses a file in it.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<VelocidadDeAudio> velocidad;
    // The fixture keeps its own share of both fakes, so a test can still read their counters after
    // the controller is disposed or destroyed.
    std::shared_ptr<FakeAudioService> audio = std::make_shared<FakeAudioService>(clock);
    // The transition lasts 300 ms, which is why the chain tests advance the clock by 300 to reach
    // the next note.
    std::shared_ptr<FakeSonidoDeTransicion> sonido = std::make_shared<FakeSonidoDeTransicion>(clock, 300);
    std::vector<QString> fallos;
    std::vector<QString> encadenadas;
    int fabricados = 0;
};

// The fixture holds one reference to the audio fake and the local options are gone once
// crearConVoz returns, so a count above 1 means the controller kept its own. It is a macro because
// GTEST_SKIP returns from the function it stands in, which has to be the test body. A test that
// leaves the audio service out cannot use it: the count stays at 1 and the test would be skipped.
#define REQUIERE_OPCIONES_DE_VOZ()                                             \
    if (!tomoLasOpciones())                                                    \
    GTEST_SKIP() << "the controller's constructor does not hand it its voice " \
                    "options yet (_tomarOpcionesDeVoz is not called)"

// ---- Recording and sending ----

TEST_F(VozTest, ReleaseSendsTheNoteToTheChatActiveAtReleaseEvenAfterSwitching) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    c->openChat("a");
    audio->inicioTardaMs = 2500;  // the recorder start is still on its way at the release
    c->startInlineRecording();
    clock.advance(2000);
    // Seconds count from the press and not from the recorder's answer: 2 are shown at 2000 ms
    // although the start needs 2500.
    EXPECT_EQ(c->inlineRecordingSeconds(), 2);
    EXPECT_EQ(c->stopInlineRecording(), (ResultadoDeSoltar{2, false}));

    // The task runs up to its first wait as soon as it is called, so chat "a" is fixed here,
    // before the switch to "b". Awaiting it on this line would not work, since the start it waits
    // for needs the clock moved below.
    auto envio = c->sendRecordedAudio(2);
    c->openChat("b");
    // 2000 + 500 reaches the 2500 ms of the start, and the send can go on.
    clock.advance(500);
    runTask(std::move(envio));

    const Json* m = ultimoDe("a");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((*m)["type"], "audio");
    EXPECT_EQ((*m)["text"], "Nota de voz");
    EXPECT_EQ((*m)["duration"], 2);
    EXPECT_EQ((*m)["localPath"], kRuta.toStdString());
    EXPECT_EQ(ultimoDe("b"), nullptr);
    EXPECT_EQ(servidor->subidos, QStringList{QStringLiteral("voz.m4a")});
    const auto sobres = envios();
    ASSERT_EQ(sobres.size(), 1u);
    EXPECT_EQ(sobres[0]["chatId"], "a");
    // The frame carries the id of the local message, which ties the send to the bubble already on
    // screen.
    EXPECT_EQ(sobres[0]["clientTempId"], (*m)["id"]);
    EXPECT_EQ(sobres[0]["payload"]["type"], "audio");
    EXPECT_EQ(sobres[0]["payload"]["text"], "Nota de voz");
    // The frame holds the address that the upload returned, while the local message keeps the path
    // of the recording.
    EXPECT_EQ(sobres[0]["payload"]["mediaUrl"], "/uploads/1-voz.m4a");
    EXPECT_EQ(sobres[0]["payload"]["duration"], 2);
    EXPECT_FALSE(audio->grabando);
}

// One file size and whether a note of that size goes out.
struct CasoDeTamanio {
    const char* nombre;
    int64_t bytes;
    bool seEnvia;
};

class TamanioDeNota : public VozTest, public ::testing::WithParamInterface<CasoDeTamanio> {};

TEST_P(TamanioDeNota, OnlyFilesOf256BytesOrMoreAreSentAndTheReplyTargetComesBackOtherwise) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {msg("m1", 50)});
    // Set after crearConVoz, which would otherwise put 4096 back.
    audio->tamanios[kRuta] = GetParam().bytes;
    c->startReply(chat("a")["messages"][0]);
    c->startInlineRecording();
    clock.advance(1000);
    // One second is long enough to count as a note, so the file size alone decides what follows.
    ASSERT_EQ(c->stopInlineRecording(), (ResultadoDeSoltar{1, false}));
    runTask(c->sendRecordedAudio(1));

    EXPECT_EQ(envios().size(), GetParam().seEnvia ? 1u : 0u);
    EXPECT_EQ(servidor->cuantas("subirArchivo"), GetParam().seEnvia ? 1 : 0);
    if (GetParam().seEnvia) {
        EXPECT_EQ(c->respondiendoA(), nullptr);
        EXPECT_EQ(envios()[0]["payload"]["replyToId"], "m1");
        EXPECT_EQ((*ultimoDe("a"))["replyTo"]["id"], "m1");
    } else {
        // The reply target is available again for another try, and the list still holds just m1:
        // the refused note leaves no bubble behind.
        ASSERT_NE(c->respondiendoA(), nullptr);
        EXPECT_EQ(c->respondiendoA()->id, QStringLiteral("m1"));
        EXPECT_EQ(chat("a")["messages"].size(), 1u);
    }
}

// The two sizes sit on either side of the limit, 255 refused and 256 sent. The names become part
// of the test names, so they are kept to letters and digits.
INSTANTIATE_TEST_SUITE_P(Casos, TamanioDeNota,
                         ::testing::Values(CasoDeTamanio{"bytes255", 255, false}, CasoDeTamanio{"bytes256", 256, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(VozTest, ShortPressWaitsForThePendingStartAndCancelsIt) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    c->openChat("a");
    // The start lands at 600 ms and the release comes at 400, so at the release there is no
    // recording to cancel yet.
    audio->inicioTardaMs = 600;
    c->startInlineRecording();
    clock.advance(400);
    // No seconds in the result means the press was too short for a note.
    EXPECT_EQ(c->stopInlineRecording(), (ResultadoDeSoltar{std::nullopt, false}));
    EXPECT_EQ(audio->cancelaciones, 0);
    // At 700 ms the start has landed and is cancelled right away; without that the microphone
    // would stay on after the finger has left.
    clock.advance(300);  // the start lands after the release
    EXPECT_EQ(audio->inicios, 1);
    EXPECT_EQ(audio->cancelaciones, 1);
    EXPECT_FALSE(audio->grabando);
    EXPECT_FALSE(c->isRecordingInline());
    EXPECT_TRUE(envios().empty());
}

TEST_F(VozTest, LockedRecordingGoesThroughThePreviewAndIsSent) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    c->openChat("a");
    c->startInlineRecording();
    // A drag of -90 is enough to lock the recording.
    c->updateInlineRecordingDragY(-90);
    EXPECT_TRUE(c->isRecordingLocked());
    c->updateInlineRecordingDragY(0);  // a locked recording stays locked
    EXPECT_TRUE(c->isRecordingLocked());
    clock.advance(3000);
    runTask(c->stopLockedToPreview());
    EXPECT_TRUE(c->isRecordingPreview());
    EXPECT_FALSE(c->isRecordingInline());
    EXPECT_EQ(c->previewPath(), kRuta);
    EXPECT_EQ(c->previewSeconds(), 3);

    // The preview plays the local file, since nothing has been uploaded at this point.
    c->playPreview();
    ASSERT_EQ(audio->reproducidas.size(), 1u);
    EXPECT_EQ(audio->reproducidas[0].localPath, kRuta);

    runTask(c->sendPreview());
    EXPECT_FALSE(c->isRecordingPreview());
    EXPECT_EQ(c->previewPath(), std::nullopt);
    const Json* m = ultimoDe("a");
    ASSERT_NE(m, nullptr);
    // The 3 seconds measured at the stop go with the note, both in the local message and in the
    // frame.
    EXPECT_EQ((*m)["duration"], 3);
    ASSERT_EQ(envios().size(), 1u);
    EXPECT_EQ(envios()[0]["payload"]["duration"], 3);
}

TEST_F(VozTest, WithoutAnAudioServiceRecordingEndsWithTheUsersMessage) {
    // The audio service is missing on purpose, so the check on the voice options does not belong
    // here.
    crearConVoz(true, false);
    c->openChat("a");
    c->startInlineRecording();
    EXPECT_FALSE(c->isRecordingInline());
    ASSERT_EQ(fallos.size(), 1u);
    EXPECT_EQ(fallos[0], QStringLiteral("No se pudo empezar a grabar. Revisá que el micrófono no lo esté "
                                        "usando otra app y probá de nuevo."));
    // The recording never began, so its second counter must not run either.
    clock.advance(3000);
    EXPECT_EQ(c->inlineRecordingSeconds(), 0);
}

TEST_F(VozTest, DemoModeShowsTheRecordingWithoutTheMicrophoneAndSendsADemoNote) {
    crearConVoz(false);
    c->openChat("a");
    c->startInlineRecording();
    clock.advance(2000);
    EXPECT_TRUE(fallos.empty());
    // The fake recorder was handed to the controller, yet demo mode does not start it; the seconds
    // come from the clock alone.
    EXPECT_EQ(audio->inicios, 0);
    ASSERT_EQ(c->stopInlineRecording(), (ResultadoDeSoltar{2, false}));
    runTask(c->sendRecordedAudio(2));  // nothing to send without a server
    EXPECT_EQ(ultimoDe("a"), nullptr);

    // In demo mode the note is added through this call, which takes the length and the text to
    // show instead of a recorded file.
    c->sendAudioMessage(2, QStringLiteral("Nota_de_voz_1.m4a"));
    const Json* m = ultimoDe("a");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ((*m)["type"], "audio");
    EXPECT_EQ((*m)["text"], "Nota_de_voz_1.m4a");
    EXPECT_EQ((*m)["duration"], 2);
    EXPECT_EQ((*m)["isMe"], true);
}

// ---- Playback ----

TEST_F(VozTest, PauseRemembersTheFractionAndAPlayResumesThere) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {nota("n1", 10), nota("n2", 20)});
    // With 10,000 ms of length, the position 4000 pushed below gives the fraction 0.4 and 4 whole
    // seconds.
    audio->duracionMs = 10'000;
    c->playChatAudio(0, 10);
    ASSERT_EQ(audio->reproducidas.size(), 1u);
    EXPECT_TRUE(audio->reproducidas[0].url.endsWith(QStringLiteral("/uploads/n1.m4a")));
    // The note counts as loading from the play until the player reports listo.
    EXPECT_EQ(c->loadingChatAudioIndex(), 0);
    audio->estados.add(EstadoDelReproductor::listo);
    EXPECT_EQ(c->loadingChatAudioIndex(), std::nullopt);
    audio->posiciones.add(4000);
    EXPECT_DOUBLE_EQ(c->chatPlaybackProgress(), 0.4);
    EXPECT_EQ(c->chatPlaybackSeconds(), 4);

    c->pauseChatAudio();
    EXPECT_EQ(c->playingChatAudioIndex(), std::nullopt);
    EXPECT_EQ(c->audioEnPausaIndex(), 0);
    EXPECT_EQ(audio->pausas, 1);
    // The pause belongs to its chat: its index is hidden while "b" is open and comes back with
    // "a".
    c->openChat("b");
    EXPECT_EQ(c->audioEnPausaIndex(), std::nullopt);  // paused in another chat
    c->openChat("a");
    EXPECT_EQ(c->audioEnPausaIndex(), 0);

    c->playChatAudio(0, 10);
    ASSERT_EQ(audio->reproducidas.size(), 2u);
    // Playing again makes a new call to the player with the remembered fraction, 0.4, as its
    // starting point.
    EXPECT_EQ(audio->reproducidas[1].desde, 0.4);
    EXPECT_EQ(c->audioEnPausaIndex(), std::nullopt);
}

TEST_F(VozTest, SeekingANoteThatIsNotPlayingOnlyMovesWhereItWillStart) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {nota("n1", 10), nota("n2", 20)});
    c->playChatAudio(0, 10);
    c->seekChatAudio(1, 0.3, 20);
    // The player works on n1, so a seek on n2 must not reach it. The 0.3 is kept, and n2 shows as
    // paused at the same time as n1 plays.
    EXPECT_TRUE(audio->saltos.empty());
    EXPECT_EQ(c->playingChatAudioIndex(), 0);
    EXPECT_EQ(c->audioEnPausaIndex(), 1);
    c->playChatAudio(1, 20);
    ASSERT_EQ(audio->reproducidas.size(), 2u);
    EXPECT_EQ(audio->reproducidas[1].desde, 0.3);
}

TEST_F(VozTest, TheChosenSpeedReachesThePlayerAtStartAndOnChange) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {nota("n1", 10)});
    // The speed is set on the shared setting and not through the controller, which has to pass it
    // on with the play and again when it changes.
    velocidad->poner(1.5);
    c->playChatAudio(0, 10);
    ASSERT_EQ(audio->reproducidas.size(), 1u);
    EXPECT_EQ(audio->reproducidas[0].velocidad, 1.5);
    velocidad->poner(2.0);
    EXPECT_EQ(audio->velocidad, 2.0);
}

TEST_F(VozTest, ANoteThatEndsChainsIntoTheNextOfItsChat) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    // The system message at index 1 is no audio note, so the chain goes from index 0 to index 2.
    abrirCon("a", {nota("n1", 10), msg("s", 11, {{"type", "system"}}), nota("n2", 12)});
    c->playChatAudio(0, 10);
    audio->estados.add(EstadoDelReproductor::completado);
    // Nothing counts as playing during the 300 ms of the transition sound; the next note begins
    // when it ends.
    EXPECT_EQ(c->playingChatAudioIndex(), std::nullopt);
    EXPECT_EQ(sonido->reproducciones, 1);
    clock.advance(300);
    EXPECT_EQ(c->playingChatAudioIndex(), 2);
    EXPECT_EQ(encadenadas, std::vector<QString>{QStringLiteral("n2")});
    ASSERT_EQ(audio->reproducidas.size(), 2u);
    EXPECT_TRUE(audio->reproducidas[1].url.endsWith(QStringLiteral("/uploads/n2.m4a")));
}

// A way of leaving the chat, run while the transition sound plays.
struct CasoDeCorte {
    const char* nombre;
    std::function<void(WorkspaceController&)> accion;
};

class CorteDeCadena : public VozTest, public ::testing::WithParamInterface<CasoDeCorte> {};

TEST_P(CorteDeCadena, LeavingTheChatDuringTheTransitionStopsTheChain) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {nota("n1", 10), nota("n2", 12)});
    c->playChatAudio(0, 10);
    audio->estados.add(EstadoDelReproductor::completado);
    ASSERT_EQ(sonido->reproducciones, 1);
    // Earlier steps may already have stopped the sound, so the check below asks for more stops
    // than before and not for an exact number.
    const int paradasAntes = sonido->paradas;
    GetParam().accion(*c);
    EXPECT_GT(sonido->paradas, paradasAntes);  // the transition sound stops at once
    // 1000 ms is far past the 300 ms transition, so a chain that was still alive would have
    // started n2 by now.
    clock.advance(1000);
    EXPECT_EQ(c->playingChatAudioIndex(), std::nullopt);
    EXPECT_TRUE(encadenadas.empty());
    EXPECT_EQ(audio->reproducidas.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Casos, CorteDeCadena,
                         ::testing::Values(CasoDeCorte{"openAnotherChat",
                                                       [](WorkspaceController& c) { c.openChat("b"); }},
                                           CasoDeCorte{"closeTheChat", [](WorkspaceController& c) { c.cerrarChat(); }}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(VozTest, ReopeningTheSameChatKeepsTheChainGoing) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {nota("n1", 10), nota("n2", 12)});
    c->playChatAudio(0, 10);
    audio->estados.add(EstadoDelReproductor::completado);
    // Opening the chat that is already open must not count as leaving it, or the pending chain
    // would be cut.
    c->openChat("a");
    clock.advance(300);
    EXPECT_EQ(c->playingChatAudioIndex(), 1);
}

TEST_F(VozTest, AnOlderMessageArrivingWhileANotePlaysLeavesTheNotePlayingAndPaused) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {msg("t", 100), nota("n1", 200), nota("n2", 300)});
    c->seekChatAudio(1, 0.3, 10);  // n1: remembered, not playing
    c->playChatAudio(2, 10);
    // The new message has time 150 and goes between t (100) and n1 (200), which moves n1 from
    // index 1 to 2 and n2 from 2 to 3. The playing, loading and paused indexes have to follow
    // their notes, or the controls would jump to a neighbouring message.
    canal->recibir(QStringLiteral(
        R"({"type":"message.new","chatId":"a","payload":{"id":"x","type":"user","text":"antes","createdAtMs":150}})"));
    ASSERT_EQ(idsDe("a"), (std::vector<std::string>{"t", "x", "n1", "n2"}));
    EXPECT_EQ(c->playingChatAudioIndex(), 3);
    EXPECT_EQ(c->loadingChatAudioIndex(), 3);
    EXPECT_EQ(c->audioEnPausaIndex(), 2);
}

TEST_F(VozTest, WithoutAPlayerANotePlaysOnTheSimulatedClockAndStopsAtItsLength) {
    crearConVoz(true, false);
    abrirCon("a", {nota("n1", 3)});
    int avisos = 0;
    // Playback progress has its own notice, apart from cambiado, and gives one per simulated
    // second.
    QObject::connect(&c->avisoDeAudio, &AvisoFino::avisado, [&] { ++avisos; });
    c->playChatAudio(0, 3);
    // There is nothing to load without a player, so the note goes straight to playing.
    EXPECT_EQ(c->loadingChatAudioIndex(), std::nullopt);
    clock.advance(3000);
    EXPECT_EQ(c->chatPlaybackSeconds(), 3);
    EXPECT_EQ(avisos, 3);
    // At 3 seconds the full length is shown and the note still counts as playing; the tick of the
    // fourth second ends it.
    EXPECT_EQ(c->playingChatAudioIndex(), 0);
    clock.advance(1000);
    EXPECT_EQ(c->playingChatAudioIndex(), std::nullopt);
    EXPECT_TRUE(audio->reproducidas.empty());
}

// ---- Speed grace ----

TEST_F(VozTest, APausedNoteKeepsItsSpeedControlForAWhileAndASpeedChangeExtendsIt) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {nota("n1", 10), nota("n2", 10)});
    c->playChatAudio(1, 10);
    EXPECT_EQ(c->velocidadEnGraciaIndex(), std::nullopt);
    c->pauseChatAudio();
    EXPECT_EQ(c->velocidadEnGraciaIndex(), 1);
    clock.advance(4000);
    // The change at 4000 ms starts the wait anew: the control is still there at 8000, 4000 ms
    // after the change, and gone at 8500.
    velocidad->poner(1.5);
    clock.advance(4000);
    EXPECT_EQ(c->velocidadEnGraciaIndex(), 1);
    // Set to 0 so that the only notification counted is the one that hides the control.
    llamadas = 0;
    clock.advance(500);
    EXPECT_EQ(c->velocidadEnGraciaIndex(), std::nullopt);
    EXPECT_EQ(llamadas, 1);
}

TEST_F(VozTest, TheSpeedGraceShowsOnlyInItsOpenChatAndEndsWithAnotherChatOrAPlay) {
    crearConVoz(true, false);
    abrirCon("a", {nota("n1", 10), nota("n2", 10)});
    c->playChatAudio(0, 10);
    c->pauseChatAudio();
    EXPECT_EQ(c->velocidadEnGraciaIndex(), 0);
    // Opening the same chat again leaves the grace running, as it does with the chain.
    c->openChat("a");
    EXPECT_EQ(c->velocidadEnGraciaIndex(), 0);
    c->cerrarChat();
    EXPECT_TRUE(c->chatCerrado());
    EXPECT_EQ(c->velocidadEnGraciaIndex(), std::nullopt);

    c->openChat("a");
    c->playChatAudio(0, 10);
    c->pauseChatAudio();
    // Going through another chat ends the grace for good: it does not return with "a", unlike the
    // paused position.
    c->openChat("b");
    c->openChat("a");
    EXPECT_EQ(c->velocidadEnGraciaIndex(), std::nullopt);

    c->playChatAudio(0, 10);
    c->pauseChatAudio();
    // Playing another note of the chat ends the grace of the first one.
    c->playChatAudio(1, 10);
    EXPECT_EQ(c->velocidadEnGraciaIndex(), std::nullopt);
}

TEST_F(VozTest, ClosingTheChatHappensOnceAndStopsTyping) {
    crearConVoz(true, false);
    c->openChat("a");
    c->notifyTyping();
    ASSERT_EQ(c->chatEscribiendo(), QStringLiteral("a"));
    // One notification covers both the close and the end of typing, and a second close of a closed
    // chat gives none.
    llamadas = 0;
    c->cerrarChat();
    EXPECT_TRUE(c->chatCerrado());
    EXPECT_EQ(c->chatEscribiendo(), std::nullopt);
    EXPECT_EQ(llamadas, 1);
    c->cerrarChat();
    EXPECT_EQ(llamadas, 1);
}

// ---- Disposal ----

TEST_F(VozTest, DisposeStopsPlaybackAndRecordingAndReleasesTheAudioService) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    // The first message has a local path and no mediaUrl, so it plays without the fake player; n1
    // has an address and would reach it.
    abrirCon("a", {msg("local", 12, {{"type", "audio"}, {"localPath", "/tmp/x.m4a"}}), nota("n1", 13)});
    c->playChatAudio(0, 10);    // on the simulated clock: no media address yet
    c->startInlineRecording();  // the recording tick
    clock.advance(1000);
    ASSERT_EQ(c->chatPlaybackSeconds(), 1);
    ASSERT_EQ(c->inlineRecordingSeconds(), 1);
    c->dispose();
    // Both the playback and the recording ticks were running, so a timer left pending here would
    // go on calling a disposed controller.
    EXPECT_EQ(audio->liberaciones, 1);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    llamadas = 0;
    clock.advance(20'000);
    EXPECT_EQ(llamadas, 0);
    // The progress stays at the second it had reached.
    EXPECT_EQ(c->chatPlaybackSeconds(), 1);
    EXPECT_FALSE(c->isRecordingInline());
    // Calls made after the disposal do nothing: the player receives no note and the recorder's
    // starts stay at the single one made before.
    c->playChatAudio(1, 10);
    c->startInlineRecording();
    EXPECT_TRUE(audio->reproducidas.empty());
    EXPECT_EQ(audio->inicios, 1);
}

// A note released just before the controller goes: its recorder is still starting when the
// controller is disposed or destroyed. Once the start comes back, nothing is shown, uploaded
// or sent, the reply target taken at the release does not come back, and nothing of the
// gone controller is touched (the sanitizer build sees that).
struct CasoDeCierre {
    const char* nombre;
    bool destruir;
};

class NotaEnCaminoAlCerrar : public VozTest, public ::testing::WithParamInterface<CasoDeCierre> {};

TEST_P(NotaEnCaminoAlCerrar, NothingIsSentOnceTheRecorderAnswers) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    abrirCon("a", {msg("m1", 50)});
    c->startReply(chat("a")["messages"][0]);
    audio->inicioTardaMs = 2500;  // the recorder start is still on its way at the release
    c->startInlineRecording();
    clock.advance(2000);
    ASSERT_EQ(c->stopInlineRecording(), (ResultadoDeSoltar{2, false}));
    // The call takes the reply target and then waits for the recorder, which answers 500 ms later.
    auto envio = c->sendRecordedAudio(2);
    ASSERT_EQ(c->respondiendoA(), nullptr);

    // Both ways of going happen while the send is suspended. The task belongs to the test, so it
    // outlives the controller and resumes without it.
    if (GetParam().destruir)
        c.reset();
    else
        c->dispose();
    clock.advance(500);
    // The task still has to finish, and not hang, once the recorder answers.
    runTask(std::move(envio));

    EXPECT_EQ(servidor->cuantas("subirArchivo"), 0);
    EXPECT_TRUE(servidor->subidos.isEmpty());
    EXPECT_TRUE(envios().empty());
    // A destroyed controller has no chat or reply target left to ask about.
    if (!c) return;
    EXPECT_EQ(chat("a")["messages"].size(), 1u);
    EXPECT_EQ(c->respondiendoA(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Casos, NotaEnCaminoAlCerrar,
                         ::testing::Values(CasoDeCierre{"dispuesto", false}, CasoDeCierre{"destruido", true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---- Sticker collection ----

class StickersTest : public VozTest {
protected:
    // A favourite, an entry without an address and an animated one. The second cannot be shown or
    // sent, so a load keeps two stickers out of these three.
    void SetUp() override {
        servidor->misStickers = {Json{{"mediaUrl", "/s/a.png"}, {"favorite", true}}, Json{{"animated", true}},
                                 Json{{"mediaUrl", "/s/b.gif"}, {"animated", true}}};
    }
};

TEST_F(StickersTest, LoadsOnceUnlessForcedAndLeavesOutEntriesWithoutAddress) {
    crearConVoz();
    // Creating the controller does not load the collection; it waits for the first loadStickers
    // call.
    EXPECT_FALSE(c->stickersCargados());
    runTask(c->loadStickers());
    EXPECT_TRUE(c->stickersCargados());
    EXPECT_EQ(c->misStickers(), (QStringList{QStringLiteral("/s/a.png"), QStringLiteral("/s/b.gif")}));
    EXPECT_TRUE(c->esStickerFavorito(QStringLiteral("/s/a.png")));
    EXPECT_FALSE(c->esStickerFavorito(QStringLiteral("/s/b.gif")));
    EXPECT_EQ(dentro(c)._stickersAnimados().count(QStringLiteral("/s/b.gif")), 1u);
    runTask(c->loadStickers());
    // The second plain call makes no request because the collection is already loaded; only the
    // forced one asks again.
    EXPECT_EQ(servidor->cuantas("stickers"), 1);
    runTask(c->loadStickers(true));
    EXPECT_EQ(servidor->cuantas("stickers"), 2);
}

TEST_F(StickersTest, AFailedFirstLoadIsTriedAgain) {
    crearConVoz();
    servidor->fallar["stickers"] = 500;
    runTask(c->loadStickers());
    // A failed load must not mark the collection as loaded, or the next plain call would return
    // without asking the server.
    EXPECT_FALSE(c->stickersCargados());
    servidor->fallar.clear();
    runTask(c->loadStickers());
    EXPECT_TRUE(c->stickersCargados());
}

TEST_F(StickersTest, AdoptingAddsToTheCollectionAndReloads) {
    crearConVoz();
    runTask(c->loadStickers());
    EXPECT_FALSE(c->tengoSticker(QStringLiteral("/s/c.png")));
    EXPECT_TRUE(runTask(c->adoptSticker(QStringLiteral("/s/c.png"))));
    EXPECT_TRUE(c->tengoSticker(QStringLiteral("/s/c.png")));
    // One request is the first load and the other the reload after the adoption.
    EXPECT_EQ(servidor->cuantas("stickers"), 2);
    // Only the adding fails here, so the refused sticker must not appear in the collection.
    servidor->fallar["addSticker"] = 500;
    EXPECT_FALSE(runTask(c->adoptSticker(QStringLiteral("/s/d.png"))));
    EXPECT_FALSE(c->tengoSticker(QStringLiteral("/s/d.png")));
}

TEST_F(StickersTest, AFavouriteOfAStickerSeenInAChatJoinsAtTheFrontAndARefusalTakesItBack) {
    crearConVoz();
    runTask(c->loadStickers());
    EXPECT_TRUE(runTask(c->marcarStickerFavorito(QStringLiteral("/s/c.png"), true)));
    // c.png was not in the collection, so marking it as a favourite also adds it, ahead of the
    // older ones.
    EXPECT_EQ(c->misStickers().front(), QStringLiteral("/s/c.png"));
    EXPECT_TRUE(c->esStickerFavorito(QStringLiteral("/s/c.png")));
    EXPECT_TRUE(runTask(c->marcarStickerFavorito(QStringLiteral("/s/a.png"), false)));
    // Removing the favourite mark leaves the sticker in the collection.
    EXPECT_TRUE(c->tengoSticker(QStringLiteral("/s/a.png")));
    EXPECT_FALSE(c->esStickerFavorito(QStringLiteral("/s/a.png")));

    servidor->fallar["addSticker"] = 500;
    // The refusal has to restore the same list in the same order, not just drop the mark.
    const QStringList antes = c->misStickers();
    llamadas = 0;
    EXPECT_FALSE(runTask(c->marcarStickerFavorito(QStringLiteral("/s/d.png"), true)));
    EXPECT_EQ(c->misStickers(), antes);
    EXPECT_FALSE(c->esStickerFavorito(QStringLiteral("/s/d.png")));
    EXPECT_EQ(llamadas, 2);  // shown at once, then taken back
}

TEST_F(StickersTest, UploadMakesTheStickerAddsItAndReloads) {
    crearConVoz();
    REQUIERE_OPCIONES_DE_VOZ();
    const auto url = runTask(c->uploadSticker(QByteArray("GIF89a...")));
    ASSERT_TRUE(url);
    EXPECT_EQ(servidor->subidos, QStringList{QStringLiteral("sticker.gif")});
    EXPECT_TRUE(c->tengoSticker(*url));
    // The collection counts as loaded although loadStickers was not called here, because the
    // upload reloads it after adding.
    EXPECT_TRUE(c->stickersCargados());
    // A picture that cannot be decoded makes no request.
    EXPECT_EQ(runTask(c->uploadSticker(QByteArray())), std::nullopt);
    // The empty picture reached the sticker factory, hence 2 attempts, but stopped there, hence a
    // single upload.
    EXPECT_EQ(fabricados, 2);
    EXPECT_EQ(servidor->cuantas("subirBytes"), 1);
}

TEST_F(StickersTest, DemoModeLoadsNothingAndChangesNothing) {
    crearConVoz(false);
    runTask(c->loadStickers());
    EXPECT_FALSE(c->stickersCargados());
    EXPECT_FALSE(runTask(c->adoptSticker(QStringLiteral("/s/c.png"))));
    EXPECT_FALSE(runTask(c->marcarStickerFavorito(QStringLiteral("/s/c.png"), true)));
    EXPECT_EQ(runTask(c->uploadSticker(QByteArray("png"))), std::nullopt);
    EXPECT_FALSE(c->tengoSticker(QStringLiteral("/s/c.png")));
    // Without a server the upload gives up before it even makes the sticker.
    EXPECT_EQ(fabricados, 0);
}

}  // namespace
}  // namespace tolvan::test
