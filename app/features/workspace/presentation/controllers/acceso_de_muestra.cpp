#include "features/workspace/presentation/controllers/acceso_de_muestra.h"

#include "features/workspace/data/workspace_repository.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/data/demo/mock_workspace_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {
namespace {

JsonList soloMapas(JsonList lista) {
    std::erase_if(lista, [](const Json& item) { return !item.is_object(); });
    return lista;
}

// A message's time as the server pages by it.
int64_t momentoDe(const Json& message) {
    const Json* t = campo(message, "createdAtMs");
    if (!t || !t->is_number()) return 0;
    return t->is_number_float() ? static_cast<int64_t>(t->get<double>()) : t->get<int64_t>();
}

ApiException sinConexion(const char* texto) { return ApiException(503, QString::fromUtf8(texto)); }

}  // namespace

AccesoDeMuestra::AccesoDeMuestra() : AccesoDeMuestra(MockWorkspaceData::chats(), MockWorkspaceData::contacts()) {}

AccesoDeMuestra::AccesoDeMuestra(JsonList chats, JsonList contactos)
    : chats_(soloMapas(std::move(chats))), contactos_(soloMapas(std::move(contactos))) {}

AccesoAlServidor::Conducta AccesoDeMuestra::conducta() const {
    Conducta c;
    c.sincroniza = false;
    c.eventosDelServidor = false;
    c.enviaAlServidor = false;
    c.ordenaPorActividad = false;
    c.cambiaEnElServidor = false;
    c.personasPorNombre = true;
    return c;
}

Json* AccesoDeMuestra::chat(const QString& chatId) {
    const std::string id = chatId.toStdString();
    for (auto& c : chats_) {
        const Json* cid = campo(c, "id");
        if (cid && cid->is_string() && cid->get_ref<const std::string&>() == id) return &c;
    }
    return nullptr;
}

QCoro::Task<Json> AccesoDeMuestra::fetchMe() { co_return Json::object(); }

QCoro::Task<JsonList> AccesoDeMuestra::fetchChats() {
    JsonList copia = chats_;  // co_return of a member would move it away
    co_return copia;
}

QCoro::Task<JsonList> AccesoDeMuestra::fetchContacts() {
    JsonList copia = contactos_;
    co_return copia;
}

QCoro::Task<JsonList> AccesoDeMuestra::fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                                     std::optional<int64_t> after) {
    if (limit < 1) throw ApiException(400, QStringLiteral("Los parámetros de la página no son válidos."));
    const Json* c = chat(chatId);
    std::vector<const Json*> dentro;
    if (const Json* mensajes = c ? campo(*c, "messages") : nullptr; mensajes && mensajes->is_array())
        for (const auto& m : *mensajes) {
            if (!m.is_object()) continue;
            const int64_t t = momentoDe(m);
            if ((before && t >= *before) || (after && t <= *after)) continue;
            dentro.push_back(&m);
        }
    std::stable_sort(dentro.begin(), dentro.end(),
                     [](const Json* a, const Json* b) { return momentoDe(*a) < momentoDe(*b); });
    const size_t n = std::min(dentro.size(), static_cast<size_t>(limit));
    const auto desde = after && !before ? dentro.begin() : dentro.end() - static_cast<std::ptrdiff_t>(n);
    JsonList pagina;
    for (auto it = desde; it != desde + static_cast<std::ptrdiff_t>(n); ++it) pagina.push_back(**it);
    co_return pagina;
}

QCoro::Task<void> AccesoDeMuestra::markRead(QString chatId) {
    if (Json* c = chat(chatId)) (*c)["unreadCount"] = 0;
    co_return;
}

QCoro::Task<JsonList> AccesoDeMuestra::fetchChatLinks(QString) { co_return JsonList{}; }

QCoro::Task<JsonList> AccesoDeMuestra::fetchChatFilters() { co_return JsonList{}; }

QCoro::Task<std::optional<QStringList>> AccesoDeMuestra::fetchChatFilterOrder() { co_return std::nullopt; }

QCoro::Task<std::vector<AvailabilityPerson>> AccesoDeMuestra::people() { co_return std::vector<AvailabilityPerson>{}; }

QCoro::Task<JsonList> AccesoDeMuestra::blockedUsers() { co_return JsonList{}; }

QCoro::Task<JsonList> AccesoDeMuestra::misDestacados() {
    std::vector<std::pair<int64_t, Json>> destacados;
    for (const auto& c : chats_) {
        const Json* mensajes = campo(c, "messages");
        if (!mensajes || !mensajes->is_array()) continue;
        for (const auto& m : *mensajes) {
            const Json* id = campo(m, "id");
            if (!esVerdadero(m, "starred") || !id || id->is_null()) continue;
            Json entrada = {{"chatId", c.value("id", Json())},
                            {"chatName", c.value("name", Json())},
                            {"isGroup", esVerdadero(c, "isGroup")},
                            {"messageId", *id},
                            {"message", m}};
            destacados.emplace_back(momentoDe(m), std::move(entrada));
        }
    }
    std::stable_sort(destacados.begin(), destacados.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    JsonList r;
    for (auto& [momento, entrada] : destacados) r.push_back(std::move(entrada));
    co_return r;
}

QCoro::Task<Json> AccesoDeMuestra::createChat(QString, bool, QStringList, bool) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::muteChat(QString chatId, bool muted) {
    if (Json* c = chat(chatId)) (*c)["isMuted"] = muted;
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::mostrarChat(QString) { co_return; }

QString AccesoDeMuestra::subida(const QString& fileName, const AlAvanzar& alAvanzar,
                                const std::shared_ptr<CorteDeSubida>& corte) {
    if (corte && corte->disparado()) {
        if (!corte->cortadoPorUsuario())
            throw ApiException(std::nullopt, QStringLiteral("La subida dejó de avanzar"),
                               TransportErrorKind::sendTimeout);
        throw ApiException(std::nullopt, QStringLiteral("cancelado por el usuario"), TransportErrorKind::cancelled);
    }
    if (alAvanzar) alAvanzar(1.0);
    return QStringLiteral("/uploads/muestra/%1-%2").arg(++subidas_).arg(fileName);
}

QCoro::Task<QString> AccesoDeMuestra::subirBytes(QByteArray, QString fileName, AlAvanzar alAvanzar,
                                                 std::shared_ptr<CorteDeSubida> corte) {
    co_return subida(fileName, alAvanzar, corte);
}

QCoro::Task<QString> AccesoDeMuestra::subirArchivo(QString, QString fileName, AlAvanzar alAvanzar,
                                                   std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t>,
                                                   std::optional<int64_t>) {
    co_return subida(fileName, alAvanzar, corte);
}

QCoro::Task<JsonList> AccesoDeMuestra::stickers() {
    JsonList copia = stickers_;
    co_return copia;
}

QCoro::Task<void> AccesoDeMuestra::addSticker(QString mediaUrl, std::optional<bool> favorito) {
    const std::string url = mediaUrl.toStdString();
    const auto it = std::find_if(stickers_.begin(), stickers_.end(),
                                 [&](const Json& s) { return s.value("mediaUrl", std::string()) == url; });
    if (it == stickers_.end())
        stickers_.push_back(Json{{"mediaUrl", url}, {"favorite", favorito.value_or(false)}});
    else if (favorito)
        (*it)["favorite"] = *favorito;
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::registrarTrabajo(QString, JsonList, QString) {
    throw sinConexion("Registrar trabajo necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::responderEvento(QString, QString, std::optional<QString>) {
    throw sinConexion("Responder eventos necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::cambiarEvento(QString, QString, bool, std::optional<Json>) {
    throw sinConexion("Cambiar eventos necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::votarEncuesta(QString, QString, QStringList) {
    throw sinConexion("Votar necesita el server");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::reactToMessage(QString, QString, QString) {
    throw sinConexion("Reaccionar necesita el server");
    co_return;
}
QCoro::Task<std::optional<int64_t>> AccesoDeMuestra::destacarMensaje(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

QCoro::Task<void> AccesoDeMuestra::quitarDestacado(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<std::optional<Json>> AccesoDeMuestra::fijarMensaje(QString, QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

QCoro::Task<void> AccesoDeMuestra::desfijarMensaje(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}
QCoro::Task<void> AccesoDeMuestra::editMessage(QString, QString, QString) {
    throw sinConexion("Editar mensajes necesita el server");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::deleteMessage(QString, QString, bool) {
    throw sinConexion("Eliminar mensajes necesita el server");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::reportMessage(QString, QString, QString) {
    throw sinConexion("Denunciar mensajes necesita el server");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::createMilestone(NuevaTareaEnGrupo) {
    throw sinConexion("Crear tareas en el server necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::patchMilestone(QString, Json) {
    throw sinConexion("Cambiar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::moverTareaAColumna(QString, QString, std::optional<int>) {
    throw sinConexion("Mover tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::addChecklistItem(QString, QString, std::optional<QString>) {
    throw sinConexion("Agregar subtareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::openSelfChat() {
    throw sinConexion("Abrir el chat propio necesita el server");
    co_return Json();
}
QCoro::Task<Json> AccesoDeMuestra::cambiarCamposDeTarea(QString, Json) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::marcarSubtarea(QString, bool) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::quitarSubtarea(QString) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::agregarAdjuntoATarea(QString, QString, QString, QString) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::quitarAdjuntoDeTarea(QString, QString) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::responderPregunta(QString, QString, bool) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

// The demo's board changes stay local (the controller asks nothing of this access for them).
QCoro::Task<void> AccesoDeMuestra::moverHito(QString, Json) {
    throw sinConexion("Mover tareas en el tablero necesita el server");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::ponerPosicionDeHito(QString, int) {
    throw sinConexion("Ordenar tareas necesita el server");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::crearEtiquetaDeChat(QString, QString, QString) {
    throw sinConexion("Crear columnas necesita el server");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::cambiarEtiquetaDeChat(QString, Json) {
    throw sinConexion("Cambiar columnas necesita el server");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::borrarEtiquetaDeChat(QString) {
    throw sinConexion("Eliminar columnas necesita el server");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::guardarOrdenDeColumnasDelTablero(QString, QStringList) {
    throw sinConexion("Ordenar columnas necesita el server");
    co_return;
}
QCoro::Task<Json> AccesoDeMuestra::crearColumnaDeTablero(QString, QString, TaskWorkflow) {
    throw sinConexion("Crear columnas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::cambiarColumnaDeTablero(QString, std::optional<QString>,
                                                           std::optional<TaskWorkflow>) {
    throw sinConexion("Cambiar columnas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::borrarColumnaDeTablero(QString, std::optional<QString>) {
    throw sinConexion("Borrar columnas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::ordenarColumnasDeTablero(QString, TaskWorkflow, QStringList) {
    throw sinConexion("Ordenar columnas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::moverTareaAColumnaDeEstado(QString, QString, std::optional<int>) {
    throw sinConexion("Mover tareas necesita el server");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::ponerPosicionDeTarea(QString, int) {
    throw sinConexion("Ordenar tareas necesita el server");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::editarTrabajo(QString, QString, QString) {
    throw sinConexion("Editar trabajo necesita el server");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::borrarTrabajo(QString, QString) {
    throw sinConexion("Borrar trabajo necesita el server");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::cargarHistorial(QString, std::optional<int64_t>) {
    throw sinConexion("El historial necesita el server");
    co_return Json();
}

// ---- The chat list, group administration, profile and blocking ----

QCoro::Task<std::optional<int64_t>> AccesoDeMuestra::pinChat(QString, bool) {
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

QCoro::Task<std::optional<int64_t>> AccesoDeMuestra::archiveChat(QString, bool) {
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

QCoro::Task<void> AccesoDeMuestra::markChatUnread(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::hideChat(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::deleteChat(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::createChatFilter(QString, QStringList) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::updateChatFilter(QString, QString, QStringList) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::deleteChatFilter(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::saveChatFilterOrder(QStringList) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::patchChat(QString, Json) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::permitirAsistentes(QString, bool) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::addMember(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::setMemberAdmin(QString, QString, bool) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::removeMember(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<Json> AccesoDeMuestra::patchMe(std::optional<QString>, std::optional<QString>, std::optional<QString>) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::deleteAccount() {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::blockUser(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::unblockUser(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<JsonList> AccesoDeMuestra::searchUsers(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return JsonList();
}

QCoro::Task<Json> AccesoDeMuestra::createSoloLink(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::misEnlaces() {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::createChatLink(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::revokeChatLink(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::revocarEnlace(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::reasignarEnlace(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<QString> AccesoDeMuestra::rotarEnlace(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return QString();
}

QCoro::Task<void> AccesoDeMuestra::cancelarAcceso(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<JsonList> AccesoDeMuestra::fetchAgents() {
    throw sinConexion("No hay conexión con el servidor");
    co_return JsonList();
}

QCoro::Task<Json> AccesoDeMuestra::fetchMessageReceipts(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::removeSticker(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

}  // namespace tolvan
