/*
 * Joins the entry form and the history to one shared state object and acts as host for both. Any
 * change in the state leads to `refrescar`, which creates or drops the form as needed and hands
 * the history its entries and paging flags. Requests travel the other way: the overrides at the
 * end pass sends, edits and deletions to the state, whose `fallo` signal becomes a toast.
 */
#include "features/workspace/presentation/widgets/seguimiento/seguimiento_de_ticket.h"

#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/tarea/estado_de_seguimiento.h"

#include <QVBoxLayout>

namespace tolvan {

SeguimientoDeTicket::SeguimientoDeTicket(EstadoDeSeguimiento& estado, bool puedeRegistrar, ElegidorDeAdjuntos* elegidor,
                                         QWidget* parent)
    : QWidget(parent), estado_(estado), puedeRegistrar_(puedeRegistrar), elegidor_(elegidor) {
    setObjectName(QStringLiteral("seguimiento-de-ticket"));
    // The height hint is also the maximum, so spare height in the parent does not stretch the
    // view.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(16);
    historial_ = new HistorialDeTrabajo(*this, this);
    columna_->addWidget(historial_);
    connect(historial_, &HistorialDeTrabajo::verAnteriores, this, [this] { estado_.verAnteriores(); });
    connect(&estado_, &EstadoDeSeguimiento::cambiado, this, &SeguimientoDeTicket::refrescar);
    connect(&estado_, &EstadoDeSeguimiento::fallo, this, &SeguimientoDeTicket::avisar);
    refrescar();
}

void SeguimientoDeTicket::ponerPuedeRegistrar(bool puedeRegistrar) {
    if (puedeRegistrar == puedeRegistrar_) return;
    puedeRegistrar_ = puedeRegistrar;
    refrescar();
}

void SeguimientoDeTicket::refrescar() {
    // The form belongs to one task: another task gets an empty one.
    const bool conFormulario = estado_.conFormulario(puedeRegistrar_);
    // Deletion is deferred so that form code still on the stack can finish; the pointer is cleared
    // at once so that the block below can build a new form in the same pass.
    if (formulario_ && (!conFormulario || tareaDelFormulario_ != estado_.taskId())) {
        columna_->removeWidget(formulario_);
        formulario_->hide();
        formulario_->deleteLater();
        formulario_ = nullptr;
    }
    if (conFormulario && !formulario_) {
        formulario_ = new RegistrarTrabajo(*this, elegidor_, this);
        formulario_->setProperty("clave", QString(QStringLiteral("registrar-") + estado_.taskId()));
        // Remembered for the comparison above, since the state may have moved to another task by
        // the next call.
        tareaDelFormulario_ = estado_.taskId();
        columna_->insertWidget(0, formulario_);
    }
    historial_->mostrar(estado_.entradas(), estado_.hayMas(), estado_.cargandoAnteriores(), estado_.ultimaRegistrada());
}

void SeguimientoDeTicket::avisar(const QString& titulo, const QString& descripcion) {
    const std::optional<Toaster> t = Toaster::maybeOf(this);
    // Without a toaster to be found from this widget, the message is dropped.
    if (!t) return;
    OpcionesDeToast o;
    o.descripcion = descripcion;
    o.error = true;
    Toaster toaster = *t;
    toaster.mostrar(titulo, o);
}

QCoro::Task<void> SeguimientoDeTicket::alRegistrar(QString texto, AdjuntosParaSubir adjuntos,
                                                   std::function<void(double)> progreso) {
    auto envio = estado_.registrar(std::move(texto), std::move(adjuntos), std::move(progreso));
    // A failure is not caught here: it is rethrown into `RegistrarTrabajo::registrar`, which shows
    // it in the form's error box.
    co_await envio;
}

bool SeguimientoDeTicket::puedeEditar(const EntradaDeHistorial& entrada) const { return estado_.puedeEditar(entrada); }

QCoro::Task<bool> SeguimientoDeTicket::alEditar(EntradaDeHistorial entrada, QString texto) {
    auto pedido = estado_.editar(std::move(entrada), std::move(texto));
    co_return co_await pedido;
}

QCoro::Task<bool> SeguimientoDeTicket::alBorrar(EntradaDeHistorial entrada) {
    auto pedido = estado_.borrar(std::move(entrada));
    co_return co_await pedido;
}

}  // namespace tolvan
