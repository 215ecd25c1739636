// Personal overlays on the shared chats: starred messages, pinned messages, blocked users.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "core/lectura_de_mapas.h"
#include "core/texto_de_error.h"

#include "core/log.h"
#include "features/workspace/domain/models/mensaje_fijado.h"
#include "features/workspace/domain/models/reacciones_de_mensaje.h"
#include "core/net/api_exception.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/bloqueos.h"
#include "features/workspace/presentation/controllers/mensajes/fijados_y_destacados.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <algorithm>
#include <exception>

namespace tolvan {

// Applies each user's own layer over the shared chats (pins, stars, reactions hidden by blocking,
// mute) and also creates groups and counts tasks. Changes follow one path: edit the chat or
// message held in memory, hand it to local storage, then notify listeners or return a bool so the
// caller can decide to. Stars live in two places, the message's "starred" flag and the list in
// FijadosYDestacados, and _ponerDestacado keeps both in agreement. Muting shows its result before
// the server answers and undoes it on failure, whereas a synchronised group is added once the
// server has returned it. In this first method, a null or non-object pin removes the current one.
void WorkspaceController::_ponerMensajeFijado(const QString& chatId, const Json* pinned) {
    Json* chat = _chatPorId(chatId);
    if (!chat) return;
    fijadosYDestacados().contarCambioDeFijado(chatId);
    if (pinned && pinned->is_object())
        (*chat)["pinnedMessage"] = *pinned;
    else
        chat->erase("pinnedMessage");
    _persistChat(chatId);
}

// Meant for a message that is going away: the pin is dropped when it points to that same id. A pin
// that cannot be parsed counts as no match and stays. The result says whether the chat changed;
// listeners are not notified from here.
bool WorkspaceController::_desfijarSiEsElFijado(const QString& chatId, const QString& messageId) {
    const Json* chat = _chatPorId(chatId);
    if (!chat) return false;
    const auto it = chat->find("pinnedMessage");
    if (it == chat->end()) return false;
    std::optional<MensajeFijado> fijado;
    try {
        fijado = MensajeFijado::fromMap(*it);
    } catch (const std::exception&) {
        return false;
    }
    if (!fijado || fijado->messageId != messageId) return false;
    _ponerMensajeFijado(chatId, nullptr);
    return true;
}

bool WorkspaceController::_sacarDeDestacados(const QString& messageId) {
    return fijadosYDestacados().sacarDeLaLista(messageId);
}

// Reactions of blocked users are hidden in one-to-one chats; groups, broadcasts and the own notes
// chat keep them.
bool WorkspaceController::_filtraReaccionesPorBloqueo(const Json& chat) {
    return !esVerdadero(chat, "isGroup") && !esVerdadero(chat, "isBroadcast") && !esVerdadero(chat, "isSelf");
}

// Edits the given message in place and returns true when something was removed, so callers pass a
// copy or a message they intend to store. The cheap tests come first, and the id set is built only
// for a message that has reactions.
bool WorkspaceController::_sinReaccionesDeBloqueados(Json& message, const Json& chat) const {
    const auto& bloqueados = bloqueos().bloqueados();
    if (bloqueados.empty() || !_filtraReaccionesPorBloqueo(chat) || !message.is_object()) return false;
    const auto it = message.find("reactions");
    if (it == message.end() || !it->is_array() || it->empty()) return false;
    QSet<QString> ids;
    for (const auto& id : bloqueados) ids.insert(id);
    const auto sin = ReaccionesDeMensaje::sinLasDe(*it, ids);
    if (!sin) return false;
    // With no reactions left the key is removed rather than kept as an empty value, so the message
    // looks like one that never had any.
    if (sin->empty())
        message.erase("reactions");
    else
        message["reactions"] = *sin;
    return true;
}

// ---- Starred messages ----

bool WorkspaceController::esDestacado(const Json& message) { return esVerdadero(message, "starred"); }

// Returns a copy, which the caller can edit freely and then hand to _reemplazarMensaje to make the
// change take effect.
std::optional<Json> WorkspaceController::_mensajeEnMemoria(const QString& chatId, const QString& messageId) const {
    const CronologiaDelChat* mensajes = mensajesDe(chatId);
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    if (!m) return std::nullopt;
    return *m;
}

// Does nothing when the chat or the message is not held, so a message known only to the server is
// not written to local storage from here. The write captures copies, because it is not awaited and
// must not depend on the caller's variables.
void WorkspaceController::_reemplazarMensaje(const QString& chatId, const QString& messageId, const Json& message) {
    CronologiaDelChat* mensajes = _mensajesParaCambiar(chatId);
    const auto i = mensajes ? mensajes->posicionDe(messageId.toStdString()) : std::nullopt;
    if (!i) return;
    mensajes->reemplazarEn(*i, message);
    escrituras_.guardarSinEsperar([chatId, message](LocalStore& s) { return s.upsertMessage(chatId, message); });
    notifyListeners();
}

// Returns true when the flag or the list changed. Starring a held, unflagged message that is not
// listed sets the flag, puts an entry at the front and returns true; repeating the call finds both
// done and returns false. A message that is not in memory can still be listed if the caller
// supplies it.
bool WorkspaceController::_ponerDestacado(const QString& chatId, const QString& messageId, bool destacado,
                                          const Json* message, std::optional<int64_t> starredAt) {
    auto enMemoria = _mensajeEnMemoria(chatId, messageId);
    bool cambio = false;
    // The flag is compared first so an event that brings no change causes neither a write nor a
    // notification.
    if (enMemoria && esDestacado(*enMemoria) != destacado) {
        if (destacado)
            (*enMemoria)["starred"] = true;
        else
            enMemoria->erase("starred");
        _reemplazarMensaje(chatId, messageId, *enMemoria);
        cambio = true;
    }
    FijadosYDestacados& lista = fijadosYDestacados();
    // The list call stands on the left of the || on purpose: it has to run even when cambio is
    // already true, or short-circuiting would leave the entry in the list.
    if (!destacado) return lista.sacarDeLaLista(messageId) || cambio;
    if (lista.enLaLista(messageId)) return cambio;
    // The caller's message has priority over the held copy. With neither there is nothing to build
    // an entry from, so the list is fetched again, but only if it had been loaded before.
    const Json* fuente = message ? message : (enMemoria ? &*enMemoria : nullptr);
    if (!fuente) {
        if (lista.destacadosListos()) auto t = cargarDestacados();
        return cambio;
    }
    const Json* chat = _chatPorId(chatId);
    const Json* nombre = chat ? campo(*chat, "name") : nullptr;
    // The source may still lack the flag, for instance when the caller supplied it, so the copy
    // inside the entry gets it explicitly.
    Json copia = *fuente;
    copia["starred"] = true;
    const Json entrada = {{"messageId", messageId.toStdString()},
                          {"chatId", chatId.toStdString()},
                          {"chatName", nombre && nombre->is_string() ? *nombre : Json("")},
                          {"isGroup", chat && esVerdadero(*chat, "isGroup")},
                          {"starredAt", starredAt.value_or(clock_.now())},
                          {"message", copia}};
    // An entry that throws or yields no value is left out of the list; the result then still
    // reports whether the message flag changed.
    try {
        if (auto nueva = MensajeDestacado::fromMap(entrada)) {
            lista.ponerAlFrente(std::move(*nueva));
            return true;
        }
    } catch (const std::exception& e) {
        logLine("destacados", QStringLiteral("entrada ilegible: %1").arg(QString::fromUtf8(e.what())));
    }
    return cambio;
}

// Takes a star change that arrived as a payload. Without text values for both ids it is ignored. A
// fractional starredAt is truncated, so 1700.9 becomes 1700, and a missing or non-numeric one
// leaves _ponerDestacado to use the clock. No message is passed, so the held copy is the only
// source for a new entry.
void WorkspaceController::_aplicarDestacadoRemoto(const Json& payload) {
    const Json* chatId = campo(payload, "chatId");
    const Json* messageId = campo(payload, "messageId");
    if (!chatId || !chatId->is_string() || !messageId || !messageId->is_string()) return;
    const Json* cuando = campo(payload, "starredAt");
    std::optional<int64_t> starredAt;
    if (cuando && cuando->is_number())
        starredAt = cuando->is_number_float() ? static_cast<int64_t>(cuando->get<double>()) : cuando->get<int64_t>();
    if (_ponerDestacado(QString::fromStdString(chatId->get<std::string>()),
                        QString::fromStdString(messageId->get<std::string>()), esVerdadero(payload, "starred"), nullptr,
                        starredAt))
        notifyListeners();
}

// ---- Blocked users ----

void WorkspaceController::_ocultarReaccionesDeBloqueados() {
    // Applies the current block set to messages already held. With nobody blocked, the walk over
    // all chats is skipped.
    if (bloqueos().bloqueados().empty()) return;
    for (size_t c = 0; c < _chats.size(); ++c) {
        const Json& chat = _chats.chatEn(c);
        if (!_filtraReaccionesPorBloqueo(chat)) continue;
        const Json* id = campo(chat, "id");
        if (!id || !id->is_string()) continue;
        const QString chatId = QString::fromStdString(id->get<std::string>());
        CronologiaDelChat& mensajes = _chats.mensajesEn(c);
        // Changed copies are collected with their positions and written back after the loop, so
        // the timeline is not modified while it is being iterated.
        std::vector<std::pair<size_t, Json>> cambiados;
        size_t i = 0;
        for (const Json& m : mensajes) {
            if (m.is_object() && m.contains("reactions")) {
                Json copia = m;
                if (_sinReaccionesDeBloqueados(copia, chat)) cambiados.emplace_back(i, std::move(copia));
            }
            // Advances for every message, including those without reactions, so i stays the real
            // position: if only the third message changes, the pair holds 2.
            ++i;
        }
        for (auto& [posicion, copia] : cambiados) {
            mensajes.reemplazarEn(posicion, copia);
            escrituras_.guardarSinEsperar([chatId, copia](LocalStore& s) { return s.upsertMessage(chatId, copia); });
        }
        // One notice per chat, however many of its messages changed.
        if (!cambiados.empty()) _avisarMensajeDe(chatId);
    }
}

// ---- Groups and mute ----

QCoro::Task<std::optional<QString>> WorkspaceController::createGroup(QString nombre, JsonList contactos,
                                                                     QString creador) {
    // The chosen contacts themselves, not their names: two people may share a name.
    QStringList miembros;
    // Ids are sent without blanks or repeats, while names follow the selection as it came:
    // contacts with ids "7", "7" and none give ids ["7"] but three names in the welcome text.
    QStringList ids;
    for (const auto& contacto : contactos) {
        miembros << textoDe(contacto, "name").value_or(QString());
        const QString id = textoDe(contacto, "id").value_or(QString());
        if (!id.isEmpty() && !ids.contains(id)) ids << id;
    }
    // Without synchronisation the held list is the workspace: the group goes straight in.
    if (!conducta_.sincroniza) {
        const QString id = QString::number(clock_.now());
        Json chat = {
            {"id", id.toStdString()},
            {"name", nombre.toStdString()},
            {"isGroup", true},
            {"unreadCount", 0},
            {"lastMessage", QString(QStringLiteral("Grupo de trabajo creado hoy por ") + creador).toStdString()},
            {"lastMessageTime", "Ahora"},
            {"milestones", Json::array()},
            {"messages",
             Json::array({Json{{"id", "g_init"},
                               {"sender", "Sistema"},
                               {"text", QString(creador + QStringLiteral(" creó este espacio de trabajo e invitó a: ") +
                                                miembros.join(QStringLiteral(", ")) + QStringLiteral("."))
                                            .toStdString()},
                               {"type", "system"},
                               {"time", "Ahora"}}})}};
        // The chat must be in the list before openChat runs, since openChat looks it up by id to
        // reset its unread count.
        _chats.agregar(std::move(chat));
        if (pantalla_) pantalla_->chatCreado();
        // The new group opens as a chat the user chose: the screen's feed follows it.
        openChat(id);
        co_return std::nullopt;
    }
    co_return co_await _createChatBackend(ids, nombre);
}

// No value means there is nothing to report: the group was created, or the controller went away
// while waiting. A text is the error to show to the user.
QCoro::Task<std::optional<QString>> WorkspaceController::_createChatBackend(QStringList ids, QString nombre) {
    std::weak_ptr<int> vivo = vida_;
    auto servidor = servidor_;
    try {
        Json chat = co_await servidor->createChat(nombre, true, ids, false);
        if (vivo.expired() || disposed_) co_return std::nullopt;
        // Keys that belong to local state are stripped from the answer before it joins the list,
        // and "milestones" is made an array so later code finds the same shape as in a group
        // created locally.
        sinClavesLocalesDeChat(chat);
        if (!chat.contains("milestones") || !chat["milestones"].is_array()) chat["milestones"] = Json::array();
        const Json* id = campo(chat, "id");
        // The id is copied out before the move below, because id points inside chat and would no
        // longer be usable afterwards.
        const QString nuevoId = id && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString();
        _chats.agregar(std::move(chat));
        _sortChats();
        if (pantalla_) pantalla_->chatCreado();
        // The new group opens as a chat the user chose (its feed, its messages, the read mark):
        // only setting it active left the screen showing the previous chat's messages.
        openChat(nuevoId);
        co_return std::nullopt;
    } catch (const ApiException& e) {
        logLine("chat", QStringLiteral("no se pudo crear \"%1\": %2").arg(nombre, QString::fromUtf8(e.what())));
        // When the exception carries a status code its own message is returned. Otherwise control
        // falls through to the general text at the end, as it does for other exception types.
        if (e.statusCode) co_return e.message;
    } catch (...) {
        logLine("chat",
                QStringLiteral("no se pudo crear \"%1\": %2").arg(nombre, textoDeError(std::current_exception())));
    }
    co_return QStringLiteral("No se pudo crear el grupo. Revisá la conexión y probá de nuevo.");
}

// The new value is shown and stored before the request is sent, so the interface responds at once;
// the catch block undoes it if the request fails.
QCoro::Task<void> WorkspaceController::muteChat(QString chatId, bool muted) {
    std::weak_ptr<int> vivo = vida_;
    auto servidor = servidor_;
    // On a refusal the chat gets back the value it had, which need not be the opposite of
    // the requested one (muting a chat that was already muted).
    std::optional<Json> previo;
    if (Json* chat = _chatPorId(chatId)) {
        // An absent key is remembered as no value, distinct from false. If the request to mute
        // fails, a chat that had true keeps true, and one without the key loses it again.
        const auto it = chat->find("isMuted");
        if (it != chat->end()) previo = *it;
        (*chat)["isMuted"] = muted;
        _persistChat(chatId);
        notifyListeners();
    }
    try {
        co_await servidor->muteChat(chatId, muted);
    } catch (...) {
        if (vivo.expired() || disposed_) co_return;
        logLine("chat", QStringLiteral("falló silenciar %1: %2").arg(chatId, textoDeError(std::current_exception())));
        // Looked up again instead of reusing the earlier pointer: the list may have been reordered
        // or the chat removed during the wait.
        if (Json* chat = _chatPorId(chatId)) {
            if (previo)
                (*chat)["isMuted"] = *previo;
            else
                chat->erase("isMuted");
            _persistChat(chatId);
            notifyListeners();
        }
    }
}

// An id that is not in the list counts as not muted.
bool WorkspaceController::chatSilenciado(const QString& chatId) const {
    const std::string id = chatId.toStdString();
    for (const auto& c : _chats.chats()) {
        const Json* cid = campo(c, "id");
        if (cid && cid->is_string() && cid->get_ref<const std::string&>() == id && esVerdadero(c, "isMuted"))
            return true;
    }
    return false;
}

// ---- Task queries ----

int WorkspaceController::openTasksIn(const Json& chat) {
    // Entries that are not objects, are closed or have status "completed" do not count. For
    // [{"closed": true}, {"status": "completed"}, {}] the result is 1, because a task without a
    // status is open.
    int n = 0;
    const Json* tareas = campo(chat, "milestones");
    if (!tareas || !tareas->is_array()) return 0;
    for (const auto& t : *tareas) {
        if (!t.is_object() || esVerdadero(t, "closed")) continue;
        const Json* st = campo(t, "status");
        if (st && *st == "completed") continue;
        ++n;
    }
    return n;
}

// A "completed" status wins over workflowState, so a task with status "completed" and
// workflowState "pending" is completed. Missing or unknown values end up as active.
TaskWorkflow WorkspaceController::workflowOfMilestone(const Json& task) {
    const Json* st = campo(task, "status");
    if (st && *st == "completed") return TaskWorkflow::completed;
    const Json* wf = campo(task, "workflowState");
    if (wf && *wf == "pending") return TaskWorkflow::pending;
    return TaskWorkflow::active;
}

}  // namespace tolvan
