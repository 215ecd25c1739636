#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/cambios_de_tarea.h"

#include <QByteArray>

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class EdicionesDeTareas;
class WorkspaceController;

// The operations of WorkspaceController on task edits and their sync: fields, checklist, photos, attachments, answers, close, complete, delete and reopen. A base of the controller and of nothing
// else, so that its header lists them apart; each forwards to the controller's companions
// (workspace_controller_ediciones.cpp).
class OperacionesDeEdicionDeTareas {
public:
    // The edited copy of a task of the active chat, saved with its differences sent.
    QCoro::Task<bool> updateSelectedMilestone(Json editada);
    // What an edit sends: the changed fields, and the subtask changes in order.
    static Json milestoneFieldOps(const Json* antes, const Json& despues);
    static std::vector<OperacionDeSubtarea> checklistOps(const Json* antes, const Json& despues);
    QCoro::Task<bool> yoMeEncargo(QString messageId);
    QCoro::Task<bool> agregarFotoATarea(QString taskId, QByteArray bytes, QString fileName,
                                        QString tipo = QStringLiteral("foto"));
    QCoro::Task<bool> quitarAdjuntoDeTarea(QString taskId, Json adjunto);
    QCoro::Task<std::optional<Json>> responderPregunta(QString taskId, QString texto, bool crearTarea);
    // resolution "completed", "deleted", or nothing to reopen; an error text, or nothing.
    QCoro::Task<std::optional<QString>> closeMilestone(QString taskId, std::optional<QString> resolution);
    bool soyResponsableDe(const Json& task) const;
    int hitosActivosMiosEn(const Json& chat) const;

protected:
    OperacionesDeEdicionDeTareas() = default;
    ~OperacionesDeEdicionDeTareas() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companion that does the edits (made on first use).
    EdicionesDeTareas& ediciones() const;
};

}  // namespace tolvan
