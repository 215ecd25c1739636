#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"

#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/detalle_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/seguimiento_del_controlador.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/seguimiento/elegidor_de_adjuntos.h"
#include "features/workspace/presentation/widgets/seguimiento/seguimiento_de_ticket.h"
#include "features/workspace/presentation/widgets/tableros/foco_de_la_tarea.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/ruta_de_ticket.h"

#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace tolvan {

void avisarEnPantalla(SesionDeTarea& sesion, QWidget* contexto) {
    QPointer<QWidget> destino(contexto);
    QObject::connect(&sesion, &SesionDeTarea::aviso, contexto, [destino](const AvisoDeTarea& a) {
        if (!destino) return;
        const std::optional<Toaster> t = Toaster::maybeOf(destino);
        if (!t) return;
        OpcionesDeToast o;
        o.descripcion = a.descripcion;
        o.duracion = a.ms;
        o.error = a.error;
        Toaster toaster = *t;
        toaster.mostrar(a.titulo, o);
    });
}

PaginaDeTicket::PaginaDeTicket(WorkspaceController& controller, QString taskId, std::function<void()> irAlChat,
                               QWidget* contexto, QWidget* parent)
    : QWidget(parent),
      taskId_(std::move(taskId)),
      contexto_(contexto),
      detalle_(new DetalleDeTarea(controller, taskId_, std::move(irAlChat), this)),
      seguimiento_(new SeguimientoDelControlador(controller, taskId_, this)),
      elegidor_(std::make_unique<ElegidorDeAdjuntosDeEscritorio>(contexto)) {
    setObjectName(QStringLiteral("pagina-de-ticket"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    connect(detalle_, &DetalleDeTarea::fichaCambio, this, &PaginaDeTicket::seguirFicha);
    connect(&detalle_->audio(), &AudioDeAdjuntos::fallo, this, [this](const QString& mensaje) {
        const std::optional<Toaster> t = Toaster::maybeOf(contexto_ ? contexto_.data() : this);
        if (!t) return;
        OpcionesDeToast o;
        o.error = true;
        Toaster toaster = *t;
        toaster.mostrar(mensaje, o);
    });
    seguirFicha();
}

// The panel and its work log go before the follow-up's state and the picker they use.
PaginaDeTicket::~PaginaDeTicket() { delete panel_.data(); }

MilestoneDetailsWidget* PaginaDeTicket::panel() const { return panel_; }

void PaginaDeTicket::soltarPanel() {
    if (!panel_) return;
    layout()->removeWidget(panel_);
    panel_->hide();
    panel_->deleteLater();
    panel_ = nullptr;  // a refill before the deletion makes a panel of its own
}

void PaginaDeTicket::seguirFicha() {
    if (detalle_->vacia()) {
        soltarPanel();
        return;
    }
    if (panel_ && panel_->sesionCompartida() == detalle_->sesion()) {
        panel_->ponerFicha(detalle_->ficha());
        return;
    }
    // Another task took the page: a panel of its own.
    soltarPanel();
    MilestoneDetailsWidget::Opciones o;
    o.showHeader = true;
    o.protegerSalida = true;
    o.conIrAlChat = detalle_->puedeIrAlChat();
    o.respondedor = this;
    o.abrirTickets = true;
    o.audio = &detalle_->audio();
    auto* panel = new MilestoneDetailsWidget(detalle_->sesion(), detalle_->ficha(), o, this);
    // A session's notices are shown once, however many panels it had.
    if (contexto_ && sesionAvisada_.lock() != detalle_->sesion()) {
        avisarEnPantalla(*detalle_->sesion(), contexto_);
        sesionAvisada_ = detalle_->sesion();
    }
    connect(panel, &MilestoneDetailsWidget::onClose, this, [this] { cerrarSiSigueAbierta(this); });
    connect(panel, &MilestoneDetailsWidget::onStatusChange, this, &PaginaDeTicket::resolver);
    connect(panel, &MilestoneDetailsWidget::onIrAlChat, this, &PaginaDeTicket::irAlChat);
    connect(panel, &MilestoneDetailsWidget::cambiarEstado, this, [this] {
        if (contexto_) showMilestoneStateSelector(contexto_, detalle_->modelo(), detalle_->taskId());
    });
    connect(panel, &MilestoneDetailsWidget::abrirTicket, this, [this](const QString& id) { detalle_->abrirOtra(id); });
    ponerSeguimiento(*panel);
    layout()->addWidget(panel);
    setFocusProxy(panel);
    panel_ = panel;
}

// The task's work log in the panel's follow-up slot; a panel of another task gets its own,
// with an empty form.
void PaginaDeTicket::ponerSeguimiento(MilestoneDetailsWidget& panel) {
    seguimiento_->seguirTarea(detalle_->taskId());
    auto* vista = new SeguimientoDeTicket(seguimiento_->estado(), seguimiento_->puedeRegistrar(), elegidor_.get());
    QPointer<SeguimientoDeTicket> v(vista);
    connect(seguimiento_, &SeguimientoDelControlador::cambiado, vista, [this, v] {
        if (v) v->ponerPuedeRegistrar(seguimiento_->puedeRegistrar());
    });
    panel.ponerSeguimiento(vista);
}

QCoro::Task<bool> PaginaDeTicket::responder(QString texto, bool crearTarea) {
    auto pedido = detalle_->responder(std::move(texto), crearTarea);
    co_return co_await pedido;
}

void PaginaDeTicket::resolver(const QString& resolution) {
    const std::optional<QString> r = resolution.isEmpty() ? std::nullopt : std::optional<QString>(resolution);
    QWidget* contexto = contexto_ ? contexto_.data() : this;
    auto pedido = detalle_->resolver(r);
    // A resolution closes the page at once; a failure shows over the board.
    if (r) cerrarSiSigueAbierta(this);
    avisarSiFalla(contexto, std::move(pedido), DetalleDeTarea::tituloDelFallo(r));
}

void PaginaDeTicket::irAlChat() {
    QPointer<DetalleDeTarea> detalle(detalle_);
    cerrarSiSigueAbierta(this);
    // The page goes on the next turn of the loop: its view-model is still here.
    if (detalle) detalle->irAlChat();
}

QWidget* showGroupTaskDetail(QWidget* context, WorkspaceController& controller, const QString& taskId,
                             std::function<void()> onIrAlChat) {
    if (!Navigator::of(context) || !controller.selectMilestoneForBoard(taskId)) return nullptr;
    QPointer<WorkspaceController> c(&controller);
    QPointer<QWidget> contexto(context);
    auto foco = std::make_shared<FocoDeLaTarea>(taskId);
    Ruta* ruta = showTaskDetailPanel(context, [c, taskId, onIrAlChat, contexto](QWidget* parent) -> QWidget* {
        if (!c) return new QWidget(parent);
        return new PaginaDeTicket(*c, taskId, onIrAlChat, contexto, parent);
    });
    if (!ruta) {
        // Nothing opened: the task does not stay chosen behind the caller's back.
        controller.closeMilestoneDetails();
        return nullptr;
    }
    QObject::connect(ruta, &Ruta::cerrada, &controller, [c, contexto, foco] {
        if (c) c->closeMilestoneDetails();
        // The keyboard goes back to the task's card once the board under the page has been
        // built again for that close (the screen rebuilds on the next turn of the loop).
        if (contexto) QTimer::singleShot(0, contexto, [foco] { foco->devolver(); });
    });
    return ruta->pagina();
}

}  // namespace tolvan
