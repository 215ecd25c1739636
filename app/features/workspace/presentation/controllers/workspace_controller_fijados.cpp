// Pins and stars, the direct chat with a person and the search of the open chat: the
// operations forward to their companions under mensajes/, and EnlaceDeFijados is what those
// companions may ask of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "features/workspace/presentation/controllers/lista/derechos_en_el_grupo.h"
#include "features/workspace/presentation/controllers/mensajes/apertura_de_chat_directo.h"
#include "features/workspace/presentation/controllers/mensajes/busqueda_en_el_chat.h"
#include "features/workspace/presentation/controllers/mensajes/fijados_y_destacados.h"

#include <nlohmann/json.hpp>

#include "core/log.h"
#include "core/texto_de_error.h"

#include <exception>
#include <utility>

namespace tolvan {

// Three companions share this one link and so act on the same controller: pins and stars read and
// replace messages, opening a direct chat changes the list and the active chat, and the search
// reads the active chat's timeline. Each of them sees only its own Anfitrion interface. Using any
// one of them for the first time builds all three.
class WorkspaceController::EnlaceDeFijados final : public Enlace,
                                                   public FijadosYDestacados::Anfitrion,
                                                   public AperturaDeChatDirecto::Anfitrion,
                                                   public BusquedaEnElChat::Anfitrion {
    // Comes first because the initialisers of all three companions call c_.contexto().
    WorkspaceController& c_;

public:
    explicit EnlaceDeFijados(WorkspaceController& c) : c_(c) {}

    // FijadosYDestacados.
    bool tieneChat(const QString& chatId) const override { return std::as_const(c_)._chatPorId(chatId) != nullptr; }
    // A missing pinnedMessage and an explicit null both mean that nothing is pinned. The result is
    // a copy, so a pin is changed through ponerFijado() and not through this value.
    std::optional<Json> fijadoDelChat(const QString& chatId) const override {
        const Json* chat = std::as_const(c_)._chatPorId(chatId);
        if (!chat || !chat->is_object()) return std::nullopt;
        const auto it = chat->find("pinnedMessage");
        if (it == chat->end() || it->is_null()) return std::nullopt;
        return *it;
    }
    void ponerFijado(const QString& chatId, const Json* fijado) override { c_._ponerMensajeFijado(chatId, fijado); }
    std::optional<Json> mensaje(const QString& chatId, const QString& messageId) const override {
        return c_._mensajeEnMemoria(chatId, messageId);
    }
    void reemplazarMensaje(const QString& chatId, const QString& messageId, const Json& message) override {
        c_._reemplazarMensaje(chatId, messageId, message);
    }
    bool ponerDestacado(const QString& chatId, const QString& messageId, bool destacado, const Json* message) override {
        return c_._ponerDestacado(chatId, messageId, destacado, message);
    }

    // AperturaDeChatDirecto.
    const JsonList& chatsEnLista() const override { return c_._chats.chats(); }
    // For a chat that is already known by id. The screen is told after openChat() has been called,
    // and only if one is attached.
    void abrirChatDirecto(const QString& chatId) override {
        c_.openChat(chatId);
        if (c_.pantalla_) c_.pantalla_->chatDirectoAbierto();
    }
    void agregarYElegir(Json chat) override {
        sinClavesLocalesDeChat(chat);
        // Copied out before the chat is moved into the list. A missing or non-string id throws
        // here, before the list, the selection or the active chat has changed.
        const QString id = QString::fromStdString(chat.at("id").get<std::string>());
        // Prevents a duplicate: if the id is already listed, that entry stays as it is, the chat
        // passed in is discarded, and only the choice of chat below takes effect.
        if (!c_._chatPorId(id)) {
            c_._chats.agregar(std::move(chat));
            c_._sortChats();
            c_._persistChat(id);
        }
        // The selection belongs to the open chat.
        if (id != c_.activeChatId_) c_.seleccion.limpiar();
        c_.activeChatId_ = id;
        c_.chatCerrado_ = false;
        // Comes last, so the screen finds the new chat already active and marked as open.
        if (c_.pantalla_) c_.pantalla_->chatDirectoAbierto();
    }
    void ponerUltimoError(const QString& texto) override { c_.ultimoError_ = texto; }

    // BusquedaEnElChat.
    const CronologiaDelChat* mensajesDelChatActivo() const override { return c_.mensajesDelChatActivo(); }

    // Built after the controller's reference, which they reach through this link.
    FijadosYDestacados fijados{c_.contexto(), *this};
    AperturaDeChatDirecto directo{c_.contexto(), *this};
    BusquedaEnElChat busqueda{c_.contexto(), *this};
};

// One holder serves pins, direct chats and search, so an open search or a loaded list of stars
// lasts as long as fijados_ and is not tied to a single call.
WorkspaceController::EnlaceDeFijados& WorkspaceController::_fijados() const {
    if (!fijados_) fijados_.reset(new EnlaceDeFijados(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeFijados&>(*fijados_);
}

FijadosYDestacados& WorkspaceController::fijadosYDestacados() const { return _fijados().fijados; }

BusquedaEnElChat& OperacionesDeFijados::busquedaEnElChat() const { return controlador()._fijados().busqueda; }

AperturaDeChatDirecto& OperacionesDeFijados::aperturaDeChatDirecto() const { return controlador()._fijados().directo; }

WorkspaceController& OperacionesDeFijados::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeFijados::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// ---- Pins and stars ----

bool OperacionesDeFijados::sePuedeFijar(const Json& message) { return FijadosYDestacados::sePuedeFijar(message); }

bool OperacionesDeFijados::puedoFijarMensajes(const Json& chat) const {
    const auto& c = controlador();
    // With a server a group's rights wait for the own id: until it is known only a group
    // open to everyone lets me pin.
    if (!c.myUserId_ && c.conducta_.cambiaEnElServidor && esVerdadero(chat, "isGroup") &&
        !esVerdadero(chat, "isBroadcast"))
        return puedeAdministrar(chat, QuienSoy{std::nullopt, true});
    // Reached when the own id is known, when changes do not go to a server, or when the chat is
    // not a group or is a broadcast. The id may therefore still be empty here, and it is passed on
    // as it is.
    return FijadosYDestacados::puedoFijarMensajes(chat, c.myUserId_);
}

std::optional<MensajeFijado> OperacionesDeFijados::mensajeFijadoDe(const QString& chatId) const {
    return controlador().fijadosYDestacados().mensajeFijadoDe(chatId);
}

QCoro::Task<std::optional<QString>> OperacionesDeFijados::fijarMensaje(QString chatId, Json message,
                                                                       PlazoDeFijado plazo) {
    return controlador().fijadosYDestacados().fijarMensaje(std::move(chatId), std::move(message), plazo);
}

QCoro::Task<std::optional<QString>> OperacionesDeFijados::desfijarMensaje(QString chatId) {
    return controlador().fijadosYDestacados().desfijarMensaje(std::move(chatId));
}

QCoro::Task<std::optional<QString>> OperacionesDeFijados::alternarDestacado(QString chatId, Json message) {
    return controlador().fijadosYDestacados().alternarDestacado(std::move(chatId), std::move(message));
}

// Needs only the two ids, while alternarDestacado() takes the message itself, so a star can be
// removed from a list without having the message at hand.
QCoro::Task<std::optional<QString>> OperacionesDeFijados::quitarDestacado(QString chatId, QString messageId) {
    return controlador().fijadosYDestacados().quitarDestacado(std::move(chatId), std::move(messageId));
}

// The whole list, including stars whose chat is not listed; destacados() is the filtered view. It
// is a reference, and cargarDestacados() replaces the content, so do not hold it across a load.
const std::vector<MensajeDestacado>& OperacionesDeFijados::listaDeDestacados() const {
    return controlador().fijadosYDestacados().destacados();
}

bool OperacionesDeFijados::destacadosListos() const { return controlador().fijadosYDestacados().destacadosListos(); }

bool OperacionesDeFijados::cargandoDestacados() const {
    return controlador().fijadosYDestacados().cargandoDestacados();
}

QCoro::Task<void> OperacionesDeFijados::cargarDestacados() {
    WorkspaceController& c = controlador();
    FijadosYDestacados& destacados = c.fijadosYDestacados();
    // A refusal ends the call at once, with no request and no notification. After a true,
    // terminarCarga() has to follow as long as the controller lives.
    if (!destacados.empezarCarga()) co_return;
    // Both `c` and `destacados` refer into the controller, which may be destroyed while the
    // request is pending. This token is checked after the wait, before either is used again.
    std::weak_ptr<int> vivo = c.vida_;
    auto servidor = c.servidor_;
    // Notifies before the request starts, so views can react to the loading state while it runs;
    // the second notification comes at the end.
    c.notifyListeners();
    try {
        auto pedido = servidor->misDestacados();
        JsonList items = co_await pedido;
        // Leaves without terminarCarga() on purpose: the companion that would receive it has gone
        // with the controller.
        if (vivo.expired()) co_return;
        std::vector<MensajeDestacado> lista;
        for (auto& item : items) {
            if (item.is_object() && item.contains("message")) sinClavesLocales(item["message"]);
            // The inner try limits a bad entry to itself: if one of five items throws, the other
            // four are kept. An item for which fromMap() returns nothing is skipped too.
            try {
                if (auto d = MensajeDestacado::fromMap(item)) lista.push_back(std::move(*d));
            } catch (const std::exception&) {}
        }
        // Handed over only when every item has been read, so a failed request never gets this far
        // and the earlier list is not replaced by a partial one.
        destacados.tomarDestacados(std::move(lista));
    } catch (...) {
        // Needed here as well, because a request can also fail after the controller has been
        // destroyed.
        if (vivo.expired()) co_return;
        logLine("destacados", QStringLiteral("falló traer la lista: %1").arg(textoDeError(std::current_exception())));
    }
    // Runs after success and after a logged failure alike, so an error does not leave the load
    // marked as running.
    destacados.terminarCarga();
    // A controller can be disposed of and still exist: its state is brought up to date above, but
    // its listeners are no longer called.
    if (!c.disposed_) c.notifyListeners();
}

// ---- The direct chat with a person ----

QCoro::Task<bool> OperacionesDeFijados::openDirectChatWith(QString name, QString userId) {
    return aperturaDeChatDirecto().abrir(std::move(name), std::move(userId));
}

// Refers to the companion's own value, so a later openDirectChatWith() may change it. Read it
// after that task has finished.
const std::optional<QString>& OperacionesDeFijados::errorDeChatDirecto() const {
    return aperturaDeChatDirecto().error();
}

// ---- The search of the open chat ----

void OperacionesDeFijados::openSearch() { busquedaEnElChat().abrir(); }

// The companion gets its messages through mensajesDelChatActivo(), so the text is searched in
// whichever chat is active at the time, not in one fixed by openSearch().
void OperacionesDeFijados::updateSearch(const QString& text) { busquedaEnElChat().actualizar(text); }

void OperacionesDeFijados::stepSearch(int step) { busquedaEnElChat().avanzar(step); }

// Can be empty, unlike messageSearchFocus(), which always gives a number; callers have to handle
// having no focused match.
std::optional<int> OperacionesDeFijados::searchFocusedIndex() const { return busquedaEnElChat().indiceEnFoco(); }

void OperacionesDeFijados::closeSearch() { busquedaEnElChat().cerrar(); }

bool OperacionesDeFijados::messageSearchOpen() const { return busquedaEnElChat().abierta(); }

const QString& OperacionesDeFijados::messageSearchQuery() const { return busquedaEnElChat().consulta(); }

// A reference to the live matches: a later updateSearch() or closeSearch() may change them, so do
// not keep it, or iterators into it, across those calls.
const std::vector<int>& OperacionesDeFijados::messageSearchHits() const { return busquedaEnElChat().coincidencias(); }

int OperacionesDeFijados::messageSearchFocus() const { return busquedaEnElChat().foco(); }

}  // namespace tolvan
