#include "features/workspace/presentation/widgets/cabecera/datos_de_cabecera.h"

#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/reglas_de_info.h"

#include <nlohmann/json.hpp>

namespace tolvan {

QString subtituloDeCabecera(bool esGrupo, const std::optional<QString>& disponibilidad) {
    if (esGrupo) return QStringLiteral("Grupo de trabajo");
    if (disponibilidad && !disponibilidad->isEmpty()) return *disponibilidad;
    return QStringLiteral("Chat directo");
}

SubtituloVivo subtituloVivo(const DatosDeCabecera& datos) {
    if (datos.escribiendo) return {*datos.escribiendo + QStringLiteral(" está escribiendo…"), true};
    return {datos.subtitulo, false};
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
    if (!d.esGrupo) {
        if (const auto opcion = c.availabilityForChat(chat)) disponibilidad = opcion->name;
        d.anillo = c.availabilityColorForChat(chat);
    }
    d.subtitulo = subtituloDeCabecera(d.esGrupo, disponibilidad);
    d.textoNuevaTarea = textoNuevaTarea(WorkspaceController::esPrivadoConTickets(chat));
    d.escribiendo = c.activeTypingLabel();
    d.conServidor = c.modoServidor();
    d.personaId = personaParaBloquear(chat, c.personaDelChat(chat), d.conServidor);
    d.bloqueado = d.personaId && c.estaBloqueado(d.personaId);
    return d;
}

std::vector<EntradaDeCabecera> entradasDelMenuDeCabecera(const DatosDeCabecera& d, bool conSeleccionar,
                                                         bool conTareas) {
    std::vector<EntradaDeCabecera> r;
    r.push_back({QStringLiteral("info"), NombreDeIcono("info"),
                 d.esGrupo ? QStringLiteral("Info del grupo") : QStringLiteral("Info del contacto")});
    r.push_back({QStringLiteral("buscar"), NombreDeIcono("search"), QStringLiteral("Buscar")});
    r.push_back(
        {QStringLiteral("silenciar"),
         d.silenciado ? NombreDeIcono("notifications_active") : NombreDeIcono("notifications_off"),
         d.silenciado ? QStringLiteral("Reactivar notificaciones") : QStringLiteral("Silenciar notificaciones")});
    if (d.esGrupo) {
        if (conTareas)
            r.push_back({QStringLiteral("tablero"), NombreDeIcono("view_kanban"), QStringLiteral("Tablero del grupo")});
        r.push_back({QStringLiteral("copiar-link"), NombreDeIcono("link"), QStringLiteral("Copiar link del grupo")});
    } else if (conTareas) {
        r.push_back({QStringLiteral("nueva-tarea"), NombreDeIcono("add_task"), d.textoNuevaTarea});
    }
    if (conSeleccionar)
        r.push_back(
            {QStringLiteral("seleccionar"), NombreDeIcono("check_box"), QStringLiteral("Seleccionar mensajes")});
    if (!d.esGrupo && d.conServidor && d.personaId) {
        r.push_back({QStringLiteral("bloquear"), d.bloqueado ? NombreDeIcono("lock_open") : NombreDeIcono("block"),
                     d.bloqueado ? QStringLiteral("Desbloquear") : QStringLiteral("Bloquear"), !d.bloqueado});
    }
    r.push_back({QStringLiteral("eliminar"), d.esGrupo ? NombreDeIcono("logout") : NombreDeIcono("delete"),
                 d.esGrupo ? QStringLiteral("Salir del grupo de trabajo") : QStringLiteral("Eliminar chat"), true});
    return r;
}

}  // namespace tolvan
