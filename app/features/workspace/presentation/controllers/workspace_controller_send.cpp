// Texts, the ordered send queue, failures and retries of the workspace controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"
#include "core/lectura_de_mapas.h"
#include "core/texto_de_error.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/net/corte_de_subida.h"
#include "core/net/hay_internet.h"
#include "core/net/websocket_client.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"

#include <nlohmann/json.hpp>

#include <QFileInfo>

#include <exception>
#include <utility>

namespace tolvan {

namespace {

// The time a temporary id was made: its leading epoch milliseconds ("1700000000000" or
// "1700000000000-3"), when it reads as one.
std::optional<int64_t> tiempoDelId(const Json& message) {
    const Json* id = campo(message, "id");
    // A missing or non-string id gives no time; get<std::string> would throw on a number.
    if (!id || !id->is_string()) return std::nullopt;
    const QString texto = QString::fromStdString(id->get<std::string>());
    bool ok = false;
    // Takes the part before the first dash: "1700000000000-3" gives 1700000000000, while "abc-3"
    // fails the conversion and leaves ok false.
    const int64_t t = texto.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
    if (!ok || t <= 0) return std::nullopt;
    return t;
}

// A direct chat (not a group, broadcast list or my own chat) whose peer the user blocked.
bool peerBloqueadoEn(const WorkspaceController& c, const Json* chat) {
    // A chat that was not found counts as not blocked, the same as a group.
    if (!chat || esVerdadero(*chat, "isGroup") || esVerdadero(*chat, "isBroadcast") || esVerdadero(*chat, "isSelf"))
        return false;
    return c.estaBloqueado(textoDe(*chat, "peerUserId"));
}

// The coroutine takes the shared_ptr by value, so its frame keeps the store alive until the write
// ends, even if the controller goes away first.
QCoro::Task<void> escribirLote(std::shared_ptr<LocalStore> store, QString chatId, std::vector<Json> mensajes) {
    auto escritura = store->upsertMessages(std::move(chatId), std::move(mensajes));
    co_await std::move(escritura);
}

}  // namespace

// ---- Companions ----

// The controller's side of the send road's companions. Messages are looked up by chat and id
// on every call, so that no companion holds a pointer into the chats.
class WorkspaceController::EnlaceDeEnvios final : public Enlace, public CaminoDeEnvio::Anfitrion {
public:
    explicit EnlaceDeEnvios(WorkspaceController& c) : c_(c) {}

    // Shared by several companions.
    bool verMensaje(const QString& chatId, const QString& id,
                    const std::function<void(const Json&)>& ver) const override {
        const Json* m = c_._mensajeDelChat(chatId, id);
        if (!m) return false;
        ver(*m);
        return true;
    }
    bool cambiarMensaje(const QString& chatId, const QString& id, const std::function<void(Json&)>& cambio) override {
        return c_.cambiarMensaje(chatId, id, cambio);
    }
    void guardarNoEnviado(const QString& chatId, const QString& id) override {
        if (const Json* m = c_._mensajeDelChat(chatId, id)) c_._guardarNoEnviado(chatId, *m);
    }

    // ColaDeEnvios.
    void escribir(const Json& sobre, bool bloqueado) override {
        // Nothing goes to a peer the user blocked: the message fails at once instead.
        if (!bloqueado) c_.envio_->bandeja.enviar(sobre);
    }
    // as_const selects the const lookup: c_ is a non-const reference, even inside a const method.
    bool peerBloqueado(const QString& chatId) const override {
        return peerBloqueadoEn(c_, std::as_const(c_)._chatPorId(chatId));
    }
    // Handles a message whose deadline ran out. When the message is gone, or marcarSinConfirmar
    // reports that it did not mark it, nothing is stored, redrawn or announced.
    void alVencer(const QString& chatId, const QString& id) override {
        bool marcado = false;
        if (!c_.cambiarMensaje(chatId, id, [&](Json& m) { marcado = marcarSinConfirmar(m); }) || !marcado) return;
        // The pointer is not null here: cambiarMensaje has just found this id in the same list.
        c_._guardarNoEnviado(chatId, *c_._mensajeDelChat(chatId, id));
        c_._avisarMensajeDe(chatId);
        c_._anunciarFallo(chatId, id);
    }
    // The other half of escribir, which sends nothing to a blocked peer: here the message is
    // marked failed with the block as its cause, unless the controller is disposed or the chat has
    // no list.
    void alBloqueado(const QString& chatId, const QString& id) override {
        if (c_.disposed_ || !c_.mensajesDe(chatId)) return;
        c_._marcarFallido(chatId, id, CausaDeFallo::bloqueo);
    }
    // Only logs. A store that does not confirm the write does not turn the message into a failed
    // one here.
    void sinGuardar(const QString& chatId, const QString& id) override {
        logLine("envio", QStringLiteral("el almacén no confirmó ") + id + QStringLiteral(" en el chat ") + chatId +
                             QStringLiteral(": lo mando igual"));
    }

    // EnviosDeAdjuntos.
    void marcarFallido(const QString& chatId, const QString& id, std::optional<FalloDeEnvio> fallo) override {
        // Attachment failures come with a FalloDeEnvio, so no CausaDeFallo is passed.
        c_._marcarFallido(chatId, id, std::nullopt, std::move(fallo));
    }
    int64_t maxUploadBytes() const override { return c_.maxUploadBytes_; }

    // AnuncioDeFallos.
    bool conectado() const override { return c_.conectado_; }
    void alExplicarFallo(const QString& chatId, const QString& id, const QString& frase) override {
        Q_EMIT c_.alExplicarFallo(chatId, id, frase);
    }
    QCoro::Task<std::optional<bool>> hayInternet() override {
        // A probe set on the controller takes the place of the real network check.
        if (c_.sondaDeInternet) return c_.sondaDeInternet();
        return ::tolvan::hayInternet(ApiConfig::apiBase(), systemHostLookup, c_.clock_);
    }

    // VerificacionDeReenvios.
    bool verAnteriores(const QString& chatId, const QString& id,
                       const std::function<bool(const Json&)>& ver) const override {
        // Walks back from the message, nearest first, until ver returns false. The result says
        // only whether the chat has a list: an id that is not found still gives true, with nothing
        // visited.
        const CronologiaDelChat* lista = c_.mensajesDe(chatId);
        if (!lista) return false;
        const auto posicion = lista->posicionDe(id.toStdString());
        if (!posicion) return true;
        // The iterator steps back before it is read, so the message itself is left out. From
        // position 3 it visits 2, 1 and 0; from position 0 it already equals begin() and visits
        // nothing.
        for (auto it = lista->iteradorEn(*posicion); it != lista->begin();)
            if (!ver(*--it)) break;
        return true;
    }
    QCoro::Task<void> traerNuevos(QString chatId, std::optional<int64_t> desde) override {
        return c_._traerNuevos(std::move(chatId), desde);
    }
    void reenviar(const QString&, const QString& id) override { c_.retrySend(id); }
    void avisarMensajesDe(const QString& chatId) override { c_._avisarMensajeDe(chatId); }

    // EnviosDeMuestra.
    bool mostrar(const QString& chatId, const Json& mensaje, const QString& vistaPrevia) override {
        return c_._mostrarAdjunto(chatId, mensaje, vistaPrevia);
    }
    QString nuevoIdDeTexto() override { return c_.envio_->ids.paraTexto(); }
    QString nuevoIdDeAdjunto() override { return c_.envio_->ids.paraAdjunto(); }
    // Best effort: without a connection or socket nothing is sent, and an exception from the
    // socket does not reach the caller.
    void escribirTexto(const QString& texto) override {
        if (!c_.conectado_ || !c_.socket_) return;
        try {
            c_.socket_->send(texto);
        } catch (...) {}
    }

private:
    WorkspaceController& c_;
};

// Must run before the other methods here that use envio_, since they dereference it without a
// check.
void WorkspaceController::_iniciarEnvios() {
    auto* enlace = new EnlaceDeEnvios(*this);
    // The controller owns the adapter, while CaminoDeEnvio below receives only a reference to it.
    // The adapter therefore has to live as long as the send road uses it.
    enlaceDeEnvios_.reset(enlace);
    // The socket is passed as a function rather than a pointer, so that each use reads the one the
    // controller holds at that moment. The store is likewise read from localStore_ at each batch.
    envio_ = std::make_unique<CaminoDeEnvio>(
        clock_, contexto(), *enlace, [this] { return socket_.get(); },
        [this](QString chatId, std::vector<Json> mensajes) {
            return escribirLote(localStore_, std::move(chatId), std::move(mensajes));
        },
        !conducta_.enviaAlServidor);
}

BandejaDeSalida& WorkspaceController::bandejaDeSalida() { return envio_->bandeja; }

ProgresoDeSubidas& WorkspaceController::progresoDeSubidas() { return envio_->progreso; }

const ColaDeEnvios& WorkspaceController::colaDeEnvios() const { return envio_->cola; }

// ---- Lookup ----

const Json* WorkspaceController::_mensajeDelChat(const QString& chatId, const QString& id) const {
    // Null when the chat has no list or the list lacks this id. The result points into the list,
    // so use it at once and look it up again after any change.
    const CronologiaDelChat* lista = mensajesDe(chatId);
    return lista ? lista->buscarPorClave(id.toStdString()) : nullptr;
}

// Edits the message in place and returns false, without calling cambio, when it is not found. It
// neither stores nor notifies: callers do that themselves, as _marcarFallido does.
bool WorkspaceController::cambiarMensaje(const QString& chatId, const QString& id,
                                         const std::function<void(Json&)>& cambio) {
    CronologiaDelChat* lista = _mensajesParaCambiar(chatId);
    const auto posicion = lista ? lista->posicionDeClave(id.toStdString()) : std::nullopt;
    if (!posicion) return false;
    lista->cambiarEn(*posicion, cambio);
    return true;
}

// ---- Reply target ----

std::shared_ptr<const Message> WorkspaceController::respondiendoA() const {
    const Json* objetivo = envio_->respuesta.objetivo();
    if (!objetivo) return nullptr;
    // A stored map that fromMap cannot read falls back to Message::respaldo, so a reply target
    // that is set still yields a message.
    try {
        return std::make_shared<const Message>(Message::fromMap(*objetivo));
    } catch (const std::exception&) {
        return std::make_shared<const Message>(Message::respaldo(*objetivo));
    }
}

void WorkspaceController::startReply(const Json& message) {
    envio_->respuesta.poner(message);
    notifyListeners();
}

void WorkspaceController::cancelReply() {
    envio_->respuesta.quitar();
    notifyListeners();
}

std::optional<Json> WorkspaceController::_tomarRespuesta() { return envio_->respuesta.tomar(); }

// Gives back a reply taken by _tomarRespuesta; listeners are told only when devolver reports that
// it did so.
void WorkspaceController::_devolverRespuesta(std::optional<Json> reply) {
    if (envio_->respuesta.devolver(std::move(reply))) notifyListeners();
}

// ---- Sending a text ----

void WorkspaceController::_marcarActividad(const QString& chatId, const QString& preview) {
    Json* chat = _chatPorId(chatId);
    // A chat that is not found is left alone, with no entry created for it.
    if (!chat) return;
    (*chat)["lastMessage"] = preview.toStdString();
    (*chat)["lastMessageTime"] = "Ahora";
    (*chat)["lastMessageAtMs"] = envio_->reloj.ahora();
    // Runs after the fields are set, and chat is not used past this point, since the call may move
    // the entries it points to.
    ponerEnSuLugar(chatId);
}

// Adds the bubble to the chat first and then takes one of two roads. With a server, the text is
// stored and queued in order; in the demo workspace it is copied to broadcast recipients and
// written straight to the socket.
void WorkspaceController::sendMessage(const QString& text, const QStringList& mentions) {
    if (text.trimmed().isEmpty()) return;
    stopTyping();
    const auto chatIdActivo = textoDe(activeChat(), "id");
    CronologiaDelChat* mensajes = chatIdActivo ? _mensajesParaCambiar(*chatIdActivo) : nullptr;
    // Leaves before the reply is taken, so without an open chat the reply target stays as it was.
    if (!mensajes) return;
    const QString chatId = *chatIdActivo;

    // This id ties together the bubble, the stored copy, the queue entry and the envelope; a retry
    // uses it again.
    const QString tempId = envio_->ids.paraTexto();
    const std::optional<Json> reply = _tomarRespuesta();
    std::optional<QString> replyToId;
    if (reply) replyToId = textoDe(*reply, "id");

    mensajes->agregar(mensajeDeTexto(tempId, text, conducta_.enviaAlServidor, mentions, reply));
    // Copied while ultimo() is still the message just added, and before _marcarActividad touches
    // the chats.
    const Json copia = copiaGuardadaDeTexto(*mensajes->ultimo(), clock_.now());
    _marcarActividad(chatId, text);

    if (conducta_.enviaAlServidor) {
        // Queued before listeners are notified, so they see the message with its send already
        // under way.
        _mandarTrasGuardar(chatId, tempId, copia, sobreDeTexto(chatId, tempId, text, replyToId, mentions));
        notifyListeners();
        Q_EMIT alBajarAlFinal();
        return;
    }

    // Demo workspace: a broadcast list copies the text into the direct chat of each
    // recipient it can find by name.
    if (const Json* lista = _chatPorId(chatId); lista && esVerdadero(*lista, "isBroadcast")) {
        const Json* recipients = campo(*lista, "recipients");
        // Recipients that are missing or not an array become an empty list. The names are copied,
        // so the loop does not read them from a chat while it changes the chats.
        const Json nombres = recipients && recipients->is_array() ? *recipients : Json::array();
        for (const auto& nombre : nombres) {
            if (!nombre.is_string()) continue;
            for (size_t i = 0; i < _chats.size(); ++i) {
                Json& destino = _chats.chatEn(i);
                // The first chat with exactly this name that is not a group gets the copy, and the
                // break below ends the search. A second chat with the same name gets none.
                if (campo(destino, "name") == nullptr || *campo(destino, "name") != nombre ||
                    esVerdadero(destino, "isGroup"))
                    continue;
                // Ids of their own: two copies into one chat within a millisecond must not
                // share one.
                _chats.mensajesEn(i).agregar(Json{{"id", envio_->ids.paraTexto().toStdString()},
                                                  {"sender", "Tú"},
                                                  {"text", text.toStdString()},
                                                  {"type", "user"},
                                                  {"time", "Ahora"},
                                                  {"isMe", true}});
                // Only the preview fields change. The chats are not reordered inside the loop,
                // because i is an index into them.
                destino["lastMessage"] = text.toStdString();
                destino["lastMessageTime"] = "Ahora";
                break;
            }
        }
    }
    notifyListeners();
    Q_EMIT alBajarAlFinal();
    // The demo road sends the plain text with no envelope, and an exception from the socket leaves
    // the bubble as it is.
    if (conectado_ && socket_) {
        try {
            socket_->send(text);
        } catch (...) {}
    }
}

// ---- The per-chat queue ----

void WorkspaceController::_mandarTrasGuardar(const QString& chatId, const QString& tempId, Json copia,
                                             const Json& sobre) {
    // Registered before the save starts, so the queue already knows the message when the result of
    // the save arrives.
    envio_->cola.esperarGuardado(chatId, tempId);
    // The write-throughs asked for earlier go first: the store sees every write in order.
    escrituras_.vaciar();
    envio_->guardado.guardar(chatId, tempId, std::move(copia));
    // The envelope joins the chat's queue without waiting here for the save; this method returns
    // at once.
    envio_->cola.mandarEnOrden(chatId, tempId, sobre);
}

// ---- Attachment sends ----

void WorkspaceController::cancelarEnvio(const QString& tempId) {
    // corte is present while an upload is running; without one there is nothing to cut and the
    // call does nothing.
    const auto envio = envio_->adjuntos.de(tempId);
    if (envio && envio->corte) envio->corte->cortar();
}

// ---- Confirmation and rejection ----

void WorkspaceController::_envioRechazado(const QString& chatId, const QString& tempId, const Json& payload) {
    // Cancelled before anything else, even when the chat has no list, so that the deadline cannot
    // later mark as unconfirmed a message the server has already rejected.
    envio_->cola.cancelarPlazo(tempId);
    if (!mensajesDe(chatId)) return;
    const RechazoDelServidor rechazo = rechazoDelServidor(payload);
    _marcarFallido(chatId, tempId, rechazo.causa, rechazo.fallo, rechazo.motivo);
    // The failed bubble is redrawn with the rest of the screen.
    soloFino_ = false;
}

// ---- Failures ----

void WorkspaceController::_marcarFallido(const QString& chatId, const QString& tempId,
                                         std::optional<CausaDeFallo> causa, std::optional<FalloDeEnvio> fallo,
                                         std::optional<QString> motivo) {
    // Records whether the message had already failed. A second failure is still stored and
    // redrawn, but it is not announced again.
    bool yaFallido = false;
    if (!cambiarMensaje(chatId, tempId, [&](Json& m) { yaFallido = marcarFallido(m, causa, fallo, motivo); })) return;
    _guardarNoEnviado(chatId, *_mensajeDelChat(chatId, tempId));
    _avisarMensajeDe(chatId);
    if (!yaFallido) _anunciarFallo(chatId, tempId);
}

void WorkspaceController::_anunciarFallo(const QString& chatId, const QString& messageId) {
    if (disposed_) return;
    // The task is started and let go: a QCoro task runs as soon as it is called and continues
    // after its handle is destroyed.
    auto t = envio_->anuncio.anunciar(chatId, messageId);
}

// For id "1700000000000-3" the date handed on is 1700000000000 on each call. Only an id that does
// not read as a time falls back to the current clock.
Json WorkspaceController::_copiaNoEnviada(const Json& message) const {
    // A message without a time is dated by its temporary id, so that storing it again
    // (failed, retried, failed again) never moves it in the stored history.
    return copiaNoEnviada(message, tiempoDelId(message).value_or(clock_.now()));
}

void WorkspaceController::_guardarNoEnviado(const QString& chatId, const Json& message) {
    // Handed to the store's worker now (after the writes asked for before it), not at the
    // next turn of the loop: an unsent message must survive a crash right after it shows.
    escrituras_.guardarSinEsperar(
        [chatId, copia = _copiaNoEnviada(message)](LocalStore& s) { return s.upsertMessage(chatId, copia); });
}

// ---- Explaining, retrying and removing ----

bool WorkspaceController::esNoEnviado(const Json& message) { return ::tolvan::esNoEnviado(message); }

// Looks only in the active chat; a message that is not there gives no phrase.
std::optional<QString> WorkspaceController::fraseDeFalloDeMensaje(const QString& messageId) const {
    const CronologiaDelChat* mensajes = mensajesDelChatActivo();
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    if (!m) return std::nullopt;
    return fraseSiFallido(*m);
}

// Acts on a message of the active chat according to accionParaFallido: do nothing, retry, or emit
// the phrase that explains the failure.
void WorkspaceController::reintentarOExplicar(const QString& messageId) {
    const auto chatId = textoDe(activeChat(), "id");
    if (!chatId) return;
    const Json* m = _mensajeDelChat(*chatId, messageId);
    if (!m) return;
    switch (accionParaFallido(*m)) {
        case AccionDeFallo::nada:
            return;
        case AccionDeFallo::reintentar:
            retrySend(messageId);
            return;
        case AccionDeFallo::explicar:
            Q_EMIT alExplicarFallo(*chatId, messageId, fraseDeFalloDe(*m));
            return;
    }
}

// A text passes through here twice. The first call marks it as retrying and starts the check with
// the server; if it proves unsent, the check calls back through reenviar, and this second call
// sends it. Attachments take their own road without that check. Only messages of the active chat
// are found.
void WorkspaceController::retrySend(const QString& tempId) {
    if (!conducta_.enviaAlServidor) return;
    const auto chatIdActivo = textoDe(activeChat(), "id");
    if (!chatIdActivo) return;
    const QString chatId = *chatIdActivo;
    const Json* m = _mensajeDelChat(chatId, tempId);
    if (!m) return;

    if (esTipoAdjunto(*m)) {
        auto t = _reintentarAdjunto(chatId, tempId);
        return;
    }

    if (!envio_->verificacion.tomarVerificado(tempId)) {
        // The user's retry: ask the server first, so that a message that did arrive is
        // matched instead of sent twice.
        if (envio_->verificacion.verificando(tempId)) return;
        // Marked before the check starts, so the bubble shows the retry while the server is being
        // asked. From here on m is not used, as the message has changed.
        cambiarMensaje(chatId, tempId, &VerificacionDeReenvios::marcarReintentando);
        _avisarMensajeDe(chatId);
        auto t = envio_->verificacion.verificarYReintentar(chatId, tempId);
        return;
    }

    // The check found it unsent: send it again with the same temporary id.
    Json copia = *m;
    // Built from the copy before its status changes. When no envelope can be made, the message is
    // marked failed again, with no cause given.
    const std::optional<Json> sobre = sobreDeReenvio(chatId, copia);
    if (!sobre) {
        _marcarFallido(chatId, tempId);
        return;
    }
    copia["status"] = "pending";
    // Puts the pending version in the list before it is queued, so that a failure arriving later
    // acts on the new state.
    cambiarMensaje(chatId, tempId, [&copia](Json& x) { x = copia; });
    _mandarTrasGuardar(chatId, tempId, _copiaNoEnviada(copia), *sobre);
    _avisarMensajeDe(chatId);
}

// The ids are taken by value because the coroutine outlives the call in retrySend, which does not
// wait for it.
QCoro::Task<void> WorkspaceController::_reintentarAdjunto(QString chatId, QString id) {
    const Json* m = _mensajeDelChat(chatId, id);
    // Only a failed attachment is retried, so a second call after the status has changed does
    // nothing.
    if (!m || textoDe(*m, "status") != QStringLiteral("failed")) co_return;
    // A deadline left from the earlier attempt must not run out during the new one.
    envio_->cola.cancelarPlazo(id);

    // Uses the send still held in memory when there is one; otherwise it is rebuilt from the
    // message's own data and the file on disk.
    auto envio = envio_->adjuntos.de(id);
    if (!envio) {
        FuentesDeArchivo fuentes;
        // No size means the path is not a readable regular file. An empty file is different: it
        // gives 0.
        fuentes.pesoDelArchivo = [](const QString& path) -> std::optional<int64_t> {
            const QFileInfo info(path);
            if (!info.isFile() || !info.isReadable()) return std::nullopt;
            return info.size();
        };
        fuentes.subirArchivo = _subidor().archivo;
        envio = envioDesdeElMensaje(chatId, *m, fuentes);
    }
    // Neither remembered nor rebuilt: there is nothing to upload, so the message fails with
    // sinFuente.
    if (!envio) {
        _marcarFallido(chatId, id, std::nullopt, FalloDeEnvio::sinFuente());
        co_return;
    }
    if (envio->corte) co_return;  // its upload is still running

    // Taken before the wait, because the controller may be destroyed meanwhile. Afterwards this
    // weak pointer, which lives in the coroutine's frame, can be checked without touching the
    // controller.
    std::weak_ptr<int> vivo = vida_;
    try {
        auto envioEnCurso = envio_->adjuntos.enviar(envio);
        co_await std::move(envioEnCurso);
    } catch (...) {
        // Once the controller is gone, the failure is dropped without a log line.
        if (vivo.expired()) co_return;
        logLine("adjunto", QStringLiteral("no se pudo reintentar ") + id + QStringLiteral(": ") +
                               textoDeError(std::current_exception()));
    }
}

// Removes an unsent message in two stages: first from everything that could still send or select
// it, then from the chat, its preview and the store.
void WorkspaceController::quitarMensajeNoEnviado(const QString& messageId) {
    const auto chatIdActivo = textoDe(activeChat(), "id");
    if (!chatIdActivo) return;
    const QString chatId = *chatIdActivo;
    const Json* m = _mensajeDelChat(chatId, messageId);
    // Refuses a message that does not count as unsent, so this path never deletes one already
    // delivered.
    if (!m || !esNoEnviado(*m)) return;

    envio_->adjuntos.quitar(messageId);
    // Its timer, and its turn when it still waits behind an upload: it must never leave.
    envio_->cola.quitar(chatId, messageId);
    envio_->bandeja.descartar(messageId);
    quitados_.insert(messageId);
    envio_->verificacion.anotarQuitado(messageId);
    // Otherwise the selection could go on holding a message that no longer exists.
    seleccion.quitar(messageId);

    // Looked up afresh after the calls above, and m is not used again.
    Json* chat = _chatPorId(chatId);
    CronologiaDelChat* mensajes = _mensajesParaCambiar(chatId);
    if (!chat) return;
    const auto posicion = mensajes->posicionDe(messageId.toStdString());
    // Checked a second time at its current position, in case those calls removed the message or
    // changed its state.
    if (!posicion || !esNoEnviado(mensajes->en(*posicion))) return;
    // Worked out before the removal, which changes the size: position 4 in a list of 5 is the
    // last, position 3 is not.
    const bool eraElUltimo = *posicion + 1 == mensajes->size();
    mensajes->quitarEn(*posicion);
    QuitaDeNoEnviado quita;
    // The preview can only depend on the last message, so removing an earlier one leaves it alone.
    // ultimo() is read after the removal and so refers to what is now the end of the list.
    if (eraElUltimo) quita = vistaPreviaSinElUltimo(*chat, mensajes->ultimo());
    if (quita.reordenar) ponerEnSuLugar(chatId);
    if (quita.vistaPreviaCambiada) _persistChat(chatId);
    // The stored copy goes too; _guardarNoEnviado had written it, and it would otherwise remain in
    // the saved history.
    escrituras_.guardarSinEsperar([chatId, messageId](LocalStore& s) { return s.deleteMessage(chatId, messageId); });
    _avisarMensajeDe(chatId);
}

}  // namespace tolvan
