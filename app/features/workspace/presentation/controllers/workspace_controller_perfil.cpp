// The own profile, the contacts, availability and blocking: the operations forward to their
// companions under lista/, and EnlaceDePerfil is what those companions may ask of the
// controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/presentation/controllers/lista/bloqueos.h"
#include "features/workspace/presentation/controllers/lista/disponibilidad_visible.h"
#include "features/workspace/presentation/controllers/lista/perfil_y_contactos.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Connects the controller with the two companions that do the profile, contact and blocking work.
// Calls go down from OperacionesDePerfil through controlador() to PerfilYContactos or Bloqueos,
// and those companions act on chats, contacts and messages by calling back the overrides of this
// class. The link is built on first use by _perfil() and owned by the controller, so it can hold a
// plain reference to it. Availability queries take another route: they gather the controller's
// presence data in presenciasDe and pass it to free functions. Loading the blocked users also
// stays outside the companion up to the point where it takes the new set.
class WorkspaceController::EnlaceDePerfil final : public Enlace,
                                                  public PerfilYContactos::Anfitrion,
                                                  public Bloqueos::Anfitrion {
    WorkspaceController& c_;

public:
    explicit EnlaceDePerfil(WorkspaceController& c) : c_(c) {}

    // PerfilYContactos.
    void ponerContactos(JsonList contactos) override {
        c_._tomarContactos(contactos);
        // Copied from _contacts after _tomarContactos has run, so what is stored is the list as
        // the controller holds it and not the raw argument. The lambda keeps its own copy because
        // the write is not awaited.
        JsonList copia = c_._contacts;
        c_.escrituras_.guardarSinEsperar([copia](LocalStore& s) { return s.upsertContacts(copia); });
    }
    void abrirChatPropio(Json chat) override {
        sinClavesLocalesDeChat(chat);
        // Without an id the chat could be neither found again nor opened, so it is dropped before
        // the list is touched.
        const auto id = textoDe(chat, "id");
        if (!id) return;
        if (Json* held = c_._chatPorId(*id)) {
            // The messages are taken out before the chat replaces the held one, because held
            // messages live in a separate timeline. They are merged further down, if that timeline
            // turns out to be empty.
            Json mensajes = chat.contains("messages") ? chat["messages"] : Json::array();
            chat.erase("messages");
            *held = std::move(chat);
            // The held messages stay; the new ones come in only when none were held.
            CronologiaDelChat* timeline = c_._mensajesParaCambiar(*id);
            if (timeline && timeline->empty() && mensajes.is_array() && !mensajes.empty())
                c_._fusionarMensajes(*id, JsonList(mensajes.begin(), mensajes.end()), false);
        } else {
            c_._chats.agregar(std::move(chat));
        }
        // Opening comes last: openChat needs the chat to be in the list, and it clears the unread
        // count that came with the answer.
        c_._sortChats();
        c_._persistChat(*id);
        c_.openChat(*id);
    }
    void ponerUltimoError(const QString& texto) override { c_.ultimoError_ = texto; }
    ElegidorDeImagenes* elegidor() const override { return c_.elegidorDeImagenes_.get(); }

    // Bloqueos.
    std::vector<Bloqueos::MensajeEnChat> sacarMensajes(const std::function<bool(const Json&)>& es) override {
        // Removes the messages that satisfy the test and returns them with their chat id, so that
        // devolverMensajes can put them back. Chats without a text id are skipped, as their
        // messages could not be returned to them.
        std::vector<Bloqueos::MensajeEnChat> sacados;
        for (size_t i = 0; i < c_._chats.size(); ++i) {
            const auto chatId = textoDe(c_._chats.chatEn(i), "id");
            if (!chatId) continue;
            CronologiaDelChat& mensajes = c_._chats.mensajesEn(i);
            bool alguno = false;
            // Walks from the end because a removal shifts only later positions. With four messages
            // of which 1 and 3 match, removing 3 leaves 1 where it was. The decrement inside the
            // condition makes an empty timeline end at once, without size_t wrapping before an
            // access.
            for (size_t p = mensajes.size(); p-- > 0;) {
                if (!es(mensajes.en(p))) continue;
                // Copied before quitarEn, which takes the original out of the timeline.
                sacados.emplace_back(*chatId, mensajes.en(p));
                mensajes.quitarEn(p);
                alguno = true;
            }
            if (alguno) c_._avisarMensajeDe(*chatId);
        }
        return sacados;
    }
    void devolverMensajes(std::vector<Bloqueos::MensajeEnChat> mensajes) override {
        // Undoes sacarMensajes on the state as it is now. A chat that is no longer held is
        // skipped, and so is a message whose id is already back in the timeline, for example after
        // a reload, so no duplicate appears. Messages without an id cannot be checked and are
        // inserted.
        for (auto& [chatId, m] : mensajes) {
            CronologiaDelChat* timeline = c_._mensajesParaCambiar(chatId);
            const auto id = textoDe(m, "id");
            if (!timeline || (id && timeline->buscar(id->toStdString()))) continue;
            // Placed by time rather than by an old index, because messages may have arrived or
            // gone since it was taken out. The id was read earlier, as m is moved from here.
            timeline->insertarPorTiempo(std::move(m));
            c_._avisarMensajeDe(chatId);
        }
    }
    void ocultarReaccionesDeBloqueados() override { c_._ocultarReaccionesDeBloqueados(); }
    void recargarTrasDesbloquear() override {
        // Reloads the open chat's messages, if there is one, and then the chat list. Neither task
        // is awaited, so the caller continues while both are under way.
        if (!c_.activeChatId_.isEmpty()) {
            auto carga = c_.loadMessages(c_.activeChatId_);
        }
        auto refresco = c_.refreshChats();
    }

    // These two stay below c_ because members are initialised in declaration order and both
    // initialisers already use c_.
    PerfilYContactos perfilYContactos{c_.contexto(), *this};
    Bloqueos bloqueos{c_.contexto(), *this};
};

// Creates the link on the first call, from const getters too, which is why the const_cast is
// needed. The downcast relies on perfil_ holding an EnlaceDePerfil; storing another Enlace there
// would break it.
WorkspaceController::EnlaceDePerfil& WorkspaceController::_perfil() const {
    if (!perfil_) perfil_.reset(new EnlaceDePerfil(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDePerfil&>(*perfil_);
}

Bloqueos& WorkspaceController::bloqueos() const { return _perfil().bloqueos; }

PerfilYContactos& WorkspaceController::perfilYContactos() const { return _perfil().perfilYContactos; }

// OperacionesDePerfil is a base of the controller, and the cast goes from that base to the whole
// object. It is valid only while the operations are used as part of a WorkspaceController; a
// separate instance would make this undefined behaviour.
WorkspaceController& OperacionesDePerfil::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDePerfil::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// ---- Profile ----

const QString& OperacionesDePerfil::profileName() const { return controlador().perfilYContactos().perfil().nombre; }

const QString& OperacionesDePerfil::profilePhone() const { return controlador().perfilYContactos().perfil().telefono; }

const QString& OperacionesDePerfil::profileUsername() const {
    return controlador().perfilYContactos().perfil().usuario;
}

const std::optional<QString>& OperacionesDePerfil::profileAvatarUrl() const {
    return controlador().perfilYContactos().perfil().avatarUrl;
}

const QString& OperacionesDePerfil::profileAvatarLetter() const {
    return controlador().perfilYContactos().perfil().inicial;
}

QCoro::Task<std::optional<QString>> OperacionesDePerfil::updateProfileInfo(std::optional<QString> name,
                                                                           std::optional<QString> phone) {
    // The companion's task is returned directly, so this function is not a coroutine and adds no
    // frame of its own. The other operations that return a companion's task do the same.
    return controlador().perfilYContactos().guardarPerfil(std::move(name), std::move(phone));
}

QCoro::Task<std::optional<QString>> OperacionesDePerfil::pickAndUploadAvatar(bool desdeLaCamara) {
    return controlador().perfilYContactos().subirFoto(desdeLaCamara);
}

QCoro::Task<std::optional<QString>> OperacionesDePerfil::removeAvatar() {
    return controlador().perfilYContactos().quitarFoto();
}

void OperacionesDePerfil::_applyMeUpdate(const Json& usuario) {
    controlador().perfilYContactos().aplicarUsuario(usuario);
}

// The stored address is combined with the API base on each call, so the result follows the current
// avatar and is not cached here.
std::optional<QString> OperacionesDePerfil::profileAvatarFullUrl() const {
    return direccionDeFoto(controlador().profileAvatarUrl(), ApiConfig::apiBase());
}

const QString& OperacionesDePerfil::profileInfo() const { return controlador().perfilYContactos().info(); }

void OperacionesDePerfil::setProfileInfo(const QString& info) { controlador().perfilYContactos().ponerInfo(info); }

bool OperacionesDePerfil::perfilOcupado() const { return controlador().perfilYContactos().ocupado(); }

QCoro::Task<std::optional<QString>> OperacionesDePerfil::eliminarMiCuenta() {
    return controlador().perfilYContactos().eliminarCuenta();
}

// ---- Contacts and the own notes chat ----

QCoro::Task<void> OperacionesDePerfil::refreshContacts() {
    return controlador().perfilYContactos().refrescarContactos();
}

QCoro::Task<JsonList> OperacionesDePerfil::searchUsers(QString query) {
    return controlador().perfilYContactos().buscarPersonas(std::move(query));
}

const QString& OperacionesDePerfil::searchContactQuery() const {
    return controlador().perfilYContactos().busquedaDeContactos();
}

void OperacionesDePerfil::setSearchContactQuery(const QString& query) {
    controlador().perfilYContactos().ponerBusquedaDeContactos(query);
}

QCoro::Task<void> OperacionesDePerfil::openSelfChat() { return controlador().perfilYContactos().abrirChatPropio(); }

// ---- Availability ----

namespace {

// Gathers what the availability functions need in one value. The own id comes from myUserId() and,
// while that is unset, from miIdPorDisponibilidad(), so the user's own state can be worked out
// before the profile id is known.
Presencias presenciasDe(const WorkspaceController& c) {
    return Presencias{c.disponibilidadPorUsuario(), c.usuariosEnLinea(),
                      c.myUserId() ? c.myUserId() : c.miIdPorDisponibilidad(), c.conectado()};
}

}  // namespace

bool OperacionesDePerfil::_isOnline(const QString& userId) const {
    return estaEnLinea(presenciasDe(controlador()), userId);
}

std::optional<AvailabilityOption> OperacionesDePerfil::availabilityOf(const std::optional<QString>& userId) const {
    return disponibilidadDe(presenciasDe(controlador()), userId);
}

AvailabilityOption OperacionesDePerfil::shownAvailability(const AvailabilityPerson& persona) const {
    return disponibilidadMostrada(presenciasDe(controlador()), persona);
}

// Uses the same fallback for the own id as presenciasDe; if the two differed, the query could ask
// about one id while the data marks another as the user's own.
std::optional<AvailabilityOption> OperacionesDePerfil::myAvailability() const {
    const auto& c = controlador();
    return availabilityOf(c.myUserId() ? c.myUserId() : c.miIdPorDisponibilidad());
}

// The controller decides which user stands for the chat; when it finds none, the empty id is
// passed on to availabilityOf.
std::optional<AvailabilityOption> OperacionesDePerfil::availabilityForChat(const Json& chat) const {
    return availabilityOf(controlador()._availabilityUserIdForChat(chat));
}

// The three colour queries end here, so the same availability gets the same colour for the user,
// for another person and for a chat.
std::optional<QColor> OperacionesDePerfil::_availabilityColor(const std::optional<AvailabilityOption>& opcion) {
    return colorDeDisponibilidad(opcion);
}

std::optional<QColor> OperacionesDePerfil::myAvailabilityColor() const { return _availabilityColor(myAvailability()); }

std::optional<QColor> OperacionesDePerfil::availabilityColorOf(const std::optional<QString>& userId) const {
    return _availabilityColor(availabilityOf(userId));
}

std::optional<QColor> OperacionesDePerfil::availabilityColorForChat(const Json& chat) const {
    return _availabilityColor(availabilityForChat(chat));
}

// ---- Blocking and mentions ----

const std::set<QString>& OperacionesDePerfil::bloqueados() const { return controlador().bloqueos().bloqueados(); }

// A missing id counts as not blocked, and the companion is not asked.
bool OperacionesDePerfil::estaBloqueado(const std::optional<QString>& userId) const {
    return userId && controlador().bloqueos().estaBloqueado(*userId);
}

QCoro::Task<void> OperacionesDePerfil::cargarBloqueados() {
    WorkspaceController& c = controlador();
    // Both are taken before the wait: the weak pointer shows afterwards whether the controller
    // still exists, and the shared one keeps the server object alive during the request.
    std::weak_ptr<int> vivo = c.vida_;
    auto servidor = c.servidor_;
    try {
        auto pedido = servidor->blockedUsers();
        JsonList usuarios = co_await pedido;
        if (vivo.expired() || c.disposed_) co_return;
        // Entries without a text id are skipped and repeated ids collapse in the set. If the
        // request throws, execution never gets this far and the previous set stays in force.
        std::set<QString> ids;
        for (const auto& u : usuarios)
            if (const Json* id = campo(u, "id"); id && id->is_string())
                ids.insert(QString::fromStdString(id->get<std::string>()));
        // A false result ends the work here, so messages are not filtered again and listeners are
        // not woken.
        if (!c.bloqueos().tomar(std::move(ids))) co_return;
        // Filtering goes before the notification, so listeners that redraw find the reactions of
        // blocked users already removed.
        c._ocultarReaccionesDeBloqueados();
        c.notifyListeners();
    } catch (...) {}
}

QCoro::Task<std::optional<QString>> OperacionesDePerfil::bloquear(QString userId) {
    return controlador().bloqueos().bloquear(std::move(userId));
}

QCoro::Task<std::optional<QString>> OperacionesDePerfil::desbloquear(QString userId) {
    return controlador().bloqueos().desbloquear(std::move(userId));
}

void OperacionesDePerfil::_ocultarMensajesDe(const QString& userId) {
    controlador().bloqueos().ocultarMensajesDe(userId);
}

// Compares user ids, not the message text. While the own id is unknown the answer is false, and so
// it is when "mentions" is missing or not an array. Entries that are not text are passed over:
// with own id "9", [4, "9"] matches on the second entry.
bool OperacionesDePerfil::mensajeMeMenciona(const Json& message) const {
    const auto& yo = controlador().myUserId_;
    const Json* menciones = campo(message, "mentions");
    if (!yo || !menciones || !menciones->is_array()) return false;
    for (const auto& m : *menciones)
        if (m.is_string() && QString::fromStdString(m.get<std::string>()) == *yo) return true;
    return false;
}

}  // namespace tolvan
