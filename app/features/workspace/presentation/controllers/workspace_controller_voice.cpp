// Voice notes of the workspace controller: recording, preview, sending, playback and the
// chain; and the sticker collection.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "core/lectura_de_mapas.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tolvan {

namespace {

constexpr int64_t kGraciaDeVelocidadMs = 4500;

// Stands in for the audio service where the controller has none to record with. In demo
// mode the recording is only shown (nothing is recorded, nothing is uploaded): the start
// gives an empty path and no file. Otherwise the recorder cannot start, which ends the
// recording with the user's "could not start" message. The player never plays in the app.
class AudioAusente final : public AudioService {
public:
    explicit AudioAusente(bool deMuestra) : deMuestra_(deMuestra) {}

    QCoro::Task<bool> hasPermission() override { co_return true; }
    QCoro::Task<QString> start() override {
        if (!deMuestra_) throw std::runtime_error("no hay grabadora de audio en este equipo");
        co_return QString();
    }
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

// The sticker collection's server calls over the controller's.
class StickersDelServidor final : public AccesoAStickers {
public:
    explicit StickersDelServidor(std::shared_ptr<AccesoAlServidor> servidor) : servidor_(std::move(servidor)) {}

    QCoro::Task<std::vector<Json>> stickers() override { return servidor_->stickers(); }
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) override {
        return servidor_->addSticker(std::move(mediaUrl), favorito);
    }
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString nombre) override {
        return servidor_->subirBytes(std::move(bytes), std::move(nombre), {}, std::make_shared<CorteDeSubida>());
    }

private:
    std::shared_ptr<AccesoAlServidor> servidor_;
};

QString idDe(const Json& map) { return textoDe(map, "id").value_or(QString()); }

}  // namespace

// ---- Set-up and tear-down ----

void WorkspaceController::_tomarOpcionesDeVoz(Opciones& opciones) {
    audio_ = std::move(opciones.audio);
    sonidoDeTransicion_ = std::move(opciones.sonidoDeTransicion);
    velocidadDeAudio_ = opciones.velocidadDeAudio;
    fabricaDeStickers_ = std::move(opciones.fabricaDeStickers);
}

void WorkspaceController::_iniciarVoz() {
    // Demo mode records nothing: the composer sends a demo note after the release.
    if (!modoServidor() || !audio_) audioAusente_ = std::make_unique<AudioAusente>(!modoServidor());
    AudioService& grabadora = modoServidor() && audio_ ? *audio_ : *audioAusente_;
    AudioService& reproductor = audio_ ? *audio_ : *audioAusente_;

    grabacion_ = std::make_unique<GrabacionDeNota>(clock_, grabadora,
                                                   GrabacionDeNota::Enlaces{[this] { notifyListeners(); },
                                                                            [this](const QString& texto) {
                                                                                if (!disposed_)
                                                                                    Q_EMIT alFallarGrabacion(texto);
                                                                            }});

    ReproduccionDeNotas::Enlaces enlaces;
    enlaces.chatActivoId = [this] { return _idDelChatActivo(); };
    enlaces.mensajesActivos = [this]() -> const Json* {
        const Json* mensajes = campo(activeChat(), "messages");
        return mensajes && mensajes->is_array() ? mensajes : nullptr;
    };
    enlaces.chatCerrado = [this] { return chatCerrado_; };
    // Without a player every note plays on the simulated clock.
    enlaces.conServidor = [this] { return modoServidor() && audio_ != nullptr; };
    enlaces.descartado = [this] { return disposed_; };
    enlaces.direccionDeMedio = [](const QString& path) { return ApiConfig::mediaUrl(path); };
    enlaces.notificar = [this] { notifyListeners(); };
    enlaces.avisoDeAudio = [this] { avisoDeAudio.avisar(); };
    enlaces.alEncadenarNota = [this](const QString& messageId) { Q_EMIT alEncadenarNota(messageId); };
    // The desktop has no earpiece switch: whether a note plays is not reported anywhere.
    reproduccion_ = std::make_unique<ReproduccionDeNotas>(clock_, reproductor, sonidoDeTransicion_.get(),
                                                          velocidadDeAudio_, std::move(enlaces));
    if (velocidadDeAudio_)
        subVelocidadDeGracia_ = velocidadDeAudio_->escuchar([this](double) { _reiniciarGraciaDeVelocidad(); });

    if (servidor_) accesoAStickers_ = std::make_unique<StickersDelServidor>(servidor_);
    stickers_ = std::make_unique<ColeccionDeStickers>(accesoAStickers_.get(), fabricaDeStickers_,
                                                      [this] { notifyListeners(); });
}

void WorkspaceController::_cerrarVoz() {
    temporizadorDeGracia_.cancel();
    subVelocidadDeGracia_.cancel();
    graciaIndex_.reset();
    if (reproduccion_) reproduccion_->cerrar();
    // The recording's tick and level subscription go with it; continuations of its pending
    // calls see it gone and do nothing.
    grabacion_.reset();
    if (audio_) audio_->dispose();
}

QString WorkspaceController::_idDelChatActivo() const { return idDe(activeChat()); }

// ---- Recording ----

void WorkspaceController::startInlineRecording() {
    if (disposed_ || !grabacion_) return;
    agrupar([&] { grabacion_->startInlineRecording(); });
}

void WorkspaceController::updateInlineRecordingDrag(double dx) {
    if (disposed_ || !grabacion_) return;
    grabacion_->updateInlineRecordingDrag(dx);
}

void WorkspaceController::updateInlineRecordingDragY(double dy) {
    if (disposed_ || !grabacion_) return;
    grabacion_->updateInlineRecordingDragY(dy);
}

ResultadoDeSoltar WorkspaceController::stopInlineRecording() {
    if (disposed_ || !grabacion_) return {};
    ResultadoDeSoltar resultado;
    agrupar([&] { resultado = grabacion_->stopInlineRecording(); });
    return resultado;
}

ResultadoDeSoltar WorkspaceController::cancelInlineRecording() {
    if (disposed_ || !grabacion_) return {};
    ResultadoDeSoltar resultado;
    agrupar([&] { resultado = grabacion_->cancelInlineRecording(); });
    return resultado;
}

QCoro::Task<void> WorkspaceController::sendRecordedAudio(int seconds) {
    logLine("VOZ", QStringLiteral("sendRecordedAudio(seconds=%1) isBackendMode=%2")
                       .arg(seconds)
                       .arg(modoServidor() ? QStringLiteral("true") : QStringLiteral("false")));
    if (!modoServidor() || disposed_ || !grabacion_) co_return;
    std::weak_ptr<int> vivo = vida_;
    // The note goes to the chat active now, even when the user moves on while the
    // recorder stops.
    const QString chatId = _idDelChatActivo();
    std::optional<Json> reply = _tomarRespuesta();
    notifyListeners();

    auto terminar = grabacion_->terminarParaEnviar(seconds);
    const std::optional<NotaGrabada> nota = co_await std::move(terminar);
    if (vivo.expired() || disposed_) co_return;
    if (nota) {
        auto envio = _sendAudioFromFile(nota->ruta, nota->segundos, chatId, std::move(reply));
        co_await std::move(envio);
        co_return;
    }
    _devolverRespuesta(std::move(reply));
}

QCoro::Task<void> WorkspaceController::discardRecording() {
    if (disposed_ || !grabacion_) co_return;
    auto descarte = grabacion_->discardRecording();
    co_await std::move(descarte);
}

QCoro::Task<void> WorkspaceController::stopLockedToPreview() {
    if (disposed_ || !grabacion_) co_return;
    auto parada = grabacion_->stopLockedToPreview();
    co_await std::move(parada);
}

QCoro::Task<void> WorkspaceController::cancelLockedRecording() {
    if (disposed_ || !grabacion_) co_return;
    auto cancelacion = grabacion_->cancelLockedRecording();
    co_await std::move(cancelacion);
}

void WorkspaceController::playPreview() {
    if (disposed_ || !grabacion_) return;
    auto tarea = grabacion_->playPreview();
    Q_UNUSED(tarea);
}

QCoro::Task<void> WorkspaceController::sendPreview() {
    if (disposed_ || !grabacion_) co_return;
    const QString chatId = _idDelChatActivo();
    const bool conRuta = grabacion_->previewPath().has_value();
    std::optional<Json> reply;
    if (conRuta && modoServidor()) reply = _tomarRespuesta();
    std::optional<NotaGrabada> nota;
    agrupar([&] { nota = grabacion_->tomarPreview(); });
    if (!nota || !modoServidor()) co_return;
    auto envio = _sendAudioFromFile(nota->ruta, nota->segundos, chatId, std::move(reply));
    co_await std::move(envio);
}

QCoro::Task<void> WorkspaceController::discardPreview() {
    if (disposed_ || !grabacion_) co_return;
    auto descarte = grabacion_->discardPreview();
    co_await std::move(descarte);
}

std::vector<double> WorkspaceController::liveAmplitudes() const {
    return grabacion_ ? grabacion_->liveAmplitudes() : std::vector<double>{};
}

std::optional<QString> WorkspaceController::previewPath() const {
    return grabacion_ ? grabacion_->previewPath() : std::nullopt;
}

std::optional<int> WorkspaceController::previewSeconds() const {
    if (!grabacion_ || !grabacion_->isRecordingPreview()) return std::nullopt;
    return grabacion_->previewSeconds();
}

std::optional<QString> WorkspaceController::rutaDeGrabacion() const {
    // The demo recorder records nowhere: its empty path is no file.
    if (!grabacion_ || !grabacion_->rutaDeGrabacion() || grabacion_->rutaDeGrabacion()->isEmpty()) return std::nullopt;
    return grabacion_->rutaDeGrabacion();
}

QCoro::Task<void> WorkspaceController::_sendAudioFromFile(QString path, int seconds, QString chatId,
                                                          std::optional<Json> reply) {
    if (disposed_) co_return;
    Json* chat = _chatPorId(chatId);
    if (!chat) {
        // The chat went away while the recorder stopped: there is nowhere to show the note.
        logLine("VOZ", QStringLiteral("el chat %1 ya no está → no se envía").arg(chatId));
        co_return;
    }
    const QString tempId = _nuevoIdDeAdjunto();
    Json& mensajes = listaEn(*chat, "messages");
    mensajes.push_back(mensajeDeNotaGrabada(tempId, seconds, path, reply));
    _marcarActividad(*chat, vistaPreviaDeNotaDeVoz(std::optional<double>(seconds)));
    notifyListeners();
    Q_EMIT alBajarAlFinal();

    std::optional<QString> replyToId;
    if (reply) replyToId = textoDe(*reply, "id");
    const QString extension = audio_ ? audio_->extensionDeGrabacion() : QStringLiteral("m4a");
    SubirArchivo subir = [servidor = servidor_](QString ruta, QString nombre, EnvioDeAdjunto::AlAvanzar alAvanzar,
                                                std::shared_ptr<CorteDeSubida> corte) {
        return servidor->subirArchivo(std::move(ruta), std::move(nombre), std::move(alAvanzar), std::move(corte),
                                      std::nullopt, std::nullopt);
    };
    auto envio = envioDeNotaGrabada(chatId, tempId, seconds, path, extension, replyToId, std::move(subir));
    auto tarea = _enviarAdjunto(std::move(envio));
    co_await std::move(tarea);
}

void WorkspaceController::sendAudioMessage(int seconds, const QString& label) {
    if (disposed_ || modoServidor()) return;
    const QString chatId = _idDelChatActivo();
    Json* chat = _chatPorId(chatId);
    if (!chat) return;
    const QString id = _nuevoIdDeTexto();
    Json& mensajes = listaEn(*chat, "messages");
    mensajes.push_back(Json{{"id", id.toStdString()},
                            {"sender", "Tú"},
                            {"text", label.toStdString()},
                            {"type", "audio"},
                            {"duration", seconds},
                            {"uploadProgress", 0.1},
                            {"time", "Ahora"},
                            {"isMe", true}});
    _marcarActividad(*chat, vistaPreviaDeNotaDeVoz(std::optional<double>(seconds)));
    notifyListeners();
    Q_EMIT alBajarAlFinal();
    _simulateUpload(200, id, QStringLiteral("[Archivo Adjunto: Nota de voz - ") + label + QStringLiteral("]"), 0.2);
}

// ---- Playback ----

void WorkspaceController::playChatAudio(int index, int seconds) {
    if (disposed_ || !reproduccion_) return;
    agrupar([&] {
        _empezarGraciaDeVelocidad();
        reproduccion_->playChatAudio(index, seconds);
    });
}

void WorkspaceController::stopChatAudio() {
    if (disposed_ || !reproduccion_) return;
    reproduccion_->stopChatAudio();
}

void WorkspaceController::pauseChatAudio() {
    if (disposed_ || !reproduccion_) return;
    agrupar([&] {
        const std::optional<int> sonando = reproduccion_->playingChatAudioIndex();
        if (sonando) _empezarGraciaDeVelocidad();
        reproduccion_->pauseChatAudio();
        // The paused note keeps its speed control for a moment, so that the speed can
        // still be changed right after pausing.
        if (sonando) _darGraciaDeVelocidad(*sonando);
    });
}

void WorkspaceController::seekChatAudio(int index, double fraction, int noteSeconds) {
    if (disposed_ || !reproduccion_) return;
    reproduccion_->seekChatAudio(index, fraction, noteSeconds);
}

void WorkspaceController::_retrocederNota(int64_t ms) {
    if (disposed_ || !reproduccion_) return;
    reproduccion_->_retrocederNota(ms);
}

std::optional<int> WorkspaceController::playingChatAudioIndex() const {
    return reproduccion_ ? reproduccion_->playingChatAudioIndex() : std::nullopt;
}

std::optional<int> WorkspaceController::loadingChatAudioIndex() const {
    return reproduccion_ ? reproduccion_->loadingChatAudioIndex() : std::nullopt;
}

int WorkspaceController::chatPlaybackSeconds() const {
    return reproduccion_ ? reproduccion_->chatPlaybackSeconds() : 0;
}

double WorkspaceController::chatPlaybackProgress() const {
    return reproduccion_ ? reproduccion_->chatPlaybackProgress() : 0.0;
}

int WorkspaceController::duracionDeNota() const { return reproduccion_ ? reproduccion_->duracionDeNota() : 0; }

std::optional<int> WorkspaceController::audioEnPausaIndex() const {
    return reproduccion_ ? reproduccion_->audioEnPausaIndex() : std::nullopt;
}

// ---- Speed grace ----

std::optional<int> WorkspaceController::velocidadEnGraciaIndex() const {
    if (!graciaIndex_ || chatCerrado_ || graciaChatId_ != _idDelChatActivo()) return std::nullopt;
    return graciaIndex_;
}

void WorkspaceController::_empezarGraciaDeVelocidad() {
    temporizadorDeGracia_.cancel();
    graciaIndex_.reset();
    graciaChatId_.clear();
}

void WorkspaceController::_darGraciaDeVelocidad(int index) {
    graciaIndex_ = index;
    graciaChatId_ = _idDelChatActivo();
    temporizadorDeGracia_ = clock_.singleShot(kGraciaDeVelocidadMs, [this] { _vencioGraciaDeVelocidad(); });
}

void WorkspaceController::_reiniciarGraciaDeVelocidad() {
    if (disposed_ || !graciaIndex_ || !temporizadorDeGracia_.isActive()) return;
    temporizadorDeGracia_ = clock_.singleShot(kGraciaDeVelocidadMs, [this] { _vencioGraciaDeVelocidad(); });
}

void WorkspaceController::_vencioGraciaDeVelocidad() {
    temporizadorDeGracia_ = Timer();
    if (disposed_ || !graciaIndex_) return;
    graciaIndex_.reset();
    graciaChatId_.clear();
    notifyListeners();
}

// ---- Chat switches ----

void WorkspaceController::_abrirChatVoz(const QString& chatId) {
    if (!reproduccion_) return;
    reproduccion_->cambioDeChat(chatId);
    if (chatId != graciaChatId_) _empezarGraciaDeVelocidad();
}

void WorkspaceController::cerrarChat() {
    if (chatCerrado_ || disposed_) return;
    agrupar([&] {
        // The desktop has no earpiece switch to tell that the chat was left.
        if (reproduccion_) reproduccion_->cadena().cortar();
        _empezarGraciaDeVelocidad();
        stopTyping();
        chatCerrado_ = true;
        notifyListeners();
    });
}

// ---- Sticker collection ----

const QStringList& WorkspaceController::misStickers() const { return stickers_->misStickers(); }

const std::set<QString>& WorkspaceController::_stickersFavoritos() const { return stickers_->favoritos(); }

const std::set<QString>& WorkspaceController::_stickersAnimados() const { return stickers_->animados(); }

bool WorkspaceController::stickersCargados() const { return stickers_->stickersCargados(); }

QCoro::Task<void> WorkspaceController::loadStickers(bool forzar) { return stickers_->loadStickers(forzar); }

QCoro::Task<std::optional<QString>> WorkspaceController::uploadSticker(QByteArray bytes, std::optional<QRect> recorte) {
    return stickers_->uploadSticker(std::move(bytes), recorte);
}

bool WorkspaceController::tengoSticker(const std::optional<QString>& mediaUrl) const {
    return stickers_->tengoSticker(mediaUrl);
}

bool WorkspaceController::esStickerFavorito(const std::optional<QString>& mediaUrl) const {
    return stickers_->esStickerFavorito(mediaUrl);
}

QCoro::Task<bool> WorkspaceController::adoptSticker(QString mediaUrl) {
    return stickers_->adoptSticker(std::move(mediaUrl));
}

QCoro::Task<bool> WorkspaceController::marcarStickerFavorito(QString mediaUrl, bool favorito) {
    return stickers_->marcarStickerFavorito(std::move(mediaUrl), favorito);
}

}  // namespace tolvan
