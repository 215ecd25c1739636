#pragma once

#include "features/workspace/data/live/evento_en_vivo.h"

namespace tolvan {

// What handles the live events: one function per event type (or family of types that are
// handled alike). `DecodificadorDeEventos` picks the function from its table by the frame's
// type. A handler returns true when the frame's chat is to be written through to the store
// after it ran; an early exit returns false.
class ReceptorDeEventos {
public:
    virtual ~ReceptorDeEventos() = default;

    // The server says something changed that screens may want to fetch again; called before
    // the event's own handler.
    virtual void cambioDelServidor() = 0;

    // "message.new"
    virtual bool mensajeNuevo(const EventoEnVivo& evento) = 0;
    // "message.updated"
    virtual bool mensajeActualizado(const EventoEnVivo& evento) = 0;
    // "message.rejected"
    virtual bool mensajeRechazado(const EventoEnVivo& evento) = 0;
    // "message.delivered" and "message.read": a receipt that moves the messages' status.
    virtual bool acuseDeEstado(const EventoEnVivo& evento) = 0;
    // "message.receipt": a receipt shown only in the message's details.
    virtual bool acuse(const EventoEnVivo& evento) = 0;
    // "read.sync": the chat was read on another device.
    virtual bool leidoEnOtroLado(const EventoEnVivo& evento) = 0;
    // "typing"
    virtual bool escritura(const EventoEnVivo& evento) = 0;
    // "presence"
    virtual bool presencia(const EventoEnVivo& evento) = 0;
    // "availability.updated"
    virtual bool disponibilidad(const EventoEnVivo& evento) = 0;
    // "chat.updated"
    virtual bool chatActualizado(const EventoEnVivo& evento) = 0;
    // "chat.removed"
    virtual bool chatQuitado(const EventoEnVivo& evento) = 0;
    // "chat.pinned"
    virtual bool chatFijado(const EventoEnVivo& evento) = 0;
    // "chat.pinned_message"
    virtual bool mensajeFijado(const EventoEnVivo& evento) = 0;
    // "chat.archived" and "chat.marked_unread"
    virtual bool archivoOMarca(const EventoEnVivo& evento) = 0;
    // "message.starred"
    virtual bool destacado(const EventoEnVivo& evento) = 0;
    // "chat_filters.updated"
    virtual bool filtrosActualizados(const EventoEnVivo& evento) = 0;
    // "milestone.updated"
    virtual bool tareaActualizada(const EventoEnVivo& evento) = 0;
    // "label.updated" and "label.deleted"
    virtual bool etiqueta(const EventoEnVivo& evento) = 0;
    // "board.reordered"
    virtual bool tableroReordenado(const EventoEnVivo& evento) = 0;
    // "tablero.columnas"
    virtual bool columnasDelTablero(const EventoEnVivo& evento) = 0;
    // "link.presence"
    virtual bool presenciaDeEnlace(const EventoEnVivo& evento) = 0;
    // "link.closed"
    virtual bool enlaceCerrado(const EventoEnVivo& evento) = 0;
    // Any other type (including the ones only counted as a change of the server).
    virtual bool otroTipo(const EventoEnVivo& evento) = 0;

    // After a handler that returned true, for a frame that names a chat.
    virtual void guardarChat(const QString& chatId) = 0;
};

}  // namespace tolvan
