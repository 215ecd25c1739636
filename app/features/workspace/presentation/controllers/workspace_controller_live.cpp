// The live socket and the events the server pushes over it.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"
#include "core/lectura_de_mapas.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/net/websocket_client.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/data/live/decodificador_de_eventos.h"
#include "features/workspace/data/live/reparto_por_turnos.h"
#include "features/workspace/presentation/controllers/eventos_del_controlador.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <utility>

namespace tolvan {

namespace {

// Keeps the chats in memory and in the local store in step with what arrives over the socket.
// Frames enter through the listener set in _initWebSocket and are handed to reparto_;
// _despacharFrame turns a frame into events, and the methods below apply payloads to a chat, its
// timeline or its tasks. Those that save queue their writes without waiting. A chat can move in
// the list while a method runs, so a pointer to it is looked up again or no longer used after such
// a step. sinClaves gives the comparisons a copy without the keys they ignore.
Json sinClaves(const Json& map, std::initializer_list<const char*> claves) {
    Json copia = map;
    for (const char* c : claves) copia.erase(c);
    return copia;
}

}  // namespace

// ---- The socket ----

void WorkspaceController::_initWebSocket() {
    // A second call reconnects the existing socket and returns, so the callbacks and the listener
    // are attached once.
    if (socket_) {
        socket_->connect();
        return;
    }
    // Without a device token the socket points at this same machine.
    const QString address = deviceToken_ ? ApiConfig::wsUrl(*deviceToken_) : QStringLiteral("ws://127.0.0.1:8080/ws");
    socket_ = fabricaDeSocket_(address);
    // The outbox is linked and the callbacks are set before connect(), so an event raised while
    // connecting finds its handler.
    envio_->bandeja.enlazar(*socket_);
    // The lambdas hold a bare this, so they test vivo first: once it has expired, even reading
    // disposed_ would touch a destroyed controller.
    std::weak_ptr<int> vivo = vida_;
    socket_->onReconnected = [this, vivo] {
        if (vivo.expired() || disposed_) return;
        _contarCambio();
        // Both tasks are started and not awaited, so neither waits for the other and both go on
        // after the callback returns.
        auto a = _resincronizarTrasReconectar();
        auto b = refreshAvailability();
    };
    socket_->onConnectionChanged = [this, vivo](bool value) {
        if (vivo.expired() || disposed_) return;
        // Repeated reports of the same state are dropped: true, true, false after a start at false
        // notifies twice, not three times.
        if (value != conectado_) {
            conectado_ = value;
            notifyListeners();
        }
    };
    socket_->onSessionRevoked = [this, vivo] {
        if (vivo.expired()) return;
        _alRevocarseLaSesion();
    };
    socket_->connect();
    suscripcionDelSocket_ = socket_->messageStream().listen([this, vivo](const QString& frame) {
        if (vivo.expired() || disposed_) return;
        reparto_->recibir(frame);
    });
}

void WorkspaceController::_despacharFrame(const QString& frame) {
    if (disposed_) return;
    _despacharSobre([&] {
        // The mode decides how the text is read: with server events it goes through the decoder to
        // eventos_, otherwise through the legacy handler.
        if (!conducta_.eventosDelServidor)
            _handleLegacyString(frame);
        else
            DecodificadorDeEventos::despachar(frame, *eventos_);
        if (socket_) conectado_ = socket_->isConnected();
    });
}

void WorkspaceController::_alRevocarseLaSesion() {
    // Both flags are set before anyone is told, so listeners and slots already read a revoked,
    // disconnected session.
    sesionRevocada_ = true;
    conectado_ = false;
    notifyListeners();
    Q_EMIT alSesionRevocada();
}

// Orders the states so that a receipt can only raise them. A missing or unknown status ranks 1,
// between pending and delivered. "failed" ranks 255, above the ranks of both receipts, so no
// receipt turns it into delivered or read.
int WorkspaceController::rangoDeEstado(const Json& message) {
    const Json* s = campo(message, "status");
    if (!s || !s->is_string()) return 1;
    const auto& t = s->get_ref<const std::string&>();
    if (t == "pending") return 0;
    if (t == "delivered") return 2;
    if (t == "read") return 3;
    if (t == "failed") return 255;
    return 1;
}

// ---- New messages ----

void WorkspaceController::_actualizarVistaPrevia(const QString& chatId, const Json& m) {
    Json* chat = _chatPorId(chatId);
    if (!chat) return;
    (*chat)["lastMessage"] = etiquetaDeMensaje(m).toStdString();
    const Json* time = campo(m, "time");
    (*chat)["lastMessageTime"] = time && time->is_string() ? *time : Json("Ahora");
    const Json* creado = campo(m, "createdAtMs");
    // Without a creation time the preview text still changes, but the chat keeps its activity time
    // and its place.
    if (creado && !creado->is_null()) {
        (*chat)["lastMessageAtMs"] = *creado;
        // Comes last because the chat may move in the list, after which the pointer above must not
        // be used.
        ponerEnSuLugar(chatId);
    }
}

// Swaps a message shown under its temporary id for the confirmed one. It returns false before
// touching anything if the temporary id is not in the timeline; on true, m has been moved away and
// the caller must not read it.
bool WorkspaceController::_reemplazarTemporal(const QString& chatId, const QString& tempId, CronologiaDelChat& mensajes,
                                              Json& m) {
    const auto iTemp = mensajes.posicionDe(tempId.toStdString());
    if (!iTemp) return false;
    const std::string mid = m.value("id", Json()).is_string() ? m["id"].get<std::string>() : std::string();
    envio_->confirmado(tempId);
    envio_->anotarConfirmado(tempId, QString::fromStdString(mid));
    const auto iServer = mid.empty() ? std::nullopt : mensajes.posicionDe(mid);
    // The confirmed message may already be there under its own id. It is replaced before the
    // temporary one is removed, because removal shifts positions: with the temporary at 2 and the
    // other at 4, removing first would leave the other at 3.
    if (iServer && *iServer != *iTemp) {
        mensajes.reemplazarEn(*iServer, m);
        mensajes.quitarEn(*iTemp);
    } else {
        // Taken out and inserted again, not overwritten in place, because the confirmed time may
        // put the message elsewhere.
        mensajes.quitarEn(*iTemp);
        mensajes.insertarPorTiempo(m);
    }
    _actualizarVistaPrevia(chatId, m);
    // The stored copy names the temporary id it replaces: a process that ends between this
    // write and the deletion leaves both, and a load drops the other.
    m["clientTempId"] = tempId.toStdString();
    escrituras_.guardarMensaje(chatId, std::move(m));
    escrituras_.guardarSinEsperar([chatId, tempId](LocalStore& s) { return s.deleteMessage(chatId, tempId); });
    _persistChat(chatId);
    Q_EMIT alBajarAlFinal();
    _avisarMensajeDe(chatId);
    return true;
}

// Applies a new message once, however often it arrives. It tries in turn an unknown chat, a
// temporary copy to replace, an id already loaded and a temporary id confirmed earlier; what is
// left is inserted, and only then can the unread count grow.
void WorkspaceController::_mensajeNuevo(const QString& chatId, const std::optional<QString>& tempId,
                                        const Json& payload) {
    Json m = payload;
    sinClavesLocales(m);
    const std::string mid = m.value("id", Json()).is_string() ? m["id"].get<std::string>() : std::string();
    try {
        // Sent before the timeline changes. A slot that throws a std::exception is logged, and the
        // message is still applied.
        Q_EMIT alMensajeNuevo(chatId, m);
    } catch (const std::exception& e) {
        logLine("chat", QStringLiteral("falló el aviso de un mensaje nuevo msg=%1 chat=%2: %3\n")
                            .arg(QString::fromStdString(mid), chatId, QString::fromUtf8(e.what())));
    }
    const auto posicion = _chats.posicionDe(chatId.toStdString());
    if (!posicion) {
        // There is no chat to put the message in, so the list is refreshed and the chat's messages
        // are loaded; this payload is not inserted here.
        auto t = _refrescarYCargar(chatId);
        return;
    }
    _sinReaccionesDeBloqueados(m, _chats.chatEn(*posicion));
    // The timeline stays where it is when the chat moves in the list.
    CronologiaDelChat& mensajes = _chats.mensajesEn(*posicion);

    // False leaves m untouched, and it goes on as an ordinary message.
    if (tempId && _reemplazarTemporal(chatId, *tempId, mensajes, m)) return;

    if (!mid.empty()) {
        // An id already in the timeline never counts as unread again: an identical copy is dropped
        // without a write, and a different one replaces the old and is stored, with preview and
        // count left alone.
        if (const auto i = mensajes.posicionDe(mid)) {
            if (_igualProfundo(mensajes.en(*i), m)) {
                soloFino_ = true;
                return;
            }
            mensajes.reemplazarEn(*i, m);
            escrituras_.guardarMensaje(chatId, std::move(m));
            return;
        }
    }

    // The temporary id was confirmed before and is no longer in the timeline, so this is a repeat
    // that must not be inserted.
    if (tempId && confirmado(*tempId)) {
        soloFino_ = true;
        return;
    }

    mensajes.insertarPorTiempo(m);
    _precargarAudio(m);
    const bool sistema = m.value("type", Json()) == "system";
    // System messages change neither the preview nor, through ajeno below, the unread count.
    if (!sistema) _actualizarVistaPrevia(chatId, m);
    // The chat may have moved in the list; find it again.
    Json* chat = _chatPorId(chatId);
    // Worked out before m is moved into the store write, since it cannot be read afterwards.
    const bool ajeno = !esVerdadero(m, "isMe") && !sistema;
    escrituras_.guardarMensaje(chatId, std::move(m));

    if (ajeno) {
        if (_isViewingChat(chatId)) {
            (*chat)["unreadCount"] = 0;
            _marcarLeidoAgrupado(chatId);
        } else {
            // A missing count is taken as 0 and becomes 1; 4 becomes 5. In the chat being viewed
            // the count goes to 0 instead and the read mark is sent on.
            const auto previo = enteroDeNumero(campo(*chat, "unreadCount")).value_or(0);
            (*chat)["unreadCount"] = previo + 1;
        }
    }
    Q_EMIT alBajarAlFinal();
    _avisarMensajeDe(chatId);
    // Stored last, so the saved chat holds the new preview and unread count.
    _persistChat(chatId);
}

// The id is taken by value because the caller's string may be gone after the wait. Messages are
// loaded only if the refresh brought the chat.
QCoro::Task<void> WorkspaceController::_refrescarYCargar(QString chatId) {
    std::weak_ptr<int> vivo = vida_;
    co_await refreshChats();
    if (vivo.expired() || disposed_) co_return;
    if (std::as_const(*this)._chatPorId(chatId)) co_await loadMessages(chatId);
}

// ---- Updated messages ----

bool WorkspaceController::soloCambiaronLasReacciones(const Json& viejo, const Json& nuevo) {
    if (!viejo.is_object()) return false;
    // Two identical messages also give true, because what is compared is all that remains without
    // the reactions.
    return _igualProfundo(sinClaves(viejo, {"reactions", "myReaction"}), sinClaves(nuevo, {"reactions", "myReaction"}));
}

// Attendance sits inside "event", so it is removed there and the rest is compared. If the title
// inside "event" changes together with the attendance, the result is false.
bool WorkspaceController::soloCambioLaAsistencia(const Json& viejo, const Json& nuevo) {
    if (!viejo.is_object() || !nuevo.is_object()) return false;
    if (viejo.value("type", Json()) != "event" || nuevo.value("type", Json()) != "event") return false;
    auto sinAsistencia = [](const Json& m) {
        Json copia = m;
        const Json* ev = campo(m, "event");
        if (ev && ev->is_object()) copia["event"] = sinClaves(*ev, {"attendance"});
        return copia;
    };
    return _igualProfundo(sinAsistencia(viejo), sinAsistencia(nuevo));
}

// Works on a chat that must already be in the list. A message that is not loaded is neither
// inserted nor stored, but the preview, the pin and the starred list still follow the change.
void WorkspaceController::_mensajeActualizado(const QString& chatId, const Json& payload) {
    Json* chat = _chatPorId(chatId);
    CronologiaDelChat& lista = *_mensajesParaCambiar(chatId);
    Json m = payload;
    sinClavesLocales(m);
    _sinReaccionesDeBloqueados(m, *chat);
    const Json* idV = campo(m, "id");
    std::optional<size_t> i;
    if (idV && idV->is_string()) i = lista.posicionDe(idV->get_ref<const std::string&>());

    // Both run before the timeline is changed, while ultimo() still gives the old last message.
    // Separate variables keep the second call from being skipped when the first is true, and the
    // pin and star calls below do the same.
    const bool edicion = aplicarEdicionAVistaPrevia(*chat, m, lista.ultimo());
    const bool borrado = aplicarBorradoAVistaPrevia(*chat, m, lista.ultimo());
    const bool previewChanged = edicion || borrado;

    bool pinOrStar = false;
    if (esVerdadero(m, "deleted") && idV && idV->is_string()) {
        const QString id = QString::fromStdString(idV->get<std::string>());
        // The selection belongs to the active chat, so a deletion elsewhere leaves it alone.
        if (chatId == activeChatId_) seleccion.quitar(id);
        const bool desfijado = _desfijarSiEsElFijado(chatId, id);
        const bool sacado = _sacarDeDestacados(id);
        pinOrStar = desfijado || sacado;
    }
    bool soloDetalle = false;
    if (i && !previewChanged && !pinOrStar) {
        // Compared before reemplazarEn, because viejo refers to the very entry that is about to be
        // overwritten.
        const Json& viejo = lista.en(*i);
        soloDetalle = soloCambioLaAsistencia(viejo, m) || soloCambiaronLasReacciones(viejo, m);
    }
    if (i) {
        lista.reemplazarEn(*i, m);
        escrituras_.guardarMensaje(chatId, m);
    }
    if (soloDetalle) _avisarMensajeDe(chatId);
}

// ---- Chat updates ----

void WorkspaceController::_chatActualizado(const QString& chatId, const Json& payload) {
    Json* chat = _chatPorId(chatId);
    if (!chat) {
        // A chat not yet in the list is added whole if the payload has an id, and the list is
        // sorted; without one the update is ignored.
        const Json* id = campo(payload, "id");
        if (id && !id->is_null()) {
            Json nuevo = payload;
            sinClavesLocalesDeChat(nuevo);
            _chats.agregar(std::move(nuevo));
            _sortChats();
        }
        return;
    }
    if (const Json* v = campo(payload, "lastMessage"); v && !v->is_null()) (*chat)["lastMessage"] = *v;
    // The chat on screen stays at 0 even if the payload says 3.
    if (const Json* v = campo(payload, "unreadCount"); v && !v->is_null())
        (*chat)["unreadCount"] = _isViewingChat(chatId) ? Json(0) : *v;
    // Unlike the fields above, these accept null: a null "avatarUrl" overwrites the picture, while
    // an absent key changes nothing.
    for (const char* clave : {"name", "avatarUrl", "members", "ownerId", "adminsOnlyManage"})
        if (const Json* v = campo(payload, clave)) (*chat)[clave] = *v;
    const Json* nuevoTs = campo(payload, "lastMessageAtMs");
    // Compared before the new time is written below; afterwards both sides would be equal. From
    // 1000 to 2000 gives true, from 1000 to 1000 false.
    const bool orderChanged =
        nuevoTs && nuevoTs->is_number() && enteroDeNumero(nuevoTs) != enteroDeNumero(campo(*chat, "lastMessageAtMs"));
    const bool actividadEscrita = nuevoTs && !nuevoTs->is_null();
    if (actividadEscrita) (*chat)["lastMessageAtMs"] = *nuevoTs;
    if (const Json* v = campo(payload, "lastMessageTime"); v && !v->is_null()) (*chat)["lastMessageTime"] = *v;
    // The status belongs to the last message, so when an id arrives without a status the old one
    // is erased and not carried over to another message.
    if (campo(payload, "lastMessageId")) {
        (*chat)["lastMessageId"] = payload["lastMessageId"];
        if (const Json* v = campo(payload, "lastMessageIsMine")) (*chat)["lastMessageIsMine"] = *v;
        const Json* st = campo(payload, "lastMessageStatus");
        if (st && !st->is_null())
            (*chat)["lastMessageStatus"] = *st;
        else
            chat->erase("lastMessageStatus");
    }
    // Worked out before "recargaAt" is copied in, while the chat still has its previous mark to
    // set against the payload.
    const auto recarga = _recargaNueva(*chat, payload);
    if (const Json* v = campo(payload, "recargaAt"); v && !v->is_null()) {
        (*chat)["recargaAt"] = *v;
        if (const Json* d = campo(payload, "recargaDesde")) (*chat)["recargaDesde"] = *d;
    }
    // Any activity written (a number or not) moves the chat to its place, so that the list
    // stays in order for the next move.
    if (actividadEscrita) ponerEnSuLugar(chatId);
    // The reload moves the stored sync point back before the chat is stored with its new
    // reload mark (the store runs its writes in order).
    if (recarga) auto t = _recargarRetenidos(recarga->first, recarga->second);
    if (recarga || orderChanged) _persistChat(chatId);
}

// ---- Tasks, archive, receipts, boards ----

void WorkspaceController::_tareaActualizada(const QString& chatId, const Json& payload) {
    Json t = payload;
    // A task as another member or the server wrote it: no local file of ours to read.
    sinClavesLocalesDeTarea(t);
    const Json* tid = campo(t, "id");
    // A task the chat holds changes in place, and the chat says it was only that task.
    std::optional<std::size_t> donde;
    const Json* visto = std::as_const(*this)._chatPorId(chatId);
    const Json* lista = visto && tid ? campo(*visto, "milestones") : nullptr;
    // Ends at the first task with the same id; a chat without a task array leaves donde empty.
    for (std::size_t i = 0; lista && lista->is_array() && i < lista->size() && !donde; ++i)
        if (const Json* id = campo((*lista)[i], "id"); id && *id == *tid) donde = i;
    if (donde) {
        const QString nombre = tid->is_string() ? QString::fromStdString(tid->get<std::string>()) : QString();
        // With a text id the change is tied to that one task; an id that is empty or not text
        // falls back to the whole chat.
        Json* chat = nombre.isEmpty() ? _chatPorId(chatId) : _chatParaTareas(chatId, {nombre});
        (*chat)["milestones"][*donde] = t;
    } else {
        Json* chat = _chatPorId(chatId);
        Json& tareas = (*chat)["milestones"];
        if (!tareas.is_array()) tareas = Json::array();
        // A task the chat did not have goes to the front. The lines above first turn a missing or
        // malformed list into an empty array.
        tareas.insert(tareas.begin(), t);
    }

    const Json* msgId = campo(t, "messageId");
    // A task with no text "messageId" has no message to keep in step, so the work ends here.
    if (!msgId || !msgId->is_string()) return;
    CronologiaDelChat& mensajes = *_mensajesParaCambiar(chatId);
    const auto i = mensajes.posicionDe(msgId->get_ref<const std::string&>());
    if (!i) return;
    Json copia = mensajes.en(*i);
    copia["isMilestone"] = true;
    copia["milestoneClosed"] = esVerdadero(t, "closed");
    const Json* columna = campo(t, "columna");
    // The message carries a small extract of the task, not all of it. Without a column object, any
    // earlier "milestoneEstado" stays in the copy.
    if (columna && columna->is_object()) {
        Json estado = {{"id", t.value("id", Json())},
                       {"workflowState", t.value("workflowState", Json())},
                       {"columna",
                        {{"id", columna->value("id", Json())},
                         {"nombre", columna->value("nombre", Json())},
                         {"base", esVerdadero(*columna, "base")}}},
                       {"closed", esVerdadero(t, "closed")}};
        if (const Json* r = campo(t, "resolution"); r && !r->is_null()) estado["resolution"] = *r;
        copia["milestoneEstado"] = std::move(estado);
    }
    mensajes.reemplazarEn(*i, copia);
    escrituras_.guardarMensaje(chatId, copia);
}

void WorkspaceController::_aplicarArchivoOMarcaRemota(const std::string& type, const QString& chatId,
                                                      const Json& payload) {
    Json* chat = _chatPorId(chatId);
    // A null or absent "archivedAt" takes the chat out of the archive; a number archives it and
    // also drops its pin. Other types are handled as the unread mark.
    if (type == "chat.archived") {
        const Json* v = campo(payload, "archivedAt");
        if (!v || v->is_null()) {
            chat->erase("archivedAt");
        } else if (v->is_number()) {
            (*chat)["archivedAt"] = *enteroDeNumero(v);
            chat->erase("pinnedAt");
        }
    } else {
        // A chat on screen is not marked unread: the mark is erased there, just as when the
        // payload says false.
        if (esVerdadero(payload, "markedUnread") && !_isViewingChat(chatId))
            (*chat)["markedUnread"] = true;
        else
            chat->erase("markedUnread");
    }
}

void WorkspaceController::_applyReceipt(const QString& chatId, const Json& payload, int rango) {
    if (!payload.is_object()) return;
    const Json* ids = campo(payload, "messageIds");
    if (!ids || !ids->is_array() || ids->empty()) return;
    // Looked up read-only: a receipt that changes nothing leaves the chat unmarked, and one
    // that raises only messages' statuses names those messages, not the chat map.
    const Json* chat = std::as_const(*this)._chatPorId(chatId);
    if (!chat) return;
    std::set<std::string> conjunto;
    // Ids become text and duplicates merge: "7" and the number 7 give a single "7".
    for (const auto& id : *ids) conjunto.insert(id.is_string() ? id.get<std::string>() : id.dump());
    const char* nuevo = rango == 3 ? "read" : "delivered";
    bool cambio = false;
    // The named ids are looked up, not every loaded message.
    CronologiaDelChat& mensajes = *_mensajesParaCambiar(chatId);
    for (const std::string& id : conjunto)
        for (const size_t i : mensajes.posicionesDe(id)) {
            // A status only goes up: a delivered receipt (2) changes a pending message (0) but
            // skips one already read (3) or failed (255).
            if (rangoDeEstado(mensajes.en(i)) >= rango) continue;
            mensajes.cambiarEn(i, [nuevo](Json& m) { m["status"] = nuevo; });
            cambio = true;
            escrituras_.guardarMensaje(chatId, mensajes.en(i));
        }
    const Json* ultimo = campo(*chat, "lastMessageId");
    if (esVerdadero(*chat, "lastMessageIsMine") && ultimo && ultimo->is_string() &&
        conjunto.count(ultimo->get<std::string>())) {
        const Json* st = campo(*chat, "lastMessageStatus");
        // The status is wrapped in a small message so that the same ranking applies; a missing one
        // counts as 1, and either receipt raises it.
        const int actual = rangoDeEstado(Json{{"status", st ? *st : Json()}});
        if (actual < rango) {
            (*_chatPorId(chatId))["lastMessageStatus"] = nuevo;
            cambio = true;
        }
    }
    // A repeated receipt changes nothing, so it leads to no write and no notice.
    if (cambio) {
        _persistChat(chatId);
        avisoDeAcuses.avisar(chatId);
    }
}

// Passes the receipt on as it came, with order and duplicates kept and whether or not a status
// changed. An empty chat id sends nothing, while a missing id list still sends an empty one.
void WorkspaceController::_avisarAcuse(const QString& chatId, const Json& payload) {
    if (chatId.isEmpty()) return;
    QStringList messageIds;
    const Json* ids = campo(payload, "messageIds");
    if (ids && ids->is_array())
        for (const auto& id : *ids)
            messageIds.push_back(QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump()));
    Q_EMIT ultimoAcuse(chatId, messageIds);
}

void WorkspaceController::_aplicarTableroAlChat(Json& chat, const Json& estados) {
    try {
        // The board is read completely before the chat is written to, so one that cannot be read
        // leaves the chat as it was and only adds a log line.
        TableroPorEstado::fromJson(estados).escribirEnChat(chat);
    } catch (const std::exception& e) {
        logLine("ws", QStringLiteral("tablero ilegible: %1").arg(QString::fromUtf8(e.what())));
    }
}

}  // namespace tolvan
