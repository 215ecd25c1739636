#pragma once

// The task details' host over the workspace controller: every operation bound to one task of
// the active chat. Once the controller is gone every operation answers a refusal.

#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"

#include <QPointer>

namespace tolvan {

class WorkspaceController;

class AnfitrionDelControlador : public AnfitrionDeTarea {
public:
    // `chatParaIr`: the chat "Ir al chat" opens; none hides it.
    AnfitrionDelControlador(WorkspaceController& controller, QString taskId,
                            std::optional<QString> chatParaIr = std::nullopt);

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
    std::optional<QString> chatParaIr_;
};

}  // namespace tolvan
