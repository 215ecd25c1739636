#pragma once

// The right sidebar's details mode: the controller's selected task in the task detail panel,
// without the leave guard of a page, its header only on desktop widths, its back control
// returning the sidebar to the list, and the task's work log in its follow-up slot when the
// task has an id. The panel is rebuilt when another task is selected.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace tolvan {

class DetalleDeTarea;
class ElegidorDeAdjuntos;
class MilestoneDetailsWidget;
class SeguimientoDelControlador;
class SesionDeTarea;
class WorkspaceController;

class DetallesDeLaBarra : public QWidget {
    Q_OBJECT
public:
    // `contexto`: the main screen the toasts and sheets go over; it outlives this view.
    DetallesDeLaBarra(WorkspaceController& controller, bool escritorio, QWidget* contexto, QWidget* parent = nullptr);
    ~DetallesDeLaBarra() override;

    MilestoneDetailsWidget* panel() const;
    DetalleDeTarea& detalle() const { return *detalle_; }

Q_SIGNALS:
    void onClose();

private:
    void seguirFicha();
    void soltarPanel();

    QPointer<WorkspaceController> controller_;
    bool escritorio_;
    QPointer<QWidget> contexto_;
    DetalleDeTarea* detalle_;
    SeguimientoDelControlador* seguimiento_ = nullptr;
    std::unique_ptr<ElegidorDeAdjuntos> elegidor_;
    QPointer<MilestoneDetailsWidget> panel_;
    std::weak_ptr<SesionDeTarea> sesionAvisada_;
};

}  // namespace tolvan
