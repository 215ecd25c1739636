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

    // The fake with its answers to every call of the port (servidor_falso.cpp, where each call
    // says what it records and answers); this class holds what the tests set and read.
    static std::shared_ptr<ServidorFalso> crear(const Clock& clock);

    // The common road of the uploads: waits at `compuertaDeSubidas`, fails when the cut
    // handle fired, reports 0.5 and 1.0, waits at `compuertaTrasAvanzar`, then keeps the name
    // in `subidos` and answers "/uploads/<n>-<file name>".
    QCoro::Task<QString> subirFalso(QString fileName, AlAvanzar alAvanzar, std::shared_ptr<CorteDeSubida> corte);
    // The common road of the task edits: records {"op", "id", "body"}, waits at
    // `compuertaDeTareas`, fails as `fallar` says, then applies `cambio` to the held task.
    QCoro::Task<Json> editarTarea(std::string op, QString id, Json body, std::function<void(Json&)> cambio);

    int cuantas(const std::string& op) const;
    std::vector<Llamada> de(const std::string& op) const;

    Json me = Json::object();
    JsonList chats;
    JsonList contactos;
    // Messages per chat, oldest first; fetchMessages answers those newer than `after`.
    std::map<QString, JsonList> mensajes;
    // The access links answered per chat; a chat with a gate here answers once it opens.
    std::map<QString, JsonList> enlaces;
    std::map<QString, Compuerta> compuertasDeEnlaces;
    QCoro::Task<JsonList> enlacesFalsos(QString chatId);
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
    // The common road of the column and work-log calls: records, waits, fails or answers
    // `respuesta`.
    QCoro::Task<Json> pedirColumnas(Json pedido, QString clave, Json respuesta);
    Compuerta* compuertaDeInteracciones = nullptr;
    std::map<QString, Json> respondidos;
    // {"op", "chatId", "messageId", and "response", "cancel"/"event", "optionIds" or "emoji"}.
    JsonList interacciones;
    // A failure that is no server error (a broken answer), instead of `fallar`.
    bool romperSinApi = false;
    // That many of the next calls are refused with 500, whatever `fallar` says.
    int rechazosPendientes = 0;
    // The common road of the event, poll and reaction calls.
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

    JsonList usuariosBuscados;
    Json misEnlacesRespondidos = Json::object();
    JsonList agentes;
    std::deque<Json> acusesRespondidos;
    std::deque<Compuerta*> compuertasDeAcuses;
    // The common road of the chat list, group, profile and blocking calls.
    QCoro::Task<void> pedirDeLista(std::string op, QString id, Json body);
    JsonList pedidosDeLista;
    Compuerta* compuertaDeLista = nullptr;
    std::optional<int64_t> marcaDelServidor;
    std::optional<Json> chatRespondido;
    Json usuarioRespondido = Json::object();
    // The filter ids whose deletion fails with 500.
    std::set<QString> filtrosQueFallan;
    // The chat list, group, profile and blocking calls that fail with an error that is no
    // ApiException.
    std::set<std::string> fallarSinApi;

protected:
    explicit ServidorFalso(const Clock& clock) : clock_(clock) {}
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
