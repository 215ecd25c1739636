/*
 * Offers the server calls of AccesoAlServidor over a WorkspaceRepository. Each call is an override
 * that returns a QCoro::Task, so callers can hold the interface and await results without
 * depending on the repository. The class itself adds one piece of state, the repository reference
 * given to the constructor, which repositorio() hands out. Arguments are taken by value, so a task
 * can keep its own copies while it is suspended. A new call has to be declared in the interface
 * too, since the methods here are overrides.
 */
#pragma once

#include "features/workspace/data/acceso_al_servidor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

// The calls over the REST repository. The repository must outlive this object.
class AccesoPorRest final : public AccesoAlServidor {
public:
    explicit AccesoPorRest(WorkspaceRepository& repository) : repository_(repository) {}

    // A const method can hand out a mutable pointer because constness does not reach through a
    // reference member. The pointer is never null, is not the caller's to delete, and is good only
    // while the repository lives.
    WorkspaceRepository* repositorio() const override { return &repository_; }

    QCoro::Task<Json> fetchMe() override;
    QCoro::Task<JsonList> fetchChats() override;
    QCoro::Task<JsonList> fetchContacts() override;
    // Both bounds are optional and independent, so the signature admits neither, one or both; an
    // absent bound is distinct from 0. They have the same type, so swapping them compiles.
    QCoro::Task<JsonList> fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                        std::optional<int64_t> after) override;
    QCoro::Task<void> markRead(QString chatId) override;
    QCoro::Task<JsonList> fetchChatLinks(QString chatId) override;
    QCoro::Task<JsonList> fetchChatFilters() override;
    // No value and an empty list are different results, so test the optional before reading the
    // order from it.
    QCoro::Task<std::optional<QStringList>> fetchChatFilterOrder() override;
    QCoro::Task<std::vector<AvailabilityPerson>> people() override;
    QCoro::Task<JsonList> blockedUsers() override;
    QCoro::Task<JsonList> misDestacados() override;
    QCoro::Task<Json> createChat(QString name, bool isGroup, QStringList memberIds, bool reusarDirecto) override;
    QCoro::Task<void> muteChat(QString chatId, bool muted) override;
    QCoro::Task<void> mostrarChat(QString chatId) override;
    // The bytes come by value, so a caller that no longer needs them can move them in. The shared
    // pointer lets the caller and the upload hold the same CorteDeSubida, which lives until the
    // last holder lets go.
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString fileName, AlAvanzar alAvanzar,
                                    std::shared_ptr<CorteDeSubida> corte) override;
    // Takes a path where subirBytes takes the content, so the caller need not load the file first.
    // The two trailing optionals are separate: either can be given alone, and an absent one is not
    // the same as 0.
    QCoro::Task<QString> subirArchivo(QString path, QString fileName, AlAvanzar alAvanzar,
                                      std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t> recorteDesdeMs,
                                      std::optional<int64_t> recorteHastaMs) override;
    QCoro::Task<JsonList> stickers() override;
    // The optional flag has three states: true, false and not given. Pass an empty optional, not
    // false, to leave it unsaid.
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) override;
    QCoro::Task<Json> registrarTrabajo(QString taskId, JsonList adjuntos, QString texto) override;
    QCoro::Task<Json> createMilestone(NuevaTareaEnGrupo tarea) override;
    QCoro::Task<Json> patchMilestone(QString taskId, Json fields) override;
    // An absent position differs from position 0. moverTareaAColumnaDeEstado has the same
    // parameter types, so the compiler cannot tell when the wrong one of the two is called.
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
    QCoro::Task<Json> crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) override;
    // Each field is optional on its own, so a caller can give one without restating the other. An
    // empty name still counts as a given name.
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
    QCoro::Task<Json> responderEvento(QString chatId, QString messageId, std::optional<QString> response) override;
    QCoro::Task<Json> cambiarEvento(QString chatId, QString messageId, bool cancel, std::optional<Json> event) override;
    QCoro::Task<Json> votarEncuesta(QString chatId, QString messageId, QStringList optionIds) override;
    QCoro::Task<void> reactToMessage(QString chatId, QString messageId, QString emoji) override;
    QCoro::Task<std::optional<int64_t>> destacarMensaje(QString chatId, QString messageId) override;
    QCoro::Task<void> quitarDestacado(QString chatId, QString messageId) override;
    // An empty optional is distinct from one that holds a JSON null, so check the optional itself
    // first.
    QCoro::Task<std::optional<Json>> fijarMensaje(QString chatId, QString messageId, QString duration) override;
    QCoro::Task<void> desfijarMensaje(QString chatId) override;
    QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text) override;
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId, bool paraTodos) override;
    QCoro::Task<void> reportMessage(QString messageId, QString reason, QString details) override;

    // ---- The chat list, group administration, profile and blocking ----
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
    // Three optionals of one type in a row: a swapped name and phone would compile, so mind the
    // order. A field not given stays distinct from one given as empty text.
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
    // Not owned. A reference cannot be pointed at another repository later, and it makes objects
    // of this class impossible to assign.
    WorkspaceRepository& repository_;
};

}  // namespace tolvan
