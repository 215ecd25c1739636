/*
 * Keeps a form with unsaved changes from closing until its callback agrees. In a sheet, the guard
 * blocks the CapaModal and listens for its refused exits; on a route, RutaProtegida::aceptaPop
 * refuses the pop and calls the guard. Both paths meet in intentarCerrar, which awaits the
 * callback and then closes whichever container holds the form.
 */
#include "core/ui/dialogos/proteger_cambios_sin_guardar.h"

#include "core/ui/navigation/navigator.h"

#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

ProtegerCambiosSinGuardar::ProtegerCambiosSinGuardar(bool hayCambios, AlSalir alSalir, QWidget* hijo, QWidget* parent)
    : QWidget(parent), hayCambios_(hayCambios), alSalir_(std::move(alSalir)) {
    setObjectName(QStringLiteral("proteger-cambios"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (hijo) layout->addWidget(hijo);
    enlazarCapa();
}

ProtegerCambiosSinGuardar* ProtegerCambiosSinGuardar::en(const QWidget* contenedor) {
    if (!contenedor) return nullptr;
    // Tested first because findChild() searches only descendants and would miss the container
    // itself.
    if (auto* propio = qobject_cast<ProtegerCambiosSinGuardar*>(const_cast<QWidget*>(contenedor))) return propio;
    return contenedor->findChild<ProtegerCambiosSinGuardar*>();
}

void ProtegerCambiosSinGuardar::setHayCambios(bool hayCambios) {
    hayCambios_ = hayCambios;
    enlazarCapa();
}

void ProtegerCambiosSinGuardar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The guard may have been placed inside a layer after its construction, so the link is looked
    // up again on show.
    enlazarCapa();
}

void ProtegerCambiosSinGuardar::enlazarCapa() {
    CapaModal* capa = CapaModal::de(this);
    if (capa != capa_) {
        // Drops the connection to the former layer, whose refusals would otherwise still start
        // this guard's question.
        if (capa_) disconnect(capa_, nullptr, this, nullptr);
        capa_ = capa;
        if (capa_) {
            connect(capa_, &CapaModal::salidaRechazada, this, [this] { intentarCerrar(); });
        }
    }
    if (capa_) capa_->setBloqueada(hayCambios_);
}

QCoro::Task<void> ProtegerCambiosSinGuardar::intentarCerrar() {
    if (preguntando_ || !alSalir_) co_return;  // at most one confirmation at a time
    preguntando_ = true;
    // The guard can be destroyed while the callback waits, so members are touched afterwards only
    // through this check.
    QPointer<ProtegerCambiosSinGuardar> self(this);
    bool puede = false;
    try {
        auto pregunta = alSalir_();
        puede = co_await pregunta;
    } catch (...) {
        // Without this reset a callback that throws would leave the guard refusing to ask ever
        // again.
        if (self) self->preguntando_ = false;
        throw;
    }
    if (!self) co_return;
    preguntando_ = false;
    if (puede) cerrarContenedor();
}

bool ProtegerCambiosSinGuardar::cerrarContenedor() {
    if (capa_) {
        // Only when the sheet is still the top layer of its window.
        if (CapaModal::arriba(capa_) != capa_) return false;
        capa_->cerrar();
        return true;
    }
    Navigator* navegador = Navigator::of(this);
    if (!navegador) return false;
    Ruta* ruta = navegador->rutaDe(this);
    if (!ruta || !ruta->esActual() || CapaModal::arriba(this)) return false;
    auto* protegida = qobject_cast<RutaProtegida*>(ruta);
    // The form still counts as changed, so aceptaPop would refuse this pop too without the flag.
    // It is cleared only if the pop fails, so that later tries are guarded again.
    if (protegida) protegida->saliendo_ = true;
    const bool salio = navegador->pop();
    if (!salio && protegida) protegida->saliendo_ = false;
    return salio;
}

bool RutaProtegida::aceptaPop(bool hayDebajo) const {
    if (!Ruta::aceptaPop(hayDebajo)) return false;
    if (saliendo_) return true;
    ProtegerCambiosSinGuardar* guardia = ProtegerCambiosSinGuardar::en(pagina());
    if (!guardia || !guardia->hayCambios()) return true;
    QPointer<ProtegerCambiosSinGuardar> destino(guardia);
    // The question starts from the event loop, once the refused pop has returned. The timer is
    // bound to the guard and is dropped with it.
    QTimer::singleShot(0, guardia, [destino] {
        if (destino) destino->intentarCerrar();
    });
    return false;
}

QCoro::Task<QVariant> mostrarHojaProtegida(QWidget* context, QColor fondo, CapaModal::Constructor contenido) {
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.fondo = fondo;
    o.altoCompleto = true;
    o.asa = false;
    o.clave = QStringLiteral("hoja-protegida");
    CapaModal* capa = CapaModal::abrir(context, std::move(o), contenido);
    // The guard is built inside the sheet: link it now that the layer exists.
    if (auto* guardia = ProtegerCambiosSinGuardar::en(capa->tarjeta())) guardia->setHayCambios(guardia->hayCambios());
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    co_return valor;
}

}  // namespace tolvan
