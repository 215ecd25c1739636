// Edits, deletions, reports and forwards of messages: the controller's side of its
// companions EdicionYBorrado and Reenvios, and the operations it forwards to them.

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/presentation/controllers/mensajes/edicion_y_borrado.h"
#include "features/workspace/presentation/controllers/mensajes/reenvios.h"
#include "features/workspace/presentation/controllers/mensajes/resultado_de_borrado.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// The selected messages of the active chat, in the chat's order (not the order of selecting).
JsonList seleccionadosDelChatActivo(const WorkspaceController& c) {
    JsonList elegidos;
    if (!c.seleccion.activa()) return elegidos;
    const auto chatId = textoDe(c.activeChat(), "id");
    const CronologiaDelChat* lista = chatId ? c.mensajesDe(*chatId) : nullptr;
    if (!lista) return elegidos;
    for (const Json& m : *lista) {
        if (!m.is_object()) continue;
        if (c.seleccion.contiene(textoDe(m, "id").value_or(QString()))) elegidos.push_back(m);
    }
    return elegidos;
}

}  // namespace

class WorkspaceController::EnlaceDeMensajes final : public EdicionYBorrado::Anfitrion, public Reenvios::Anfitrion {
public:
    explicit EnlaceDeMensajes(WorkspaceController& c) : c_(c) {}

    EdicionYBorrado edicion{static_cast<EdicionYBorrado::Anfitrion&>(*this)};
    Reenvios reenvios{static_cast<Reenvios::Anfitrion&>(*this)};

    // Shared by both.
    bool cambiaEnElServidor() const override { return c_.conducta_.cambiaEnElServidor; }
    JsonList seleccionadosEnOrden() const override { return seleccionadosDelChatActivo(c_); }
    void limpiarSeleccion() override { c_.seleccion.limpiar(); }
    void notificar() override { c_.notifyListeners(); }

    // EdicionYBorrado.
    std::weak_ptr<int> vida() const override { return c_.vida_; }
    bool descartado() const override { return c_.disposed_; }
    std::shared_ptr<AccesoAlServidor> servidor() const override { return c_.servidor_; }
    int64_t ahora() const override { return c_.clock_.now(); }
    int64_t ventanaDeBorradoMs() const override { return c_.ventanaBorrarParaTodosMs_; }
    std::optional<QString> chatActivoId() const override { return textoDe(c_.activeChat(), "id"); }
    std::optional<Json> mensaje(const QString& chatId, const QString& id) const override {
        return c_._mensajeEnMemoria(chatId, id);
    }
    void reemplazarMensaje(const QString& chatId, const QString& id, const Json& mensaje) override {
        CronologiaDelChat* lista = c_.mensajesDe(chatId);
        const auto posicion = lista ? lista->posicionDe(id.toStdString()) : std::nullopt;
        if (posicion) lista->reemplazarEn(*posicion, mensaje);
    }
    void quitarMensaje(const QString& chatId, const QString& id) override {
        // The cache keeps its copy until the server agrees; a page read from it meanwhile
        // (opening the chat) must not bring the message back.
        c_.quitados_.insert(id);
        CronologiaDelChat* lista = c_.mensajesDe(chatId);
        if (!lista) return;
        const auto posiciones = lista->posicionesDe(id.toStdString());
        for (auto it = posiciones.rbegin(); it != posiciones.rend(); ++it) lista->quitarEn(*it);
    }
    void borrarDelAlmacen(const QString& chatId, const QString& id) override {
        c_._guardarSinEsperar([chatId, id](LocalStore& s) { return s.deleteMessage(chatId, id); });
    }
    void quitarNoEnviado(const QString& id) override { c_.quitarMensajeNoEnviado(id); }
    void sacarDeDestacados(const QString& id) override { c_._sacarDeDestacados(id); }
    void desfijarSiEsElFijado(const QString& chatId, const QString& id) override {
        c_._desfijarSiEsElFijado(chatId, id);
    }
    void deseleccionar(const QString& id) override { c_.seleccion.quitar(id); }
    void volverASeleccionar(const QString& chatId, const std::vector<QString>& ids) override {
        std::vector<QString> elegibles;
        for (const QString& id : ids)
            if (const Json* m = c_._mensajeDelChat(chatId, id); m && mensajeSeleccionable(*m)) elegibles.push_back(id);
        if (!elegibles.empty()) c_.seleccion.agregar(elegibles);
    }
    std::optional<QString> vistaPrevia(const QString& chatId) const override {
        const Json* chat = c_._chatPorId(chatId);
        return chat ? textoDe(*chat, "lastMessage") : std::nullopt;
    }
    bool aplicarEdicionAVistaPrevia(const QString& chatId, const Json& mensaje) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat || !::tolvan::aplicarEdicionAVistaPrevia(*chat, mensaje, c_.mensajesDe(chatId)->ultimo()))
            return false;
        c_._persistChat(chatId);
        return true;
    }
    bool aplicarBorradoAVistaPrevia(const QString& chatId, const Json& mensaje) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat || !::tolvan::aplicarBorradoAVistaPrevia(*chat, mensaje, c_.mensajesDe(chatId)->ultimo()))
            return false;
        c_._persistChat(chatId);
        return true;
    }
    void ponerVistaPrevia(const QString& chatId, const QString& texto) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat) return;
        (*chat)["lastMessage"] = texto.toStdString();
        c_._persistChat(chatId);
    }
    void avisarMensajesDe(const QString& chatId) override { c_._avisarMensajeDe(chatId); }
    void devolver(const QString& chatId, const Json& original, const std::optional<Json>& puesto) override {
        CronologiaDelChat* lista = c_.mensajesDe(chatId);
        const auto id = textoDe(original, "id");
        if (!lista || !id) return;
        const auto posicion = lista->posicionDe(id->toStdString());
        if (puesto) {
            if (posicion && lista->en(*posicion) == *puesto) lista->reemplazarEn(*posicion, original);
        } else if (!posicion) {
            c_.quitados_.erase(*id);
            lista->insertarPorTiempo(original);
        }
    }
    QCoro::Task<void> recargar(QString chatId) override { return c_.loadMessages(std::move(chatId)); }

    // Reenvios.
    QString nuevoIdTemporal() override { return c_._nuevoIdDeAdjunto(); }
    void mandar(const QString& chatId, const QString& tempId, const Json& copia, const QString& vistaPrevia,
                const Json& sobre) override {
        CronologiaDelChat* lista = c_._chatPorId(chatId) ? c_.mensajesDe(chatId) : nullptr;
        if (!lista) {
            c_._mandarEnOrden(chatId, tempId, sobre);
            return;
        }
        lista->agregar(copia);
        c_._marcarActividad(chatId, vistaPrevia);
        // Stored before it leaves, as every send: a restart before the confirmation finds
        // it and shows it as failed.
        c_._mandarTrasGuardar(chatId, tempId, c_._copiaNoEnviada(copia), sobre);
    }

private:
    WorkspaceController& c_;
};

WorkspaceController::EnlaceDeMensajes& WorkspaceController::_mensajes() {
    if (!enlaceDeMensajes_) enlaceDeMensajes_ = std::make_shared<EnlaceDeMensajes>(*this);
    return *enlaceDeMensajes_;
}

// ---- Rights ----

bool WorkspaceController::puedoBorrarParaTodos(const Json& message) const {
    return EdicionYBorrado::puedoBorrarParaTodos(message, clock_.now(), ventanaBorrarParaTodosMs_);
}

bool WorkspaceController::puedoEditar(const Json& message) const {
    return EdicionYBorrado::puedoEditar(message, clock_.now(), ventanaBorrarParaTodosMs_, ventanaDeEdicionMs_);
}

bool WorkspaceController::puedoBorrarSeleccionParaTodos() const {
    return EdicionYBorrado::puedoBorrarSeleccionParaTodos(seleccionadosDelChatActivo(*this), clock_.now(),
                                                          ventanaBorrarParaTodosMs_);
}

QString WorkspaceController::motivoDeBorradoFallido(std::exception_ptr error) {
    return EdicionYBorrado::motivoDeBorradoFallido(std::move(error));
}

// ---- Edit, delete, report ----

QCoro::Task<std::optional<QString>> WorkspaceController::editMessage(QString messageId, QString text) {
    return _mensajes().edicion.editMessage(std::move(messageId), std::move(text));
}

QCoro::Task<std::optional<QString>> WorkspaceController::deleteMessage(QString messageId, bool paraTodos) {
    return _mensajes().edicion.deleteMessage(std::move(messageId), paraTodos);
}

QCoro::Task<ResultadoDeBorrado> WorkspaceController::eliminarVarios(bool paraTodos) {
    return _mensajes().edicion.eliminarVarios(paraTodos);
}

QCoro::Task<std::optional<QString>> WorkspaceController::denunciarMensaje(QString messageId, QString reason,
                                                                          QString details) {
    return _mensajes().edicion.denunciarMensaje(std::move(messageId), std::move(reason), std::move(details));
}

// ---- Forwarding ----

Json WorkspaceController::forwardContent(const Json& message) { return Reenvios::forwardContent(message); }

int WorkspaceController::forwardMessageTo(const QString& chatId, const Json& message) {
    return _mensajes().reenvios.forwardMessageTo(chatId, message);
}

int WorkspaceController::forwardSelectedToMany(const QStringList& chatIds) {
    return _mensajes().reenvios.forwardSelectedToMany(chatIds);
}

}  // namespace tolvan
