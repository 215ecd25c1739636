/*
 * Turns a snapshot of the open chat into what the header displays: a subtitle with its typing
 * flag, and the ordered entries of the menu. Both functions work only on their arguments and keep
 * no state, so a result goes stale when the snapshot changes and has to be computed again.
 */
#include "features/workspace/presentation/widgets/cabecera/datos_de_cabecera.h"

namespace tolvan {

SubtituloVivo subtituloVivo(const DatosDeCabecera& datos) {
    // A typing label wins over the stored subtitle: "Ana" gives "Ana está escribiendo…" and true.
    if (datos.escribiendo) return {*datos.escribiendo + QStringLiteral(" está escribiendo…"), true};
    return {datos.subtitulo, false};
}

std::vector<EntradaDeCabecera> entradasDelMenuDeCabecera(const DatosDeCabecera& d, bool conSeleccionar,
                                                         bool conTareas) {
    std::vector<EntradaDeCabecera> r;
    r.push_back({QStringLiteral("info"), NombreDeIcono("info"),
                 d.esGrupo ? QStringLiteral("Info del grupo") : QStringLiteral("Info del contacto")});
    r.push_back({QStringLiteral("buscar"), NombreDeIcono("search"), QStringLiteral("Buscar")});
    // Icon and label name the action offered, not the current state, while the value stays the
    // same either way.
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
    // Blocking needs a direct chat, a server and the person's id; if one is missing the entry is
    // left out. Only blocking is marked as dangerous, unblocking is not.
    if (!d.esGrupo && d.conServidor && d.personaId) {
        r.push_back({QStringLiteral("bloquear"), d.bloqueado ? NombreDeIcono("lock_open") : NombreDeIcono("block"),
                     d.bloqueado ? QStringLiteral("Desbloquear") : QStringLiteral("Bloquear"), !d.bloqueado});
    }
    // Groups and direct chats share this value, so whoever handles it must tell leaving from
    // deleting by the chat.
    r.push_back({QStringLiteral("eliminar"), d.esGrupo ? NombreDeIcono("logout") : NombreDeIcono("delete"),
                 d.esGrupo ? QStringLiteral("Salir del grupo de trabajo") : QStringLiteral("Eliminar chat"), true});
    return r;
}

}  // namespace tolvan
