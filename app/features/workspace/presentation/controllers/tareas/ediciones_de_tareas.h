#pragma once

// Edits of an existing task: saving the edited copy with its field and subtask differences
// sent in order, taking a task over, photos and attachments, answering a question, and
// closing, completing, deleting or reopening. Every change shows at once; a refusal puts
// back only the keys the change wrote, so a change that arrived meanwhile survives.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvan {

class AccesoAlServidor;

class EdicionesDeTareas {
public:
    // What the edits need of the controller. Nothing returned points into its state: task
    // lists are copies, and chats are named by id.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // Whether the chats now held are the server's (the start-up load has finished).
        virtual bool cargadoDelServer() const = 0;
        virtual QString miNombre() const = 0;
        // A copy of the chat's "milestones"; nothing when the chat is not held.
        virtual std::optional<JsonList> tareasDe(const QString& chatId) const = 0;
        // Stores the list as the chat's "milestones" (and in the local store).
        virtual void ponerTareas(const QString& chatId, JsonList tareas) = 0;
        // The id of the held chat whose tasks include that id.
        virtual std::optional<QString> chatDeTarea(const QString& taskId) const = 0;
        // The message's "milestoneClosed" becomes `cerrado`, when the message is loaded.
        virtual void marcarMensajeCerrado(const QString& chatId, const QString& messageId, bool cerrado) = 0;
        // The position in the active chat's tasks of the task whose details show.
        virtual std::optional<int> indiceDeTareaElegida() const { return std::nullopt; }
    };

    EdicionesDeTareas(ContextoDeLaSesion& contexto, Anfitrion& anfitrion)
        : contexto_(contexto), anfitrion_(anfitrion) {}

    // Puts the edited copy in place of the held task with its id in the active chat (at the
    // front when none has it) and sends the differences. False when the server refused: the
    // keys this edit changed are then as the server last had them. A copy without an id (or
    // with an empty one) replaces the task without an id at the selected task's position,
    // and stays local; false when no such task is there.
    QCoro::Task<bool> updateSelectedMilestone(Json editada);
    // Adds the user's name to the assignees of the task made from the message.
    QCoro::Task<bool> yoMeEncargo(QString messageId);
    QCoro::Task<bool> agregarFotoATarea(QString taskId, QByteArray bytes, QString fileName, QString tipo);
    QCoro::Task<bool> quitarAdjuntoDeTarea(QString taskId, Json adjunto);
    // The new task when one was asked for, else the answered question; nothing on failure.
    QCoro::Task<std::optional<Json>> responderPregunta(QString taskId, QString texto, bool crearTarea);
    // resolution "completed", "deleted", or nothing to reopen; an error text, or nothing.
    QCoro::Task<std::optional<QString>> closeMilestone(QString taskId, std::optional<QString> resolution);

    bool soyResponsableDe(const Json& task) const;
    bool guardarTareaSinId(Json editada);
    int hitosActivosMiosEn(const Json& chat) const;

    // The toast's text for a refused change: the server's own message when it answered with
    // one, else `texto` followed by the advice to check the connection.
    static QString textoDeFallo(const std::exception& error, const QString& texto);

private:
    QCoro::Task<bool> _syncMilestoneChanges(QString chatId, Json antes, Json despues);
    // Runs the request; on failure logs, runs `deshacer`, notifies and answers the text.
    QCoro::Task<std::optional<QString>> _confirmarEnServer(QCoro::Task<Json> pedido, std::function<void()> deshacer,
                                                           QString texto);
    std::optional<Json> tarea(const QString& chatId, const QString& taskId) const;
    // Replaces the held task with the same id; false when the chat no longer has it.
    bool _replaceMilestone(const QString& chatId, const Json& task);
    // Each of `claves` of the held task back as `fuente` has it.
    void revertir(const QString& chatId, const QString& taskId, const Json& fuente,
                  const std::vector<std::string>& claves);
    // Edits the attachment list of the held task locally.
    bool _editarAdjuntosLocal(const QString& chatId, const QString& taskId, const std::function<void(Json&)>& edicion);
    bool vivo(const std::weak_ptr<int>& vida) const { return !vida.expired() && !contexto_.descartado(); }

    ContextoDeLaSesion& contexto_;
    Anfitrion& anfitrion_;
};

}  // namespace tolvan
