// The test server's answers to the calls of the server port: one class, here only, so that a
// new call of the port is written in this file (what it records and answers) and nowhere
// else of the fake. What the tests set and read is ServidorFalso's, in fakes.h.

#include "fakes.h"

#include "core/clock.h"
#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tolvan::test {
namespace {

// Turns ids into a JSON array of UTF-8 strings for the recorded requests. The order and any
// duplicates are kept.
Json idsComoJson(const QStringList& ids) {
    // A default Json is null, so starting from an array makes an empty id list come out as [] and
    // not as null.
    Json lista = Json::array();
    for (const auto& id : ids) lista.push_back(id.toStdString());
    return lista;
}

// Builds the record that the board calls push to `pedidosDeTablero`. The body may be any JSON
// value: an object of fields, a bare array (the column order) or null (a label deletion).
Json pedidoDeTablero(const char* op, const QString& id, Json body) {
    return Json{{"op", op}, {"id", id.toStdString()}, {"body", std::move(body)}};
}

// A body of the "position" alone: a reorder (no move nor edit sends it with other fields).
std::optional<int> soloPosicion(const Json& campos) {
    // Both branches give an iterator of `campos`, so one comparison with end() covers a value that
    // is no object, an object with more or fewer than one key, and a single key with another name.
    const auto it = campos.is_object() && campos.size() == 1 ? campos.find("position") : campos.end();
    // The type is checked before get<int>(), so {"position": 3} gives 3, while {"position": null}
    // and {"position": 2.5} give nothing and are treated as ordinary edits by the callers.
    if (it == campos.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int>();
}

// Answers the calls of the port from the state held in ServidorFalso. The common order is to
// record the call, wait at a gate if the test set one, look for a failure with quizasFallar and
// then build the answer. Recording first lets a test see a call that is still held or that fails;
// looking for the failure after the gate lets a test decide the outcome while the call is held.
// Parameters are taken by value, so they live in the coroutine's frame and stay valid across a
// wait.
class RespuestasDelServidorFalso final : public ServidorFalso {
public:
    explicit RespuestasDelServidorFalso(const Clock& clock) : ServidorFalso(clock) {}

    QCoro::Task<Json> fetchMe() override {
        anotar("fetchMe");
        quizasFallar("fetchMe");
        auto copia = me;  // co_return of an lvalue moves it away
        co_return copia;
    }

    QCoro::Task<JsonList> fetchChats() override {
        anotar("fetchChats");
        quizasFallar("fetchChats");
        auto copia = chats;  // co_return of an lvalue moves it away
        co_return copia;
    }

    QCoro::Task<JsonList> fetchContacts() override {
        anotar("fetchContacts");
        quizasFallar("fetchContacts");
        auto copia = contactos;  // co_return of an lvalue moves it away
        co_return copia;
    }

    // Filters the chat's messages by time and then cuts the page by position, so the test must
    // store them oldest first. `before` filters only when `after` is absent; with both given,
    // `after` decides. A message without "createdAtMs" counts as time 0.
    QCoro::Task<JsonList> fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                        std::optional<int64_t> after) override {
        anotar("fetchMessages", chatId, after);
        // Only requests with `before` are kept here, with their limit, so a test can check the
        // paging backwards apart from the first load and the catch-up. They are kept before the
        // gate, so a held page is visible too.
        if (before) paginasPedidas.push_back({chatId, limit, *before});
        // The messages are read after this wait, so what the test adds to the chat while the call
        // is held is part of the answer.
        if (compuertaDeMensajes) co_await *compuertaDeMensajes;
        quizasFallar("fetchMessages");
        // A page of history. With messages at 10, 20, 30 and 40, `before` 40 and limit 2, the
        // filter leaves 10, 20, 30 and the cut gives 20, 30. The comparison is strict, so the
        // message at `before` itself is not sent again.
        if (before && !after) {
            JsonList antes;
            // The index operator adds an empty list for a chat not seen before, so an unknown chat
            // answers an empty page and not an error.
            for (const auto& m : mensajes[chatId])
                if (m.value("createdAtMs", int64_t{0}) < *before) antes.push_back(m);
            // Erasing from the front keeps the newest `limit` messages, those next to the point
            // the client already has. The size check keeps `end() - limit` from going before the
            // start of the list.
            if (static_cast<int>(antes.size()) > limit) antes.erase(antes.begin(), antes.end() - limit);
            co_return antes;
        }
        JsonList r;
        for (const auto& m : mensajes[chatId]) {
            const int64_t t = m.value("createdAtMs", int64_t{0});
            // Strictly later than `after`, so the message the client already holds at that time is
            // left out. Without `after` every message passes.
            if (!after || t > *after) r.push_back(m);
        }
        // With messages at 10, 20, 30 and 40 and limit 2, `after` 10 gives 20, 30, so the client
        // can go on from 30 without a gap; with neither bound the answer is 30, 40.
        if (static_cast<int>(r.size()) > limit) {
            // The newest page without `after`, the oldest after it.
            if (after)
                r.resize(static_cast<size_t>(limit));
            else
                r.erase(r.begin(), r.end() - limit);
        }
        co_return r;
    }

    QCoro::Task<void> markRead(QString chatId) override {
        anotar("markRead", chatId);
        quizasFallar("markRead");
        co_return;
    }

    // Not a coroutine itself: it records the call and hands over the task of enlacesFalsos, which
    // settles the answer.
    QCoro::Task<JsonList> fetchChatLinks(QString chatId) override {
        anotar("fetchChatLinks", chatId);
        return enlacesFalsos(chatId);
    }

    QCoro::Task<JsonList> fetchChatFilters() override {
        anotar("fetchChatFilters");
        quizasFallar("fetchChatFilters");
        auto copia = filtros;  // co_return of an lvalue moves it away
        co_return copia;
    }

    QCoro::Task<std::optional<QStringList>> fetchChatFilterOrder() override {
        anotar("fetchChatFilterOrder");
        quizasFallar("fetchChatFilterOrder");
        auto copia = ordenDeLaBarra;  // co_return of an lvalue moves it away
        co_return copia;
    }

    // The list is copied after the gate and the failure check, so the answer holds what `personas`
    // contains when the call is released, not when it was made.
    QCoro::Task<std::vector<AvailabilityPerson>> people() override {
        anotar("people");
        if (compuertaDePersonas) co_await *compuertaDePersonas;
        quizasFallar("people");
        auto copia = personas;  // co_return of an lvalue moves it away
        co_return copia;
    }

    // Answers at once from the set list: there is no gate here and no call to quizasFallar.
    QCoro::Task<JsonList> blockedUsers() override {
        anotar("blockedUsers");
        auto copia = bloqueados;
        co_return copia;
    }

    QCoro::Task<JsonList> misDestacados() override {
        anotar("misDestacados");
        auto copia = destacados;
        co_return copia;
    }

    // The unnamed flag is not recorded, so a test cannot read it from the fake. The answer is
    // `creado` as the test set it, whatever name and members were asked for.
    QCoro::Task<Json> createChat(QString name, bool, QStringList memberIds, bool reusarDirecto) override {
        anotar("createChat", name);
        // Kept before the failure check, unlike `miembrosCreados` below: after a failed creation
        // this tells what was asked for, while the members are still those of the last creation
        // that got past the check.
        reusarDirectoPedido = reusarDirecto;
        quizasFallar("createChat");
        miembrosCreados = memberIds;
        auto copia = creado;
        co_return copia;
    }

    // Only the chat is recorded; the flag has no name and is dropped, so muting and unmuting look
    // the same in the record.
    QCoro::Task<void> muteChat(QString chatId, bool) override {
        anotar("muteChat", chatId);
        quizasFallar("muteChat");
        co_return;
    }

    QCoro::Task<void> mostrarChat(QString chatId) override {
        anotar("mostrarChat", chatId);
        quizasFallar("mostrarChat");
        co_return;
    }

    // Uploads answer "/uploads/<n>-<file name>" after reporting 0.5 and 1.0; with
    // `compuertaDeSubidas` set they wait there first. A cut handle that is cut by then makes
    // them fail as the uploader does.
    QCoro::Task<QString> subirBytes(QByteArray, QString fileName, AlAvanzar alAvanzar,
                                    std::shared_ptr<CorteDeSubida> corte) override {
        anotar("subirBytes");
        // Checked before subirFalso starts, so a failure set for this call comes before any
        // progress is reported. The bytes are not looked at; the name is what goes on to
        // subirFalso.
        quizasFallar("subirBytes");
        co_return co_await subirFalso(fileName, std::move(alAvanzar), std::move(corte));
    }

    // Shares subirFalso with subirBytes but is recorded and made to fail under its own name, so a
    // test can tell the two ways of uploading apart. The path and the two optional numbers are
    // ignored.
    QCoro::Task<QString> subirArchivo(QString, QString fileName, AlAvanzar alAvanzar,
                                      std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t>,
                                      std::optional<int64_t>) override {
        anotar("subirArchivo");
        quizasFallar("subirArchivo");
        co_return co_await subirFalso(fileName, std::move(alAvanzar), std::move(corte));
    }

    QCoro::Task<JsonList> stickers() override {
        anotar("stickers");
        quizasFallar("stickers");
        co_return misStickers;
    }

    // Adds or updates by media URL, so adding the same URL twice leaves one sticker. The list
    // changes after the failure check, so a failed call leaves it as it was.
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) override {
        anotar("addSticker");
        quizasFallar("addSticker");
        for (auto& s : misStickers)
            if (s.value("mediaUrl", "") == mediaUrl.toStdString()) {
                // An absent `favorito` means that nothing was said about it: a sticker already
                // marked keeps its mark when it is added again.
                if (favorito) s["favorite"] = *favorito;
                co_return;
            }
        Json s = Json::object();
        s["mediaUrl"] = mediaUrl.toStdString();
        // A new sticker gets the "favorite" key only when the caller gave a value, so absent stays
        // different from false.
        if (favorito) s["favorite"] = *favorito;
        misStickers.push_back(std::move(s));
        co_return;
    }

    // Answers `trabajoRegistrado` with `id` and `text` set; the attachments are kept in
    // `adjuntosRegistrados`.
    QCoro::Task<Json> registrarTrabajo(QString taskId, JsonList adjuntos, QString texto) override {
        anotar("registrarTrabajo", taskId);
        quizasFallar("registrarTrabajo");
        // Taken after the failure check, so a failed call does not replace the attachments of an
        // earlier one.
        adjuntosRegistrados = std::move(adjuntos);
        Json entrada = Json::object();
        // anotar has already run, so the count includes this call and the first entry is "wl-1".
        // Failed calls count too: after one failure, the first success is "wl-2".
        entrada["id"] = "wl-" + std::to_string(cuantas("registrarTrabajo"));
        entrada["text"] = texto.toStdString();
        // The time comes from the clock given to the fake and not from the system, so a test
        // controls it.
        entrada["atMs"] = clock_.now();
        co_return entrada;
    }

    // Each waits at `compuertaDeInteracciones` when set, then fails as `fallar` says or
    // answers `respondidos[messageId]` (the message as the server has it; {"id": messageId}
    // when the test set none). The calls are kept in `interacciones`.
    QCoro::Task<Json> responderEvento(QString chatId, QString messageId, std::optional<QString> response) override {
        // The "response" key is present in both cases: an absent response is recorded as JSON
        // null, which a test can compare with directly.
        Json pedido = {{"op", "responderEvento"},
                       {"chatId", chatId.toStdString()},
                       {"messageId", messageId.toStdString()},
                       {"response", response ? Json(response->toStdString()) : Json()}};
        // The task is started here and awaited on the next line; a failure inside interactuar
        // comes out of that co_await and so reaches the caller of this method.
        auto t = interactuar(std::move(pedido));
        co_return co_await t;
    }

    // Here an absent event leaves the key out of the record, unlike the null that responderEvento
    // writes for an absent response. A cancellation without an event is thus recorded with
    // "cancel" and no "event".
    QCoro::Task<Json> cambiarEvento(QString chatId, QString messageId, bool cancel,
                                    std::optional<Json> event) override {
        Json pedido = {{"op", "cambiarEvento"},
                       {"chatId", chatId.toStdString()},
                       {"messageId", messageId.toStdString()},
                       {"cancel", cancel}};
        if (event) pedido["event"] = *event;
        auto t = interactuar(std::move(pedido));
        co_return co_await t;
    }

    QCoro::Task<Json> votarEncuesta(QString chatId, QString messageId, QStringList optionIds) override {
        // An explicit array, so that withdrawing all votes is recorded as [] and not as null.
        Json ids = Json::array();
        for (const QString& id : optionIds) ids.push_back(id.toStdString());
        Json pedido = {{"op", "votarEncuesta"},
                       {"chatId", chatId.toStdString()},
                       {"messageId", messageId.toStdString()},
                       {"optionIds", ids}};
        auto t = interactuar(std::move(pedido));
        co_return co_await t;
    }

    // Goes through interactuar as the other interactions do, so it has the same gate and failures.
    // The message that interactuar answers is dropped, since this call of the port returns
    // nothing.
    QCoro::Task<void> reactToMessage(QString chatId, QString messageId, QString emoji) override {
        Json pedido = {{"op", "reactToMessage"},
                       {"chatId", chatId.toStdString()},
                       {"messageId", messageId.toStdString()},
                       {"emoji", emoji.toStdString()}};
        auto t = interactuar(std::move(pedido));
        co_await t;
    }

    // ---- The chat list, group administration, profile and blocking ----
    // Each is recorded (`anotar`, with the chat, filter or user id) and in `pedidosDeLista`
    // ({"op", "id", "body"}), waits at `compuertaDeLista` when set, then fails as `fallar`
    // says. pinChat and archiveChat answer `marcaDelServidor` when set, else the clock's now
    // (nothing when clearing); the filters answer {"id": "f<n>", "name", "memberIds"}; the
    // group calls answer `chatRespondido` when set, else {"id", and the fields sent};
    // patchMe answers `usuarioRespondido`.
    QCoro::Task<std::optional<int64_t>> pinChat(QString chatId, bool pinned) override {
        // A QCoro task begins to run when it is created, so the request is under way from this
        // line; the co_await below waits for its end and rethrows its failure. The other list
        // calls follow the same two steps.
        auto pedido = pedirDeLista("pinChat", chatId, Json{{"pinned", pinned}});
        co_await pedido;
        // Clearing answers no mark even when the test set `marcaDelServidor`, which applies to
        // setting the pin alone.
        if (!pinned) co_return std::nullopt;
        // The clock is read after the wait, so a pin that was held at the gate carries the time of
        // its release.
        co_return marcaDelServidor ? *marcaDelServidor : clock_.now();
    }

    // The same rule as pinChat: a mark when archiving, nothing when taking the chat out of the
    // archive.
    QCoro::Task<std::optional<int64_t>> archiveChat(QString chatId, bool archived) override {
        auto pedido = pedirDeLista("archiveChat", chatId, Json{{"archived", archived}});
        co_await pedido;
        if (!archived) co_return std::nullopt;
        co_return marcaDelServidor ? *marcaDelServidor : clock_.now();
    }

    QCoro::Task<void> markChatUnread(QString chatId) override {
        auto pedido = pedirDeLista("markChatUnread", chatId, Json::object());
        co_await pedido;
    }

    QCoro::Task<void> hideChat(QString chatId) override {
        auto pedido = pedirDeLista("hideChat", chatId, Json::object());
        co_await pedido;
    }

    QCoro::Task<void> deleteChat(QString chatId) override {
        auto pedido = pedirDeLista("deleteChat", chatId, Json::object());
        co_await pedido;
    }

    // A new filter has no id yet, so the request is recorded with an empty id and the name and
    // members as its body.
    QCoro::Task<Json> createChatFilter(QString name, QStringList memberIds) override {
        Json filtro{{"name", name.toStdString()}, {"memberIds", idsComoJson(memberIds)}};
        auto pedido = pedirDeLista("createChatFilter", QString(), filtro);
        co_await pedido;
        // Set once the request is over, so the recorded body has no id and a test can compare it
        // with just what the client sent. The count is read after the wait too, so it includes
        // creations recorded meanwhile.
        filtro["id"] = "f" + std::to_string(cuantas("createChatFilter"));
        co_return filtro;
    }

    // Echoes the name and members with the given id, and does not touch `filtros`: a later
    // fetchChatFilters answers the test's list, unchanged by this call.
    QCoro::Task<Json> updateChatFilter(QString filterId, QString name, QStringList memberIds) override {
        Json filtro{{"name", name.toStdString()}, {"memberIds", idsComoJson(memberIds)}};
        auto pedido = pedirDeLista("updateChatFilter", filterId, filtro);
        co_await pedido;
        filtro["id"] = filterId.toStdString();
        co_return filtro;
    }

    QCoro::Task<void> deleteChatFilter(QString filterId) override {
        auto pedido = pedirDeLista("deleteChatFilter", filterId, Json::object());
        co_await pedido;
        // A failure for single filters, on top of the one for the whole operation: when several
        // are deleted, a test can make one fail and let the others through. It comes after the
        // wait and after the request was recorded.
        if (filtrosQueFallan.count(filterId)) throw ApiException(500, QStringLiteral("fallo 500"));
    }

    QCoro::Task<void> saveChatFilterOrder(QStringList orden) override {
        // The order is wrapped in an object under "orden", while the board's column order is
        // recorded as a bare array.
        auto pedido = pedirDeLista("saveChatFilterOrder", QString(), Json{{"orden", idsComoJson(orden)}});
        co_await pedido;
    }

    // Without a set chat the answer echoes the change: {"name": "X"} on chat "c1" answers {"name":
    // "X", "id": "c1"}. The id is added after the request, so it is not in the recorded body.
    QCoro::Task<Json> patchChat(QString chatId, Json fields) override {
        auto pedido = pedirDeLista("patchChat", chatId, fields);
        co_await pedido;
        if (chatRespondido) co_return *chatRespondido;
        fields["id"] = chatId.toStdString();
        co_return fields;
    }

    QCoro::Task<void> permitirAsistentes(QString chatId, bool permitidos) override {
        auto pedido = pedirDeLista("permitirAsistentes", chatId, Json{{"permitidos", permitidos}});
        co_await pedido;
    }

    // Without a set chat the answer is the id alone; the user is found in the recorded body. A
    // test that needs the new member list in the answer must set `chatRespondido`.
    QCoro::Task<Json> addMember(QString chatId, QString userId) override {
        auto pedido = pedirDeLista("addMember", chatId, Json{{"userId", userId.toStdString()}});
        co_await pedido;
        if (chatRespondido) co_return *chatRespondido;
        co_return Json{{"id", chatId.toStdString()}};
    }

    // The role wanted is in the recorded body; as in addMember, the answer without a set chat
    // carries just the id and not the new role.
    QCoro::Task<Json> setMemberAdmin(QString chatId, QString userId, bool isAdmin) override {
        auto pedido = pedirDeLista("setMemberAdmin", chatId, Json{{"userId", userId.toStdString()}, {"isAdmin", isAdmin}});
        co_await pedido;
        if (chatRespondido) co_return *chatRespondido;
        co_return Json{{"id", chatId.toStdString()}};
    }

    QCoro::Task<void> removeMember(QString chatId, QString userId) override {
        auto pedido = pedirDeLista("removeMember", chatId, Json{{"userId", userId.toStdString()}});
        co_await pedido;
    }

    // Only the fields that were given go into the body, so a test can tell a field left alone from
    // one that was changed. The answer does not depend on them.
    QCoro::Task<Json> patchMe(std::optional<QString> name, std::optional<QString> phone,
                              std::optional<QString> avatarUrl) override {
        Json body = Json::object();
        if (name) body["name"] = name->toStdString();
        if (phone) body["phone"] = phone->toStdString();
        // Three cases: no value leaves the key out, an empty string asks to remove the picture and
        // is recorded as null, and any other string is recorded as it is.
        if (avatarUrl) body["avatarUrl"] = avatarUrl->isEmpty() ? Json() : Json(avatarUrl->toStdString());
        auto pedido = pedirDeLista("patchMe", QString(), body);
        co_await pedido;
        // Copied after the wait, so a user set while the call is held is the one answered.
        auto copia = usuarioRespondido;
        co_return copia;
    }

    QCoro::Task<void> deleteAccount() override {
        auto pedido = pedirDeLista("deleteAccount", QString(), Json::object());
        co_await pedido;
    }

    QCoro::Task<void> blockUser(QString userId) override {
        auto pedido = pedirDeLista("blockUser", userId, Json::object());
        co_await pedido;
    }

    QCoro::Task<void> unblockUser(QString userId) override {
        auto pedido = pedirDeLista("unblockUser", userId, Json::object());
        co_await pedido;
    }

    // searchUsers answers `usuariosBuscados`, misEnlaces `misEnlacesRespondidos`, the
    // created links {"id": "lnk<n>", "label"}, rotarEnlace "cred-<id>", fetchAgents
    // `agentes`, fetchMessageReceipts the first of `acusesRespondidos` (taken when called),
    // else {"messageId"}, after waiting at the first of `compuertasDeAcuses` when one is
    // left (taken when called too, so that each call has its own); `fallar` is looked at
    // again after that wait.
    QCoro::Task<JsonList> searchUsers(QString query) override {
        // The search has no chat or user to name, so the id is empty and the text goes in the body
        // under "q". The answer is not filtered by it.
        auto pedido = pedirDeLista("searchUsers", QString(), Json{{"q", query.toStdString()}});
        co_await pedido;
        auto copia = usuariosBuscados;
        co_return copia;
    }

    QCoro::Task<Json> createSoloLink(QString label, QString chatName) override {
        auto pedido = pedirDeLista("createSoloLink", QString(),
                                   Json{{"label", label.toStdString()}, {"chatName", chatName.toStdString()}});
        co_await pedido;
        // createSoloLink and createChatLink are counted apart, so the first link of each is
        // "lnk1"; a test that uses both must not tell them apart by id. The chat name is in the
        // record but not in the answer.
        co_return Json{{"id", "lnk" + std::to_string(cuantas("createSoloLink"))}, {"label", label.toStdString()}};
    }

    QCoro::Task<Json> misEnlaces() override {
        auto pedido = pedirDeLista("misEnlaces", QString(), Json::object());
        co_await pedido;
        auto copia = misEnlacesRespondidos;
        co_return copia;
    }

    QCoro::Task<Json> createChatLink(QString chatId, QString label) override {
        auto pedido = pedirDeLista("createChatLink", chatId, Json{{"label", label.toStdString()}});
        co_await pedido;
        co_return Json{{"id", "lnk" + std::to_string(cuantas("createChatLink"))}, {"label", label.toStdString()}};
    }

    QCoro::Task<void> revokeChatLink(QString chatId, QString linkId) override {
        // Here the id of the record is the chat and the link goes in the body, while revocarEnlace
        // and reasignarEnlace record the link as the id.
        auto pedido = pedirDeLista("revokeChatLink", chatId, Json{{"linkId", linkId.toStdString()}});
        co_await pedido;
    }

    QCoro::Task<void> revocarEnlace(QString linkId) override {
        auto pedido = pedirDeLista("revocarEnlace", linkId, Json::object());
        co_await pedido;
    }

    QCoro::Task<void> reasignarEnlace(QString linkId, QString chatId) override {
        // The link is the id of the record and the chat it goes to is in the body. The order of
        // the parameters is the reverse of revokeChatLink's, and as both are strings the compiler
        // will not notice a swap.
        auto pedido = pedirDeLista("reasignarEnlace", linkId, Json{{"chatId", chatId.toStdString()}});
        co_await pedido;
    }

    QCoro::Task<QString> rotarEnlace(QString linkId) override {
        auto pedido = pedirDeLista("rotarEnlace", linkId, Json::object());
        co_await pedido;
        // Derived from the link id alone, so rotating the same link twice gives the same text; a
        // test that must see a change has to count the calls.
        co_return QStringLiteral("cred-") + linkId;
    }

    QCoro::Task<void> cancelarAcceso(QString claimId) override {
        auto pedido = pedirDeLista("cancelarAcceso", claimId, Json::object());
        co_await pedido;
    }

    QCoro::Task<JsonList> fetchAgents() override {
        auto pedido = pedirDeLista("fetchAgents", QString(), Json::object());
        co_await pedido;
        auto copia = agentes;
        co_return copia;
    }

    // Passes up to two gates: that of the list calls inside pedirDeLista, then its own. The answer
    // and the own gate are taken before either wait, so they go by the order of the calls and not
    // by the order of release: with two answers and two gates queued, opening the second gate
    // first ends the second call with the second answer.
    QCoro::Task<Json> fetchMessageReceipts(QString chatId, QString messageId) override {
        Json respuesta = Json{{"messageId", messageId.toStdString()}};
        // A call that later fails has used up its answer and its gate all the same, so the test
        // must queue one for it too.
        if (!acusesRespondidos.empty()) {
            respuesta = acusesRespondidos.front();
            acusesRespondidos.pop_front();
        }
        Compuerta* compuerta = nullptr;
        if (!compuertasDeAcuses.empty()) {
            // A plain pointer, which leaves the queue here: the gate belongs to the test and must
            // stay alive until this call has gone through it.
            compuerta = compuertasDeAcuses.front();
            compuertasDeAcuses.pop_front();
        }
        // The first look at the failure happens in here, before the call's own gate, so a failure
        // already set ends the call without waiting at that gate.
        auto pedido = pedirDeLista("fetchMessageReceipts", chatId, Json{{"messageId", messageId.toStdString()}});
        co_await pedido;
        if (compuerta) {
            co_await *compuerta;
            // A failure set while the call waited counts too.
            quizasFallar("fetchMessageReceipts");
        }
        co_return respuesta;
    }

    QCoro::Task<void> removeSticker(QString mediaUrl) override {
        auto pedido = pedirDeLista("removeSticker", QString(), Json{{"mediaUrl", mediaUrl.toStdString()}});
        co_await pedido;
    }

    // Pins and stars: recorded with the chat id; with `compuertaDeFijados` set they wait
    // there first.
    QCoro::Task<std::optional<int64_t>> destacarMensaje(QString chatId, QString messageId) override {
        anotar("destacarMensaje", chatId);
        // Starring and unstarring add to the same list of message ids; which of the two it was is
        // told by the name that anotar recorded. It is filled before the gate, so a held call
        // shows up.
        mensajesDestacadosPedidos << messageId;
        if (compuertaDeFijados) co_await *compuertaDeFijados;
        quizasFallar("destacarMensaje");
        // Read when the call is released, so the test may set it while the call waits.
        co_return destacadoEn;
    }

    QCoro::Task<void> quitarDestacado(QString chatId, QString messageId) override {
        anotar("quitarDestacado", chatId);
        mensajesDestacadosPedidos << messageId;
        if (compuertaDeFijados) co_await *compuertaDeFijados;
        quizasFallar("quitarDestacado");
    }

    QCoro::Task<std::optional<Json>> fijarMensaje(QString chatId, QString messageId, QString duration) override {
        anotar("fijarMensaje", chatId);
        // The message and the duration are kept as a pair before the gate, so they are there for
        // calls that are held or fail.
        pedidosDeFijar.emplace_back(messageId, duration);
        if (compuertaDeFijados) co_await *compuertaDeFijados;
        quizasFallar("fijarMensaje");
        auto copia = fijadoRespondido;
        co_return copia;
    }

    // Takes the chat alone, so nothing is added to `pedidosDeFijar`; the call shows up in the
    // record of anotar.
    QCoro::Task<void> desfijarMensaje(QString chatId) override {
        anotar("desfijarMensaje", chatId);
        if (compuertaDeFijados) co_await *compuertaDeFijados;
        quizasFallar("desfijarMensaje");
    }

    // Each is recorded in `cambiosDeMensajes`; with `compuertaDeCambios` set they wait there.
    QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text) override {
        anotar("editMessage", chatId);
        // Edits, deletions and reports go into the same list in the order they were made, so a
        // test can check the sequence across the three; "op" tells them apart.
        cambiosDeMensajes.push_back(Json{{"op", "editMessage"},
                                         {"chatId", chatId.toStdString()},
                                         {"messageId", messageId.toStdString()},
                                         {"text", text.toStdString()}});
        if (compuertaDeCambios) co_await *compuertaDeCambios;
        quizasFallar("editMessage");
    }

    QCoro::Task<void> deleteMessage(QString chatId, QString messageId, bool paraTodos) override {
        anotar("deleteMessage", chatId);
        cambiosDeMensajes.push_back(Json{{"op", "deleteMessage"},
                                         {"chatId", chatId.toStdString()},
                                         {"messageId", messageId.toStdString()},
                                         {"paraTodos", paraTodos}});
        // The increment comes before the comparison, so this call counts itself: three deletions
        // held together give 1, 2, 3 and a maximum of 3, while deletions made one after another
        // leave it at 1. The maximum never goes down here.
        maxBorradosEnVuelo = std::max(maxBorradosEnVuelo, ++borradosEnVuelo);
        if (compuertaDeCambios) co_await *compuertaDeCambios;
        // Taken off before anything below can throw; otherwise a deletion that fails would go on
        // counting as in flight and raise the maximum for later ones.
        --borradosEnVuelo;
        quizasFallar("deleteMessage");
        // After the failure for the whole operation comes the one for single messages, so a test
        // can make one deletion of several fail.
        const auto it = fallarBorradoDe.find(messageId);
        if (it == fallarBorradoDe.end()) co_return;
        // The pair holds a status and a text. Status 0 stands for a failure without an HTTP
        // status, as when no answer arrived, and is passed on as nullopt; another number, such as
        // 403, goes on as it is.
        if (it->second.first == 0) throw ApiException(std::nullopt, it->second.second);
        throw ApiException(it->second.first, it->second.second);
    }

    // The port gives no chat for a report, so neither anotar nor the recorded entry has one.
    QCoro::Task<void> reportMessage(QString messageId, QString reason, QString details) override {
        anotar("reportMessage");
        cambiosDeMensajes.push_back(Json{{"op", "reportMessage"},
                                         {"messageId", messageId.toStdString()},
                                         {"reason", reason.toStdString()},
                                         {"details", details.toStdString()}});
        if (compuertaDeCambios) co_await *compuertaDeCambios;
        quizasFallar("reportMessage");
    }

    // Each is recorded (with the task id as chatId, the chat's for createMilestone) and honours
    // `fallar`; createMilestone waits at `compuertaDeCreacion` when set. The request bodies are
    // kept in `tareasPedidas` and `subtareasPedidas` (and see cambiarCamposDeTarea and
    // moverTareaAColumnaDeEstado).
    QCoro::Task<Json> createMilestone(NuevaTareaEnGrupo tarea) override {
        anotar("createMilestone", tarea.chatId);
        tareasPedidas.push_back(tarea);
        // Fixed before the gate and after the request is kept, so two creations held together are
        // "t1" and "t2" whatever the order of release. A failed creation uses up its number: if
        // the first fails, the next is "t2".
        const QString id = QStringLiteral("t%1").arg(tareasPedidas.size());
        if (compuertaDeCreacion) co_await *compuertaDeCreacion;
        quizasFallar("createMilestone");
        Json creada = {{"id", id.toStdString()}, {"title", tarea.title.toStdString()}, {"checklist", Json::array()}};
        // With the switch on, the checklist stays an empty array, as from a server that does not
        // take subtasks with the creation; the client then has to add them with addChecklistItem.
        if (!ignorarSubtareas)
            for (const QString& s : tarea.subtasks)
                creada["checklist"].push_back({{"id", "st-" + s.toStdString()}, {"title", s.toStdString()}});
        if (tarea.fromMessageId) creada["messageId"] = tarea.fromMessageId->toStdString();
        // Kept so that later calls on this id work on the task as created. It happens after the
        // failure check, so a failed creation leaves no task behind.
        tareasDelServidor[id] = creada;
        co_return creada;
    }

    QCoro::Task<Json> openSelfChat() override {
        anotar("openSelfChat");
        quizasFallar("openSelfChat");
        auto copia = chatPropio;
        co_return copia;
    }

    // A task edit (see editarTarea), whose fields are also kept in `camposPedidos`; the position
    // alone is the per-state columns' reorder, kept as "ponerPosicionDeTarea" (pedirColumnas).
    QCoro::Task<Json> cambiarCamposDeTarea(QString taskId, Json campos) override {
        // Returns before `camposPedidos` and editarTarea are reached, so a reorder must be looked
        // for among the column requests. {"position": 2} goes this way; with a second field it is
        // an ordinary edit.
        if (const std::optional<int> posicion = soloPosicion(campos)) {
            auto orden = ordenEnColumna(taskId, *posicion);
            co_return co_await orden;
        }
        camposPedidos.emplace_back(taskId, campos);
        // Captured by value, so the change has its own copy of the fields and does not depend on
        // when editarTarea runs it.
        auto cambio = [campos](Json& t) {
            // Replaces top-level keys and leaves the others alone: {"title": "B"} on a task with
            // "title" and "status" changes just the title. A nested object is replaced whole, and
            // a null is stored as null and does not remove the key.
            for (auto it = campos.begin(); it != campos.end(); ++it) t[it.key()] = *it;
        };
        auto pedido = editarTarea("cambiarCamposDeTarea", taskId, campos, cambio);
        co_return co_await pedido;
    }

    QCoro::Task<Json> addChecklistItem(QString taskId, QString title, std::optional<QString> assignee) override {
        subtareasPedidas.emplace_back(taskId, title);
        Json body = {{"title", title.toStdString()}};
        if (assignee) body["assignee"] = assignee->toStdString();
        // The call is not recorded yet at this point, hence the + 1: the first item gets
        // "st-nueva-1". Reading the count here also fixes the number before any wait.
        const int n = cuantas("addChecklistItem") + 1;
        // Looked up now and carried into the change, so altering the set later does not affect a
        // call already made.
        const bool falla = subtareasQueFallan.count(title) > 0;
        auto cambio = [body, n, falla](Json& t) {
            // Thrown before the checklist is touched, so the task keeps the items it had.
            if (falla) throw ApiException(500, QStringLiteral("fallo 500"));
            // The index operator adds a missing key as null, on which is_array() is false; this
            // turns both a missing and a null checklist into an array that can be added to.
            if (!t["checklist"].is_array()) t["checklist"] = Json::array();
            t["checklist"].push_back(Json{{"id", "st-nueva-" + std::to_string(n)},
                                          {"title", body["title"]},
                                          {"isDone", false},
                                          {"assignee", body.value("assignee", Json())}});
        };
        auto pedido = editarTarea("addChecklistItem", taskId, body, cambio);
        co_return co_await pedido;
    }

    // The port gives the item's id and not the task's, and that is what editarTarea receives; the
    // change then looks for the item inside the task it is handed.
    QCoro::Task<Json> marcarSubtarea(QString itemId, bool isDone) override {
        const std::string id = itemId.toStdString();
        auto cambio = [id, isDone](Json& t) {
            // A missing checklist becomes null here, and looping over null does nothing. An id
            // that is not in the list leaves the items as they are.
            for (auto& item : t["checklist"])
                if (item.value("id", std::string()) == id) item["isDone"] = isDone;
        };
        auto pedido = editarTarea("marcarSubtarea", itemId, Json{{"isDone", isDone}}, cambio);
        co_return co_await pedido;
    }

    // Removes the item with that id from the task's checklist; an id that is not found changes
    // nothing and is no error.
    QCoro::Task<Json> quitarSubtarea(QString itemId) override {
        const std::string id = itemId.toStdString();
        auto cambio = [id](Json& t) {
            auto& lista = t["checklist"];
            if (!lista.is_array()) return;
            for (auto it = lista.begin(); it != lista.end(); ++it)
                if (it->value("id", std::string()) == id) {
                    // Erasing invalidates the iterator, so the function must leave at once and not
                    // go on with the loop.
                    lista.erase(it);
                    return;
                }
        };
        auto pedido = editarTarea("quitarSubtarea", itemId, Json::object(), cambio);
        co_return co_await pedido;
    }

    QCoro::Task<Json> agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name, QString tipo) override {
        Json body = {{"mediaUrl", mediaUrl.toStdString()}, {"name", name.toStdString()}, {"type", tipo.toStdString()}};
        auto cambio = [body](Json& t) {
            if (!t["attachments"].is_array()) t["attachments"] = Json::array();
            Json a = body;
            // The size is read before the attachment is added, hence the + 1: the first one is
            // "adj-1", and on a task with two it is "adj-3". The id goes on a copy, so the
            // recorded body does not have it.
            a["id"] = "adj-" + std::to_string(t["attachments"].size() + 1);
            t["attachments"].push_back(a);
        };
        auto pedido = editarTarea("agregarAdjuntoATarea", taskId, body, cambio);
        co_return co_await pedido;
    }

    QCoro::Task<Json> quitarAdjuntoDeTarea(QString taskId, QString attachmentId) override {
        const std::string id = attachmentId.toStdString();
        // The same search as in quitarSubtarea, over the attachments: a missing or null list is
        // left alone, and the return follows the erase because the iterator is no longer valid.
        auto cambio = [id](Json& t) {
            auto& lista = t["attachments"];
            if (!lista.is_array()) return;
            for (auto it = lista.begin(); it != lista.end(); ++it)
                if (it->value("id", std::string()) == id) {
                    lista.erase(it);
                    return;
                }
        };
        auto pedido = editarTarea("quitarAdjuntoDeTarea", taskId, Json{{"attachmentId", id}}, cambio);
        co_return co_await pedido;
    }

    // Answering also completes the question. The result wraps the edited question under
    // "question", and has "task" only when a task was asked for, so its absence is how the client
    // sees that none was created.
    QCoro::Task<Json> responderPregunta(QString taskId, QString text, bool crearTarea) override {
        Json body = {{"text", text.toStdString()}, {"createTask", crearTarea}};
        auto cambio = [body](Json& t) {
            t["answer"] = Json{{"text", body["text"]}};
            t["status"] = "completed";
        };
        auto pedido = editarTarea("responderPregunta", taskId, body, cambio);
        Json pregunta = co_await pedido;
        Json r = {{"question", pregunta}};
        // The new task takes the question's title, or an empty one when it has none. It is put in
        // the answer but not into `tareasDelServidor` here.
        if (crearTarea) r["task"] = Json{{"id", "t-respuesta"}, {"title", pregunta.value("title", std::string())}};
        co_return r;
    }

    // Board calls: each waits at `compuertaDeTablero` when set, is kept in `pedidosDeTablero`
    // as {"op", "id", "body"} and fails as `fallar` says (after the wait). A move of the
    // position alone is the board's reorder, kept (and failed) as "ponerPosicionDeHito".
    QCoro::Task<void> moverHito(QString taskId, Json campos) override {
        // One name chosen up front for the record, the request and the failure, so a test can make
        // reorders fail and let moves through. {"position": 2} is a reorder; with another field
        // beside it, it is a move.
        const char* op = soloPosicion(campos) ? "ponerPosicionDeHito" : "moverHito";
        anotar(op, taskId);
        pedidosDeTablero.push_back(pedidoDeTablero(op, taskId, campos));
        if (compuertaDeTablero) co_await *compuertaDeTablero;
        quizasFallar(op);
    }

    // Answers `etiquetaCreada` when set, else a label with id "l-" and the call's count.
    QCoro::Task<Json> crearEtiquetaDeChat(QString chatId, QString nombre, QString color) override {
        anotar("crearEtiquetaDeChat", chatId);
        pedidosDeTablero.push_back(pedidoDeTablero("crearEtiquetaDeChat", chatId,
                                                   Json{{"name", nombre.toStdString()}, {"color", color.toStdString()}}));
        if (compuertaDeTablero) co_await *compuertaDeTablero;
        quizasFallar("crearEtiquetaDeChat");
        // `etiquetaCreada` is read after the wait, so a test may set it while the call is held.
        // Otherwise the count includes this call, recorded above, and the first label is "l-1".
        Json creada = etiquetaCreada ? *etiquetaCreada
                                     : Json{{"id", "l-" + std::to_string(cuantas("crearEtiquetaDeChat"))},
                                            {"name", nombre.toStdString()},
                                            {"color", color.toStdString()},
                                            {"position", 0}};
        co_return creada;
    }

    QCoro::Task<void> cambiarEtiquetaDeChat(QString labelId, Json campos) override {
        anotar("cambiarEtiquetaDeChat", labelId);
        pedidosDeTablero.push_back(pedidoDeTablero("cambiarEtiquetaDeChat", labelId, campos));
        if (compuertaDeTablero) co_await *compuertaDeTablero;
        quizasFallar("cambiarEtiquetaDeChat");
    }

    QCoro::Task<void> borrarEtiquetaDeChat(QString labelId) override {
        anotar("borrarEtiquetaDeChat", labelId);
        // A deletion has no body, which is recorded as null; the list calls without fields record
        // an empty object.
        pedidosDeTablero.push_back(pedidoDeTablero("borrarEtiquetaDeChat", labelId, Json()));
        if (compuertaDeTablero) co_await *compuertaDeTablero;
        quizasFallar("borrarEtiquetaDeChat");
    }

    QCoro::Task<void> guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) override {
        anotar("guardarOrdenDeColumnasDelTablero", chatId);
        Json lista = Json::array();
        for (const auto& k : claves) lista.push_back(k.toStdString());
        // The body is the array of keys itself, in the order given, so a test compares "body" with
        // a plain list.
        pedidosDeTablero.push_back(pedidoDeTablero("guardarOrdenDeColumnasDelTablero", chatId, lista));
        if (compuertaDeTablero) co_await *compuertaDeTablero;
        quizasFallar("guardarOrdenDeColumnasDelTablero");
    }

    // Each is recorded (`anotar`, with the chat or column id) and in `pedidosDeColumnas`
    // ({"op", and the arguments by name}); honours `fallar`; with `compuertaDeColumnas` set
    // it waits there first. The column calls answer `respuestaDeColumnas`, the history
    // `historial` ({"entradas", "hayMas"}), an edit `trabajoEditado`.
    QCoro::Task<Json> crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) override {
        // The state is recorded by its name() text, as the other column calls do, so a test can
        // compare it as a string.
        Json pedido{{"op", "crearColumnaDeTablero"},
                    {"chatId", chatId.toStdString()},
                    {"nombre", nombre.toStdString()},
                    {"estado", estado.name().toStdString()}};
        auto t = pedirColumnas(std::move(pedido), chatId, respuestaDeColumnas);
        co_return co_await t;
    }

    QCoro::Task<Json> cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre,
                                              std::optional<TaskWorkflow> estado) override {
        // Only the fields given are added below, so a rename has no "estado" in its record and a
        // change of state no "nombre".
        Json pedido{{"op", "cambiarColumnaDeTablero"}, {"columnaId", columnaId.toStdString()}};
        if (nombre) pedido["nombre"] = nombre->toStdString();
        if (estado) pedido["estado"] = estado->name().toStdString();
        auto t = pedirColumnas(std::move(pedido), columnaId, respuestaDeColumnas);
        co_return co_await t;
    }

    QCoro::Task<Json> borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino) override {
        Json pedido{{"op", "borrarColumnaDeTablero"}, {"columnaId", columnaId.toStdString()}};
        // The key is there only when the caller named a column for the tasks of the deleted one;
        // its absence in the record means that none was chosen.
        if (destino) pedido["destino"] = destino->toStdString();
        auto t = pedirColumnas(std::move(pedido), columnaId, respuestaDeColumnas);
        co_return co_await t;
    }

    QCoro::Task<Json> ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids) override {
        Json lista = Json::array();
        for (const auto& id : ids) lista.push_back(id.toStdString());
        Json pedido{{"op", "ordenarColumnasDeTablero"},
                    {"chatId", chatId.toStdString()},
                    {"estado", estado.name().toStdString()},
                    {"ids", std::move(lista)}};
        auto t = pedirColumnas(std::move(pedido), chatId, respuestaDeColumnas);
        co_return co_await t;
    }

    // Also kept in `columnasPedidas`; answers the held task with its new "columnaId".
    QCoro::Task<Json> moverTareaAColumnaDeEstado(QString taskId, QString columnaId,
                                                 std::optional<int> position) override {
        // Kept ahead of the gate and the failure check, so a move that fails is still in
        // `columnasPedidas` though the held task does not change.
        columnasPedidas.emplace_back(taskId, columnaId);
        Json pedido{
            {"op", "moverTareaAColumnaDeEstado"}, {"taskId", taskId.toStdString()}, {"columnaId", columnaId.toStdString()}};
        if (position) pedido["position"] = *position;
        // The answer of pedirColumnas is not used, hence the null; it is called for the record,
        // the gate and the failure.
        auto t = pedirColumnas(std::move(pedido), taskId, Json());
        co_await t;
        // Looked up after the wait, so no reference into the container is held while other calls
        // may add tasks to it. An id not held yet is inserted, and the next line gives it an
        // object with just its id.
        Json& tarea = tareasDelServidor[taskId];
        if (!tarea.is_object()) tarea = Json{{"id", taskId.toStdString()}};
        // Reached only when the request did not fail, so a rejected move leaves the task in its
        // old column. The position goes into the record but not into the task.
        tarea["columnaId"] = columnaId.toStdString();
        Json copia = tarea;
        co_return copia;
    }

    // The per-state columns' reorder (see cambiarCamposDeTarea); answers the id and position.
    QCoro::Task<Json> ordenEnColumna(QString taskId, int position) {
        Json pedido{{"op", "ponerPosicionDeTarea"}, {"taskId", taskId.toStdString()}, {"position", position}};
        // Answers just the id and the position and does not write to `tareasDelServidor` here, so
        // a client must merge the answer into the task it has and not replace it.
        auto t = pedirColumnas(std::move(pedido), taskId, Json{{"id", taskId.toStdString()}, {"position", position}});
        co_return co_await t;
    }

    QCoro::Task<Json> editarTrabajo(QString taskId, QString entryId, QString texto) override {
        Json pedido{{"op", "editarTrabajo"},
                    {"taskId", taskId.toStdString()},
                    {"entryId", entryId.toStdString()},
                    {"text", texto.toStdString()}};
        auto t = pedirColumnas(std::move(pedido), taskId, trabajoEditado);
        co_return co_await t;
    }

    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId) override {
        Json pedido{{"op", "borrarTrabajo"}, {"taskId", taskId.toStdString()}, {"entryId", entryId.toStdString()}};
        // There is nothing to answer, so null is passed and the result dropped; the await is still
        // needed for the gate and for the failure to reach the caller.
        auto t = pedirColumnas(std::move(pedido), taskId, Json());
        co_await t;
    }

    QCoro::Task<Json> cargarHistorial(QString taskId, std::optional<int64_t> antes) override {
        Json pedido{{"op", "cargarHistorial"}, {"taskId", taskId.toStdString()}};
        // Without it the request is for the first page, and the record has no "antes". The answer
        // is `historial` in both cases, so a test of several pages must change it between calls.
        if (antes) pedido["antes"] = *antes;
        auto t = pedirColumnas(std::move(pedido), taskId, historial);
        co_return co_await t;
    }
};

}  // namespace

// The way in for the tests: the concrete class is local to this file, so they hold it as a
// ServidorFalso. make_shared creates the derived type, and the shared pointer keeps its deleter
// after the conversion to the base.
std::shared_ptr<ServidorFalso> ServidorFalso::crear(const Clock& clock) {
    return std::make_shared<RespuestasDelServidorFalso>(clock);
}

}  // namespace tolvan::test
