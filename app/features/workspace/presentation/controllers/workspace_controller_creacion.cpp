// The workspace controller's task creation: in groups, direct chats and the own chat, from a message and as a ticket: the link to the companions that do the work, and the
// operations forwarded to them.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "features/workspace/presentation/controllers/tareas/creacion_de_tareas.h"

#include "core/net/websocket_client.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace tolvan {

// The controller's side of the companions' interfaces.
class WorkspaceController::EnlaceDeCreacion final : public Enlace, public CreacionDeTareas::Anfitrion {
public:
    // The companion is declared before the reference: it takes the context from `c`.
    explicit EnlaceDeCreacion(WorkspaceController& c) : creacion(c.contexto(), *this), c_(c) {}

    // Gives a pointer into the list, not a copy, so it must not be kept once chats are added or
    // sorted. as_const selects the const lookup, since c_ is a non-const reference even inside a
    // const method.
    const Json* chat(const QString& chatId) const override { return std::as_const(c_)._chatPorId(chatId); }
    std::optional<QString> idDelChatPropio() const override {
        // The first match wins. A missing isSelf reads as null, which is not equal to true, and
        // neither is the number 1 or the text "true". A chat marked as own but without a string id
        // is passed over.
        for (const Json& chat : c_._chats.chats())
            if (chat.value("isSelf", Json()) == true && chat.value("id", Json()).is_string())
                return QString::fromStdString(chat["id"].get<std::string>());
        return std::nullopt;
    }
    const Json& chatActivo() const override { return c_.activeChat(); }
    void ponerTareas(const QString& chatId, Json tareas) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat) return;
        (*chat)["milestones"] = std::move(tareas);
        c_._persistChat(chatId);
    }
    void marcarMensajeComoTarea(const QString& chatId, const QString& messageId) override {
        // A false result means no message was changed, so nothing is saved and nobody is notified.
        const bool cambiado = c_.cambiarMensaje(chatId, messageId, [](Json& m) { m["isMilestone"] = true; });
        if (!cambiado) return;
        // The message is looked up again after the change, so the copy handed to storage already
        // carries isMilestone. The notification follows even if this lookup finds nothing.
        if (const Json* m = c_._mensajeDelChat(chatId, messageId)) c_.escrituras_.guardarMensaje(chatId, *m);
        c_._avisarMensajeDe(chatId);
    }
    // The chat goes through sinClavesLocalesDeChat() before it enters the list. It is added
    // without a search for the same id, so the caller must know that it is new.
    void agregarChat(Json chat) override {
        sinClavesLocalesDeChat(chat);
        // Read before the move below empties the chat. A missing or non-string id throws here,
        // while the list is still untouched.
        const QString id = QString::fromStdString(chat.at("id").get<std::string>());
        c_._chats.agregar(std::move(chat));
        c_._sortChats();
        c_._persistChat(id);
    }
    // False means there is no timeline to add to, and the message is dropped. True means that it
    // was added in memory and announced; unlike marcarMensajeComoTarea(), this does not go through
    // escrituras_.
    bool agregarMensaje(const QString& chatId, const Json& message) override {
        CronologiaDelChat* mensajes = c_._mensajesParaCambiar(chatId);
        if (!mensajes) return false;
        mensajes->agregar(message);
        c_._avisarMensajeDe(chatId);
        return true;
    }
    void irAlFinal() override { Q_EMIT c_.alBajarAlFinal(); }
    void enviarTextoAlSocket(const QString& text) override {
        // A socket object can exist while the connection is down, so both are checked. The text is
        // then dropped, not queued for later.
        if (!c_.socket_ || !c_.conectado_) return;
        try {
            c_.socket_->send(text);
        } catch (...) {
            // A local demo server that went away: the task stays created.
        }
    }
    QString miNombre() const override { return c_.profileName(); }
    QString yoEnHistorial() const override { return c_._yoEnHistorial(); }
    bool columnasPorEstado() const override { return c_.columnasPorEstadoActivas_; }

    // Built after the controller's reference, which it reaches through this link.
    CreacionDeTareas creacion;

private:
    WorkspaceController& c_;
};

// Created once and then kept, which matters beyond cost: the set that creacionesEnCurso() returns
// lives in this companion, so replacing the link would forget the creations in progress.
WorkspaceController::EnlaceDeCreacion& WorkspaceController::_creacion() const {
    if (!creacion_) creacion_.reset(new EnlaceDeCreacion(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeCreacion&>(*creacion_);
}

// EnlaceDeColumnas calls this too, so both companions get the own chat from chatPropio(). The
// local holds the task until the await has finished.
QCoro::Task<QString> WorkspaceController::_chatPropioParaTareas() {
    auto propio = _creacion().creacion.chatPropio();
    co_return co_await propio;
}

WorkspaceController& OperacionesDeCreacionDeTareas::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeCreacionDeTareas::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

CreacionDeTareas& OperacionesDeCreacionDeTareas::creacion() const { return controlador()._creacion().creacion; }

namespace {

// Packs the loose arguments into one request for the three create operations. Several neighbours
// share a type, such as title and dueDate or assignees and subtasks, so the compiler will not
// notice a swapped order. A new field of PedidoDeTarea keeps its default until it is set here.
PedidoDeTarea pedidoDe(QString chatId, QString title, QString dueDate, QStringList assignees,
                       std::optional<QString> description, bool copiarFoto, QStringList subtasks,
                       EleccionDeTicket ticket) {
    PedidoDeTarea p;
    p.chatId = std::move(chatId);
    p.title = std::move(title);
    p.dueDate = std::move(dueDate);
    p.assignees = std::move(assignees);
    p.descripcion = std::move(description);
    p.copiarFoto = copiarFoto;
    p.subtareas = std::move(subtasks);
    p.ticket = ticket;
    return p;
}

}  // namespace

QCoro::Task<std::optional<Json>> OperacionesDeCreacionDeTareas::createMilestoneInGroup(
    QString chatId, QString title, QString dueDate, QStringList assignees, std::optional<QString> description,
    bool copiarFoto, QStringList subtasks, EleccionDeTicket ticket, DestinoDeTarea destino) {
    // The destination travels beside the request, not inside it: pedidoDe() covers only what the
    // create operations have in common.
    return creacion().crearEnChat(
        pedidoDe(std::move(chatId), std::move(title), std::move(dueDate), std::move(assignees), std::move(description),
                 copiarFoto, std::move(subtasks), ticket),
        std::move(destino));
}

QCoro::Task<std::optional<Json>> OperacionesDeCreacionDeTareas::createMilestoneFromMessage(
    Json message, QString chatId, QString title, QString dueDate, QStringList assignees,
    std::optional<QString> description, bool copiarFoto, EleccionDeTicket ticket, QStringList subtareas) {
    // Each parameter is moved exactly once, so the unspecified order in which arguments are
    // evaluated does not matter. In this signature the ticket comes before the subtasks, while
    // pedidoDe() takes them the other way round.
    return creacion().crearDesdeMensaje(
        std::move(message), pedidoDe(std::move(chatId), std::move(title), std::move(dueDate), std::move(assignees),
                                     std::move(description), copiarFoto, std::move(subtareas), ticket));
}

QCoro::Task<std::optional<Json>> OperacionesDeCreacionDeTareas::crearTareaPersonal(
    QString title, std::optional<QString> description, QString dueDate, QStringList subtasks, EleccionDeTicket ticket,
    std::optional<TaskWorkflow> workflow) {
    // A personal task is requested with an empty chat id, no assignees and no photo copy. The
    // workflow goes as a separate argument, since pedidoDe() has no place for it.
    return creacion().crearPersonal(pedidoDe(QString(), std::move(title), std::move(dueDate), {},
                                             std::move(description), false, std::move(subtasks), ticket),
                                    workflow);
}

Json OperacionesDeCreacionDeTareas::loQueElMensajeLlevaAlTicket(const Json& message, const QString& title,
                                                                const std::optional<QString>& descripcion,
                                                                bool copiarFoto) {
    // The tolvan:: prefix is needed: without it the name would resolve to this member, which would
    // call itself without end. The two checks below are qualified for the same reason.
    return tolvan::loQueElMensajeLlevaAlTicket(message, title, descripcion, copiarFoto);
}

bool OperacionesDeCreacionDeTareas::llevaTickets(const Json& chat) { return tolvan::llevaTickets(chat); }

bool OperacionesDeCreacionDeTareas::esPrivadoConTickets(const Json& chat) { return tolvan::esPrivadoConTickets(chat); }

std::optional<Json> OperacionesDeCreacionDeTareas::milestoneDeMensaje(const std::optional<QString>& messageId) const {
    return creacion().tareaDeMensaje(messageId);
}

bool OperacionesDeCreacionDeTareas::mensajeYaEsHito(const Json& message) const {
    return creacion().mensajeYaEsTarea(message);
}

// The set is returned by value, so a view that checks many messages should ask once and look the
// ids up in it.
std::set<QString> OperacionesDeCreacionDeTareas::messageIdsConHito() const {
    return creacion().mensajesConTarea(false);
}

// Shares its query with messageIdsConHito(); only the flag tells the two apart, so they must keep
// opposite values.
std::set<QString> OperacionesDeCreacionDeTareas::messageIdsConHitoCerrado() const {
    return creacion().mensajesConTarea(true);
}

// Refers to the companion's own set, which can change as creations start and finish. Copy it if a
// fixed snapshot is needed.
const std::set<QString>& OperacionesDeCreacionDeTareas::creacionesEnCurso() const { return creacion().enCurso(); }

}  // namespace tolvan
