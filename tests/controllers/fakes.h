#pragma once

// Fakes for the workspace controller's unit tests: a socket channel the test feeds frames
// into, a server whose answers the test sets and whose calls it reads, and an in-memory
// store that records its writes.

#include "core/clock.h"
#include "core/json.h"
#include "core/net/ws_channel.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tolvan::test {

// A channel whose handshake completes at once; the test pushes frames with recibir().
class CanalFalso : public WsChannel {
public:
    void listen(Handlers handlers) override;
    void cancelListen() override { escuchando = false; }
    std::optional<int> closeCode() const override { return codigo; }
    void sendText(const QString& text) override { enviados.push_back(text); }
    void close(int code) override { codigo = code; }

    void recibir(const QString& text);
    void recibir(const Json& frame);
    // The frames written with this type.
    std::vector<Json> enviadosDeTipo(const std::string& type) const;

    Handlers handlers;
    bool escuchando = false;
    std::optional<int> codigo;
    std::vector<QString> enviados;
};

// A point where a fake call waits until the test opens it.
struct Compuerta {
    bool abierta = false;
    std::vector<std::coroutine_handle<>> esperando;
    void abrir() {
        abierta = true;
        auto lista = std::move(esperando);
        for (auto h : lista) h.resume();
    }
    struct Espera {
        Compuerta* c;
        bool await_ready() const noexcept { return c->abierta; }
        void await_suspend(std::coroutine_handle<> h) { c->esperando.push_back(h); }
        void await_resume() const noexcept {}
    };
    Espera operator co_await() { return Espera{this}; }
};

class ServidorFalso : public AccesoAlServidor {
public:
    struct Llamada {
        std::string op;
        QString chatId;
        std::optional<int64_t> after;
        int64_t cuando = 0;
    };

    explicit ServidorFalso(const Clock& clock) : clock_(clock) {}

    QCoro::Task<Json> fetchMe() override;
    QCoro::Task<JsonList> fetchChats() override;
    QCoro::Task<JsonList> fetchContacts() override;
    QCoro::Task<JsonList> fetchMessages(QString chatId, int limit, std::optional<int64_t> before,
                                        std::optional<int64_t> after) override;
    QCoro::Task<void> markRead(QString chatId) override;
    QCoro::Task<JsonList> fetchChatLinks(QString chatId) override;
    QCoro::Task<JsonList> fetchChatFilters() override;
    QCoro::Task<std::optional<QStringList>> fetchChatFilterOrder() override;
    QCoro::Task<std::vector<AvailabilityPerson>> people() override;
    QCoro::Task<JsonList> blockedUsers() override;
    QCoro::Task<JsonList> misDestacados() override;
    QCoro::Task<Json> createChat(QString name, bool isGroup, QStringList memberIds, bool reusarDirecto) override;
    QCoro::Task<void> muteChat(QString chatId, bool muted) override;
    QCoro::Task<void> mostrarChat(QString chatId) override;
    // Uploads answer "/uploads/<n>-<file name>" after reporting 0.5 and 1.0; with
    // `compuertaDeSubidas` set they wait there first. A cut handle that is cut by then makes
    // them fail as the uploader does.
    QCoro::Task<QString> subirBytes(QByteArray bytes, QString fileName, AlAvanzar alAvanzar,
                                    std::shared_ptr<CorteDeSubida> corte) override;
    QCoro::Task<QString> subirArchivo(QString path, QString fileName, AlAvanzar alAvanzar,
                                      std::shared_ptr<CorteDeSubida> corte, std::optional<int64_t> recorteDesdeMs,
                                      std::optional<int64_t> recorteHastaMs) override;
    QCoro::Task<JsonList> stickers() override;
    QCoro::Task<void> addSticker(QString mediaUrl, std::optional<bool> favorito) override;
    // Answers `trabajoRegistrado` with `id` and `text` set; the attachments are kept in
    // `adjuntosRegistrados`.
    QCoro::Task<Json> registrarTrabajo(QString taskId, JsonList adjuntos, QString texto) override;
    // Each is recorded (with the task id as chatId, the chat's for createMilestone) and honours
    // `fallar`; createMilestone waits at `compuertaDeCreacion` when set. The request bodies are
    // kept in `tareasPedidas`, `camposPedidos`, `columnasPedidas` and `subtareasPedidas`.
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
    // The common road of the task edits: records {"op", "id", "body"}, waits at
    // `compuertaDeTareas`, fails as `fallar` says, then applies `cambio` to the held task.
    QCoro::Task<Json> editarTarea(std::string op, QString id, Json body, std::function<void(Json&)> cambio);
    // Board calls: each waits at `compuertaDeTablero` when set, is kept in `pedidosDeTablero`
    // as {"op", "id", "body"} and fails as `fallar` says (after the wait).
    QCoro::Task<void> moverHito(QString taskId, Json campos) override;
    QCoro::Task<void> ponerPosicionDeHito(QString taskId, int posicion) override;
    // Answers `etiquetaCreada` when set, else a label with id "l-" and the call's count.
    QCoro::Task<Json> crearEtiquetaDeChat(QString chatId, QString nombre, QString color) override;
    QCoro::Task<void> cambiarEtiquetaDeChat(QString labelId, Json campos) override;
    QCoro::Task<void> borrarEtiquetaDeChat(QString labelId) override;
    QCoro::Task<void> guardarOrdenDeColumnasDelTablero(QString chatId, QStringList claves) override;
    // Each is recorded (`anotar`, with the chat or column id) and in `pedidosDeColumnas`
    // ({"op", and the arguments by name}); honours `fallar`; with `compuertaDeColumnas` set
    // it waits there first. The column calls answer `respuestaDeColumnas`, the history
    // `historial` ({"entradas", "hayMas"}), an edit `trabajoEditado`.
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
    // Each waits at `compuertaDeInteracciones` when set, then fails as `fallar` says or
    // answers `respondidos[messageId]` (the message as the server has it; {"id": messageId}
    // when the test set none). The calls are kept in `interacciones`.
    QCoro::Task<Json> responderEvento(QString chatId, QString messageId, std::optional<QString> response) override;
    QCoro::Task<Json> cambiarEvento(QString chatId, QString messageId, bool cancel, std::optional<Json> event) override;
    QCoro::Task<Json> votarEncuesta(QString chatId, QString messageId, QStringList optionIds) override;
    QCoro::Task<void> reactToMessage(QString chatId, QString messageId, QString emoji) override;
    // Pins and stars: recorded with the chat id; with `compuertaDeFijados` set they wait
    // there first.
    QCoro::Task<std::optional<int64_t>> destacarMensaje(QString chatId, QString messageId) override;
    QCoro::Task<void> quitarDestacado(QString chatId, QString messageId) override;
    QCoro::Task<std::optional<Json>> fijarMensaje(QString chatId, QString messageId, QString duration) override;
    QCoro::Task<void> desfijarMensaje(QString chatId) override;
    // Each is recorded in `cambiosDeMensajes`; with `compuertaDeCambios` set they wait there.
    QCoro::Task<void> editMessage(QString chatId, QString messageId, QString text) override;
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId, bool paraTodos) override;
    QCoro::Task<void> reportMessage(QString messageId, QString reason, QString details) override;

    int cuantas(const std::string& op) const;
    std::vector<Llamada> de(const std::string& op) const;

    Json me = Json::object();
    JsonList chats;
    JsonList contactos;
    // Messages per chat, oldest first; fetchMessages answers those newer than `after`.
    std::map<QString, JsonList> mensajes;
    JsonList filtros;
    std::optional<QStringList> ordenDeLaBarra;
    std::vector<AvailabilityPerson> personas;
    JsonList bloqueados;
    JsonList destacados;
    // What createChat answers, and the member ids it was given.
    Json creado = Json::object();
    QStringList miembrosCreados;
    // op -> HTTP status to fail with (0: a failure without status).
    std::map<std::string, int> fallar;
    // When set, people() waits here.
    Compuerta* compuertaDePersonas = nullptr;
    // When set, fetchMessages waits here.
    Compuerta* compuertaDeMensajes = nullptr;
    // When set, uploads wait here.
    Compuerta* compuertaDeSubidas = nullptr;
    // When set, uploads wait here after reporting their progress, before they answer.
    Compuerta* compuertaTrasAvanzar = nullptr;
    // The sticker collection answered by stickers(); addSticker appends to it.
    JsonList misStickers;
    // Names of the uploaded files, in order.
    QStringList subidos;
    JsonList adjuntosRegistrados;
    std::vector<Llamada> llamadas;
    // createMilestone answers {"id": "t<n>", "title", "checklist" (one entry per subtask
    // unless `ignorarSubtareas`)}; the other task calls answer the task as it then stands.
    std::vector<NuevaTareaEnGrupo> tareasPedidas;
    std::vector<std::pair<QString, Json>> camposPedidos;
    std::vector<std::pair<QString, QString>> columnasPedidas;
    std::vector<std::pair<QString, QString>> subtareasPedidas;
    bool ignorarSubtareas = false;
    // Titles whose subtask post fails with 500.
    std::set<QString> subtareasQueFallan;
    // The tasks the server holds, by id.
    std::map<QString, Json> tareasDelServidor;
    Compuerta* compuertaDeCreacion = nullptr;
    Json chatPropio = Json::object();
    // (The edits change the tasks of `tareasDelServidor` above and answer a copy.)
    // Every task edit asked, in order: {"op", "id", "body"}.
    JsonList pedidosDeTareas;
    Compuerta* compuertaDeTareas = nullptr;
    Compuerta* compuertaDeTablero = nullptr;
    JsonList pedidosDeTablero;
    std::optional<Json> etiquetaCreada;
    JsonList pedidosDeColumnas;
    Json respuestaDeColumnas = Json::object();
    Json historial = Json{{"entradas", Json::array()}, {"hayMas", false}};
    Json trabajoEditado = Json::object();
    Compuerta* compuertaDeColumnas = nullptr;
    // The common road of the calls above: records, waits, fails or answers `respuesta`.
    QCoro::Task<Json> pedirColumnas(Json pedido, QString clave, Json respuesta);
    Compuerta* compuertaDeInteracciones = nullptr;
    std::map<QString, Json> respondidos;
    // {"op", "chatId", "messageId", and "response", "cancel"/"event", "optionIds" or "emoji"}.
    JsonList interacciones;
    // A failure that is no server error (a broken answer), instead of `fallar`.
    bool romperSinApi = false;
    // That many of the next calls are refused with 500, whatever `fallar` says.
    int rechazosPendientes = 0;
    // The common road of the four calls above.
    QCoro::Task<Json> interactuar(Json pedido);
    // What destacarMensaje and fijarMensaje answer.
    std::optional<int64_t> destacadoEn;
    std::optional<Json> fijadoRespondido;
    // The message id and term of each fijarMensaje, and the message ids of the star calls.
    std::vector<std::pair<QString, QString>> pedidosDeFijar;
    QStringList mensajesDestacadosPedidos;
    // Whether the last createChat asked to reuse a direct chat.
    std::optional<bool> reusarDirectoPedido;
    Compuerta* compuertaDeFijados = nullptr;
    // Every edit, delete and report asked, in order: {"op", "chatId", "messageId", and "text",
    // "paraTodos" or "reason" and "details"}.
    JsonList cambiosDeMensajes;
    // The delete of that message id fails with (status, message); status 0: without status.
    std::map<QString, std::pair<int, QString>> fallarBorradoDe;
    Compuerta* compuertaDeCambios = nullptr;
    // Deletes asked and not answered yet, and the most there were at once.
    int borradosEnVuelo = 0;
    int maxBorradosEnVuelo = 0;
    // The older pages asked for (fetchMessages with `before`), in order. Such a call
    // answers the newest `limit` messages created before `before`, oldest first.
    struct PedidoDePagina {
        QString chatId;
        int limit = 0;
        int64_t before = 0;
    };
    std::vector<PedidoDePagina> paginasPedidas;

    // ---- The chat list, group administration, profile and blocking ----
    // Each is recorded (`anotar`, with the chat, filter or user id) and in `pedidosDeLista`
    // ({"op", "id", "body"}), waits at `compuertaDeLista` when set, then fails as `fallar`
    // says. pinChat and archiveChat answer `marcaDelServidor` when set, else the clock's now
    // (nothing when clearing); the filters answer {"id": "f<n>", "name", "memberIds"}; the
    // group calls answer `chatRespondido` when set, else {"id", and the fields sent};
    // patchMe answers `usuarioRespondido`.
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
    // searchUsers answers `usuariosBuscados`, misEnlaces `misEnlacesRespondidos`, the
    // created links {"id": "lnk<n>", "label"}, rotarEnlace "cred-<id>", fetchAgents
    // `agentes`, fetchMessageReceipts the first of `acusesRespondidos` (taken when called),
    // else {"messageId"}, after waiting at the first of `compuertasDeAcuses` when one is
    // left (taken when called too, so that each call has its own); `fallar` is looked at
    // again after that wait.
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
    JsonList usuariosBuscados;
    Json misEnlacesRespondidos = Json::object();
    JsonList agentes;
    std::deque<Json> acusesRespondidos;
    std::deque<Compuerta*> compuertasDeAcuses;
    // The common road of the calls above.
    QCoro::Task<void> pedirDeLista(std::string op, QString id, Json body);
    JsonList pedidosDeLista;
    Compuerta* compuertaDeLista = nullptr;
    std::optional<int64_t> marcaDelServidor;
    std::optional<Json> chatRespondido;
    Json usuarioRespondido = Json::object();
    // The filter ids whose deletion fails with 500.
    std::set<QString> filtrosQueFallan;
    // The calls of the block above that fail with an error that is no ApiException.
    std::set<std::string> fallarSinApi;

private:
    void anotar(const std::string& op, QString chatId = {}, std::optional<int64_t> after = std::nullopt);
    void quizasFallar(const std::string& op) const;
    const Clock& clock_;
};

// An in-memory store; writes are recorded and reads answer what was written.
class AlmacenFalso : public LocalStore {
public:
    QCoro::Task<void> init() override;
    QCoro::Task<JsonList> loadChats() override;
    QCoro::Task<void> upsertChats(JsonList chats) override;
    QCoro::Task<void> upsertChat(Json chat) override;
    QCoro::Task<void> removeChat(QString chatId) override;
    QCoro::Task<JsonList> loadContacts() override;
    QCoro::Task<void> upsertContacts(JsonList contacts) override;
    QCoro::Task<JsonList> loadMessages(QString chatId, int limit) override;
    QCoro::Task<JsonList> loadMessagesBefore(QString chatId, int64_t beforeMs, int limit) override;
    QCoro::Task<void> upsertMessages(QString chatId, JsonList messages) override;
    QCoro::Task<void> upsertMessage(QString chatId, Json message) override;
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId) override;
    QCoro::Task<std::map<QString, Json>> loadAllWallpapers() override;
    QCoro::Task<void> setWallpaper(QString chatId, std::optional<Json> settings) override;
    QCoro::Task<void> markHistorySynced(QString chatId) override;
    QCoro::Task<bool> isHistorySynced(QString chatId) override;
    QCoro::Task<std::optional<int64_t>> cursorDeSync(QString chatId) override;
    QCoro::Task<void> avanzarCursorDeSync(QString chatId, int64_t ms) override;
    QCoro::Task<void> retrocederCursorDeSync(QString chatId, int64_t ms) override;
    QCoro::Task<std::optional<int64_t>> inicioContiguo(QString chatId) override;
    QCoro::Task<void> bajarInicioContiguo(QString chatId, int64_t ms) override;

    std::map<QString, Json> chats;  // by id, without messages
    JsonList contactos;
    std::map<QString, std::vector<Json>> mensajes;  // by chat, in write order
    std::set<QString> sincronizados;
    std::map<QString, int64_t> cursores;
    std::map<QString, int64_t> inicios;
    std::vector<std::pair<QString, QString>> borrados;  // (chat, message)
    std::vector<QString> quitados;
    bool fallarLecturas = false;
};

}  // namespace tolvan::test
