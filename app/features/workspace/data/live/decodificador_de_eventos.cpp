/*
 * Routes a live frame from its text to one handler of the receptor. The text is decoded into an
 * event, the event's type is looked up in a constant table, and the entry gives both the handler
 * and whether a server change is announced. The order is fixed: announcement first, then the
 * handler, then the request to store the chat if the handler asked for it. No state is kept
 * between frames.
 */
#include "features/workspace/data/live/decodificador_de_eventos.h"

#include <string>
#include <unordered_map>

namespace tolvan {

namespace {

using R = ReceptorDeEventos;

// The keys are views of string literals, which live as long as the program, so they cannot dangle.
// A new type needs a line here; without one it reaches otroTipo and announces no change.
const std::unordered_map<std::string_view, DecodificadorDeEventos::Entrada>& tabla() {
    static const std::unordered_map<std::string_view, DecodificadorDeEventos::Entrada> t = {
        {"message.new", {&R::mensajeNuevo, false}},
        {"message.updated", {&R::mensajeActualizado, false}},
        {"message.rejected", {&R::mensajeRechazado, false}},
        {"message.delivered", {&R::acuseDeEstado, false}},
        {"message.read", {&R::acuseDeEstado, false}},
        {"message.receipt", {&R::acuse, false}},
        {"read.sync", {&R::leidoEnOtroLado, false}},
        {"typing", {&R::escritura, false}},
        {"presence", {&R::presencia, false}},
        {"availability.updated", {&R::disponibilidad, true}},
        {"availability.options.updated", {nullptr, true}},
        {"chat.updated", {&R::chatActualizado, true}},
        {"chat.removed", {&R::chatQuitado, true}},
        {"member.removed", {nullptr, true}},
        {"chat.pinned", {&R::chatFijado, false}},
        {"chat.pinned_message", {&R::mensajeFijado, false}},
        {"chat.archived", {&R::archivoOMarca, false}},
        {"chat.marked_unread", {&R::archivoOMarca, false}},
        {"message.starred", {&R::destacado, false}},
        {"chat_filters.updated", {&R::filtrosActualizados, false}},
        {"milestone.updated", {&R::tareaActualizada, true}},
        {"label.updated", {&R::etiqueta, false}},
        {"label.deleted", {&R::etiqueta, false}},
        {"board.reordered", {&R::tableroReordenado, false}},
        {"tablero.columnas", {&R::columnasDelTablero, false}},
        {"link.presence", {&R::presenciaDeEnlace, false}},
        {"link.closed", {&R::enlaceCerrado, false}},
        {"equipos.updated", {nullptr, true}},
        {"mi_tablero.updated", {nullptr, true}},
        {"pedido.actualizado", {nullptr, true}},
    };
    return t;
}

}  // namespace

// The pointer leads into the static table and stays valid for the whole process. A null result
// means an unknown type, which differs from a known entry whose handler is null.
const DecodificadorDeEventos::Entrada* DecodificadorDeEventos::entradaDe(std::string_view tipo) {
    const auto& t = tabla();
    const auto it = t.find(tipo);
    return it == t.end() ? nullptr : &it->second;
}

void DecodificadorDeEventos::despachar(const QString& texto, ReceptorDeEventos& receptor) {
    // Needs a name: the view below points into these bytes, which must live until decoding ends.
    // The event keeps its own copies, so nothing refers to them afterwards.
    const QByteArray utf8 = texto.toUtf8();
    const auto evento = EventoEnVivo::decodificar(std::string_view(utf8.constData(), utf8.size()));
    if (evento) despachar(*evento, receptor);
}

void DecodificadorDeEventos::despachar(const EventoEnVivo& evento, ReceptorDeEventos& receptor) {
    const Entrada* entrada = entradaDe(evento.tipo());
    // Comes before the envelope check on purpose of order: a "chat.updated" whose chatId is a
    // number still announces the change, and then stops without running its handler.
    if (entrada && entrada->cambioDelServidor) receptor.cambioDelServidor();
    if (!evento.envolturaCompleta()) return;
    // Unknown types and entries without a handler both end in otroTipo. For "equipos.updated" that
    // means cambioDelServidor first, then otroTipo.
    const Manejador manejador = entrada && entrada->manejador ? entrada->manejador : &R::otroTipo;
    const bool guardar = (receptor.*manejador)(evento);
    // Tests that a chat id is present, not that it has content: an empty text still counts as one.
    if (guardar && evento.chatId()) receptor.guardarChat(*evento.chatId());
}

}  // namespace tolvan
