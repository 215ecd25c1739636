// The hold-to-record voice note: gestures, the recorder start racing the user's release,
// the size rule and the preview, against a fake recorder on a manual clock.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "fake_audio_service.h"

#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/grabacion_de_nota.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tolvan {
namespace {

// The owner's side: counts notifications and keeps the failure texts.
struct AnfitrionFalso : GrabacionDeNota::Anfitrion, ContextoDelControlador {
    void notificar() override { ++notificaciones; }
    QString chatActivoId() const override { return {}; }
    bool descartado() const override { return false; }
    // Alive as long as the fake.
    std::weak_ptr<int> vida() const override { return vivo; }
    std::shared_ptr<int> vivo = std::make_shared<int>(0);
    // Keeping the texts lets a test check both which message was raised and that none was.
    void alFallarGrabacion(const QString& texto) override { fallos.push_back(texto); }

    int notificaciones = 0;
    std::vector<QString> fallos;
};

class GrabacionTest : public ::testing::Test {
protected:
    // Gives the recorded file a size well over the 256-byte limit, so tests that are not about
    // size do not get turned away by it.
    GrabacionTest() : grabacion(clock, audio, anfitrion, anfitrion) { audio.tamanios[audio.rutaDeGrabacion] = 4096; }

    // Runs a task that completes without the clock moving.
    template <typename T>
    T terminar(QCoro::Task<T> tarea) {
        // A QCoro::Task can only be moved, hence the std::move.
        return test::runTask(std::move(tarea), 2000);
    }

    ManualClock clock;
    test::FakeAudioService audio{clock};
    AnfitrionFalso anfitrion;
    // Shorthands into anfitrion, which must be declared before them for the references to bind to
    // a live object.
    int& notificaciones = anfitrion.notificaciones;
    std::vector<QString>& fallos = anfitrion.fallos;
    // Declared last because it works on the clock, the audio and the host; it is therefore
    // destroyed before them.
    GrabacionDeNota grabacion;
};

TEST_F(GrabacionTest, ReleaseAfterSecondsGivesTheFileToSend) {
    grabacion.startInlineRecording();
    EXPECT_TRUE(audio.grabando);
    clock.advance(3000);
    EXPECT_EQ(grabacion.inlineRecordingSeconds(), 3);
    // The first value is the whole seconds recorded, or nullopt when there is nothing to send; the
    // second tells whether the drag had cancelled the note.
    EXPECT_EQ(grabacion.stopInlineRecording(), (ResultadoDeSoltar{3, false}));
    EXPECT_FALSE(grabacion.isRecordingInline());
    // The release only ends the recording on screen and gives the seconds; this separate step,
    // which takes them, delivers the file and leaves the recorder stopped.
    const auto nota = terminar(grabacion.terminarParaEnviar(3));
    ASSERT_TRUE(nota);
    EXPECT_EQ(nota->ruta, audio.rutaDeGrabacion);
    EXPECT_EQ(nota->segundos, 3);
    EXPECT_FALSE(audio.grabando);
}

struct CasoDeTamanio {
    const char* nombre;
    // -1 stands for a recording that left no file.
    int64_t bytes;
    bool seEnvia;
};

class TamanioDeGrabacion : public GrabacionTest, public ::testing::WithParamInterface<CasoDeTamanio> {};

TEST_P(TamanioDeGrabacion, FilesUnder256BytesAreNeitherSentNorPreviewed) {
    // Replaces the 4096 set by the constructor. The same size is then tried on both ways out:
    // release to send, and lock to preview.
    audio.tamanios[audio.rutaDeGrabacion] = GetParam().bytes;
    grabacion.startInlineRecording();
    clock.advance(2000);
    grabacion.stopInlineRecording();
    EXPECT_EQ(terminar(grabacion.terminarParaEnviar(2)).has_value(), GetParam().seEnvia);

    grabacion.startInlineRecording();
    // Past the lock line: the preview is reached from a locked recording.
    grabacion.updateInlineRecordingDragY(-90);
    clock.advance(2000);
    terminar(grabacion.stopLockedToPreview());
    EXPECT_EQ(grabacion.isRecordingPreview(), GetParam().seEnvia);
    EXPECT_EQ(grabacion.previewPath().has_value(), GetParam().seEnvia);
    // A file turned away must not leave the recording open either: the object ends idle with or
    // without a preview.
    EXPECT_FALSE(grabacion.isRecordingInline());
}

// 255 and 256 sit on either side of the limit, which shows that 256 itself is accepted.
INSTANTIATE_TEST_SUITE_P(Casos, TamanioDeGrabacion,
                         ::testing::Values(CasoDeTamanio{"bytes255", 255, false}, CasoDeTamanio{"bytes256", 256, true},
                                           CasoDeTamanio{"sinArchivo", -1, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(GrabacionTest, ShortPressCancelsAStartStillPending) {
    audio.inicioTardaMs = 1500;
    grabacion.startInlineRecording();
    clock.advance(500);
    // 500 ms hold no whole second, so there is nothing to send, and the drag was not the reason.
    EXPECT_EQ(grabacion.stopInlineRecording(), (ResultadoDeSoltar{std::nullopt, false}));
    // The recorder has not started yet, so the cancel has to wait: the start lands at 500 + 1000 =
    // 1500 ms and is cancelled then. Without that the microphone would stay open after the
    // release.
    EXPECT_EQ(audio.cancelaciones, 0);
    clock.advance(1000);  // the start lands after the release
    EXPECT_EQ(audio.cancelaciones, 1);
    EXPECT_FALSE(audio.grabando);
}

TEST_F(GrabacionTest, ShortPressAfterTheStartCancelsAtOnce) {
    grabacion.startInlineRecording();
    ASSERT_TRUE(audio.grabando);
    // Just short of the first whole second. The start is already complete, so the cancel needs no
    // further advance of the clock.
    clock.advance(900);
    grabacion.stopInlineRecording();
    EXPECT_EQ(audio.cancelaciones, 1);
    EXPECT_FALSE(audio.grabando);
}

TEST_F(GrabacionTest, PermissionAnsweredAfterTheReleaseNeverStartsTheRecorder) {
    audio.permisoTardaMs = 2000;
    grabacion.startInlineRecording();
    clock.advance(500);
    grabacion.stopInlineRecording();
    // Takes the clock to 2500, past the answer due at 2000. The recorder must not be started for a
    // press that is over, and a release is not reported as a failure.
    clock.advance(2000);
    EXPECT_EQ(audio.inicios, 0);
    EXPECT_TRUE(fallos.empty());
}

TEST_F(GrabacionTest, DiscardWaitsForAPendingStartThenCancels) {
    audio.inicioTardaMs = 1500;
    grabacion.startInlineRecording();
    grabacion.updateInlineRecordingDrag(-100);
    // The second value is true because the drag to -100 had cancelled the note before the release.
    EXPECT_EQ(grabacion.stopInlineRecording(), (ResultadoDeSoltar{std::nullopt, true}));
    // Kept without waiting for it: the task stays suspended on the pending start and can cancel
    // only once the clock reaches 1500.
    auto descarte = grabacion.discardRecording();
    EXPECT_EQ(audio.cancelaciones, 0);
    clock.advance(1500);
    EXPECT_TRUE(descarte.isReady());
    EXPECT_EQ(audio.cancelaciones, 1);
    EXPECT_FALSE(audio.grabando);
}

TEST_F(GrabacionTest, DraggingLeftCancelsAndBackRestores) {
    grabacion.startInlineRecording();
    clock.advance(2000);
    grabacion.updateInlineRecordingDrag(-81);
    EXPECT_TRUE(grabacion.recordingCancelled());
    // The cancel mark follows the current offset and does not latch, so coming back from -81 to
    // -70 makes the note count again.
    grabacion.updateInlineRecordingDrag(-70);
    EXPECT_FALSE(grabacion.recordingCancelled());
    EXPECT_EQ(grabacion.stopInlineRecording(), (ResultadoDeSoltar{2, false}));
}

TEST_F(GrabacionTest, DraggingUpLocksOnceAndResetsOffsets) {
    grabacion.startInlineRecording();
    grabacion.updateInlineRecordingDrag(-30);
    grabacion.updateInlineRecordingDragY(-81);
    EXPECT_TRUE(grabacion.isRecordingLocked());
    // Locking clears both offsets; otherwise the earlier -30 would stay on after the finger no
    // longer steers the recording.
    EXPECT_EQ(grabacion.inlineRecordingDrag(), 0);
    EXPECT_EQ(grabacion.inlineRecordingDragY(), 0);
    // Unlike the cancel mark, the lock latches: dragging back down does not undo it.
    grabacion.updateInlineRecordingDragY(50);
    EXPECT_TRUE(grabacion.isRecordingLocked());
}

TEST_F(GrabacionTest, LiveWaveformKeepsTheLast48Levels) {
    grabacion.startInlineRecording();
    // Levels 0.00 to 0.59. Of the 60 the first 12 drop out, so the oldest one kept is 12 / 100 =
    // 0.12.
    for (int i = 0; i < 60; ++i) audio.niveles.add(i / 100.0);
    const auto niveles = grabacion.liveAmplitudes();
    ASSERT_EQ(niveles.size(), 48u);
    EXPECT_DOUBLE_EQ(niveles.front(), 0.12);
    EXPECT_DOUBLE_EQ(niveles.back(), 0.59);
}

struct CasoDeFallo {
    const char* nombre;
    bool permiso;
    bool falla;
    // Compared in full with the text given to the host. It holds accented letters, hence the
    // fromUtf8 in the test.
    const char* texto;
};

class FalloAlGrabar : public GrabacionTest, public ::testing::WithParamInterface<CasoDeFallo> {};

TEST_P(FalloAlGrabar, AbortsToIdleWithItsMessage) {
    audio.permiso = GetParam().permiso;
    audio.falloAlIniciar = GetParam().falla;
    grabacion.startInlineRecording();
    // The fake answers without delay here, so the failure is already visible when the call
    // returns.
    EXPECT_FALSE(grabacion.isRecordingInline());
    EXPECT_EQ(fallos, std::vector<QString>{QString::fromUtf8(GetParam().texto)});
    clock.advance(3000);
    EXPECT_EQ(grabacion.inlineRecordingSeconds(), 0);  // the tick stopped
}

// One case is refused at the permission; the other has the permission and fails when the recorder
// starts.
INSTANTIATE_TEST_SUITE_P(
    Casos, FalloAlGrabar,
    ::testing::Values(
        CasoDeFallo{"sinPermiso", false, false,
                    "Tolvan no tiene permiso para usar el micrófono. Activalo en los ajustes del sistema o del "
                    "navegador y probá de nuevo."},
        CasoDeFallo{"microfonoOcupado", true, true,
                    "No se pudo empezar a grabar. Revisá que el micrófono no lo esté usando otra app y probá de "
                    "nuevo."}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(GrabacionTest, PreviewIsSentOrDiscardedWithItsFile) {
    grabacion.startInlineRecording();
    grabacion.updateInlineRecordingDragY(-90);
    clock.advance(4000);
    terminar(grabacion.stopLockedToPreview());
    ASSERT_TRUE(grabacion.isRecordingPreview());
    EXPECT_EQ(grabacion.previewSeconds(), 4);
    terminar(grabacion.playPreview());
    ASSERT_EQ(audio.reproducidas.size(), 1u);
    // The preview plays the file just recorded from disk, since it has not been uploaded.
    EXPECT_EQ(audio.reproducidas[0].localPath, audio.rutaDeGrabacion);

    terminar(grabacion.discardPreview());
    EXPECT_FALSE(grabacion.isRecordingPreview());
    // Discarding deletes the recording, and exactly once.
    EXPECT_EQ(audio.borrados, std::vector<QString>{audio.rutaDeGrabacion});

    grabacion.startInlineRecording();
    grabacion.updateInlineRecordingDragY(-90);
    clock.advance(2000);
    terminar(grabacion.stopLockedToPreview());
    // Hands the note over and clears the preview in one step, so the second call below finds
    // nothing and the same note cannot be sent twice.
    const auto nota = grabacion.tomarPreview();
    ASSERT_TRUE(nota);
    EXPECT_EQ(nota->segundos, 2);
    EXPECT_FALSE(grabacion.isRecordingPreview());
    EXPECT_FALSE(grabacion.tomarPreview());
}

TEST_F(GrabacionTest, CancellingALockedRecordingCancelsTheRecorder) {
    grabacion.startInlineRecording();
    grabacion.updateInlineRecordingDragY(-90);
    clock.advance(2000);
    terminar(grabacion.cancelLockedRecording());
    EXPECT_FALSE(grabacion.isRecordingInline());
    EXPECT_FALSE(grabacion.isRecordingLocked());
    EXPECT_EQ(audio.cancelaciones, 1);
    clock.advance(3000);
    // Cancelling stops the count but keeps its last value, so it stays at 2.
    EXPECT_EQ(grabacion.inlineRecordingSeconds(), 2);  // the tick stopped
}

}  // namespace
}  // namespace tolvan
