/*
 * Runs each link operation as one request through the server that contexto_ gives for changes, and
 * turns a missing server or a failed request into the method's own failure value. Methods that
 * touch contexto_ or anfitrion_ after the wait take vida first and check vivo; the others use only
 * their locals from there on and need no such check.
 */
#include "features/workspace/presentation/controllers/lista/enlaces_de_acceso.h"

#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {
const QString kSinConexionDelEnlace = QStringLiteral("Sin conexión");
}  // namespace

QString EnlacesDeAcceso::formaDeTexto(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to learn the type behind the pointer. A null pointer, or an
        // exception of another type, falls through to textoDeError.
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.toString();
    } catch (...) {}
    return textoDeError(error);
}

QCoro::Task<std::optional<Json>> EnlacesDeAcceso::crearPersonal(QString etiqueta, QString nombreDelChat) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    std::exception_ptr error;
    try {
        auto pedido = servidor->createSoloLink(etiqueta, nombreDelChat);
        Json enlace = co_await pedido;
        co_return enlace;
    } catch (...) {
        error = std::current_exception();
    }
    // The session may have ended during the wait; then the failure is dropped, since
    // ponerUltimoError and notificar would reach objects that may be gone.
    if (!vivo(vida)) co_return std::nullopt;
    anfitrion_.ponerUltimoError(textoDeFalloDelServidor(error, QStringLiteral("No se pudo crear el link")));
    contexto_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> EnlacesDeAcceso::misEnlaces() {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    try {
        auto pedido = servidor->misEnlaces();
        Json enlaces = co_await pedido;
        co_return enlaces;
    } catch (...) {
        logLine("enlaces", QStringLiteral("no pude traerlos: ") + textoDeError(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> EnlacesDeAcceso::crearDelChat(QString etiqueta) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    Json enlace;
    try {
        // The active chat is read when the request is built, so switching chats during the wait
        // does not redirect it.
        auto pedido = servidor->createChatLink(anfitrion_.idDelChatActivo(), etiqueta);
        enlace = co_await pedido;
    } catch (...) {
        co_return std::nullopt;
    }
    // Checked before the reload, which goes through anfitrion_. When the session has ended the
    // caller gets nothing, although the server did answer with a link.
    if (!vivo(vida)) co_return std::nullopt;
    // The reload is not waited for: the caller may see the old list for a moment.
    auto recarga = anfitrion_.recargarEnlaces();
    co_return enlace;
}

QCoro::Task<bool> EnlacesDeAcceso::revocarDelChat(QString linkId) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return false;
    const auto vida = contexto_.vida();
    try {
        auto pedido = servidor->revokeChatLink(anfitrion_.idDelChatActivo(), linkId);
        co_await pedido;
    } catch (...) {
        co_return false;
    }
    if (!vivo(vida)) co_return false;
    auto recarga = anfitrion_.recargarEnlaces();
    // Unlike crearDelChat, this waits for the reload, so true is given only after the list has
    // been asked for again and that has finished.
    co_await recarga;
    co_return true;
}

QCoro::Task<std::optional<QString>> EnlacesDeAcceso::revocar(QString linkId) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return kSinConexionDelEnlace;
    try {
        auto pedido = servidor->revocarEnlace(linkId);
        co_await pedido;
    } catch (...) {
        // formaDeTexto is static and the text is built from the exception alone, so this holds
        // even if the object went away during the wait.
        co_return formaDeTexto(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EnlacesDeAcceso::reasignar(QString linkId, QString chatId) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return kSinConexionDelEnlace;
    try {
        auto pedido = servidor->reasignarEnlace(linkId, chatId);
        co_await pedido;
    } catch (...) {
        co_return formaDeTexto(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EnlacesDeAcceso::cancelarAcceso(QString claimId) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return kSinConexionDelEnlace;
    try {
        auto pedido = servidor->cancelarAcceso(claimId);
        co_await pedido;
    } catch (...) {
        co_return formaDeTexto(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EnlacesDeAcceso::rotar(QString linkId) {
    auto servidor = contexto_.servidorParaCambios();
    // No server and a failed request look alike to the caller; only the second leaves a line in
    // the log.
    if (!servidor) co_return std::nullopt;
    try {
        auto pedido = servidor->rotarEnlace(linkId);
        const QString credencial = co_await pedido;
        co_return credencial;
    } catch (...) {
        logLine("enlaces", QStringLiteral("no pude re-acuñar: ") + textoDeError(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<JsonList> EnlacesDeAcceso::agentes() {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return JsonList{};
    try {
        auto pedido = servidor->fetchAgents();
        JsonList lista = co_await pedido;
        co_return lista;
    } catch (...) {
        // An empty list stands for no server, a failure, and a server with no agents alike.
        co_return JsonList{};
    }
}

}  // namespace tolvan
