/*
 * Builds the open chat's header as one snapshot of values read from the workspace controller, with
 * the subtitle and the new-task label worked out by two functions that need no controller. The
 * snapshot does not follow later changes; it has to be taken again.
 */
#include "features/workspace/presentation/viewmodels/foto_de_cabecera.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"

#include <nlohmann/json.hpp>

namespace tolvan {

QString subtituloDeCabecera(bool esGrupo, const std::optional<QString>& disponibilidad) {
    if (esGrupo) return QStringLiteral("Grupo de trabajo");
    // An empty availability counts as none, so the subtitle is never blank.
    if (disponibilidad && !disponibilidad->isEmpty()) return *disponibilidad;
    return QStringLiteral("Chat directo");
}

QString textoNuevaTarea(bool privadoConTickets) {
    return privadoConTickets ? QStringLiteral("Nueva tarea") : QStringLiteral("Nueva tarea para un grupo");
}

std::optional<DatosDeCabecera> datosDeCabecera(const WorkspaceController& c) {
    const Json& chat = c.activeChat();
    if (c.chatCerrado() || !chat.is_object()) return std::nullopt;
    DatosDeCabecera d;
    d.id = textoDe(chat, "id").value_or(QString());
    d.nombre = textoDe(chat, "name").value_or(QString());
    d.esGrupo = esVerdadero(chat, "isGroup");
    d.fotoUrl = ApiConfig::mediaUrl(textoDe(chat, "avatarUrl"));
    d.colorDeEquipo = textoDe(chat, "equipoColor");
    d.silenciado = esVerdadero(chat, "isMuted");
    std::optional<QString> disponibilidad;
    // For a group the availability is not asked for, so the ring stays unset.
    if (!d.esGrupo) {
        if (const auto opcion = c.availabilityForChat(chat)) disponibilidad = opcion->name;
        d.anillo = c.availabilityColorForChat(chat);
    }
    d.subtitulo = subtituloDeCabecera(d.esGrupo, disponibilidad);
    d.textoNuevaTarea = textoNuevaTarea(WorkspaceController::esPrivadoConTickets(chat));
    d.escribiendo = c.activeTypingLabel();
    // Must be set before personaParaBloquear below, which takes it as an argument.
    d.conServidor = c.modoServidor();
    const std::optional<QString> persona = c.personaDelChat(chat);
    // Only a direct chat exposes the person here; personaId is decided apart, by
    // personaParaBloquear.
    if (!d.esGrupo) d.persona = persona;
    d.personaId = personaParaBloquear(chat, persona, d.conServidor);
    // Without a person to block, the controller is not asked and the result is false.
    d.bloqueado = d.personaId && c.estaBloqueado(d.personaId);
    return d;
}

}  // namespace tolvan
