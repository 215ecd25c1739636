// The start-up load of a session, disconnection and disposal.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"
#include "features/workspace/presentation/controllers/lista/perfil_y_contactos.h"
#include "features/workspace/presentation/controllers/mensajes/paginas_anteriores.h"
#include "features/workspace/data/live/reparto_por_turnos.h"
#include "core/lectura_de_mapas.h"

#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/net/websocket_client.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// Flattens a contact so that each value in it is a string: null becomes "", a string stays as it
// is, and the rest is written as JSON text, so 42 becomes "42" and true becomes "true".
Json contactoComoTexto(const Json& c) {
    Json r = Json::object();
    for (auto it = c.begin(); it != c.end(); ++it) {
        const Json& v = it.value();
        if (v.is_null())
            r[it.key()] = "";
        else if (v.is_string())
            r[it.key()] = v;
        else
            r[it.key()] = v.dump();
    }
    return r;
}

}  // namespace

// Keeps the active chat while chatElegido_ is set and the list still holds it; otherwise takes the
// front one. Callers sort the list first, since the front is whatever the last sort put there.
void WorkspaceController::_autoSeleccionarPrimerChat() {
    if (_chats.empty()) return;
    if (chatElegido_ && _chatPorId(activeChatId_)) return;
    const Json* id = campo(_chats.chats().front(), "id");
    // A front chat whose id is absent or not a string leaves the active id empty.
    activeChatId_ = id && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString();
    // With this set _isViewingChat answers false, so a chat picked here is not taken as being read
    // and keeps its unread count.
    chatCerrado_ = true;
}

// Replaces the whole list; entries that are not objects are dropped.
void WorkspaceController::_tomarContactos(const JsonList& contactos) {
    _contacts.clear();
    for (const auto& c : contactos)
        if (c.is_object()) _contacts.push_back(contactoComoTexto(c));
}

// Takes the profile either bare or wrapped in "user". Fields that are missing fall into two
// groups: the id, the name and the policies keep their earlier values, while phone, username and
// avatar are cleared.
void WorkspaceController::_aplicarPerfil(Json me) {
    // The inner object is copied before me is overwritten, because user points into me.
    if (const Json* user = campo(me, "user"); user && user->is_object()) me = Json(*user);
    if (const auto id = textoDe(me, "id")) myUserId_ = id;
    PerfilPropio perfil = perfilYContactos().perfil();
    if (const auto n = textoDe(me, "name"))
        perfil.nombre = *n;
    else if (const auto u = textoDe(me, "username"))
        perfil.nombre = *u;
    perfil.telefono = textoDe(me, "phone").value_or(QString());
    perfil.usuario = textoDe(me, "username").value_or(QString());
    perfil.avatarUrl = textoDe(me, "avatarUrl");
    // The two time windows accept any number, 0 included; the upload limit is taken only above 0.
    if (const Json* p = campo(me, "policies"); p && p->is_object()) {
        if (const Json* v = campo(*p, "deleteForEveryoneMs"); v && v->is_number())
            ventanaBorrarParaTodosMs_ = v->get<int64_t>();
        if (const Json* v = campo(*p, "editMessageMs"); v && v->is_number()) ventanaDeEdicionMs_ = v->get<int64_t>();
        if (const Json* v = campo(*p, "maxUploadBytes"); v && v->is_number() && v->get<double>() > 0)
            maxUploadBytes_ = v->get<int64_t>();
    }
    // Both switches are rewritten with each profile, so a capability that is no longer sent turns
    // off. Only a number of 1 or more turns one on; a JSON true does not count.
    const Json* caps = campo(me, "capacidades");
    auto capacidad = [&](const char* k) {
        const Json* v = caps ? campo(*caps, k) : nullptr;
        return v && v->is_number() && v->get<double>() >= 1;
    };
    columnasPorEstadoActivas_ = capacidad("columnasPorEstado");
    registrarTrabajoActivo_ = capacidad("registrarTrabajo");
    const auto letra = textoDe(me, "avatarChar");
    // Without an avatarChar the initial comes from the name, so "ana" gives "A".
    perfil.inicial = letra && !letra->isEmpty() ? *letra : primerCaracter(perfil.nombre).toUpper();
    perfilYContactos().ponerPerfil(std::move(perfil));
}

void WorkspaceController::_aplicarChatsDelServidor(JsonList servidos) {
    for (auto& c : servidos) sinClavesLocalesDeChat(c);
    // Compared before the replacement, which discards the old reload marks.
    const auto recargas = _recargasNuevas(_chats.chats(), servidos);
    // A chat with loaded messages keeps them; the others take what the server sent.
    _chats.reemplazarTodos(std::move(servidos));
    chatsDelServidor_ = true;
    _sortChats();
    _guardarChatsYRecargar(recargas);
}

// The end of a start-up load whose chat request failed: the load still counts as finished and the
// socket is started all the same, so the cached chats can be used.
void WorkspaceController::_cargaTerminada(std::optional<QString> error) {
    cargandoSinChats_ = false;
    chatsCargados_ = true;
    // An error shows only when there is nothing to show instead.
    ultimoError_ = _chats.empty() ? std::move(error) : std::nullopt;
    notifyListeners();
    _initWebSocket();
}

// Fills the controller from the store and tells the caller whether to go on. A store that fails is
// not a reason to stop; false means the controller ended while a read was on its way.
QCoro::Task<bool> WorkspaceController::_cargarDelDisco() {
    std::weak_ptr<int> vivo = vida_;
    auto store = localStore_;
    // The weak pointer is asked first: disposed_ is a member and must not be read once the object
    // is gone.
    auto muerto = [&] { return vivo.expired() || disposed_; };
    try {
        co_await store->init();
        if (muerto()) co_return false;
        JsonList guardados = co_await store->loadChats();
        if (muerto()) co_return false;
        if (!guardados.empty()) {
            // The cache's chats start with no loaded messages: a chat loaded before is loaded
            // again, and a load still on its way fills a timeline that goes now, so it is not
            // joined by the next one.
            _chats.reemplazarTodos(std::move(guardados), false);
            mensajesCargados_.clear();
            if (anteriores_) paginasAnteriores().olvidarTodos();
            cargasEnCurso_.clear();
            _sortChats();
            // Needs the sorted list, and sets the id that the load below uses.
            _autoSeleccionarPrimerChat();
            // Not awaited: the messages load while the contacts and wallpapers are read.
            auto t = loadMessages(activeChatId_);
        }
        JsonList contactos = co_await store->loadContacts();
        if (muerto()) co_return false;
        if (!contactos.empty()) _tomarContactos(contactos);
        try {
            auto fondos = co_await store->loadAllWallpapers();
            if (muerto()) co_return false;
            _tomarFondos(std::move(fondos));
            notifyListeners();
        } catch (...) {}
    } catch (...) {}
    // An exception may arrive after the controller ended, so this asks again instead of answering
    // true.
    co_return !muerto();
}

// Shows what the store holds first, then brings the profile, the chats and the contacts from the
// server. Each await is followed by a check that the controller still lives, before any member is
// touched.
QCoro::Task<void> WorkspaceController::loadFromBackend() {
    if (!conducta_.sincroniza) co_return;
    std::weak_ptr<int> vivo = vida_;
    escrituras_.vaciar();
    auto servidor = servidor_;
    auto muerto = [&] { return vivo.expired() || disposed_; };

    ultimoError_.reset();
    sesionRevocada_ = false;
    chatsCargados_ = false;

    auto disco = _cargarDelDisco();
    const bool sigue = co_await disco;
    if (!sigue || muerto()) co_return;
    // True only when the store gave no chats, so cached chats are shown without a loading state.
    cargandoSinChats_ = _chats.empty();
    notifyListeners();

    // Profile phase.
    try {
        // A failed profile request is ignored: the earlier profile stays and the chats are still
        // asked for.
        Json me = co_await servidor->fetchMe();
        if (muerto()) co_return;
        _aplicarPerfil(std::move(me));
    } catch (...) {}
    if (muerto()) co_return;

    // Chat phase.
    try {
        JsonList servidos = co_await servidor->fetchChats();
        if (muerto()) co_return;
        _aplicarChatsDelServidor(std::move(servidos));
        try {
            // In a try of its own, so that a failure here leaves the cached contacts and does not
            // turn a good chat load into an error.
            JsonList contactos = co_await servidor->fetchContacts();
            if (muerto()) co_return;
            _tomarContactos(contactos);
            JsonList copiaContactos = _contacts;
            escrituras_.guardarSinEsperar([copiaContactos](LocalStore& s) { return s.upsertContacts(copiaContactos); });
        } catch (...) {
            if (muerto()) co_return;
        }

        // Chosen again because the server's list may lack the active chat or put another one
        // first.
        _autoSeleccionarPrimerChat();
        cargandoSinChats_ = false;
        chatsCargados_ = true;
        notifyListeners();
        // Skipped when the load begun from the store has already finished; if that one is still
        // running, loadMessages joins it.
        if (!_chats.empty() && !mensajesCargados_.count(activeChatId_)) auto t = loadMessages(activeChatId_);
        _initWebSocket();
        auto a = refreshAvailability();
        auto b = refreshChatFilters();
    } catch (const ApiException& e) {
        if (muerto()) co_return;
        // A rejected session returns before _cargaTerminada: no socket is started, and the error
        // is set even when cached chats are on screen.
        if (e.statusCode == 401) {
            cargandoSinChats_ = false;
            chatsCargados_ = true;
            sesionRevocada_ = true;
            ultimoError_ = QStringLiteral("La sesión no corresponde a este servidor");
            notifyListeners();
            co_return;
        }
        _cargaTerminada(e.message);
    } catch (...) {
        if (muerto()) co_return;
        _cargaTerminada(QStringLiteral("No se pudieron cargar los datos"));
    }
}

// The list is refreshed even if the request fails, so it ends up showing what the server has.
QCoro::Task<void> WorkspaceController::mostrarChatYRecargar(QString chatId) {
    std::weak_ptr<int> vivo = vida_;
    auto servidor = servidor_;
    try {
        co_await servidor->mostrarChat(chatId);
    } catch (...) {}
    if (vivo.expired() || disposed_) co_return;
    co_await refreshChats();
}

void WorkspaceController::desconectar() {
    // Cancelled before the disconnection, so that what the socket reports while closing does not
    // come back here.
    suscripcionDelSocket_.cancel();
    if (socket_) {
        socket_->disconnect();
        socket_.reset();
    }
    // Listeners hear of it only on a real change, and not after disposal.
    if (conectado_) {
        conectado_ = false;
        if (!disposed_) notifyListeners();
    }
}

void WorkspaceController::dispose() {
    if (disposed_) return;
    // Set before the rest, so that a second call returns at once and suspended loads stop at their
    // next check.
    disposed_ = true;
    // Nothing is emitted from here on, by the controller or its notifiers.
    blockSignals(true);
    avisoDeEscritura.dispose();
    avisoDePresencia.dispose();
    avisoDeAcuses.dispose();
    avisoDeMensajes.dispose();
    avisoDeCualquierMensaje.dispose();
    seleccion.dispose();
    avisoDeAudio.dispose();
    // Goes while the socket is still connected and the write queue still open.
    mandarLeidosPendientes();
    escrituraPropia_.cancelar();
    escritura_.cancelar();
    suscripcionDelSocket_.cancel();
    reparto_->descartar();
    if (socket_) socket_->disconnect();
    // Send timers, running uploads and their progress; then playback, recording, the
    // chain and the audio service.
    envio_->cerrar();
    notasDeVoz().cerrar();
    // Nothing queued for the store may be lost with the controller.
    escrituras_.cerrar();
}

}  // namespace tolvan
