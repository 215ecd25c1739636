/*
 * Carries out the server calls by passing each one to repository_ and awaiting the task it
 * returns. Arguments arrive by value, so they live in the coroutine's own frame while the request
 * is pending. Every method uses repository_ once, before its first suspension, and on resuming
 * works only with the answer and its locals. Nothing is cached or caught here: an exception from
 * the repository reaches whoever awaits the call. Most answers go back as they came, but calls
 * that return a task, or a question with its task, first pass through the two helpers that take
 * out the local keys.
 */
#include "features/workspace/presentation/controllers/acceso_por_rest.h"

#include "features/workspace/data/mobile_workspace_repository.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// A task as the server answers it, without what only this device may set on it.
Json tareaSinClavesLocales(Json tarea) {
    // Works in place on this function's own copy, which is why the parameter is taken by value;
    // callers move their answer in, so no second document is built.
    sinClavesLocalesDeTarea(tarea);
    return tarea;
}

// The answer to a question: the question and the task it may have created.
Json respuestaSinClavesLocales(Json respuesta) {
    // The tasks sit one level down here, so each is cleaned where it lies and the rest of the
    // answer is left alone. With {"question": {...}} and no "task", only the question is cleaned;
    // find gives end() for the absent key, so no empty "task" is added. An answer that is not an
    // object also gives end() and comes back unchanged.
    for (const char* clave : {"question", "task"})
        if (auto it = respuesta.find(clave); it != respuesta.end()) sinClavesLocalesDeTarea(*it);
    return respuesta;
}

}  // namespace

QCoro::Task<Json> AccesoPorRest::fetchMe() { co_return co_await repository_.fetchMe(); }

QCoro::Task<JsonList> AccesoPorRest::fetchChats() { co_return co_await repository_.fetchChats(); }

QCoro::Task<JsonList> AccesoPorRest::fetchContacts() { co_return co_await repository_.fetchContacts(); }

// before and after are independent and either may be empty; both go on as given, so what a
// combination of them means is settled in the repository.
QCoro::Task<JsonList> AccesoPorRest::fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                                   std::optional<int64_t> after) {
    co_return co_await repository_.fetchMessages(chatId, limit, before, after);
}

// Awaiting the call, and not just starting it, means the caller resumes only after the repository
// has finished, and that a failure is thrown at the caller's own co_await. The other calls without
// a result depend on this too.
QCoro::Task<void> AccesoPorRest::markRead(QString chatId) { co_await repository_.markRead(chatId); }

QCoro::Task<JsonList> AccesoPorRest::fetchChatLinks(QString chatId) {
    co_return co_await repository_.fetchChatLinks(chatId);
}

QCoro::Task<JsonList> AccesoPorRest::fetchChatFilters() { co_return co_await repository_.fetchChatFilters(); }

// An absent order (nullopt) and an order with no entries are different results, and both reach the
// caller as they are; test the optional before reading the list.
QCoro::Task<std::optional<QStringList>> AccesoPorRest::fetchChatFilterOrder() {
    co_return co_await repository_.fetchChatFilterOrder();
}

QCoro::Task<std::vector<AvailabilityPerson>> AccesoPorRest::people() {
    // Kept in a local so that the object people() is called on stays in this frame until its task
    // has finished.
    auto mobile = repository_.mobile();
    co_return co_await mobile.people();
}

QCoro::Task<JsonList> AccesoPorRest::blockedUsers() { co_return co_await repository_.blockedUsers(); }

QCoro::Task<JsonList> AccesoPorRest::misDestacados() { co_return co_await repository_.misDestacados(); }

QCoro::Task<Json> AccesoPorRest::createChat(QString name, bool isGroup, QStringList memberIds, bool reusarDirecto) {
    co_return co_await repository_.createChat(name, isGroup, memberIds, reusarDirecto);
}

QCoro::Task<void> AccesoPorRest::muteChat(QString chatId, bool muted) { co_await repository_.muteChat(chatId, muted); }

QCoro::Task<void> AccesoPorRest::mostrarChat(QString chatId) { co_await repository_.mostrarChat(chatId); }

// The bytes, the callback and the shared corte are handed over with std::move, so none of them may
// be used here after the call. A caller that wants to reach corte during the upload has to keep
// its own shared_ptr to it.
QCoro::Task<QString> AccesoPorRest::subirBytes(QByteArray bytes, QString fileName, AlAvanzar alAvanzar,
                                               std::shared_ptr<CorteDeSubida> corte) {
    co_return co_await repository_.uploadBytesRelative(std::move(bytes), fileName, std::move(alAvanzar),
                                                       std::move(corte));
}

// Either trim bound may be empty without the other. They are passed on unchecked and in the order
// from, to; both have the same type, so the compiler would not notice them swapped.
QCoro::Task<QString> AccesoPorRest::subirArchivo(QString path, QString fileName, AlAvanzar alAvanzar,
                                                 std::shared_ptr<CorteDeSubida> corte,
                                                 std::optional<int64_t> recorteDesdeMs,
                                                 std::optional<int64_t> recorteHastaMs) {
    co_return co_await repository_.uploadFileRelative(path, fileName, std::move(alAvanzar), std::move(corte),
                                                      recorteDesdeMs, recorteHastaMs);
}

QCoro::Task<JsonList> AccesoPorRest::stickers() { co_return co_await repository_.stickers(); }

// favorito has three states: true, false and not given. Keep it optional down to the repository,
// since turning an empty value into false would merge two of them.
QCoro::Task<void> AccesoPorRest::addSticker(QString mediaUrl, std::optional<bool> favorito) {
    co_await repository_.addSticker(mediaUrl, favorito);
}

// The result is not treated as a task: it goes back as answered, without the clean-up that the
// task calls below apply.
QCoro::Task<Json> AccesoPorRest::registrarTrabajo(QString taskId, JsonList adjuntos, QString texto) {
    co_return co_await repository_.registrarTrabajo(taskId, std::move(adjuntos), texto);
}

QCoro::Task<Json> AccesoPorRest::responderEvento(QString chatId, QString messageId, std::optional<QString> response) {
    co_return co_await repository_.responderEvento(chatId, messageId, std::move(response));
}

QCoro::Task<Json> AccesoPorRest::cambiarEvento(QString chatId, QString messageId, bool cancel,
                                               std::optional<Json> event) {
    co_return co_await repository_.cambiarEvento(chatId, messageId, cancel, std::move(event));
}

QCoro::Task<Json> AccesoPorRest::votarEncuesta(QString chatId, QString messageId, QStringList optionIds) {
    co_return co_await repository_.votarEncuesta(chatId, messageId, std::move(optionIds));
}

QCoro::Task<void> AccesoPorRest::reactToMessage(QString chatId, QString messageId, QString emoji) {
    co_await repository_.reactToMessage(chatId, messageId, emoji);
}
QCoro::Task<std::optional<int64_t>> AccesoPorRest::destacarMensaje(QString chatId, QString messageId) {
    co_return co_await repository_.destacarMensaje(chatId, messageId);
}

QCoro::Task<void> AccesoPorRest::quitarDestacado(QString chatId, QString messageId) {
    co_await repository_.quitarDestacado(chatId, messageId);
}

QCoro::Task<std::optional<Json>> AccesoPorRest::fijarMensaje(QString chatId, QString messageId, QString duration) {
    co_return co_await repository_.fijarMensaje(chatId, messageId, duration);
}

QCoro::Task<void> AccesoPorRest::desfijarMensaje(QString chatId) { co_await repository_.desfijarMensaje(chatId); }
QCoro::Task<void> AccesoPorRest::editMessage(QString chatId, QString messageId, QString text) {
    co_await repository_.editMessage(chatId, messageId, text);
}

QCoro::Task<void> AccesoPorRest::deleteMessage(QString chatId, QString messageId, bool paraTodos) {
    co_await repository_.deleteMessage(chatId, messageId, paraTodos);
}

// Takes no chat id, unlike editing or deleting, so the message id alone has to identify the
// message.
QCoro::Task<void> AccesoPorRest::reportMessage(QString messageId, QString reason, QString details) {
    co_await repository_.reportMessage(messageId, reason, details);
}

// The pattern for calls that answer with a task: start the request, keep its task object in the
// frame as pedido, await it, then clean the answer before anyone sees it. A new call returning a
// task needs the same last step, or keys meant to be set only on this device could come in from
// the server.
QCoro::Task<Json> AccesoPorRest::createMilestone(NuevaTareaEnGrupo tarea) {
    auto pedido = repository_.createMilestone(std::move(tarea));
    Json creada = co_await pedido;
    co_return tareaSinClavesLocales(std::move(creada));
}

QCoro::Task<Json> AccesoPorRest::patchMilestone(QString taskId, Json fields) {
    auto pedido = repository_.patchMilestone(taskId, std::move(fields));
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

// Makes the same repository call as moverTareaAColumnaDeEstado and cleans the answer in the same
// way, so a change to one probably belongs in the other. An empty position is passed on as empty,
// not as 0.
QCoro::Task<Json> AccesoPorRest::moverTareaAColumna(QString taskId, QString columnaId, std::optional<int> position) {
    auto pedido = repository_.moverTareaAColumna(taskId, columnaId, position);
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

QCoro::Task<Json> AccesoPorRest::addChecklistItem(QString taskId, QString title, std::optional<QString> assignee) {
    auto pedido = repository_.addChecklistItem(taskId, title, std::move(assignee));
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

QCoro::Task<Json> AccesoPorRest::openSelfChat() { co_return co_await repository_.openSelfChat(); }
// Same request and same clean-up as patchMilestone; the two differ only in name.
QCoro::Task<Json> AccesoPorRest::cambiarCamposDeTarea(QString taskId, Json campos) {
    auto pedido = repository_.patchMilestone(taskId, std::move(campos));
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

// Only the item's id is sent, yet the answer is handled as a whole task, so it is cleaned like
// one.
QCoro::Task<Json> AccesoPorRest::marcarSubtarea(QString itemId, bool isDone) {
    auto pedido = repository_.setChecklistDone(itemId, isDone);
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

QCoro::Task<Json> AccesoPorRest::quitarSubtarea(QString itemId) {
    auto pedido = repository_.deleteChecklistItem(itemId);
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

QCoro::Task<Json> AccesoPorRest::agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name, QString tipo) {
    // The argument order changes here: the repository takes the URL first and the task id second.
    // All four are QString, so a swap would still compile.
    auto pedido = repository_.addMilestoneAttachment(mediaUrl, taskId, name, tipo);
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

QCoro::Task<Json> AccesoPorRest::quitarAdjuntoDeTarea(QString taskId, QString attachmentId) {
    // The attachment id goes first here, the reverse of this method's own parameters; both are
    // QString, so the compiler cannot catch a mix-up.
    auto pedido = repository_.removeMilestoneAttachment(attachmentId, taskId);
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

QCoro::Task<Json> AccesoPorRest::responderPregunta(QString taskId, QString text, bool crearTarea) {
    auto pedido = repository_.answerQuestion(taskId, text, crearTarea);
    Json tarea = co_await pedido;
    // This answer holds its tasks under keys instead of being one itself, so it needs the other
    // helper; tareaSinClavesLocales would look for the local keys at the wrong level.
    co_return respuestaSinClavesLocales(std::move(tarea));
}
// Sends the same kind of request as patchMilestone but drops the answer, so there is nothing to
// clean.
QCoro::Task<void> AccesoPorRest::moverHito(QString taskId, Json campos) {
    auto pedido = repository_.patchMilestone(std::move(taskId), std::move(campos));
    co_await pedido;
}

QCoro::Task<void> AccesoPorRest::ponerPosicionDeHito(QString taskId, int posicion) {
    // The double braces build an object with one key: posicion 3 gives {"position": 3}. No other
    // field of the task is named in the request.
    auto pedido = repository_.patchMilestone(std::move(taskId), Json{{"position", posicion}});
    co_await pedido;
}

QCoro::Task<Json> AccesoPorRest::crearEtiquetaDeChat(QString chatId, QString nombre, QString color) {
    auto pedido = repository_.createLabel(std::move(chatId), std::move(nombre), std::move(color));
    co_return co_await pedido;
}

QCoro::Task<void> AccesoPorRest::cambiarEtiquetaDeChat(QString labelId, Json campos) {
    auto pedido = repository_.patchLabel(std::move(labelId), std::move(campos));
    co_await pedido;
}

QCoro::Task<void> AccesoPorRest::borrarEtiquetaDeChat(QString labelId) {
    auto pedido = repository_.deleteLabel(std::move(labelId));
    co_await pedido;
}

QCoro::Task<void> AccesoPorRest::guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) {
    auto pedido = repository_.setBoardColumnOrder(std::move(chatId), std::move(claves));
    co_await pedido;
}
QCoro::Task<Json> AccesoPorRest::crearColumnaDeTablero(QString chatId, QString nombre, TaskWorkflow estado) {
    co_return co_await repository_.crearColumnaDeTablero(chatId, nombre, estado);
}

// Name and state are separately optional, so a caller can pass one and leave the other empty; the
// empty one is forwarded as empty, not replaced by a default.
QCoro::Task<Json> AccesoPorRest::cambiarColumnaDeTablero(QString columnaId, std::optional<QString> nombre,
                                                         std::optional<TaskWorkflow> estado) {
    co_return co_await repository_.cambiarColumnaDeTablero(columnaId, nombre, estado);
}

// destino may be empty, and that case is passed on for the repository to deal with; no column is
// picked here in its place.
QCoro::Task<Json> AccesoPorRest::borrarColumnaDeTablero(QString columnaId, std::optional<QString> destino) {
    co_return co_await repository_.borrarColumnaDeTablero(columnaId, destino);
}

QCoro::Task<Json> AccesoPorRest::ordenarColumnasDeTablero(QString chatId, TaskWorkflow estado, QStringList ids) {
    co_return co_await repository_.ordenarColumnasDeTablero(chatId, estado, ids);
}

QCoro::Task<Json> AccesoPorRest::moverTareaAColumnaDeEstado(QString taskId, QString columnaId,
                                                            std::optional<int> position) {
    auto pedido = repository_.moverTareaAColumna(taskId, columnaId, position);
    Json tarea = co_await pedido;
    co_return tareaSinClavesLocales(std::move(tarea));
}

// Has the same effect as ponerPosicionDeHito: a patch holding only "position", with the answer
// dropped.
QCoro::Task<void> AccesoPorRest::ponerPosicionDeTarea(QString taskId, int position) {
    Json campos{{"position", position}};
    auto pedido = repository_.patchMilestone(taskId, std::move(campos));
    co_await pedido;
}

QCoro::Task<Json> AccesoPorRest::editarTrabajo(QString taskId, QString entryId, QString texto) {
    co_return co_await repository_.editarTrabajo(taskId, entryId, texto);
}

QCoro::Task<void> AccesoPorRest::borrarTrabajo(QString taskId, QString entryId) {
    co_await repository_.borrarTrabajo(taskId, entryId);
}

// Turns the repository's page struct into plain JSON, the one answer here that changes shape. Two
// entries with more to come give {"entradas": [a, b], "hayMas": true}.
QCoro::Task<Json> AccesoPorRest::cargarHistorial(QString taskId, std::optional<int64_t> antes) {
    const PaginaDeHistorialCruda pagina = co_await repository_.cargarHistorial(taskId, antes);
    // Starting from an explicit array matters for an empty page: "entradas" is then [], where a
    // default Json would be null.
    Json entradas = Json::array();
    for (const auto& e : pagina.entradas) entradas.push_back(e);
    // Each inner pair starts with a string, which is what makes this list an object and not an
    // array of arrays.
    co_return Json{{"entradas", std::move(entradas)}, {"hayMas", pagina.hayMas}};
}

// ---- The chat list, group administration, profile and blocking ----

QCoro::Task<std::optional<int64_t>> AccesoPorRest::pinChat(QString chatId, bool pinned) {
    // The optional comes back untouched, so the caller has to handle an empty result whether it
    // was pinning or unpinning. archiveChat works the same way.
    co_return co_await repository_.pinChat(chatId, pinned);
}

QCoro::Task<std::optional<int64_t>> AccesoPorRest::archiveChat(QString chatId, bool archived) {
    co_return co_await repository_.archiveChat(chatId, archived);
}

QCoro::Task<void> AccesoPorRest::markChatUnread(QString chatId) { co_await repository_.markChatUnread(chatId); }

QCoro::Task<void> AccesoPorRest::hideChat(QString chatId) { co_await repository_.hideChat(chatId); }

QCoro::Task<void> AccesoPorRest::deleteChat(QString chatId) { co_await repository_.deleteChat(chatId); }

QCoro::Task<Json> AccesoPorRest::createChatFilter(QString name, QStringList memberIds) {
    co_return co_await repository_.createChatFilter(name, memberIds);
}

QCoro::Task<Json> AccesoPorRest::updateChatFilter(QString filterId, QString name, QStringList memberIds) {
    co_return co_await repository_.updateChatFilter(filterId, name, memberIds);
}

QCoro::Task<void> AccesoPorRest::deleteChatFilter(QString filterId) { co_await repository_.deleteChatFilter(filterId); }

QCoro::Task<void> AccesoPorRest::saveChatFilterOrder(QStringList orden) {
    co_await repository_.saveChatFilterOrder(orden);
}

QCoro::Task<Json> AccesoPorRest::patchChat(QString chatId, Json fields) {
    co_return co_await repository_.patchChat(chatId, std::move(fields));
}

QCoro::Task<void> AccesoPorRest::permitirAsistentes(QString chatId, bool permitidos) {
    co_await repository_.permitirAsistentes(chatId, permitidos);
}

QCoro::Task<Json> AccesoPorRest::addMember(QString chatId, QString userId) {
    co_return co_await repository_.addMember(chatId, userId);
}

QCoro::Task<Json> AccesoPorRest::setMemberAdmin(QString chatId, QString userId, bool isAdmin) {
    co_return co_await repository_.setMemberAdmin(chatId, userId, isAdmin);
}

QCoro::Task<void> AccesoPorRest::removeMember(QString chatId, QString userId) {
    co_await repository_.removeMember(chatId, userId);
}

// An empty optional and one holding an empty string are different requests; both are passed on
// unchanged. The order name, phone, avatar has to hold, as all three share a type.
QCoro::Task<Json> AccesoPorRest::patchMe(std::optional<QString> name, std::optional<QString> phone,
                                         std::optional<QString> avatarUrl) {
    co_return co_await repository_.patchMe(name, phone, avatarUrl);
}

QCoro::Task<void> AccesoPorRest::deleteAccount() { co_await repository_.deleteAccount(); }

QCoro::Task<void> AccesoPorRest::blockUser(QString userId) { co_await repository_.blockUser(userId); }

QCoro::Task<void> AccesoPorRest::unblockUser(QString userId) { co_await repository_.unblockUser(userId); }

QCoro::Task<JsonList> AccesoPorRest::searchUsers(QString query) { co_return co_await repository_.searchUsers(query); }

// The label comes first here but second in createChatLink, and every argument of both is a
// QString.
QCoro::Task<Json> AccesoPorRest::createSoloLink(QString label, QString chatName) {
    co_return co_await repository_.createSoloLink(label, chatName);
}

QCoro::Task<Json> AccesoPorRest::misEnlaces() { co_return co_await repository_.misEnlaces(); }

QCoro::Task<Json> AccesoPorRest::createChatLink(QString chatId, QString label) {
    co_return co_await repository_.createChatLink(chatId, label);
}

QCoro::Task<void> AccesoPorRest::revokeChatLink(QString chatId, QString linkId) {
    co_await repository_.revokeChatLink(chatId, linkId);
}

QCoro::Task<void> AccesoPorRest::revocarEnlace(QString linkId) { co_await repository_.revocarEnlace(linkId); }

// Link id first, then chat id: the opposite of revokeChatLink just above, with nothing in the
// types to tell them apart.
QCoro::Task<void> AccesoPorRest::reasignarEnlace(QString linkId, QString chatId) {
    co_await repository_.reasignarEnlace(linkId, chatId);
}

QCoro::Task<QString> AccesoPorRest::rotarEnlace(QString linkId) { co_return co_await repository_.rotarEnlace(linkId); }

QCoro::Task<void> AccesoPorRest::cancelarAcceso(QString claimId) { co_await repository_.cancelarAcceso(claimId); }

QCoro::Task<JsonList> AccesoPorRest::fetchAgents() { co_return co_await repository_.fetchAgents(); }

QCoro::Task<Json> AccesoPorRest::fetchMessageReceipts(QString chatId, QString messageId) {
    co_return co_await repository_.fetchMessageReceipts(chatId, messageId);
}

QCoro::Task<void> AccesoPorRest::removeSticker(QString mediaUrl) { co_await repository_.removeSticker(mediaUrl); }

}  // namespace tolvan
