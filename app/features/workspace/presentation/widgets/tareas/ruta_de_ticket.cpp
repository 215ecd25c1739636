/*
 * Opens a task's details as a page of its own on the navigator found from a widget. The route
 * holds a builder, not a widget: the surface and the body inside it are made when the route's
 * constructor function is run with a parent.
 */
#include "features/workspace/presentation/widgets/tareas/ruta_de_ticket.h"

#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace tolvan {

RutaDeTicket::RutaDeTicket(Constructor cuerpo)
    : RutaProtegida([cuerpo = std::move(cuerpo)](QWidget* parent) -> QWidget* {
          auto* superficie = new SuperficieDeTicket(parent);
          auto* columna = new QVBoxLayout(superficie);
          columna->setContentsMargins(0, 0, 0, 0);
          columna->setSpacing(0);
          // An empty builder, or one that returns null, leaves a bare surface.
          if (QWidget* cuerpoDePagina = cuerpo ? cuerpo(superficie) : nullptr) {
              columna->addWidget(cuerpoDePagina, 1);
              // Focus given to the surface goes on to the body.
              superficie->setFocusProxy(cuerpoDePagina);
          }
          return superficie;
      }) {}

TransicionDeRuta RutaDeTicket::transicion() const { return {TransicionDeRuta::Tipo::fundido, kEntradaMs, kSalidaMs}; }

SuperficieDeTicket::SuperficieDeTicket(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detalle-de-tarea"));
}

void SuperficieDeTicket::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).fondo);
}

// Without a navigator the builder is never run. The navigator takes ownership of the route, so the
// caller must not delete the returned pointer.
Ruta* abrirTicket(QWidget* context, Ruta::Constructor cuerpo) {
    Navigator* navegador = Navigator::of(context);
    if (!navegador) return nullptr;
    return navegador->push(std::make_unique<RutaDeTicket>(std::move(cuerpo)));
}

Ruta* showTaskDetailPanel(QWidget* context, Ruta::Constructor cuerpo) {
    return abrirTicket(context, std::move(cuerpo));
}

}  // namespace tolvan
