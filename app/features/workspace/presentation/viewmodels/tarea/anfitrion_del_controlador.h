#pragma once

// The task details' host over the workspace controller: every operation bound to one task of
// the active chat. Once the controller is gone every operation answers a refusal.

#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"

#include <QPointer>

#include <functional>

namespace tolvan {

class WorkspaceController;

class AnfitrionDelControlador : public AnfitrionDeTarea {
public:
    // `irAlChat`: what "Ir al chat" does, given by the opener; none hides it.
    AnfitrionDelControlador(WorkspaceController& controller, QString taskId, std::function<void()> irAlChat = {});

    QCoro::Task<bool> onUpdate(Json tarea) override;
    QCoro::Task<bool> onAddPhoto(QByteArray bytes, QString nombre, QString tipo) override;
    QCoro::Task<bool> onRemovePhoto(Json adjunto) override;
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString> resolution) override;
    QCoro::Task<std::optional<Json>> responderPregunta(QString texto, bool crearTarea) override;
    bool puedeIrAlChat() const override;
    void onIrAlChat() override;

private:
    QPointer<WorkspaceController> controller_;
    QString taskId_;
    std::function<void()> irAlChat_;
};

}  // namespace tolvan
