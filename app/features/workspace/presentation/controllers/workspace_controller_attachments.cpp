// Attachment sends and the sends without upload (stickers, polls, events, locations,
// contacts) of the workspace controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"

#include "core/log.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "core/lectura_de_mapas.h"
#include "core/texto_de_error.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>
#include <vector>

namespace tolvan {
namespace {

// Puts what the user sends into the active chat as a message and starts its delivery. Images,
// screenshots, files, videos and audio follow one path: a temporary id, the pending reply, the
// built attachment, its message on screen, and then the upload through envio_->adjuntos. Stickers,
// polls, events, locations and contact cards need no upload: a builder gives a message and, where
// there is one, an envelope that leaves through _mandarTrasGuardar. The temporary id links the
// shown message with its later size and failure marks. Work-log entries use the same server access
// but touch no chat.
std::string utf8(const QString& s) { return s.toStdString(); }

QString idDelChatDeAdjuntos(const Json& chat) { return textoDe(chat, "id").value_or(QString()); }

// The file's length in bytes, or nothing when it cannot be read.
std::optional<int64_t> pesoDelArchivo(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    // Opening the file is the test of readability. QFile::size() gives 0 for a missing file, which
    // could not be told apart from an empty one.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.size();
}

// Waits for a send that its caller does not wait for. Its failures are recorded on the
// message by the send itself; anything that still escapes is only logged.
QCoro::Task<void> hastaElFinal(QCoro::Task<void> envio, QString tempId) {
    try {
        co_await envio;
    } catch (...) {
        logLine("adjunto", QStringLiteral("envío interrumpido ") + tempId + QStringLiteral(": ") +
                               textoDeError(std::current_exception()));
    }
}

// A work-log entry's server calls: the controller's uploads (without a cut handle) and its
// post.
class RegistroPorServidor final : public AccesoAlRegistro {
public:
    explicit RegistroPorServidor(std::shared_ptr<AccesoAlServidor> servidor) : servidor_(std::move(servidor)) {}

    QCoro::Task<QString> subirBytes(QByteArray bytes, QString nombre, std::function<void(double)> alAvanzar) override {
        return servidor_->subirBytes(std::move(bytes), std::move(nombre), std::move(alAvanzar), nullptr);
    }
    QCoro::Task<Json> registrarTrabajo(QString taskId, std::vector<Json> adjuntos, QString texto) override {
        return servidor_->registrarTrabajo(std::move(taskId), std::move(adjuntos), std::move(texto));
    }

private:
    // Shared, so the server access stays alive while an upload is suspended, even if the
    // controller goes away meanwhile.
    std::shared_ptr<AccesoAlServidor> servidor_;
};

// The picture's size from its header (no pixels are decoded); nothing when the format does
// not say it.
QCoro::Task<std::optional<QSize>> medirPorCabecera(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // size() reports the stored size even with auto-transform on, so a quarter turn has to be
    // applied by hand: a header of 4000x3000 marked for rotation is shown as 3000x4000. The flag
    // is also part of the 270-degree value, so both quarter turns swap the sides.
    if (size.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) size.transpose();
    // QSize counts 0x10 as valid, hence the second test: a picture with a zero side has no usable
    // size.
    if (!size.isValid() || size.isEmpty()) co_return std::nullopt;
    co_return size;
}

}  // namespace

// ---- Shared steps ----

Json* WorkspaceController::_chatActivoParaEnviar() {
    // Null covers both cases in which nothing can be sent: no chat is active, or the active id has
    // no chat behind it. Callers stop there before taking an id or the reply.
    const QString id = _idDelChatActivo();
    return id.isEmpty() ? nullptr : _chatPorId(id);
}

// The controller's own id wins over the one known to disponibilidades_. An empty id counts as
// unknown in both places, so callers get either a usable id or nothing.
std::optional<QString> WorkspaceController::_miIdParaEnviar() const {
    if (myUserId_ && !myUserId_->isEmpty()) return myUserId_;
    if (const auto& miId = disponibilidades_.miId(); miId && !miId->isEmpty()) return miId;
    return std::nullopt;
}

// Gives an attachment its two ways to upload: from bytes in memory, or from a path with an
// optional start and end in milliseconds. The closures hold the server access and not the
// controller, so they remain callable after the controller is gone.
Subidor WorkspaceController::_subidor() const {
    Subidor s;
    std::shared_ptr<AccesoAlServidor> servidor = servidor_;
    s.bytes = [servidor](QByteArray bytes, QString name, EnvioDeAdjunto::AlAvanzar alAvanzar,
                         std::shared_ptr<CorteDeSubida> corte) {
        return servidor->subirBytes(std::move(bytes), std::move(name), std::move(alAvanzar), std::move(corte));
    };
    s.archivo = [servidor](QString path, QString name, EnvioDeAdjunto::AlAvanzar alAvanzar,
                           std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t> desdeMs,
                           std::optional<int64_t> hastaMs) {
        return servidor->subirArchivo(std::move(path), std::move(name), std::move(alAvanzar), std::move(corte), desdeMs,
                                      hastaMs);
    };
    return s;
}

// False means that the chat has no message list to add to. Callers then drop the send before any
// upload starts, so no upload runs without a message on screen to report to.
bool WorkspaceController::_mostrarAdjunto(const QString& chatId, const Json& mensaje, const QString& vistaPrevia) {
    CronologiaDelChat* mensajes = _mensajesParaCambiar(chatId);
    if (!mensajes) return false;
    mensajes->agregar(mensaje);
    _marcarActividad(chatId, vistaPrevia);
    notifyListeners();
    // Comes after the notification, so listeners already know of the new message when they are
    // asked to scroll down to it.
    Q_EMIT alBajarAlFinal();
    return true;
}

// ---- Images, screenshots and files ----

void WorkspaceController::sendImageMessage(const QByteArray& bytes, const QString& fileName, const QString& caption) {
    Json* chat = _chatActivoParaEnviar();
    if (!chat) return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    // Decided before an id or the reply is taken: on this branch the method consumes neither and
    // leaves the whole send to muestra.
    if (envio_->muestra) {
        envio_->muestra->imagen(chatId, bytes, fileName, caption);
        return;
    }
    const QString tempId = envio_->ids.paraAdjunto();
    const std::optional<Json> reply = _tomarRespuesta();
    // A shared box for the picture's size. The attachment built below and the measuring coroutine
    // both hold it, so a size written by one can be read by the other.
    auto medidas = std::make_shared<MedidasDeImagen>();
    AdjuntoNuevo adjunto = adjuntoDeImagen(chatId, tempId, bytes, fileName, caption, reply, medidas, _subidor());
    _sendImageFromBytes(chatId, bytes, std::move(adjunto), std::move(medidas));
}

// Takes the same route as sendImageMessage, but has no file name or caption to pass on.
void WorkspaceController::addScreenshotMessage(const QByteArray& png) {
    Json* chat = _chatActivoParaEnviar();
    if (!chat) return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    if (envio_->muestra) {
        envio_->muestra->captura(chatId, png);
        return;
    }
    const QString tempId = envio_->ids.paraAdjunto();
    const std::optional<Json> reply = _tomarRespuesta();
    auto medidas = std::make_shared<MedidasDeImagen>();
    AdjuntoNuevo adjunto = adjuntoDeCaptura(chatId, tempId, png, reply, medidas, _subidor());
    _sendImageFromBytes(chatId, png, std::move(adjunto), std::move(medidas));
}

void WorkspaceController::_sendImageFromBytes(const QString& chatId, const QByteArray& bytes, AdjuntoNuevo adjunto,
                                              std::shared_ptr<MedidasDeImagen> medidas) {
    if (!_mostrarAdjunto(chatId, *adjunto.mensaje, adjunto.vistaPrevia)) return;
    // Copied now because the envelope is moved away below and adjunto.envio must not be read after
    // that.
    const QString tempId = adjunto.envio->id;
    // Measuring runs beside the upload; the envelope carries what it found by then.
    auto medicion = _medirYAnotar(chatId, tempId, bytes, std::move(medidas));
    auto envio = envio_->adjuntos.enviar(std::move(adjunto.envio));
    // The handle is dropped at the end of this method, but the send goes on: a QCoro task starts
    // at once and does not need its handle to finish. hastaElFinal takes its arguments by value,
    // so nothing in it refers to this stack frame.
    auto enCurso = hastaElFinal(std::move(envio), tempId);
}

QCoro::Task<void> WorkspaceController::_medirYAnotar(QString chatId, QString tempId, QByteArray bytes,
                                                     std::shared_ptr<MedidasDeImagen> medidas) {
    // Lets the code after the wait find out whether the controller still exists. It is a local, so
    // it can be read even when the controller is gone.
    std::weak_ptr<int> vivo = vida_;
    // A measuring function set on the controller replaces the header reader.
    auto medir = medirImagen ? medirImagen : &medirPorCabecera;
    std::optional<QSize> tamanio;
    try {
        auto medicion = medir(std::move(bytes));
        tamanio = co_await medicion;
    } catch (...) {
        tamanio.reset();  // an undecodable picture is sent without dimensions
    }
    // The order matters: expired() is asked first, so disposed_ is not read from a destroyed
    // controller.
    if (vivo.expired() || disposed_) co_return;
    if (!tamanio || tamanio->width() <= 0 || tamanio->height() <= 0) co_return;
    // Written before the message is looked up, so the envelope can still get the size when the
    // message is no longer in memory.
    medidas->anchoYAlto = std::make_pair(tamanio->width(), tamanio->height());
    const QSize medido = *tamanio;
    const bool anotado = cambiarMensaje(chatId, tempId, [&medido](Json& m) {
        m["width"] = medido.width();
        m["height"] = medido.height();
    });
    // No message took the size, so there is nothing new for listeners to draw.
    if (!anotado) co_return;
    notifyListeners();
}

// Follows the image path without the measuring step. sizeLabel is the caller's ready-made text; it
// is not worked out from bytes here.
void WorkspaceController::sendFileMessage(const QString& fileName, const QString& sizeLabel, const QByteArray& bytes) {
    Json* chat = _chatActivoParaEnviar();
    if (!chat) return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    if (envio_->muestra) {
        envio_->muestra->archivo(chatId, fileName, sizeLabel);
        return;
    }
    const QString tempId = envio_->ids.paraAdjunto();
    const std::optional<Json> reply = _tomarRespuesta();
    AdjuntoNuevo adjunto = adjuntoDeArchivo(chatId, tempId, fileName, sizeLabel, bytes, reply, _subidor());
    if (!_mostrarAdjunto(chatId, *adjunto.mensaje, adjunto.vistaPrevia)) return;
    auto envio = envio_->adjuntos.enviar(std::move(adjunto.envio));
    auto enCurso = hastaElFinal(std::move(envio), tempId);
}

// ---- Videos and audio files from disk ----

QCoro::Task<void> WorkspaceController::sendVideoFile(QString path, QString fileName, QString caption,
                                                     std::optional<int64_t> recorteDesdeMs,
                                                     std::optional<int64_t> recorteHastaMs) {
    Json* chat = _chatActivoParaEnviar();
    if (!chat) co_return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    if (envio_->muestra) {
        envio_->muestra->video(chatId, path, fileName, caption, recorteDesdeMs, recorteHastaMs);
        co_return;
    }
    const QString tempId = envio_->ids.paraAdjunto();
    const std::optional<Json> reply = _tomarRespuesta();
    // The file goes by path and is not loaded into memory here. An unreadable file gives an empty
    // weight but does not stop the send at this point.
    AdjuntoNuevo adjunto = adjuntoDeVideo(chatId, tempId, path, fileName, caption, recorteDesdeMs, recorteHastaMs,
                                          pesoDelArchivo(path), reply, _subidor());
    if (!_mostrarAdjunto(chatId, *adjunto.mensaje, adjunto.vistaPrevia)) co_return;
    auto envio = envio_->adjuntos.enviar(std::move(adjunto.envio));
    auto hasta = hastaElFinal(std::move(envio), tempId);
    // Unlike the image and file sends, this one lets its caller wait for the end of the send. A
    // failure does not reach that caller as an exception, since hastaElFinal catches it.
    co_await hasta;
}

QCoro::Task<void> WorkspaceController::enviarArchivoDeAudio(QString fileName, QString path, int seconds) {
    // Audio files have no muestra branch: without a server the call does nothing. Mind the
    // arguments too, as the name comes before the path here, the reverse of sendVideoFile.
    if (!conducta_.enviaAlServidor) co_return;
    Json* chat = _chatActivoParaEnviar();
    if (!chat) co_return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    const QString tempId = envio_->ids.paraAdjunto();
    const std::optional<Json> reply = _tomarRespuesta();
    AdjuntoNuevo adjunto = adjuntoDeAudio(chatId, tempId, fileName, path, seconds, reply, _subidor());
    if (!_mostrarAdjunto(chatId, *adjunto.mensaje, adjunto.vistaPrevia)) co_return;
    auto envio = envio_->adjuntos.enviar(std::move(adjunto.envio));
    auto hasta = hastaElFinal(std::move(envio), tempId);
    co_await hasta;
}

// ---- Size check before a send ----

bool WorkspaceController::avisarSiNoEntra(const QString& fileName, int64_t size) {
    if (!conducta_.enviaAlServidor || size <= maxUploadBytes()) return false;
    Json* chat = _chatActivoParaEnviar();
    // With no chat open there is nowhere to show the failure, but the answer is still that the
    // file does not fit.
    if (!chat) return true;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    const QString id = envio_->ids.paraAdjunto();
    _mensajesParaCambiar(chatId)->agregar(mensajeDeArchivoMuyGrande(id, fileName, size));
    notifyListeners();
    Q_EMIT alBajarAlFinal();
    // The message has to be in the list first, so that the failure mark finds one with this id.
    // The failure carries both the limit and the actual size.
    _marcarFallido(chatId, id, std::nullopt, FalloDeEnvio::muyGrande(maxUploadBytes(), size));
    return true;
}

// ---- Sends without upload ----

void WorkspaceController::_agregarEnvioSinSubida(const QString& chatId, const EnvioSinSubida& envio) {
    CronologiaDelChat* mensajes = _mensajesParaCambiar(chatId);
    if (!mensajes) return;
    mensajes->agregar(*envio.mensaje);
    _marcarActividad(chatId, envio.vistaPrevia);
    // A message without an envelope stays in the list and is neither stored nor sent from here.
    if (!envio.sobre) return;
    // Stored from the moment it shows, and before its envelope leaves, so that a restart
    // before the confirmation keeps it.
    const QString tempId = textoDe(*envio.mensaje, "id").value_or(QString());
    _mandarTrasGuardar(chatId, tempId, _copiaNoEnviada(*envio.mensaje), *envio.sobre);
}

void WorkspaceController::sendSticker(const QString& mediaUrl) {
    if (!conducta_.enviaAlServidor || mediaUrl.isEmpty()) return;
    Json* chat = _chatActivoParaEnviar();
    if (!chat) return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    // The builder gets the call and not its result, so the pending reply is not used up just by
    // reaching this line.
    const TomarRespuesta tomar = [this] { return _tomarRespuesta(); };
    const auto envio = envioDeSticker(chatId, envio_->ids.paraAdjunto(), mediaUrl, tomar);
    if (!envio) return;
    _mensajesParaCambiar(chatId)->agregar(*envio->mensaje);
    // A sticker moves the chat by the plain clock and leaves the time label alone.
    (*chat)["lastMessage"] = utf8(envio->vistaPrevia);
    (*chat)["lastMessageAtMs"] = clock_.now();
    // Has to follow the two writes above, since the chat's place depends on its activity. The chat
    // pointer is not used afterwards, because a reorder may move what it points to.
    ponerEnSuLugar(chatId);
    _mandarTrasGuardar(chatId, textoDe(*envio->mensaje, "id").value_or(QString()), _copiaNoEnviada(*envio->mensaje),
                       *envio->sobre);
    notifyListeners();
}

void WorkspaceController::_enviarUnoSinSubida(
    const std::function<std::optional<EnvioSinSubida>(const QString& chatId)>& armar) {
    // Runs armar on the spot, so the lambdas passed in may capture their caller's arguments by
    // reference. When armar gives nothing, no message is added and no listener is notified.
    Json* chat = _chatActivoParaEnviar();
    if (!chat) return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    const auto envio = armar(chatId);
    if (!envio) return;
    _agregarEnvioSinSubida(chatId, *envio);
    notifyListeners();
    Q_EMIT alBajarAlFinal();
}

void WorkspaceController::enviarEvento(const Evento& evento) {
    if (!evento.valido()) return;
    _enviarUnoSinSubida([&](const QString& chatId) {
        const TomarRespuesta tomar = [this] { return _tomarRespuesta(); };
        return envioDeEvento(chatId, envio_->ids.paraAdjunto(), evento, tomar, _miIdParaEnviar(), clock_.now(),
                             conducta_.enviaAlServidor);
    });
}

void WorkspaceController::sendPoll(const NuevaEncuesta& encuesta) {
    if (!encuesta.valida()) return;
    _enviarUnoSinSubida([&](const QString& chatId) {
        const bool alServidor = conducta_.enviaAlServidor;
        // Without a server the id gets the "poll-" prefix, so such polls can be told from sent
        // ones by id. A poll is given no way to take the reply, so a pending reply target stays as
        // it was.
        const QString tempId = alServidor ? envio_->ids.paraAdjunto() : QStringLiteral("poll-") + envio_->ids.paraAdjunto();
        return envioDeEncuesta(chatId, tempId, encuesta, _miIdParaEnviar(), clock_.now(), alServidor);
    });
}

void WorkspaceController::enviarUbicacion(const Ubicacion& ubicacion) {
    if (!ubicacion.valida()) return;
    _enviarUnoSinSubida([&](const QString& chatId) {
        const TomarRespuesta tomar = [this] { return _tomarRespuesta(); };
        return envioDeUbicacion(chatId, envio_->ids.paraAdjunto(), ubicacion, tomar, _miIdParaEnviar(), clock_.now(),
                                conducta_.enviaAlServidor);
    });
}

void WorkspaceController::compartirContactos(const JsonList& contactos) {
    Json* chat = _chatActivoParaEnviar();
    if (!chat) return;
    const QString chatId = idDelChatDeAdjuntos(*chat);
    const TomarRespuesta tomar = [this] { return _tomarRespuesta(); };
    const std::optional<QString> yo = _miIdParaEnviar();
    // Decides whether listeners hear of anything. With three entries of which the second is
    // rejected, three ids are used, two messages are added, and there is one notification and one
    // scroll.
    bool alguno = false;
    for (const Json& entrada : contactos) {
        // Only the first card sent takes the reply: taking it clears the target.
        const auto envio =
            envioDeContacto(chatId, envio_->ids.paraAdjunto(), entrada, tomar, yo, clock_.now(), conducta_.enviaAlServidor);
        if (!envio) continue;
        _agregarEnvioSinSubida(chatId, *envio);
        alguno = true;
    }
    if (!alguno) return;
    notifyListeners();
    Q_EMIT alBajarAlFinal();
}

// ---- Work-log entry with attachments ----

QCoro::Task<EntradaDeHistorial> WorkspaceController::registrarTrabajo(
    QString taskId, std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos, std::function<void(double)> progreso,
    QString texto) {
    // The calls hold the server access themselves: nothing here touches the controller
    // after the first wait.
    std::unique_ptr<RegistroPorServidor> acceso;
    // Stays null without a server, and the free function below receives that null pointer.
    if (conducta_.enviaAlServidor) acceso = std::make_unique<RegistroPorServidor>(servidor_);
    // The qualifier is needed: the bare name would find this member and not the free function. The
    // raw pointer stays valid because acceso lives in this coroutine's frame until the wait below
    // ends.
    auto registro = tolvan::registrarTrabajo(acceso.get(), std::move(taskId), std::move(adjuntos), std::move(progreso),
                                             std::move(texto));
    EntradaDeHistorial entrada = co_await registro;
    co_return entrada;
}

}  // namespace tolvan
