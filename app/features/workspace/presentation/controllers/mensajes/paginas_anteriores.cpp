/*
 * Brings older messages of a chat into memory, one batch at a time, and repeats batches either
 * until something new appears or until a wanted message is loaded. A batch marks its chat as
 * loading, works out the page from the loaded messages and the store's contiguous start, reads the
 * disk, and asks the server only when the disk gives nothing new. The result is merged by the
 * owner, and its two flags tell the loop whether another batch is worthwhile. After each wait the
 * code checks that this object still exists before using its members, and fetches the loaded
 * messages again.
 */
#include "features/workspace/presentation/controllers/mensajes/paginas_anteriores.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/entero_de_numero.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>

namespace tolvan {

namespace {

// A positive creation time, or nothing.
std::optional<int64_t> tiempoDe(const Json& m) {
    // Zero and negative times count as no time, so they can never become a page bound.
    const auto t = enteroDeNumero(campo(m, "createdAtMs"));
    if (!t || *t <= 0) return std::nullopt;
    return t;
}

std::optional<int64_t> masViejoDe(const JsonList& mensajes) {
    std::optional<int64_t> r;
    for (const auto& m : mensajes)
        if (const auto t = tiempoDe(m); t && (!r || *t < *r)) r = t;
    return r;
}

}  // namespace

// ---- One step ----

QCoro::Task<bool> PaginasAnteriores::cargarAnteriores(QString chatId) {
    auto paso = _cargarAnteriores(std::move(chatId), kReintentos);
    co_return co_await paso;
}

// With three retries at most four batches run. A batch that found the chat busy, exhausted or
// without timed messages returns both flags false, which ends the loop.
QCoro::Task<bool> PaginasAnteriores::_cargarAnteriores(QString chatId, int intentos) {
    std::weak_ptr<int> vivo = vida_;
    // A loop rather than the call on itself: the same batches, without a chain of frames.
    for (;;) {
        auto tanda = _unaTandaAnterior(chatId);
        const Tanda r = co_await tanda;
        // The weak pointer is checked before the flags because the next line reads a member.
        if (vivo.expired()) co_return false;
        if (r.agrego || !r.avanzo || intentos <= 0 || contexto_.descartado()) co_return r.agrego;
        --intentos;
    }
}

QCoro::Task<bool> PaginasAnteriores::traerHastaMensaje(QString chatId, QString messageId) {
    if (anfitrion_.mensajeEnMemoria(chatId, messageId)) co_return true;
    std::weak_ptr<int> vivo = vida_;
    auto carga = anfitrion_.cargarMensajes(chatId);
    co_await carga;
    if (vivo.expired()) co_return false;
    for (int paso = 0; paso < kPasos; ++paso) {
        if (contexto_.descartado() || anfitrion_.mensajeEnMemoria(chatId, messageId)) break;
        auto pasoAnterior = _cargarAnteriores(chatId, kReintentos);
        const bool agrego = co_await pasoAnterior;
        if (vivo.expired()) co_return false;
        // A step without additions ends the search early: the history start, a failed request, or
        // another batch of this chat still running.
        if (!agrego) break;
    }
    co_return anfitrion_.mensajeEnMemoria(chatId, messageId);
}

// ---- One batch ----

QCoro::Task<PaginasAnteriores::Tanda> PaginasAnteriores::_unaTandaAnterior(QString chatId) {
    if (!anfitrion_.traePaginas() || cargando_.count(chatId) || sinMas_.count(chatId)) co_return Tanda{};
    const CronologiaDelChat* mensajes = anfitrion_.mensajesDe(chatId);
    // Here the page is only a test that some loaded message has a time. The real bound is computed
    // in traerTanda, once the store has told its contiguous start.
    if (!mensajes || !paginaPara(*mensajes, std::nullopt)) co_return Tanda{};

    // Marked before the first wait, so a second call for the same chat returns at once. While this
    // object lives, every later exit must erase the mark, or the chat would never load again.
    cargando_.insert(chatId);
    anfitrion_.avisarMensajesDe(chatId);
    std::weak_ptr<int> vivo = vida_;
    std::optional<Traido> traido;
    try {
        auto pasos = traerTanda(chatId);
        traido = co_await pasos;
    } catch (...) {
        if (vivo.expired()) co_return Tanda{};
        logLine("chat", QStringLiteral("no se pudieron traer mensajes anteriores de %1: %2")
                            .arg(chatId, textoDeError(std::current_exception())));
    }
    if (vivo.expired()) co_return Tanda{};
    if (contexto_.descartado()) {
        cargando_.erase(chatId);
        co_return Tanda{};
    }
    // After an exception `traido` is empty: both flags stay false, the chat is not marked as
    // exhausted, and a later call can try again.
    Tanda r;
    if (traido) {
        // A failed request never ends the history; a short page does.
        if (traido->corta) sinMas_.insert(chatId);
        if (!traido->tanda.empty()) r.agrego = anfitrion_.fusionar(chatId, std::move(traido->tanda), traido->delDisco);
        r.avanzo = traido->avanzo;
    }
    terminar(chatId);
    co_return r;
}

// Nothing means that the work was abandoned; an empty Traido means that there was nothing to ask
// for. Exceptions of the server request or of the awaited save pass to the caller, which logs
// them.
QCoro::Task<std::optional<PaginasAnteriores::Traido>> PaginasAnteriores::traerTanda(QString chatId) {
    std::weak_ptr<int> vivo = vida_;
    auto muerto = [&] { return vivo.expired() || contexto_.descartado(); };
    auto store = anfitrion_.almacen();

    std::optional<int64_t> inicio;
    try {
        auto consulta = store->inicioContiguo(chatId);
        inicio = co_await consulta;
    } catch (...) {
        // An unreadable start is treated as unknown: the disk is skipped and the server asked.
        inicio.reset();
    }
    if (muerto()) co_return std::nullopt;
    const CronologiaDelChat* mensajes = anfitrion_.mensajesDe(chatId);
    const auto pagina = mensajes ? paginaPara(*mensajes, inicio) : std::nullopt;
    if (!pagina) co_return Traido{};

    Traido r;
    if (inicio) {
        JsonList disco;
        try {
            auto lectura = store->loadMessagesBefore(chatId, pagina->cota, pagina->limite);
            disco = co_await lectura;
        } catch (...) {
            disco.clear();
        }
        if (muerto()) co_return std::nullopt;
        // Only the stretch the store knows to be complete; a message without a time is
        // older than any.
        std::erase_if(disco, [&](const Json& m) { return tiempoDe(m).value_or(0) <= *inicio; });
        mensajes = anfitrion_.mensajesDe(chatId);
        if (!mensajes) co_return Traido{};
        r.tanda = _sinLosQueYaEstan(*mensajes, std::move(disco));
        if (!r.tanda.empty()) {
            r.delDisco = true;
            co_return r;
        }
    }

    auto pedido = anfitrion_.paginaDelServidor(chatId, pagina->limite, pagina->cota);
    JsonList servida = co_await pedido;
    if (muerto()) co_return std::nullopt;
    // Measured on the raw page, before known messages are dropped and before the list is moved
    // away. With a limit of 53, 52 messages are short even if three were already loaded.
    r.corta = servida.size() < static_cast<size_t>(pagina->limite);
    mensajes = anfitrion_.mensajesDe(chatId);
    r.tanda = mensajes ? _sinLosQueYaEstan(*mensajes, servida) : JsonList{};

    std::optional<int64_t> nuevoInicio;
    // The start moves only if the page reaches past it, so that both stretches join. A short page
    // proves there is nothing older, hence 0; a full one reaches down to its oldest timed message.
    if (inicio && *inicio < pagina->cota) nuevoInicio = r.corta ? std::optional<int64_t>(0) : masViejoDe(servida);
    if (nuevoInicio) {
        auto guardado = anfitrion_.guardarTandaSincronizada(chatId, std::move(servida), *nuevoInicio);
        co_await guardado;
        if (muerto()) co_return std::nullopt;
        // Example: start 5000, and a full page of already loaded messages whose oldest is 4000.
        // Nothing is added, but the start falls to 4000 and the next batch asks from there.
        r.avanzo = r.tanda.empty() && *nuevoInicio < *inicio;
    } else if (!servida.empty()) {
        anfitrion_.guardarSinEsperar(chatId, std::move(servida));
    }
    co_return r;
}

void PaginasAnteriores::terminar(const QString& chatId) {
    // Erased before notifying, so that a listener asking cargandoAnteriores already gets false.
    cargando_.erase(chatId);
    anfitrion_.avisarMensajesDe(chatId);
}

std::optional<PaginasAnteriores::Pagina> PaginasAnteriores::paginaPara(const CronologiaDelChat& mensajes,
                                                                       std::optional<int64_t> inicio) {
    std::optional<int64_t> cursor;
    for (const auto& m : mensajes)
        if (const auto t = tiempoDe(m); t && (!cursor || *t < *cursor)) cursor = t;
    if (!cursor) return std::nullopt;
    // Loaded messages older than the contiguous start may have gaps between them, so the page
    // begins at the start, not below it.
    if (inicio && *inicio > *cursor) cursor = inicio;
    int mismos = 0;
    for (const auto& m : mensajes)
        if (enteroDeNumero(campo(m, "createdAtMs")) == cursor) ++mismos;
    // The loaded messages of that millisecond come again with the rest of it and are
    // dropped; more than a page of them gives the rest of the millisecond up.
    if (mismos <= kPagina) return Pagina{*cursor + 1, kPagina + mismos};
    return Pagina{*cursor, kPagina};
}

JsonList PaginasAnteriores::_sinLosQueYaEstan(const CronologiaDelChat& mensajes, JsonList tanda) {
    JsonList r;
    r.reserve(tanda.size());
    for (auto& m : tanda) {
        const Json* id = campo(m, "id");
        // A message without an id cannot be compared and is kept. An id that is not a string is
        // looked up by its JSON text, so the number 12 as "12".
        if (id && !id->is_null()) {
            const bool conocido = id->is_string() ? mensajes.buscar(id->get_ref<const std::string&>()) != nullptr
                                                  : mensajes.buscarPorClave(id->dump()) != nullptr;
            if (conocido) continue;
        }
        r.push_back(std::move(m));
    }
    return r;
}

}  // namespace tolvan
