// Voice notes of the workspace controller: the wiring of its voice notes and sticker
// collection, what they may ask of it, and the design's operations forwarded to them; and
// the demo note.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"
#include "core/lectura_de_mapas.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// The sticker collection's server calls over the controller's.
class StickersDelServidor final : public AccesoAStickers {
public:
    // Shares ownership of the server access, so it stays alive for as long as the sticker
    // collection holds this object.
    explicit StickersDelServidor(std::shared_ptr<AccesoAlServidor> servidor) : servidor_(std::move(servidor)) {}

    QCoro::Task<std::vector<Json>> stickers() override { return servidor_->stickers(); }
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) override {
        return servidor_->addSticker(std::move(mediaUrl), favorito);
    }
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString nombre) override {
        // The cut handle is made on the spot and not kept, so a sticker upload cannot be stopped
        // from here, unlike a voice note's, whose handle comes from the sending side.
        return servidor_->subirBytes(std::move(bytes), std::move(nombre), {}, std::make_shared<CorteDeSubida>());
    }

private:
    std::shared_ptr<AccesoAlServidor> servidor_;
};

// Gives an empty string, not nullopt, when there is no text id. It serves chats as well as notes,
// as _idDelChatActivo() shows, so callers have to take an empty result as "no id".
QString idDeLaNota(const Json& map) { return textoDe(map, "id").value_or(QString()); }

}  // namespace

// Owns the voice notes and the sticker collection and acts as host to the notes: it answers their
// questions about the active chat, re-emits their events as the controller's signals and sends a
// finished recording. The controller owns it through enlaceDeVoz_.
class WorkspaceController::EnlaceDeVoz final : public Enlace, public AnfitrionDeNotas {
public:
    explicit EnlaceDeVoz(WorkspaceController& c) : c_(c) {}

    bool chatCerrado() const override { return c_.chatCerrado_; }
    std::optional<Json> mensajeActivo(int index) const override;
    Json mensajesActivos() const override;
    std::optional<int> posicionDeMensaje(const QString& id) const override;
    void agrupar(const std::function<void()>& cambio) override { c_.agrupar(cambio); }
    void avisarAudio() override { c_.avisoDeAudio.avisar(); }
    void alFallarGrabacion(const QString& texto) override { Q_EMIT c_.alFallarGrabacion(texto); }
    void alEncadenarNota(const QString& messageId) override { Q_EMIT c_.alEncadenarNota(messageId); }
    QCoro::Task<void> enviarNotaGrabada(QString chatId, NotaGrabada nota, QString extension,
                                        std::optional<Json> reply) override;

    // Built by _tomarOpcionesDeVoz(); they go before this side that they ask.
    std::unique_ptr<NotasDeVoz> notas;
    std::unique_ptr<ColeccionDeStickers> stickers;

private:
    WorkspaceController& c_;
};

// ---- Set-up and tear-down ----

void WorkspaceController::_tomarOpcionesDeVoz(Opciones& opciones) {
    // The link has to exist before the notes, because they receive it as their host. The typed
    // pointer is kept since enlaceDeVoz_, which takes ownership at once, does not expose notas or
    // stickers without a cast.
    auto* enlace = new EnlaceDeVoz(*this);
    enlaceDeVoz_.reset(enlace);
    NotasDeVoz::Servicios servicios;
    // The audio services, and the sticker factory further down, are moved out of opciones, so the
    // caller must not use those fields after this call.
    servicios.audio = std::move(opciones.audio);
    servicios.sonidoDeTransicion = std::move(opciones.sonidoDeTransicion);
    servicios.velocidadDeAudio = opciones.velocidadDeAudio;
    // envio_ is dereferenced here for its reply state, so the sending side must already be built
    // when this method runs.
    enlace->notas = std::make_unique<NotasDeVoz>(clock_, conducta_.enviaAlServidor, std::move(servicios),
                                                contexto(), *enlace, envio_->respuesta);
    std::unique_ptr<AccesoAStickers> acceso;
    // When the controller does not send to the server, the collection receives a null access
    // instead of one that would call it.
    if (conducta_.enviaAlServidor) acceso = std::make_unique<StickersDelServidor>(servidor_);
    enlace->stickers =
        std::make_unique<ColeccionDeStickers>(std::move(acceso), std::move(opciones.fabricaDeStickers), contexto());
    // Starts last, when the link already holds both parts. notasDeVoz() and coleccionDeStickers()
    // dereference them unchecked, so a call arriving from an earlier start would find an empty
    // pointer.
    enlace->notas->iniciar();
}

// Needs _tomarOpcionesDeVoz() to have run, as neither the link nor its notes are checked. A const
// controller still gives out a mutable reference, which the const reads below rely on.
NotasDeVoz& WorkspaceController::notasDeVoz() const { return *static_cast<EnlaceDeVoz&>(*enlaceDeVoz_).notas; }

ColeccionDeStickers& WorkspaceController::coleccionDeStickers() const {
    return *static_cast<EnlaceDeVoz&>(*enlaceDeVoz_).stickers;
}

QString WorkspaceController::_idDelChatActivo() const { return idDeLaNota(activeChat()); }

// ---- What the voice notes and the sticker collection ask of the controller ----

std::optional<Json> WorkspaceController::EnlaceDeVoz::mensajeActivo(int index) const {
    const CronologiaDelChat* mensajes = c_.mensajesDelChatActivo();
    // With three messages, positions 0 to 2 give a copy of the message; -1, 3, or having no active
    // chat give nullopt.
    if (!mensajes || index < 0 || static_cast<size_t>(index) >= mensajes->size()) return std::nullopt;
    return mensajes->en(static_cast<size_t>(index));
}

Json WorkspaceController::EnlaceDeVoz::mensajesActivos() const {
    const CronologiaDelChat* mensajes = c_.mensajesDelChatActivo();
    // No active chat yields an empty array rather than a null, so the notes can walk the result
    // without a special case.
    return mensajes ? mensajes->comoLista() : Json::array();
}

std::optional<int> WorkspaceController::EnlaceDeVoz::posicionDeMensaje(const QString& id) const {
    const CronologiaDelChat* mensajes = c_.mensajesDelChatActivo();
    // An empty id is not searched for, so messages without an id cannot be matched by it.
    if (!mensajes || id.isEmpty()) return std::nullopt;
    const std::optional<size_t> posicion = mensajes->posicionDe(id.toStdString());
    if (!posicion) return std::nullopt;
    return static_cast<int>(*posicion);
}

// Shows the recorded note in its chat first and uploads it afterwards. The arguments come by value
// because the coroutine's frame must own them across the wait for the upload.
QCoro::Task<void> WorkspaceController::EnlaceDeVoz::enviarNotaGrabada(QString chatId, NotaGrabada nota,
                                                                      QString extension, std::optional<Json> reply) {
    WorkspaceController& c = c_;
    if (c.disposed_) co_return;
    // The chat is looked up by the id the recording was made with, not taken from the active one,
    // so a note finished after a chat switch still lands in its own conversation.
    CronologiaDelChat* mensajes = c._mensajesParaCambiar(chatId);
    if (!mensajes) {
        // The chat went away while the recorder stopped: there is nowhere to show the note.
        logLine("VOZ", QStringLiteral("el chat %1 ya no está → no se envía").arg(chatId));
        co_return;
    }
    // One temporary id goes into both the message shown and the upload request below, which ties
    // the two together. Making a second id for the upload would break that link.
    const QString tempId = c.envio_->ids.paraAdjunto();
    // The message carries the local file's path and the whole quoted reply, so it can be shown
    // before anything has reached the server.
    mensajes->agregar(mensajeDeNotaGrabada(tempId, nota.segundos, nota.ruta, reply));
    c._marcarActividad(chatId, vistaPreviaDeNotaDeVoz(std::optional<double>(nota.segundos)));
    // Listeners are told before the scroll signal goes out, so that the new message is already
    // known when the view is asked to go to the end.
    c.notifyListeners();
    Q_EMIT c.alBajarAlFinal();

    std::optional<QString> replyToId;
    // The upload needs just the id of the quoted message. A quote without a text id is still shown
    // locally, but its note is sent with no reply id.
    if (reply) replyToId = textoDe(*reply, "id");
    // Captures the shared server access rather than the controller, so the upload function itself
    // does not depend on the controller's lifetime.
    SubirArchivo subir = [servidor = c.servidor_](QString ruta, QString nombre, EnvioDeAdjunto::AlAvanzar alAvanzar,
                                                  std::shared_ptr<CorteDeSubida> corte) {
        return servidor->subirArchivo(std::move(ruta), std::move(nombre), std::move(alAvanzar), std::move(corte),
                                      std::nullopt, std::nullopt);
    };
    auto envio = envioDeNotaGrabada(chatId, tempId, nota.segundos, nota.ruta, extension, replyToId, std::move(subir));
    auto tarea = c.envio_->adjuntos.enviar(std::move(envio));
    // The coroutine ends together with the upload, and no member is touched after this wait.
    co_await std::move(tarea);
}

// ---- Recording ----

void OperacionesDeVozYStickers::startInlineRecording() { controlador().notasDeVoz().startInlineRecording(); }

void OperacionesDeVozYStickers::updateInlineRecordingDrag(double dx) {
    controlador().notasDeVoz().updateInlineRecordingDrag(dx);
}

void OperacionesDeVozYStickers::updateInlineRecordingDragY(double dy) {
    controlador().notasDeVoz().updateInlineRecordingDragY(dy);
}

ResultadoDeSoltar OperacionesDeVozYStickers::stopInlineRecording() {
    return controlador().notasDeVoz().stopInlineRecording();
}

ResultadoDeSoltar OperacionesDeVozYStickers::cancelInlineRecording() {
    return controlador().notasDeVoz().cancelInlineRecording();
}

// Like the other forwards here that return a task, this is not a coroutine: it hands back the task
// of the voice notes, and awaiting it is left to the caller.
QCoro::Task<void> OperacionesDeVozYStickers::sendRecordedAudio(int seconds) {
    return controlador().notasDeVoz().sendRecordedAudio(seconds);
}

QCoro::Task<void> OperacionesDeVozYStickers::discardRecording() { return controlador().notasDeVoz().discardRecording(); }

QCoro::Task<void> OperacionesDeVozYStickers::stopLockedToPreview() {
    return controlador().notasDeVoz().stopLockedToPreview();
}

QCoro::Task<void> OperacionesDeVozYStickers::cancelLockedRecording() {
    return controlador().notasDeVoz().cancelLockedRecording();
}

void OperacionesDeVozYStickers::playPreview() { controlador().notasDeVoz().playPreview(); }

QCoro::Task<void> OperacionesDeVozYStickers::sendPreview() { return controlador().notasDeVoz().sendPreview(); }

QCoro::Task<void> OperacionesDeVozYStickers::discardPreview() { return controlador().notasDeVoz().discardPreview(); }

std::vector<double> OperacionesDeVozYStickers::liveAmplitudes() const { return controlador().notasDeVoz().liveAmplitudes(); }

std::optional<QString> OperacionesDeVozYStickers::previewPath() const { return controlador().notasDeVoz().previewPath(); }

std::optional<int> OperacionesDeVozYStickers::previewSeconds() const { return controlador().notasDeVoz().previewSeconds(); }

std::optional<QString> OperacionesDeVozYStickers::rutaDeGrabacion() const {
    return controlador().notasDeVoz().rutaDeGrabacion();
}

void OperacionesDeVozYStickers::sendAudioMessage(int seconds, const QString& label) {
    // Unlike sendRecordedAudio(), this does not go through the recorder or the voice notes. It has
    // an effect just where envio_ has a muestra, and is silently ignored elsewhere or after
    // disposal.
    if (controlador().disposed_ || !controlador().envio_->muestra) return;
    controlador().envio_->muestra->notaDeVoz(controlador()._idDelChatActivo(), seconds, label);
}

bool OperacionesDeVozYStickers::isRecordingInline() const { return controlador().notasDeVoz().isRecordingInline(); }

bool OperacionesDeVozYStickers::isRecordingLocked() const { return controlador().notasDeVoz().isRecordingLocked(); }

bool OperacionesDeVozYStickers::recordingCancelled() const { return controlador().notasDeVoz().recordingCancelled(); }

bool OperacionesDeVozYStickers::isRecordingPreview() const { return controlador().notasDeVoz().isRecordingPreview(); }

int OperacionesDeVozYStickers::inlineRecordingSeconds() const { return controlador().notasDeVoz().inlineRecordingSeconds(); }

double OperacionesDeVozYStickers::recordingDragX() const { return controlador().notasDeVoz().recordingDragX(); }

double OperacionesDeVozYStickers::recordingDragY() const { return controlador().notasDeVoz().recordingDragY(); }

// ---- Playback ----

void OperacionesDeVozYStickers::playChatAudio(int index, int seconds) {
    controlador().notasDeVoz().playChatAudio(index, seconds);
}

void OperacionesDeVozYStickers::stopChatAudio() { controlador().notasDeVoz().stopChatAudio(); }

void OperacionesDeVozYStickers::pauseChatAudio() { controlador().notasDeVoz().pauseChatAudio(); }

void OperacionesDeVozYStickers::seekChatAudio(int index, double fraction, int noteSeconds) {
    controlador().notasDeVoz().seekChatAudio(index, fraction, noteSeconds);
}

std::optional<int> OperacionesDeVozYStickers::playingChatAudioIndex() const {
    return controlador().notasDeVoz().playingChatAudioIndex();
}

std::optional<int> OperacionesDeVozYStickers::loadingChatAudioIndex() const {
    return controlador().notasDeVoz().loadingChatAudioIndex();
}

int OperacionesDeVozYStickers::chatPlaybackSeconds() const { return controlador().notasDeVoz().chatPlaybackSeconds(); }

double OperacionesDeVozYStickers::chatPlaybackProgress() const { return controlador().notasDeVoz().chatPlaybackProgress(); }

int OperacionesDeVozYStickers::duracionDeNota() const { return controlador().notasDeVoz().duracionDeNota(); }

std::optional<int> OperacionesDeVozYStickers::audioEnPausaIndex() const {
    return controlador().notasDeVoz().audioEnPausaIndex();
}

std::optional<int> OperacionesDeVozYStickers::velocidadEnGraciaIndex() const {
    return controlador().notasDeVoz().velocidadEnGraciaIndex();
}

// ---- Chat switches ----

void WorkspaceController::cerrarChat() {
    // Closing twice, or after disposal, does nothing, so listeners get no second notice.
    if (chatCerrado_ || disposed_) return;
    agrupar([&] {
        // The notes are closed while chatCerrado_ is still false, so if they ask their host during
        // this call they see the chat as open. The flag changes before the notice, so listeners
        // already read the chat as closed.
        notasDeVoz().cerrarChat();
        stopTyping();
        chatCerrado_ = true;
        notifyListeners();
    });
}

// ---- Sticker collection ----

const QStringList& OperacionesDeVozYStickers::misStickers() const { return controlador().coleccionDeStickers().misStickers(); }

// The reference points into the collection held by the controller's link, so it must not be kept
// beyond the controller.
const std::set<QString>& WorkspaceController::_stickersAnimados() const { return coleccionDeStickers().animados(); }

bool OperacionesDeVozYStickers::stickersCargados() const { return controlador().coleccionDeStickers().stickersCargados(); }

QCoro::Task<void> OperacionesDeVozYStickers::loadStickers(bool forzar) {
    return controlador().coleccionDeStickers().loadStickers(forzar);
}

QCoro::Task<std::optional<QString>> OperacionesDeVozYStickers::uploadSticker(QByteArray bytes,
                                                                             std::optional<QRect> recorte) {
    return controlador().coleccionDeStickers().uploadSticker(std::move(bytes), recorte);
}

bool OperacionesDeVozYStickers::tengoSticker(const std::optional<QString>& mediaUrl) const {
    return controlador().coleccionDeStickers().tengoSticker(mediaUrl);
}

bool OperacionesDeVozYStickers::esStickerFavorito(const std::optional<QString>& mediaUrl) const {
    return controlador().coleccionDeStickers().esStickerFavorito(mediaUrl);
}

QCoro::Task<bool> OperacionesDeVozYStickers::adoptSticker(QString mediaUrl) {
    return controlador().coleccionDeStickers().adoptSticker(std::move(mediaUrl));
}

QCoro::Task<bool> OperacionesDeVozYStickers::marcarStickerFavorito(QString mediaUrl, bool favorito) {
    return controlador().coleccionDeStickers().marcarStickerFavorito(std::move(mediaUrl), favorito);
}

// Valid because these operations are a base of WorkspaceController and are used as part of one.
WorkspaceController& OperacionesDeVozYStickers::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeVozYStickers::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// ---- Voice notes ahead of time ----

void WorkspaceController::_precargarAudiosDe(const QString& chatId) {
    // An unknown chat has no messages to walk, and the call ends without fetching.
    const CronologiaDelChat* mensajes = mensajesDe(chatId);
    if (!mensajes) return;
    int vistos = 0;
    // Walks from the end of the list and counts messages looked at, not notes fetched. In a chat
    // of 25 messages it visits positions 24 down to 5; if three of those are audio, at most three
    // fetches start.
    for (auto it = mensajes->rbegin(); it != mensajes->rend() && vistos < 20; ++it, ++vistos) _precargarAudio(*it);
}

// Hands the note's address to precargarMedio_ after every filter has passed; a message that fails
// one is skipped without any error.
void WorkspaceController::_precargarAudio(const Json& message) {
    // is_object() has to come before value(), which throws on JSON that is not an object. A
    // message without a type yields a null, which differs from "audio" and is skipped.
    if (!precargarMedio_ || !conducta_.sincroniza || !message.is_object() || message.value("type", Json()) != "audio")
        return;
    // Without a session's credential (signed out) nothing is fetched for anyone.
    if (ApiConfig::mediaHeaders().empty()) return;
    // Deleted notes are not worth fetching, and one with a localPath, such as a note just recorded
    // here, already has its file on the device.
    if (esVerdadero(message, "deleted") || !textoDe(message, "localPath").value_or(QString()).isEmpty()) return;
    // A missing address and an empty one both end here, so the callback does not receive an empty
    // URL.
    if (const auto url = ApiConfig::mediaUrl(textoDe(message, "mediaUrl")); url && !url->isEmpty())
        precargarMedio_(*url);
}

}  // namespace tolvan
