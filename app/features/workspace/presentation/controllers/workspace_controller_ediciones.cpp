// The workspace controller's task edits and their sync: fields, checklist, photos,
// attachments, answers, close, complete, delete and reopen. The operations forward to
// EdicionesDeTareas (tareas/), and EnlaceDeEdiciones is what it may ask of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "features/workspace/presentation/controllers/tareas/ediciones_de_tareas.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The controller's side of the companions' interfaces.
class WorkspaceController::EnlaceDeEdiciones final : public Enlace, public EdicionesDeTareas::Anfitrion {
    // Has to stay above `ediciones`, whose initialiser already calls c_.contexto().
    WorkspaceController& c_;

public:
    explicit EnlaceDeEdiciones(WorkspaceController& c) : c_(c) {}

    bool cargadoDelServer() const override { return c_.chatsDelServidor_; }
    QString miNombre() const override { return c_.profileName(); }
    // Two kinds of nothing are kept apart: nullopt means that the chat is unknown or not an
    // object, while an empty list means that the chat exists but has no array of tasks. The list
    // is a copy, so edits count only once they are given back through ponerTareas().
    std::optional<JsonList> tareasDe(const QString& chatId) const override {
        const Json* chat = c_._chatPorId(chatId);
        if (!chat || !chat->is_object()) return std::nullopt;
        const auto it = chat->find("milestones");
        if (it == chat->end() || !it->is_array()) return JsonList{};
        return it->get<JsonList>();
    }
    // Takes the complete list, normally the one from tareasDe() with its edits, and overwrites
    // what the chat had. If the chat has left the list in the meantime, the edit is dropped.
    void ponerTareas(const QString& chatId, JsonList tareas) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat) return;
        (*chat)["milestones"] = std::move(tareas);
        c_._persistChat(chatId);
    }
    // Searches the tasks of each chat in list order and returns the first chat that holds the id,
    // so the cost grows with the total number of tasks.
    std::optional<QString> chatDeTarea(const QString& taskId) const override {
        // Converted once, outside the loops, because the Json ids are compared as std::string.
        const std::string id = taskId.toStdString();
        for (const auto& chat : c_._chats.chats()) {
            const auto it = chat.find("milestones");
            if (it == chat.end() || !it->is_array()) continue;
            // Entries that are not objects are skipped. Ids match only as strings: a task whose id
            // is the number 12 is not found by "12", and a missing id reads as null and matches no
            // text.
            for (const auto& t : *it)
                if (t.is_object() && t.value("id", Json()) == id)
                    return QString::fromStdString(chat.value("id", std::string()));
        }
        return std::nullopt;
    }
    void marcarMensajeCerrado(const QString& chatId, const QString& messageId, bool cerrado) override {
        // This is a copy of the message, so the flag set on it has no effect until
        // _reemplazarMensaje() puts it back. A message that is not in memory is left alone.
        auto mensaje = c_._mensajeEnMemoria(chatId, messageId);
        if (!mensaje) return;
        (*mensaje)["milestoneClosed"] = cerrado;
        c_._reemplazarMensaje(chatId, messageId, *mensaje);
    }
    std::optional<int> indiceDeTareaElegida() const override {
        // There may be no screen attached; that reads as no chosen task, the same answer a screen
        // can give itself.
        return c_.pantalla_ ? c_.pantalla_->indiceDeTareaElegida() : std::nullopt;
    }

    // Built after the controller's reference, which it reaches through this link.
    EdicionesDeTareas ediciones{c_.contexto(), *this};
};

// Same on-demand construction as the other links. The holder is filled only when empty, so each
// edit operation talks to one EdicionesDeTareas and the references it gives out stay valid while
// ediciones_ keeps the link.
WorkspaceController::EnlaceDeEdiciones& WorkspaceController::_ediciones() const {
    if (!ediciones_) ediciones_.reset(new EnlaceDeEdiciones(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeEdiciones&>(*ediciones_);
}

WorkspaceController& OperacionesDeEdicionDeTareas::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeEdicionDeTareas::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// The route of every forwarded edit: from this base class down to the controller, to its link, and
// to the companion inside it. The first call through here is the one that builds the link.
EdicionesDeTareas& OperacionesDeEdicionDeTareas::ediciones() const { return controlador()._ediciones().ediciones; }

QCoro::Task<bool> OperacionesDeEdicionDeTareas::updateSelectedMilestone(Json editada) {
    return ediciones().updateSelectedMilestone(std::move(editada));
}

Json OperacionesDeEdicionDeTareas::milestoneFieldOps(const Json* antes, const Json& despues) {
    // Qualified so that it calls the free function and not this static member again. It needs no
    // controller, so the field operations between two versions of a task can be worked out without
    // one.
    return tolvan::milestoneFieldOps(antes, despues);
}

std::vector<OperacionDeSubtarea> OperacionesDeEdicionDeTareas::checklistOps(const Json* antes, const Json& despues) {
    // Needs the namespace for the same reason as milestoneFieldOps(), or it would recurse.
    return tolvan::checklistOps(antes, despues);
}

QCoro::Task<bool> OperacionesDeEdicionDeTareas::yoMeEncargo(QString messageId) {
    return ediciones().yoMeEncargo(std::move(messageId));
}

QCoro::Task<bool> OperacionesDeEdicionDeTareas::agregarFotoATarea(QString taskId, QByteArray bytes, QString fileName,
                                                                  QString tipo) {
    // The task outlives this call, so the photo bytes and the texts are moved into the companion's
    // call and not left in parameters that end at the return.
    return ediciones().agregarFotoATarea(std::move(taskId), std::move(bytes), std::move(fileName), std::move(tipo));
}

QCoro::Task<bool> OperacionesDeEdicionDeTareas::quitarAdjuntoDeTarea(QString taskId, Json adjunto) {
    return ediciones().quitarAdjuntoDeTarea(std::move(taskId), std::move(adjunto));
}

QCoro::Task<std::optional<Json>> OperacionesDeEdicionDeTareas::responderPregunta(QString taskId, QString texto,
                                                                                 bool crearTarea) {
    return ediciones().responderPregunta(std::move(taskId), std::move(texto), crearTarea);
}

QCoro::Task<std::optional<QString>> OperacionesDeEdicionDeTareas::closeMilestone(QString taskId,
                                                                                 std::optional<QString> resolution) {
    return ediciones().closeMilestone(std::move(taskId), std::move(resolution));
}

bool OperacionesDeEdicionDeTareas::soyResponsableDe(const Json& task) const {
    return ediciones().soyResponsableDe(task);
}

int OperacionesDeEdicionDeTareas::hitosActivosMiosEn(const Json& chat) const {
    return ediciones().hitosActivosMiosEn(chat);
}

}  // namespace tolvan
