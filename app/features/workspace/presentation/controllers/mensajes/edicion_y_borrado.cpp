/*
 * Applies edits and deletions to the loaded messages first, then asks the server, and afterwards
 * either settles the local store or puts the earlier message back. Each operation keeps a copy of
 * what it replaced and of what it put there, because the rollback compares both with what is
 * loaded by then. Every wait may outlive the controller, so the life token is tested before the
 * host or the context is used again. The bulk delete follows the same path with a few workers
 * sharing one queue.
 */
#include "features/workspace/presentation/controllers/mensajes/edicion_y_borrado.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

namespace tolvan {

namespace {

// An exception_ptr can only be inspected by rethrowing it. The copy goes into the caller's
// `guardada`, so the returned pointer stays valid after the catch block, for as long as that
// optional lives. A null pointer or any other exception type gives nullptr.
const ApiException* comoApi(const std::exception_ptr& error, std::optional<ApiException>& guardada) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        guardada = e;
        return &*guardada;
    } catch (...) {}
    return nullptr;
}

// The server's own text of an ApiException, when it has one.
std::optional<QString> textoDelServidor(const std::exception_ptr& error) {
    std::optional<ApiException> guardada;
    const ApiException* e = comoApi(error, guardada);
    if (!e || e->message.trimmed().isEmpty()) return std::nullopt;
    return e->message;
}

bool es404(const std::exception_ptr& error) {
    std::optional<ApiException> guardada;
    const ApiException* e = comoApi(error, guardada);
    // An error without a status never equals 404, so a lost connection is not taken for a missing
    // message.
    return e && e->statusCode == 404;
}

QString siNo(bool valor) { return valor ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// ---- Rights ----

bool EdicionYBorrado::puedoBorrarParaTodos(const Json& m, int64_t ahoraMs, int64_t ventanaDeBorradoMs) {
    // These fields decide before the clock does: a tombstone, someone else's message or one the
    // server has not confirmed is refused whatever its age.
    if (!m.is_object() || !esVerdadero(m, "isMe") || esVerdadero(m, "deleted")) return false;
    const auto status = textoDe(m, "status");
    if (status == QStringLiteral("failed") || status == QStringLiteral("pending")) return false;
    const Json* creado = campo(m, "createdAtMs");
    if (!creado || !creado->is_number()) return false;
    const auto t = enteroDeNumero(creado);
    // With a window of 60000 and a message created at 1000, it passes at 60999 (age 59999) and is
    // refused at 61000.
    return t && ahoraMs - *t < ventanaDeBorradoMs;
}

bool EdicionYBorrado::puedoEditar(const Json& m, int64_t ahoraMs, int64_t ventanaDeBorradoMs,
                                  int64_t ventanaDeEdicionMs) {
    if (textoDe(m, "type") != QStringLiteral("user") || !puedoBorrarParaTodos(m, ahoraMs, ventanaDeBorradoMs))
        return false;
    // The time can be dereferenced unchecked because puedoBorrarParaTodos has just proved it
    // readable. Both windows apply, so the shorter one decides.
    return ahoraMs - *enteroDeNumero(campo(m, "createdAtMs")) < ventanaDeEdicionMs;
}

bool EdicionYBorrado::puedoBorrarSeleccionParaTodos(const JsonList& seleccionados, int64_t ahoraMs,
                                                    int64_t ventanaDeBorradoMs) {
    bool alguno = false;
    for (const Json& m : seleccionados) {
        // Unsent messages neither allow nor prevent it: they are dropped locally. A selection made
        // only of them leaves `alguno` false.
        if (esNoEnviado(m)) continue;
        if (!puedoBorrarParaTodos(m, ahoraMs, ventanaDeBorradoMs)) return false;
        alguno = true;
    }
    return alguno;
}

QString EdicionYBorrado::motivoDeBorradoFallido(std::exception_ptr error) {
    std::optional<ApiException> guardada;
    const ApiException* e = comoApi(error, guardada);
    if (!e) return QStringLiteral("No se pudo eliminar el mensaje");
    // An ApiException without a status is reported as a lost connection; only one with a status is
    // judged by its code.
    if (!e->statusCode) return QStringLiteral("Sin conexión: el mensaje no se eliminó");
    if (*e->statusCode == 404) return QStringLiteral("Ese mensaje ya no existe");
    if (*e->statusCode == 403) {
        const QString texto = e->message.trimmed();
        return texto.isEmpty() ? QStringLiteral("No tenés permiso para eliminar ese mensaje") : texto;
    }
    return QStringLiteral("No se pudo eliminar el mensaje");
}

// Works on its own copy, so the caller keeps the original for a rollback. Keys not named here,
// such as the id and the creation time, stay, and the tombstone keeps its place and can still be
// found.
Json EdicionYBorrado::lapida(Json m) {
    m["deleted"] = true;
    m["text"] = "";
    m["type"] = "user";
    m["mediaUrl"] = nullptr;
    return m;
}

// ---- Editing ----

QCoro::Task<std::optional<QString>> EdicionYBorrado::editMessage(QString messageId, QString texto) {
    if (!contexto_.servidorParaCambios()) co_return std::nullopt;
    const QString chatId = contexto_.chatActivoId();
    if (chatId.isEmpty()) co_return std::nullopt;
    auto m = a_.mensaje(chatId, messageId);
    if (!m) co_return std::nullopt;
    // Copied before the change; the rollback needs the message exactly as it was.
    const Json original = *m;

    (*m)["text"] = texto.toStdString();
    (*m)["edited"] = true;
    a_.reemplazarMensaje(chatId, messageId, *m);
    // Must be read before aplicarEdicionAVistaPrevia, which may overwrite it.
    const std::optional<QString> previaAntes = a_.vistaPrevia(chatId);
    const bool previaCambiada = a_.aplicarEdicionAVistaPrevia(chatId, *m);
    contexto_.notificar();

    // The controller can be destroyed while the request is out. The token is tested first after
    // the wait, since reading contexto_ is only valid while it lives.
    const std::weak_ptr<int> vivo = contexto_.vida();
    std::exception_ptr error;
    try {
        auto pedido = contexto_.servidorParaCambios()->editMessage(chatId, messageId, texto);
        co_await std::move(pedido);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        // Accepted: the cache holds the new text from now on (a restart must not show the
        // old one). The loaded copy may carry what was heard since (reactions, a later edit
        // still on its way): the accepted text goes on it.
        if (vivo.expired() || contexto_.descartado()) co_return std::nullopt;
        Json aceptado = a_.mensaje(chatId, messageId).value_or(*m);
        // A deletion heard during the wait wins; storing the edit would bring the text back over
        // the tombstone.
        if (aceptado.value("deleted", false)) co_return std::nullopt;
        aceptado["text"] = texto.toStdString();
        aceptado["edited"] = true;
        a_.guardarEnElAlmacen(chatId, aceptado);
        co_return std::nullopt;
    }
    const QString respuesta = textoDelServidor(error).value_or(QStringLiteral("No se pudo editar el mensaje"));
    if (vivo.expired() || contexto_.descartado()) co_return respuesta;

    logLine("editar", QStringLiteral("falló (") + messageId + QStringLiteral("): ") + textoDeError(error));
    // The old preview returns only if this edit changed it and its text is still showing; a
    // preview set meanwhile by a newer message stays.
    if (previaCambiada && a_.vistaPrevia(chatId) == texto) a_.ponerVistaPrevia(chatId, previaAntes.value_or(QString()));
    // A reload brings only newer messages: the server's text of this one is the one it had.
    a_.devolver(chatId, original, *m);
    contexto_.notificar();
    // The reload is best effort: the old text is already back and announced, and the caller should
    // get the reason of the edit, not that of the reload.
    try {
        auto recarga = a_.recargar(chatId);
        co_await std::move(recarga);
    } catch (...) {}
    co_return respuesta;
}

// ---- Deleting one message ----

QCoro::Task<std::optional<QString>> EdicionYBorrado::deleteMessage(QString messageId, bool paraTodos) {
    const QString chatId = contexto_.chatActivoId();
    if (chatId.isEmpty()) co_return std::nullopt;
    const auto m = a_.mensaje(chatId, messageId);
    if (!m) co_return std::nullopt;
    // The server never had it, so this comes before the server check and works offline too.
    if (esNoEnviado(*m)) {
        a_.quitarNoEnviado(messageId);
        co_return std::nullopt;
    }
    if (!contexto_.servidorParaCambios()) co_return std::nullopt;

    a_.sacarDeDestacados(messageId);
    // Stays empty when the message is removed outright, which tells devolver to expect no loaded
    // entry with this id rather than a tombstone.
    std::optional<Json> puesto;
    if (paraTodos) {
        a_.desfijarSiEsElFijado(chatId, messageId);
        puesto = lapida(*m);
        a_.reemplazarMensaje(chatId, messageId, *puesto);
        a_.aplicarBorradoAVistaPrevia(chatId, *puesto);
    } else {
        // Memory only: the stored copy goes once the server accepts or answers 404, so a refused
        // deletion loses nothing.
        a_.quitarMensaje(chatId, messageId);
    }
    a_.deseleccionar(messageId);
    contexto_.notificar();

    const std::weak_ptr<int> vivo = contexto_.vida();
    std::exception_ptr error;
    try {
        auto pedido = contexto_.servidorParaCambios()->deleteMessage(chatId, messageId, paraTodos);
        co_await std::move(pedido);
    } catch (...) {
        error = std::current_exception();
    }
    const QString motivo = error ? motivoDeBorradoFallido(error) : QString();
    // The outcome is still returned to the caller, but nothing of the controller is touched.
    if (vivo.expired() || contexto_.descartado()) co_return error ? std::optional<QString>(motivo) : std::nullopt;
    if (!error) {
        a_.borrarDelAlmacen(chatId, messageId);
        co_return std::nullopt;
    }

    logLine("borrar", QStringLiteral("falló (") + messageId + QStringLiteral(", paraTodos=") + siNo(paraTodos) +
                          QStringLiteral("): ") + textoDeError(error));
    if (es404(error)) {
        // The server no longer has it: nothing of it stays here either.
        a_.borrarDelAlmacen(chatId, messageId);
        // Takes away the tombstone as well, if one was put. The reason is still returned, so the
        // user learns why the message vanished.
        a_.quitarMensaje(chatId, messageId);
        a_.avisarMensajesDe(chatId);
        co_return motivo;
    }
    // The server still has it as it was; a reload brings only newer messages.
    a_.devolver(chatId, *m, puesto);
    a_.avisarMensajesDe(chatId);
    try {
        auto recarga = a_.recargar(chatId);
        co_await std::move(recarga);
    } catch (...) {}
    co_return motivo;
}

// ---- Deleting the selection ----

struct EdicionYBorrado::Lote {
    // Shared by the workers and by eliminarVarios, which reads the results once all of them have
    // ended.
    std::deque<std::pair<QString, bool>> cola;  // (id, for everyone)
    // What each id was before its optimistic change, and what it became (nothing: removed).
    std::map<QString, std::pair<Json, std::optional<Json>>> antes;
    // Kept apart from `fallidos`: these are removed from the chat, while the failed ones are put
    // back and selected again.
    std::vector<QString> idos;  // the server no longer had them
    std::vector<QString> fallidos;
    // The reason of the first failure only; later ones just add to `fallidos`.
    std::optional<QString> motivo;
};

QCoro::Task<ResultadoDeBorrado> EdicionYBorrado::eliminarVarios(bool paraTodos) {
    // The copy has to be taken before limpiarSeleccion, which empties what it reads.
    const JsonList elegidos = a_.seleccionadosEnOrden();
    const QString chatId = contexto_.chatActivoId();
    a_.limpiarSeleccion();
    ResultadoDeBorrado resultado;
    resultado.seleccionados = static_cast<int>(elegidos.size());

    // One clock reading for the whole batch, so all messages are judged at the same moment.
    const int64_t ahora = contexto_.ahora();
    const int64_t ventana = a_.ventanaDeBorradoMs();
    auto lote = std::make_shared<Lote>();
    for (const Json& m : elegidos) {
        const QString id = textoDe(m, "id").value_or(QString());
        if (esNoEnviado(m))
            a_.quitarNoEnviado(id);
        else
            lote->cola.emplace_back(id, paraTodos && puedoBorrarParaTodos(m, ahora, ventana));
    }
    if (lote->cola.empty() || chatId.isEmpty()) co_return resultado;

    for (const auto& [id, todos] : lote->cola) {
        a_.sacarDeDestacados(id);
        const auto m = a_.mensaje(chatId, id);
        // No longer loaded: there is nothing to change or restore, but its id stays in the queue
        // and the server is still asked.
        if (!m) continue;
        if (!todos) {
            a_.quitarMensaje(chatId, id);
            lote->antes[id] = {*m, std::nullopt};
            continue;
        }
        a_.desfijarSiEsElFijado(chatId, id);
        const Json tumba = lapida(*m);
        a_.reemplazarMensaje(chatId, id, tumba);
        a_.aplicarBorradoAVistaPrevia(chatId, tumba);
        lote->antes[id] = {*m, tumba};
    }
    contexto_.notificar();
    if (!contexto_.servidorParaCambios()) co_return resultado;

    // The workers share the queue: each takes the next id when its request is answered, so
    // every id is asked once and never more than kBorradosALaVez at a time.
    const std::weak_ptr<int> vivo = contexto_.vida();
    const auto servidor = contexto_.servidorParaCambios();
    std::vector<QCoro::Task<void>> trabajadores;
    // Counted before the loop because a QCoro task starts running when it is called: each worker
    // takes its first id at once and shortens the queue. Six ids give four workers, two ids give
    // two.
    const size_t cuantos = std::min(kBorradosALaVez, lote->cola.size());
    for (size_t i = 0; i < cuantos; ++i) trabajadores.push_back(trabajar(lote, chatId, servidor, vivo));
    // The requests are already under way; this only waits until every worker has ended.
    for (auto& trabajador : trabajadores) co_await trabajador;

    // The batch belongs to this coroutine, not to the controller, so the result can be filled in
    // before the life test.
    resultado.fallidos = static_cast<int>(lote->fallidos.size());
    resultado.motivo = lote->motivo;
    if (vivo.expired() || contexto_.descartado()) co_return resultado;

    if (!lote->idos.empty()) {
        // The workers have already cleared the stored copies; only the loaded entries remain.
        for (const QString& id : lote->idos) a_.quitarMensaje(chatId, id);
        a_.avisarMensajesDe(chatId);
    }
    if (!lote->fallidos.empty()) {
        // An id without an entry in `antes` was not loaded when the batch began, so it has nothing
        // to put back.
        for (const QString& id : lote->fallidos)
            if (const auto it = lote->antes.find(id); it != lote->antes.end())
                a_.devolver(chatId, it->second.first, it->second.second);
        a_.avisarMensajesDe(chatId);
        try {
            auto recarga = a_.recargar(chatId);
            co_await std::move(recarga);
        } catch (...) {}
        // The reload was another wait, so the life test is repeated before the selection is
        // touched.
        if (vivo.expired() || contexto_.descartado()) co_return resultado;
        // The user can try them again.
        if (contexto_.chatActivoId() == chatId) a_.volverASeleccionar(chatId, lote->fallidos);
    }
    co_return resultado;
}

// The parameters are taken by value so that the coroutine's frame owns them across its waits, and
// `servidor` keeps the connection object alive even if the controller goes.
QCoro::Task<void> EdicionYBorrado::trabajar(std::shared_ptr<Lote> lote, QString chatId,
                                            std::shared_ptr<AccesoAlServidor> servidor, std::weak_ptr<int> vivo) {
    while (!lote->cola.empty()) {
        // Copied, since pop_front destroys the entry. Nothing suspends between the emptiness test
        // and the removal, so another worker cannot take the same id in between.
        const auto [id, todos] = lote->cola.front();
        lote->cola.pop_front();
        std::exception_ptr error;
        try {
            auto pedido = servidor->deleteMessage(chatId, id, todos);
            co_await std::move(pedido);
        } catch (...) {
            error = std::current_exception();
        }
        // Ends without asking for the ids still queued. A discarded controller that is still alive
        // does not stop here, so accepted deletions keep reaching the store.
        if (vivo.expired()) co_return;
        if (!error) {
            a_.borrarDelAlmacen(chatId, id);
            continue;
        }
        logLine("borrar", QStringLiteral("falló en lote (") + id + QStringLiteral(", paraTodos=") + siNo(todos) +
                              QStringLiteral("): ") + textoDeError(error));
        if (es404(error)) {
            lote->idos.push_back(id);
            // Only the store is updated here; the loaded entry is removed by eliminarVarios after
            // all workers end, with a single notice for the chat.
            a_.borrarDelAlmacen(chatId, id);
            continue;
        }
        lote->fallidos.push_back(id);
        if (!lote->motivo) lote->motivo = motivoDeBorradoFallido(error);
    }
}

// ---- Reporting ----

QCoro::Task<std::optional<QString>> EdicionYBorrado::denunciarMensaje(QString messageId, QString motivo,
                                                                      QString detalles) {
    // Changes nothing locally, so a failure has nothing to undo; and as no member is used after
    // the wait, no life token is needed.
    if (!contexto_.servidorParaCambios()) co_return QStringLiteral("Sin conexión con el servidor");
    try {
        auto pedido = contexto_.servidorParaCambios()->reportMessage(messageId, motivo, detalles);
        co_await std::move(pedido);
    } catch (...) {
        co_return textoDelServidor(std::current_exception()).value_or(QStringLiteral("No se pudo enviar la denuncia"));
    }
    co_return std::nullopt;
}

}  // namespace tolvan
