/*
 * Calls the server's endpoints for delegated agent accesses: listing, creating, changing and
 * revoking them, choosing their chats, redeeming codes and answering connection requests. Each
 * method builds a JSON body where one is needed, sends it through client_, awaits the reply by way
 * of convertido and reads the typed result from the reply or from one key of it. Nothing is
 * cached, so a caller sees a change only in the value returned or by asking again.
 * conexionPorUrlDisponible stands apart: it bypasses convertido and turns failures into false.
 */
#include "features/workspace/data/agentes_repository.h"

#include "core/net/api_client.h"
#include "features/workspace/data/rest_call.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {

using rest::convertido;
using rest::segmento;

namespace {

const QString kAgentes = QStringLiteral("/api/me/agentes");

// Builds the path of one access, with the id passed through segmento and the tail appended as it
// is, so a tail needs its own leading slash. For an id that segmento leaves as abc, the tail
// "/link" gives /api/me/agentes/abc/link.
QString accesoPath(const QString& accesoId, const char* tail = "") {
    return kAgentes + u'/' + segmento(accesoId) + QLatin1String(tail);
}

// The object under `key` of an object answer; a missing, null or other value fails.
Json objetoDe(const Json& answer, std::string_view key) {
    const Json& body = rest::mapa(answer, "respuesta");
    const auto it = body.find(key);
    // Relies on fallaDeFormato not returning, since the iterator is dereferenced right after. The
    // same holds for the check in canjear.
    if (it == body.end() || !it->is_object()) fallaDeFormato(key, "un objeto");
    return *it;
}

// The objects of the list under `key`; absent or null is an empty list.
JsonList listaDe(const Json& answer, std::string_view key) {
    // More lenient than objetoDe about the key, but the answer itself must still pass rest::mapa.
    const Json& body = rest::mapa(answer, "respuesta");
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return {};
    return rest::listaDeMapas(*it, key);
}

// The nested braces make a JSON object with one pair. The code is sent exactly as given; trimming
// is left to cuerpoDeSolicitud.
Json cuerpoDeCodigo(const QString& codigo) { return Json{{"codigo", codigo.toStdString()}}; }

// A code shown by a connecting assistant's page, as the user typed it: trimmed, hyphens kept.
Json cuerpoDeSolicitud(const QString& codigo) { return cuerpoDeCodigo(codigo.trimmed()); }

}  // namespace

// Makes a new object on each call, over this repository's client.
HttpAgentesRepository WorkspaceRepository::agentes() const { return HttpAgentesRepository(client()); }

QCoro::Task<std::vector<AccesoDelegado>> HttpAgentesRepository::listar() {
    const Json answer = co_await convertido(client_->get(kAgentes));
    std::vector<AccesoDelegado> out;
    // Entries keep the server's order. If fromMap throws on one of them, the whole call fails and
    // no partial list is returned.
    for (const Json& acceso : listaDe(answer, "accesos")) out.push_back(AccesoDelegado::fromMap(acceso));
    co_return out;
}

QCoro::Task<CodigoDeAgente> HttpAgentesRepository::crear(QString etiqueta, bool escritura) {
    Json cuerpo{{"etiqueta", etiqueta.toStdString()}};
    // Without write permission "alcance" is left out altogether instead of being sent empty,
    // unlike in crearConLink.
    if (escritura) cuerpo["alcance"] = Json::array({"escritura"});
    const Json answer = co_await convertido(client_->post(kAgentes, std::move(cuerpo)));
    co_return CodigoDeAgente::fromMap(rest::mapa(answer, "respuesta"));
}

QCoro::Task<LinkDeAgente> HttpAgentesRepository::crearConLink(QString etiqueta, bool escritura) {
    Json cuerpo{{"etiqueta", etiqueta.toStdString()}};
    // "tablero" is always asked for here, and "escritura" is added to it. The same path as crear
    // is used, so "modo" is what tells the two requests apart.
    cuerpo["alcance"] = escritura ? Json::array({"tablero", "escritura"}) : Json::array({"tablero"});
    cuerpo["modo"] = "link";
    const Json answer = co_await convertido(client_->post(kAgentes, std::move(cuerpo)));
    co_return LinkDeAgente::fromMap(rest::mapa(answer, "respuesta"));
}

// Posts without a body and reads the link from the top level of the reply, not from under "acceso"
// as the calls that answer an access do.
QCoro::Task<LinkDeAgente> HttpAgentesRepository::rotarLink(QString accesoId) {
    const Json answer = co_await convertido(client_->post(accesoPath(accesoId, "/link")));
    co_return LinkDeAgente::fromMap(rest::mapa(answer, "respuesta"));
}

QCoro::Task<AccesoDelegado> HttpAgentesRepository::revocar(QString accesoId) {
    const Json answer = co_await convertido(client_->del(accesoPath(accesoId)));
    co_return AccesoDelegado::fromMap(objetoDe(answer, "acceso"));
}

QCoro::Task<AccesoDelegado> HttpAgentesRepository::cambiarPermiso(QString accesoId, bool escritura) {
    // The flag is sent in both cases, so false is an explicit withdrawal and not a missing field.
    Json cuerpo{{"escritura", escritura}};
    const Json answer = co_await convertido(client_->patch(accesoPath(accesoId), std::move(cuerpo)));
    co_return AccesoDelegado::fromMap(objetoDe(answer, "acceso"));
}

QCoro::Task<AccesoDelegado> HttpAgentesRepository::cambiarChats(QString accesoId, std::optional<bool> chatsTodos,
                                                                std::optional<bool> chatsDirectos) {
    // Starts as an object so that a call with neither option sends {} and not null. An option
    // without a value is omitted, while false is sent: chatsTodos false alone gives {"chatsTodos":
    // false}.
    Json cuerpo = Json::object();
    if (chatsTodos) cuerpo["chatsTodos"] = *chatsTodos;
    if (chatsDirectos) cuerpo["chatsDirectos"] = *chatsDirectos;
    const Json answer = co_await convertido(client_->patch(accesoPath(accesoId), std::move(cuerpo)));
    co_return AccesoDelegado::fromMap(objetoDe(answer, "acceso"));
}

QCoro::Task<std::vector<ChatElegible>> HttpAgentesRepository::chatsDelAgente(QString accesoId) {
    const Json answer = co_await convertido(client_->get(accesoPath(accesoId, "/chats")));
    std::vector<ChatElegible> out;
    for (const Json& chat : listaDe(answer, "chats")) out.push_back(ChatElegible::fromMap(chat));
    co_return out;
}

// Sends the whole list given, not a difference from the earlier one. The reply body is ignored, so
// only a failure reaches the caller.
QCoro::Task<void> HttpAgentesRepository::guardarChatsDelAgente(QString accesoId, QStringList chatIds) {
    Json cuerpo{{"chatIds", rest::textos(chatIds)}};
    co_await convertido(client_->put(accesoPath(accesoId, "/chats"), std::move(cuerpo)));
}

QCoro::Task<QString> HttpAgentesRepository::canjear(QString codigo) {
    // Uses the code untrimmed, unlike the three connection request calls below, so surrounding
    // spaces reach the server.
    Json cuerpo = cuerpoDeCodigo(codigo);
    const Json answer =
        co_await convertido(client_->post(QStringLiteral("/api/agente-delegado/canjear"), std::move(cuerpo)));
    const Json& body = rest::mapa(answer, "respuesta");
    const auto llave = body.find("llave");
    if (llave == body.end() || !llave->is_string()) fallaDeFormato("llave", "un texto");
    // Returns a copy of the text, since llave points into the reply, which ends with this
    // coroutine.
    co_return QString::fromStdString(llave->get<std::string>());
}

QCoro::Task<SolicitudDeConexion> HttpAgentesRepository::verSolicitud(QString codigo) {
    Json cuerpo = cuerpoDeSolicitud(codigo);
    // A POST although it only asks for the request's details, which keeps the code in the body and
    // out of the path.
    const Json answer = co_await convertido(client_->post(kAgentes + QStringLiteral("/solicitud"), std::move(cuerpo)));
    co_return SolicitudDeConexion::fromMap(objetoDe(answer, "solicitud"));
}

QCoro::Task<AccesoDelegado> HttpAgentesRepository::aprobarConexion(QString codigo, bool escritura) {
    Json cuerpo = cuerpoDeSolicitud(codigo);
    // Added to the same body as the code, so the approval and its write permission travel in one
    // request.
    cuerpo["escritura"] = escritura;
    const Json answer = co_await convertido(client_->post(kAgentes + QStringLiteral("/aprobar"), std::move(cuerpo)));
    co_return AccesoDelegado::fromMap(objetoDe(answer, "acceso"));
}

QCoro::Task<void> HttpAgentesRepository::rechazarConexion(QString codigo) {
    Json cuerpo = cuerpoDeSolicitud(codigo);
    co_await convertido(client_->post(kAgentes + QStringLiteral("/rechazar"), std::move(cuerpo)));
}

QCoro::Task<bool> HttpAgentesRepository::conexionPorUrlDisponible() {
    try {
        // The well-known path of OAuth authorization server metadata, at the root and not under
        // /api. Awaited inside the try, so a network error, an error status thrown by the client
        // or an unreadable reply all count as not available.
        const Json answer = co_await client_->get(QStringLiteral("/.well-known/oauth-authorization-server"));
        if (!answer.is_object()) co_return false;
        const auto endpoint = answer.find("authorization_endpoint");
        // Any value other than null is enough; neither its type nor its content is checked.
        co_return endpoint != answer.end() && !endpoint->is_null();
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace tolvan
