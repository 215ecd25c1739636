// Voice notes of the workspace controller: the wiring of its voice notes and sticker
// collection, what they may ask of it, and the design's operations forwarded to them; and
// the demo note.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "core/lectura_de_mapas.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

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

QString idDeLaNota(const Json& map) { return textoDe(map, "id").value_or(QString()); }

}  // namespace

class WorkspaceController::EnlaceDeVoz final : public Enlace,
                                               public AnfitrionDeNotas,
                                               public ColeccionDeStickers::Anfitrion {
public:
    explicit EnlaceDeVoz(WorkspaceController& c) : c_(c) {}

    QString chatActivoId() const override { return c_._idDelChatActivo(); }
    bool chatCerrado() const override { return c_.chatCerrado_; }
    std::optional<Json> mensajeActivo(int index) const override;
    Json mensajesActivos() const override;
    bool descartado() const override { return c_.disposed_; }
    void notificar() override { c_.notifyListeners(); }
    void agrupar(const std::function<void()>& cambio) override { c_.agrupar(cambio); }
    void avisarAudio() override { c_.avisoDeAudio.avisar(); }
    void alFallarGrabacion(const QString& texto) override { Q_EMIT c_.alFallarGrabacion(texto); }
    void alEncadenarNota(const QString& messageId) override { Q_EMIT c_.alEncadenarNota(messageId); }
    std::optional<Json> tomarRespuesta() override { return c_._tomarRespuesta(); }
    void devolverRespuesta(std::optional<Json> reply) override { c_._devolverRespuesta(std::move(reply)); }
    QCoro::Task<void> enviarNotaGrabada(QString chatId, NotaGrabada nota, QString extension,
                                        std::optional<Json> reply) override;

private:
    WorkspaceController& c_;
};

// ---- Set-up and tear-down ----

void WorkspaceController::_tomarOpcionesDeVoz(Opciones& opciones) {
    auto* enlace = new EnlaceDeVoz(*this);
    enlaceDeVoz_.reset(enlace);
    NotasDeVoz::Servicios servicios;
    servicios.audio = std::move(opciones.audio);
    servicios.sonidoDeTransicion = std::move(opciones.sonidoDeTransicion);
    servicios.velocidadDeAudio = opciones.velocidadDeAudio;
    notas_ = std::make_unique<NotasDeVoz>(clock_, conducta_.enviaAlServidor, std::move(servicios), *enlace);
    std::unique_ptr<AccesoAStickers> acceso;
    if (conducta_.enviaAlServidor) acceso = std::make_unique<StickersDelServidor>(servidor_);
    stickers_ =
        std::make_unique<ColeccionDeStickers>(std::move(acceso), std::move(opciones.fabricaDeStickers), *enlace);
}

void WorkspaceController::_iniciarVoz() { notas_->iniciar(); }

void WorkspaceController::_cerrarVoz() { notas_->cerrar(); }

QString WorkspaceController::_idDelChatActivo() const { return idDeLaNota(activeChat()); }

// ---- What the voice notes and the sticker collection ask of the controller ----

std::optional<Json> WorkspaceController::EnlaceDeVoz::mensajeActivo(int index) const {
    const CronologiaDelChat* mensajes = c_.mensajesDelChatActivo();
    if (!mensajes || index < 0 || static_cast<size_t>(index) >= mensajes->size()) return std::nullopt;
    return mensajes->en(static_cast<size_t>(index));
}

Json WorkspaceController::EnlaceDeVoz::mensajesActivos() const {
    const CronologiaDelChat* mensajes = c_.mensajesDelChatActivo();
    return mensajes ? mensajes->comoLista() : Json::array();
}

QCoro::Task<void> WorkspaceController::EnlaceDeVoz::enviarNotaGrabada(QString chatId, NotaGrabada nota,
                                                                      QString extension, std::optional<Json> reply) {
    WorkspaceController& c = c_;
    if (c.disposed_) co_return;
    CronologiaDelChat* mensajes = c._mensajesParaCambiar(chatId);
    if (!mensajes) {
        // The chat went away while the recorder stopped: there is nowhere to show the note.
        logLine("VOZ", QStringLiteral("el chat %1 ya no está → no se envía").arg(chatId));
        co_return;
    }
    const QString tempId = c._nuevoIdDeAdjunto();
    mensajes->agregar(mensajeDeNotaGrabada(tempId, nota.segundos, nota.ruta, reply));
    c._marcarActividad(chatId, vistaPreviaDeNotaDeVoz(std::optional<double>(nota.segundos)));
    c.notifyListeners();
    Q_EMIT c.alBajarAlFinal();

    std::optional<QString> replyToId;
    if (reply) replyToId = textoDe(*reply, "id");
    SubirArchivo subir = [servidor = c.servidor_](QString ruta, QString nombre, EnvioDeAdjunto::AlAvanzar alAvanzar,
                                                  std::shared_ptr<CorteDeSubida> corte) {
        return servidor->subirArchivo(std::move(ruta), std::move(nombre), std::move(alAvanzar), std::move(corte),
                                      std::nullopt, std::nullopt);
    };
    auto envio = envioDeNotaGrabada(chatId, tempId, nota.segundos, nota.ruta, extension, replyToId, std::move(subir));
    auto tarea = c._enviarAdjunto(std::move(envio));
    co_await std::move(tarea);
}

// ---- Recording ----

void OperacionesDeVozYStickers::startInlineRecording() { controlador().notas_->startInlineRecording(); }

void OperacionesDeVozYStickers::updateInlineRecordingDrag(double dx) {
    controlador().notas_->updateInlineRecordingDrag(dx);
}

void OperacionesDeVozYStickers::updateInlineRecordingDragY(double dy) {
    controlador().notas_->updateInlineRecordingDragY(dy);
}

ResultadoDeSoltar OperacionesDeVozYStickers::stopInlineRecording() {
    return controlador().notas_->stopInlineRecording();
}

ResultadoDeSoltar OperacionesDeVozYStickers::cancelInlineRecording() {
    return controlador().notas_->cancelInlineRecording();
}

QCoro::Task<void> OperacionesDeVozYStickers::sendRecordedAudio(int seconds) {
    return controlador().notas_->sendRecordedAudio(seconds);
}

QCoro::Task<void> OperacionesDeVozYStickers::discardRecording() { return controlador().notas_->discardRecording(); }

QCoro::Task<void> OperacionesDeVozYStickers::stopLockedToPreview() {
    return controlador().notas_->stopLockedToPreview();
}

QCoro::Task<void> OperacionesDeVozYStickers::cancelLockedRecording() {
    return controlador().notas_->cancelLockedRecording();
}

void OperacionesDeVozYStickers::playPreview() { controlador().notas_->playPreview(); }

QCoro::Task<void> OperacionesDeVozYStickers::sendPreview() { return controlador().notas_->sendPreview(); }

QCoro::Task<void> OperacionesDeVozYStickers::discardPreview() { return controlador().notas_->discardPreview(); }

std::vector<double> OperacionesDeVozYStickers::liveAmplitudes() const { return controlador().notas_->liveAmplitudes(); }

std::optional<QString> OperacionesDeVozYStickers::previewPath() const { return controlador().notas_->previewPath(); }

std::optional<int> OperacionesDeVozYStickers::previewSeconds() const { return controlador().notas_->previewSeconds(); }

std::optional<QString> OperacionesDeVozYStickers::rutaDeGrabacion() const {
    return controlador().notas_->rutaDeGrabacion();
}

void OperacionesDeVozYStickers::sendAudioMessage(int seconds, const QString& label) {
    if (controlador().disposed_ || !controlador().muestra_) return;
    controlador().muestra_->notaDeVoz(controlador()._idDelChatActivo(), seconds, label);
}

bool OperacionesDeVozYStickers::isRecordingInline() const { return controlador().notas_->isRecordingInline(); }

bool OperacionesDeVozYStickers::isRecordingLocked() const { return controlador().notas_->isRecordingLocked(); }

bool OperacionesDeVozYStickers::recordingCancelled() const { return controlador().notas_->recordingCancelled(); }

bool OperacionesDeVozYStickers::isRecordingPreview() const { return controlador().notas_->isRecordingPreview(); }

int OperacionesDeVozYStickers::inlineRecordingSeconds() const { return controlador().notas_->inlineRecordingSeconds(); }

double OperacionesDeVozYStickers::recordingDragX() const { return controlador().notas_->recordingDragX(); }

double OperacionesDeVozYStickers::recordingDragY() const { return controlador().notas_->recordingDragY(); }

// ---- Playback ----

void OperacionesDeVozYStickers::playChatAudio(int index, int seconds) {
    controlador().notas_->playChatAudio(index, seconds);
}

void OperacionesDeVozYStickers::stopChatAudio() { controlador().notas_->stopChatAudio(); }

void OperacionesDeVozYStickers::pauseChatAudio() { controlador().notas_->pauseChatAudio(); }

void OperacionesDeVozYStickers::seekChatAudio(int index, double fraction, int noteSeconds) {
    controlador().notas_->seekChatAudio(index, fraction, noteSeconds);
}

void WorkspaceController::_retrocederNota(int64_t ms) { notas_->_retrocederNota(ms); }

std::optional<int> OperacionesDeVozYStickers::playingChatAudioIndex() const {
    return controlador().notas_->playingChatAudioIndex();
}

std::optional<int> OperacionesDeVozYStickers::loadingChatAudioIndex() const {
    return controlador().notas_->loadingChatAudioIndex();
}

int OperacionesDeVozYStickers::chatPlaybackSeconds() const { return controlador().notas_->chatPlaybackSeconds(); }

double OperacionesDeVozYStickers::chatPlaybackProgress() const { return controlador().notas_->chatPlaybackProgress(); }

int OperacionesDeVozYStickers::duracionDeNota() const { return controlador().notas_->duracionDeNota(); }

std::optional<int> OperacionesDeVozYStickers::audioEnPausaIndex() const {
    return controlador().notas_->audioEnPausaIndex();
}

std::optional<int> OperacionesDeVozYStickers::velocidadEnGraciaIndex() const {
    return controlador().notas_->velocidadEnGraciaIndex();
}

// ---- Chat switches ----

void WorkspaceController::_abrirChatVoz(const QString& chatId) { notas_->abrirChat(chatId); }

void WorkspaceController::cerrarChat() {
    if (chatCerrado_ || disposed_) return;
    agrupar([&] {
        notas_->cerrarChat();
        stopTyping();
        chatCerrado_ = true;
        notifyListeners();
    });
}

// ---- Sticker collection ----

const QStringList& OperacionesDeVozYStickers::misStickers() const { return controlador().stickers_->misStickers(); }

const std::set<QString>& WorkspaceController::_stickersAnimados() const { return stickers_->animados(); }

bool OperacionesDeVozYStickers::stickersCargados() const { return controlador().stickers_->stickersCargados(); }

QCoro::Task<void> OperacionesDeVozYStickers::loadStickers(bool forzar) {
    return controlador().stickers_->loadStickers(forzar);
}

QCoro::Task<std::optional<QString>> OperacionesDeVozYStickers::uploadSticker(QByteArray bytes,
                                                                             std::optional<QRect> recorte) {
    return controlador().stickers_->uploadSticker(std::move(bytes), recorte);
}

bool OperacionesDeVozYStickers::tengoSticker(const std::optional<QString>& mediaUrl) const {
    return controlador().stickers_->tengoSticker(mediaUrl);
}

bool OperacionesDeVozYStickers::esStickerFavorito(const std::optional<QString>& mediaUrl) const {
    return controlador().stickers_->esStickerFavorito(mediaUrl);
}

QCoro::Task<bool> OperacionesDeVozYStickers::adoptSticker(QString mediaUrl) {
    return controlador().stickers_->adoptSticker(std::move(mediaUrl));
}

QCoro::Task<bool> OperacionesDeVozYStickers::marcarStickerFavorito(QString mediaUrl, bool favorito) {
    return controlador().stickers_->marcarStickerFavorito(std::move(mediaUrl), favorito);
}

WorkspaceController& OperacionesDeVozYStickers::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeVozYStickers::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// ---- Voice notes ahead of time ----

void WorkspaceController::_precargarAudiosDe(const QString& chatId) {
    const CronologiaDelChat* mensajes = mensajesDe(chatId);
    if (!mensajes) return;
    int vistos = 0;
    for (auto it = mensajes->rbegin(); it != mensajes->rend() && vistos < 20; ++it, ++vistos) _precargarAudio(*it);
}

void WorkspaceController::_precargarAudio(const Json& message) {
    if (!precargarMedio_ || !conducta_.sincroniza || !message.is_object() || message.value("type", Json()) != "audio")
        return;
    // Without a session's credential (signed out) nothing is fetched for anyone.
    if (ApiConfig::mediaHeaders().empty()) return;
    if (esVerdadero(message, "deleted") || !textoDe(message, "localPath").value_or(QString()).isEmpty()) return;
    if (const auto url = ApiConfig::mediaUrl(textoDe(message, "mediaUrl")); url && !url->isEmpty())
        precargarMedio_(*url);
}

}  // namespace tolvan
