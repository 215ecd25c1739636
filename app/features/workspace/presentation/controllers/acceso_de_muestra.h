#pragma once

#include "features/workspace/data/acceso_al_servidor.h"

namespace tolvan {

// The server calls answered from a workspace held in memory: the demo workspace
// (MockWorkspaceData) or the chats and contacts it is given. Every call answers at once,
// without waiting, so that a controller over it holds its chats as soon as it is built.
// What the calls change (read marks, mute, stickers) stays in this memory; nothing reaches
// a server or the disk. Its conducta() is the demo's.
//
// The controller makes the demo's new groups in its own list, so a chat id it asks about
// need not be held here: such a chat has no messages or links, and marks on it are left
// to the controller.
class AccesoDeMuestra final : public AccesoAlServidor {
public:
    // Over the demo workspace.
    AccesoDeMuestra();
    // Over these chat maps (each with its "messages", oldest first) and contact maps;
    // entries that are not maps are left out.
    AccesoDeMuestra(JsonList chats, JsonList contactos);

    Conducta conducta() const override;

    // An empty profile: the demo has no account of its own.
    QCoro::Task<Json> fetchMe() override;
    // The chat maps with the messages they hold, in the order given.
    QCoro::Task<JsonList> fetchChats() override;
    QCoro::Task<JsonList> fetchContacts() override;
    // A page of the chat's messages whose createdAtMs (0 when absent) lies strictly between
    // the bounds, oldest first: the oldest `limit` of them when only `after` is given (a
    // catch-up moves forward from there), else the newest `limit`. A limit below 1 fails
    // with 400.
    QCoro::Task<JsonList> fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                        std::optional<int64_t> after) override;
    // The chat's unread count becomes 0.
    QCoro::Task<void> markRead(QString chatId) override;
    // The demo has no access links, filters, availability or blocked users: empty answers.
    QCoro::Task<JsonList> fetchChatLinks(QString chatId) override;
    QCoro::Task<JsonList> fetchChatFilters() override;
    QCoro::Task<std::optional<QStringList>> fetchChatFilterOrder() override;
    QCoro::Task<std::vector<AvailabilityPerson>> people() override;
    QCoro::Task<JsonList> blockedUsers() override;
    // The held messages marked "starred", newest first, as the starred list has them.
    QCoro::Task<JsonList> misDestacados() override;
    // Fails as without a connection: the demo makes its groups in the controller's list.
    QCoro::Task<Json> createChat(QString name, bool isGroup, QStringList memberIds, bool reusarDirecto) override;
    QCoro::Task<void> muteChat(QString chatId, bool muted) override;
    // The demo hides no chat: nothing to do.
    QCoro::Task<void> mostrarChat(QString chatId) override;
    // "/uploads/muestra/<n>-<file name>", after reporting the whole progress; nothing is
    // kept. A cut handle that has fired fails the upload as the uploader does.
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString fileName, AlAvanzar alAvanzar,
                                    std::shared_ptr<CorteDeSubida> corte) override;
    QCoro::Task<QString> subirArchivo(QString path, QString fileName, AlAvanzar alAvanzar,
                                      std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t> recorteDesdeMs,
                                      std::optional<int64_t> recorteHastaMs) override;
    // The collection as "mediaUrl" and "favorite" entries; adding an URL already there
    // only changes its mark, when one is given.
    QCoro::Task<JsonList> stickers() override;
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) override;
    // Fails as without a connection: work logs need the server.
    QCoro::Task<Json> registrarTrabajo(QString taskId, JsonList adjuntos, QString texto) override;
    // Task creation stays in memory in the demo workspace: these are never called and throw.
    QCoro::Task<Json> createMilestone(NuevaTareaEnGrupo tarea) override;
    QCoro::Task<Json> patchMilestone(QString taskId, Json fields) override;
    QCoro::Task<Json> moverTareaAColumna(QString taskId, QString columnaId, std::optional<int> position) override;
    QCoro::Task<Json> addChecklistItem(QString taskId, QString title, std::optional<QString> assignee) override;
    QCoro::Task<Json> openSelfChat() override;
    QCoro::Task<Json> cambiarCamposDeTarea(QString taskId, Json campos) override;
    QCoro::Task<Json> marcarSubtarea(QString itemId, bool isDone) override;
    QCoro::Task<Json> quitarSubtarea(QString itemId) override;
    QCoro::Task<Json> agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name, QString tipo) override;
    QCoro::Task<Json> quitarAdjuntoDeTarea(QString taskId, QString attachmentId) override;
    QCoro::Task<Json> responderPregunta(QString taskId, QString text, bool crearTarea) override;
    QCoro::Task<void> moverHito(QString taskId, Json campos) override;
    QCoro::Task<void> ponerPosicionDeHito(QString taskId, int posicion) override;
    QCoro::Task<Json> crearEtiquetaDeChat(QString chatId, QString nombre, QString color) override;
    QCoro::Task<void> cambiarEtiquetaDeChat(QString labelId, Json campos) override;
    QCoro::Task<void> borrarEtiquetaDeChat(QString labelId) override;
    QCoro::Task<void> guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) override;
    // The demo never calls these: they fail as without a connection.
    QCoro::Task<Json> crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) override;
    QCoro::Task<Json> cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre,
                                              std::optional<TaskWorkflow> estado) override;
    QCoro::Task<Json> borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino) override;
    QCoro::Task<Json> ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids) override;
    QCoro::Task<Json> moverTareaAColumnaDeEstado(QString taskId, QString columnaId,
                                                 std::optional<int> position) override;
    QCoro::Task<void> ponerPosicionDeTarea(QString taskId, int position) override;
    QCoro::Task<Json> editarTrabajo(QString taskId, QString entryId, QString texto) override;
    QCoro::Task<void> borrarTrabajo(QString taskId, QString entryId) override;
    QCoro::Task<Json> cargarHistorial(QString taskId, std::optional<int64_t> antes) override;
    // The demo workspace keeps answers, votes and reactions locally and refuses event
    // changes before asking: these are never called and fail as without a connection.
    QCoro::Task<Json> responderEvento(QString chatId, QString messageId, std::optional<QString> response) override;
    QCoro::Task<Json> cambiarEvento(QString chatId, QString messageId, bool cancel, std::optional<Json> event) override;
    QCoro::Task<Json> votarEncuesta(QString chatId, QString messageId, QStringList optionIds) override;
    QCoro::Task<void> reactToMessage(QString chatId, QString messageId, QString emoji) override;
    // The demo changes pins and stars only in the controller: these fail as without a
    // connection.
    QCoro::Task<std::optional<int64_t>> destacarMensaje(QString chatId, QString messageId) override;
    QCoro::Task<void> quitarDestacado(QString chatId, QString messageId) override;
    QCoro::Task<std::optional<Json>> fijarMensaje(QString chatId, QString messageId, QString duration) override;
    QCoro::Task<void> desfijarMensaje(QString chatId) override;
    // The demo changes messages only in memory and never asks these: they throw.
    QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text) override;
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId, bool paraTodos) override;
    QCoro::Task<void> reportMessage(QString messageId, QString reason, QString details) override;
    // ---- The chat list, group administration, profile and blocking ----
    // The demo keeps these changes in the controller and never asks these: they throw.
    QCoro::Task<std::optional<int64_t>> pinChat(QString chatId, bool pinned) override;
    QCoro::Task<std::optional<int64_t>> archiveChat(QString chatId, bool archived) override;
    QCoro::Task<void> markChatUnread(QString chatId) override;
    QCoro::Task<void> hideChat(QString chatId) override;
    QCoro::Task<void> deleteChat(QString chatId) override;
    QCoro::Task<Json> createChatFilter(QString name, QStringList memberIds) override;
    QCoro::Task<Json> updateChatFilter(QString filterId, QString name, QStringList memberIds) override;
    QCoro::Task<void> deleteChatFilter(QString filterId) override;
    QCoro::Task<void> saveChatFilterOrder(QStringList orden) override;
    QCoro::Task<Json> patchChat(QString chatId, Json fields) override;
    QCoro::Task<void> permitirAsistentes(QString chatId, bool permitidos) override;
    QCoro::Task<Json> addMember(QString chatId, QString userId) override;
    QCoro::Task<Json> setMemberAdmin(QString chatId, QString userId, bool isAdmin) override;
    QCoro::Task<void> removeMember(QString chatId, QString userId) override;
    QCoro::Task<Json> patchMe(std::optional<QString> name, std::optional<QString> phone,
                              std::optional<QString> avatarUrl) override;
    QCoro::Task<void> deleteAccount() override;
    QCoro::Task<void> blockUser(QString userId) override;
    QCoro::Task<void> unblockUser(QString userId) override;
    QCoro::Task<JsonList> searchUsers(QString query) override;
    QCoro::Task<Json> createSoloLink(QString label, QString chatName) override;
    QCoro::Task<Json> misEnlaces() override;
    QCoro::Task<Json> createChatLink(QString chatId, QString label) override;
    QCoro::Task<void> revokeChatLink(QString chatId, QString linkId) override;
    QCoro::Task<void> revocarEnlace(QString linkId) override;
    QCoro::Task<void> reasignarEnlace(QString linkId, QString chatId) override;
    QCoro::Task<QString> rotarEnlace(QString linkId) override;
    QCoro::Task<void> cancelarAcceso(QString claimId) override;
    QCoro::Task<JsonList> fetchAgents() override;
    QCoro::Task<Json> fetchMessageReceipts(QString chatId, QString messageId) override;
    QCoro::Task<void> removeSticker(QString mediaUrl) override;

private:
    // The held chat with that id, or nullptr.
    Json* chat(const QString& chatId);
    QString subida(const QString& fileName, const AlAvanzar& alAvanzar, const std::shared_ptr<CorteDeSubida>& corte);

    JsonList chats_;
    JsonList contactos_;
    JsonList stickers_;
    int subidas_ = 0;
};

}  // namespace tolvan
