#pragma once

// The REST face of a signed-in workspace: one asynchronous operation per server endpoint,
// over the process's one ApiClient. It keeps no state besides the client: no cache, no
// retries, no notifications. Failed requests raise ApiException (unless an operation says
// otherwise); an answer of the wrong shape raises ErrorDeFormato. Every id inserted into a
// path is percent-encoded as one segment.

#include "core/json.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/domain/models/ticket.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class ApiClient;
class CorteDeSubida;
class MiTableroRepository;
class MobileWorkspaceRepository;
// The AI-agents repository on the same client; built with the agents feature, which adds
// WorkspaceRepository::agentes() returning a new one on client().
class HttpAgentesRepository;

// What createMilestone sends (see the body order there).
struct NuevaTareaEnGrupo {
    QString chatId;
    QString title;
    QStringList assignees;           // sent only when not empty
    std::optional<bool> copyPhoto;   // sent only when given
    std::optional<QString> dueDate;  // always sent, null when absent
    std::optional<QString> notes;    // sent only when given (even when empty)
    QStringList subtasks;            // sent only when not empty
    EleccionDeTicket ticket;
    std::optional<QString> fromMessageId;
    std::optional<QString> copyFromMessageId;
};

// One page of a task's history as the server gave it.
struct PaginaDeHistorialCruda {
    JsonList entradas;
    bool hayMas = false;
};

class WorkspaceRepository {
public:
    explicit WorkspaceRepository(ApiClient& client);

    ApiClient& client() const { return client_; }
    MobileWorkspaceRepository mobile() const;
    MiTableroRepository miTablero() const;

    // ---- Chats ----
    QCoro::Task<JsonList> fetchChats();
    QCoro::Task<Json> createChat(QString name, bool isGroup, QStringList memberIds, bool reusarDirecto = false);
    QCoro::Task<Json> patchChat(QString chatId, Json fields);
    QCoro::Task<void> deleteChat(QString chatId);
    // Request errors reach the caller unconverted (RequestError).
    QCoro::Task<Json> openSelfChat();
    QCoro::Task<void> markRead(QString chatId);
    QCoro::Task<void> muteChat(QString chatId, bool muted);
    QCoro::Task<void> hideChat(QString chatId);
    QCoro::Task<void> mostrarChat(QString chatId);
    QCoro::Task<std::optional<int64_t>> pinChat(QString chatId, bool pinned);
    QCoro::Task<std::optional<int64_t>> archiveChat(QString chatId, bool archived);
    QCoro::Task<void> markChatUnread(QString chatId);
    QCoro::Task<void> permitirAsistentes(QString chatId, bool permitidos);

    // ---- Chat access links and members ----
    QCoro::Task<JsonList> fetchChatLinks(QString chatId);
    QCoro::Task<Json> createChatLink(QString chatId, QString label);
    QCoro::Task<void> revokeChatLink(QString chatId, QString linkId);
    QCoro::Task<Json> addMember(QString chatId, QString userId);
    QCoro::Task<Json> setMemberAdmin(QString chatId, QString userId, bool isAdmin);
    QCoro::Task<void> removeMember(QString chatId, QString userId);

    // ---- Profile, account, blocks and starred messages ----
    QCoro::Task<Json> fetchMe();
    // Only the given fields are sent; an empty avatarUrl is sent as null.
    QCoro::Task<Json> patchMe(std::optional<QString> name = std::nullopt, std::optional<QString> phone = std::nullopt,
                              std::optional<QString> avatarUrl = std::nullopt);
    QCoro::Task<void> deleteAccount();
    QCoro::Task<JsonList> blockedUsers();
    QCoro::Task<void> blockUser(QString userId);
    QCoro::Task<void> unblockUser(QString userId);
    QCoro::Task<JsonList> misDestacados();

    // ---- Chat filters ----
    QCoro::Task<JsonList> fetchChatFilters();
    QCoro::Task<Json> createChatFilter(QString name, QStringList memberIds);
    QCoro::Task<Json> updateChatFilter(QString filterId, QString name, QStringList memberIds);
    QCoro::Task<void> deleteChatFilter(QString filterId);
    QCoro::Task<std::optional<QStringList>> fetchChatFilterOrder();
    QCoro::Task<void> saveChatFilterOrder(QStringList orden);

    // ---- Contacts, users and agents ----
    // Each contact as an object whose values are all texts (null as the empty text).
    QCoro::Task<JsonList> fetchContacts();
    // No request (and an empty list) when the trimmed query is shorter than 2 units.
    QCoro::Task<JsonList> searchUsers(QString query);
    QCoro::Task<JsonList> fetchAgents();

    // ---- Stickers ----
    QCoro::Task<JsonList> stickers();
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito = std::nullopt);
    QCoro::Task<void> removeSticker(QString mediaUrl);

    // ---- The user's own access links ----
    QCoro::Task<Json> createSoloLink(QString label, QString chatName);
    QCoro::Task<Json> misEnlaces();
    QCoro::Task<void> revocarEnlace(QString linkId);
    QCoro::Task<void> reasignarEnlace(QString linkId, QString chatId);
    QCoro::Task<QString> rotarEnlace(QString linkId);
    QCoro::Task<void> cancelarAcceso(QString claimId);

    // ---- Messages ----
    QCoro::Task<JsonList> fetchMessages(QString chatId, int limit, std::optional<int64_t> before = std::nullopt,
                                        std::optional<int64_t> after = std::nullopt);
    QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text);
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId, bool paraTodos);
    QCoro::Task<void> reportMessage(QString messageId, QString reason, QString details);
    QCoro::Task<void> reactToMessage(QString chatId, QString messageId, QString emoji);
    QCoro::Task<std::optional<int64_t>> destacarMensaje(QString chatId, QString messageId);
    QCoro::Task<void> quitarDestacado(QString chatId, QString messageId);
    QCoro::Task<std::optional<Json>> fijarMensaje(QString chatId, QString messageId, QString duration);
    QCoro::Task<void> desfijarMensaje(QString chatId);
    QCoro::Task<Json> fetchMessageReceipts(QString chatId, QString messageId);
    QCoro::Task<Json> votarEncuesta(QString chatId, QString messageId, QStringList optionIds);
    QCoro::Task<Json> responderEvento(QString chatId, QString messageId, std::optional<QString> response);
    QCoro::Task<Json> cambiarEvento(QString chatId, QString messageId, bool cancel, std::optional<Json> event);

    // ---- Tasks, subtasks, attachments and answers ----
    QCoro::Task<Json> createMilestone(NuevaTareaEnGrupo tarea);
    QCoro::Task<Json> patchMilestone(QString taskId, Json fields);
    QCoro::Task<Json> moverTareaAColumna(QString taskId, QString columnaId, std::optional<int> position = std::nullopt);
    QCoro::Task<Json> addMilestoneAttachment(QString mediaUrl, QString taskId, QString name, QString type);
    QCoro::Task<Json> removeMilestoneAttachment(QString attachmentId, QString taskId);
    QCoro::Task<Json> addChecklistItem(QString taskId, QString title, std::optional<QString> assignee = std::nullopt);
    QCoro::Task<Json> setChecklistDone(QString itemId, bool done);
    QCoro::Task<Json> answerQuestion(QString taskId, QString text, bool createTask);

    // ---- Labels and the board's column order ----
    QCoro::Task<Json> createLabel(QString chatId, QString name, QString color);
    QCoro::Task<Json> patchLabel(QString labelId, Json fields);
    QCoro::Task<void> deleteLabel(QString labelId);
    QCoro::Task<void> setBoardColumnOrder(QString chatId, QStringList columnKeys);

    // ---- Per-state board columns (answers through _pedirMapa) ----
    QCoro::Task<Json> crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado);
    QCoro::Task<Json> cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre = std::nullopt,
                                              std::optional<TaskWorkflow> estado = std::nullopt);
    QCoro::Task<Json> borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino);
    QCoro::Task<Json> ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids);

    // ---- Work log and history ----
    QCoro::Task<Json> registrarTrabajo(QString taskId, JsonList adjuntos, QString text);
    // DELETE /api/checklist/{itemId}: the task as it now stands.
    QCoro::Task<Json> deleteChecklistItem(QString itemId);
    QCoro::Task<Json> editarTrabajo(QString taskId, QString entryId, QString text);
    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId);
    QCoro::Task<PaginaDeHistorialCruda> cargarHistorial(QString taskId, std::optional<int64_t> antes);

    // ---- Uploads (POST "/api/upload") ----
    // Streamed multipart uploads with progress, the cut handle and the no-progress
    // watchdog: esperaSinAvance, or 240 s for a trimmed upload once every byte is sent.
    // Bytes held in memory go out in 64 KiB pieces, files are read from disk as a stream.
    static constexpr int64_t esperaSinAvance = 60'000;
    QCoro::Task<QString> uploadBytesRelative(QByteArray bytes, QString fileName,
                                             std::function<void(double)> onProgress = {},
                                             std::shared_ptr<CorteDeSubida> corte = nullptr);
    QCoro::Task<QString> uploadFileRelative(QString filePath, QString fileName,
                                            std::function<void(double)> onProgress = {},
                                            std::shared_ptr<CorteDeSubida> corte = nullptr,
                                            std::optional<int64_t> recorteDesdeMs = std::nullopt,
                                            std::optional<int64_t> recorteHastaMs = std::nullopt);
    QCoro::Task<QString> uploadFile(QString filePath, QString fileName);

private:
    // Runs a request; an object answer is copied, any other answer gives an empty map.
    QCoro::Task<Json> _pedirMapa(QCoro::Task<Json> request);

    ApiClient& client_;

    // ---- AI agents and their delegated access ----
public:
    // A new agents repository on this repository's client.
    HttpAgentesRepository agentes() const;
};

}  // namespace tolvan
