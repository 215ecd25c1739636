// Chats, access links, members, profile, blocks, filters, contacts, stickers, own links
// and uploads.

#include "features/workspace/data/workspace_repository.h"

#include "core/net/api_client.h"
#include "core/net/uploader.h"
#include "features/workspace/data/mi_tablero_repository.h"
#include "features/workspace/data/mobile_workspace_repository.h"
#include "features/workspace/data/rest_call.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {

using rest::chatPath;
using rest::convertido;
using rest::segmento;

namespace {

// A value's text form inside a contact map.
std::string textoDeContacto(const Json& value) {
    if (value.is_null()) return {};
    // Taken out directly because dump() would keep the JSON quotes: Ana would come back as "Ana"
    // with the quotes in the text.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    return value.dump();  // numbers as their decimal text; lists and maps as JSON
}

}  // namespace

// Keeps a reference, not a copy, so the client must outlive this repository. The operations are
// coroutines that read client_ through this, so the repository must also outlive any task still
// pending.
WorkspaceRepository::WorkspaceRepository(ApiClient& client) : client_(client) {}

// Built anew on each call. It holds only a pointer to the same client, so making one is cheap and
// nothing has to be kept in step between instances.
MobileWorkspaceRepository WorkspaceRepository::mobile() const { return MobileWorkspaceRepository(client_); }

MiTableroRepository WorkspaceRepository::miTablero() const { return MiTableroRepository(client_); }

// Receives a request already built by the caller. Failures still raise ApiException; only the
// shape is forgiven, so an empty map can mean an answer that was a list, a text or null.
QCoro::Task<Json> WorkspaceRepository::_pedirMapa(QCoro::Task<Json> request) {
    const Json body = co_await convertido(std::move(request));
    co_return rest::mapaOVacio(body);
}

// ---- Chats ----

QCoro::Task<JsonList> WorkspaceRepository::fetchChats() {
    const Json body = co_await convertido(client_.get(QStringLiteral("/api/chats")));
    // Strict: one element that is not an object fails the whole list, so a partial chat list is
    // never returned. The second argument is the name reported in the format error.
    co_return rest::listaDeMapas(body, "chats");
}

QCoro::Task<Json> WorkspaceRepository::createChat(QString name, bool isGroup, QStringList memberIds,
                                                  bool reusarDirecto) {
    Json body = {{"name", name.toStdString()}, {"isGroup", isGroup}, {"memberIds", rest::textos(memberIds)}};
    // The key is left out when false rather than sent as false, so an ordinary creation carries
    // just name, isGroup and memberIds.
    if (reusarDirecto) body["reusarDirecto"] = true;
    const Json answer = co_await convertido(client_.post(QStringLiteral("/api/chats"), std::move(body)));
    co_return rest::mapa(answer, "chat");
}

QCoro::Task<Json> WorkspaceRepository::patchChat(QString chatId, Json fields) {
    // The fields go out as given, with no check of names or values here. The answer must be an
    // object, and it is returned whole.
    const Json answer = co_await convertido(client_.patch(chatPath(chatId), std::move(fields)));
    co_return rest::mapa(answer, "chat");
}

QCoro::Task<void> WorkspaceRepository::deleteChat(QString chatId) {
    // The answer is dropped without looking at its shape. An id that segmento refuses throws
    // std::invalid_argument before any request is built; inside a coroutine that error reaches the
    // caller when the task is awaited, and convertido does not change it.
    co_await convertido(client_.del(chatPath(chatId)));
}

QCoro::Task<Json> WorkspaceRepository::openSelfChat() {
    // Without convertido here, a caller that catches only ApiException misses a failed request.
    // The shape check still applies and raises the format error.
    const Json answer = co_await client_.post(QStringLiteral("/api/chats/self"));
    co_return rest::mapa(answer, "chat");
}

QCoro::Task<void> WorkspaceRepository::markRead(QString chatId) {
    // Sends an empty object as the body, whereas hideChat and mostrarChat pass no body at all.
    co_await convertido(client_.post(chatPath(chatId, "/read"), Json::object()));
}

QCoro::Task<void> WorkspaceRepository::muteChat(QString chatId, bool muted) {
    // The inner braces are one key and value pair, which nlohmann reads as an object: {"muted":
    // true}. Unmuting is the same POST with false, not a DELETE.
    Json cuerpo{{"muted", muted}};
    co_await convertido(client_.post(chatPath(chatId, "/mute"), std::move(cuerpo)));
}

QCoro::Task<void> WorkspaceRepository::hideChat(QString chatId) {
    co_await convertido(client_.post(chatPath(chatId, "/hide")));
}

QCoro::Task<void> WorkspaceRepository::mostrarChat(QString chatId) {
    co_await convertido(client_.post(chatPath(chatId, "/mostrar")));
}

QCoro::Task<std::optional<int64_t>> WorkspaceRepository::pinChat(QString chatId, bool pinned) {
    Json cuerpo{{"pinned", pinned}};
    const Json answer = co_await convertido(client_.post(chatPath(chatId, "/pin"), std::move(cuerpo)));
    // Nothing comes back when pinnedAt is missing or null, or when the answer is not an object. A
    // pinnedAt of another kind, such as a text, is a format error even though the request itself
    // succeeded.
    co_return rest::enteroOpcional(answer, "pinnedAt");
}

QCoro::Task<std::optional<int64_t>> WorkspaceRepository::archiveChat(QString chatId, bool archived) {
    Json cuerpo{{"archived", archived}};
    const Json answer = co_await convertido(client_.post(chatPath(chatId, "/archive"), std::move(cuerpo)));
    co_return rest::enteroOpcional(answer, "archivedAt");
}

QCoro::Task<void> WorkspaceRepository::markChatUnread(QString chatId) {
    // The flag is fixed at true. The opposite direction goes through markRead and its own path.
    Json cuerpo{{"unread", true}};
    co_await convertido(client_.post(chatPath(chatId, "/unread"), std::move(cuerpo)));
}

QCoro::Task<void> WorkspaceRepository::permitirAsistentes(QString chatId, bool permitidos) {
    Json cuerpo{{"permitidos", permitidos}};
    co_await convertido(client_.patch(chatPath(chatId, "/agentes"), std::move(cuerpo)));
}

// ---- Chat access links and members ----

QCoro::Task<JsonList> WorkspaceRepository::fetchChatLinks(QString chatId) {
    // Sent as the query ?asistentes=1 on every call, so callers cannot ask for the list without
    // it.
    QueryParams consulta{{QStringLiteral("asistentes"), QStringLiteral("1")}};
    const Json answer = co_await convertido(client_.get(chatPath(chatId, "/links"), std::move(consulta)));
    co_return rest::listaDeMapas(answer, "links");
}

QCoro::Task<Json> WorkspaceRepository::createChatLink(QString chatId, QString label) {
    Json cuerpo{{"label", label.toStdString()}};
    const Json answer = co_await convertido(client_.post(chatPath(chatId, "/links"), std::move(cuerpo)));
    co_return rest::mapa(answer, "link");
}

QCoro::Task<void> WorkspaceRepository::revokeChatLink(QString chatId, QString linkId) {
    // The tail ends in "/" so that the encoded link id can follow. Chat "c1" and link "a/b" give
    // /api/chats/c1/links/a%2Fb.
    co_await convertido(client_.del(chatPath(chatId, "/links/") + segmento(linkId)));
}

QCoro::Task<Json> WorkspaceRepository::addMember(QString chatId, QString userId) {
    Json cuerpo{{"userId", userId.toStdString()}};
    const Json answer = co_await convertido(client_.post(chatPath(chatId, "/members"), std::move(cuerpo)));
    co_return rest::mapa(answer, "chat");
}

QCoro::Task<Json> WorkspaceRepository::setMemberAdmin(QString chatId, QString userId, bool isAdmin) {
    Json cuerpo{{"isAdmin", isAdmin}};
    const Json answer =
        co_await convertido(client_.patch(chatPath(chatId, "/members/") + segmento(userId), std::move(cuerpo)));
    // Like addMember, this answers the chat as an object and not the member. removeMember gives no
    // answer.
    co_return rest::mapa(answer, "chat");
}

QCoro::Task<void> WorkspaceRepository::removeMember(QString chatId, QString userId) {
    co_await convertido(client_.del(chatPath(chatId, "/members/") + segmento(userId)));
}

// ---- Profile, account, blocks and starred messages ----

QCoro::Task<Json> WorkspaceRepository::fetchMe() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/me")));
    if (!answer.is_object()) fallaDeFormato("me", "un objeto");
    const auto user = answer.find("user");
    if (user == answer.end() || !user->is_object()) fallaDeFormato("user", "un objeto");
    // The user is copied and the two side objects are placed inside it, so {"user": {"id": "u1"},
    // "policies": {}} becomes {"id": "u1", "policies": {}}. A key of the same name already in the
    // user is overwritten; a side value that is missing or not an object is skipped without an
    // error.
    Json result = *user;
    for (const char* key : {"policies", "capacidades"}) {
        const auto it = answer.find(key);
        if (it != answer.end() && it->is_object()) result[key] = *it;
    }
    co_return result;
}

QCoro::Task<Json> WorkspaceRepository::patchMe(std::optional<QString> name, std::optional<QString> phone,
                                               std::optional<QString> avatarUrl) {
    // Starts as an object because a default Json is null: with no field given, the request still
    // carries {}.
    Json body = Json::object();
    if (name) body["name"] = name->toStdString();
    if (phone) body["phone"] = phone->toStdString();
    // Only the avatar treats empty as null. An empty name or phone is sent as an empty text, and
    // an absent value of any of the three leaves its key out.
    if (avatarUrl) body["avatarUrl"] = avatarUrl->isEmpty() ? Json() : Json(avatarUrl->toStdString());
    const Json answer = co_await convertido(client_.patch(QStringLiteral("/api/me"), std::move(body)));
    if (!answer.is_object()) fallaDeFormato("me", "un objeto");
    const auto user = answer.find("user");
    if (user == answer.end()) fallaDeFormato("user", "un objeto");
    // Returns the user alone. Unlike fetchMe, policies and capacidades are not merged in, so this
    // result should not replace a fetchMe result whole.
    co_return rest::mapa(*user, "user");
}

QCoro::Task<void> WorkspaceRepository::deleteAccount() { co_await convertido(client_.del(QStringLiteral("/api/me"))); }

QCoro::Task<JsonList> WorkspaceRepository::blockedUsers() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/me/blocks")));
    co_return rest::listaDeMapas(answer, "blocks");
}

QCoro::Task<void> WorkspaceRepository::blockUser(QString userId) {
    co_await convertido(client_.post(QStringLiteral("/api/users/") + segmento(userId) + QStringLiteral("/block")));
}

QCoro::Task<void> WorkspaceRepository::unblockUser(QString userId) {
    // Same path as blockUser; the method alone, DELETE instead of POST, makes it the reverse.
    co_await convertido(client_.del(QStringLiteral("/api/users/") + segmento(userId) + QStringLiteral("/block")));
}

QCoro::Task<JsonList> WorkspaceRepository::misDestacados() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/me/destacados")));
    // Everything about the shape is forgiven here: a body that is not an object, a missing list or
    // a list of another kind gives an empty list, and entries that are not objects are dropped.
    // Request failures still raise ApiException.
    if (!answer.is_object()) co_return JsonList{};
    const auto list = answer.find("destacados");
    if (list == answer.end()) co_return JsonList{};
    co_return rest::listaDeMapasLeniente(*list);
}

// ---- Chat filters ----

QCoro::Task<JsonList> WorkspaceRepository::fetchChatFilters() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/me/chat-filters")));
    // Lenient, so a malformed filter costs only itself. The create and update calls below are
    // strict about their single answer.
    co_return rest::listaDeMapasLeniente(answer);
}

QCoro::Task<Json> WorkspaceRepository::createChatFilter(QString name, QStringList memberIds) {
    Json cuerpo{{"name", name.toStdString()}, {"memberIds", rest::textos(memberIds)}};
    const Json answer = co_await convertido(client_.post(QStringLiteral("/api/me/chat-filters"), std::move(cuerpo)));
    co_return rest::mapa(answer, "filter");
}

QCoro::Task<Json> WorkspaceRepository::updateChatFilter(QString filterId, QString name, QStringList memberIds) {
    // Both fields are always sent, even when one of them is unchanged, so the caller must pass the
    // current name and the full member list. An empty list goes out as [].
    Json cuerpo{{"name", name.toStdString()}, {"memberIds", rest::textos(memberIds)}};
    const Json answer = co_await convertido(
        client_.patch(QStringLiteral("/api/me/chat-filters/") + segmento(filterId), std::move(cuerpo)));
    co_return rest::mapa(answer, "filter");
}

QCoro::Task<void> WorkspaceRepository::deleteChatFilter(QString filterId) {
    co_await convertido(client_.del(QStringLiteral("/api/me/chat-filters/") + segmento(filterId)));
}

QCoro::Task<std::optional<QStringList>> WorkspaceRepository::fetchChatFilterOrder() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/me/chat-filters/orden")));
    if (!answer.is_object()) fallaDeFormato("orden", "un objeto");
    const auto orden = answer.find("orden");
    // Nothing and an empty list are distinct results: {"orden": null} or a missing key gives
    // nullopt, while {"orden": []} gives an empty list.
    if (orden == answer.end() || !orden->is_array()) co_return std::nullopt;
    QStringList out;
    for (const auto& element : *orden)
        out << QString::fromStdString(element.is_string() ? element.get<std::string>() : element.dump());
    co_return out;
}

QCoro::Task<void> WorkspaceRepository::saveChatFilterOrder(QStringList orden) {
    Json cuerpo{{"orden", rest::textos(orden)}};
    co_await convertido(client_.put(QStringLiteral("/api/me/chat-filters/orden"), std::move(cuerpo)));
}

// ---- Contacts, users and agents ----

QCoro::Task<JsonList> WorkspaceRepository::fetchContacts() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/contacts")));
    JsonList out;
    for (const Json& contact : rest::listaDeMapas(answer, "contacts")) {
        Json texts = Json::object();
        // Fills a fresh object under the same keys. {"name": "Ana", "age": 30, "phone": null}
        // becomes {"name": "Ana", "age": "30", "phone": ""}, so readers can take any value as
        // text.
        for (auto it = contact.begin(); it != contact.end(); ++it) texts[it.key()] = textoDeContacto(it.value());
        out.push_back(std::move(texts));
    }
    co_return out;
}

QCoro::Task<JsonList> WorkspaceRepository::searchUsers(QString query) {
    // Trimming serves only the length test; the query is sent as typed. " an " passes with 2 units
    // and keeps its spaces, while " a " returns without a request.
    if (query.trimmed().size() < 2) co_return JsonList{};
    QueryParams consulta{{QStringLiteral("q"), query}};
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/contacts/search"), std::move(consulta)));
    co_return rest::listaDeMapas(answer, "users");
}

QCoro::Task<JsonList> WorkspaceRepository::fetchAgents() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/agents")));
    co_return rest::listaDeMapas(answer, "agents");
}

QCoro::Task<std::vector<AvailabilityPerson>> WorkspaceRepository::people() {
    // The temporary repository is a named local so that it lives in this coroutine's frame until
    // the inner task ends. Nothing is converted here, so a failed request arrives as RequestError
    // and not as ApiException.
    auto secciones = mobile();
    co_return co_await secciones.people();
}

// ---- Stickers ----

QCoro::Task<JsonList> WorkspaceRepository::stickers() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/stickers")));
    co_return rest::listaDeMapasLeniente(answer);
}

QCoro::Task<void> WorkspaceRepository::addSticker(QString mediaUrl, std::optional<bool> favorito) {
    Json body = {{"mediaUrl", mediaUrl.toStdString()}};
    // Three cases: no value leaves the key out, while true and false are both sent as given.
    if (favorito) body["favorite"] = *favorito;
    co_await convertido(client_.post(QStringLiteral("/api/stickers"), std::move(body)));
}

QCoro::Task<void> WorkspaceRepository::removeSticker(QString mediaUrl) {
    Json cuerpo{{"mediaUrl", mediaUrl.toStdString()}};
    // This DELETE carries a body: the sticker is named by its media URL, which is not put in the
    // path.
    co_await convertido(client_.del(QStringLiteral("/api/stickers"), std::move(cuerpo)));
}

// ---- The user's own access links ----

QCoro::Task<Json> WorkspaceRepository::createSoloLink(QString label, QString chatName) {
    Json cuerpo{{"label", label.toStdString()}, {"chatName", chatName.toStdString()}};
    const Json answer = co_await convertido(client_.post(QStringLiteral("/api/links"), std::move(cuerpo)));
    co_return rest::mapa(answer, "link");
}

QCoro::Task<Json> WorkspaceRepository::misEnlaces() {
    const Json answer = co_await convertido(client_.get(QStringLiteral("/api/links/mine")));
    // The answer must be an object here, not a list as in fetchChatLinks.
    co_return rest::mapa(answer, "links");
}

QCoro::Task<void> WorkspaceRepository::revocarEnlace(QString linkId) {
    co_await convertido(client_.del(QStringLiteral("/api/links/") + segmento(linkId)));
}

QCoro::Task<void> WorkspaceRepository::reasignarEnlace(QString linkId, QString chatId) {
    // The chat id travels in the body, so it is neither encoded nor refused when empty; only the
    // link id passes through segmento.
    Json cuerpo{{"chatId", chatId.toStdString()}};
    co_await convertido(client_.post(QStringLiteral("/api/links/") + segmento(linkId) + QStringLiteral("/reasignar"),
                                     std::move(cuerpo)));
}

QCoro::Task<QString> WorkspaceRepository::rotarEnlace(QString linkId) {
    const Json answer = co_await convertido(
        client_.post(QStringLiteral("/api/links/") + segmento(linkId) + QStringLiteral("/rotate"), Json::object()));
    if (!answer.is_object()) fallaDeFormato("credential", "un texto");
    const auto credential = answer.find("credential");
    // A missing credential and one of another kind raise the same format error. By then the
    // request has already succeeded, so that error does not mean the rotation was refused.
    if (credential == answer.end() || !credential->is_string()) fallaDeFormato("credential", "un texto");
    co_return QString::fromStdString(credential->get<std::string>());
}

QCoro::Task<void> WorkspaceRepository::cancelarAcceso(QString claimId) {
    // Takes the id of a claim, not of a link; revocarEnlace is the call that deletes a link.
    co_await convertido(client_.del(QStringLiteral("/api/links/claims/") + segmento(claimId)));
}

// ---- Uploads ----

static_assert(WorkspaceRepository::kEsperaSinAvance == Uploader::kEsperaSinAvanceMs,
              "the repository's no-progress limit is the uploader's");

QCoro::Task<QString> WorkspaceRepository::subirBytes(QByteArray bytes, QString fileName,
                                                     std::function<void(double)> onProgress,
                                                     std::shared_ptr<CorteDeSubida> corte) {
    // The uploader is a local of this coroutine, and awaiting inside it keeps the uploader alive
    // until the upload ends. Returning its task directly would destroy it first. Errors pass on as
    // the uploader raises them, without convertido.
    Uploader uploader(client_);
    co_return co_await uploader.uploadBytesRelative(std::move(bytes), std::move(fileName), std::move(onProgress),
                                                    std::move(corte));
}

QCoro::Task<QString> WorkspaceRepository::subirArchivo(QString filePath, QString fileName,
                                                       std::function<void(double)> onProgress,
                                                       std::shared_ptr<CorteDeSubida> corte,
                                                       std::optional<int64_t> recorteDesdeMs,
                                                       std::optional<int64_t> recorteHastaMs) {
    Uploader uploader(client_);
    // The two trim bounds are handed on unchecked, in milliseconds, and either may be absent.
    // Apart from them and the file path, the call matches subirBytes.
    co_return co_await uploader.uploadFileRelative(std::move(filePath), std::move(fileName), std::move(onProgress),
                                                   std::move(corte), recorteDesdeMs, recorteHastaMs);
}

// Uses the uploader's plain uploadFile instead of the Relative calls and offers no progress, cut
// handle or trimming. It does not override the port, so it is reached only through this class.
QCoro::Task<QString> WorkspaceRepository::uploadFile(QString filePath, QString fileName) {
    Uploader uploader(client_);
    co_return co_await uploader.uploadFile(std::move(filePath), std::move(fileName));
}

}  // namespace tolvan
