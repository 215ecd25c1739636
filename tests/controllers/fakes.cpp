/*
 * Fakes a socket channel, a server and a local store in memory, so that a test decides when each
 * reply comes and how it ends. The server roads that log a call do it before waiting at their gate
 * and choose between failure and answer only after it. A test can therefore see a call that is
 * still pending and change its outcome before opening the gate. The store methods wait for nothing
 * outside: they read and write plain maps and lists that the test can also fill or inspect
 * directly.
 */
#include "fakes.h"

#include "core/clock.h"
#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace tolvan::test {

// The handlers are stored and listening is on before ready runs, so a ready callback may already
// push frames through recibir.
void CanalFalso::listen(Handlers h) {
    handlers = std::move(h);
    escuchando = true;
    if (handlers.ready) handlers.ready();
}

void CanalFalso::recibir(const QString& text) {
    // After cancelListen the handlers are still held, so it is this flag that drops later frames.
    if (escuchando && handlers.frame) handlers.frame(text);
}

void CanalFalso::recibir(const Json& frame) { recibir(QString::fromStdString(encodeJson(frame))); }

std::vector<Json> CanalFalso::enviadosDeTipo(const std::string& type) const {
    std::vector<Json> r;
    for (const auto& t : enviados) {
        auto j = tryParseJson(t.toStdString());
        // The object check must come first, because value() throws on JSON that is not an object.
        // Text that does not parse is skipped.
        if (j && j->is_object() && j->value("type", "") == type) r.push_back(*j);
    }
    return r;
}

// ---- Server ----

void ServidorFalso::anotar(const std::string& op, QString chatId, std::optional<int64_t> after) {
    // The time comes from the clock given at construction, held by reference, so that clock must
    // outlive the server.
    llamadas.push_back({op, std::move(chatId), after, clock_.now()});
}

// The entry is not used up: the op keeps failing until the test removes it. With 404 set, the
// error carries status 404 and the text "fallo 404"; with 0 it carries no status.
void ServidorFalso::quizasFallar(const std::string& op) const {
    const auto it = fallar.find(op);
    if (it == fallar.end()) return;
    if (it->second == 0) throw ApiException(std::nullopt, QStringLiteral("Error de red"));
    throw ApiException(it->second, QStringLiteral("fallo %1").arg(it->second));
}

int ServidorFalso::cuantas(const std::string& op) const {
    return static_cast<int>(
        std::count_if(llamadas.begin(), llamadas.end(), [&](const Llamada& l) { return l.op == op; }));
}

std::vector<ServidorFalso::Llamada> ServidorFalso::de(const std::string& op) const {
    std::vector<Llamada> r;
    for (const auto& l : llamadas)
        if (l.op == op) r.push_back(l);
    return r;
}

// Failures are tried in a fixed order: pending refusals, then the broken answer, then `fallar`.
// With two refusals pending and 403 set for the op, the first two calls past the gate get 500 and
// the third gets 403.
QCoro::Task<Json> ServidorFalso::interactuar(Json pedido) {
    const std::string op = pedido["op"];
    const QString chatId = QString::fromStdString(pedido["chatId"].get<std::string>());
    const QString messageId = QString::fromStdString(pedido["messageId"].get<std::string>());
    anotar(op, chatId);
    // The op and both ids are read out above because this move empties the request.
    interacciones.push_back(std::move(pedido));
    if (compuertaDeInteracciones) co_await *compuertaDeInteracciones;
    if (rechazosPendientes > 0) {
        --rechazosPendientes;
        throw ApiException(500, QStringLiteral("fallo 500"));
    }
    if (romperSinApi) throw std::runtime_error("respuesta rota");
    quizasFallar(op);
    const auto it = respondidos.find(messageId);
    // A message with no prepared answer gets an object holding just its id.
    Json respuesta = it != respondidos.end() ? it->second : Json{{"id", messageId.toStdString()}};
    co_return respuesta;
}

// ---- Store ----

// ---- The chat list, group administration, profile and blocking ----

QCoro::Task<void> ServidorFalso::pedirDeLista(std::string op, QString id, Json body) {
    anotar(op, id);
    pedidosDeLista.push_back(Json{{"op", op}, {"id", id.toStdString()}, {"body", body}});
    if (compuertaDeLista) co_await *compuertaDeLista;
    quizasFallar(op);
    // Checked after `fallar`, so an op listed in both fails with the ApiException.
    if (fallarSinApi.count(op)) throw std::runtime_error("respuesta rota");
}

QCoro::Task<JsonList> ServidorFalso::enlacesFalsos(QString chatId) {
    if (auto it = compuertasDeEnlaces.find(chatId); it != compuertasDeEnlaces.end()) co_await it->second;
    // Read after the gate, so links set while the call waits are the ones answered. An unknown
    // chat answers an empty list.
    co_return enlaces[chatId];
}

QCoro::Task<QString> ServidorFalso::subirFalso(QString fileName, AlAvanzar alAvanzar,
                                              std::shared_ptr<CorteDeSubida> corte) {
    // The cut is checked once, between the two gates: fired while the upload waits here it
    // cancels, fired at the later gate it changes nothing. A cancelled upload reports no progress
    // and is not added to `subidos`.
    if (compuertaDeSubidas) co_await *compuertaDeSubidas;
    if (corte && corte->disparado())
        throw ApiException(std::nullopt, QStringLiteral("cancelado por el usuario"), TransportErrorKind::cancelled);
    if (alAvanzar) alAvanzar(0.5);
    if (alAvanzar) alAvanzar(1.0);
    if (compuertaTrasAvanzar) co_await *compuertaTrasAvanzar;
    subidos.push_back(fileName);
    // The name is already in the list, so numbering starts at 1: a first upload of a.png answers
    // "/uploads/1-a.png".
    co_return QStringLiteral("/uploads/%1-%2").arg(subidos.size()).arg(fileName);
}

QCoro::Task<Json> ServidorFalso::editarTarea(std::string op, QString id, Json body, std::function<void(Json&)> cambio) {
    anotar(op, id);
    pedidosDeTareas.push_back(Json{{"op", op}, {"id", id.toStdString()}, {"body", body}});
    if (compuertaDeTareas) co_await *compuertaDeTareas;
    quizasFallar(op);
    // A subtask is named by its own id: its task is the one that holds it.
    QString taskId = id;
    if (!tareasDelServidor.count(taskId))
        for (const auto& [tid, t] : tareasDelServidor)
            for (const auto& item : t.value("checklist", Json::array()))
                if (item.value("id", std::string()) == id.toStdString()) taskId = tid;
    // If "s1" sits in the checklist of "t1", the edit lands on "t1". An id that matches no task or
    // subtask creates a new entry here, which the next line turns into an object so that `cambio`
    // can set fields on it.
    Json& tarea = tareasDelServidor[taskId];
    if (!tarea.is_object()) tarea = Json{{"id", taskId.toStdString()}};
    cambio(tarea);
    // A copy: co_return of a reference would move out of the held task.
    Json copia = tarea;
    co_return copia;
}

// `respuesta` is fixed when the call is made, so changing the prepared answer while the gate is
// closed does not reach a call already waiting.
QCoro::Task<Json> ServidorFalso::pedirColumnas(Json pedido, QString clave, Json respuesta) {
    const std::string op = pedido.value("op", std::string());
    anotar(op, clave);
    pedidosDeColumnas.push_back(std::move(pedido));
    if (compuertaDeColumnas) co_await *compuertaDeColumnas;
    quizasFallar(op);
    co_return respuesta;
}

QCoro::Task<void> AlmacenFalso::init() { co_return; }

QCoro::Task<JsonList> AlmacenFalso::loadChats() {
    if (fallarLecturas) throw LocalStoreError("lectura");
    JsonList r;
    // Chats come out in id order, not in the order they were written.
    for (const auto& [id, c] : chats) r.push_back(c);
    co_return r;
}

QCoro::Task<void> AlmacenFalso::upsertChats(JsonList lista) {
    for (auto& c : lista) co_await upsertChat(std::move(c));
}

QCoro::Task<void> AlmacenFalso::upsertChat(Json chat) {
    // Messages live apart in `mensajes`, so a copy inside the chat is dropped. The chat must be a
    // JSON object, since erase by key throws on anything else.
    chat.erase("messages");
    const QString id = QString::fromStdString(chat.value("id", ""));
    chats[id] = std::move(chat);
    co_return;
}

QCoro::Task<void> AlmacenFalso::removeChat(QString chatId) {
    chats.erase(chatId);
    mensajes.erase(chatId);
    quitados.push_back(chatId);
    co_return;
}

QCoro::Task<JsonList> AlmacenFalso::loadContacts() {
    auto copia = contactos;
    co_return copia;
}

QCoro::Task<void> AlmacenFalso::upsertContacts(JsonList lista) {
    // The given list replaces the held one whole, unlike upsertChats, which leaves chats it does
    // not name.
    contactos = std::move(lista);
    co_return;
}

QCoro::Task<JsonList> AlmacenFalso::loadMessages(QString chatId, int limit) {
    if (fallarLecturas) throw LocalStoreError("lectura");
    // Sorting works on a copy, so the held list keeps its write order.
    JsonList r = mensajes[chatId];
    std::stable_sort(r.begin(), r.end(), [](const Json& a, const Json& b) {
        return a.value("createdAtMs", int64_t{0}) < b.value("createdAtMs", int64_t{0});
    });
    // Keeps the newest: times 10, 20 and 30 with limit 2 leave 20 and 30. A message without a time
    // counts as 0 and is cut first. The limit must be zero or more.
    if (static_cast<int>(r.size()) > limit) r.erase(r.begin(), r.end() - limit);
    co_return r;
}

QCoro::Task<JsonList> AlmacenFalso::loadMessagesBefore(QString chatId, int64_t beforeMs, int limit) {
    if (fallarLecturas) throw LocalStoreError("lectura");
    JsonList r;
    for (const auto& m : mensajes[chatId]) {
        const int64_t t = m.value("createdAtMs", int64_t{0});
        // The bound is strict, so paging from the oldest known time does not return that message
        // again. Messages without a positive time are left out.
        if (t > 0 && t < beforeMs) r.push_back(m);
    }
    std::stable_sort(r.begin(), r.end(), [](const Json& a, const Json& b) {
        return a.value("createdAtMs", int64_t{0}) < b.value("createdAtMs", int64_t{0});
    });
    if (static_cast<int>(r.size()) > limit) r.erase(r.begin(), r.end() - limit);
    co_return r;
}

QCoro::Task<void> AlmacenFalso::upsertMessages(QString chatId, JsonList lista) {
    for (auto& m : lista) co_await upsertMessage(chatId, std::move(m));
}

QCoro::Task<void> AlmacenFalso::upsertMessage(QString chatId, Json message) {
    auto& lista = mensajes[chatId];
    // Ids are compared as JSON values, so messages without an id all match as null and replace one
    // another.
    const auto id = message.value("id", Json());
    for (auto& m : lista)
        if (m.value("id", Json()) == id) {
            // Replacing in place keeps the position, which decides the order among messages with
            // equal times.
            m = std::move(message);
            co_return;
        }
    lista.push_back(std::move(message));
}

QCoro::Task<void> AlmacenFalso::deleteMessage(QString chatId, QString messageId) {
    // Recorded even when no such message is held.
    borrados.emplace_back(chatId, messageId);
    std::erase_if(mensajes[chatId], [&](const Json& m) { return m.value("id", "") == messageId.toStdString(); });
    co_return;
}

QCoro::Task<std::map<QString, Json>> AlmacenFalso::loadAllWallpapers() { co_return std::map<QString, Json>{}; }

// Wallpapers are not kept: the write is dropped and loading answers an empty map.
QCoro::Task<void> AlmacenFalso::setWallpaper(QString, std::optional<Json>) { co_return; }

QCoro::Task<void> AlmacenFalso::markHistorySynced(QString chatId) {
    sincronizados.insert(chatId);
    co_return;
}

QCoro::Task<bool> AlmacenFalso::isHistorySynced(QString chatId) { co_return sincronizados.count(chatId) > 0; }

QCoro::Task<std::optional<int64_t>> AlmacenFalso::cursorDeSync(QString chatId) {
    const auto it = cursores.find(chatId);
    // No cursor answers nullopt, which stays distinct from a cursor at 0.
    co_return it == cursores.end() ? std::nullopt : std::optional<int64_t>(it->second);
}

QCoro::Task<void> AlmacenFalso::avanzarCursorDeSync(QString chatId, int64_t ms) {
    auto it = cursores.find(chatId);
    // The cursor only moves forward here: at 50, a 40 is ignored and a 60 is taken. The first call
    // creates it.
    if (it == cursores.end() || it->second < ms) cursores[chatId] = ms;
    co_return;
}

QCoro::Task<void> AlmacenFalso::retrocederCursorDeSync(QString chatId, int64_t ms) {
    auto it = cursores.find(chatId);
    // Only lowers a cursor that exists; a chat without one stays without.
    if (it != cursores.end() && it->second > ms) it->second = ms;
    co_return;
}

QCoro::Task<std::optional<int64_t>> AlmacenFalso::inicioContiguo(QString chatId) {
    // `fallarLecturas` reaches this read as it does chats and messages, but not contacts or the
    // sync cursor.
    if (fallarLecturas) throw LocalStoreError("lectura");
    const auto it = inicios.find(chatId);
    co_return it == inicios.end() ? std::nullopt : std::optional<int64_t>(it->second);
}

QCoro::Task<void> AlmacenFalso::bajarInicioContiguo(QString chatId, int64_t ms) {
    auto it = inicios.find(chatId);
    // The mirror of avanzarCursorDeSync: the start only moves back, so at 50 a 60 is ignored and a
    // 40 is taken, and a missing start is created.
    if (it == inicios.end() || it->second > ms) inicios[chatId] = ms;
    co_return;
}

}  // namespace tolvan::test
