// Edits, deletions, reports and forwards of messages: the controller's side of its
// companions EdicionYBorrado and Reenvios, and the operations it forwards to them.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/data/local/local_store.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/presentation/controllers/mensajes/edicion_y_borrado.h"
#include "features/workspace/presentation/controllers/mensajes/reenvios.h"
#include "features/workspace/presentation/controllers/mensajes/resultado_de_borrado.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Joins message edits, deletions, reports and forwards to the controller. EdicionYBorrado and
// Reenvios carry out the operations and call back through the host interfaces implemented here,
// which reach the controller's message lists, selection, chat previews, store and send queue.
// Calls come in through OperacionesDeEdicion, which gets the link from _mensajes(), built on first
// use, and passes its arguments on. The checks of rights need no link: they hand the clock and the
// time windows straight to static functions.
class WorkspaceController::EnlaceDeMensajes final : public Enlace,
                                                    public EdicionYBorrado::Anfitrion,
                                                    public Reenvios::Anfitrion {
public:
    // The companions are declared before the reference: they take the context from `c`.
    explicit EnlaceDeMensajes(WorkspaceController& c)
        : edicion(c.contexto(), static_cast<EdicionYBorrado::Anfitrion&>(*this)),
          reenvios(c.contexto(), static_cast<Reenvios::Anfitrion&>(*this)),
          c_(c) {}

    // Both companions are built while c_ is still unset. Their constructors may keep the host
    // reference but must not call it, since every callback goes through c_.
    EdicionYBorrado edicion;
    Reenvios reenvios;

    // Shared by both.
    JsonList seleccionadosEnOrden() const override { return c_.seleccionadosEnOrden(); }
    void limpiarSeleccion() override { c_.seleccion.limpiar(); }

    // EdicionYBorrado.
    int64_t ventanaDeBorradoMs() const override { return c_.ventanaBorrarParaTodosMs_; }
    std::optional<Json> mensaje(const QString& chatId, const QString& id) const override {
        return c_._mensajeEnMemoria(chatId, id);
    }
    void reemplazarMensaje(const QString& chatId, const QString& id, const Json& mensaje) override {
        CronologiaDelChat* lista = c_._mensajesParaCambiar(chatId);
        // An unknown chat or id leaves everything as it was. Storing the new version and notifying
        // listeners are separate callbacks, which the companion has to call itself.
        const auto posicion = lista ? lista->posicionDe(id.toStdString()) : std::nullopt;
        if (posicion) lista->reemplazarEn(*posicion, mensaje);
    }
    void quitarMensaje(const QString& chatId, const QString& id) override {
        // The cache keeps its copy until the server agrees; a page read from it meanwhile
        // (opening the chat) must not bring the message back.
        c_.quitados_.insert(id);
        CronologiaDelChat* lista = c_._mensajesParaCambiar(chatId);
        if (!lista) return;
        // The same id can sit at several positions. They are removed from the back so that the
        // remaining ones stay right: with positions 2 and 5, removing 2 first would shift the
        // other to 4. This relies on posicionesDe giving them in ascending order.
        const auto posiciones = lista->posicionesDe(id.toStdString());
        for (auto it = posiciones.rbegin(); it != posiciones.rend(); ++it) lista->quitarEn(*it);
    }
    void borrarDelAlmacen(const QString& chatId, const QString& id) override {
        // The lambda owns copies of both ids, because the write is not waited for and may run
        // after the caller's strings are gone.
        c_.escrituras_.guardarSinEsperar([chatId, id](LocalStore& s) { return s.deleteMessage(chatId, id); });
    }
    void guardarEnElAlmacen(const QString& chatId, const Json& mensaje) override {
        c_.escrituras_.guardarSinEsperar([chatId, copia = mensaje](LocalStore& s) { return s.upsertMessage(chatId, copia); });
    }
    void quitarNoEnviado(const QString& id) override { c_.quitarMensajeNoEnviado(id); }
    void sacarDeDestacados(const QString& id) override { c_._sacarDeDestacados(id); }
    void desfijarSiEsElFijado(const QString& chatId, const QString& id) override {
        c_._desfijarSiEsElFijado(chatId, id);
    }
    void deseleccionar(const QString& id) override { c_.seleccion.quitar(id); }
    void volverASeleccionar(const QString& chatId, const std::vector<QString>& ids) override {
        // Messages may have gone or changed since they were selected, so each id is looked up
        // again and kept if its message exists and can be selected. When none is left, the
        // selection is not touched.
        std::vector<QString> elegibles;
        for (const QString& id : ids)
            if (const Json* m = c_._mensajeDelChat(chatId, id); m && mensajeSeleccionable(*m)) elegibles.push_back(id);
        if (!elegibles.empty()) c_.seleccion.agregar(elegibles);
    }
    std::optional<QString> vistaPrevia(const QString& chatId) const override {
        const Json* chat = c_._chatPorId(chatId);
        // Nothing comes back both for an unknown chat and for a chat without a text preview.
        return chat ? textoDe(*chat, "lastMessage") : std::nullopt;
    }
    bool aplicarEdicionAVistaPrevia(const QString& chatId, const Json& mensaje) override {
        Json* chat = c_._chatPorId(chatId);
        // The leading :: is needed because this member hides the free function of the same name.
        // That function gets the last message of the list as it stands at this moment, so changing
        // the list before or after this call can alter the outcome. The chat is saved when the
        // preview changed, and not otherwise.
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
    // Sets the given text without looking at the last message, unlike the two methods above, and
    // saves the chat even when the text is the same.
    void ponerVistaPrevia(const QString& chatId, const QString& texto) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat) return;
        (*chat)["lastMessage"] = texto.toStdString();
        c_._persistChat(chatId);
    }
    void avisarMensajesDe(const QString& chatId) override { c_._avisarMensajeDe(chatId); }
    // Takes back a change already made on screen. A value in puesto means the message had been
    // replaced by it; no value means the message had been removed.
    void devolver(const QString& chatId, const Json& original, const std::optional<Json>& puesto) override {
        CronologiaDelChat* lista = c_._mensajesParaCambiar(chatId);
        const auto id = textoDe(original, "id");
        if (!lista || !id) return;
        const auto posicion = lista->posicionDe(id->toStdString());
        if (puesto) {
            // Restores the original if the list still holds exactly what was put there. If A was
            // replaced by B and C has arrived since, C differs from B and stays.
            if (posicion && lista->en(*posicion) == *puesto) lista->reemplazarEn(*posicion, original);
        } else if (!posicion) {
            // The removal mark has to go too, or a page read from the cache would go on leaving
            // this message out. If the id is already back in the list, nothing is inserted and no
            // duplicate appears.
            c_.quitados_.erase(*id);
            lista->insertarPorTiempo(original);
        }
    }
    QCoro::Task<void> recargar(QString chatId) override { return c_.loadMessages(std::move(chatId)); }

    // Reenvios.
    QString nuevoIdTemporal() override { return c_.envio_->ids.paraAdjunto(); }
    void mandar(const QString& chatId, const QString& tempId, const Json& copia, const QString& vistaPrevia,
                const Json& sobre) override {
        // The chat is looked up first, so no message list is requested for a chat the controller
        // does not have.
        CronologiaDelChat* lista = c_._chatPorId(chatId) ? c_._mensajesParaCambiar(chatId) : nullptr;
        if (!lista) {
            // A forward to such a chat goes straight to the queue, with no copy on screen or in
            // the store.
            c_.envio_->cola.mandarEnOrden(chatId, tempId, sobre);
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

WorkspaceController::EnlaceDeMensajes& WorkspaceController::_mensajes() const {
    // Built on first use, even from const callers such as the edit operations. The const_cast
    // gives the link a controller it can change, so a WorkspaceController object must not itself
    // be declared const.
    if (!mensajes_) mensajes_.reset(new EnlaceDeMensajes(const_cast<WorkspaceController&>(*this)));
    // mensajes_ is held as the base type Enlace. The unchecked cast holds as long as nothing but
    // an EnlaceDeMensajes is ever put in it.
    return static_cast<EnlaceDeMensajes&>(*mensajes_);
}

// ---- Rights ----

bool OperacionesDeEdicion::puedoBorrarParaTodos(const Json& message) const {
    // The answer depends on the clock at the time of the call, so it can change while the message
    // stays the same.
    return EdicionYBorrado::puedoBorrarParaTodos(message, controlador().clock_.now(),
                                                 controlador().ventanaBorrarParaTodosMs_);
}

bool OperacionesDeEdicion::puedoEditar(const Json& message) const {
    // Needs the deletion window as well as the editing one, so a change to either can affect who
    // may edit.
    return EdicionYBorrado::puedoEditar(message, controlador().clock_.now(), controlador().ventanaBorrarParaTodosMs_,
                                        controlador().ventanaDeEdicionMs_);
}

bool OperacionesDeEdicion::puedoBorrarSeleccionParaTodos() const {
    return EdicionYBorrado::puedoBorrarSeleccionParaTodos(
        controlador().seleccionadosEnOrden(), controlador().clock_.now(), controlador().ventanaBorrarParaTodosMs_);
}

QString OperacionesDeEdicion::motivoDeBorradoFallido(std::exception_ptr error) {
    return EdicionYBorrado::motivoDeBorradoFallido(std::move(error));
}

// ---- Edit, delete, report ----

QCoro::Task<std::optional<QString>> OperacionesDeEdicion::editMessage(QString messageId, QString text) {
    // Not a coroutine itself: it hands back the companion's task. The arguments are moved into it,
    // so nothing refers to this call's parameters afterwards.
    return edicionYBorrado().editMessage(std::move(messageId), std::move(text));
}

QCoro::Task<std::optional<QString>> OperacionesDeEdicion::deleteMessage(QString messageId, bool paraTodos) {
    return edicionYBorrado().deleteMessage(std::move(messageId), paraTodos);
}

QCoro::Task<ResultadoDeBorrado> OperacionesDeEdicion::eliminarVarios(bool paraTodos) {
    return edicionYBorrado().eliminarVarios(paraTodos);
}

QCoro::Task<std::optional<QString>> OperacionesDeEdicion::denunciarMensaje(QString messageId, QString reason,
                                                                           QString details) {
    return edicionYBorrado().denunciarMensaje(std::move(messageId), std::move(reason), std::move(details));
}

// ---- Forwarding ----

Json OperacionesDeEdicion::forwardContent(const Json& message) { return Reenvios::forwardContent(message); }

int OperacionesDeEdicion::forwardMessageTo(const QString& chatId, const Json& message) {
    return reenviosDeMensajes().forwardMessageTo(chatId, message);
}

int OperacionesDeEdicion::forwardSelectedToMany(const QStringList& chatIds) {
    return reenviosDeMensajes().forwardSelectedToMany(chatIds);
}

EdicionYBorrado& OperacionesDeEdicion::edicionYBorrado() const { return controlador()._mensajes().edicion; }

Reenvios& OperacionesDeEdicion::reenviosDeMensajes() const { return controlador()._mensajes().reenvios; }

// An unchecked downcast: this class must exist solely as a base of WorkspaceController, since on
// any other object the result would be invalid.
WorkspaceController& OperacionesDeEdicion::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeEdicion::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

}  // namespace tolvan
