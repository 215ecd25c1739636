/*
 * Turns the controller's chat, member and contact maps into the plain values the contact and group
 * panels draw, and hands group creation and wallpaper changes back to the controller. The rights
 * are gathered first, from a chat map or from the controller, and the panel's permissions and each
 * member's menu are then derived from them and the chat. The create-group functions share one key
 * scheme, so the keys chosen in the dialog have to be resolved against the same contacts, in the
 * same order, that were offered.
 */
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

QString texto(const Json& map, const char* clave) { return textoDe(map, clave).value_or(QString()); }

// A missing or empty own id matches nobody; otherwise a member without an id would pass for the
// user.
bool esYo(const DerechosEnElGrupo& derechos, const QString& id) {
    return derechos.miId && !derechos.miId->isEmpty() && *derechos.miId == id;
}

}  // namespace

Chat resumenDelChatActivo(const WorkspaceController& controller) { return Chat::resumen(controller.activeChat()); }

DerechosEnElGrupo derechosDe(const Json& chat, const QuienSoy& yo) {
    DerechosEnElGrupo d;
    d.administra = puedeAdministrar(chat, yo);
    d.esAdmin = esAdministradorDe(chat, yo);
    d.puedeEliminar = puedeEliminarElGrupo(chat, yo);
    d.miId = yo.miUserId;
    return d;
}

DerechosEnElGrupo derechosDelGrupoActivo(const WorkspaceController& controller) {
    DerechosEnElGrupo d;
    d.administra = controller.canManageActiveChat();
    d.esAdmin = controller.isActiveChatAdmin();
    d.puedeEliminar = controller.puedoEliminarGrupo();
    d.miId = controller.myUserId();
    return d;
}

PermisosDelPanel permisosDelPanel(const Json& chat, const DerechosEnElGrupo& derechos) {
    PermisosDelPanel p;
    p.editarNombre = derechos.administra;
    p.filaDePolitica = derechos.administra;
    // A manager who is not an admin gets the row with a fixed switch: administra true and esAdmin
    // false give filaDePolitica true and politicaHabilitada false.
    p.politicaHabilitada = derechos.administra && derechos.esAdmin;
    // The field's presence decides, not its value: a chat holding false still gets the row, so
    // that it can be switched on again.
    p.filaDeAsistentes = derechos.esAdmin && campo(chat, "agentesPermitidos") != nullptr;
    p.agregar = derechos.administra;
    p.accesosExternos = derechos.administra;
    p.eliminarGrupo = derechos.puedeEliminar;
    return p;
}

// For a user with both rights, an unprotected member yields "admin" and "remove", a protected one
// who is not admin yields "admin" alone, and a protected admin yields an empty list.
QStringList opcionesDeMiembro(const Json& chat, const DerechosEnElGrupo& derechos, const Member& miembro) {
    QStringList r;
    if (esYo(derechos, miembro.id)) return r;
    const bool protegido = esMiembroProtegidoEn(chat, miembro);
    // A protected member who is admin keeps the role; one who is not can be made admin.
    if (derechos.esAdmin && !(protegido && miembro.isAdmin)) r << QStringLiteral("admin");
    if (derechos.administra && !protegido) r << QStringLiteral("remove");
    return r;
}

// The result is a copy, so it does not depend on the contact list afterwards. With a server, an id
// that no contact has gives the empty object even if a name would match.
Json contactoDelChat(const Json& chat, const JsonList& contactos, const std::optional<QString>& persona, bool demo) {
    // An empty id must not be searched for: a contact without an id also reads as empty and would
    // match.
    if (persona && !persona->isEmpty())
        for (const auto& c : contactos)
            if (texto(c, "id") == *persona) return c;
    // Names collide between people: only the demo workspace, whose contacts may lack an id,
    // matches by name.
    if (demo) {
        const QString nombre = texto(chat, "name");
        // The field test keeps a chat without a name from matching the first contact without one,
        // since both read as an empty text.
        for (const auto& c : contactos)
            if (campo(c, "name") && texto(c, "name") == nombre) return c;
    }
    return Json::object();
}

// A returned id is never empty, so having a value is enough for the caller to show the block row.
std::optional<QString> personaParaBloquear(const Json& chat, const std::optional<QString>& persona, bool conServidor) {
    if (!conServidor || esVerdadero(chat, "isSelf")) return std::nullopt;
    if (esVerdadero(chat, "isGroup") || esVerdadero(chat, "isBroadcast")) return std::nullopt;
    if (!persona || persona->isEmpty()) return std::nullopt;
    return persona;
}

FichaDeContacto fichaDeContacto(const WorkspaceController& controller) {
    const Json& chat = controller.activeChat();
    const std::optional<QString> persona = controller.personaDelChat(chat);
    const Json contacto = contactoDelChat(chat, controller.contacts(), persona, !controller.modoServidor());
    FichaDeContacto f;
    f.chatId = texto(chat, "id");
    f.nombre = texto(chat, "name");
    f.usuario = texto(contacto, "username");
    f.telefono = texto(contacto, "phone");
    f.foto = texto(contacto, "avatarUrl");
    f.silenciado = esVerdadero(chat, "isMuted");
    f.bloquear = personaParaBloquear(chat, persona, controller.modoServidor());
    // The controller is asked only when there is somebody to block; otherwise this stays false.
    f.bloqueado = f.bloquear && controller.estaBloqueado(f.bloquear);
    return f;
}

FotoDelGrupo fotoDelGrupo(const WorkspaceController& controller) {
    const Json& chat = controller.activeChat();
    const DerechosEnElGrupo derechos = derechosDelGrupoActivo(controller);
    FotoDelGrupo g;
    g.chatId = texto(chat, "id");
    g.nombre = texto(chat, "name");
    g.foto = texto(chat, "avatarUrl");
    const Json* soloAdmins = campo(chat, "adminsOnlyManage");
    // Only a boolean false opens the group to everyone: a missing field or a value of another type
    // counts as true.
    g.soloAdmins = !(soloAdmins && soloAdmins->is_boolean() && !soloAdmins->get<bool>());
    const Json* asistentes = campo(chat, "agentesPermitidos");
    // Read in the same way, so a chat without the field gives true here while permisosDelPanel
    // hides its row.
    g.asistentes = !(asistentes && asistentes->is_boolean() && !asistentes->get<bool>());
    for (const auto& t : controller.visibleMilestones())
        if (WorkspaceController::workflowOfMilestone(t) != TaskWorkflow::completed) ++g.tareasAbiertas;
    g.permisos = permisosDelPanel(chat, derechos);
    g.esAdmin = derechos.esAdmin;
    // The menus use the same rights as the permissions above, so one snapshot can't mix two
    // different answers.
    for (const Member& m : controller.activeMembersTyped())
        g.miembros.push_back({m, esYo(derechos, m.id), opcionesDeMiembro(chat, derechos, m)});
    return g;
}

// Zero is settled before the short form is looked at, as both forms share that text. For 3 the
// result is "3 abiertas" or "3 tareas abiertas".
QString textoDeAbiertas(int n, bool corto) {
    if (n == 0) return QStringLiteral("Sin tareas abiertas");
    if (corto) return n == 1 ? QStringLiteral("1 abierta") : QStringLiteral("%1 abiertas").arg(n);
    return n == 1 ? QStringLiteral("1 tarea abierta") : QStringLiteral("%1 tareas abiertas").arg(n);
}

QSet<QString> idsDeMiembrosActivos(const WorkspaceController& controller) {
    QSet<QString> r;
    for (const auto& m : controller.activeMembers()) {
        const QString id = texto(m, "id");
        // An empty id would make a contact without an id look like a member.
        if (!id.isEmpty()) r.insert(id);
    }
    return r;
}

namespace {

// A contact without an id at index 4 gets "#4". The index is that of the full list, so filtering
// or reordering the list before the choice is resolved would make the key name another contact.
QString claveDeContacto(const Json& contacto, size_t posicion) {
    const QString id = texto(contacto, "id");
    return id.isEmpty() ? QStringLiteral("#%1").arg(posicion) : id;
}

}  // namespace

std::vector<ContactoParaElegir> contactosParaElegir(const JsonList& contactos) {
    std::vector<ContactoParaElegir> r;
    r.reserve(contactos.size());
    for (size_t i = 0; i < contactos.size(); ++i)
        r.push_back({claveDeContacto(contactos[i], i), texto(contactos[i], "name")});
    return r;
}

JsonList contactosElegidos(const JsonList& contactos, const QSet<QString>& claves) {
    JsonList r;
    // Walks the list rather than the set, because a QSet has no order. Keys that fit no contact
    // are ignored, and contacts sharing a chosen id are all taken.
    for (size_t i = 0; i < contactos.size(); ++i)
        if (claves.contains(claveDeContacto(contactos[i], i))) r.push_back(contactos[i]);
    return r;
}

std::vector<ContactoParaElegir> contactosParaElegir(const WorkspaceController& controller) {
    return contactosParaElegir(controller.contacts());
}

// The keys are resolved against the contacts held at the time of this call, so a key such as "#2"
// takes whichever contact is third by then.
QCoro::Task<std::optional<QString>> crearGrupoCon(WorkspaceController& controller, QString nombre,
                                                  const QSet<QString>& claves) {
    // Not a coroutine: the controller's task takes its arguments by value.
    return controller.createGroup(std::move(nombre), contactosElegidos(controller.contacts(), claves),
                                  controller.profileName());
}

QCoro::Task<void> ponerFondoDeColor(WorkspaceController& controller, QString chatId, bool paraTodos,
                                    const QString& nombre) {
    std::optional<Json> fondo;
    // Without a value the controller gets the same request as from quitarFondo. Any other name is
    // sent unchecked: "azul" becomes an object with type "color" and value "azul".
    if (nombre != QLatin1String("predeterminado")) fondo = Json{{"type", "color"}, {"value", nombre.toStdString()}};
    return controller.setChatWallpaper(std::move(chatId), paraTodos, std::move(fondo));
}

QCoro::Task<void> quitarFondo(WorkspaceController& controller, QString chatId, bool paraTodos) {
    return controller.setChatWallpaper(std::move(chatId), paraTodos, std::nullopt);
}

}  // namespace tolvan
