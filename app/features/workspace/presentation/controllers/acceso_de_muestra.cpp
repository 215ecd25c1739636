/*
 * Answers the server port from memory for the demo workspace. Construction fills the chat and
 * contact lists, reads hand out copies of them, and a few calls (read mark, mute, stickers,
 * uploads) change the held state so that later reads show it. The other changes throw a 503 and
 * leave that state alone. Those bodies keep a co_return after the throw because that keyword is
 * what makes them coroutines: the error is then stored in the task and comes out where it is
 * awaited, instead of leaping from the call itself. Callers reach the class through the two
 * factories at the end.
 */
#include "features/workspace/presentation/controllers/acceso_de_muestra.h"

#include "features/workspace/data/workspace_repository.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/data/demo/mock_workspace_data.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {
namespace {

// The later code reads fields of each entry, so entries that are not objects are removed once, on
// the way in. The order of the rest is kept.
JsonList soloMapas(JsonList lista) {
    std::erase_if(lista, [](const Json& item) { return !item.is_object(); });
    return lista;
}

// A message's time as the server pages by it.
int64_t momentoDe(const Json& message) {
    const Json* t = campo(message, "createdAtMs");
    // A message without a numeric time counts as moment 0: it sorts first in a page and last among
    // the starred.
    if (!t || !t->is_number()) return 0;
    // A fractional time is cut, not rounded: 1500.9 gives 1500.
    return t->is_number_float() ? static_cast<int64_t>(t->get<double>()) : t->get<int64_t>();
}

// The texts passed in hold accented letters, hence the UTF-8 conversion.
ApiException sinConexion(const char* texto) { return ApiException(503, QString::fromUtf8(texto)); }

// The class stays in this file: a new call of the port is its declaration here and its
// answer below.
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
    QCoro::Task<Json> addChecklistItem(QString taskId, QString title, std::optional<QString> assignee) override;
    QCoro::Task<Json> openSelfChat() override;
    QCoro::Task<Json> cambiarCamposDeTarea(QString taskId, Json campos) override;
    QCoro::Task<Json> marcarSubtarea(QString itemId, bool isDone) override;
    QCoro::Task<Json> quitarSubtarea(QString itemId) override;
    QCoro::Task<Json> agregarAdjuntoATarea(QString taskId, QString mediaUrl, QString name, QString tipo) override;
    QCoro::Task<Json> quitarAdjuntoDeTarea(QString taskId, QString attachmentId) override;
    QCoro::Task<Json> responderPregunta(QString taskId, QString text, bool crearTarea) override;
    QCoro::Task<void> moverHito(QString taskId, Json campos) override;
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
    // Common to both uploads. It is a plain function, but it runs inside their coroutines, so what
    // it throws becomes the failure of the task.
    QString subida(const QString& fileName, const AlAvanzar& alAvanzar, const std::shared_ptr<CorteDeSubida>& corte);

    // Holds only objects, in the order given. Messages live inside their chat, and the pointers
    // that chat() returns point into this list.
    JsonList chats_;
    // Only read after construction.
    JsonList contactos_;
    // Starts empty, and only addSticker changes it; each address appears once.
    JsonList stickers_;
    // Counts finished uploads and makes their addresses distinct even for equal file names; a cut
    // upload does not use up a number.
    int subidas_ = 0;
};

}  // namespace

AccesoDeMuestra::AccesoDeMuestra() : AccesoDeMuestra(MockWorkspaceData::chats(), MockWorkspaceData::contacts()) {}

// Both lists are taken by value and moved through the filter, so this object has its own state and
// its changes do not reach the caller's lists.
AccesoDeMuestra::AccesoDeMuestra(JsonList chats, JsonList contactos)
    : chats_(soloMapas(std::move(chats))), contactos_(soloMapas(std::move(contactos))) {}

// Tells the callers how this access differs from one with a server behind it. Each flag is set
// here explicitly, so the answer does not rest on the defaults of Conducta for them.
AccesoAlServidor::Conducta AccesoDeMuestra::conducta() const {
    Conducta c;
    c.sincroniza = false;
    c.eventosDelServidor = false;
    c.enviaAlServidor = false;
    c.ordenaPorActividad = false;
    c.cambiaEnElServidor = false;
    c.personasPorNombre = true;
    return c;
}

// Linear search that returns the first match. The pointer allows changes in place and must not
// outlive a change to the list itself.
Json* AccesoDeMuestra::chat(const QString& chatId) {
    // Json holds its strings as UTF-8, which is also what toStdString gives.
    const std::string id = chatId.toStdString();
    for (auto& c : chats_) {
        const Json* cid = campo(c, "id");
        // An id that is not a string never matches; checking the type first keeps get_ref from
        // throwing.
        if (cid && cid->is_string() && cid->get_ref<const std::string&>() == id) return &c;
    }
    return nullptr;
}

QCoro::Task<Json> AccesoDeMuestra::fetchMe() { co_return Json::object(); }

QCoro::Task<JsonList> AccesoDeMuestra::fetchChats() {
    JsonList copia = chats_;  // co_return of a member would move it away
    co_return copia;
}

QCoro::Task<JsonList> AccesoDeMuestra::fetchContacts() {
    // A copy, so the held contacts survive the call, as with the chats.
    JsonList copia = contactos_;
    co_return copia;
}

// With messages at 10, 20, 30, 40 and 50 and a limit of 2, after 10 gives 20 and 30, before 50
// gives 30 and 40, both bounds together also give 30 and 40, and no bound gives 40 and 50.
QCoro::Task<JsonList> AccesoDeMuestra::fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                                     std::optional<int64_t> after) {
    // Must come before the cast to size_t below, which would turn a negative limit into a huge
    // one.
    if (limit < 1) throw ApiException(400, QStringLiteral("Los parámetros de la página no son válidos."));
    // An unknown chat is no error: it gives an empty page, like a chat without a message list.
    const Json* c = chat(chatId);
    // Pointers keep the sort from moving whole messages. They stay valid because nothing is
    // awaited and the chats are not changed until the page is built.
    std::vector<const Json*> dentro;
    if (const Json* mensajes = c ? campo(*c, "messages") : nullptr; mensajes && mensajes->is_array())
        for (const auto& m : *mensajes) {
            if (!m.is_object()) continue;
            const int64_t t = momentoDe(m);
            // Both bounds are excluded, so a caller can pass the time of a message it already has
            // without getting it again.
            if ((before && t >= *before) || (after && t <= *after)) continue;
            dentro.push_back(&m);
        }
    // Stable, so messages with the same time keep the order they are held in and paging gives the
    // same result each time.
    std::stable_sort(dentro.begin(), dentro.end(),
                     [](const Json* a, const Json* b) { return momentoDe(*a) < momentoDe(*b); });
    // Never more than there are, so the iterator steps below stay within the range; with no
    // messages it is 0 and the page is empty.
    const size_t n = std::min(dentro.size(), static_cast<size_t>(limit));
    // Going forward starts at the oldest match; otherwise the page is the last n, still in
    // ascending order.
    const auto desde = after && !before ? dentro.begin() : dentro.end() - static_cast<std::ptrdiff_t>(n);
    JsonList pagina;
    for (auto it = desde; it != desde + static_cast<std::ptrdiff_t>(n); ++it) pagina.push_back(**it);
    co_return pagina;
}

QCoro::Task<void> AccesoDeMuestra::markRead(QString chatId) {
    // An unknown id is ignored. The count is written even if the chat had none, and the next
    // fetchChats carries it.
    if (Json* c = chat(chatId)) (*c)["unreadCount"] = 0;
    co_return;
}

QCoro::Task<JsonList> AccesoDeMuestra::fetchChatLinks(QString) { co_return JsonList{}; }

QCoro::Task<JsonList> AccesoDeMuestra::fetchChatFilters() { co_return JsonList{}; }

// Nothing, as opposed to an empty list, which would be an order without entries.
QCoro::Task<std::optional<QStringList>> AccesoDeMuestra::fetchChatFilterOrder() { co_return std::nullopt; }

QCoro::Task<std::vector<AvailabilityPerson>> AccesoDeMuestra::people() { co_return std::vector<AvailabilityPerson>{}; }

QCoro::Task<JsonList> AccesoDeMuestra::blockedUsers() { co_return JsonList{}; }

// Walks the messages of every held chat and wraps each starred one with the chat data a list
// across chats needs.
QCoro::Task<JsonList> AccesoDeMuestra::misDestacados() {
    std::vector<std::pair<int64_t, Json>> destacados;
    for (const auto& c : chats_) {
        const Json* mensajes = campo(c, "messages");
        if (!mensajes || !mensajes->is_array()) continue;
        for (const auto& m : *mensajes) {
            const Json* id = campo(m, "id");
            // A starred message without an id is left out, since its entry could not point back to
            // it.
            if (!esVerdadero(m, "starred") || !id || id->is_null()) continue;
            // A chat without id or name gives null in that field, and the entry is still listed.
            Json entrada = {{"chatId", c.value("id", Json())},
                            {"chatName", c.value("name", Json())},
                            {"isGroup", esVerdadero(c, "isGroup")},
                            {"messageId", *id},
                            {"message", m}};
            destacados.emplace_back(momentoDe(m), std::move(entrada));
        }
    }
    // Messages with equal times stay in chat order, then in the order held within the chat.
    std::stable_sort(destacados.begin(), destacados.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    JsonList r;
    // The entries can be moved out because the sorted list is dropped right after.
    for (auto& [momento, entrada] : destacados) r.push_back(std::move(entrada));
    co_return r;
}

QCoro::Task<Json> AccesoDeMuestra::createChat(QString, bool, QStringList, bool) {
    throw sinConexion("No hay conexión con el servidor");
    // Not reached, but without it this would be an ordinary function that throws at the call,
    // before there is a task to await.
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::muteChat(QString chatId, bool muted) {
    // Kept in the held chat, so a later fetchChats returns the new mark; an unknown id changes
    // nothing.
    if (Json* c = chat(chatId)) (*c)["isMuted"] = muted;
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::mostrarChat(QString) { co_return; }

QString AccesoDeMuestra::subida(const QString& fileName, const AlAvanzar& alAvanzar,
                                const std::shared_ptr<CorteDeSubida>& corte) {
    // A null handle means an upload that cannot be cut. The check comes before the progress report
    // and the counter, so a cut upload leaves no trace.
    if (corte && corte->disparado()) {
        // Tells a stalled upload from one the user stopped by the error kind. Neither has a status
        // code, as no server answered.
        if (!corte->cortadoPorUsuario())
            throw ApiException(std::nullopt, QStringLiteral("La subida dejó de avanzar"),
                               TransportErrorKind::sendTimeout);
        throw ApiException(std::nullopt, QStringLiteral("cancelado por el usuario"), TransportErrorKind::cancelled);
    }
    // The callback is optional; when present it gets a single report, already complete.
    if (alAvanzar) alAvanzar(1.0);
    // The number is filled in first and the name last, so a "%" and digit in a file name are not
    // taken for a placeholder. The first upload of "foto.jpg" gives "/uploads/muestra/1-foto.jpg".
    return QStringLiteral("/uploads/muestra/%1-%2").arg(++subidas_).arg(fileName);
}

QCoro::Task<QString> AccesoDeMuestra::subirBytes(QByteArray, QString fileName, AlAvanzar alAvanzar,
                                                 std::shared_ptr<CorteDeSubida> corte) {
    // The bytes are not looked at: even an empty array gives an address.
    co_return subida(fileName, alAvanzar, corte);
}

QCoro::Task<QString> AccesoDeMuestra::subirArchivo(QString, QString fileName, AlAvanzar alAvanzar,
                                                   std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t>,
                                                   std::optional<int64_t>) {
    // The path is not opened and the trim range is ignored, so a path to no file succeeds as well.
    co_return subida(fileName, alAvanzar, corte);
}

QCoro::Task<JsonList> AccesoDeMuestra::stickers() {
    // A copy, so the collection stays here after the answer.
    JsonList copia = stickers_;
    co_return copia;
}

QCoro::Task<void> AccesoDeMuestra::addSticker(QString mediaUrl, std::optional<bool> favorito) {
    const std::string url = mediaUrl.toStdString();
    // The address is compared as exact text; two spellings of one address are two stickers.
    const auto it = std::find_if(stickers_.begin(), stickers_.end(),
                                 [&](const Json& s) { return s.value("mediaUrl", std::string()) == url; });
    // A new sticker without a given mark starts as not favourite. For one already held, no mark
    // means leave it as it is, while an explicit false clears it.
    if (it == stickers_.end())
        stickers_.push_back(Json{{"mediaUrl", url}, {"favorite", favorito.value_or(false)}});
    else if (favorito)
        (*it)["favorite"] = *favorito;
    co_return;
}

// The attachments and text are dropped, and nothing is added to the held messages.
QCoro::Task<Json> AccesoDeMuestra::registrarTrabajo(QString, JsonList, QString) {
    throw sinConexion("Registrar trabajo necesita el server");
    co_return Json();
}

// The held event keeps its answers; the same failure comes for any response, including none.
QCoro::Task<Json> AccesoDeMuestra::responderEvento(QString, QString, std::optional<QString>) {
    throw sinConexion("Responder eventos necesita el server");
    co_return Json();
}

// Fails alike for a cancellation and for an edit, without looking at which one was asked.
QCoro::Task<Json> AccesoDeMuestra::cambiarEvento(QString, QString, bool, std::optional<Json>) {
    throw sinConexion("Cambiar eventos necesita el server");
    co_return Json();
}

// The option ids are not checked against the poll, so an empty choice fails in the same way.
QCoro::Task<Json> AccesoDeMuestra::votarEncuesta(QString, QString, QStringList) {
    throw sinConexion("Votar necesita el server");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::reactToMessage(QString, QString, QString) {
    throw sinConexion("Reaccionar necesita el server");
    // In a task without a value, the bare co_return does the same job of making this a coroutine.
    co_return;
}
// Does not set "starred" on the held message, so misDestacados goes on listing the marks the data
// came with.
QCoro::Task<std::optional<int64_t>> AccesoDeMuestra::destacarMensaje(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

// The held mark stays, and misDestacados still returns the message.
QCoro::Task<void> AccesoDeMuestra::quitarDestacado(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// The caller gets the failure, not the empty optional below, which could be read as an answer.
QCoro::Task<std::optional<Json>> AccesoDeMuestra::fijarMensaje(QString, QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

QCoro::Task<void> AccesoDeMuestra::desfijarMensaje(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}
// A later fetchMessages still returns the held text.
QCoro::Task<void> AccesoDeMuestra::editMessage(QString, QString, QString) {
    throw sinConexion("Editar mensajes necesita el server");
    co_return;
}

// The message stays in the held chat and in its pages, whether or not it was to go for everyone.
QCoro::Task<void> AccesoDeMuestra::deleteMessage(QString, QString, bool) {
    throw sinConexion("Eliminar mensajes necesita el server");
    co_return;
}

// The reason and details are dropped unread.
QCoro::Task<void> AccesoDeMuestra::reportMessage(QString, QString, QString) {
    throw sinConexion("Denunciar mensajes necesita el server");
    co_return;
}

// No task message is added to the held chat.
QCoro::Task<Json> AccesoDeMuestra::createMilestone(NuevaTareaEnGrupo) {
    throw sinConexion("Crear tareas en el server necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::addChecklistItem(QString, QString, std::optional<QString>) {
    throw sinConexion("Agregar subtareas necesita el server");
    co_return Json();
}

// Neither looks for such a chat among the held ones nor adds one.
QCoro::Task<Json> AccesoDeMuestra::openSelfChat() {
    throw sinConexion("Abrir el chat propio necesita el server");
    co_return Json();
}
// This and the task edits that follow, up to responderPregunta, fail with the same text, so the
// message does not tell which edit was tried.
QCoro::Task<Json> AccesoDeMuestra::cambiarCamposDeTarea(QString, Json) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::marcarSubtarea(QString, bool) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::quitarSubtarea(QString) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

// The address is not checked, not even against those that subida hands out.
QCoro::Task<Json> AccesoDeMuestra::agregarAdjuntoATarea(QString, QString, QString, QString) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::quitarAdjuntoDeTarea(QString, QString) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

// Fails the same whether or not the answer should also create a task.
QCoro::Task<Json> AccesoDeMuestra::responderPregunta(QString, QString, bool) {
    throw sinConexion("Editar tareas necesita el server");
    co_return Json();
}

// The demo's board changes stay local (the controller asks nothing of this access for them).
QCoro::Task<void> AccesoDeMuestra::moverHito(QString, Json) {
    throw sinConexion("Mover tareas en el tablero necesita el server");
    co_return;
}

// Shares its text with crearColumnaDeTablero, though this one concerns a chat's labels and that
// one the columns of a state.
QCoro::Task<Json> AccesoDeMuestra::crearEtiquetaDeChat(QString, QString, QString) {
    throw sinConexion("Crear columnas necesita el server");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::cambiarEtiquetaDeChat(QString, Json) {
    throw sinConexion("Cambiar columnas necesita el server");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::borrarEtiquetaDeChat(QString) {
    throw sinConexion("Eliminar columnas necesita el server");
    co_return;
}

// The keys are dropped; no order is stored in the held chat.
QCoro::Task<void> AccesoDeMuestra::guardarOrdenDeColumnasDelTablero(QString, QStringList) {
    throw sinConexion("Ordenar columnas necesita el server");
    co_return;
}
QCoro::Task<Json> AccesoDeMuestra::crearColumnaDeTablero(QString, QString, TaskWorkflow) {
    throw sinConexion("Crear columnas necesita el server");
    co_return Json();
}

// Also fails when neither a name nor a state is given: a change of nothing gets no early success.
QCoro::Task<Json> AccesoDeMuestra::cambiarColumnaDeTablero(QString, std::optional<QString>,
                                                           std::optional<TaskWorkflow>) {
    throw sinConexion("Cambiar columnas necesita el server");
    co_return Json();
}

// The target column makes no difference, and no task is moved.
QCoro::Task<Json> AccesoDeMuestra::borrarColumnaDeTablero(QString, std::optional<QString>) {
    throw sinConexion("Borrar columnas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::ordenarColumnasDeTablero(QString, TaskWorkflow, QStringList) {
    throw sinConexion("Ordenar columnas necesita el server");
    co_return Json();
}

// The position is not checked for range, since the call fails before any use of it.
QCoro::Task<Json> AccesoDeMuestra::moverTareaAColumnaDeEstado(QString, QString, std::optional<int>) {
    throw sinConexion("Mover tareas necesita el server");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::editarTrabajo(QString, QString, QString) {
    throw sinConexion("Editar trabajo necesita el server");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::borrarTrabajo(QString, QString) {
    throw sinConexion("Borrar trabajo necesita el server");
    co_return;
}

// Fails for the first page and for older ones alike, rather than giving an empty history.
QCoro::Task<Json> AccesoDeMuestra::cargarHistorial(QString, std::optional<int64_t>) {
    throw sinConexion("El historial necesita el server");
    co_return Json();
}

// ---- The chat list, group administration, profile and blocking ----

QCoro::Task<std::optional<int64_t>> AccesoDeMuestra::pinChat(QString, bool) {
    // Unlike muteChat, this writes nothing into the held chat, so fetchChats returns it as before.
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

QCoro::Task<std::optional<int64_t>> AccesoDeMuestra::archiveChat(QString, bool) {
    // The held chat gets no archive mark.
    throw sinConexion("No hay conexión con el servidor");
    co_return std::nullopt;
}

// Not the reverse of markRead here: the held unread count stays as it is.
QCoro::Task<void> AccesoDeMuestra::markChatUnread(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// The chat remains in fetchChats, which is why mostrarChat has nothing to undo.
QCoro::Task<void> AccesoDeMuestra::hideChat(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// The held chat and its messages stay, and fetchChats still returns them.
QCoro::Task<void> AccesoDeMuestra::deleteChat(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// Stores nothing, so fetchChatFilters goes on answering with an empty list.
QCoro::Task<Json> AccesoDeMuestra::createChatFilter(QString, QStringList) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::updateChatFilter(QString, QString, QStringList) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::deleteChatFilter(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// The order is not kept; fetchChatFilterOrder still answers with nothing.
QCoro::Task<void> AccesoDeMuestra::saveChatFilterOrder(QStringList) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// The fields are not merged into the held chat.
QCoro::Task<Json> AccesoDeMuestra::patchChat(QString, Json) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::permitirAsistentes(QString, bool) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// Neither the chat nor the user id is looked up, so unknown ones fail with the same error.
QCoro::Task<Json> AccesoDeMuestra::addMember(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::setMemberAdmin(QString, QString, bool) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

// The members of the held chat do not change.
QCoro::Task<void> AccesoDeMuestra::removeMember(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// No profile is kept, so fetchMe still returns an empty map.
QCoro::Task<Json> AccesoDeMuestra::patchMe(std::optional<QString>, std::optional<QString>, std::optional<QString>) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

// The held chats, contacts and stickers are not cleared.
QCoro::Task<void> AccesoDeMuestra::deleteAccount() {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// Leaves no record: blockedUsers still answers with an empty list.
QCoro::Task<void> AccesoDeMuestra::blockUser(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::unblockUser(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// The held contacts are not searched. The failure also differs from an empty list, which would
// mean that nobody matched.
QCoro::Task<JsonList> AccesoDeMuestra::searchUsers(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return JsonList();
}

QCoro::Task<Json> AccesoDeMuestra::createSoloLink(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

// Fails, while fetchChatLinks answers with an empty list; a caller of both must handle each
// outcome.
QCoro::Task<Json> AccesoDeMuestra::misEnlaces() {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<Json> AccesoDeMuestra::createChatLink(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

QCoro::Task<void> AccesoDeMuestra::revokeChatLink(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::revocarEnlace(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

QCoro::Task<void> AccesoDeMuestra::reasignarEnlace(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// The empty text after the throw never reaches the caller as a new link.
QCoro::Task<QString> AccesoDeMuestra::rotarEnlace(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return QString();
}

QCoro::Task<void> AccesoDeMuestra::cancelarAcceso(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// Fails rather than answering with an empty list as people() does.
QCoro::Task<JsonList> AccesoDeMuestra::fetchAgents() {
    throw sinConexion("No hay conexión con el servidor");
    co_return JsonList();
}

QCoro::Task<Json> AccesoDeMuestra::fetchMessageReceipts(QString, QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return Json();
}

// The sticker stays in the collection; addSticker can clear its favourite mark but not remove it.
QCoro::Task<void> AccesoDeMuestra::removeSticker(QString) {
    throw sinConexion("No hay conexión con el servidor");
    co_return;
}

// Each call builds its own access from the demo data, so changes made through one are not seen
// through another. The caller owns the result.
std::unique_ptr<AccesoAlServidor> crearAccesoDeMuestra() { return std::make_unique<AccesoDeMuestra>(); }

// The same over given data. The class is local to this source, so the result is handed out as the
// port.
std::unique_ptr<AccesoAlServidor> crearAccesoDeMuestra(JsonList chats, JsonList contactos) {
    return std::make_unique<AccesoDeMuestra>(std::move(chats), std::move(contactos));
}

}  // namespace tolvan
