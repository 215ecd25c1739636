// Pins and stars, the direct chat with a person and the search of the open chat: the
// operations forward to their companions under mensajes/, and EnlaceDeFijados is what those
// companions may ask of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "features/workspace/presentation/controllers/lista/derechos_en_el_grupo.h"
#include "features/workspace/presentation/controllers/mensajes/apertura_de_chat_directo.h"
#include "features/workspace/presentation/controllers/mensajes/busqueda_en_el_chat.h"
#include "features/workspace/presentation/controllers/mensajes/fijados_y_destacados.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

class WorkspaceController::EnlaceDeFijados final : public FijadosYDestacados::Anfitrion,
                                                   public AperturaDeChatDirecto::Anfitrion,
                                                   public BusquedaEnElChat::Anfitrion {
    WorkspaceController& c_;

public:
    explicit EnlaceDeFijados(WorkspaceController& c) : c_(c) {}

    // Shared by the three.
    bool descartado() const override { return c_.disposed_; }
    std::weak_ptr<int> vida() const override { return c_.vida_; }
    std::shared_ptr<AccesoAlServidor> servidorParaCambios() const override {
        return c_.conducta_.cambiaEnElServidor ? c_.servidor_ : nullptr;
    }
    std::optional<QString> miUserId() const override { return c_.myUserId_; }
    void notificar() override { c_.notifyListeners(); }

    // FijadosYDestacados.
    int64_t ahora() const override { return c_.clock_.now(); }
    bool tieneChat(const QString& chatId) const override { return c_._chatPorId(chatId) != nullptr; }
    std::optional<Json> fijadoDelChat(const QString& chatId) const override {
        const Json* chat = c_._chatPorId(chatId);
        if (!chat || !chat->is_object()) return std::nullopt;
        const auto it = chat->find("pinnedMessage");
        if (it == chat->end() || it->is_null()) return std::nullopt;
        return *it;
    }
    void ponerFijado(const QString& chatId, const Json* fijado) override { c_._ponerMensajeFijado(chatId, fijado); }
    int cambiosDelFijado(const QString& chatId) const override {
        const auto it = c_.cambiosDeFijado_.find(chatId);
        return it == c_.cambiosDeFijado_.end() ? 0 : it->second;
    }
    std::optional<Json> mensaje(const QString& chatId, const QString& messageId) const override {
        return c_._mensajeEnMemoria(chatId, messageId);
    }
    void reemplazarMensaje(const QString& chatId, const QString& messageId, const Json& message) override {
        c_._reemplazarMensaje(chatId, messageId, message);
    }
    bool ponerDestacado(const QString& chatId, const QString& messageId, bool destacado, const Json* message) override {
        return c_._ponerDestacado(chatId, messageId, destacado, message);
    }
    std::optional<std::pair<size_t, MensajeDestacado>> entradaDestacada(const QString& messageId) const override {
        const auto& lista = c_.listaDeDestacados_;
        const auto it = std::find_if(lista.begin(), lista.end(),
                                     [&](const MensajeDestacado& d) { return d.messageId == messageId; });
        if (it == lista.end()) return std::nullopt;
        return std::make_pair(static_cast<size_t>(it - lista.begin()), *it);
    }
    void devolverEntrada(size_t posicion, MensajeDestacado entrada) override {
        auto& lista = c_.listaDeDestacados_;
        lista.insert(lista.begin() + static_cast<std::ptrdiff_t>(std::min(posicion, lista.size())), std::move(entrada));
    }
    void fecharDestacado(const QString& messageId, int64_t starredAt) override {
        for (auto& d : c_.listaDeDestacados_)
            if (d.messageId == messageId) d.starredAt = starredAt;
    }

    // AperturaDeChatDirecto.
    const JsonList& chatsEnLista() const override { return c_._chats.chats(); }
    void abrirChatDirecto(const QString& chatId) override {
        c_.openChat(chatId);
        if (c_.pantalla_) c_.pantalla_->chatDirectoAbierto();
    }
    void agregarYElegir(Json chat) override {
        sinClavesLocalesDeChat(chat);
        const QString id = QString::fromStdString(chat.at("id").get<std::string>());
        if (!c_._chatPorId(id)) {
            c_._chats.agregar(std::move(chat));
            c_._sortChats();
            c_._persistChat(id);
        }
        // The selection belongs to the open chat.
        if (id != c_.activeChatId_) c_.seleccion.limpiar();
        c_.activeChatId_ = id;
        c_.chatCerrado_ = false;
        if (c_.pantalla_) c_.pantalla_->chatDirectoAbierto();
    }
    void ponerUltimoError(const QString& texto) override { c_.ultimoError_ = texto; }

    // BusquedaEnElChat.
    const CronologiaDelChat* mensajesDelChatActivo() const override { return c_.mensajesDelChatActivo(); }

    // Built after the controller's reference, which they reach through this link.
    FijadosYDestacados fijados{*this};
    AperturaDeChatDirecto directo{*this};
    BusquedaEnElChat busqueda{*this};
};

WorkspaceController::EnlaceDeFijados& WorkspaceController::_fijados() const {
    if (!fijados_) fijados_.reset(new EnlaceDeFijados(const_cast<WorkspaceController&>(*this)));
    return *fijados_;
}

void WorkspaceController::BorrarEnlace::operator()(EnlaceDeFijados* enlace) const { delete enlace; }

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
    return FijadosYDestacados::puedoFijarMensajes(chat, c.myUserId_);
}

std::optional<MensajeFijado> OperacionesDeFijados::mensajeFijadoDe(const QString& chatId) const {
    return controlador()._fijados().fijados.mensajeFijadoDe(chatId);
}

QCoro::Task<std::optional<QString>> OperacionesDeFijados::fijarMensaje(QString chatId, Json message,
                                                                       PlazoDeFijado plazo) {
    return controlador()._fijados().fijados.fijarMensaje(std::move(chatId), std::move(message), plazo);
}

QCoro::Task<std::optional<QString>> OperacionesDeFijados::desfijarMensaje(QString chatId) {
    return controlador()._fijados().fijados.desfijarMensaje(std::move(chatId));
}

QCoro::Task<std::optional<QString>> OperacionesDeFijados::alternarDestacado(QString chatId, Json message) {
    return controlador()._fijados().fijados.alternarDestacado(std::move(chatId), std::move(message));
}

QCoro::Task<std::optional<QString>> OperacionesDeFijados::quitarDestacado(QString chatId, QString messageId) {
    return controlador()._fijados().fijados.quitarDestacado(std::move(chatId), std::move(messageId));
}

// ---- The direct chat with a person ----

QCoro::Task<bool> OperacionesDeFijados::openDirectChatWith(QString name, QString userId) {
    return controlador()._fijados().directo.abrir(std::move(name), std::move(userId));
}

const std::optional<QString>& OperacionesDeFijados::errorDeChatDirecto() const {
    return controlador()._fijados().directo.error();
}

// ---- The search of the open chat ----

void OperacionesDeFijados::openSearch() { controlador()._fijados().busqueda.abrir(); }

void OperacionesDeFijados::updateSearch(const QString& text) { controlador()._fijados().busqueda.actualizar(text); }

void OperacionesDeFijados::stepSearch(int step) { controlador()._fijados().busqueda.avanzar(step); }

std::optional<int> OperacionesDeFijados::searchFocusedIndex() const {
    return controlador()._fijados().busqueda.indiceEnFoco();
}

void OperacionesDeFijados::closeSearch() { controlador()._fijados().busqueda.cerrar(); }

bool OperacionesDeFijados::messageSearchOpen() const { return controlador()._fijados().busqueda.abierta(); }

const QString& OperacionesDeFijados::messageSearchQuery() const { return controlador()._fijados().busqueda.consulta(); }

const std::vector<int>& OperacionesDeFijados::messageSearchHits() const {
    return controlador()._fijados().busqueda.coincidencias();
}

int OperacionesDeFijados::messageSearchFocus() const { return controlador()._fijados().busqueda.foco(); }

}  // namespace tolvan
