#pragma once

// Task creation of the workspace controller: in a chat that carries tickets (a group or a
// direct chat), from a message of that chat, and in the user's own chat. With a server the
// server's task is put into the chat's "milestones" and stays authoritative; in the demo
// workspace the task is built here and stays local. A running creation holds a key, so that
// a double submit creates one task.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/domain/models/ticket.h"
#include "features/workspace/presentation/controllers/tareas/reglas_de_creacion.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

namespace tolvan {

class AccesoAlServidor;

// The named inputs of a creation in a chat.
struct DestinoDeTarea {
    std::optional<TaskWorkflow> workflow;
    // A board column or label id.
    std::optional<QString> labelId;
    // A message of another chat that the task copies: its id and its map.
    std::optional<QString> origenMessageId;
    std::shared_ptr<const Json> origen;
};

class CreacionDeTareas {
public:
    // What the creation asks of the controller. The references it answers are read at once,
    // never kept across a wait.
    class Anfitrion {
    public:
        // The chat map with that id, or nullptr.
        virtual const Json* chat(const QString& chatId) const = 0;
        // The id of the first chat marked as the user's own, if any.
        virtual std::optional<QString> idDelChatPropio() const = 0;
        // The active chat's map (an empty map without chats).
        virtual const Json& chatActivo() const = 0;
        // Stores a chat's task list (and writes the chat to the store).
        virtual void ponerTareas(const QString& chatId, Json tareas) = 0;
        virtual void marcarMensajeComoTarea(const QString& chatId, const QString& messageId) = 0;
        // Appends a chat to the list (sorted when the list is ordered by activity).
        virtual void agregarChat(Json chat) = 0;
        // Appends a message to the chat's loaded messages; false when the chat has none.
        virtual bool agregarMensaje(const QString& chatId, const Json& message) = 0;
        virtual void irAlFinal() = 0;
        // Sends a plain text frame when the socket is connected; failures are ignored.
        virtual void enviarTextoAlSocket(const QString& text) = 0;
        virtual QString miNombre() const = 0;
        virtual QString yoEnHistorial() const = 0;
        virtual bool columnasPorEstado() const = 0;

    protected:
        ~Anfitrion() = default;
    };

    CreacionDeTareas(ContextoDeLaSesion& contexto, Anfitrion& anfitrion) : contexto_(contexto), a_(anfitrion) {}

    // The created task; nothing for a blank title or while the same creation runs. Throws
    // std::logic_error("El grupo ya no está disponible") for a chat missing or without
    // tickets; a failed request reaches the caller.
    QCoro::Task<std::optional<Json>> crearEnChat(PedidoDeTarea pedido, DestinoDeTarea destino);
    // The task made from a message of that chat (also one made before), or nothing.
    QCoro::Task<std::optional<Json>> crearDesdeMensaje(Json message, PedidoDeTarea pedido);
    // A task of the user in the own chat, which is made when missing.
    QCoro::Task<std::optional<Json>> crearPersonal(PedidoDeTarea pedido, std::optional<TaskWorkflow> workflow);
    // The own chat's id: the held one, else the server's (a local one in the demo workspace),
    // appended to the list. Throws when the server cannot give it.
    QCoro::Task<QString> chatPropio();

    // The active chat's task made from that message, or nothing.
    std::optional<Json> tareaDeMensaje(const std::optional<QString>& messageId) const;
    bool mensajeYaEsTarea(const Json& message) const;
    std::set<QString> mensajesConTarea(bool soloCerradas) const;

    // The keys of the creations running now.
    const std::set<QString>& enCurso() const { return enCurso_; }

private:
    // Holds a key of enCurso_ for the life of a creation.
    class Turno;

    QCoro::Task<std::optional<Json>> crearEn(QString chatId, PedidoDeTarea pedido, DestinoDeTarea destino,
                                             bool avisarEnElChat);
    // The task placed on the board as the server answered the placement, or nothing when no
    // placement was asked or it failed.
    QCoro::Task<std::optional<Json>> colocar(std::shared_ptr<AccesoAlServidor> servidor, Json tarea,
                                             DestinoDeTarea destino);
    // Posts the subtasks a server left out; the task as it stands, with
    // "subtareasSinGuardar" when some could not be stored.
    QCoro::Task<Json> asegurarSubtareas(std::shared_ptr<AccesoAlServidor> servidor, QString chatId, Json tarea,
                                        QStringList subtareas);
    Json tareaLocal(const PedidoDeTarea& pedido, const std::optional<QString>& messageId) const;
    Json subtareasLocales(const QStringList& titulos);
    QString idLocal(const char* prefijo);
    // Puts the new task into the chat: in front unless a live update brought it first, or,
    // with `reemplazar`, over that copy (the answer of a later request is newer than it).
    void insertar(const QString& chatId, const Json& tarea, bool reemplazar = false);
    void avisoLocal(const QString& chatId, const QString& titulo);
    Json tareaDemo(const QString& chatId, const PedidoDeTarea& pedido, const DestinoDeTarea& destino);
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& a_;
    std::set<QString> enCurso_;
    int64_t contadorDeIdsLocales_ = 0;
};

}  // namespace tolvan
