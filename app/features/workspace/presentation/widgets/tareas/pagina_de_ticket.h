#pragma once

// A task of the active group opened as a ticket page over the workspace: the task detail
// panel bound to the workspace controller through the page's view-model, rebuilt when the
// controller's selected task changes and empty while there is none.

#include "features/workspace/presentation/widgets/tareas/seccion_de_pregunta.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class DetalleDeTarea;
class ElegidorDeAdjuntos;
class SeguimientoDelControlador;
class MilestoneDetailsWidget;
class SesionDeTarea;
class WorkspaceController;

// The task session's toasts, shown over `contexto` (the main screen) as long as it lives, also
// once the page or panel that opened the session has closed.
void avisarEnPantalla(SesionDeTarea& sesion, QWidget* contexto);

class PaginaDeTicket : public QWidget, public RespondedorDePregunta {
    Q_OBJECT
public:
    // `contexto`: the main screen the page's toasts and sheets go over; it outlives the page.
    // `irAlChat`: the opener's way to the task's chat ("Ir al chat"; none hides it), run once
    // the page has closed.
    PaginaDeTicket(WorkspaceController& controller, QString taskId, std::function<void()> irAlChat, QWidget* contexto,
                   QWidget* parent = nullptr);
    ~PaginaDeTicket() override;

    DetalleDeTarea& detalle() const { return *detalle_; }
    // Nothing while the controller has no selected task.
    MilestoneDetailsWidget* panel() const;
    QCoro::Task<bool> responder(QString texto, bool crearTarea) override;
    SeguimientoDelControlador& seguimiento() const { return *seguimiento_; }

private:
    void ponerSeguimiento(MilestoneDetailsWidget& panel);
    void seguirFicha();
    // Takes the panel out at once and deletes it later.
    void soltarPanel();
    void resolver(const QString& resolution);
    void irAlChat();

    QString taskId_;
    QPointer<QWidget> contexto_;
    DetalleDeTarea* detalle_;
    SeguimientoDelControlador* seguimiento_;
    std::unique_ptr<ElegidorDeAdjuntos> elegidor_;
    QPointer<MilestoneDetailsWidget> panel_;
    std::weak_ptr<SesionDeTarea> sesionAvisada_;
};

// `showGroupTaskDetail`: selects the task in the controller (`selectMilestoneForBoard`) and
// opens its ticket page; when the page closes the controller's task details close
// (`closeMilestoneDetails`). `onIrAlChat`: what the menu's "Ir al chat" does once the page has
// closed (none hides it). Nothing opens for a task the active chat does not hold, or without a navigator. Gives
// the page, or nullptr.
QWidget* showGroupTaskDetail(QWidget* context, WorkspaceController& controller, const QString& taskId,
                             std::function<void()> onIrAlChat = {});

}  // namespace tolvan
