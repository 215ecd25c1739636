#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/net/broadcast.h"
#include "features/workspace/presentation/controllers/send/anfitrion_de_notas.h"
#include "features/workspace/presentation/controllers/send/grabacion_de_nota.h"
#include "features/workspace/presentation/controllers/send/reproduccion_de_notas.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AudioService;
class ObjetivoDeRespuesta;
class SonidoDeTransicion;
class VelocidadDeAudio;

// The voice notes of a session: the hold-to-record recording and its preview, the send of
// the recorded file, the inline playback of the open chat's notes with its chain, and the
// speed grace (the speed control of a paused note stays shown for a while). It owns the
// audio service and the recorder that stands in where there is none; what it needs of the
// workspace controller comes through AnfitrionDeNotas.
class NotasDeVoz final : private GrabacionDeNota::Anfitrion, private ReproduccionDeNotas::Anfitrion {
public:
    static constexpr int64_t kGraciaDeVelocidadMs = 4500;

    // The services of the controller's options; each may be absent.
    struct Servicios {
        // The recorder and player; disposed with the notes. Without one, notes play on a
        // simulated clock and recording fails with a message.
        std::shared_ptr<AudioService> audio;
        // The sound between chained notes.
        std::shared_ptr<SonidoDeTransicion> sonidoDeTransicion;
        // The stored playback speed; must outlive the notes.
        VelocidadDeAudio* velocidadDeAudio = nullptr;
    };

    // `conServidor`: recorded notes are uploaded; without it (demo mode) the recording is
    // only shown. A recorded note answers the composer's reply target `respuesta`, which
    // outlives the notes. Nothing records or plays before iniciar().
    NotasDeVoz(Clock& clock, bool conServidor, Servicios servicios, ContextoDelControlador& contexto,
               AnfitrionDeNotas& anfitrion, ObjetivoDeRespuesta& respuesta);
    ~NotasDeVoz() override;
    NotasDeVoz(const NotasDeVoz&) = delete;
    NotasDeVoz& operator=(const NotasDeVoz&) = delete;

    // Builds the recording and the playback and listens to the speed setting.
    void iniciar();
    // The owner's disposal: the speed grace ends, playback stops for good, the recording
    // goes (continuations of its pending calls see it gone) and the audio service is
    // disposed, in that order.
    void cerrar();

    // ---- Recording and preview ----
    void startInlineRecording();
    void updateInlineRecordingDrag(double dx);
    void updateInlineRecordingDragY(double dy);
    ResultadoDeSoltar stopInlineRecording();
    ResultadoDeSoltar cancelInlineRecording();
    // After a release with seconds: stops the recorder and sends the file to the chat that
    // is active now, when it holds at least 256 bytes; otherwise the reply target returns.
    QCoro::Task<void> sendRecordedAudio(int seconds);
    QCoro::Task<void> discardRecording();
    QCoro::Task<void> stopLockedToPreview();
    QCoro::Task<void> cancelLockedRecording();
    void playPreview();
    QCoro::Task<void> sendPreview();
    QCoro::Task<void> discardPreview();

    std::vector<double> liveAmplitudes() const;
    bool isRecordingInline() const { return grabacion_ && grabacion_->isRecordingInline(); }
    bool isRecordingLocked() const { return grabacion_ && grabacion_->isRecordingLocked(); }
    bool recordingCancelled() const { return grabacion_ && grabacion_->recordingCancelled(); }
    bool isRecordingPreview() const { return grabacion_ && grabacion_->isRecordingPreview(); }
    int inlineRecordingSeconds() const { return grabacion_ ? grabacion_->inlineRecordingSeconds() : 0; }
    double recordingDragX() const { return grabacion_ ? grabacion_->inlineRecordingDrag() : 0.0; }
    double recordingDragY() const { return grabacion_ ? grabacion_->inlineRecordingDragY() : 0.0; }
    std::optional<QString> previewPath() const;
    std::optional<int> previewSeconds() const;
    // The file being recorded; none for the demo recorder, which records nowhere.
    std::optional<QString> rutaDeGrabacion() const;

    // Sends a recorded file to that chat through the owner's attachment road.
    QCoro::Task<void> _sendAudioFromFile(QString path, int seconds, QString chatId, std::optional<Json> reply);

    // ---- Playback (indices into the active chat's messages) ----
    void playChatAudio(int index, int seconds);
    void stopChatAudio();
    void pauseChatAudio();
    void seekChatAudio(int index, double fraction, int noteSeconds);
    // Moves the playing note back by that many milliseconds.
    void _retrocederNota(int64_t ms);
    std::optional<int> playingChatAudioIndex() const;
    std::optional<int> loadingChatAudioIndex() const;
    int chatPlaybackSeconds() const;
    double chatPlaybackProgress() const;
    int duracionDeNota() const;
    std::optional<int> audioEnPausaIndex() const;
    // The note whose speed control stays shown after it was paused, while its chat is open.
    std::optional<int> velocidadEnGraciaIndex() const;

    // ---- Chat switches ----
    // A chat is being opened: the chain stops when its note is of another chat, and the
    // speed grace of another chat ends.
    void abrirChat(const QString& chatId);
    // The open chat is being closed: the chain stops and the speed grace ends.
    void cerrarChat();

private:
    // GrabacionDeNota::Anfitrion and ReproduccionDeNotas::Anfitrion, over the controller's.
    void alFallarGrabacion(const QString& texto) override;
    std::optional<Json> mensajeActivo(int index) const override;
    Json mensajesActivos() const override;
    std::optional<int> posicionDeMensaje(const QString& id) const override {
        return anfitrion_.posicionDeMensaje(id);
    }
    bool chatCerrado() const override { return anfitrion_.chatCerrado(); }
    bool conReproductor() const override;
    std::optional<QString> direccionDeMedio(const QString& path) const override;
    void avisarAudio() override { anfitrion_.avisarAudio(); }
    void alEncadenarNota(const QString& messageId) override { anfitrion_.alEncadenarNota(messageId); }

    // The speed grace.
    void _empezarGraciaDeVelocidad();
    void _darGraciaDeVelocidad(int index);
    void _reiniciarGraciaDeVelocidad();
    void _vencioGraciaDeVelocidad();

    Clock& clock_;
    const bool conServidor_;
    ContextoDelControlador& contexto_;
    AnfitrionDeNotas& anfitrion_;
    ObjetivoDeRespuesta& respuesta_;
    std::shared_ptr<AudioService> audio_;
    // Stands in for the recorder (and the player) where there is none: in demo mode, and
    // without an audio service.
    std::unique_ptr<AudioService> audioAusente_;
    std::shared_ptr<SonidoDeTransicion> sonidoDeTransicion_;
    VelocidadDeAudio* velocidadDeAudio_ = nullptr;
    std::unique_ptr<GrabacionDeNota> grabacion_;
    std::unique_ptr<ReproduccionDeNotas> reproduccion_;
    std::optional<int> graciaIndex_;
    QString graciaChatId_;
    Timer temporizadorDeGracia_;
    Subscription subVelocidadDeGracia_;
    // Weak copies tell continuations that resume after the notes are gone.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
