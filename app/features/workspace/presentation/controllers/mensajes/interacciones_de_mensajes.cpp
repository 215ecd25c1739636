/*
 * Answers to events, poll votes and reactions are drawn on the loaded message at once and then
 * sent to the server. Each keeps both the state before and the state it wrote. On a refusal the
 * present state is compared with the written one: if they are equal the old state returns whole,
 * otherwise only the user's own part is turned back over what has arrived since. Changing or
 * cancelling an event is different, as it writes nothing until the server has answered. Coroutines
 * hold a weak pointer to vida_ and test it after the wait, before they use members. The message
 * selection is kept in seleccion_ and read together with the active chat's messages.
 */
#include "features/workspace/presentation/controllers/mensajes/interacciones_de_mensajes.h"

#include "core/clock.h"
#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "features/workspace/domain/models/asistencia_de_evento.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/reacciones_de_mensaje.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace tolvan {

namespace {

bool sinEnviar(const Json& mensaje) {
    // A message without a status counts as sent, because an empty optional never equals a text.
    const auto estado = textoDe(mensaje, "status");
    return estado == QStringLiteral("pending") || estado == QStringLiteral("failed");
}

// The message's event, when its "event" is a map that reads as one.
std::optional<Evento> eventoDe(const Json& mensaje) {
    const Json* evento = campo(mensaje, "event");
    if (!evento || !evento->is_object()) return std::nullopt;
    // A map that fromMap refuses with an exception is treated like a message without an event, so
    // callers have a single case to handle.
    try {
        return Evento::fromMap(*evento);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The message's poll, when its "poll" is a map that reads as one.
std::optional<Encuesta> encuestaDe(const Json& mensaje) {
    const Json* encuesta = campo(mensaje, "poll");
    if (!encuesta || !encuesta->is_object()) return std::nullopt;
    try {
        return Encuesta::fromMap(*encuesta);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// `base` (a map, or nothing) with the keys of `nuevo` written over it: keys the typed view
// does not know stay.
Json sobre(const Json* base, const Json& nuevo) {
    // The merge is one level deep: {a:1, b:2} with {b:3} over it gives {a:1, b:3}, while a nested
    // map is replaced whole. A key that is missing from nuevo is not removed.
    Json r = base && base->is_object() ? *base : Json::object();
    for (auto it = nuevo.begin(); it != nuevo.end(); ++it) r[it.key()] = it.value();
    return r;
}

// The message's event map with `asistencia` as its attendance.
Json eventoConAsistencia(const Json& mensaje, const AsistenciaDeEvento& asistencia) {
    const Json* evento = campo(mensaje, "event");
    Json r = evento && evento->is_object() ? *evento : Json::object();
    // The attendance is replaced whole and the other keys of the event stay as they were.
    r["attendance"] = asistencia.toMap();
    return r;
}

// The result points into mensaje, so it holds only while that message lives and its event is not
// rewritten.
const Json* asistenciaEn(const Json& mensaje) {
    const Json* evento = campo(mensaje, "event");
    return evento && evento->is_object() ? campo(*evento, "attendance") : nullptr;
}

// It takes a whole message or a map made by parteDeReacciones, since both carry the key at the top
// level.
std::optional<QString> miReaccionDe(const Json& parte) { return textoDe(parte, "myReaction"); }

// The reaction keys of a message ("reactions", "myReaction"), as far as it has them.
Json parteDeReacciones(const Json& mensaje) {
    // A missing key is left out rather than written as null: comparing two parts and restoring one
    // both depend on that difference.
    Json parte = Json::object();
    for (const char* clave : {"reactions", "myReaction"})
        if (const Json* valor = campo(mensaje, clave)) parte[clave] = *valor;
    return parte;
}

void ponerParteDeReacciones(Json& mensaje, const Json& parte) {
    // Both keys go first, so that one the message did not have before disappears again: with an
    // empty part neither is left.
    mensaje.erase("reactions");
    mensaje.erase("myReaction");
    for (auto it = parte.begin(); it != parte.end(); ++it) mensaje[it.key()] = it.value();
}

// A copy of the reaction maps (only the entries that are maps), or an empty list.
Json listaDeReacciones(const Json& mensaje) {
    Json lista = Json::array();
    const Json* reacciones = campo(mensaje, "reactions");
    if (reacciones && reacciones->is_array())
        for (const Json& r : *reacciones)
            if (r.is_object()) lista.push_back(r);
    return lista;
}

void ponerReacciones(Json& mensaje, Json lista, const std::optional<QString>& mia) {
    // No reaction of one's own is written as null, while an empty list of reactions removes its
    // key. deshacerReaccion compares this exact shape, so a change here alters what counts as
    // untouched.
    mensaje["myReaction"] = mia ? Json(mia->toStdString()) : Json();
    if (lista.empty())
        mensaje.erase("reactions");
    else
        mensaje["reactions"] = std::move(lista);
}

// The text of a refusal: the one for a 404, the server's message, or the fallback.
QString textoDeRechazo(const std::exception_ptr& error, const QString& si404, const QString& siNo) {
    try {
        // error must hold an exception, which is so because callers arrive after a catch. A
        // failure that is not an ApiException, such as one thrown while reading the answer, gets
        // the fallback text.
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.statusCode == 404 ? si404 : e.message;
    } catch (...) {
        return siNo;
    }
}

}  // namespace

// The three references are kept, so the context, the host and the selection must outlive this
// object.
InteraccionesDeMensajes::InteraccionesDeMensajes(ContextoDeLaSesion& contexto, Anfitrion& anfitrion,
                                                 SeleccionDeMensajes& seleccion)
    : contexto_(contexto), anfitrion_(anfitrion), seleccion_(seleccion) {}

InteraccionesDeMensajes::~InteraccionesDeMensajes() = default;

// Answers and votes need some id to be entered under, even while the user's own is unknown.
QString InteraccionesDeMensajes::miIdOYo() const { return anfitrion_.miId().value_or(QStringLiteral("yo")); }

AsistenciaDeEvento InteraccionesDeMensajes::asistenciaCon(const AsistenciaDeEvento& asistencia,
                                                          std::optional<RespuestaDeAsistencia> respuesta) const {
    // An empty respuesta means no answer, so the same call serves to answer, to withdraw and,
    // given the earlier answer, to undo.
    return asistencia.conMiRespuesta(respuesta, anfitrion_.miAvatar(), miIdOYo(), anfitrion_.miNombre(),
                                     anfitrion_.reloj());
}

Encuesta InteraccionesDeMensajes::encuestaCon(const Encuesta& encuesta, const QStringList& seleccion) const {
    // seleccion is the user's complete choice and not one more option, which is why an undo only
    // has to pass the earlier list.
    return encuesta.conMiSeleccion(seleccion, anfitrion_.miAvatar(), miIdOYo(), anfitrion_.miNombre(),
                                   anfitrion_.reloj());
}

// ---- Event answers ----

QCoro::Task<std::optional<QString>> InteraccionesDeMensajes::responderEvento(
    QString messageId, std::optional<RespuestaDeAsistencia> respuesta) {
    // Noted before the wait: the user may open another chat meanwhile, and the result belongs to
    // this one.
    const QString chatId = contexto_.chatActivoId();
    const std::optional<Json> mensaje = anfitrion_.mensaje(chatId, messageId);
    if (!mensaje) co_return QStringLiteral("No se encontró el evento");
    const std::optional<Evento> evento = eventoDe(*mensaje);
    if (!evento || !evento->attendance) co_return QStringLiteral("Este evento no acepta respuestas");
    if (evento->cancelled) co_return QStringLiteral("El evento se canceló");
    if (sinEnviar(*mensaje)) co_return QStringLiteral("El evento todavía no se envió");
    const std::optional<RespuestaDeAsistencia> previa = evento->attendance->mine;
    // Two optionals are compared, so withdrawing an answer that was never given also ends here,
    // with nothing drawn or sent.
    if (previa == respuesta) co_return std::nullopt;

    Json copia = *mensaje;
    copia["event"] = eventoConAsistencia(*mensaje, asistenciaCon(*evento->attendance, respuesta));
    // A copy of what was written, to tell after a refusal whether anyone has touched the
    // attendance since.
    const Json puesta = copia["event"]["attendance"];
    anfitrion_.reemplazarMensaje(chatId, messageId, copia, true);
    if (!contexto_.servidorParaCambios()) co_return std::nullopt;

    // Taken before the wait, because afterwards this object may no longer exist and vida_ could
    // not be read.
    std::weak_ptr<int> vivo = vida_;
    auto servidor = contexto_.servidorParaCambios();
    std::optional<QString> valor;
    // With no answer valor stays empty, and that is what is sent. The text is built from data and
    // size, so it does not rely on a closing null.
    if (respuesta)
        valor = QString::fromLatin1(respuesta->valor().data(), static_cast<qsizetype>(respuesta->valor().size()));
    std::exception_ptr error;
    try {
        auto pedido = servidor->responderEvento(chatId, messageId, valor);
        Json delServidor = co_await pedido;
        // Tested before anfitrion_ is used. Since tomarDelServidor is inside the try as well, an
        // exception from it is handled like a refusal.
        if (vivo.expired() || contexto_.descartado()) co_return std::nullopt;
        anfitrion_.tomarDelServidor(chatId, messageId, std::move(delServidor), true);
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    // Worked out before the life check because it uses nothing but local values; the caller gets
    // the text even if this object is gone.
    const QString texto = textoDeRechazo(error, QStringLiteral("Este servidor todavía no acepta respuestas a eventos"),
                                         QStringLiteral("No se pudo guardar tu respuesta"));
    if (vivo.expired() || contexto_.descartado()) co_return texto;
    logLine("evento", QStringLiteral("no se pudo responder: ") + textoDeError(error));

    // The message is read again, as the copy from before the wait would wipe out whatever arrived
    // in between. If it is no longer loaded there is nothing to undo.
    std::optional<Json> ahora = anfitrion_.mensaje(chatId, messageId);
    if (!ahora) co_return texto;
    const Json* asistenciaAhora = asistenciaEn(*ahora);
    const Json* asistenciaAntes = asistenciaEn(*mensaje);
    if (asistenciaAhora && *asistenciaAhora == puesta && asistenciaAntes) {
        // Nothing touched the attendance since: it gets back exactly what it had.
        (*ahora)["event"]["attendance"] = *asistenciaAntes;
    } else {
        // Something changed meanwhile, so only the user's answer goes back to previa: if another
        // person answered during the wait, that answer is in base and stays. When the present
        // event cannot be read, the one from before the wait is used instead.
        const std::optional<Evento> eventoAhora = eventoDe(*ahora);
        const AsistenciaDeEvento& base =
            eventoAhora && eventoAhora->attendance ? *eventoAhora->attendance : *evento->attendance;
        (*ahora)["event"] = eventoConAsistencia(eventoAhora ? *ahora : *mensaje, asistenciaCon(base, previa));
    }
    anfitrion_.reemplazarMensaje(chatId, messageId, *ahora, true);
    co_return texto;
}

QCoro::Task<std::optional<QString>> InteraccionesDeMensajes::cambiarEvento(QString messageId,
                                                                           std::optional<Evento> nuevo, bool cancelar) {
    const QString chatId = contexto_.chatActivoId();
    const std::optional<Json> mensaje = anfitrion_.mensaje(chatId, messageId);
    if (!mensaje || !esVerdadero(*mensaje, "isMe"))
        co_return QStringLiteral("Solo quien creó el evento puede cambiarlo");
    // Cancelling ignores nuevo, which may then be empty. In the other case this check is what
    // allows nuevo to be dereferenced below.
    if (!cancelar && (!nuevo || !nuevo->valido())) co_return QStringLiteral("El evento no es válido");
    // Nothing is drawn ahead here, so without a server there is no local change to keep and the
    // operation has to refuse.
    if (!contexto_.servidorParaCambios()) co_return QStringLiteral("Hace falta conexión con el servidor");

    std::weak_ptr<int> vivo = vida_;
    auto servidor = contexto_.servidorParaCambios();
    std::optional<Json> cuerpo;
    // When cancelling, the body stays empty and the flag alone tells the server what to do.
    if (!cancelar) cuerpo = nuevo->aPayload();
    std::exception_ptr error;
    try {
        auto pedido = servidor->cambiarEvento(chatId, messageId, cancelar, std::move(cuerpo));
        Json delServidor = co_await pedido;
        if (vivo.expired() || contexto_.descartado()) co_return std::nullopt;
        anfitrion_.tomarDelServidor(chatId, messageId, std::move(delServidor), false);
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    // Only the log depends on this object still being in use; the text is returned either way.
    if (!vivo.expired() && !contexto_.descartado())
        logLine("evento", QStringLiteral("no se pudo cambiar: ") + textoDeError(error));
    co_return textoDeRechazo(error, QStringLiteral("Este servidor todavía no permite cambiar eventos"),
                             QStringLiteral("No se pudo guardar el cambio"));
}

// ---- Poll votes ----

QCoro::Task<bool> InteraccionesDeMensajes::votarEncuesta(QString messageId, QString optionId) {
    // True means the server took the vote, or that it was kept locally for lack of a server. A
    // vote that cannot be cast, a refusal and an answer that comes after the session has ended all
    // give false.
    const QString chatId = contexto_.chatActivoId();
    const std::optional<Json> mensaje = anfitrion_.mensaje(chatId, messageId);
    if (!mensaje || sinEnviar(*mensaje)) co_return false;
    const std::optional<Encuesta> encuesta = encuestaDe(*mensaje);
    if (!encuesta || encuesta->cerrada(anfitrion_.reloj())) co_return false;

    const QStringList previas = encuesta->myVotes;
    // seleccionAlTocar turns the tap into the complete new choice, and that list is what is drawn
    // and sent, not the tapped option alone. previas keeps the old one for the undo.
    const QStringList nueva = encuesta->seleccionAlTocar(optionId);
    Json copia = *mensaje;
    // Written over the old map so that keys the poll type does not know are not lost.
    copia["poll"] = sobre(campo(*mensaje, "poll"), encuestaCon(*encuesta, nueva).toMap());
    const Json puesta = copia["poll"];
    anfitrion_.ponerMensaje(chatId, messageId, copia, false);
    if (!contexto_.servidorParaCambios()) co_return true;

    std::weak_ptr<int> vivo = vida_;
    auto servidor = contexto_.servidorParaCambios();
    std::exception_ptr error;
    try {
        auto pedido = servidor->votarEncuesta(chatId, messageId, nueva);
        Json delServidor = co_await pedido;
        if (vivo.expired() || contexto_.descartado()) co_return false;
        anfitrion_.tomarDelServidor(chatId, messageId, std::move(delServidor), false);
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    if (vivo.expired() || contexto_.descartado()) co_return false;
    logLine("encuesta", QStringLiteral("no se pudo votar: ") + textoDeError(error));

    std::optional<Json> ahora = anfitrion_.mensaje(chatId, messageId);
    if (!ahora) co_return false;
    // This points into *ahora, so it must be used before the poll there is replaced; the merge
    // below builds its result first and assigns it afterwards.
    const Json* encuestaAhora = campo(*ahora, "poll");
    if (encuestaAhora && *encuestaAhora == puesta) {
        // Nothing touched the poll since: it gets back exactly what it had.
        (*ahora)["poll"] = *campo(*mensaje, "poll");
    } else {
        // If the user went from A to B and someone else voted during the wait, the present poll is
        // the base: the user returns to A and the other vote stays. A poll that cannot be read
        // falls back to the one from before.
        const std::optional<Encuesta> leida = encuestaDe(*ahora);
        const Json* base = leida ? encuestaAhora : campo(*mensaje, "poll");
        (*ahora)["poll"] = sobre(base, encuestaCon(leida ? *leida : *encuesta, previas).toMap());
    }
    anfitrion_.reemplazarMensaje(chatId, messageId, *ahora, false);
    co_return false;
}

// ---- Reactions ----

bool InteraccionesDeMensajes::puedoReaccionarEn(const Json& chat) const {
    if (!chat.is_object() || chat.empty()) return false;
    const auto id = textoDe(chat, "id");
    // Without a usable id the chat is refused, groups included.
    if (!id || id->isEmpty()) return false;
    // Blocking counts only in chats between two people, so a group never gets to that test.
    if (esVerdadero(chat, "isGroup")) return true;
    return !anfitrion_.bloqueado(anfitrion_.personaDelChat(chat));
}

void InteraccionesDeMensajes::reactToMessage(const QString& messageId, const QString& emoji) {
    const QString chatId = contexto_.chatActivoId();
    // Starts as false, so a tap is refused unless the callback has seen the chat and allowed it.
    // The callback must have run by the time verChat returns, because puede is read straight
    // after.
    bool puede = false;
    if (!anfitrion_.verChat(chatId, [&](const Json& chat) { puede = puedoReaccionarEn(chat); }) || !puede) return;

    // Both stay empty when the message is not loaded: the reaction is still sent, but a refusal
    // then has nothing to undo.
    std::optional<Json> antes;
    std::optional<Json> puestas;
    if (std::optional<Json> mensaje = anfitrion_.mensaje(chatId, messageId)) {
        antes = parteDeReacciones(*mensaje);
        // Read before ponerReacciones rewrites the key, because the earlier reaction decides what
        // the tap means.
        const std::optional<QString> previa = miReaccionDe(*mensaje);
        Json lista =
            ReaccionesDeMensaje::conMiToque(listaDeReacciones(*mensaje), emoji, anfitrion_.miAvatar(),
                                            anfitrion_.miId(), anfitrion_.miNombre(), previa, anfitrion_.reloj());
        // Tapping the emoji already chosen takes it away, so myReaction becomes null; any other
        // emoji takes its place.
        ponerReacciones(*mensaje, std::move(lista), previa == emoji ? std::nullopt : std::optional<QString>(emoji));
        puestas = parteDeReacciones(*mensaje);
        anfitrion_.ponerMensaje(chatId, messageId, *mensaje, true);
    }
    if (!contexto_.servidorParaCambios()) return;
    // Not awaited: the tap shows at once and a refusal is handled when it comes.
    auto envio = mandarReaccion(chatId, messageId, emoji, std::move(antes), std::move(puestas));
}

// By value, since nobody awaits this: reactToMessage returns at the first suspension and its
// locals end there. A QCoro task starts at once and runs on after its task object is dropped.
QCoro::Task<void> InteraccionesDeMensajes::mandarReaccion(QString chatId, QString messageId, QString emoji,
                                                          std::optional<Json> antes, std::optional<Json> puestas) {
    std::weak_ptr<int> vivo = vida_;
    auto servidor = contexto_.servidorParaCambios();
    std::exception_ptr error;
    try {
        auto pedido = servidor->reactToMessage(chatId, messageId, emoji);
        co_await pedido;
        // On success the reactions stay as they were drawn, and the reply is not used.
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (vivo.expired() || contexto_.descartado()) co_return;
    logLine("chat", QStringLiteral("falló la reacción ") + emoji + QStringLiteral(": ") + textoDeError(error));
    if (antes && puestas) deshacerReaccion(chatId, messageId, *antes, *puestas);
}

void InteraccionesDeMensajes::deshacerReaccion(const QString& chatId, const QString& messageId, const Json& antes,
                                               const Json& puestas) {
    // Read again, because other people's reactions may have arrived during the wait and must
    // survive the undo.
    std::optional<Json> ahora = anfitrion_.mensaje(chatId, messageId);
    if (!ahora) return;
    if (parteDeReacciones(*ahora) == puestas) {
        // Nothing touched the reactions since: they get back exactly what they had.
        ponerParteDeReacciones(*ahora, antes);
        anfitrion_.ponerMensaje(chatId, messageId, *ahora, true);
        return;
    }
    // Suppose the user went from A to B. While the present reaction is still B the undo goes on;
    // if it is anything else it stays. Past the check below the present and the previous reaction
    // differ, so when there was no previous one the present one exists and can be dereferenced.
    const std::optional<QString> actual = miReaccionDe(*ahora);
    const std::optional<QString> previa = miReaccionDe(antes);
    // The user's own reaction changed again since (another tap, or a server copy that
    // already tells the truth): that one stands.
    if (actual != miReaccionDe(puestas) || actual == previa) return;
    // Tapping the previous reaction brings it back; tapping the current one takes it away.
    const QString tocar = previa ? *previa : *actual;
    // Passing the present reaction as the one held makes this tap a swap or a removal: with B
    // held, A brings A back, and B itself leaves none. The other people's entries come from the
    // present list.
    Json lista = ReaccionesDeMensaje::conMiToque(listaDeReacciones(*ahora), tocar, anfitrion_.miAvatar(),
                                                 anfitrion_.miId(), anfitrion_.miNombre(), actual, anfitrion_.reloj());
    ponerReacciones(*ahora, std::move(lista), previa);
    anfitrion_.ponerMensaje(chatId, messageId, *ahora, true);
}

// ---- Selection ----

JsonList InteraccionesDeMensajes::seleccionadosEnOrden() const {
    JsonList r;
    if (!seleccion_.activa()) return r;
    // Walking the chat's messages gives the order of the chat and not that of the taps. A selected
    // message that is no longer loaded is left out, so the list can be shorter than
    // selectedMessageCount().
    anfitrion_.verMensajes(contexto_.chatActivoId(), [&](const Json& m) {
        if (!m.is_object()) return;
        const QString id = textoDe(m, "id").value_or(QString());
        if (seleccion_.contiene(id)) r.push_back(m);
    });
    return r;
}

void InteraccionesDeMensajes::toggleMessageSelection(const QString& messageId) { seleccion_.alternar(messageId); }

void InteraccionesDeMensajes::clearMessageSelection() { seleccion_.limpiar(); }

int InteraccionesDeMensajes::selectedMessageCount() const { return seleccion_.cantidad(); }

}  // namespace tolvan
