// Pins and stars, the direct chat with a person and the search of the open chat: the
// operations forward to their companions under mensajes/, and EnlaceDeFijados is what those
// companions may ask of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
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

WorkspaceController::EnlaceDeFijados* WorkspaceController::crearFijados(WorkspaceController& c) {
    return new EnlaceDeFijados(c);
}

void WorkspaceController::SoltarFijados::operator()(EnlaceDeFijados* enlace) const { delete enlace; }

// ---- Pins and stars ----

bool WorkspaceController::sePuedeFijar(const Json& message) { return FijadosYDestacados::sePuedeFijar(message); }

bool WorkspaceController::puedoFijarMensajes(const Json& chat) const {
    return FijadosYDestacados::puedoFijarMensajes(chat, myUserId_);
}

std::optional<MensajeFijado> WorkspaceController::mensajeFijadoDe(const QString& chatId) const {
    return fijados_->fijados.mensajeFijadoDe(chatId);
}

QCoro::Task<std::optional<QString>> WorkspaceController::fijarMensaje(QString chatId, Json message,
                                                                      PlazoDeFijado plazo) {
    return fijados_->fijados.fijarMensaje(std::move(chatId), std::move(message), plazo);
}

QCoro::Task<std::optional<QString>> WorkspaceController::desfijarMensaje(QString chatId) {
    return fijados_->fijados.desfijarMensaje(std::move(chatId));
}

QCoro::Task<std::optional<QString>> WorkspaceController::alternarDestacado(QString chatId, Json message) {
    return fijados_->fijados.alternarDestacado(std::move(chatId), std::move(message));
}

QCoro::Task<std::optional<QString>> WorkspaceController::quitarDestacado(QString chatId, QString messageId) {
    return fijados_->fijados.quitarDestacado(std::move(chatId), std::move(messageId));
}

QString WorkspaceController::_textoParaFijado(const Json& message) {
    return FijadosYDestacados::textoParaFijado(message);
}

// ---- The direct chat with a person ----

QCoro::Task<bool> WorkspaceController::openDirectChatWith(QString name, QString userId) {
    return fijados_->directo.abrir(std::move(name), std::move(userId));
}

const std::optional<QString>& WorkspaceController::errorDeChatDirecto() const { return fijados_->directo.error(); }

// ---- The search of the open chat ----

void WorkspaceController::openSearch() { fijados_->busqueda.abrir(); }

void WorkspaceController::updateSearch(const QString& text) { fijados_->busqueda.actualizar(text); }

void WorkspaceController::stepSearch(int step) { fijados_->busqueda.avanzar(step); }

std::optional<int> WorkspaceController::searchFocusedIndex() const { return fijados_->busqueda.indiceEnFoco(); }

void WorkspaceController::closeSearch() { fijados_->busqueda.cerrar(); }

bool WorkspaceController::messageSearchOpen() const { return fijados_->busqueda.abierta(); }

const QString& WorkspaceController::messageSearchQuery() const { return fijados_->busqueda.consulta(); }

const std::vector<int>& WorkspaceController::messageSearchHits() const { return fijados_->busqueda.coincidencias(); }

int WorkspaceController::messageSearchFocus() const { return fijados_->busqueda.foco(); }

}  // namespace tolvan
