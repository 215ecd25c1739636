#pragma once

// The sections controller's link to the workspace controller: its change counter, its demo
// tasks, the people list it keeps, the availability it shows and its chat reload. Opening a
// task as its group shows it belongs to the main screen, which overrides that call.

#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"

namespace tolvan {

// What opens a My-board task the way its group shows it (the main screen).
class AperturaDeTareas {
public:
    virtual ~AperturaDeTareas() = default;
    // False when the task could not be opened.
    virtual QCoro::Task<bool> abrirTareaComoEnElGrupo(MobileTask task) = 0;
};

class WorkspaceController;

class EnlaceConElWorkspace : public EnlaceDeSecciones {
public:
    // The workspace controller must outlive the link.
    explicit EnlaceConElWorkspace(WorkspaceController& workspace) : workspace_(workspace) {}

    QMetaObject::Connection seguirCambios(QObject* contexto, std::function<void()> alCambiar) override;
    // The demo tasks as rows; a map that is not a task row is left out.
    std::vector<MobileTask> localTasks() override;
    void onPeopleLoaded(const std::vector<AvailabilityPerson>& people) override;
    // The option the workspace holds for the person (else the person's own), shown as
    // "Disponible" when it was never chosen and the person is online.
    std::optional<AvailabilityOption> shownAvailability(const AvailabilityPerson& person) override;
    QCoro::Task<void> refreshChats() override;
    // Through the main screen's opener; without one: false.
    QCoro::Task<bool> abrirTareaComoEnElGrupo(MobileTask task) override;
    void setApertura(AperturaDeTareas* apertura) { apertura_ = apertura; }

private:
    WorkspaceController& workspace_;
    AperturaDeTareas* apertura_ = nullptr;
};

}  // namespace tolvan
