#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/task_workflow.h"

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

class CorteDeSubida;
class WorkspaceRepository;
struct NuevaTareaEnGrupo;

// The server calls the workspace controller makes, one per endpoint. The program uses the
// REST repository (WorkspaceRepository implements this port), or without a server the demo
// workspace in memory (AccesoDeMuestra); tests give a fake. Failures are thrown as by the
// repository (ApiException).
class AccesoAlServidor {
public:
    virtual ~AccesoAlServidor() = default;

    // How the controller works over this access: one answer for each way in which a
    // workspace that no server keeps (the demo's) differs from one that a server keeps. The
    // defaults are the server's; AccesoDeMuestra gives the other answers.
    struct Conducta {
        // Chats and messages are brought in after the start: the start-up load, the chat
        // list refresh, message pages (also when a chat is opened, with its read mark and
        // first unread message), the catch-up after a reconnection. Without it the
        // access gives its whole workspace when the controller is built and nothing is
        // brought in later: the held chats are the only copy (a refresh would undo what the
        // user did to them), so the unread count of a chat cannot exceed the messages held,
        // and a new group goes straight into the held list.
        bool sincroniza = true;
        // The socket's frames are the server's events; without it each frame is a plain
        // text of a collaborator in the active chat.
        bool eventosDelServidor = true;
        // Own messages, typing and stickers go to the server: queued in order, uploaded,
        // confirmed ("status"), retried and cached. Without it own messages are only shown,
        // their uploads are simulated with a progress ticker and texts go out as plain
        // frames.
        bool enviaAlServidor = true;
        // Changes to existing messages and chats (answers, votes, reactions, stars, pins,
        // edits, deletions, reports, forwards, direct chats) are asked of the server;
        // without it each operation keeps or refuses its local change as its rule says and
        // asks nothing.
        bool cambiaEnElServidor = true;
        // The chat list is ordered by latest activity; without it it keeps its order.
        bool ordenaPorActividad = true;
        // A chat that shows no person passes an own filter when its name is among the
        // filter's members (people known by name only).
        bool personasPorNombre = false;
    };
    virtual Conducta conducta() const { return {}; }

    // The repository behind these calls, for views that call other endpoints; nothing when
    // there is none.
    virtual WorkspaceRepository* repositorio() const { return nullptr; }

    virtual QCoro::Task<Json> fetchMe() = 0;
    virtual QCoro::Task<JsonList> fetchChats() = 0;
    virtual QCoro::Task<JsonList> fetchContacts() = 0;
    virtual QCoro::Task<JsonList> fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                                std::optional<int64_t> after) = 0;
    virtual QCoro::Task<void> markRead(QString chatId) = 0;
    virtual QCoro::Task<JsonList> fetchChatLinks(QString chatId) = 0;
    virtual QCoro::Task<JsonList> fetchChatFilters() = 0;
    virtual QCoro::Task<std::optional<QStringList>> fetchChatFilterOrder() = 0;
    virtual QCoro::Task<std::vector<AvailabilityPerson>> people() = 0;
    virtual QCoro::Task<JsonList> blockedUsers() = 0;
    virtual QCoro::Task<JsonList> misDestacados() = 0;
    // With `reusarDirecto` a direct chat the server already has with that member is answered
    // instead of a new one.
    virtual QCoro::Task<Json> createChat(QString name, bool isGroup, QStringList memberIds, bool reusarDirecto) = 0;
    virtual QCoro::Task<void> muteChat(QString chatId, bool muted) = 0;
    virtual QCoro::Task<void> mostrarChat(QString chatId) = 0;

    // Uploads: the media URL relative to the API origin. Progress is a fraction 0..1; the
    // cut handle ends the upload early.
    using AlAvanzar = std::function<void(double fraction)>;
    virtual QCoro::Task<QString> subirBytes(QByteArray bytes, QString fileName, AlAvanzar alAvanzar,
                                            std::shared_ptr<CorteDeSubida> corte) = 0;
    virtual QCoro::Task<QString> subirArchivo(QString path, QString fileName, AlAvanzar alAvanzar,
                                              std::shared_ptr<CorteDeSubida> corte,
                                              std::optional<int64_t> recorteDesdeMs,
                                              std::optional<int64_t> recorteHastaMs) = 0;

    // The sticker collection.
    virtual QCoro::Task<JsonList> stickers() = 0;
    virtual QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) = 0;

    // A work-log entry of a task with its uploaded attachments; the created entry.
    virtual QCoro::Task<Json> registrarTrabajo(QString taskId, JsonList adjuntos, QString texto) = 0;
    // Task creation: the created task, the task with one more subtask, and the user's own
    // chat (a new task is placed with cambiarCamposDeTarea or moverTareaAColumnaDeEstado).
    virtual QCoro::Task<Json> createMilestone(NuevaTareaEnGrupo tarea) = 0;
    virtual QCoro::Task<Json> addChecklistItem(QString taskId, QString title, std::optional<QString> assignee) = 0;
    virtual QCoro::Task<Json> openSelfChat() = 0;
    // Task edits; each answers the task as the server now holds it (a new subtask goes
    // through addChecklistItem, as at creation).
    virtual QCoro::Task<Json> cambiarCamposDeTarea(QString taskId, Json campos) = 0;
    virtual QCoro::Task<Json> marcarSubtarea(QString itemId, bool isDone) = 0;
    virtual QCoro::Task<Json> quitarSubtarea(QString itemId) = 0;
    virtual QCoro::Task<Json> agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name, QString tipo) = 0;
    virtual QCoro::Task<Json> quitarAdjuntoDeTarea(QString taskId, QString attachmentId) = 0;
    // {"question": the answered question, and "task": the task made from the answer}.
    virtual QCoro::Task<Json> responderPregunta(QString taskId, QString text, bool crearTarea) = 0;
    // A board move: the fields of a move, or a task's order in its column ({"position": n}),
    // in one PATCH of the task.
    virtual QCoro::Task<void> moverHito(QString taskId, Json campos) = 0;
    // Labels of a group: the created label map; a change of name or colour; a deletion.
    virtual QCoro::Task<Json> crearEtiquetaDeChat(QString chatId, QString nombre, QString color) = 0;
    virtual QCoro::Task<void> cambiarEtiquetaDeChat(QString labelId, Json campos) = 0;
    virtual QCoro::Task<void> borrarEtiquetaDeChat(QString labelId) = 0;
    virtual QCoro::Task<void> guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) = 0;
    // The per-state columns of a group: each answers the server's reply as it came (the
    // board under "tablero", or the board itself with its "estados").
    virtual QCoro::Task<Json> crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) = 0;
    virtual QCoro::Task<Json> cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre,
                                                      std::optional<TaskWorkflow> estado) = 0;
    virtual QCoro::Task<Json> borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino) = 0;
    virtual QCoro::Task<Json> ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids) = 0;
    // A task into a per-state column ("base:" ids included); its order inside the column is
    // a cambiarCamposDeTarea of its "position".
    virtual QCoro::Task<Json> moverTareaAColumnaDeEstado(QString taskId, QString columnaId,
                                                         std::optional<int> position) = 0;
    // The work log: an edited entry's map, a deletion, and a page of the task's history as
    // {"entradas": [maps], "hayMas": bool}, newest first, older than `antes` when given.
    virtual QCoro::Task<Json> editarTrabajo(QString taskId, QString entryId, QString texto) = 0;
    virtual QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId) = 0;
    virtual QCoro::Task<Json> cargarHistorial(QString taskId, std::optional<int64_t> antes) = 0;

    // An event answer ("yes", "no", "maybe"; nothing withdraws it), an event change (the
    // cancellation, or the event's payload) and a poll vote (the whole selection) answer the
    // message as the server now has it; a reaction toggles the user's emoji.
    virtual QCoro::Task<Json> responderEvento(QString chatId, QString messageId, std::optional<QString> response) = 0;
    virtual QCoro::Task<Json> cambiarEvento(QString chatId, QString messageId, bool cancel,
                                            std::optional<Json> event) = 0;
    virtual QCoro::Task<Json> votarEncuesta(QString chatId, QString messageId, QStringList optionIds) = 0;
    virtual QCoro::Task<void> reactToMessage(QString chatId, QString messageId, QString emoji) = 0;
    // Stars a message for the user: the server's starredAt, when it gives one.
    virtual QCoro::Task<std::optional<int64_t>> destacarMensaje(QString chatId, QString messageId) = 0;
    virtual QCoro::Task<void> quitarDestacado(QString chatId, QString messageId) = 0;
    // Pins a message for a term ("24h", "7d", "30d"): the pin the server made, when it
    // answers one.
    virtual QCoro::Task<std::optional<Json>> fijarMensaje(QString chatId, QString messageId, QString duration) = 0;
    virtual QCoro::Task<void> desfijarMensaje(QString chatId) = 0;
    // Edits, deletions ("all" for everyone, else "me") and reports of messages.
    virtual QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text) = 0;
    virtual QCoro::Task<void> deleteMessage(QString chatId, QString messageId, bool paraTodos) = 0;
    virtual QCoro::Task<void> reportMessage(QString messageId, QString reason, QString details) = 0;

    // ---- The chat list, group administration, profile and blocking ----
    // Per-user chat flags: the server's pinnedAt / archivedAt, or nothing when it cleared it.
    virtual QCoro::Task<std::optional<int64_t>> pinChat(QString chatId, bool pinned) = 0;
    virtual QCoro::Task<std::optional<int64_t>> archiveChat(QString chatId, bool archived) = 0;
    virtual QCoro::Task<void> markChatUnread(QString chatId) = 0;
    virtual QCoro::Task<void> hideChat(QString chatId) = 0;
    virtual QCoro::Task<void> deleteChat(QString chatId) = 0;
    // Own chat filters: the filter map as the server keeps it; the order of the filter bar.
    virtual QCoro::Task<Json> createChatFilter(QString name, QStringList memberIds) = 0;
    virtual QCoro::Task<Json> updateChatFilter(QString filterId, QString name, QStringList memberIds) = 0;
    virtual QCoro::Task<void> deleteChatFilter(QString filterId) = 0;
    virtual QCoro::Task<void> saveChatFilterOrder(QStringList orden) = 0;
    // A group's settings and members; each answers the chat as the server now holds it.
    virtual QCoro::Task<Json> patchChat(QString chatId, Json fields) = 0;
    virtual QCoro::Task<void> permitirAsistentes(QString chatId, bool permitidos) = 0;
    virtual QCoro::Task<Json> addMember(QString chatId, QString userId) = 0;
    virtual QCoro::Task<Json> setMemberAdmin(QString chatId, QString userId, bool isAdmin) = 0;
    virtual QCoro::Task<void> removeMember(QString chatId, QString userId) = 0;
    // The profile ("user" of the reply), the account, and blocking other users.
    virtual QCoro::Task<Json> patchMe(std::optional<QString> name, std::optional<QString> phone,
                                      std::optional<QString> avatarUrl) = 0;
    virtual QCoro::Task<void> deleteAccount() = 0;
    virtual QCoro::Task<void> blockUser(QString userId) = 0;
    virtual QCoro::Task<void> unblockUser(QString userId) = 0;
    virtual QCoro::Task<JsonList> searchUsers(QString query) = 0;
    // Access links (the maps as the server sends them), agents, receipts and stickers.
    virtual QCoro::Task<Json> createSoloLink(QString label, QString chatName) = 0;
    virtual QCoro::Task<Json> misEnlaces() = 0;
    virtual QCoro::Task<Json> createChatLink(QString chatId, QString label) = 0;
    virtual QCoro::Task<void> revokeChatLink(QString chatId, QString linkId) = 0;
    virtual QCoro::Task<void> revocarEnlace(QString linkId) = 0;
    virtual QCoro::Task<void> reasignarEnlace(QString linkId, QString chatId) = 0;
    // The new credential.
    virtual QCoro::Task<QString> rotarEnlace(QString linkId) = 0;
    virtual QCoro::Task<void> cancelarAcceso(QString claimId) = 0;
    virtual QCoro::Task<JsonList> fetchAgents() = 0;
    virtual QCoro::Task<Json> fetchMessageReceipts(QString chatId, QString messageId) = 0;
    virtual QCoro::Task<void> removeSticker(QString mediaUrl) = 0;
};

}  // namespace tolvan
