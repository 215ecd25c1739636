// Construction, state, batched notification, accessors and view state of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/texto_de_error.h"
#include "core/net/websocket_client.h"
#include "features/workspace/data/demo/mock_workspace_data.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/data/local/noop_local_store.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/acceso_de_muestra.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "features/workspace/presentation/controllers/eventos_del_controlador.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "features/workspace/data/live/reparto_por_turnos.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

namespace tolvan {

namespace {

// Picks where the workspace lives, in order: a ready access, then a repository, then the sample
// access built in memory. It moves the chosen members out of `o`, so it may run only once per set
// of options, and the constructor must not read those members again.
std::shared_ptr<AccesoAlServidor> accesoDe(WorkspaceController::Opciones& o) {
    if (o.servidor) return std::move(o.servidor);
    // The repository is the REST form of the port; it outlives the controller.
    if (o.repository) return std::shared_ptr<AccesoAlServidor>(std::shared_ptr<void>(), o.repository);
    // The two sample lists fall back separately: options with their own chats but no contacts give
    // those chats beside the stock contacts.
    JsonList chats = o.chatsDeMuestra ? std::move(*o.chatsDeMuestra) : MockWorkspaceData::chats();
    JsonList contactos = o.contactosDeMuestra ? std::move(*o.contactosDeMuestra) : MockWorkspaceData::contacts();
    return crearAccesoDeMuestra(std::move(chats), std::move(contactos));
}

// Takes the factory of the options when there is one; otherwise each call makes a new
// WebSocketClient that the caller owns.
WorkspaceController::FabricaDeSocket fabricaDe(WorkspaceController::Opciones& o) {
    if (o.fabricaDeSocket) return std::move(o.fabricaDeSocket);
    return [](const QString& address) { return std::make_unique<WebSocketClient>(address); };
}

}  // namespace

WorkspaceController::WorkspaceController() : WorkspaceController(Opciones{}) {}

// Members are built in the order the header declares them, not in the order written here. So
// `conducta_` can read `servidor_`, and `escrituras_` can take `clock_` and `localStore_`. The
// lambdas only capture `this`: some of the members they use, such as `_chats`, are built later, so
// none of them may run during the initialisation.
WorkspaceController::WorkspaceController(Opciones opciones)
    : clock_(opciones.clock ? *opciones.clock : Clock::system()),
      servidor_(accesoDe(opciones)),
      conducta_(servidor_->conducta()),
      deviceToken_(std::move(opciones.deviceToken)),
      localStore_(opciones.localStore ? std::move(opciones.localStore) : std::make_shared<NoopLocalStore>()),
      escrituras_(clock_, localStore_, [this](const QString& id) { return std::as_const(*this)._chatPorId(id); }),
      fabricaDeSocket_(fabricaDe(opciones)),
      agrupador_(
          [this] {
              // The order matters: the ids of the changed chats go out first, then the screen's
              // task takes its newest copy, and only then does `cambiado` tell the views to read
              // the state.
              _chats.publicarCambios();
              _seguirTareaElegida();
              Q_EMIT cambiado();
          },
          [this] { return disposed_; }),
      escritura_(clock_, [this](const QString& chatId) { avisoDeEscritura.avisar(chatId); }),
      escrituraPropia_(clock_, [this](const QString& chatId, bool isTyping) { _sendTyping(chatId, isTyping); }),
      leidos_(
          clock_, [this](const QString& chatId) { _enviarLeido(chatId); }, [this] { return disposed_; }) {
    // The store's signals are passed on under the controller's own names. Each relay checks
    // `disposed_` first, because the store can still change after dispose() while nothing may be
    // emitted any more.
    connect(&_chats, &AlmacenDeChats::chatsCambiados, this, [this](const QStringList& ids) {
        if (!disposed_) Q_EMIT chatsCambiados(ids);
    });
    connect(&_chats, &AlmacenDeChats::tareasCambiadas, this, [this](const QString& chatId, const QStringList& ids) {
        if (!disposed_) Q_EMIT tareasCambiadas(chatId, ids);
    });
    connect(&_chats, &AlmacenDeChats::mensajesCambiados, this,
            [this](const QString& chatId, const QStringList& insertadas, const QStringList& cambiadas,
                   const QStringList& quitadas) {
                if (!disposed_) Q_EMIT mensajesCambiados(chatId, insertadas, cambiadas, quitadas);
            });
    connect(&_chats, &AlmacenDeChats::mensajesReemplazados, this, [this](const QString& chatId) {
        if (!disposed_) Q_EMIT mensajesReemplazados(chatId);
    });
    // The handlers and the frame distributor must stand before any socket opens; the earliest
    // opening is at the end of _tomarWorkspaceDelAcceso(), which starts last.
    eventos_ = std::make_unique<EventosDelControlador>(*this);
    reparto_ = std::make_unique<RepartoPorTurnos>(clock_, [this](const QString& frame) { _despacharFrame(frame); });
    _iniciarEnvios();
    _tomarOpcionesDeVoz(opciones);
    elegidorDeImagenes_ = std::move(opciones.elegidorDeImagenes);
    precargarMedio_ = std::move(opciones.precargarMedio);
    alCambiarPrimerPlano_ = std::move(opciones.alCambiarPrimerPlano);
    // The demo access answers at once, so its workspace is held when the constructor ends.
    if (!conducta_.sincroniza) auto inicio = _tomarWorkspaceDelAcceso();
}

// Fills the lists from an access that is not synchronised. A failure is only logged: if the chats
// arrive and the contacts fail, the chats are kept; if the chats fail, the contacts are not asked
// for. In both cases the socket is still started.
QCoro::Task<void> WorkspaceController::_tomarWorkspaceDelAcceso() {
    // The weak token and the own copy of the access live in the coroutine, so both can be used
    // after a wait even when the controller has been destroyed.
    std::weak_ptr<int> vivo = vida_;
    auto servidor = servidor_;
    JsonList chats;
    JsonList contactos;
    try {
        auto pedidoDeChats = servidor->fetchChats();
        chats = co_await std::move(pedidoDeChats);
        auto pedidoDeContactos = servidor->fetchContacts();
        contactos = co_await std::move(pedidoDeContactos);
    } catch (...) {
        logLine("ws", QStringLiteral("no se pudo tomar el workspace: %1").arg(textoDeError(std::current_exception())));
    }
    // The token has to be tested first: once it has expired, reading `disposed_` would touch a
    // destroyed object.
    if (vivo.expired() || disposed_) co_return;
    for (auto& chat : chats)
        if (chat.is_object()) _chats.agregar(std::move(chat));
    for (auto& contacto : contactos)
        if (contacto.is_object()) _contacts.push_back(std::move(contacto));
    notifyListeners();
    _initWebSocket();
}

// The one context every companion shares: the controller's life, disposal and notification.
class WorkspaceController::EnlaceDeContexto final : public Enlace, public ContextoDeLaSesion {
    WorkspaceController& c_;

public:
    // Holds a plain reference; this is sound because the controller owns the link through
    // `contexto_`.
    explicit EnlaceDeContexto(WorkspaceController& c) : c_(c) {}
    bool descartado() const override { return c_.disposed_; }
    std::weak_ptr<int> vida() const override { return c_.vida_; }
    void notificar() override { c_.notifyListeners(); }
    QString chatActivoId() const override { return c_._idDelChatActivo(); }
    // Null means that changes stay local and no request is made. Otherwise the caller gets a
    // shared pointer, to hold for as long as its request runs.
    std::shared_ptr<AccesoAlServidor> servidorParaCambios() const override {
        return c_.conducta_.cambiaEnElServidor ? c_.servidor_ : nullptr;
    }
    int64_t ahora() const override { return c_.clock_.now(); }
    std::optional<QString> miUserId() const override { return c_.myUserId_; }
};

// Made on first use, also from const accessors; the const_cast is needed because notificar() calls
// a method that is not const. The cast back to EnlaceDeContexto is needed because Enlace, the
// stored type, is unrelated to ContextoDeLaSesion.
ContextoDeLaSesion& WorkspaceController::contexto() const {
    if (!contexto_) contexto_.reset(new EnlaceDeContexto(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeContexto&>(*contexto_);
}

WorkspaceController::~WorkspaceController() {
    // An owner may have called dispose() earlier; the check keeps the shutdown from running twice.
    if (!disposed_) dispose();
    // A continuation that runs while the members go finds the controller gone.
    vida_.reset();
}

WorkspaceRepository* WorkspaceController::repository() const { return servidor_->repositorio(); }

// ---- Notification ----

void WorkspaceController::notifyListeners() { agrupador_.pedirAviso(); }

// The task whose details show follows its copy in the held chats: looked for in the open
// chat first (where its index is kept), then in the others; the screen hears only of a
// copy that differs or of a task that is gone.
void WorkspaceController::_seguirTareaElegida() {
    // Null both without a screen and when the screen shows no task.
    const Json* elegida = pantalla_ ? pantalla_->tareaElegida() : nullptr;
    const auto id = elegida ? textoDe(*elegida, "id") : std::nullopt;
    if (elegida && !id) {
        _seguirTareaSinId(*elegida);
        return;
    }
    // Past this point there is a chosen task with an id, and therefore a screen, which is why
    // `pantalla_` is used below without a check.
    if (!id) return;
    // Gives the position of the first task with the id, or nothing when the chat has no task array
    // or no such task. Its success also proves that the "milestones" key exists, which the const
    // `[]` accesses below rely on.
    const auto buscar = [&](const Json& chat) -> std::optional<int> {
        const Json* tareas = campo(chat, "milestones");
        if (!tareas || !tareas->is_array()) return std::nullopt;
        for (std::size_t i = 0; i < tareas->size(); ++i)
            if (textoDe((*tareas)[i], "id") == id) return int(i);
        return std::nullopt;
    };
    // activeChat() answers the shared empty chat when none is held; the check keeps that one out
    // of the search.
    const Json* activo = chats().empty() ? nullptr : &activeChat();
    if (const auto i = activo ? buscar(*activo) : std::nullopt) {
        const Json& copia = (*activo)["milestones"][std::size_t(*i)];
        if (copia != *elegida) pantalla_->tareaElegidaCambio(&copia, i);
        return;
    }
    for (const Json& chat : chats()) {
        // Compares addresses, not contents: the open chat was already searched above.
        if (&chat == activo) continue;
        if (const auto i = buscar(chat)) {
            const Json& copia = chat["milestones"][std::size_t(*i)];
            // No position is passed here, since an index only has meaning within the open chat.
            if (copia != *elegida) pantalla_->tareaElegidaCambio(&copia, std::nullopt);
            return;
        }
    }
    // Reached when no held chat has the task, also when there are no chats at all; the null copy
    // tells the screen that it is gone.
    pantalla_->tareaElegidaCambio(nullptr, std::nullopt);
}

// A task without an id is followed at its position in the open chat, while the task there
// has no id either.
void WorkspaceController::_seguirTareaSinId(const Json& elegida) {
    const std::optional<int> i = pantalla_->indiceDeTareaElegida();
    if (!i || chats().empty()) return;
    const Json* tareas = campo(activeChat(), "milestones");
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    // With three tasks, positions 0 to 2 pass and 3 is refused.
    if (!tareas || !tareas->is_array() || *i < 0 || std::size_t(*i) >= tareas->size()) return;
    const Json& copia = (*tareas)[std::size_t(*i)];
    // A task with an id at this position is not the one being followed, so the screen keeps what
    // it shows. Unlike the search by id, this path never reports a task as gone.
    if (!copia.is_object() || textoDe(copia, "id")) return;
    if (copia != elegida) pantalla_->tareaElegidaCambio(&copia, i);
}

void WorkspaceController::agrupar(const std::function<void()>& action) { agrupador_.agrupar(action); }

// Handles one frame as a batch and decides whether the wide `cambiado` is needed. A frame that
// only brings a message sets `soloFino_` through _avisarMensajeDe() and adds no wide notification,
// unless the connection state changed too. What `action` asks for itself through notifyListeners()
// still counts.
void WorkspaceController::_despacharSobre(const std::function<void()>& action) {
    soloFino_ = false;
    const bool conectadoAntes = conectado_;
    agrupar([&] {
        action();
        // Asked for inside the batch, so that it merges with a notification `action` already
        // requested.
        if (!soloFino_ || conectado_ != conectadoAntes) notifyListeners();
    });
    // A frame that fired only narrow notifiers still names the chats it changed.
    if (!disposed_) _chats.publicarCambios();
}

void WorkspaceController::_contarCambio() {
    // Raised before the signal, so a slot that reads contadorDeCambios() sees the same number it
    // was given.
    ++contadorDeCambios_;
    Q_EMIT contadorDeCambiosCambio(contadorDeCambios_);
}

void WorkspaceController::_avisarMensajeDe(const QString& chatId) {
    // Tells _despacharSobre() that narrow notifiers cover this change. The flag stays set until
    // the next frame clears it.
    soloFino_ = true;
    avisoDeMensajes.avisar(chatId);
    avisoDeCualquierMensaje.avisar();
}

// ---- Accessors ----

const Json& WorkspaceController::emptyChat() {
    // One instance for the whole program, so the returned reference stays valid. The lists are
    // present but empty, so a reader can walk them without testing for the keys.
    static const Json vacio = Json{{"id", ""},
                                   {"name", ""},
                                   {"isGroup", false},
                                   {"messages", Json::array()},
                                   {"milestones", Json::array()},
                                   {"labels", Json::array()}};
    return vacio;
}

// Returns a reference into the store, not a copy. Because of the fallback, the chat's id can
// differ from `activeChatId_`: with "1" set and only "7" and "9" held, in that order, this gives
// "7".
const Json& WorkspaceController::activeChat() const {
    if (const Json* chat = _chatPorId(activeChatId_)) return *chat;
    if (!_chats.empty()) return _chats.chats().front();
    return emptyChat();
}

// Follows the same order as activeChat(), so that the map and the messages belong to the same
// chat; position 0 here matches front() there.
const CronologiaDelChat* WorkspaceController::mensajesDelChatActivo() const {
    if (const CronologiaDelChat* mensajes = mensajesDe(activeChatId_)) return mensajes;
    if (!_chats.empty()) return &_chats.mensajesEn(0);
    return nullptr;
}

Json* WorkspaceController::_chatPorId(const QString& id) { return _chats.chat(id.toStdString()); }

const Json* WorkspaceController::_chatPorId(const QString& id) const { return _chats.chat(id.toStdString()); }

// `taskIds` must name every task the caller is going to change: the store reports the write as a
// change of those tasks only.
Json* WorkspaceController::_chatParaTareas(const QString& id, const QStringList& taskIds) {
    return _chats.chatParaTareas(id.toStdString(), taskIds);
}

CronologiaDelChat* WorkspaceController::_mensajesParaCambiar(const QString& chatId) {
    return _chats.mensajes(chatId.toStdString());
}

const CronologiaDelChat* WorkspaceController::mensajesDe(const QString& chatId) const {
    return _chats.mensajes(chatId.toStdString());
}

void WorkspaceController::_podarSeleccion() {
    if (!seleccion.activa()) return;
    // Only the selected ids are looked up, not every loaded message.
    const CronologiaDelChat* mensajes = mensajesDe(activeChatId_);
    // An id stays only while its message is loaded and can still be selected. When the active chat
    // is not held, every id is dropped.
    seleccion.retener([&](const QString& id) {
        const Json* m = mensajes ? mensajes->buscar(id.toStdString()) : nullptr;
        return m && mensajeSeleccionable(*m);
    });
}

// ---- Demo frames ----

void WorkspaceController::_handleLegacyString(const QString& text) {
    // Looks for the exact active id, without the fallback of activeChat(); if that chat is not
    // held the text is dropped, though the scroll signal still goes out.
    if (Json* chat = _chatPorId(activeChatId_)) {
        _mensajesParaCambiar(activeChatId_)
            ->agregar(Json{{"id", std::to_string(clock_.now())},
                           {"sender", "Colaborador"},
                           {"text", text.toStdString()},
                           {"type", "user"},
                           {"time", "Ahora"},
                           {"isMe", false}});
        (*chat)["lastMessage"] = text.toStdString();
        (*chat)["lastMessageTime"] = "Ahora";
    }
    Q_EMIT alBajarAlFinal();
}

// ---- Client-only keys ----

void sinClavesLocales(Json& message) {
    if (!message.is_object()) return;
    static const char* const kLocales[] = {"localPath",      "path",           "bytes",
                                           "uploadProgress", "recorteDesdeMs", "recorteHastaMs"};
    // Erasing a key that is absent does nothing, so no test is needed.
    for (const char* clave : kLocales) message.erase(clave);
    // The loop advances by hand because erase() invalidates the iterator and returns the next one;
    // a further step after it would skip a key.
    for (auto it = message.begin(); it != message.end();) {
        // rfind with position 0 looks only at the start of the key, so this is a prefix test:
        // "fallo" and any longer key that begins with it go, while a key with "fallo" further on
        // stays.
        if (it.key().rfind("fallo", 0) == 0)
            it = message.erase(it);
        else
            ++it;
    }
}

// Cleans the chat in place. A "messages" or "milestones" value that is missing or not an array is
// left as it is, and the chat's own top-level keys are not touched.
void sinClavesLocalesDeChat(Json& chat) {
    if (!chat.is_object()) return;
    const auto mensajes = chat.find("messages");
    if (mensajes != chat.end() && mensajes->is_array())
        for (auto& m : *mensajes) sinClavesLocales(m);
    const auto tareas = chat.find("milestones");
    if (tareas != chat.end() && tareas->is_array())
        for (auto& t : *tareas) sinClavesLocalesDeTarea(t);
}

}  // namespace tolvan
