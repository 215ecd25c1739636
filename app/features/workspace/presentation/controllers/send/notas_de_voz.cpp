/*
 * Turns the voice-note calls of the composer and the feed into work for two objects built by
 * iniciar(), one that records and one that plays; until then the calls do nothing and the getters
 * give empty values. A finished recording comes back as a NotaGrabada and goes, with its chat id
 * and the reply taken from the composer, through _sendAudioFromFile to the owner's attachment
 * send. Pausing a playing note opens a timed grace for its speed control, which a new play, a chat
 * switch or the timer ends. cerrar() must run its steps in order, as the recorder and the player
 * are built on the same audio service.
 */
#include "features/workspace/presentation/controllers/send/notas_de_voz.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "features/multimedia/services/audio_service.h"
#include "features/workspace/presentation/controllers/send/objetivo_de_respuesta.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tolvan {

namespace {

// Stands in for the audio service where there is none to record with. In demo mode the
// recording is only shown (nothing is recorded, nothing is uploaded): the start gives an
// empty path and no file. Otherwise the recorder cannot start, which ends the recording
// with the user's "could not start" message. The player never plays in the app.
class AudioAusente final : public AudioService {
public:
    explicit AudioAusente(bool deMuestra) : deMuestra_(deMuestra) {}

    QCoro::Task<bool> hasPermission() override { co_return true; }
    QCoro::Task<QString> start() override {
        if (!deMuestra_) throw std::runtime_error("no hay grabadora de audio en este equipo");
        co_return QString();
    }
    // No value stands for no file, which matches a start that recorded nothing.
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
    QCoro::Task<void> cancel() override { co_return; }
    Subscription amplitudeStream(std::function<void(double)>) override { return {}; }
    int64_t tamanioGrabacion(const QString&) override { return -1; }
    QCoro::Task<void> borrarGrabacion(QString) override { co_return; }
    QCoro::Task<bool> playUrl(QString, std::optional<QString>, std::optional<double>) override { co_return false; }
    QCoro::Task<void> seek(int64_t) override { co_return; }
    QCoro::Task<void> pause() override { co_return; }
    QCoro::Task<void> stopPlayback() override { co_return; }
    int64_t position() const override { return 0; }
    std::optional<int64_t> duration() const override { return std::nullopt; }
    void setSpeed(double) override {}
    Subscription smoothPositionStream(std::function<void(int64_t)>) override { return {}; }
    Subscription playerStateStream(std::function<void(EstadoDelReproductor)>) override { return {}; }
    void dispose() override {}

private:
    bool deMuestra_;
};

}  // namespace

// ---- Set-up and tear-down ----

NotasDeVoz::NotasDeVoz(Clock& clock, bool conServidor, Servicios servicios, ContextoDelControlador& contexto,
                       AnfitrionDeNotas& anfitrion, ObjetivoDeRespuesta& respuesta)
    : clock_(clock),
      conServidor_(conServidor),
      contexto_(contexto),
      anfitrion_(anfitrion),
      respuesta_(respuesta),
      audio_(std::move(servicios.audio)),
      sonidoDeTransicion_(std::move(servicios.sonidoDeTransicion)),
      velocidadDeAudio_(servicios.velocidadDeAudio) {}

NotasDeVoz::~NotasDeVoz() = default;

void NotasDeVoz::iniciar() {
    // Demo mode records nothing: the composer sends a demo note after the release.
    if (!conServidor_ || !audio_) audioAusente_ = std::make_unique<AudioAusente>(!conServidor_);
    AudioService& grabadora = conServidor_ && audio_ ? *audio_ : *audioAusente_;
    AudioService& reproductor = audio_ ? *audio_ : *audioAusente_;

    // The casts have to be made inside this class: both Anfitrion bases are private, so
    // make_unique could not convert the object by itself.
    grabacion_ =
        std::make_unique<GrabacionDeNota>(clock_, grabadora, contexto_, static_cast<GrabacionDeNota::Anfitrion&>(*this));
    // The desktop has no earpiece switch: whether a note plays is not reported anywhere.
    reproduccion_ =
        std::make_unique<ReproduccionDeNotas>(clock_, reproductor, sonidoDeTransicion_.get(), velocidadDeAudio_,
                                              contexto_, static_cast<ReproduccionDeNotas::Anfitrion&>(*this));
    // A speed change during the grace restarts its time, so that the control does not vanish while
    // the user is still trying speeds. The callback holds this object, which is why cerrar()
    // cancels the subscription.
    if (velocidadDeAudio_)
        subVelocidadDeGracia_ = velocidadDeAudio_->escuchar([this](double) { _reiniciarGraciaDeVelocidad(); });
}

// The grace goes first, so that neither its timer nor a speed change acts on notes that are being
// taken down.
void NotasDeVoz::cerrar() {
    temporizadorDeGracia_.cancel();
    subVelocidadDeGracia_.cancel();
    graciaIndex_.reset();
    if (reproduccion_) reproduccion_->cerrar();
    // The recording's tick and level subscription go with it; continuations of its pending
    // calls see it gone and do nothing.
    grabacion_.reset();
    // Last, because the recording and the playback were built on this service and have to be
    // finished with it before it is disposed.
    if (audio_) audio_->dispose();
}

// A recorder failure can arrive after the disposal; it is then dropped instead of being shown by
// an owner that is closing.
void NotasDeVoz::alFallarGrabacion(const QString& texto) {
    if (!contexto_.descartado()) anfitrion_.alFallarGrabacion(texto);
}

std::optional<Json> NotasDeVoz::mensajeActivo(int index) const { return anfitrion_.mensajeActivo(index); }

Json NotasDeVoz::mensajesActivos() const { return anfitrion_.mensajesActivos(); }

// Demo mode answers false even when an audio service was given.
bool NotasDeVoz::conReproductor() const {
    // Without a player every note plays on the simulated clock.
    return conServidor_ && audio_ != nullptr;
}

std::optional<QString> NotasDeVoz::direccionDeMedio(const QString& path) const { return ApiConfig::mediaUrl(path); }

// ---- Recording ----

void NotasDeVoz::startInlineRecording() {
    if (contexto_.descartado() || !grabacion_) return;
    anfitrion_.agrupar([&] { grabacion_->startInlineRecording(); });
}

void NotasDeVoz::updateInlineRecordingDrag(double dx) {
    if (contexto_.descartado() || !grabacion_) return;
    grabacion_->updateInlineRecordingDrag(dx);
}

void NotasDeVoz::updateInlineRecordingDragY(double dy) {
    if (contexto_.descartado() || !grabacion_) return;
    grabacion_->updateInlineRecordingDragY(dy);
}

ResultadoDeSoltar NotasDeVoz::stopInlineRecording() {
    if (contexto_.descartado() || !grabacion_) return {};
    ResultadoDeSoltar resultado;
    // The lambda writes into a local that is returned on the next line, so this relies on agrupar
    // running it before it returns. cancelInlineRecording and sendPreview rely on the same.
    anfitrion_.agrupar([&] { resultado = grabacion_->stopInlineRecording(); });
    return resultado;
}

ResultadoDeSoltar NotasDeVoz::cancelInlineRecording() {
    if (contexto_.descartado() || !grabacion_) return {};
    ResultadoDeSoltar resultado;
    anfitrion_.agrupar([&] { resultado = grabacion_->cancelInlineRecording(); });
    return resultado;
}

// Sends the recording of a finished hold. Everything that depends on the present moment (the chat
// and the reply) is read before the first wait, and nothing of this object is touched after that
// wait until it is known to be alive still.
QCoro::Task<void> NotasDeVoz::sendRecordedAudio(int seconds) {
    logLine("VOZ", QStringLiteral("sendRecordedAudio(seconds=%1) isBackendMode=%2")
                       .arg(seconds)
                       .arg(conServidor_ ? QStringLiteral("true") : QStringLiteral("false")));
    if (!conServidor_ || contexto_.descartado() || !grabacion_) co_return;
    // vida_ dies with this object, so the weak copy, which lives in the coroutine, can tell after
    // the wait whether the members still exist.
    std::weak_ptr<int> vivo = vida_;
    // The note goes to the chat active now, even when the user moves on while the
    // recorder stops.
    const QString chatId = contexto_.chatActivoId();
    // Taken before the wait, so that the composer stops showing the target at once and a target
    // chosen while the recorder stops belongs to the next message.
    std::optional<Json> reply = respuesta_.tomar();
    contexto_.notificar();

    auto terminar = grabacion_->terminarParaEnviar(seconds);
    const std::optional<NotaGrabada> nota = co_await std::move(terminar);
    // The order matters: contexto_ is a member and may be read only once vivo has shown that this
    // object still exists.
    if (vivo.expired() || contexto_.descartado()) co_return;
    if (nota) {
        // No further check is needed after this wait, since the coroutine ends without using a
        // member.
        auto envio = _sendAudioFromFile(nota->ruta, nota->segundos, chatId, std::move(reply));
        co_await std::move(envio);
        co_return;
    }
    // There was no note to send, so the answer goes back to the composer. When the user has chosen
    // another target meanwhile, devolver refuses the old one and there is nothing to announce.
    if (respuesta_.devolver(std::move(reply))) contexto_.notificar();
}

QCoro::Task<void> NotasDeVoz::discardRecording() {
    if (contexto_.descartado() || !grabacion_) co_return;
    // Nothing of this object is used after the wait, so no vida_ check is needed here, nor in the
    // two methods below.
    auto descarte = grabacion_->discardRecording();
    co_await std::move(descarte);
}

QCoro::Task<void> NotasDeVoz::stopLockedToPreview() {
    if (contexto_.descartado() || !grabacion_) co_return;
    auto parada = grabacion_->stopLockedToPreview();
    co_await std::move(parada);
}

QCoro::Task<void> NotasDeVoz::cancelLockedRecording() {
    if (contexto_.descartado() || !grabacion_) co_return;
    auto cancelacion = grabacion_->cancelLockedRecording();
    co_await std::move(cancelacion);
}

void NotasDeVoz::playPreview() {
    if (contexto_.descartado() || !grabacion_) return;
    // The task is let go without waiting. A QCoro task starts running when it is called and goes
    // on after its handle is destroyed, so the preview keeps playing.
    auto tarea = grabacion_->playPreview();
    Q_UNUSED(tarea);
}

// Sends the note under preview. The chat and the presence of a file are read before tomarPreview
// takes the preview away.
QCoro::Task<void> NotasDeVoz::sendPreview() {
    if (contexto_.descartado() || !grabacion_) co_return;
    const QString chatId = contexto_.chatActivoId();
    const bool conRuta = grabacion_->previewPath().has_value();
    std::optional<Json> reply;
    // Taking the reply clears it from the composer, so it is left alone when there is no file or
    // no server to send it to.
    if (conRuta && conServidor_) reply = respuesta_.tomar();
    std::optional<NotaGrabada> nota;
    anfitrion_.agrupar([&] { nota = grabacion_->tomarPreview(); });
    // Demo mode takes the preview as well, but the note goes no further.
    if (!nota || !conServidor_) co_return;
    auto envio = _sendAudioFromFile(nota->ruta, nota->segundos, chatId, std::move(reply));
    co_await std::move(envio);
}

QCoro::Task<void> NotasDeVoz::discardPreview() {
    if (contexto_.descartado() || !grabacion_) co_return;
    auto descarte = grabacion_->discardPreview();
    co_await std::move(descarte);
}

std::vector<double> NotasDeVoz::liveAmplitudes() const {
    return grabacion_ ? grabacion_->liveAmplitudes() : std::vector<double>{};
}

std::optional<QString> NotasDeVoz::previewPath() const { return grabacion_ ? grabacion_->previewPath() : std::nullopt; }

// No value outside a preview lets the caller tell "no preview" from a preview of 0 seconds.
std::optional<int> NotasDeVoz::previewSeconds() const {
    if (!grabacion_ || !grabacion_->isRecordingPreview()) return std::nullopt;
    return grabacion_->previewSeconds();
}

std::optional<QString> NotasDeVoz::rutaDeGrabacion() const {
    // The demo recorder records nowhere: its empty path is no file.
    if (!grabacion_ || !grabacion_->rutaDeGrabacion() || grabacion_->rutaDeGrabacion()->isEmpty()) return std::nullopt;
    return grabacion_->rutaDeGrabacion();
}

// The arguments come by value because the coroutine can outlive the caller's variables; they are
// then moved on into the owner's send.
QCoro::Task<void> NotasDeVoz::_sendAudioFromFile(QString path, int seconds, QString chatId, std::optional<Json> reply) {
    if (contexto_.descartado()) co_return;
    // The upload is named "voz." plus this extension, so it has to come from the recorder that
    // wrote the file. Without a service the name becomes "voz.m4a".
    const QString extension = audio_ ? audio_->extensionDeGrabacion() : QStringLiteral("m4a");
    auto envio = anfitrion_.enviarNotaGrabada(std::move(chatId), NotaGrabada{std::move(path), seconds}, extension,
                                              std::move(reply));
    co_await std::move(envio);
}

// ---- Playback ----

void NotasDeVoz::playChatAudio(int index, int seconds) {
    if (contexto_.descartado() || !reproduccion_) return;
    anfitrion_.agrupar([&] {
        // A new play ends the grace of whichever note was paused before, so that its speed control
        // does not stay beside that of the playing note.
        _empezarGraciaDeVelocidad();
        reproduccion_->playChatAudio(index, seconds);
    });
}

void NotasDeVoz::stopChatAudio() {
    if (contexto_.descartado() || !reproduccion_) return;
    reproduccion_->stopChatAudio();
}

void NotasDeVoz::pauseChatAudio() {
    if (contexto_.descartado() || !reproduccion_) return;
    anfitrion_.agrupar([&] {
        // Read before pausing, because the grace belongs to the note that was playing when the
        // pause came. With nothing playing, a grace already running is left to finish.
        const std::optional<int> sonando = reproduccion_->playingChatAudioIndex();
        if (sonando) _empezarGraciaDeVelocidad();
        reproduccion_->pauseChatAudio();
        // The paused note keeps its speed control for a moment, so that the speed can
        // still be changed right after pausing.
        if (sonando) _darGraciaDeVelocidad(*sonando);
    });
}

void NotasDeVoz::seekChatAudio(int index, double fraction, int noteSeconds) {
    if (contexto_.descartado() || !reproduccion_) return;
    reproduccion_->seekChatAudio(index, fraction, noteSeconds);
}

void NotasDeVoz::_retrocederNota(int64_t ms) {
    if (contexto_.descartado() || !reproduccion_) return;
    reproduccion_->_retrocederNota(ms);
}

std::optional<int> NotasDeVoz::playingChatAudioIndex() const {
    return reproduccion_ ? reproduccion_->playingChatAudioIndex() : std::nullopt;
}

std::optional<int> NotasDeVoz::loadingChatAudioIndex() const {
    return reproduccion_ ? reproduccion_->loadingChatAudioIndex() : std::nullopt;
}

int NotasDeVoz::chatPlaybackSeconds() const { return reproduccion_ ? reproduccion_->chatPlaybackSeconds() : 0; }

double NotasDeVoz::chatPlaybackProgress() const { return reproduccion_ ? reproduccion_->chatPlaybackProgress() : 0.0; }

int NotasDeVoz::duracionDeNota() const { return reproduccion_ ? reproduccion_->duracionDeNota() : 0; }

std::optional<int> NotasDeVoz::audioEnPausaIndex() const {
    return reproduccion_ ? reproduccion_->audioEnPausaIndex() : std::nullopt;
}

// ---- Speed grace ----

std::optional<int> NotasDeVoz::velocidadEnGraciaIndex() const {
    // The index is a position in one chat's messages and means nothing in another. A grace given
    // to message 3 of one chat is hidden as soon as another chat is active, even if its timer
    // still runs.
    if (!graciaIndex_ || anfitrion_.chatCerrado() || graciaChatId_ != contexto_.chatActivoId()) return std::nullopt;
    return graciaIndex_;
}

// Clears the grace, with its timer, index and chat, and gives none itself; _darGraciaDeVelocidad
// does that. Calling it with no grace running changes nothing.
void NotasDeVoz::_empezarGraciaDeVelocidad() {
    temporizadorDeGracia_.cancel();
    graciaIndex_.reset();
    graciaChatId_.clear();
}

// Remembers the chat along with the index, since velocidadEnGraciaIndex() needs both to recognise
// the note.
void NotasDeVoz::_darGraciaDeVelocidad(int index) {
    graciaIndex_ = index;
    graciaChatId_ = contexto_.chatActivoId();
    temporizadorDeGracia_ = clock_.singleShot(kGraciaDeVelocidadMs, [this] { _vencioGraciaDeVelocidad(); });
}

void NotasDeVoz::_reiniciarGraciaDeVelocidad() {
    // Extends a running grace but does not open one. A speed changed 3000 ms after the pause moves
    // the end to 3000 + 4500 = 7500 ms after it.
    if (contexto_.descartado() || !graciaIndex_ || !temporizadorDeGracia_.isActive()) return;
    temporizadorDeGracia_ = clock_.singleShot(kGraciaDeVelocidadMs, [this] { _vencioGraciaDeVelocidad(); });
}

void NotasDeVoz::_vencioGraciaDeVelocidad() {
    temporizadorDeGracia_ = Timer();
    if (contexto_.descartado() || !graciaIndex_) return;
    graciaIndex_.reset();
    graciaChatId_.clear();
    // This end comes from the clock and not from a user action, so the views have to be told here
    // for the control to go away.
    contexto_.notificar();
}

// ---- Chat switches ----

void NotasDeVoz::abrirChat(const QString& chatId) {
    if (!reproduccion_) return;
    reproduccion_->cambioDeChat(chatId);
    // Opening again the chat that holds the grace keeps it.
    if (chatId != graciaChatId_) _empezarGraciaDeVelocidad();
}

void NotasDeVoz::cerrarChat() {
    // The desktop has no earpiece switch to tell that the chat was left.
    if (reproduccion_) reproduccion_->cadena().cortar();
    // The index must not survive the chat it points into, or it would show again when the same
    // chat is reopened before the timer ends.
    _empezarGraciaDeVelocidad();
}

}  // namespace tolvan
