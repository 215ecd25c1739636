// Whole chats of the chat list, the own chat filters and the wallpapers: the operations
// forward to their companions under lista/, and EnlaceDeLista is what those companions may
// ask of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/presentation/controllers/lista/chats_de_la_lista.h"
#include "features/workspace/presentation/controllers/lista/filtros_de_chats.h"
#include "features/workspace/presentation/controllers/lista/fondos_de_chats.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Joins the chat list, the filters and the wallpapers to the controller through one link that
// plays host to three companions. _lista() builds the link on first use, and the
// OperacionesDeLista methods reach the companion they need through it. The companions call back
// here to change chats, queue store writes or ask for the time and the image picker. Store writes
// are queued without waiting, so memory changes first. refreshChatFilters is the one path here
// that itself waits for the server, and it checks after each wait that the controller still
// exists.
class WorkspaceController::EnlaceDeLista final : public Enlace,
                                                 public ChatsDeLaLista::Anfitrion,
                                                 public FiltrosDeChats::Anfitrion,
                                                 public FondosDeChats::Anfitrion {
    WorkspaceController& c_;

public:
    explicit EnlaceDeLista(WorkspaceController& c) : c_(c) {}

    // ChatsDeLaLista.
    const JsonList& chats() const override { return c_._chats.chats(); }
    // The chat is stored right after cambio has run on it, so the caller need not save it. With an
    // unknown id nothing runs, nothing is stored and the result is false.
    bool cambiarChat(const QString& chatId, const std::function<void(Json&)>& cambio) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat) return false;
        cambio(*chat);
        c_._persistChat(chatId);
        return true;
    }
    void quitarChat(const QString& chatId) override {
        auto& chats = c_._chats;
        // Repeats until quitar finds no more, so that duplicates with the same id go as well.
        while (chats.quitar(chatId.toStdString())) {}
        // Removing the active chat clears the selection and moves the active id to the first chat
        // left: with A, B and C and A active, B takes over. If the list is empty, or that chat's
        // id is not text, the active id becomes empty.
        if (chatId == c_.activeChatId_) {
            c_.seleccion.limpiar();
            const Json* primero = chats.empty() ? nullptr : campo(chats.chats().front(), "id");
            c_.activeChatId_ =
                primero && primero->is_string() ? QString::fromStdString(primero->get<std::string>()) : QString();
            // Set even when another chat has just taken over as the active one.
            c_.chatCerrado_ = true;
        }
        c_._olvidarEstadoDelChat(chatId);
        // The write is not awaited and may run after this call has ended, so the lambda holds its
        // own copy of the id rather than the caller's reference.
        const QString quitado = chatId;
        c_.escrituras_.guardarSinEsperar([quitado](LocalStore& s) { return s.removeChat(quitado); });
    }

    // FiltrosDeChats.
    int64_t ahoraEnMicrosegundos() const override { return c_.clock_.now() * 1000; }

    // FondosDeChats.
    void guardarFondo(const QString& clave, std::optional<Json> fondo) override {
        // Copied for the same reason as in quitarChat: the queued write must not depend on the
        // caller's string.
        const QString k = clave;
        c_.escrituras_.guardarSinEsperar([k, fondo](LocalStore& s) { return s.setWallpaper(k, fondo); });
    }

    ElegidorDeImagenes* elegidor() const override { return c_.elegidorDeImagenes_.get(); }
    QString baseDelServidor() const override { return ApiConfig::apiBase(); }

    // Built after the controller's reference, which they reach through this link.
    ChatsDeLaLista chatsDeLaLista{c_.contexto(), *this};
    FiltrosDeChats filtrosDeChats{c_.contexto(), *this};
    FondosDeChats fondosDeChats{c_.contexto(), *this};
};

// A const reading may be the first to need the link, so it is built here through a const_cast. The
// cast back is unchecked, so lista_ must hold nothing but an EnlaceDeLista.
WorkspaceController::EnlaceDeLista& WorkspaceController::_lista() const {
    if (!lista_) lista_.reset(new EnlaceDeLista(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeLista&>(*lista_);
}

FiltrosDeChats& WorkspaceController::filtros() const { return _lista().filtrosDeChats; }

const std::map<QString, Json>& WorkspaceController::fondosPorChat() const { return _lista().fondosDeChats.fondos(); }

void WorkspaceController::_tomarFondos(std::map<QString, Json> guardados) {
    _lista().fondosDeChats.tomar(std::move(guardados));
}

// Shares its link with fondosDeChats() and filtros(): whichever is asked first builds all three
// companions.
ChatsDeLaLista& OperacionesDeLista::chatsListados() const { return controlador()._lista().chatsDeLaLista; }

FondosDeChats& OperacionesDeLista::fondosDeChats() const { return controlador()._lista().fondosDeChats; }

WorkspaceController& OperacionesDeLista::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeLista::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// ---- Whole chats ----

QCoro::Task<std::optional<QString>> OperacionesDeLista::fijarChat(QString chatId, bool fijar) {
    return chatsListados().fijarChat(std::move(chatId), fijar);
}

int OperacionesDeLista::cantidadDeFijados() const { return chatsListados().cantidadDeFijados(); }

QCoro::Task<std::optional<QString>> OperacionesDeLista::marcarNoLeido(QString chatId, bool noLeido) {
    return chatsListados().marcarNoLeido(std::move(chatId), noLeido);
}

QCoro::Task<std::optional<QString>> OperacionesDeLista::archivarChat(QString chatId, bool archivar) {
    return chatsListados().archivarChat(std::move(chatId), archivar);
}

JsonList OperacionesDeLista::chatsArchivados() const { return chatsListados().chatsArchivados(); }

int OperacionesDeLista::cantidadDeArchivados() const { return chatsListados().cantidadDeArchivados(); }

QCoro::Task<std::optional<QString>> OperacionesDeLista::deleteChatFromList(QString chatId) {
    return chatsListados().quitarDeLaLista(std::move(chatId));
}

// Also the way a group leaves the list, since EnlaceDeGrupos::quitarGrupo ends here.
void OperacionesDeLista::_removeChatLocally(const QString& chatId) { chatsListados().quitarLocalmente(chatId); }

QCoro::Task<void> OperacionesDeLista::setActiveChatMuted(bool muted) {
    // The id is read when the call is made, so the chat that is active at that moment is the one
    // muted.
    return controlador().muteChat(controlador().activeChatId_, muted);
}

int OperacionesDeLista::chatsSinLeerParaAvisar() const { return chatsListados().chatsSinLeerParaAvisar(); }

// ---- Own filters and the filter bar ----

QCoro::Task<std::optional<QString>> OperacionesDeLista::crearFiltroDeChats(QString nombre, QStringList miembros) {
    return controlador().filtros().crear(std::move(nombre), std::move(miembros));
}

QCoro::Task<std::optional<QString>> OperacionesDeLista::editarFiltroDeChats(QString id, QString nombre,
                                                                            QStringList miembros) {
    return controlador().filtros().editar(std::move(id), std::move(nombre), std::move(miembros));
}

QCoro::Task<std::optional<QString>> OperacionesDeLista::borrarFiltroDeChats(QString id) {
    return controlador().filtros().borrar(std::move(id));
}

QCoro::Task<std::optional<QString>> OperacionesDeLista::guardarBarraDeFiltros(QStringList orden, QStringList borrar) {
    return controlador().filtros().guardarBarra(std::move(orden), std::move(borrar));
}

const JsonList& OperacionesDeLista::chatFilters() const { return controlador().filtros().filtros(); }

QString OperacionesDeLista::nombreDeFiltro(const QString& clave) const {
    // The tolvan:: prefix is needed because this member hides the free function of the same name,
    // and the member does not take two arguments.
    return tolvan::nombreDeFiltro(clave, chatFilters());
}

const QString& OperacionesDeLista::chatFilter() const { return controlador().filtros().activo(); }

void OperacionesDeLista::setChatFilter(const QString& key) {
    // The choice is made before listeners are told, so a listener that reads chatFilter() gets the
    // new key. They are told even if the key was already active.
    controlador().filtros().elegir(key);
    controlador().notifyListeners();
}

const std::optional<QStringList>& OperacionesDeLista::ordenDeLaBarra() const {
    return controlador().filtros().ordenDeLaBarra();
}

QStringList OperacionesDeLista::clavesDeLaBarra() const { return controlador().filtros().clavesDeLaBarra(); }

QCoro::Task<void> OperacionesDeLista::refreshChatFilters() {
    WorkspaceController& c = controlador();
    // Expires with the controller. It is tested before disposed_ after each wait, because reading
    // a member of a destroyed controller would itself be invalid.
    std::weak_ptr<int> vivo = c.vida_;
    auto servidor = c.servidor_;
    JsonList filtros;
    try {
        auto pedido = servidor->fetchChatFilters();
        filtros = co_await pedido;
    } catch (...) {
        // If the filters cannot be fetched, the current filters and their order stay as they are
        // and nobody is notified.
        co_return;
    }
    if (vivo.expired() || c.disposed_) co_return;
    c.filtros().tomarFiltros(std::move(filtros));
    // The order is fetched separately and may fail on its own: the new filters are already in
    // place, the earlier order stays, and the steps after the catch still run.
    try {
        auto pedido = servidor->fetchChatFilterOrder();
        auto orden = co_await pedido;
        if (vivo.expired() || c.disposed_) co_return;
        c.filtros().tomarOrden(std::move(orden));
    } catch (...) {
        // An exception also arrives after a wait, so the controller may be gone by now and has to
        // be checked again before c is used.
        if (vivo.expired() || c.disposed_) co_return;
    }
    // Must follow tomarFiltros, because the active filter may be missing from the list just taken.
    // Notifying last lets listeners see filters, order and choice together.
    c.filtros().volverATodosSiNoEsta();
    c.notifyListeners();
}

// Without the tolvan:: prefix this would call itself without end.
QString OperacionesDeLista::idDeContacto(const Json& contacto) { return tolvan::idDeContacto(contacto); }

// ---- Wallpapers ----

std::optional<Json> OperacionesDeLista::wallpaperFor(const QString& chatId) const {
    return fondosDeChats().fondoPara(chatId);
}

std::optional<Json> OperacionesDeLista::activeWallpaper() const { return wallpaperFor(controlador().activeChatId_); }

QString OperacionesDeLista::chatWallpaperType() const { return fondosDeChats().tipo(); }

QCoro::Task<std::optional<QString>> OperacionesDeLista::pickWallpaperImage(QString chatId, bool paraTodos) {
    return fondosDeChats().elegirImagen(std::move(chatId), paraTodos);
}

QCoro::Task<void> OperacionesDeLista::setChatWallpaper(QString chatId, bool paraTodos, std::optional<Json> fondo) {
    // Nothing is awaited, so the wallpaper is already set when the call returns its finished task.
    fondosDeChats().poner(chatId, paraTodos, std::move(fondo));
    co_return;
}

// ---- Typing labels and selection ----

std::optional<QString> OperacionesDeLista::typingLabelFor(const QString& chatId) const {
    const auto& porChat = controlador().escritura_.porChat();
    const auto it = porChat.find(chatId);
    // No entry means that there is no label to show; otherwise the caller gets a copy that later
    // changes to the map do not touch.
    if (it == porChat.end()) return std::nullopt;
    return it->second;
}

std::optional<QString> OperacionesDeLista::activeTypingLabel() const {
    return typingLabelFor(controlador().activeChatId_);
}

bool OperacionesDeLista::selectionMode() const { return controlador().seleccion.activa(); }

}  // namespace tolvan
