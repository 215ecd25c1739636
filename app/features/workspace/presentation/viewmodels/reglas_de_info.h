#pragma once

// The rules of the contact and group information panels, apart from their widgets: which
// controls the group panel offers to whom, which contact record belongs to a direct chat,
// and who the contact panel offers to block.

#include "core/json.h"
#include "features/workspace/domain/models/chat.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/presentation/controllers/lista/derechos_en_el_grupo.h"

#include <QString>
#include <QStringList>

#include <QSet>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// The active chat's row (Chat::resumen): an empty row when there is none.
Chat resumenDelChatActivo(const WorkspaceController& controller);

// The controller's four answers about the active group, and the own id.
struct DerechosEnElGrupo {
    bool administra = false;     // canManageActiveChat
    bool esAdmin = false;        // isActiveChatAdmin
    bool puedeEliminar = false;  // puedoEliminarGrupo
    std::optional<QString> miId;
};

// The answers for a chat map (the controller's rules, for tests and look programs).
DerechosEnElGrupo derechosDe(const Json& chat, const QuienSoy& yo);
// The answers of the controller for its active chat.
DerechosEnElGrupo derechosDelGrupoActivo(const WorkspaceController& controller);

// What the group panel shows, control by control.
struct PermisosDelPanel {
    bool editarNombre = false;        // edit button, camera badge, photo menu
    bool filaDePolitica = false;      // "Solo administradores pueden editar el grupo"
    bool politicaHabilitada = false;  // its switch can be moved
    bool filaDeAsistentes = false;    // "Permitir asistentes de los miembros"
    bool agregar = false;             // "Agregar"
    bool accesosExternos = false;     // "Accesos externos"
    bool eliminarGrupo = false;       // "Eliminar grupo de trabajo"
};
PermisosDelPanel permisosDelPanel(const Json& chat, const DerechosEnElGrupo& derechos);

// The option ids of a member's menu, in menu order: "admin", "remove". The own row has none.
QStringList opcionesDeMiembro(const Json& chat, const DerechosEnElGrupo& derechos, const Member& miembro);

// The contact record of a direct chat: the contact whose id is the chat's person, else (only
// in the demo workspace, whose contacts may have no id) the first whose name equals the
// chat's name; an empty map when none matches.
Json contactoDelChat(const Json& chat, const JsonList& contactos, const std::optional<QString>& persona, bool demo);

// Whom the contact panel offers to block: the chat's person, with a server only, never in
// the own notes chat (that would be the user's own id).
std::optional<QString> personaParaBloquear(const Json& chat, const std::optional<QString>& persona, bool conServidor);

// What the contact panel shows of the active chat, read once per build.
struct FichaDeContacto {
    QString chatId;
    QString nombre;
    QString usuario;   // empty when unknown
    QString telefono;  // empty when unknown
    QString foto;      // media path; empty: none
    bool silenciado = false;
    std::optional<QString> bloquear;  // whom the block row concerns; none: no row
    bool bloqueado = false;
};
FichaDeContacto fichaDeContacto(const WorkspaceController& controller);

// What the group panel shows of the active chat, read once per build.
struct FilaDeMiembro {
    Member miembro;
    bool esYo = false;
    QStringList opciones;  // as opcionesDeMiembro
};
struct FotoDelGrupo {
    QString chatId;
    QString nombre;
    QString foto;            // media path; empty: none
    bool soloAdmins = true;  // `adminsOnlyManage` not exactly false
    bool asistentes = true;  // `agentesPermitidos` not exactly false
    int tareasAbiertas = 0;  // not closed, not completed
    PermisosDelPanel permisos;
    bool esAdmin = false;
    std::vector<FilaDeMiembro> miembros;
};
FotoDelGrupo fotoDelGrupo(const WorkspaceController& controller);
// "Sin tareas abiertas", "1 abierta" / "1 tarea abierta", "<n> abiertas" / "<n> tareas abiertas".
QString textoDeAbiertas(int n, bool corto);

// The ids of the active chat's members (the add-member dialog marks them "Ya está").
QSet<QString> idsDeMiembrosActivos(const WorkspaceController& controller);

// One contact of the create-group dialog. The key is the contact's id, so that two people
// with the same name are chosen apart; a contact without an id (only in the demo workspace)
// is keyed by its place in the list.
struct ContactoParaElegir {
    QString clave;
    QString nombre;
};
std::vector<ContactoParaElegir> contactosParaElegir(const JsonList& contactos);
// The chosen contacts' maps, in the list's order.
JsonList contactosElegidos(const JsonList& contactos, const QSet<QString>& claves);
// The controller's contacts, to choose from.
std::vector<ContactoParaElegir> contactosParaElegir(const WorkspaceController& controller);
// Creates the group with the chosen contacts (keys as contactosParaElegir), the user as its
// creator; the failure's text, or nothing.
QCoro::Task<std::optional<QString>> crearGrupoCon(WorkspaceController& controller, QString nombre,
                                                  const QSet<QString>& claves);

// Gives the chat (or, `paraTodos`, every chat without one of its own) the background colour
// named `nombre`; "predeterminado" takes the chosen one away.
QCoro::Task<void> ponerFondoDeColor(WorkspaceController& controller, QString chatId, bool paraTodos,
                                    const QString& nombre);
// Takes the chosen background of the chat (or, `paraTodos`, the general one) away.
QCoro::Task<void> quitarFondo(WorkspaceController& controller, QString chatId, bool paraTodos);

}  // namespace tolvan
