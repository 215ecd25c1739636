/*
 * Pins and stars change locally first and are sent to the server afterwards, and a refusal leads
 * to an undo. The four coroutines share one path: check the input, keep what was there before,
 * write through anfitrion_, notify, ask the server, then look at vida() and descartado() before
 * touching members again. Pins and messages are read and written as copies through anfitrion_,
 * while the starred list and the count of pin changes per chat live here. That count lets an
 * answer that comes late tell its own pin from a newer one. With no server access the local change
 * simply stays and the operation answers as a success.
 */
#include "features/workspace/presentation/controllers/mensajes/fijados_y_destacados.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <exception>

namespace tolvan {

namespace {

// The text of a field as the user would read it: a text as it is, nothing as empty, any
// other value in its JSON form.
QString comoTexto(const Json& map, const char* key) {
    const Json* v = campo(map, key);
    if (!v || v->is_null()) return {};
    // dump() would keep the quotation marks of a JSON string, so texts take this way; a number
    // such as 5 comes out of dump() as "5".
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

// An id that is not a text counts as no id, and sePuedeFijar then refuses the message. Whoever
// dereferences the result must have checked it, directly or through sePuedeFijar.
std::optional<QString> idDelMensaje(const Json& message) {
    const Json* id = campo(message, "id");
    if (!id || !id->is_string()) return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

// The server's message of a refusal, else the operation's own text.
QString textoDeFallo(const std::exception_ptr& error, const QString& propio) {
    try {
        // Rethrowing is how the stored exception gets its type back for the catch clauses. The
        // pointer must hold an exception; callers come here only after a catch has filled it.
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message;
    } catch (...) {
        return propio;
    }
}

}  // namespace

// Both references are kept for the object's whole life, so the context and the host must outlive
// it.
FijadosYDestacados::FijadosYDestacados(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
    : contexto_(contexto), anfitrion_(anfitrion) {}

FijadosYDestacados::~FijadosYDestacados() = default;

int FijadosYDestacados::cambiosDelFijado(const QString& chatId) const {
    // find rather than operator[]: the method is const, and a chat whose pin never changed counts
    // 0 without gaining an entry.
    const auto it = cambiosDeFijado_.find(chatId);
    return it == cambiosDeFijado_.end() ? 0 : it->second;
}

// The entry is a copy, because callers hold it across a wait in which the list may change and
// leave an iterator dangling. The position goes with it for devolverEntrada.
std::optional<std::pair<size_t, MensajeDestacado>> FijadosYDestacados::entradaDestacada(
    const QString& messageId) const {
    const auto it = std::find_if(destacados_.begin(), destacados_.end(),
                                 [&](const MensajeDestacado& d) { return d.messageId == messageId; });
    if (it == destacados_.end()) return std::nullopt;
    return std::make_pair(static_cast<size_t>(it - destacados_.begin()), *it);
}

void FijadosYDestacados::devolverEntrada(size_t posicion, MensajeDestacado entrada) {
    // The list may have shrunk since the position was noted: an entry taken from position 4 of a
    // list that now has 2 goes in at 2, the end. Without the limit the iterator would point past
    // the end.
    destacados_.insert(destacados_.begin() + static_cast<std::ptrdiff_t>(std::min(posicion, destacados_.size())),
                       std::move(entrada));
}

bool FijadosYDestacados::sacarDeLaLista(const QString& messageId) {
    const size_t antes = destacados_.size();
    // Every entry with that id goes, should there be more than one, and the size before and after
    // tells whether any did.
    std::erase_if(destacados_, [&](const MensajeDestacado& d) { return d.messageId == messageId; });
    return destacados_.size() != antes;
}

void FijadosYDestacados::ponerAlFrente(MensajeDestacado entrada) {
    // No search is made for an entry with the same id; a caller that may be adding one twice has
    // to take the old one out first.
    destacados_.insert(destacados_.begin(), std::move(entrada));
}

bool FijadosYDestacados::empezarCarga() {
    // The flag works as a lock: whoever gets true must reach terminarCarga on every path, failures
    // included, or later reads are turned away.
    if (cargandoDestacados_) return false;
    cargandoDestacados_ = true;
    return true;
}

void FijadosYDestacados::tomarDestacados(std::vector<MensajeDestacado> lista) {
    // The list is replaced, not merged, so an entry put in meanwhile survives only if the new list
    // brings it. The loading flag is left to terminarCarga.
    destacados_ = std::move(lista);
    destacadosListos_ = true;
}

bool FijadosYDestacados::sePuedeFijar(const Json& message) {
    if (!idDelMensaje(message)) return false;
    if (esVerdadero(message, "deleted")) return false;
    // A missing type or status, or one that is not a text, never equals these words and so does
    // not stop the pin.
    const Json* tipo = campo(message, "type");
    if (tipo && *tipo == "system") return false;
    const Json* estado = campo(message, "status");
    return !(estado && (*estado == "pending" || *estado == "failed"));
}

bool FijadosYDestacados::puedoFijarMensajes(const Json& chat, const std::optional<QString>& miUserId) {
    if (esVerdadero(chat, "isBroadcast")) return false;
    if (!esVerdadero(chat, "isGroup")) return true;
    // Without an id there is nobody to compare with the owner or the members.
    if (!miUserId) return true;
    const Json* soloAdmins = campo(chat, "adminsOnlyManage");
    // A missing or non-boolean value falls through to the owner and admin checks, so a group is
    // restricted unless it says otherwise.
    if (soloAdmins && soloAdmins->is_boolean() && !soloAdmins->get<bool>()) return true;
    const std::string yo = miUserId->toStdString();
    const Json* duenio = campo(chat, "ownerId");
    // get_ref throws on a value of another type, so the is_string test has to come first.
    if (duenio && duenio->is_string() && duenio->get_ref<const std::string&>() == yo) return true;
    const Json* miembros = campo(chat, "members");
    if (!miembros || !miembros->is_array()) return false;
    for (const auto& m : *miembros) {
        const Json* id = campo(m, "id");
        if (id && id->is_string() && id->get_ref<const std::string&>() == yo && esVerdadero(m, "isAdmin")) return true;
    }
    return false;
}

QString FijadosYDestacados::textoParaFijado(const Json& message) {
    const Json* tipo = campo(message, "type");
    const std::string t = tipo && tipo->is_string() ? tipo->get<std::string>() : std::string();
    // Stickers are settled before the text is read. For the rest a caption wins over the kind: an
    // image with " hola " gives "hola", and one with only blanks gives "Foto".
    if (t == "sticker") return QStringLiteral("Sticker");
    const QString texto = comoTexto(message, "text").trimmed();
    if (!texto.isEmpty()) return texto;
    if (t == "image") return QStringLiteral("Foto");
    if (t == "video") return QStringLiteral("Video");
    if (t == "audio") return QStringLiteral("Audio");
    if (t == "file") return QStringLiteral("Archivo");
    return QStringLiteral("Mensaje");
}

std::optional<MensajeFijado> FijadosYDestacados::mensajeFijadoDe(const QString& chatId) const {
    // The pin is read and checked against the clock on each call, so an expired one stops being
    // returned without anything removing it from the chat. A map that does not read as a pin
    // counts as none.
    const auto mapa = anfitrion_.fijadoDelChat(chatId);
    if (!mapa) return std::nullopt;
    std::optional<MensajeFijado> fijado;
    try {
        fijado = MensajeFijado::fromMap(*mapa);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!fijado || !fijado->vigente(contexto_.ahora())) return std::nullopt;
    return fijado;
}

// The arguments come by value because the coroutine still uses them after the wait, when the
// caller's own may be gone.
QCoro::Task<std::optional<QString>> FijadosYDestacados::fijarMensaje(QString chatId, Json message,
                                                                     PlazoDeFijado plazo) {
    if (!anfitrion_.tieneChat(chatId)) co_return QStringLiteral("El chat ya no está disponible");
    if (!sePuedeFijar(message)) co_return QStringLiteral("Ese mensaje no se puede fijar");
    const QString messageId = *idDelMensaje(message);
    // Taken before the write, since this is what a refusal restores; empty means the chat had no
    // pin and the undo removes the new one.
    const std::optional<Json> previo = anfitrion_.fijadoDelChat(chatId);

    const int64_t ahora = contexto_.ahora();
    // Start and end come from the same reading of the clock: with ahora at 1000 and a duration of
    // 500 the pin expires at 1500.
    Json optimista = {{"messageId", messageId.toStdString()},
                      {"text", textoParaFijado(message).toStdString()},
                      {"expiresAt", ahora + plazo.duracionMs()}};
    if (const Json* tipo = campo(message, "type")) optimista["type"] = *tipo;
    if (const Json* autor = campo(message, "sender")) optimista["sender"] = *autor;
    if (const auto yo = contexto_.miUserId()) optimista["pinnedBy"] = yo->toStdString();
    optimista["pinnedAt"] = ahora;
    anfitrion_.ponerFijado(chatId, &optimista);
    // Read after ponerFijado, which counts its own change: a count of 3 becomes 4 and 4 is noted.
    // Read earlier, the count would differ later even if nobody else had touched the pin.
    const int cambiosAlPoner = cambiosDelFijado(chatId);
    contexto_.notificar();

    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const std::weak_ptr<int> vivo = contexto_.vida();
    std::exception_ptr error;
    std::optional<Json> respuesta;
    try {
        auto pedido = servidor->fijarMensaje(chatId, messageId, plazo.valor());
        respuesta = co_await pedido;
    } catch (...) {
        error = std::current_exception();
    }
    // The weak pointer lives in the coroutine's frame and can be read even when this object is
    // gone; contexto_ cannot, so expired() has to be tested first.
    if (vivo.expired() || contexto_.descartado()) co_return std::nullopt;
    // What the server or a live event put in place of the optimistic pin meanwhile stays; a
    // reload of the chat list that came in meanwhile was asked before this answer.
    const bool sigueElOptimista = anfitrion_.fijadoDelChat(chatId) == std::optional<Json>(optimista) ||
                                  cambiosDelFijado(chatId) == cambiosAlPoner;
    // With 4 noted, a live event raises the count to 5 and its different pin stays. A list reload
    // does not count, so the count is still 4 and the answer or the undo is written over it.
    if (!error) {
        if (respuesta && respuesta->is_object() && sigueElOptimista) anfitrion_.ponerFijado(chatId, &*respuesta);
        contexto_.notificar();
        co_return std::nullopt;
    }
    logLine("chat", QStringLiteral("falló fijar el mensaje %1: %2").arg(messageId, textoDeError(error)));
    if (sigueElOptimista) anfitrion_.ponerFijado(chatId, previo ? &*previo : nullptr);
    contexto_.notificar();
    co_return textoDeFallo(error, QStringLiteral("No se pudo fijar el mensaje"));
}

QCoro::Task<std::optional<QString>> FijadosYDestacados::desfijarMensaje(QString chatId) {
    if (!anfitrion_.tieneChat(chatId)) co_return QStringLiteral("El chat ya no está disponible");
    // The raw map is used, not mensajeFijadoDe, so a pin that has expired or does not read
    // properly can be removed too.
    const std::optional<Json> previo = anfitrion_.fijadoDelChat(chatId);
    if (!previo) co_return std::nullopt;
    anfitrion_.ponerFijado(chatId, nullptr);
    contexto_.notificar();

    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const std::weak_ptr<int> vivo = contexto_.vida();
    std::exception_ptr error;
    try {
        auto pedido = servidor->desfijarMensaje(chatId);
        co_await pedido;
    } catch (...) {
        error = std::current_exception();
    }
    // Success needs nothing more, as the pin is already gone from the chat, so it leaves here as
    // well.
    if (vivo.expired() || contexto_.descartado() || !error) co_return std::nullopt;
    logLine("chat", QStringLiteral("falló desfijar el mensaje de %1: %2").arg(chatId, textoDeError(error)));
    // A pin that arrived meanwhile is newer than the one taken away.
    if (!anfitrion_.fijadoDelChat(chatId)) anfitrion_.ponerFijado(chatId, &*previo);
    contexto_.notificar();
    co_return textoDeFallo(error, QStringLiteral("No se pudo desfijar el mensaje"));
}

QCoro::Task<std::optional<QString>> FijadosYDestacados::alternarDestacado(QString chatId, Json message) {
    const auto messageId = idDelMensaje(message);
    if (!messageId) co_return QStringLiteral("Ese mensaje no se puede destacar");
    // This comes before sePuedeFijar so that a star can be taken off a message that could no
    // longer receive one, such as a deleted one.
    if (esVerdadero(message, "starred")) {
        auto quitar = quitarDestacado(chatId, *messageId);
        co_return co_await quitar;
    }
    if (!sePuedeFijar(message)) co_return QStringLiteral("Ese mensaje no se puede destacar");
    anfitrion_.ponerDestacado(chatId, *messageId, true, &message);
    contexto_.notificar();

    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const std::weak_ptr<int> vivo = contexto_.vida();
    std::exception_ptr error;
    std::optional<int64_t> cuando;
    try {
        auto pedido = servidor->destacarMensaje(chatId, *messageId);
        cuando = co_await pedido;
    } catch (...) {
        error = std::current_exception();
    }
    if (vivo.expired() || contexto_.descartado()) co_return std::nullopt;
    if (!error) {
        // The list may have changed during the wait, so the entry is found again by id. If the
        // server gives no time, the entry keeps the starredAt it had.
        if (cuando)
            for (auto& d : destacados_)
                if (d.messageId == *messageId) d.starredAt = *cuando;
        co_return std::nullopt;
    }
    logLine("destacados", QStringLiteral("falló destacar %1: %2").arg(*messageId, textoDeError(error)));
    anfitrion_.ponerDestacado(chatId, *messageId, false, nullptr);
    contexto_.notificar();
    co_return textoDeFallo(error, QStringLiteral("No se pudo destacar el mensaje"));
}

QCoro::Task<std::optional<QString>> FijadosYDestacados::quitarDestacado(QString chatId, QString messageId) {
    const auto entrada = entradaDestacada(messageId);
    // A message that is not loaded reads as an empty map, hence as not starred; its entry in the
    // list is then enough to go on.
    const Json enMemoria = anfitrion_.mensaje(chatId, messageId).value_or(Json::object());
    const bool estabaDestacado = esVerdadero(enMemoria, "starred");
    if (!entrada && !estabaDestacado) co_return std::nullopt;
    anfitrion_.ponerDestacado(chatId, messageId, false, nullptr);
    contexto_.notificar();

    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const std::weak_ptr<int> vivo = contexto_.vida();
    std::exception_ptr error;
    try {
        auto pedido = servidor->quitarDestacado(chatId, messageId);
        co_await pedido;
    } catch (...) {
        error = std::current_exception();
    }
    if (vivo.expired() || contexto_.descartado() || !error) co_return std::nullopt;
    logLine("destacados", QStringLiteral("falló quitar %1: %2").arg(messageId, textoDeError(error)));
    // A star that came back meanwhile (from another device) already holds its entry.
    if (entrada && !entradaDestacada(messageId)) devolverEntrada(entrada->first, entrada->second);
    // The message is read again so that changes made during the wait are kept, and it is touched
    // only if it is still loaded and without a star. Only the message is written here, as the list
    // got its entry back just above.
    if (estabaDestacado) {
        if (auto ahora = anfitrion_.mensaje(chatId, messageId); ahora && !esVerdadero(*ahora, "starred")) {
            (*ahora)["starred"] = true;
            anfitrion_.reemplazarMensaje(chatId, messageId, *ahora);
        }
    }
    contexto_.notificar();
    co_return textoDeFallo(error, QStringLiteral("No se pudo quitar el destacado"));
}

}  // namespace tolvan
