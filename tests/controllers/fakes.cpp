#include "fakes.h"

#include "core/clock.h"
#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace tolvan::test {

void CanalFalso::listen(Handlers h) {
    handlers = std::move(h);
    escuchando = true;
    if (handlers.ready) handlers.ready();
}

void CanalFalso::recibir(const QString& text) {
    if (escuchando && handlers.frame) handlers.frame(text);
}

void CanalFalso::recibir(const Json& frame) { recibir(QString::fromStdString(encodeJson(frame))); }

std::vector<Json> CanalFalso::enviadosDeTipo(const std::string& type) const {
    std::vector<Json> r;
    for (const auto& t : enviados) {
        auto j = tryParseJson(t.toStdString());
        if (j && j->is_object() && j->value("type", "") == type) r.push_back(*j);
    }
    return r;
}

// ---- Server ----

void ServidorFalso::anotar(const std::string& op, QString chatId, std::optional<int64_t> after) {
    llamadas.push_back({op, std::move(chatId), after, clock_.now()});
}

void ServidorFalso::quizasFallar(const std::string& op) const {
    const auto it = fallar.find(op);
    if (it == fallar.end()) return;
    if (it->second == 0) throw ApiException(std::nullopt, QStringLiteral("Error de red"));
    throw ApiException(it->second, QStringLiteral("fallo %1").arg(it->second));
}

int ServidorFalso::cuantas(const std::string& op) const {
    return static_cast<int>(
        std::count_if(llamadas.begin(), llamadas.end(), [&](const Llamada& l) { return l.op == op; }));
}

std::vector<ServidorFalso::Llamada> ServidorFalso::de(const std::string& op) const {
    std::vector<Llamada> r;
    for (const auto& l : llamadas)
        if (l.op == op) r.push_back(l);
    return r;
}

QCoro::Task<Json> ServidorFalso::fetchMe() {
    anotar("fetchMe");
    quizasFallar("fetchMe");
    auto copia = me;  // co_return of an lvalue moves it away
    co_return copia;
}

QCoro::Task<JsonList> ServidorFalso::fetchChats() {
    anotar("fetchChats");
    quizasFallar("fetchChats");
    auto copia = chats;  // co_return of an lvalue moves it away
    co_return copia;
}

QCoro::Task<JsonList> ServidorFalso::fetchContacts() {
    anotar("fetchContacts");
    quizasFallar("fetchContacts");
    auto copia = contactos;  // co_return of an lvalue moves it away
    co_return copia;
}

QCoro::Task<JsonList> ServidorFalso::fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                                   std::optional<int64_t> after) {
    anotar("fetchMessages", chatId, after);
    if (before) paginasPedidas.push_back({chatId, limit, *before});
    if (compuertaDeMensajes) co_await *compuertaDeMensajes;
    quizasFallar("fetchMessages");
    if (before && !after) {
        JsonList antes;
        for (const auto& m : mensajes[chatId])
            if (m.value("createdAtMs", int64_t{0}) < *before) antes.push_back(m);
        if (static_cast<int>(antes.size()) > limit) antes.erase(antes.begin(), antes.end() - limit);
        co_return antes;
    }
    JsonList r;
    for (const auto& m : mensajes[chatId]) {
        const int64_t t = m.value("createdAtMs", int64_t{0});
        if (!after || t > *after) r.push_back(m);
    }
    if (static_cast<int>(r.size()) > limit) {
        // The newest page without `after`, the oldest after it.
        if (after)
            r.resize(static_cast<size_t>(limit));
        else
            r.erase(r.begin(), r.end() - limit);
    }
    co_return r;
}

QCoro::Task<void> ServidorFalso::markRead(QString chatId) {
    anotar("markRead", chatId);
    quizasFallar("markRead");
    co_return;
}

QCoro::Task<JsonList> ServidorFalso::fetchChatLinks(QString chatId) {
    anotar("fetchChatLinks", chatId);
    co_return JsonList{};
}

QCoro::Task<JsonList> ServidorFalso::fetchChatFilters() {
    anotar("fetchChatFilters");
    quizasFallar("fetchChatFilters");
    auto copia = filtros;  // co_return of an lvalue moves it away
    co_return copia;
}

QCoro::Task<std::optional<QStringList>> ServidorFalso::fetchChatFilterOrder() {
    anotar("fetchChatFilterOrder");
    quizasFallar("fetchChatFilterOrder");
    auto copia = ordenDeLaBarra;  // co_return of an lvalue moves it away
    co_return copia;
}

QCoro::Task<std::vector<AvailabilityPerson>> ServidorFalso::people() {
    anotar("people");
    if (compuertaDePersonas) co_await *compuertaDePersonas;
    quizasFallar("people");
    auto copia = personas;  // co_return of an lvalue moves it away
    co_return copia;
}

QCoro::Task<JsonList> ServidorFalso::blockedUsers() {
    anotar("blockedUsers");
    auto copia = bloqueados;
    co_return copia;
}

QCoro::Task<JsonList> ServidorFalso::misDestacados() {
    anotar("misDestacados");
    auto copia = destacados;
    co_return copia;
}

QCoro::Task<Json> ServidorFalso::createChat(QString name, bool, QStringList memberIds, bool reusarDirecto) {
    anotar("createChat", name);
    reusarDirectoPedido = reusarDirecto;
    quizasFallar("createChat");
    miembrosCreados = memberIds;
    auto copia = creado;
    co_return copia;
}

QCoro::Task<void> ServidorFalso::muteChat(QString chatId, bool) {
    anotar("muteChat", chatId);
    quizasFallar("muteChat");
    co_return;
}

QCoro::Task<void> ServidorFalso::mostrarChat(QString chatId) {
    anotar("mostrarChat", chatId);
    quizasFallar("mostrarChat");
    co_return;
}

namespace {

QCoro::Task<QString> subidaFalsa(ServidorFalso& servidor, QString fileName, ServidorFalso::AlAvanzar alAvanzar,
                                 std::shared_ptr<CorteDeSubida> corte) {
    if (servidor.compuertaDeSubidas) co_await *servidor.compuertaDeSubidas;
    if (corte && corte->disparado())
        throw ApiException(std::nullopt, QStringLiteral("cancelado por el usuario"), TransportErrorKind::cancelled);
    if (alAvanzar) alAvanzar(0.5);
    if (alAvanzar) alAvanzar(1.0);
    if (servidor.compuertaTrasAvanzar) co_await *servidor.compuertaTrasAvanzar;
    servidor.subidos.push_back(fileName);
    co_return QStringLiteral("/uploads/%1-%2").arg(servidor.subidos.size()).arg(fileName);
}

}  // namespace

QCoro::Task<QString> ServidorFalso::subirBytes(QByteArray, QString fileName, AlAvanzar alAvanzar,
                                               std::shared_ptr<CorteDeSubida> corte) {
    anotar("subirBytes");
    quizasFallar("subirBytes");
    co_return co_await subidaFalsa(*this, fileName, std::move(alAvanzar), std::move(corte));
}

QCoro::Task<QString> ServidorFalso::subirArchivo(QString, QString fileName, AlAvanzar alAvanzar,
                                                 std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t>,
                                                 std::optional<int64_t>) {
    anotar("subirArchivo");
    quizasFallar("subirArchivo");
    co_return co_await subidaFalsa(*this, fileName, std::move(alAvanzar), std::move(corte));
}

QCoro::Task<JsonList> ServidorFalso::stickers() {
    anotar("stickers");
    quizasFallar("stickers");
    co_return misStickers;
}

QCoro::Task<void> ServidorFalso::addSticker(QString mediaUrl, std::optional<bool> favorito) {
    anotar("addSticker");
    quizasFallar("addSticker");
    for (auto& s : misStickers)
        if (s.value("mediaUrl", "") == mediaUrl.toStdString()) {
            if (favorito) s["favorite"] = *favorito;
            co_return;
        }
    Json s = Json::object();
    s["mediaUrl"] = mediaUrl.toStdString();
    if (favorito) s["favorite"] = *favorito;
    misStickers.push_back(std::move(s));
    co_return;
}

QCoro::Task<Json> ServidorFalso::registrarTrabajo(QString taskId, JsonList adjuntos, QString texto) {
    anotar("registrarTrabajo", taskId);
    quizasFallar("registrarTrabajo");
    adjuntosRegistrados = std::move(adjuntos);
    Json entrada = Json::object();
    entrada["id"] = "wl-" + std::to_string(cuantas("registrarTrabajo"));
    entrada["text"] = texto.toStdString();
    entrada["atMs"] = clock_.now();
    co_return entrada;
}

QCoro::Task<Json> ServidorFalso::interactuar(Json pedido) {
    const std::string op = pedido["op"];
    const QString chatId = QString::fromStdString(pedido["chatId"].get<std::string>());
    const QString messageId = QString::fromStdString(pedido["messageId"].get<std::string>());
    anotar(op, chatId);
    interacciones.push_back(std::move(pedido));
    if (compuertaDeInteracciones) co_await *compuertaDeInteracciones;
    if (rechazosPendientes > 0) {
        --rechazosPendientes;
        throw ApiException(500, QStringLiteral("fallo 500"));
    }
    if (romperSinApi) throw std::runtime_error("respuesta rota");
    quizasFallar(op);
    const auto it = respondidos.find(messageId);
    Json respuesta = it != respondidos.end() ? it->second : Json{{"id", messageId.toStdString()}};
    co_return respuesta;
}

QCoro::Task<Json> ServidorFalso::responderEvento(QString chatId, QString messageId, std::optional<QString> response) {
    Json pedido = {{"op", "responderEvento"},
                   {"chatId", chatId.toStdString()},
                   {"messageId", messageId.toStdString()},
                   {"response", response ? Json(response->toStdString()) : Json()}};
    auto t = interactuar(std::move(pedido));
    co_return co_await t;
}

QCoro::Task<Json> ServidorFalso::cambiarEvento(QString chatId, QString messageId, bool cancel,
                                               std::optional<Json> event) {
    Json pedido = {{"op", "cambiarEvento"},
                   {"chatId", chatId.toStdString()},
                   {"messageId", messageId.toStdString()},
                   {"cancel", cancel}};
    if (event) pedido["event"] = *event;
    auto t = interactuar(std::move(pedido));
    co_return co_await t;
}

QCoro::Task<Json> ServidorFalso::votarEncuesta(QString chatId, QString messageId, QStringList optionIds) {
    Json ids = Json::array();
    for (const QString& id : optionIds) ids.push_back(id.toStdString());
    Json pedido = {{"op", "votarEncuesta"},
                   {"chatId", chatId.toStdString()},
                   {"messageId", messageId.toStdString()},
                   {"optionIds", ids}};
    auto t = interactuar(std::move(pedido));
    co_return co_await t;
}

QCoro::Task<void> ServidorFalso::reactToMessage(QString chatId, QString messageId, QString emoji) {
    Json pedido = {{"op", "reactToMessage"},
                   {"chatId", chatId.toStdString()},
                   {"messageId", messageId.toStdString()},
                   {"emoji", emoji.toStdString()}};
    auto t = interactuar(std::move(pedido));
    co_await t;
}

// ---- Store ----

// ---- The chat list, group administration, profile and blocking ----

QCoro::Task<void> ServidorFalso::pedirDeLista(std::string op, QString id, Json body) {
    anotar(op, id);
    pedidosDeLista.push_back(Json{{"op", op}, {"id", id.toStdString()}, {"body", body}});
    if (compuertaDeLista) co_await *compuertaDeLista;
    quizasFallar(op);
    if (fallarSinApi.count(op)) throw std::runtime_error("respuesta rota");
}

QCoro::Task<std::optional<int64_t>> ServidorFalso::pinChat(QString chatId, bool pinned) {
    auto pedido = pedirDeLista("pinChat", chatId, Json{{"pinned", pinned}});
    co_await pedido;
    if (!pinned) co_return std::nullopt;
    co_return marcaDelServidor ? *marcaDelServidor : clock_.now();
}

QCoro::Task<std::optional<int64_t>> ServidorFalso::archiveChat(QString chatId, bool archived) {
    auto pedido = pedirDeLista("archiveChat", chatId, Json{{"archived", archived}});
    co_await pedido;
    if (!archived) co_return std::nullopt;
    co_return marcaDelServidor ? *marcaDelServidor : clock_.now();
}

QCoro::Task<void> ServidorFalso::markChatUnread(QString chatId) {
    auto pedido = pedirDeLista("markChatUnread", chatId, Json::object());
    co_await pedido;
}

QCoro::Task<void> ServidorFalso::hideChat(QString chatId) {
    auto pedido = pedirDeLista("hideChat", chatId, Json::object());
    co_await pedido;
}

QCoro::Task<void> ServidorFalso::deleteChat(QString chatId) {
    auto pedido = pedirDeLista("deleteChat", chatId, Json::object());
    co_await pedido;
}

namespace {
Json idsComoJson(const QStringList& ids) {
    Json lista = Json::array();
    for (const auto& id : ids) lista.push_back(id.toStdString());
    return lista;
}
}  // namespace

QCoro::Task<Json> ServidorFalso::createChatFilter(QString name, QStringList memberIds) {
    Json filtro{{"name", name.toStdString()}, {"memberIds", idsComoJson(memberIds)}};
    auto pedido = pedirDeLista("createChatFilter", QString(), filtro);
    co_await pedido;
    filtro["id"] = "f" + std::to_string(cuantas("createChatFilter"));
    co_return filtro;
}

QCoro::Task<Json> ServidorFalso::updateChatFilter(QString filterId, QString name, QStringList memberIds) {
    Json filtro{{"name", name.toStdString()}, {"memberIds", idsComoJson(memberIds)}};
    auto pedido = pedirDeLista("updateChatFilter", filterId, filtro);
    co_await pedido;
    filtro["id"] = filterId.toStdString();
    co_return filtro;
}

QCoro::Task<void> ServidorFalso::deleteChatFilter(QString filterId) {
    auto pedido = pedirDeLista("deleteChatFilter", filterId, Json::object());
    co_await pedido;
    if (filtrosQueFallan.count(filterId)) throw ApiException(500, QStringLiteral("fallo 500"));
}

QCoro::Task<void> ServidorFalso::saveChatFilterOrder(QStringList orden) {
    auto pedido = pedirDeLista("saveChatFilterOrder", QString(), Json{{"orden", idsComoJson(orden)}});
    co_await pedido;
}

QCoro::Task<Json> ServidorFalso::patchChat(QString chatId, Json fields) {
    auto pedido = pedirDeLista("patchChat", chatId, fields);
    co_await pedido;
    if (chatRespondido) co_return *chatRespondido;
    fields["id"] = chatId.toStdString();
    co_return fields;
}

QCoro::Task<void> ServidorFalso::permitirAsistentes(QString chatId, bool permitidos) {
    auto pedido = pedirDeLista("permitirAsistentes", chatId, Json{{"permitidos", permitidos}});
    co_await pedido;
}

QCoro::Task<Json> ServidorFalso::addMember(QString chatId, QString userId) {
    auto pedido = pedirDeLista("addMember", chatId, Json{{"userId", userId.toStdString()}});
    co_await pedido;
    if (chatRespondido) co_return *chatRespondido;
    co_return Json{{"id", chatId.toStdString()}};
}

QCoro::Task<Json> ServidorFalso::setMemberAdmin(QString chatId, QString userId, bool isAdmin) {
    auto pedido = pedirDeLista("setMemberAdmin", chatId, Json{{"userId", userId.toStdString()}, {"isAdmin", isAdmin}});
    co_await pedido;
    if (chatRespondido) co_return *chatRespondido;
    co_return Json{{"id", chatId.toStdString()}};
}

QCoro::Task<void> ServidorFalso::removeMember(QString chatId, QString userId) {
    auto pedido = pedirDeLista("removeMember", chatId, Json{{"userId", userId.toStdString()}});
    co_await pedido;
}

QCoro::Task<Json> ServidorFalso::patchMe(std::optional<QString> name, std::optional<QString> phone,
                                         std::optional<QString> avatarUrl) {
    Json body = Json::object();
    if (name) body["name"] = name->toStdString();
    if (phone) body["phone"] = phone->toStdString();
    if (avatarUrl) body["avatarUrl"] = avatarUrl->isEmpty() ? Json() : Json(avatarUrl->toStdString());
    auto pedido = pedirDeLista("patchMe", QString(), body);
    co_await pedido;
    auto copia = usuarioRespondido;
    co_return copia;
}

QCoro::Task<void> ServidorFalso::deleteAccount() {
    auto pedido = pedirDeLista("deleteAccount", QString(), Json::object());
    co_await pedido;
}

QCoro::Task<void> ServidorFalso::blockUser(QString userId) {
    auto pedido = pedirDeLista("blockUser", userId, Json::object());
    co_await pedido;
}

QCoro::Task<void> ServidorFalso::unblockUser(QString userId) {
    auto pedido = pedirDeLista("unblockUser", userId, Json::object());
    co_await pedido;
}

QCoro::Task<JsonList> ServidorFalso::searchUsers(QString query) {
    auto pedido = pedirDeLista("searchUsers", QString(), Json{{"q", query.toStdString()}});
    co_await pedido;
    auto copia = usuariosBuscados;
    co_return copia;
}

QCoro::Task<Json> ServidorFalso::createSoloLink(QString label, QString chatName) {
    auto pedido = pedirDeLista("createSoloLink", QString(),
                               Json{{"label", label.toStdString()}, {"chatName", chatName.toStdString()}});
    co_await pedido;
    co_return Json{{"id", "lnk" + std::to_string(cuantas("createSoloLink"))}, {"label", label.toStdString()}};
}

QCoro::Task<Json> ServidorFalso::misEnlaces() {
    auto pedido = pedirDeLista("misEnlaces", QString(), Json::object());
    co_await pedido;
    auto copia = misEnlacesRespondidos;
    co_return copia;
}

QCoro::Task<Json> ServidorFalso::createChatLink(QString chatId, QString label) {
    auto pedido = pedirDeLista("createChatLink", chatId, Json{{"label", label.toStdString()}});
    co_await pedido;
    co_return Json{{"id", "lnk" + std::to_string(cuantas("createChatLink"))}, {"label", label.toStdString()}};
}

QCoro::Task<void> ServidorFalso::revokeChatLink(QString chatId, QString linkId) {
    auto pedido = pedirDeLista("revokeChatLink", chatId, Json{{"linkId", linkId.toStdString()}});
    co_await pedido;
}

QCoro::Task<void> ServidorFalso::revocarEnlace(QString linkId) {
    auto pedido = pedirDeLista("revocarEnlace", linkId, Json::object());
    co_await pedido;
}

QCoro::Task<void> ServidorFalso::reasignarEnlace(QString linkId, QString chatId) {
    auto pedido = pedirDeLista("reasignarEnlace", linkId, Json{{"chatId", chatId.toStdString()}});
    co_await pedido;
}

QCoro::Task<QString> ServidorFalso::rotarEnlace(QString linkId) {
    auto pedido = pedirDeLista("rotarEnlace", linkId, Json::object());
    co_await pedido;
    co_return QStringLiteral("cred-") + linkId;
}

QCoro::Task<void> ServidorFalso::cancelarAcceso(QString claimId) {
    auto pedido = pedirDeLista("cancelarAcceso", claimId, Json::object());
    co_await pedido;
}

QCoro::Task<JsonList> ServidorFalso::fetchAgents() {
    auto pedido = pedirDeLista("fetchAgents", QString(), Json::object());
    co_await pedido;
    auto copia = agentes;
    co_return copia;
}

QCoro::Task<Json> ServidorFalso::fetchMessageReceipts(QString chatId, QString messageId) {
    Json respuesta = Json{{"messageId", messageId.toStdString()}};
    if (!acusesRespondidos.empty()) {
        respuesta = acusesRespondidos.front();
        acusesRespondidos.pop_front();
    }
    Compuerta* compuerta = nullptr;
    if (!compuertasDeAcuses.empty()) {
        compuerta = compuertasDeAcuses.front();
        compuertasDeAcuses.pop_front();
    }
    auto pedido = pedirDeLista("fetchMessageReceipts", chatId, Json{{"messageId", messageId.toStdString()}});
    co_await pedido;
    if (compuerta) {
        co_await *compuerta;
        // A failure set while the call waited counts too.
        quizasFallar("fetchMessageReceipts");
    }
    co_return respuesta;
}

QCoro::Task<void> ServidorFalso::removeSticker(QString mediaUrl) {
    auto pedido = pedirDeLista("removeSticker", QString(), Json{{"mediaUrl", mediaUrl.toStdString()}});
    co_await pedido;
}

QCoro::Task<void> AlmacenFalso::init() { co_return; }

QCoro::Task<JsonList> AlmacenFalso::loadChats() {
    if (fallarLecturas) throw LocalStoreError("lectura");
    JsonList r;
    for (const auto& [id, c] : chats) r.push_back(c);
    co_return r;
}

QCoro::Task<void> AlmacenFalso::upsertChats(JsonList lista) {
    for (auto& c : lista) co_await upsertChat(std::move(c));
}

QCoro::Task<void> AlmacenFalso::upsertChat(Json chat) {
    chat.erase("messages");
    const QString id = QString::fromStdString(chat.value("id", ""));
    chats[id] = std::move(chat);
    co_return;
}

QCoro::Task<void> AlmacenFalso::removeChat(QString chatId) {
    chats.erase(chatId);
    mensajes.erase(chatId);
    quitados.push_back(chatId);
    co_return;
}

QCoro::Task<JsonList> AlmacenFalso::loadContacts() {
    auto copia = contactos;
    co_return copia;
}

QCoro::Task<void> AlmacenFalso::upsertContacts(JsonList lista) {
    contactos = std::move(lista);
    co_return;
}

QCoro::Task<JsonList> AlmacenFalso::loadMessages(QString chatId, int limit) {
    if (fallarLecturas) throw LocalStoreError("lectura");
    JsonList r = mensajes[chatId];
    std::stable_sort(r.begin(), r.end(), [](const Json& a, const Json& b) {
        return a.value("createdAtMs", int64_t{0}) < b.value("createdAtMs", int64_t{0});
    });
    if (static_cast<int>(r.size()) > limit) r.erase(r.begin(), r.end() - limit);
    co_return r;
}

QCoro::Task<JsonList> AlmacenFalso::loadMessagesBefore(QString chatId, int64_t beforeMs, int limit) {
    if (fallarLecturas) throw LocalStoreError("lectura");
    JsonList r;
    for (const auto& m : mensajes[chatId]) {
        const int64_t t = m.value("createdAtMs", int64_t{0});
        if (t > 0 && t < beforeMs) r.push_back(m);
    }
    std::stable_sort(r.begin(), r.end(), [](const Json& a, const Json& b) {
        return a.value("createdAtMs", int64_t{0}) < b.value("createdAtMs", int64_t{0});
    });
    if (static_cast<int>(r.size()) > limit) r.erase(r.begin(), r.end() - limit);
    co_return r;
}

QCoro::Task<void> AlmacenFalso::upsertMessages(QString chatId, JsonList lista) {
    for (auto& m : lista) co_await upsertMessage(chatId, std::move(m));
}

QCoro::Task<void> AlmacenFalso::upsertMessage(QString chatId, Json message) {
    auto& lista = mensajes[chatId];
    const auto id = message.value("id", Json());
    for (auto& m : lista)
        if (m.value("id", Json()) == id) {
            m = std::move(message);
            co_return;
        }
    lista.push_back(std::move(message));
}

QCoro::Task<void> AlmacenFalso::deleteMessage(QString chatId, QString messageId) {
    borrados.emplace_back(chatId, messageId);
    std::erase_if(mensajes[chatId], [&](const Json& m) { return m.value("id", "") == messageId.toStdString(); });
    co_return;
}

QCoro::Task<std::map<QString, Json>> AlmacenFalso::loadAllWallpapers() { co_return std::map<QString, Json>{}; }

QCoro::Task<void> AlmacenFalso::setWallpaper(QString, std::optional<Json>) { co_return; }

QCoro::Task<void> AlmacenFalso::markHistorySynced(QString chatId) {
    sincronizados.insert(chatId);
    co_return;
}

QCoro::Task<bool> AlmacenFalso::isHistorySynced(QString chatId) { co_return sincronizados.count(chatId) > 0; }

QCoro::Task<std::optional<int64_t>> AlmacenFalso::cursorDeSync(QString chatId) {
    const auto it = cursores.find(chatId);
    co_return it == cursores.end() ? std::nullopt : std::optional<int64_t>(it->second);
}

QCoro::Task<void> AlmacenFalso::avanzarCursorDeSync(QString chatId, int64_t ms) {
    auto it = cursores.find(chatId);
    if (it == cursores.end() || it->second < ms) cursores[chatId] = ms;
    co_return;
}

QCoro::Task<void> AlmacenFalso::retrocederCursorDeSync(QString chatId, int64_t ms) {
    auto it = cursores.find(chatId);
    if (it != cursores.end() && it->second > ms) it->second = ms;
    co_return;
}

QCoro::Task<std::optional<int64_t>> AlmacenFalso::inicioContiguo(QString chatId) {
    if (fallarLecturas) throw LocalStoreError("lectura");
    const auto it = inicios.find(chatId);
    co_return it == inicios.end() ? std::nullopt : std::optional<int64_t>(it->second);
}

QCoro::Task<void> AlmacenFalso::bajarInicioContiguo(QString chatId, int64_t ms) {
    auto it = inicios.find(chatId);
    if (it == inicios.end() || it->second > ms) inicios[chatId] = ms;
    co_return;
}

QCoro::Task<std::optional<int64_t>> ServidorFalso::destacarMensaje(QString chatId, QString messageId) {
    anotar("destacarMensaje", chatId);
    mensajesDestacadosPedidos << messageId;
    if (compuertaDeFijados) co_await *compuertaDeFijados;
    quizasFallar("destacarMensaje");
    co_return destacadoEn;
}

QCoro::Task<void> ServidorFalso::quitarDestacado(QString chatId, QString messageId) {
    anotar("quitarDestacado", chatId);
    mensajesDestacadosPedidos << messageId;
    if (compuertaDeFijados) co_await *compuertaDeFijados;
    quizasFallar("quitarDestacado");
}

QCoro::Task<std::optional<Json>> ServidorFalso::fijarMensaje(QString chatId, QString messageId, QString duration) {
    anotar("fijarMensaje", chatId);
    pedidosDeFijar.emplace_back(messageId, duration);
    if (compuertaDeFijados) co_await *compuertaDeFijados;
    quizasFallar("fijarMensaje");
    auto copia = fijadoRespondido;
    co_return copia;
}

QCoro::Task<void> ServidorFalso::desfijarMensaje(QString chatId) {
    anotar("desfijarMensaje", chatId);
    if (compuertaDeFijados) co_await *compuertaDeFijados;
    quizasFallar("desfijarMensaje");
}
QCoro::Task<void> ServidorFalso::editMessage(QString chatId, QString messageId, QString text) {
    anotar("editMessage", chatId);
    cambiosDeMensajes.push_back(Json{{"op", "editMessage"},
                                     {"chatId", chatId.toStdString()},
                                     {"messageId", messageId.toStdString()},
                                     {"text", text.toStdString()}});
    if (compuertaDeCambios) co_await *compuertaDeCambios;
    quizasFallar("editMessage");
}

QCoro::Task<void> ServidorFalso::deleteMessage(QString chatId, QString messageId, bool paraTodos) {
    anotar("deleteMessage", chatId);
    cambiosDeMensajes.push_back(Json{{"op", "deleteMessage"},
                                     {"chatId", chatId.toStdString()},
                                     {"messageId", messageId.toStdString()},
                                     {"paraTodos", paraTodos}});
    maxBorradosEnVuelo = std::max(maxBorradosEnVuelo, ++borradosEnVuelo);
    if (compuertaDeCambios) co_await *compuertaDeCambios;
    --borradosEnVuelo;
    quizasFallar("deleteMessage");
    const auto it = fallarBorradoDe.find(messageId);
    if (it == fallarBorradoDe.end()) co_return;
    if (it->second.first == 0) throw ApiException(std::nullopt, it->second.second);
    throw ApiException(it->second.first, it->second.second);
}

QCoro::Task<void> ServidorFalso::reportMessage(QString messageId, QString reason, QString details) {
    anotar("reportMessage");
    cambiosDeMensajes.push_back(Json{{"op", "reportMessage"},
                                     {"messageId", messageId.toStdString()},
                                     {"reason", reason.toStdString()},
                                     {"details", details.toStdString()}});
    if (compuertaDeCambios) co_await *compuertaDeCambios;
    quizasFallar("reportMessage");
}

}  // namespace tolvan::test
