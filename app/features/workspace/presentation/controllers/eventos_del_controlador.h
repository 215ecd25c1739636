/*
 * Connects the live events to the workspace controller. An instance keeps no state besides a
 * reference to the controller, so every effect of an event lands there, and what one event changed
 * is seen by the next through it. The overrides return a bool to their caller, which tells apart
 * events that end in a notification of the frame from those that need none.
 */
#pragma once

#include "features/workspace/data/live/receptor_de_eventos.h"

namespace tolvan {

// A declaration is enough for the reference; the full class is needed only where the handlers are
// defined.
class WorkspaceController;

// The workspace controller's handlers of the live events, one per type, picked by
// `DecodificadorDeEventos`. Each applies its event to the controller's state.
class EventosDelControlador final : public ReceptorDeEventos {
public:
    // The controller is not owned and must outlive this object.
    explicit EventosDelControlador(WorkspaceController& controlador) : c_(controlador) {}

    void cambioDelServidor() override;
    bool mensajeNuevo(const EventoEnVivo& evento) override;
    bool mensajeActualizado(const EventoEnVivo& evento) override;
    bool mensajeRechazado(const EventoEnVivo& evento) override;
    bool acuseDeEstado(const EventoEnVivo& evento) override;
    bool acuse(const EventoEnVivo& evento) override;
    bool leidoEnOtroLado(const EventoEnVivo& evento) override;
    bool escritura(const EventoEnVivo& evento) override;
    bool presencia(const EventoEnVivo& evento) override;
    bool disponibilidad(const EventoEnVivo& evento) override;
    bool chatActualizado(const EventoEnVivo& evento) override;
    // Sends its own notification, and so returns false even after a removal.
    bool chatQuitado(const EventoEnVivo& evento) override;
    bool chatFijado(const EventoEnVivo& evento) override;
    bool mensajeFijado(const EventoEnVivo& evento) override;
    bool archivoOMarca(const EventoEnVivo& evento) override;
    bool destacado(const EventoEnVivo& evento) override;
    bool filtrosActualizados(const EventoEnVivo& evento) override;
    bool tareaActualizada(const EventoEnVivo& evento) override;
    bool etiqueta(const EventoEnVivo& evento) override;
    bool tableroReordenado(const EventoEnVivo& evento) override;
    bool columnasDelTablero(const EventoEnVivo& evento) override;
    bool presenciaDeEnlace(const EventoEnVivo& evento) override;
    bool enlaceCerrado(const EventoEnVivo& evento) override;
    bool otroTipo(const EventoEnVivo& evento) override;
    // Takes a chat id rather than an event, and passes it to the controller to be stored.
    void guardarChat(const QString& chatId) override;

private:
    WorkspaceController& c_;
};

}  // namespace tolvan
