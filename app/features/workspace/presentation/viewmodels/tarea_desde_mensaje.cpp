/*
 * Connects the task sheets with the controllers that create tasks. A flow first reads the chat or
 * freezes the message of origin, then calls one of the four creation coroutines, which pass the
 * fields on, wait for the created task's map and reduce it to a TareaHecha. An empty result means
 * that the controller gave no task back, while a controller that is already gone is an exception.
 */
#include "features/workspace/presentation/viewmodels/tarea_desde_mensaje.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tolvan {
namespace {

const char* const kGrupoSeFue = "El grupo ya no está disponible";

// The result points into the controller's own list, so callers use it at once and do not keep it
// across a wait.
const Json* mapaDelChat(const WorkspaceController& c, const QString& chatId) {
    if (chatId.isEmpty()) return nullptr;
    for (const Json& chat : c.chats())
        if (textoDe(chat, "id") == chatId) return &chat;
    return nullptr;
}

// Keeps two answers apart: no task at all gives nothing, whereas a task whose map has no id gives
// a TareaHecha with an empty id.
std::optional<TareaHecha> hechaDe(const std::optional<Json>& tarea) {
    if (!tarea) return std::nullopt;
    return TareaHecha::deMapa(*tarea);
}

}  // namespace

std::optional<ChatParaTarea> chatParaTarea(const WorkspaceController& c, const QString& chatId) {
    const Json* chat = mapaDelChat(c, chatId);
    if (!chat) return std::nullopt;
    return ChatParaTarea{chatId, textoDe(*chat, "name").value_or(QString()), esVerdadero(*chat, "isGroup"),
                         textoDe(*chat, "equipoId")};
}

bool tengoElChat(const WorkspaceController& c, const QString& chatId) { return mapaDelChat(c, chatId) != nullptr; }

TareaHecha TareaHecha::deMapa(const Json& tarea) {
    TareaHecha t;
    t.id = textoDe(tarea, "id");
    // A number with decimals is cut, not rounded: 2.7 becomes 2. A missing or non-numeric value
    // leaves 0.
    if (const Json* v = campo(tarea, "subtareasSinGuardar"); v && v->is_number())
        t.subtareasSinGuardar =
            v->is_number_integer() ? static_cast<int>(v->get<int64_t>()) : static_cast<int>(v->get<double>());
    return t;
}

std::optional<MensajeDeOrigen> MensajeDeOrigen::delChat(const WorkspaceController& c, const QString& chatId,
                                                        const QString& messageId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(chatId);
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    if (!m) return std::nullopt;
    MensajeDeOrigen o;
    o.chatId_ = chatId;
    o.id_ = messageId;
    // The map is copied, so later changes in the chat do not reach it; copies of this object share
    // that one map instead of duplicating it.
    o.mapa_ = std::make_shared<const Json>(*m);
    // When the map cannot be read as a message, the fallback is built from the same map. That way
    // mensaje_ is set on both paths and mensaje() can dereference it.
    try {
        o.mensaje_ = std::make_shared<const Message>(Message::fromMap(*m));
    } catch (const std::exception&) {
        o.mensaje_ = std::make_shared<const Message>(Message::respaldo(*m));
    }
    return o;
}

QString MensajeDeOrigen::tituloSugerido() const { return tituloSugeridoParaHito(*mapa_); }

QString MensajeDeOrigen::descripcionSugerida() const { return descripcionSugeridaParaHito(*mapa_); }

std::optional<FotoDeHito> MensajeDeOrigen::foto() const { return fotoDelMensajeParaHito(*mapa_); }

bool MensajeDeOrigen::yaEsTarea(const WorkspaceController& c) const { return c.mensajeYaEsHito(*mapa_); }

QCoro::Task<std::optional<TareaHecha>> crearTareaEnGrupo(QPointer<WorkspaceController> c, QString grupoId,
                                                         PedidoDeHito p, std::optional<MensajeDeOrigen> origen,
                                                         DestinoDeTarea destino) {
    // Thrown inside a coroutine, this reaches the caller when it awaits the task, not at the call
    // itself.
    if (!c) throw std::logic_error(kGrupoSeFue);
    if (origen) {
        // Both origin fields replace whatever the caller had put in destino; without a message of
        // origin, destino goes through as it came.
        destino.origenMessageId = textoDe(*origen->mapa_, "id");
        destino.origen = origen->mapa_;
    }
    auto pedido = c->createMilestoneInGroup(grupoId, p.titulo, p.fecha, p.responsables, p.descripcion, p.copiarFoto,
                                            p.subtareas, p.ticket, destino);
    const std::optional<Json> tarea = co_await pedido;
    co_return hechaDe(tarea);
}

// The message is taken by value, so its map and chat id stay alive in the coroutine while the
// creation is pending.
QCoro::Task<std::optional<TareaHecha>> crearTareaDelMensaje(QPointer<WorkspaceController> c, MensajeDeOrigen origen,
                                                            PedidoDeHito p) {
    if (!c) throw std::logic_error(kGrupoSeFue);
    auto pedido = c->createMilestoneFromMessage(*origen.mapa_, origen.chatId_, p.titulo, p.fecha, p.responsables,
                                                p.descripcion, p.copiarFoto, p.ticket, p.subtareas);
    // The controller may go during this wait; after it just the returned map is read.
    const std::optional<Json> tarea = co_await pedido;
    co_return hechaDe(tarea);
}

QCoro::Task<std::optional<TareaHecha>> crearTareaPropia(QPointer<WorkspaceController> c, PedidoDeHito p,
                                                        TaskWorkflow workflow) {
    if (!c) throw std::logic_error(kGrupoSeFue);
    // A personal task takes no assignees and no photo flag, so those two fields of the request are
    // not passed on.
    auto pedido = c->crearTareaPersonal(p.titulo, p.descripcion, p.fecha, p.subtareas, p.ticket, workflow);
    const std::optional<Json> tarea = co_await pedido;
    co_return hechaDe(tarea);
}

QCoro::Task<std::optional<TareaHecha>> pedirTareaAlEquipo(QPointer<MobileWorkspaceController> secciones,
                                                          QString equipoId, PedidoAEquipo pedido) {
    if (!secciones) throw std::logic_error("Las secciones ya no están disponibles");
    auto envio = secciones->pedirTarea(equipoId, std::move(pedido));
    const std::optional<Json> creada = co_await envio;
    co_return hechaDe(creada);
}

}  // namespace tolvan
