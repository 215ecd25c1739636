/*
 * Resolves a message id to its raw map in the chat's timeline and does one thing with it: reads a
 * typed value, asks the controller a question, or hands the map to a controller operation. The
 * functions that take a chat id share one lookup, whose pointer is used at once and not kept. A
 * failed lookup ends in null, nothing, false or 0, or leaves the composer as it was.
 */
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QSet>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Null both when the chat has no timeline and when the timeline lacks the id, so callers test one
// pointer. It points into data the controller holds: use it before anything can change that chat.
const Json* mapaDe(const WorkspaceController& c, const QString& chatId, const QString& messageId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(chatId);
    return mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
}

// A task that finishes without waiting, for operations whose message is gone. Its nothing is also
// what success returns, so such a call shows no error.
QCoro::Task<std::optional<QString>> nada() { co_return std::nullopt; }

}  // namespace

std::shared_ptr<const Message> mensajeDelChat(const WorkspaceController& c, const QString& chatId,
                                              const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    if (!m) return nullptr;
    // Any standard exception from the full reader leads to the fallback reading instead of
    // reaching the caller, so a map that is found gives a message even when some field does not
    // read.
    try {
        return std::make_shared<const Message>(Message::fromMap(*m));
    } catch (const std::exception&) {
        return std::make_shared<const Message>(Message::respaldo(*m));
    }
}

std::optional<Encuesta> encuestaDelMensaje(const WorkspaceController& c, const QString& chatId,
                                           const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    const Json* poll = m ? campo(*m, "poll") : nullptr;
    // A null value or one of another type counts as no poll; the catch below covers an object
    // whose fields do not read.
    if (!poll || !poll->is_object()) return std::nullopt;
    try {
        return Encuesta::fromMap(*poll);
    } catch (const ErrorDeLectura&) {
        return std::nullopt;
    }
}

std::optional<Evento> eventoDelMensaje(const WorkspaceController& c, const QString& chatId, const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    return m ? Evento::deMensaje(*m) : std::nullopt;
}

std::optional<DatosDeEvento> datosDeEvento(const WorkspaceController& c, const QString& chatId,
                                           const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    if (!m) return std::nullopt;
    DatosDeEvento d;
    d.messageId = QString::fromStdString(m->value("id", std::string()));
    d.mio = m->value("isMe", false) == true;
    // Read as a raw value of any type: a missing or non-text status fails is_string() and leaves
    // enviado true.
    const auto status = m->value("status", Json());
    d.enviado = !(status.is_string() && (status == "pending" || status == "failed"));
    d.evento = Evento::deMensaje(*m);
    if (const auto mapa = m->find("event"); mapa != m->end() && mapa->is_object()) d.guardado = Evento::fromMap(*mapa);
    return d;
}

std::optional<ReaccionesDeMensaje> reaccionesDelMensaje(const WorkspaceController& c, const QString& chatId,
                                                        const QString& messageId) {
    const std::string idChat = chatId.toStdString();
    const Json* chat = nullptr;
    // The chat's own map is needed as well as the message, because its members give the names for
    // the reactions below; were an id repeated, the last chat with it would count.
    for (const Json& ch : c.chats())
        if (ch.value("id", Json()) == idChat) chat = &ch;
    const Json* m = chat ? mapaDe(c, chatId, messageId) : nullptr;
    if (!m) return std::nullopt;
    if (m->value("deleted", Json()) == Json(true)) return std::nullopt;
    // A copy, so taking out blocked people's reactions leaves the chat's map as it was.
    Json reacciones = m->value("reactions", Json::array());
    QSet<QString> bloqueados;
    for (const QString& b : c.bloqueados()) bloqueados.insert(b);
    // When sinLasDe answers with nothing, the list goes on as it was read.
    if (auto sin = ReaccionesDeMensaje::sinLasDe(reacciones, bloqueados)) reacciones = std::move(*sin);
    const Json mia = m->value("myReaction", Json());
    const std::optional<QString> miReaccion =
        mia.is_string() ? std::optional<QString>(QString::fromStdString(mia.get<std::string>())) : std::nullopt;
    auto r = ReaccionesDeMensaje::desde(reacciones, miReaccion, c.myUserId(),
                                        directorioDeMiembros(chat->value("members", Json::array())));
    // Tested after the filter, so a list that the filter emptied can also end as nothing.
    if (!r.isNotEmpty()) return std::nullopt;
    return r;
}

bool mensajeNoEnviado(const WorkspaceController& c, const QString& chatId, const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    return m && WorkspaceController::esNoEnviado(*m);
}

bool sePuedeBorrarParaTodos(const WorkspaceController& c, const QString& chatId, const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    return m && c.puedoBorrarParaTodos(*m);
}

bool mensajeYaEsTarea(const WorkspaceController& c, const QString& chatId, const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    return m && c.mensajeYaEsHito(*m);
}

std::optional<TareaDelMensaje> tareaDelMensaje(const WorkspaceController& c, const QString& messageId) {
    // Goes by the message id alone, without the timeline lookup the others use; a task with no id
    // or title still comes back, with empty texts.
    const std::optional<Json> tarea = c.milestoneDeMensaje(messageId);
    if (!tarea) return std::nullopt;
    return TareaDelMensaje{textoDe(*tarea, "id").value_or(QString()), textoDe(*tarea, "title").value_or(QString())};
}

void responderMensaje(WorkspaceController& c, const QString& chatId, const QString& messageId) {
    if (const Json* m = mapaDe(c, chatId, messageId)) c.startReply(*m);
}

// Not a coroutine: the lookup and the controller's call follow each other at once, and the caller
// gets the controller's own task, so the pointer is not kept across a wait here. The lookup has to
// come first because chatId is moved away in the call.
QCoro::Task<std::optional<QString>> fijarMensaje(WorkspaceController& c, QString chatId, QString messageId,
                                                 PlazoDeFijado plazo) {
    const Json* m = mapaDe(c, chatId, messageId);
    if (!m) return nada();
    return c.fijarMensaje(std::move(chatId), *m, plazo);
}

QCoro::Task<std::optional<QString>> alternarDestacado(WorkspaceController& c, QString chatId, QString messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    if (!m) return nada();
    return c.alternarDestacado(std::move(chatId), *m);
}

int reenviarMensajeA(WorkspaceController& c, const QString& destino, const QString& chatId, const QString& messageId) {
    const Json* m = mapaDe(c, chatId, messageId);
    return m ? c.forwardMessageTo(destino, *m) : 0;
}

}  // namespace tolvan
