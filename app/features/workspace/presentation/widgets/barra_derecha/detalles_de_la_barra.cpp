/*
 * Keeps one task panel in step with the task that DetalleDeTarea follows. Its fichaCambio signal
 * leads to seguirFicha, which drops the panel when there is no task, refreshes it while the
 * session is the same and builds another for a new session. What the user does in the panel goes
 * back to the controller, or opens over contexto_. The work log's state is made once and pointed
 * at each new task, while its view is made anew with the panel.
 */
#include "features/workspace/presentation/widgets/barra_derecha/detalles_de_la_barra.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/barra_derecha/modelo_de_barra_derecha.h"
#include "features/workspace/presentation/viewmodels/tarea/detalle_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/seguimiento_del_controlador.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "features/workspace/presentation/widgets/seguimiento/elegidor_de_adjuntos.h"
#include "features/workspace/presentation/widgets/seguimiento/seguimiento_de_ticket.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"

#include <QVBoxLayout>

namespace tolvan {

DetallesDeLaBarra::DetallesDeLaBarra(WorkspaceController& controller, bool escritorio, QWidget* contexto,
                                     QWidget* parent)
    : QWidget(parent),
      controller_(&controller),
      escritorio_(escritorio),
      contexto_(contexto),
      detalle_(new DetalleDeTarea(controller, idDeLaTareaElegida(controller).value_or(QString()), {}, this)),
      elegidor_(std::make_unique<ElegidorDeAdjuntosDeEscritorio>(contexto)) {
    setObjectName(QStringLiteral("barra-derecha-detalles"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    connect(detalle_, &DetalleDeTarea::fichaCambio, this, &DetallesDeLaBarra::seguirFicha);
    // Called once by hand, as the signal just connected reports later changes and not the task
    // already selected.
    seguirFicha();
}

// The panel and its work log go before the follow-up's state and the picker they use.
DetallesDeLaBarra::~DetallesDeLaBarra() { delete panel_.data(); }

// Null while no task is shown, and also if the panel was destroyed elsewhere, because the field is
// a QPointer.
MilestoneDetailsWidget* DetallesDeLaBarra::panel() const { return panel_; }

void DetallesDeLaBarra::soltarPanel() {
    if (!panel_) return;
    layout()->removeWidget(panel_);
    // Hidden at once because deleteLater waits for the event loop, and the old panel would
    // meanwhile show beside its successor. The delay also lets a signal the panel is sending
    // finish before it goes.
    panel_->hide();
    panel_->deleteLater();
    panel_ = nullptr;
}

void DetallesDeLaBarra::seguirFicha() {
    if (detalle_->vacia()) {
        soltarPanel();
        return;
    }
    // The session pointer is the task's identity here: while it is the same, the panel and its
    // widgets stay and take just the new record.
    if (panel_ && panel_->sesionCompartida() == detalle_->sesion()) {
        panel_->ponerFicha(detalle_->ficha());
        return;
    }
    soltarPanel();
    MilestoneDetailsWidget::Opciones o;
    o.showHeader = escritorio_;
    o.protegerSalida = false;
    o.conVolver = true;
    o.conIrAlChat = false;
    auto* panel = new MilestoneDetailsWidget(detalle_->sesion(), detalle_->ficha(), o, this);
    // One session can get a second panel after the first was dropped, and this keeps its notices
    // from being hooked up twice. The weak pointer does not prolong the session's life; once
    // expired it locks to null, which differs from a live session.
    if (contexto_ && sesionAvisada_.lock() != detalle_->sesion()) {
        avisarEnPantalla(*detalle_->sesion(), contexto_);
        sesionAvisada_ = detalle_->sesion();
    }
    connect(panel, &MilestoneDetailsWidget::onClose, this, &DetallesDeLaBarra::onClose);
    connect(panel, &MilestoneDetailsWidget::onBack, this, [this] {
        if (controller_) controller_->closeMilestoneDetails();
    });
    connect(panel, &MilestoneDetailsWidget::onStatusChange, this, [this](const QString& r) {
        if (!controller_) return;
        QWidget* contexto = contexto_ ? contexto_.data() : this;
        // An empty text from the panel becomes an absent resolution.
        resolveSelectedMilestone(contexto, *controller_, r.isEmpty() ? std::nullopt : std::optional<QString>(r));
    });
    connect(panel, &MilestoneDetailsWidget::cambiarEstado, this, [this] {
        const QString id = detalle_->taskId();
        if (contexto_ && !id.isEmpty()) showMilestoneStateSelector(contexto_, detalle_->modelo(), id);
    });
    // The work log only for a task the server knows.
    if (!detalle_->taskId().isEmpty()) {
        // Made with the first task that has an id and reused afterwards, so seguirTarea has to run
        // for each panel.
        if (!seguimiento_) seguimiento_ = new SeguimientoDelControlador(*controller_, detalle_->taskId(), this);
        seguimiento_->seguirTarea(detalle_->taskId());
        auto* vista = new SeguimientoDeTicket(seguimiento_->estado(), seguimiento_->puedeRegistrar(), elegidor_.get());
        QPointer<SeguimientoDeTicket> v(vista);
        // The view is the connection's context, so Qt cuts it when the view dies, while
        // seguimiento_ lives on with this widget.
        connect(seguimiento_, &SeguimientoDelControlador::cambiado, vista, [this, v] {
            if (v) v->ponerPuedeRegistrar(seguimiento_->puedeRegistrar());
        });
        panel->ponerSeguimiento(vista);
    }
    layout()->addWidget(panel);
    // Focus given to this widget goes to the panel, and has to be set again for each new one.
    setFocusProxy(panel);
    panel_ = panel;
}

}  // namespace tolvan
