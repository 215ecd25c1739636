/*
 * Changes the active group on the user's behalf, in two ways. Settings and member edits go through
 * ponerClave() or cambiarMiembros(), which alter the held chat at once and answer an undo;
 * confirmar() then waits for the server and runs that undo on failure. Photo, leaving and deleting
 * touch the held chat only after the request succeeds. Each operation that can outlast the session
 * takes contexto_.vida() before it waits and asks vivo() afterwards, and server answers that carry
 * a chat enter through aplicarCambioDelChat().
 */
#include "features/workspace/presentation/controllers/lista/administracion_de_grupos.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/elegidor_de_imagenes.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"
#include "features/workspace/presentation/controllers/tareas/ediciones_de_tareas.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// Answers a copy, so callers can edit it freely. A missing `members`, or one that is not an array,
// counts as an empty list.
Json listaDeMiembros(const Json& chat) {
    const Json* m = campo(chat, "members");
    return m && m->is_array() ? *m : Json::array();
}

}  // namespace

// ---- The confirmation step ----

void AdministracionDeGrupos::fallo(const QString& texto, const std::exception_ptr& error) const {
    logLine("server", texto + QStringLiteral(": ") + textoDeError(error));
}

// The local change is already visible when this starts. The token is taken before the wait because
// the session can end during it; from then on the result is dropped, with no undo, no notification
// and no text.
QCoro::Task<std::optional<QString>> AdministracionDeGrupos::confirmar(QCoro::Task<Json> pedido,
                                                                      std::function<void()> deshacer, QString texto) {
    const auto vida = contexto_.vida();
    try {
        const Json respuesta = co_await pedido;
        if (vivo(vida)) aplicarCambioDelChat(respuesta);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        if (!vivo(vida)) co_return std::nullopt;
        fallo(texto, std::current_exception());
        // The undo itself does not notify, so it has to run before notificar(): in the other order
        // the views would be told to refresh while the refused value was still held.
        deshacer();
        contexto_.notificar();
        co_return EdicionesDeTareas::textoDeFallo(e, texto);
    }
}

// For requests that answer no chat: on success there is nothing to apply, and the value set
// beforehand simply stays. The failure path matches the other overload.
QCoro::Task<std::optional<QString>> AdministracionDeGrupos::confirmar(QCoro::Task<void> pedido,
                                                                      std::function<void()> deshacer, QString texto) {
    const auto vida = contexto_.vida();
    try {
        co_await pedido;
        co_return std::nullopt;
    } catch (const std::exception& e) {
        if (!vivo(vida)) co_return std::nullopt;
        fallo(texto, std::current_exception());
        deshacer();
        contexto_.notificar();
        co_return EdicionesDeTareas::textoDeFallo(e, texto);
    }
}

// `clave` is kept as a bare pointer in the undo, which runs after the server's answer, so it must
// point to text that lives that long; the callers pass string literals.
std::optional<std::function<void()>> AdministracionDeGrupos::ponerClave(const QString& chatId, const char* clave,
                                                                        Json valor) {
    const auto chat = anfitrion_.grupo(chatId);
    if (!chat) return std::nullopt;
    const Json* v = campo(*chat, clave);
    // Tells a key that was absent from one that held null: the undo erases the first and writes
    // null back for the second.
    const std::optional<Json> antes = v ? std::optional<Json>(*v) : std::nullopt;
    anfitrion_.cambiarGrupo(chatId, [&](Json& c) { c[clave] = std::move(valor); });
    contexto_.notificar();
    // The id and the old value are captured by copy because this function has returned long before
    // the undo can run.
    return [this, chatId, clave, antes] {
        anfitrion_.cambiarGrupo(chatId, [&](Json& c) {
            if (antes)
                c[clave] = *antes;
            else
                c.erase(clave);
        });
    };
}

// `cambio` works on a copy and the held list is replaced only when it answers true, so a change
// that turns out to be unneeded causes no notification. An undo is answered in each case; after an
// unneeded change it writes back the same list.
std::function<void()> AdministracionDeGrupos::cambiarMiembros(const QString& chatId,
                                                              const std::function<bool(Json&)>& cambio) {
    const auto chat = anfitrion_.grupo(chatId);
    const Json antes = chat ? listaDeMiembros(*chat) : Json::array();
    Json nuevos = antes;
    if (chat && cambio(nuevos)) {
        anfitrion_.cambiarGrupo(chatId, [&](Json& c) { c["members"] = nuevos; });
        contexto_.notificar();
    }
    return [this, chatId, antes] { anfitrion_.cambiarGrupo(chatId, [&](Json& c) { c["members"] = antes; }); };
}

// ---- Settings ----

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::renombrar(QString nombre) {
    nombre = nombre.trimmed();
    // A name made only of spaces is dropped without a text and without a request.
    if (nombre.isEmpty()) co_return std::nullopt;
    const QString chatId = anfitrion_.idDelChatActivo();
    const auto deshacer = ponerClave(chatId, "name", nombre.toStdString());
    // Asked for after the local change on purpose of order: with no server the new name stays in
    // the held chat and nothing is reported. An empty `deshacer` means that the group is not held,
    // and then no request goes out.
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor || !deshacer) co_return std::nullopt;
    auto pedido = servidor->patchChat(chatId, Json{{"name", nombre.toStdString()}});
    auto confirmacion =
        confirmar(std::move(pedido), *deshacer, QStringLiteral("No se pudo cambiar el nombre del grupo"));
    co_return co_await confirmacion;
}

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::soloAdministradores(bool soloAdmins) {
    const QString chatId = anfitrion_.idDelChatActivo();
    // The same steps as renombrar(), with a boolean key: local value first, then the request, then
    // the confirmation that may put the old value back.
    const auto deshacer = ponerClave(chatId, "adminsOnlyManage", soloAdmins);
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor || !deshacer) co_return std::nullopt;
    auto pedido = servidor->patchChat(chatId, Json{{"adminsOnlyManage", soloAdmins}});
    auto confirmacion =
        confirmar(std::move(pedido), *deshacer, QStringLiteral("No se pudo cambiar quién administra el grupo"));
    co_return co_await confirmacion;
}

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::permitirAsistentes(bool permitidos) {
    const QString chatId = anfitrion_.idDelChatActivo();
    const auto deshacer = ponerClave(chatId, "agentesPermitidos", permitidos);
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor || !deshacer) co_return std::nullopt;
    const auto vida = contexto_.vida();
    auto pedido = servidor->permitirAsistentes(chatId, permitidos);
    auto confirmacion =
        confirmar(std::move(pedido), *deshacer, QStringLiteral("No se pudo cambiar si el grupo acepta asistentes"));
    const auto error = co_await confirmacion;
    // confirmar() also answers nothing when the session ended during the wait, so an empty error
    // is not enough to go on: vivo() is asked again before the links are reloaded.
    if (error || !vivo(vida)) co_return error;
    // The assistants' links change with it.
    auto recarga = anfitrion_.recargarEnlaces();
    co_await recarga;
    co_return std::nullopt;
}

// ---- Members ----

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::agregarMiembro(QString userId, QString nombre) {
    const QString chatId = anfitrion_.idDelChatActivo();
    const std::string id = userId.toStdString();
    // Someone already in the list is not added twice: the lambda answers false and the views are
    // not notified. The request is sent all the same, and its failure puts back a list equal to
    // the held one.
    const auto deshacer = cambiarMiembros(chatId, [&](Json& miembros) {
        for (const auto& m : miembros)
            if (m.is_object() && textoDe(m, "id") == userId) return false;
        // A new member starts without administrator rights; hacerAdministrador() is the step that
        // grants them.
        miembros.push_back(Json{{"id", id}, {"name", nombre.toStdString()}, {"isAdmin", false}});
        return true;
    });
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    auto pedido = servidor->addMember(chatId, userId);
    auto confirmacion =
        confirmar(std::move(pedido), deshacer,
                  QStringLiteral("No se pudo agregar a ") + (nombre.isEmpty() ? QStringLiteral("la persona") : nombre));
    co_return co_await confirmacion;
}

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::quitarMiembro(QString userId) {
    const QString chatId = anfitrion_.idDelChatActivo();
    // Rebuilds the list without the person. Entries that are not objects are kept, and the answer
    // is true even when nobody matched, so the views are notified in that case too.
    const auto deshacer = cambiarMiembros(chatId, [&](Json& miembros) {
        Json quedan = Json::array();
        for (auto& m : miembros)
            if (!(m.is_object() && textoDe(m, "id") == userId)) quedan.push_back(std::move(m));
        miembros = std::move(quedan);
        return true;
    });
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    auto pedido = servidor->removeMember(chatId, userId);
    auto confirmacion =
        confirmar(std::move(pedido), deshacer, QStringLiteral("No se pudo quitar a la persona del grupo"));
    co_return co_await confirmacion;
}

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::hacerAdministrador(QString userId, bool esAdmin) {
    const QString chatId = anfitrion_.idDelChatActivo();
    // Stops at the first entry with this id. When there is none the list is left alone and the
    // views are not notified, but the server is still asked.
    const auto deshacer = cambiarMiembros(chatId, [&](Json& miembros) {
        for (auto& m : miembros) {
            if (!m.is_object() || textoDe(m, "id") != userId) continue;
            m["isAdmin"] = esAdmin;
            return true;
        }
        return false;
    });
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    auto pedido = servidor->setMemberAdmin(chatId, userId, esAdmin);
    auto confirmacion = confirmar(std::move(pedido), deshacer,
                                  esAdmin ? QStringLiteral("No se pudo hacer administrador")
                                          : QStringLiteral("No se pudo quitar el rol de administrador"));
    co_return co_await confirmacion;
}

// Merges instead of replacing: an answer of {"id": "g1", "name": "Obra"} changes the name of g1
// and leaves its members and photo as held. A key that is present with null does overwrite the
// held value. An answer without a text id is ignored.
void AdministracionDeGrupos::aplicarCambioDelChat(const Json& respuesta) {
    const auto id = textoDe(respuesta, "id");
    if (!id) return;
    const bool cambio = anfitrion_.cambiarGrupo(*id, [&](Json& c) {
        for (const char* clave : {"name", "avatarUrl", "members", "ownerId", "adminsOnlyManage", "agentesPermitidos"})
            if (const auto it = respuesta.find(clave); it != respuesta.end()) c[clave] = *it;
    });
    // False means that the chat is not held, so there is nothing for the views to show.
    if (cambio) contexto_.notificar();
}

// ---- Photo, assistants, leaving and deleting ----

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::ponerFoto(QString chatId, QCoro::Task<QString> subida) {
    // Receives the upload as a task and awaits it inside the try, so a failed upload and a failed
    // change of the chat end in the same text. `chatId` comes from the caller, who read it before
    // the picker opened.
    const auto vida = contexto_.vida();
    auto servidor = contexto_.servidorParaCambios();
    try {
        const QString url = co_await subida;
        // The chat can be changed only once the upload has given its URL. With no server, or with
        // the session over, the URL is dropped without a text.
        if (!vivo(vida) || !servidor) co_return std::nullopt;
        auto pedido = servidor->patchChat(chatId, Json{{"avatarUrl", url.toStdString()}});
        const Json respuesta = co_await pedido;
        if (vivo(vida)) aplicarCambioDelChat(respuesta);
        co_return std::nullopt;
    } catch (...) {
        if (!vivo(vida)) co_return std::nullopt;
        co_return textoDeFalloDelServidor(std::current_exception(),
                                          QStringLiteral("No se pudo subir la foto del grupo de trabajo"));
    }
}

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::elegirFoto(bool desdeLaCamara) {
    auto servidor = contexto_.servidorParaCambios();
    ElegidorDeImagenes* elegidor = anfitrion_.elegidor();
    if (!servidor || !elegidor) co_return std::nullopt;
    // Read before the picker opens, because the user may open another chat while choosing; reading
    // it afterwards could put the photo on the wrong group.
    const QString chatId = anfitrion_.idDelChatActivo();
    const auto vida = contexto_.vida();
    auto eleccion =
        elegidor->elegirImagen(desdeLaCamara ? ElegidorDeImagenes::Origen::camara : ElegidorDeImagenes::Origen::galeria,
                               720, std::nullopt, 85);
    auto imagen = co_await eleccion;
    // No image chosen is not an error, so it gives no text.
    if (!imagen || !vivo(vida)) co_return std::nullopt;
    auto subida = servidor->subirBytes(imagen->bytes, imagen->nombre, {}, nullptr);
    auto puesta = ponerFoto(chatId, std::move(subida));
    co_return co_await puesta;
}

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::elegirFotoDeArchivo() {
    auto servidor = contexto_.servidorParaCambios();
    ElegidorDeImagenes* elegidor = anfitrion_.elegidor();
    if (!servidor || !elegidor) co_return std::nullopt;
    const QString chatId = anfitrion_.idDelChatActivo();
    const auto vida = contexto_.vida();
    // Follows the path of elegirFoto(), but uploads from a path on disk instead of bytes in
    // memory.
    auto eleccion = elegidor->elegirArchivo({"svg", "png", "jpg", "jpeg", "webp", "gif"});
    auto archivo = co_await eleccion;
    if (!archivo || !vivo(vida)) co_return std::nullopt;
    // Here something was chosen but has no path to read from, so the user is told, unlike when
    // nothing was chosen.
    if (!archivo->ruta) co_return QStringLiteral("No se pudo leer el archivo");
    auto subida = servidor->subirArchivo(*archivo->ruta, archivo->nombre, {}, nullptr, std::nullopt, std::nullopt);
    auto puesta = ponerFoto(chatId, std::move(subida));
    co_return co_await puesta;
}

QCoro::Task<std::optional<QString>> AdministracionDeGrupos::quitarFoto() {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const auto vida = contexto_.vida();
    try {
        // The explicit null is sent as a value of the key; leaving the key out would not mention
        // the photo at all.
        auto pedido = servidor->patchChat(anfitrion_.idDelChatActivo(), Json{{"avatarUrl", nullptr}});
        const Json respuesta = co_await pedido;
        if (vivo(vida)) aplicarCambioDelChat(respuesta);
        co_return std::nullopt;
    } catch (...) {
        logLine("chat",
                QStringLiteral("no se pudo quitar la foto del grupo: ") + textoDeError(std::current_exception()));
    }
    // Reached only from the catch, since success returns inside the try. The cause goes to the log
    // and the user gets this fixed text.
    co_return QStringLiteral("No se pudo quitar la foto del grupo");
}

// Answers true only after the links have been reloaded. False covers a missing server, a link
// without a text id, a failed request and a session that ended meanwhile.
QCoro::Task<bool> AdministracionDeGrupos::sacarAgente(Json enlace) {
    auto servidor = contexto_.servidorParaCambios();
    const auto id = textoDe(enlace, "id");
    if (!servidor || !id) co_return false;
    const auto vida = contexto_.vida();
    try {
        // An assistant's link is the chat's even when I made it.
        if (textoDe(enlace, "tipo") != QLatin1String("asistente") && esVerdadero(enlace, "mine")) {
            // My own link is revoked by its id alone, while the other branch also needs the chat.
            // A link with `mine` true and `tipo` "asistente" takes the other branch.
            auto pedido = servidor->revocarEnlace(*id);
            co_await pedido;
        } else {
            auto pedido = servidor->revokeChatLink(anfitrion_.idDelChatActivo(), *id);
            co_await pedido;
        }
    } catch (...) {
        co_return false;
    }
    if (!vivo(vida)) co_return false;
    auto recarga = anfitrion_.recargarEnlaces();
    co_await recarga;
    co_return true;
}

// Without a server the whole block is skipped and the group is just taken out locally. With one,
// it stays in the list until the server has accepted the removal.
QCoro::Task<std::optional<QString>> AdministracionDeGrupos::salir() {
    const QString chatId = anfitrion_.idDelChatActivo();
    if (auto servidor = contexto_.servidorParaCambios()) {
        const QString propio = QStringLiteral("No se pudo salir del grupo de trabajo");
        // Leaving needs the own id: without it the request would name no member.
        const auto yo = contexto_.miUserId();
        if (!yo || yo->isEmpty()) co_return propio;
        const auto vida = contexto_.vida();
        // Keeps the failure beyond the catch, so that the session check comes first and a session
        // that is over shows no text.
        std::exception_ptr error;
        try {
            auto pedido = servidor->removeMember(chatId, *yo);
            co_await pedido;
        } catch (...) {
            error = std::current_exception();
        }
        if (!vivo(vida)) co_return std::nullopt;
        if (error) co_return textoDeFalloDelServidor(error, propio);
    }
    // Uses the id read at the start, so the group that was left is the one removed even when
    // another chat was opened during the wait.
    anfitrion_.quitarGrupo(chatId);
    co_return std::nullopt;
}

// The same order as salir(), but no own user id is needed because the request names only the chat.
QCoro::Task<std::optional<QString>> AdministracionDeGrupos::eliminar() {
    const QString chatId = anfitrion_.idDelChatActivo();
    if (auto servidor = contexto_.servidorParaCambios()) {
        const auto vida = contexto_.vida();
        std::exception_ptr error;
        try {
            auto pedido = servidor->deleteChat(chatId);
            co_await pedido;
        } catch (...) {
            error = std::current_exception();
        }
        if (!vivo(vida)) co_return std::nullopt;
        if (error) co_return textoDeFalloDelServidor(error, QStringLiteral("No se pudo eliminar el grupo de trabajo"));
    }
    anfitrion_.quitarGrupo(chatId);
    co_return std::nullopt;
}

}  // namespace tolvan
