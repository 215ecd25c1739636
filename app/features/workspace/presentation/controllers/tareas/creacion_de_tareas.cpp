/*
 * Creates tasks and puts them into a chat's "milestones" list. The creation paths share one shape:
 * check the chat and the title, take a key in enCurso_, then either build the task locally or wait
 * for the server's copy and insert that. With a server, placement on the board and missing
 * subtasks are follow-up requests whose failures are logged, because by then the task already
 * exists. After a wait the code checks that the controller is still alive before it touches the
 * chats again, and it looks the chat up anew.
 */
#include "features/workspace/presentation/controllers/tareas/creacion_de_tareas.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/texto_de_error.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <stdexcept>

namespace tolvan {

// Takes a key of the running creations and gives it back when the creation ends, unless
// the controller went away meanwhile.
class CreacionDeTareas::Turno {
public:
    // Built just after the key went into enCurso_, so a creation turned away as a duplicate has no
    // Turno and cannot free the key of the one still running.
    Turno(CreacionDeTareas& c, QString clave) : c_(c), clave_(std::move(clave)), vida_(c.contexto_.vida()) {}
    ~Turno() {
        // c_ may dangle when a suspended creation ends after its controller, so the weak token is
        // asked before the reference is used.
        if (!vida_.expired()) c_.enCurso_.erase(clave_);
    }
    // A copy would erase the key when the first of the two died, letting a second creation in
    // while this one still runs.
    Turno(const Turno&) = delete;
    Turno& operator=(const Turno&) = delete;

private:
    CreacionDeTareas& c_;
    QString clave_;
    std::weak_ptr<int> vida_;
};

namespace {

// Gives a reference into the chat map, or to a shared empty array when the chat is null or its
// list is missing or no array. Callers that change the list copy it first and store it through
// ponerTareas.
const Json& tareasDe(const Json* chat) {
    // Static because the function returns a reference, which has to outlive the call.
    static const Json vacia = Json::array();
    const Json* tareas = chat ? campo(*chat, "milestones") : nullptr;
    return tareas && tareas->is_array() ? *tareas : vacia;
}

// Keys already in `destino` are overwritten, so the order of calls decides which source wins.
void agregarCampos(Json& destino, const Json& campos) {
    for (auto it = campos.begin(); it != campos.end(); ++it) destino[it.key()] = it.value();
}

}  // namespace

// ---- Creation in a chat ----

QCoro::Task<std::optional<Json>> CreacionDeTareas::crearEnChat(PedidoDeTarea pedido, DestinoDeTarea destino) {
    const Json* chat = a_.chat(pedido.chatId);
    if (!chat || !llevaTickets(*chat)) throw std::logic_error("El grupo ya no está disponible");
    // Copied out first, because the request is moved away in the call that also needs the id.
    const QString chatId = pedido.chatId;
    auto creacion = crearEn(chatId, std::move(pedido), std::move(destino), true);
    co_return co_await creacion;
}

// The common creation behind crearEnChat and crearPersonal. A refused createMilestone leaves as an
// exception, with nothing inserted and the key freed by Turno. `avisarEnElChat` matters just
// without a server: it chooses between a system message in the chat and a bare notification.
QCoro::Task<std::optional<Json>> CreacionDeTareas::crearEn(QString chatId, PedidoDeTarea pedido, DestinoDeTarea destino,
                                                           bool avisarEnElChat) {
    const QString titulo = pedido.title.trimmed();
    if (titulo.isEmpty()) co_return std::nullopt;
    const QString clave = claveDeCreacion(chatId, destino.origenMessageId, titulo);
    // insert reports false when the key is already held. The check and the taking are one step
    // with no wait between them, so a second submit with the same chat, source message and title
    // finds the key and gives up.
    if (!enCurso_.insert(clave).second) co_return std::nullopt;
    Turno turno(*this, clave);
    // Written back so that the request carries the chat and the trimmed title that the key was
    // made from.
    pedido.chatId = chatId;
    pedido.title = titulo;

    const std::shared_ptr<AccesoAlServidor> servidor = contexto_.servidorParaCambios();
    if (!servidor) {
        Json tarea = tareaDemo(chatId, pedido, destino);
        insertar(chatId, tarea);
        if (avisarEnElChat)
            avisoLocal(chatId, titulo);
        else
            contexto_.notificar();
        co_return tarea;
    }

    // Tells the server which message of another chat the task copies; none when the destination
    // names no source.
    pedido.copyFromMessageId = destino.origenMessageId;
    const std::weak_ptr<int> vida = contexto_.vida();
    auto creacion = servidor->createMilestone(nuevaTareaParaElServidor(pedido));
    Json tarea = co_await creacion;
    if (!vivo(vida)) co_return std::nullopt;
    // Placement is a second request, made once the creation has answered with an id. The task goes
    // in by copy, so the created one is still here if placement gives nothing.
    auto colocacion = colocar(servidor, tarea, destino);
    std::optional<Json> colocada = co_await colocacion;
    if (!vivo(vida)) co_return std::nullopt;
    if (colocada) tarea = std::move(*colocada);
    // With a placement answer the insertion replaces a copy that a live update may have brought
    // meanwhile, since that copy can predate the move. Without one, a copy already in the list is
    // left alone.
    insertar(chatId, tarea, colocada.has_value());
    contexto_.notificar();
    auto subtareas = asegurarSubtareas(servidor, chatId, std::move(tarea), pedido.subtareas);
    co_return co_await subtareas;
}

// Picks one request: the move to a state column when the board works by states and a label was
// given, otherwise a field change built from label and state. With neither a label nor a state to
// set there is nothing to send.
QCoro::Task<std::optional<Json>> CreacionDeTareas::colocar(std::shared_ptr<AccesoAlServidor> servidor, Json tarea,
                                                           DestinoDeTarea destino) {
    const Json campos = camposDeColocacion(destino.labelId, destino.workflow);
    const std::optional<QString> id = soloTexto(campo(tarea, "id"));
    // Without an id there is no task to address in either request.
    if (!id) co_return std::nullopt;
    try {
        if (a_.columnasPorEstado() && destino.labelId) {
            auto mover = servidor->moverTareaAColumnaDeEstado(*id, *destino.labelId, std::nullopt);
            Json movida = co_await mover;
            co_return movida;
        }
        if (!campos.empty()) {
            auto cambio = servidor->cambiarCamposDeTarea(*id, campos);
            Json cambiada = co_await cambio;
            co_return cambiada;
        }
    } catch (...) {
        // Swallowed on purpose: the task is already stored on the server, and an exception here
        // would make the caller treat the whole creation as failed.
        logLine("tablero",
                QStringLiteral("la tarea se creó pero quedó en Pendiente: ") + textoDeError(std::current_exception()));
    }
    co_return std::nullopt;
}

// Compares counts, not titles: three wanted subtasks and a checklist of three end here with no
// request.
QCoro::Task<Json> CreacionDeTareas::asegurarSubtareas(std::shared_ptr<AccesoAlServidor> servidor, QString chatId,
                                                      Json tarea, QStringList subtareas) {
    const QStringList deseadas = subtareasDeseadas(subtareas);
    const std::optional<QString> id = soloTexto(campo(tarea, "id"));
    const Json* lista = campo(tarea, "checklist");
    const auto tiene = lista && lista->is_array() ? lista->size() : size_t{0};
    // A missing or malformed checklist counts as zero entries.
    if (deseadas.isEmpty() || !id || tiene >= static_cast<size_t>(deseadas.size())) co_return tarea;

    const std::weak_ptr<int> vida = contexto_.vida();
    int fallidas = 0;
    bool alguna = false;
    // Posts go one after another, and each answer is the whole task and replaces the previous one.
    // If the second of three fails, `fallidas` is 1 and `tarea` is the answer to the third; a
    // failure does not stop the rest.
    for (const QString& titulo : deseadas) {
        try {
            auto post = servidor->addChecklistItem(*id, titulo, std::nullopt);
            Json respuesta = co_await post;
            tarea = std::move(respuesta);
            alguna = true;
        } catch (...) {
            ++fallidas;
            logLine("tarea", QStringLiteral("no se pudo agregar la subtarea a %1: %2")
                                 .arg(*id, textoDeError(std::current_exception())));
        }
        // Placed after the try so that it covers a failed request too; the task so far is
        // returned, but the chat is no longer touched.
        if (!vivo(vida)) co_return tarea;
    }
    if (alguna) {
        // Looked up again because the chat may have gone during the requests; the task is then
        // still returned to the caller.
        if (const Json* chat = a_.chat(chatId)) {
            Json tareas = tareasDe(chat);
            reemplazarTarea(tareas, tarea);
            a_.ponerTareas(chatId, std::move(tareas));
            contexto_.notificar();
        }
    }
    if (fallidas > 0) {
        // The count goes into the returned copy alone. The chat's list was stored above without
        // it, so the mark does not stay on the task.
        Json copia = tarea;
        copia["subtareasSinGuardar"] = fallidas;
        co_return copia;
    }
    co_return tarea;
}

// ---- Creation from a message ----

QCoro::Task<std::optional<Json>> CreacionDeTareas::crearDesdeMensaje(Json message, PedidoDeTarea pedido) {
    const QString chatId = pedido.chatId;
    const Json* chat = a_.chat(chatId);
    if (!chat || !llevaTickets(*chat)) co_return std::nullopt;
    const std::optional<QString> messageId = soloTexto(campo(message, "id"));
    // Guarded because a message without an id would otherwise equal every task that has no
    // "messageId". A task already made from this message is returned instead of a second one.
    if (messageId)
        for (const auto& t : tareasDe(chat))
            if (soloTexto(campo(t, "messageId")) == messageId) co_return t;
    // The message is marked as a task, but the list holds none for it: there is nothing to return,
    // and no second one is made.
    if (esTrue(campo(message, "isMilestone"))) co_return std::nullopt;
    const QString titulo = pedido.title.trimmed();
    if (titulo.isEmpty()) co_return std::nullopt;
    const QString clave = claveDeCreacion(chatId, messageId, titulo);
    if (!enCurso_.insert(clave).second) co_return std::nullopt;
    Turno turno(*this, clave);
    pedido.title = titulo;

    const std::shared_ptr<AccesoAlServidor> servidor = contexto_.servidorParaCambios();
    if (!servidor) {
        Json tarea = tareaLocal(pedido, messageId);
        // The ticket's own fields are added after those taken from the message, so they win where
        // both set the same key.
        agregarCampos(tarea, loQueElMensajeLlevaAlTicket(message, titulo, pedido.descripcion, pedido.copiarFoto));
        agregarCampos(tarea, pedido.ticket.camposDelTicket());
        tarea["checklist"] = subtareasLocales(pedido.subtareas);
        insertar(chatId, tarea);
        if (messageId) a_.marcarMensajeComoTarea(chatId, *messageId);
        avisoLocal(chatId, titulo);
        co_return tarea;
    }

    // The task is tied to this message as its origin, so the copy reference meant for messages of
    // other chats is cleared.
    pedido.fromMessageId = messageId;
    pedido.copyFromMessageId.reset();
    const std::weak_ptr<int> vida = contexto_.vida();
    auto creacion = servidor->createMilestone(nuevaTareaParaElServidor(pedido));
    Json tarea = co_await creacion;
    if (!vivo(vida)) co_return std::nullopt;
    insertar(chatId, tarea);
    // Marked after the request succeeded, so a refusal leaves the message as it was.
    if (messageId) a_.marcarMensajeComoTarea(chatId, *messageId);
    contexto_.notificar();
    auto subtareas = asegurarSubtareas(servidor, chatId, std::move(tarea), pedido.subtareas);
    co_return co_await subtareas;
}

// ---- The own chat ----

QCoro::Task<std::optional<Json>> CreacionDeTareas::crearPersonal(PedidoDeTarea pedido,
                                                                 std::optional<TaskWorkflow> workflow) {
    // The token is taken before the own chat is opened. chatPropio gives an empty id when the
    // controller goes away during its wait, and the check after it keeps that id from being used.
    const std::weak_ptr<int> vida = contexto_.vida();
    auto propio = chatPropio();
    const QString chatId = co_await propio;
    if (!vivo(vida)) co_return std::nullopt;
    const QString yo = a_.miNombre().trimmed();
    // Any assignees in the request are dropped: the task belongs to the user, or to nobody when
    // the name is blank.
    pedido.assignees = yo.isEmpty() ? QStringList{} : QStringList{yo};
    pedido.copiarFoto = false;
    DestinoDeTarea destino;
    destino.workflow = workflow;
    auto creacion = crearEn(chatId, std::move(pedido), std::move(destino), false);
    co_return co_await creacion;
}

// After a wait this can give an empty id, so callers check that they are still alive before using
// it.
QCoro::Task<QString> CreacionDeTareas::chatPropio() {
    if (const auto id = a_.idDelChatPropio()) co_return *id;
    Json chat;
    const std::shared_ptr<AccesoAlServidor> servidor = contexto_.servidorParaCambios();
    if (!servidor) {
        const QString nombre = a_.miNombre().trimmed();
        chat =
            Json{{"id", "self_local"},         {"name", utf8DeTexto(nombre.isEmpty() ? QStringLiteral("Vos") : nombre)},
                 {"isGroup", false},           {"isSelf", true},
                 {"unreadCount", 0},           {"lastMessage", ""},
                 {"lastMessageTime", ""},      {"members", Json::array()},
                 {"milestones", Json::array()}};
    } else {
        const std::weak_ptr<int> vida = contexto_.vida();
        auto abrir = servidor->openSelfChat();
        chat = co_await abrir;
        if (!vivo(vida)) co_return QString();
    }
    const std::optional<QString> id = soloTexto(campo(chat, "id"));
    if (!id || id->isEmpty()) throw std::runtime_error("El chat propio llegó sin id");
    // The chat may have entered the list while the request ran; appending it again would duplicate
    // it.
    if (a_.chat(*id)) co_return *id;
    // Guarantees a message array, whatever the server's map brought.
    if (!chat.contains("messages") || !chat["messages"].is_array()) chat["messages"] = Json::array();
    a_.agregarChat(std::move(chat));
    contexto_.notificar();
    co_return *id;
}

// ---- Local tasks (demo workspace) ----

QString CreacionDeTareas::idLocal(const char* prefijo) {
    return QString::fromLatin1(prefijo) + QString::number(contexto_.ahora() * 1000) + u'_' +
           QString::number(contadorDeIdsLocales_++);
}

Json CreacionDeTareas::subtareasLocales(const QStringList& titulos) {
    Json lista = Json::array();
    for (const QString& t : subtareasDeseadas(titulos))
        lista.push_back({{"id", utf8DeTexto(idLocal("sub_"))},
                         {"title", utf8DeTexto(t)},
                         {"isDone", false},
                         {"assignee", nullptr}});
    return lista;
}

// Writes the fields common to local tasks and no "id"; callers add the checklist and the message's
// fields afterwards. "messageId" is present just for a task made from a message of the chat.
Json CreacionDeTareas::tareaLocal(const PedidoDeTarea& pedido, const std::optional<QString>& messageId) const {
    Json asignados = Json::array();
    for (const QString& n : pedido.assignees) asignados.push_back(utf8DeTexto(n));
    Json tarea = Json::object();
    if (messageId) tarea["messageId"] = utf8DeTexto(*messageId);
    tarea["title"] = utf8DeTexto(pedido.title);
    tarea["dueDate"] = utf8DeTexto(pedido.dueDate);
    tarea["progress"] = 0.0;
    tarea["status"] = "active";
    tarea["assignees"] = std::move(asignados);
    tarea["derivedFrom"] = nullptr;
    tarea["checklist"] = Json::array();
    tarea["activityLog"] = Json::array({{{"user", utf8DeTexto(a_.yoEnHistorial())},
                                         {"details", "creó la tarea a partir del chat"},
                                         {"time", "Ahora"}}});
    return tarea;
}

Json CreacionDeTareas::tareaDemo(const QString& chatId, const PedidoDeTarea& pedido, const DestinoDeTarea& destino) {
    // A label outranks the requested state: the task starts as pending until the column behind the
    // label gives its own state.
    TaskWorkflow estado =
        destino.labelId ? TaskWorkflow(TaskWorkflow::pending) : destino.workflow.value_or(TaskWorkflow::pending);
    std::optional<QString> labelId = destino.labelId;
    if (a_.columnasPorEstado() && labelId) {
        // The id of a state's base column stands for the state itself, so the task takes that
        // state and carries no label.
        if (const auto deBase = estadoDeIdDeBase(*labelId)) {
            estado = *deBase;
            labelId.reset();
        } else if (const Json* chat = a_.chat(chatId)) {
            // An unreadable board is logged and the creation goes on, with the state chosen so
            // far.
            try {
                const Json* labels = campo(*chat, "labels");
                const Json* orden = campo(*chat, "boardColumnOrder");
                const TableroPorEstado tablero =
                    TableroPorEstado::deGrupo(labels ? *labels : Json::array(), orden ? *orden : Json::array());
                // A label that is no column of this board leaves the state at pending.
                if (const ColumnaDeEstado* columna = tablero.columna(*labelId)) estado = columna->estado;
            } catch (const std::exception& e) {
                logLine("tablero", QStringLiteral("tablero ilegible: %1").arg(QString::fromUtf8(e.what())));
            }
        }
    }
    Json tarea = tareaLocal(pedido, std::nullopt);
    if (destino.workflow) {
        tarea["id"] = utf8DeTexto(idLocal("ms_"));
        tarea["status"] = estado == TaskWorkflow::completed ? "completed" : "active";
        tarea["workflowState"] = utf8DeTexto(estado.name());
        if (labelId) tarea["labelId"] = utf8DeTexto(*labelId);
    }
    // With a source message its fields decide what the ticket carries; the plain description
    // becomes the notes just when there is no source and it is not blank.
    if (destino.origen) {
        agregarCampos(
            tarea, loQueElMensajeLlevaAlTicket(*destino.origen, pedido.title, pedido.descripcion, pedido.copiarFoto));
    } else if (pedido.descripcion && !pedido.descripcion->trimmed().isEmpty()) {
        tarea["notes"] = utf8DeTexto(pedido.descripcion->trimmed());
    }
    agregarCampos(tarea, pedido.ticket.camposDelTicket());
    tarea["checklist"] = subtareasLocales(pedido.subtareas);
    return tarea;
}

// Does nothing when the chat has gone. It also stores nothing when insertarTarea reports that the
// task was not added.
void CreacionDeTareas::insertar(const QString& chatId, const Json& tarea, bool reemplazar) {
    const Json* chat = a_.chat(chatId);
    if (!chat) return;
    Json tareas = tareasDe(chat);
    if (reemplazar) {
        reemplazarTarea(tareas, tarea);
    } else if (!insertarTarea(tareas, tarea)) {
        return;
    }
    a_.ponerTareas(chatId, std::move(tareas));
}

// Leaves the same text in three places: the chat's messages, the views and the socket, where it
// carries the "[Sistema] " prefix. The notification comes before the scroll so that the views hear
// of the new line first.
void CreacionDeTareas::avisoLocal(const QString& chatId, const QString& titulo) {
    const QString texto = QStringLiteral("Nueva tarea creada: \"") + titulo + u'"';
    a_.agregarMensaje(chatId, Json{{"id", utf8DeTexto(QString::number(contexto_.ahora()))},
                                   {"sender", "Sistema"},
                                   {"text", utf8DeTexto(texto)},
                                   {"type", "system"},
                                   {"time", "Ahora"}});
    contexto_.notificar();
    a_.irAlFinal();
    a_.enviarTextoAlSocket(QStringLiteral("[Sistema] ") + texto);
}

// ---- Readers for the feed and the menus ----

std::optional<Json> CreacionDeTareas::tareaDeMensaje(const std::optional<QString>& messageId) const {
    // Without this, no id would match the first task that has no "messageId".
    if (!messageId) return std::nullopt;
    for (const auto& t : tareasDe(&a_.chatActivo()))
        if (soloTexto(campo(t, "messageId")) == messageId) return t;
    return std::nullopt;
}

bool CreacionDeTareas::mensajeYaEsTarea(const Json& message) const {
    return esTrue(campo(message, "isMilestone")) || tareaDeMensaje(soloTexto(campo(message, "id"))).has_value();
}

// With `soloCerradas` a task counts when it is closed or its status is "completed"; either is
// enough. Being a set, it lists a message once even if two tasks name it.
std::set<QString> CreacionDeTareas::mensajesConTarea(bool soloCerradas) const {
    std::set<QString> ids;
    for (const auto& t : tareasDe(&a_.chatActivo())) {
        const std::optional<QString> id = soloTexto(campo(t, "messageId"));
        if (!id || id->isEmpty()) continue;
        if (soloCerradas && !esTrue(campo(t, "closed")) && !esTexto(campo(t, "status"), "completed")) continue;
        ids.insert(*id);
    }
    return ids;
}

}  // namespace tolvan
