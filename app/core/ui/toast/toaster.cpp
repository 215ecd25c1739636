#include "core/ui/toast/toaster.h"

#include "core/ui/toast/toast_view.h"

#include <stdexcept>

namespace tolvan {
namespace {
QPointer<ToastView>& current() {
    static QPointer<ToastView> instance;
    return instance;
}
}  // namespace

Toaster Toaster::of(QWidget* context, Clock& clock) {
    auto toaster = maybeOf(context, clock);
    if (!toaster) throw std::logic_error("Toaster::of: no window to show a toast on");
    return *toaster;
}

std::optional<Toaster> Toaster::maybeOf(QWidget* context, Clock& clock) {
    if (!context) return std::nullopt;
    return Toaster(context->window(), clock);
}

void Toaster::mostrar(const QString& texto, OpcionesDeToast opciones) {
    if (!mounted()) return;
    ocultar();
    auto* view = new ToastView(overlay_, *clock_, texto, std::move(opciones));
    QPointer<ToastView> self(view);
    view->setAlRemover([self] {
        if (current() == self) current() = nullptr;
        if (self) {
            self->hide();
            self->deleteLater();
        }
    });
    current() = view;
    view->aparecer();
}

void Toaster::ocultar() {
    QPointer<ToastView> view = current();
    current() = nullptr;
    if (view) {
        view->hide();
        view->deleteLater();
    }
}

ToastView* Toaster::enPantalla() { return current(); }

double Toaster::desplazamientoInferior(double alturaTeclado, double alturaVentana) {
    if (alturaTeclado > 0 && alturaVentana - alturaTeclado < 208) return alturaTeclado + 8;
    return alturaTeclado + 88;
}

}  // namespace tolvan
