#pragma once

// A task opened as a ticket: a full page over the workspace that fades in (180 ms) and out
// (140 ms) over the page below, which does not move. Its pop is refused while the unsaved
// changes guard inside its page has changes (the guard then asks).

#include "core/ui/dialogos/proteger_cambios_sin_guardar.h"

#include <QWidget>

namespace tolvan {

class RutaDeTicket : public RutaProtegida {
    Q_OBJECT
public:
    static constexpr int64_t kEntradaMs = 180;
    static constexpr int64_t kSalidaMs = 140;

    // `cuerpo` builds the page body inside the ticket's surface.
    explicit RutaDeTicket(Constructor cuerpo);
    TransicionDeRuta transicion() const override;
};

// The ticket's surface (key "detalle-de-tarea"), in the page background colour.
class SuperficieDeTicket : public QWidget {
    Q_OBJECT
public:
    explicit SuperficieDeTicket(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// `abrirTicket`: pushes a new ticket page with the body on the nearest navigator of the
// context. Gives the route (its `cerrada` says when the page left), or nullptr without a
// navigator.
Ruta* abrirTicket(QWidget* context, Ruta::Constructor cuerpo);
// `showTaskDetailPanel`: the task cards' opener of a task's details, as a ticket page.
Ruta* showTaskDetailPanel(QWidget* context, Ruta::Constructor cuerpo);

}  // namespace tolvan
