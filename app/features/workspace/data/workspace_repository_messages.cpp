// Messages of a chat: pages of history, edits, deletion, reports, reactions, stars, pins,
// receipts, poll votes and event answers.

#include "core/net/api_client.h"
#include "features/workspace/data/rest_call.h"
#include "features/workspace/data/workspace_repository.h"

#include <nlohmann/json.hpp>

namespace tolvan {

using rest::chatPath;
using rest::convertido;
using rest::segmento;

namespace {

// The id goes through segmento but tail is appended as written, so tail is meant for fixed route
// endings such as "/react". It is read as Latin-1, which means a non-ASCII literal would come out
// garbled.
QString messagePath(const QString& chatId, const QString& messageId, const char* tail = "") {
    return chatPath(chatId, "/messages/") + segmento(messageId) + QLatin1String(tail);
}

}  // namespace

// Arguments are taken by value because a coroutine outlives the full expression that calls it.
// Copies held in its frame stay valid across co_await, where references to temporaries would not.
QCoro::Task<JsonList> WorkspaceRepository::fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                                         std::optional<int64_t> after) {
    QueryParams query{{QStringLiteral("limit"), QString::number(limit)}};
    // Both bounds are tested for presence, not for value, so 0 is still sent. Nothing here stops a
    // caller from giving both, in which case both go into the query.
    if (before) query.emplace_back(QStringLiteral("before"), QString::number(*before));
    if (after) query.emplace_back(QStringLiteral("after"), QString::number(*after));
    const Json answer = co_await convertido(client_.get(chatPath(chatId, "/messages"), std::move(query)));
    co_return rest::listaDeMapas(answer, "messages");
}

QCoro::Task<void> WorkspaceRepository::editMessage(QString chatId, QString messageId, QString text) {
    Json cuerpo{{"text", text.toStdString()}};
    co_await convertido(client_.patch(messagePath(chatId, messageId), std::move(cuerpo)));
}

QCoro::Task<void> WorkspaceRepository::deleteMessage(QString chatId, QString messageId, bool paraTodos) {
    // The scope is written into the path because del is given only a path: true ends it in
    // "?scope=all" and false in "?scope=me".
    co_await convertido(client_.del(messagePath(chatId, messageId) + QStringLiteral("?scope=") +
                                    (paraTodos ? QStringLiteral("all") : QStringLiteral("me"))));
}

QCoro::Task<void> WorkspaceRepository::reportMessage(QString messageId, QString reason, QString details) {
    Json body = {{"reason", reason.toStdString()}};
    const QString trimmed = details.trimmed();
    // Details made only of whitespace leave the key out, and "  spam " is sent as "spam". The
    // reason is sent untrimmed.
    if (!trimmed.isEmpty()) body["details"] = trimmed.toStdString();
    // This route has no chat in it, so messagePath can't build it.
    co_await convertido(client_.post(QStringLiteral("/api/messages/") + segmento(messageId) + QStringLiteral("/report"),
                                     std::move(body)));
}

QCoro::Task<void> WorkspaceRepository::reactToMessage(QString chatId, QString messageId, QString emoji) {
    Json cuerpo{{"emoji", emoji.toStdString()}};
    co_await convertido(client_.post(messagePath(chatId, messageId, "/react"), std::move(cuerpo)));
}

QCoro::Task<std::optional<int64_t>> WorkspaceRepository::destacarMensaje(QString chatId, QString messageId) {
    const Json answer = co_await convertido(client_.post(messagePath(chatId, messageId, "/star")));
    // The star time comes from the server's answer, not from the local clock.
    co_return rest::enteroOpcional(answer, "starredAt");
}

QCoro::Task<void> WorkspaceRepository::quitarDestacado(QString chatId, QString messageId) {
    co_await convertido(client_.del(messagePath(chatId, messageId, "/star")));
}

QCoro::Task<std::optional<Json>> WorkspaceRepository::fijarMensaje(QString chatId, QString messageId,
                                                                   QString duration) {
    // The pin belongs to the chat's path, so the message travels in the body. That is also why
    // desfijarMensaje needs only the chat id.
    Json cuerpo{{"messageId", messageId.toStdString()}, {"duration", duration.toStdString()}};
    const Json answer = co_await convertido(client_.post(chatPath(chatId, "/pinned-message"), std::move(cuerpo)));
    if (!answer.is_object()) co_return std::nullopt;
    const auto pinned = answer.find("pinnedMessage");
    // A missing, null or non-object pinnedMessage ends in nullopt instead of an error, so callers
    // must handle an empty result even when the request went through.
    if (pinned == answer.end() || !pinned->is_object()) co_return std::nullopt;
    // The copy is needed because pinned points into answer, which dies with this coroutine. Keep
    // the parentheses: with braces, nlohmann::json may wrap the value in a one-element array.
    co_return Json(*pinned);
}

QCoro::Task<void> WorkspaceRepository::desfijarMensaje(QString chatId) {
    co_await convertido(client_.del(chatPath(chatId, "/pinned-message")));
}

QCoro::Task<Json> WorkspaceRepository::fetchMessageReceipts(QString chatId, QString messageId) {
    const Json answer = co_await convertido(client_.get(messagePath(chatId, messageId, "/receipts")));
    co_return rest::mapa(answer, "receipts");
}

QCoro::Task<Json> WorkspaceRepository::votarEncuesta(QString chatId, QString messageId, QStringList optionIds) {
    // The whole selection goes in one request, and an empty list is sent too instead of being
    // skipped.
    Json cuerpo{{"optionIds", rest::textos(optionIds)}};
    const Json answer =
        co_await convertido(client_.post(messagePath(chatId, messageId, "/poll/vote"), std::move(cuerpo)));
    co_return rest::mapa(answer, "message");
}

QCoro::Task<Json> WorkspaceRepository::responderEvento(QString chatId, QString messageId,
                                                       std::optional<QString> response) {
    // The response key is in the body even when no response is given, unlike the optional fields
    // elsewhere that are left out.
    Json cuerpo{{"response", rest::textoONull(response)}};
    const Json answer =
        co_await convertido(client_.post(messagePath(chatId, messageId, "/event/rsvp"), std::move(cuerpo)));
    co_return rest::mapa(answer, "message");
}

QCoro::Task<Json> WorkspaceRepository::cambiarEvento(QString chatId, QString messageId, bool cancel,
                                                     std::optional<Json> event) {
    // Cancelling wins: with cancel true the body is {"cancelled": true} and event is ignored. With
    // cancel false and no event, the body is {"event": null}.
    Json body = cancel ? Json{{"cancelled", true}} : Json{{"event", event ? *event : Json()}};
    const Json answer = co_await convertido(client_.patch(messagePath(chatId, messageId, "/event"), std::move(body)));
    co_return rest::mapa(answer, "message");
}

}  // namespace tolvan
