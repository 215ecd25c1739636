// Access links and the lookups of sheets and views: the links forward to
// lista/enlaces_de_acceso.h, and EnlaceDeAccesos is what it may ask of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "features/workspace/presentation/controllers/lista/enlaces_de_acceso.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Gives the access-link companion the little it needs from the controller: the open chat's id, a
// place to leave an error text and a way to reload the links. As a nested class it can reach
// private members such as activeChatId_, while the companion sees only the Anfitrion interface.
class WorkspaceController::EnlaceDeAccesos final : public Enlace, public EnlacesDeAcceso::Anfitrion {
    // Declared before `enlaces` because members are built in order and that initialiser reads it.
    WorkspaceController& c_;

public:
    explicit EnlaceDeAccesos(WorkspaceController& c) : c_(c) {}

    QString idDelChatActivo() const override { return c_.activeChatId_; }
    // Only stores the text; listeners are not notified from here.
    void ponerUltimoError(const QString& texto) override { c_.ultimoError_ = texto; }
    // Hands back the controller's own task, so the companion can await the reload and go on with
    // fresh links.
    QCoro::Task<void> recargarEnlaces() override { return c_.loadChatLinks(); }

    EnlacesDeAcceso enlaces{c_.contexto(), *this};
};

WorkspaceController::EnlaceDeAccesos& WorkspaceController::_accesos() const {
    // The link is made when an access-link operation is first used, so a session that never
    // touches links does not pay for it.
    if (!accesos_) accesos_.reset(new EnlaceDeAccesos(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeAccesos&>(*accesos_);
}

EnlacesDeAcceso& OperacionesDeEnlaces::enlacesDeAcceso() const { return controlador()._accesos().enlaces; }

WorkspaceController& OperacionesDeEnlaces::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeEnlaces::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// ---- Access links ----

QCoro::Task<std::optional<Json>> OperacionesDeEnlaces::createSoloAccessLink(QString label, QString chatName) {
    return enlacesDeAcceso().crearPersonal(std::move(label), std::move(chatName));
}

QCoro::Task<std::optional<Json>> OperacionesDeEnlaces::cargarMisEnlaces() { return enlacesDeAcceso().misEnlaces(); }

QCoro::Task<std::optional<Json>> OperacionesDeEnlaces::createChatAccessLink(QString label) {
    return enlacesDeAcceso().crearDelChat(std::move(label));
}

QCoro::Task<bool> OperacionesDeEnlaces::revokeChatLink(QString linkId) {
    return enlacesDeAcceso().revocarDelChat(std::move(linkId));
}

QCoro::Task<std::optional<QString>> OperacionesDeEnlaces::revocarEnlace(QString linkId) {
    return enlacesDeAcceso().revocar(std::move(linkId));
}

QCoro::Task<std::optional<QString>> OperacionesDeEnlaces::reasignarEnlace(QString linkId, QString chatId) {
    return enlacesDeAcceso().reasignar(std::move(linkId), std::move(chatId));
}

QCoro::Task<std::optional<QString>> OperacionesDeEnlaces::rotarEnlace(QString linkId) {
    return enlacesDeAcceso().rotar(std::move(linkId));
}

QCoro::Task<std::optional<QString>> OperacionesDeEnlaces::cancelarAcceso(QString claimId) {
    return enlacesDeAcceso().cancelarAcceso(std::move(claimId));
}

QCoro::Task<JsonList> OperacionesDeEnlaces::fetchAvailableAgents() { return enlacesDeAcceso().agentes(); }

// ---- Lookups ----

QCoro::Task<Json> OperacionesDeEnlaces::acusesDeMensaje(QString chatId, QString messageId) {
    auto servidor = controlador().contexto().servidorParaCambios();
    // This is a coroutine, so the exception is stored in the task and reaches the caller on
    // co_await, not at the call itself.
    if (!servidor)
        throw ApiException(std::nullopt, QStringLiteral("La info del mensaje necesita conexión con el server"));
    // The ids are passed without moving them: they are by-value parameters kept in the coroutine
    // frame, so they stay valid until the request has finished.
    auto pedido = servidor->fetchMessageReceipts(chatId, messageId);
    Json acuses = co_await pedido;
    co_return acuses;
}

// Walks my stickers and keeps the favourites, so the result follows the order of misStickers() and
// leaves out a favourite that is no longer among them. Stickers a, b, c with favourites c, a, x
// give a, c.
QStringList OperacionesDeEnlaces::stickersFavoritos() const {
    const auto& favoritos = controlador().coleccionDeStickers().favoritos();
    QStringList r;
    for (const auto& url : controlador().misStickers())
        if (favoritos.count(url)) r << url;
    return r;
}

QCoro::Task<void> OperacionesDeEnlaces::removeSticker(QString mediaUrl) {
    auto& c = controlador();
    auto servidor = c.contexto().servidorParaCambios();
    // Without a server nothing is removed, and the caller gets no sign of it.
    if (!servidor) co_return;
    // Taken before the first suspension, while the controller certainly exists; afterwards it
    // tells whether `c` may still be used.
    const std::weak_ptr<int> vida = c.vida_;
    try {
        auto pedido = servidor->removeSticker(mediaUrl);
        co_await pedido;
    } catch (...) {
        // A failure ends here: it is logged, not rethrown, and the reload is skipped. This branch
        // does not touch `c`, so it needs no check that the controller is alive.
        logLine("stickers", QStringLiteral("no pude quitarlo: ") + textoDeError(std::current_exception()));
        co_return;
    }
    // The order matters: once the token has expired `c` dangles, so disposed_ may be read only
    // after that test has passed.
    if (vida.expired() || c.disposed_) co_return;
    auto recarga = c.loadStickers(true);
    co_await recarga;
}

bool OperacionesDeEnlaces::esStickerAnimado(const QString& mediaUrl) const {
    // Either sign is enough: the url is in the known animated set, or it ends in .gif in upper or
    // lower case. A url ending in ".GIF" counts, while ".gif?v=2" counts only if it is in the set.
    return controlador()._stickersAnimados().count(mediaUrl) > 0 || mediaUrl.toLower().endsWith(QLatin1String(".gif"));
}

// Leaves out stars whose chat is not in the list, keeping the order of the rest. The full list is
// not changed, so such a star shows again if its chat comes back.
std::vector<MensajeDestacado> OperacionesDeEnlaces::destacados() const {
    std::vector<MensajeDestacado> r;
    for (const auto& d : controlador().listaDeDestacados())
        if (controlador()._chatPorId(d.chatId)) r.push_back(d);
    return r;
}

QString OperacionesDeEnlaces::nombreDeChatDestacado(const MensajeDestacado& entrada) const {
    if (const Json* chat = controlador()._chatPorId(entrada.chatId)) {
        // The chat's current name wins over the one stored with the star, so a renamed chat shows
        // its new name. A missing or blank name falls through to the stored one.
        const QString nombre = textoDe(*chat, "name").value_or(QString()).trimmed();
        if (!nombre.isEmpty()) return nombre;
    }
    return entrada.chatName;
}

}  // namespace tolvan
