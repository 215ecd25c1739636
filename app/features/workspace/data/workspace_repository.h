#pragma once

// The REST face of a signed-in workspace: one asynchronous operation per server endpoint,
// over the process's one ApiClient; it is the REST implementation of the controller's server
// port (AccesoAlServidor). It keeps no state besides the client: no cache, no retries, no
// notifications. Failed requests raise ApiException (unless an operation says otherwise); an
// answer of the wrong shape raises ErrorDeFormato. Every id inserted into a path is
// percent-encoded as one segment.

#include "core/json.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/domain/models/availability.h"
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

class WorkspaceRepository : public AccesoAlServidor {
public:
    explicit WorkspaceRepository(ApiClient& client);

    // The repository holds nothing but its client, so its calls are the same whether it is
    // reached through a constant port or not.
    WorkspaceRepository* repositorio() const override { return const_cast<WorkspaceRepository*>(this); }

    ApiClient& client() const { return client_; }
    MobileWorkspaceRepository mobile() const;
    MiTableroRepository miTablero() const;

    // ---- Chats ----
    QCoro::Task<JsonList> fetchChats() override;
    QCoro::Task<Json> createChat(QString name, bool isGroup, QStringList memberIds,
                                 bool reusarDirecto = false) override;
    QCoro::Task<Json> patchChat(QString chatId, Json fields) override;
    QCoro::Task<void> deleteChat(QString chatId) override;
    // Request errors reach the caller unconverted (RequestError).
    QCoro::Task<Json> openSelfChat() override;
    QCoro::Task<void> markRead(QString chatId) override;
    QCoro::Task<void> muteChat(QString chatId, bool muted) override;
    QCoro::Task<void> hideChat(QString chatId) override;
    QCoro::Task<void> mostrarChat(QString chatId) override;
    QCoro::Task<std::optional<int64_t>> pinChat(QString chatId, bool pinned) override;
    QCoro::Task<std::optional<int64_t>> archiveChat(QString chatId, bool archived) override;
    QCoro::Task<void> markChatUnread(QString chatId) override;
    QCoro::Task<void> permitirAsistentes(QString chatId, bool permitidos) override;

    // ---- Chat access links and members ----
    QCoro::Task<JsonList> fetchChatLinks(QString chatId) override;
    QCoro::Task<Json> createChatLink(QString chatId, QString label) override;
    QCoro::Task<void> revokeChatLink(QString chatId, QString linkId) override;
    QCoro::Task<Json> addMember(QString chatId, QString userId) override;
    QCoro::Task<Json> setMemberAdmin(QString chatId, QString userId, bool isAdmin) override;
    QCoro::Task<void> removeMember(QString chatId, QString userId) override;

    // ---- Profile, account, blocks and starred messages ----
    QCoro::Task<Json> fetchMe() override;
    // Only the given fields are sent; an empty avatarUrl is sent as null.
    QCoro::Task<Json> patchMe(std::optional<QString> name = std::nullopt, std::optional<QString> phone = std::nullopt,
                              std::optional<QString> avatarUrl = std::nullopt) override;
    QCoro::Task<void> deleteAccount() override;
    QCoro::Task<JsonList> blockedUsers() override;
    QCoro::Task<void> blockUser(QString userId) override;
    QCoro::Task<void> unblockUser(QString userId) override;
    QCoro::Task<JsonList> misDestacados() override;

    // ---- Chat filters ----
    QCoro::Task<JsonList> fetchChatFilters() override;
    QCoro::Task<Json> createChatFilter(QString name, QStringList memberIds) override;
    QCoro::Task<Json> updateChatFilter(QString filterId, QString name, QStringList memberIds) override;
    QCoro::Task<void> deleteChatFilter(QString filterId) override;
    QCoro::Task<std::optional<QStringList>> fetchChatFilterOrder() override;
    QCoro::Task<void> saveChatFilterOrder(QStringList orden) override;

    // ---- Contacts, users and agents ----
    // Each contact as an object whose values are all texts (null as the empty text).
    QCoro::Task<JsonList> fetchContacts() override;
    // No request (and an empty list) when the trimmed query is shorter than 2 units.
    QCoro::Task<JsonList> searchUsers(QString query) override;
    QCoro::Task<JsonList> fetchAgents() override;
    // The people of the workspace with their availability (the sections' call).
    QCoro::Task<std::vector<AvailabilityPerson>> people() override;

    // ---- Stickers ----
    QCoro::Task<JsonList> stickers() override;
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito = std::nullopt) override;
    QCoro::Task<void> removeSticker(QString mediaUrl) override;

    // ---- The user's own access links ----
    QCoro::Task<Json> createSoloLink(QString label, QString chatName) override;
    QCoro::Task<Json> misEnlaces() override;
    QCoro::Task<void> revocarEnlace(QString linkId) override;
    QCoro::Task<void> reasignarEnlace(QString linkId, QString chatId) override;
    QCoro::Task<QString> rotarEnlace(QString linkId) override;
    QCoro::Task<void> cancelarAcceso(QString claimId) override;

    // ---- Messages ----
    QCoro::Task<JsonList> fetchMessages(QString chatId, int limit, std::optional<int64_t> before = std::nullopt,
                                        std::optional<int64_t> after = std::nullopt) override;
    QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text) override;
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId, bool paraTodos) override;
    QCoro::Task<void> reportMessage(QString messageId, QString reason, QString details) override;
    QCoro::Task<void> reactToMessage(QString chatId, QString messageId, QString emoji) override;
    QCoro::Task<std::optional<int64_t>> destacarMensaje(QString chatId, QString messageId) override;
    QCoro::Task<void> quitarDestacado(QString chatId, QString messageId) override;
    QCoro::Task<std::optional<Json>> fijarMensaje(QString chatId, QString messageId, QString duration) override;
    QCoro::Task<void> desfijarMensaje(QString chatId) override;
    QCoro::Task<Json> fetchMessageReceipts(QString chatId, QString messageId) override;
    QCoro::Task<Json> votarEncuesta(QString chatId, QString messageId, QStringList optionIds) override;
    QCoro::Task<Json> responderEvento(QString chatId, QString messageId, std::optional<QString> response) override;
    QCoro::Task<Json> cambiarEvento(QString chatId, QString messageId, bool cancel, std::optional<Json> event) override;

    // ---- Tasks, subtasks, attachments and answers ----
    // Each answers the task as the server now holds it, without what only this device sets
    // on a task (sinClavesLocalesDeTarea); an answer to a question is {"question", "task"},
    // both without those keys.
    QCoro::Task<Json> createMilestone(NuevaTareaEnGrupo tarea) override;
    QCoro::Task<Json> agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name, QString tipo) override;
    QCoro::Task<Json> quitarAdjuntoDeTarea(QString taskId, QString attachmentId) override;
    QCoro::Task<Json> addChecklistItem(QString taskId, QString title,
                                       std::optional<QString> assignee = std::nullopt) override;
    QCoro::Task<Json> marcarSubtarea(QString itemId, bool isDone) override;
    // DELETE /api/checklist/{itemId}.
    QCoro::Task<Json> quitarSubtarea(QString itemId) override;
    QCoro::Task<Json> responderPregunta(QString taskId, QString text, bool crearTarea) override;
    // The PATCH of the task: the fields of an edit or of a placement at creation; the board's
    // names for it (the fields of a board move, a task's order in its column) answer nothing.
    QCoro::Task<Json> cambiarCamposDeTarea(QString taskId, Json campos) override;
    QCoro::Task<void> moverHito(QString taskId, Json campos) override;

    // ---- Labels and the board's column order ----
    QCoro::Task<Json> crearEtiquetaDeChat(QString chatId, QString nombre, QString color) override;
    QCoro::Task<Json> patchLabel(QString labelId, Json fields);
    // patchLabel without its answer.
    QCoro::Task<void> cambiarEtiquetaDeChat(QString labelId, Json campos) override;
    QCoro::Task<void> borrarEtiquetaDeChat(QString labelId) override;
    QCoro::Task<void> guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) override;

    // ---- Per-state board columns (answers through _pedirMapa) ----
    QCoro::Task<Json> crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) override;
    QCoro::Task<Json> cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre = std::nullopt,
                                              std::optional<TaskWorkflow> estado = std::nullopt) override;
    QCoro::Task<Json> borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino) override;
    QCoro::Task<Json> ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids) override;
    // A task into a per-state column ("base:" ids included), at a position when given.
    QCoro::Task<Json> moverTareaAColumnaDeEstado(QString taskId, QString columnaId,
                                                 std::optional<int> position = std::nullopt) override;

    // ---- Work log and history ----
    QCoro::Task<Json> registrarTrabajo(QString taskId, JsonList adjuntos, QString text) override;
    QCoro::Task<Json> editarTrabajo(QString taskId, QString entryId, QString text) override;
    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId) override;
    QCoro::Task<PaginaDeHistorialCruda> paginaDeHistorial(QString taskId, std::optional<int64_t> antes);
    // The same page as {"entradas": [maps], "hayMas": bool}.
    QCoro::Task<Json> cargarHistorial(QString taskId, std::optional<int64_t> antes) override;

    // ---- Uploads (POST "/api/upload") ----
    // Streamed multipart uploads with progress, the cut handle and the no-progress
    // watchdog: kEsperaSinAvance, or 240 s for a trimmed upload once every byte is sent.
    // Bytes held in memory go out in 64 KiB pieces, files are read from disk as a stream.
    static constexpr int64_t kEsperaSinAvance = 60'000;
    // The media URL relative to the API origin.
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString fileName, std::function<void(double)> onProgress = {},
                                    std::shared_ptr<CorteDeSubida> corte = nullptr) override;
    QCoro::Task<QString> subirArchivo(QString filePath, QString fileName, std::function<void(double)> onProgress = {},
                                      std::shared_ptr<CorteDeSubida> corte = nullptr,
                                      std::optional<int64_t> recorteDesdeMs = std::nullopt,
                                      std::optional<int64_t> recorteHastaMs = std::nullopt) override;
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
