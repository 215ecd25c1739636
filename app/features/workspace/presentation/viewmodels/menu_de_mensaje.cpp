/*
 * Builds the entries of a message's menu from its map and the controller's state. menuDeMensaje
 * collects them in a fixed order, first tasks and copying, then the general actions, and a second
 * pass can cut the list down to what the selection bar and the task island do not offer. An
 * ordinary entry has a value, which names the action, and a separate key; the cut works on the
 * values. Rights and chat type are read from the active chat, so the message must belong to it.
 */
#include "features/workspace/presentation/viewmodels/menu_de_mensaje.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/mensajes/reenvios.h"
#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/info_de_mensaje.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {
namespace {

// The key is the value behind a fixed prefix: "copy" gives "menu-mensaje-copy". Callers that need
// another key overwrite clave afterwards. The value is read as Latin-1, so it must hold no
// character beyond that set.
EntradaDelMenuDeMensaje entrada(const char* valor, const QString& etiqueta, NombreDeIcono icono, bool peligro = false) {
    const QString v = QString::fromLatin1(valor);
    return {v, etiqueta, icono, QStringLiteral("menu-mensaje-") + v, peligro, false};
}

// Its value is empty and just the last flag is set, which is why valores() and the cut test that
// flag before they read the value.
EntradaDelMenuDeMensaje divisor() { return {{}, {}, std::nullopt, {}, false, true}; }

// Whether my display name (trimmed) is among the task's assignees (each trimmed).
bool yaSoyResponsable(const WorkspaceController& c, const QString& messageId) {
    const std::optional<Json> tarea = c.milestoneDeMensaje(messageId);
    if (!tarea) return false;
    // The match is by name, case included; assignees that are not text are passed over.
    const QString yo = c.profileName().trimmed();
    const Json* responsables = campo(*tarea, "assignees");
    if (!responsables || !responsables->is_array()) return false;
    return std::any_of(responsables->begin(), responsables->end(), [&](const Json& r) {
        return r.is_string() && QString::fromStdString(r.get<std::string>()).trimmed() == yo;
    });
}

// Appends to r, which menuDeMensaje passes in empty. The divider test further down relies on that,
// because it takes a non-empty list to mean that a task entry was added.
void agregarTareasYCopia(std::vector<EntradaDelMenuDeMensaje>& r, const WorkspaceController& c, const Json& m,
                         bool equipos) {
    const QString id = textoDe(m, "id").value_or(QString());
    const QString tipo = textoDe(m, "type").value_or(QString());
    const QString texto = textoDe(m, "text").value_or(QString());
    const QString media = textoDe(m, "mediaUrl").value_or(QString());
    const bool tickets = WorkspaceController::llevaTickets(c.activeChat());
    // An unsent message has only a temporary id, which the server does not know: a task made
    // from it would point at nothing. A message that is a task already opens it (filled flag).
    const bool noEnviado = WorkspaceController::esNoEnviado(m);
    if (tickets && !noEnviado) {
        const bool yaEsTarea = c.mensajeYaEsHito(m);
        const bool enGrupoConEquipos = equipos && esVerdadero(c.activeChat(), "isGroup");
        // An existing task wins over the other labels: in a group with teams, a message that is a
        // task reads "Abrir tarea" and one that is not reads "Tarea en este grupo". The value is
        // "milestone" in all three cases, so it does not tell opening from creating.
        const QString etiqueta = yaEsTarea           ? QStringLiteral("Abrir tarea")
                                 : enGrupoConEquipos ? QStringLiteral("Tarea en este grupo")
                                                     : QStringLiteral("Convertir en tarea");
        r.push_back(entrada("milestone", etiqueta, yaEsTarea ? NombreDeIcono("flag") : NombreDeIcono("outlined_flag")));
    }
    // Asking another team: in groups of an organisation with teams, for any message but a
    // system one; an unsent message has no id the request could point at yet.
    if (equipos && esVerdadero(c.activeChat(), "isGroup") && tipo != QLatin1String("system") && !noEnviado)
        r.push_back(itemCrearTareaDesdeMensaje());
    if (tickets && !id.isEmpty() && c.milestoneDeMensaje(id) && !yaSoyResponsable(c, id))
        r.push_back(entrada("me_encargo", QStringLiteral("Yo me encargo"), "back_hand"));
    // Takes the place of the "milestone" entry in chats without tasks, so a menu holds at most one
    // of the two.
    if (!tickets && !noEnviado)
        r.push_back(entrada("share_milestone", QStringLiteral("Compartir como tarea"), "assignment"));
    // Separates the task entries from the rest. An unsent message with no task, in a chat with
    // tasks, adds nothing above, and its menu then starts without a divider.
    if (!r.empty()) r.push_back(divisor());
    if (!texto.isEmpty() && textoCopiableDe(tipo))
        r.push_back(entrada("copy", QStringLiteral("Copiar"), "content_copy"));
    if (tipo == QLatin1String("sticker") && !media.isEmpty()) {
        const bool favorito = c.esStickerFavorito(media);
        r.push_back(entrada("sticker-favorito",
                            favorito ? QStringLiteral("Quitar de favoritos") : QStringLiteral("Agregar a favoritos"),
                            favorito ? NombreDeIcono("star") : NombreDeIcono("star_border")));
    }
    // An image can be used from the bytes held in its map or from its address: one is enough, and
    // a "bytes" value of another JSON type does not count.
    const Json* bytes = campo(m, "bytes");
    if (tipo == QLatin1String("image") && ((bytes && bytes->is_binary()) || !media.isEmpty()))
        r.push_back(entrada("crear-sticker", QStringLiteral("Crear sticker"), "auto_awesome"));
    // The address goes in as an optional, so tengoSticker gets a missing one as nothing and not as
    // an empty text.
    if (tipo == QLatin1String("sticker") && !c.tengoSticker(textoDe(m, "mediaUrl")))
        r.push_back(entrada("adopt-sticker", QStringLiteral("Agregar a mis stickers"), "add_reaction"));
}

// Responder and Eliminar are added without a condition; each entry between them has its own test.
// The order of the calls is the order of the menu.
void agregarAcciones(std::vector<EntradaDelMenuDeMensaje>& r, const WorkspaceController& c, const Json& m,
                     const QString& chatId) {
    const QString id = textoDe(m, "id").value_or(QString());
    const QString texto = textoDe(m, "text").value_or(QString());
    r.push_back(entrada("reply", QStringLiteral("Responder"), "reply"));
    const bool fijable = WorkspaceController::sePuedeFijar(m);
    // Pinning takes both a right in the chat and a message that can be pinned; starring, below,
    // does not ask for that right.
    if (c.puedoFijarMensajes(c.activeChat()) && fijable) {
        const auto fijado = c.mensajeFijadoDe(chatId);
        // The unpin entry goes to the message pinned now; on another one the menu offers to pin.
        // The empty-id test keeps a message without an id from matching a pin whose id is empty
        // too.
        const bool esEste = fijado && !id.isEmpty() && fijado->messageId == id;
        auto e = entrada(esEste ? "desfijar" : "fijar", esEste ? QStringLiteral("Desfijar") : QStringLiteral("Fijar"),
                         "push_pin");
        // One key for both states: entrada() would have given "menu-mensaje-desfijar" to the
        // pinned one.
        e.clave = QStringLiteral("menu-mensaje-fijar");
        r.push_back(e);
    }
    const bool destacado = WorkspaceController::esDestacado(m);
    // A starred message keeps the entry even when it does not pass sePuedeFijar, so that its star
    // can be taken away.
    if (fijable || destacado) {
        auto e = entrada(destacado ? "quitar_destacado" : "destacar",
                         destacado ? QStringLiteral("Quitar destacado") : QStringLiteral("Destacar"), "star");
        e.clave = QStringLiteral("menu-mensaje-destacar");
        r.push_back(e);
    }
    if (mensajeSeleccionable(m)) r.push_back(entrada("select", QStringLiteral("Seleccionar"), "check_box"));
    if (sePuedeReenviar(m)) r.push_back(entrada("forward", QStringLiteral("Reenviar"), "forward"));
    // The short reading (kind and address) is all the question needs, and it never throws.
    if (sePuedeDescargar(Message::respaldo(m)))
        r.push_back(entrada("descargar", QStringLiteral("Descargar"), "download"));
    if (!texto.isEmpty()) r.push_back(entrada("share", QStringLiteral("Compartir"), "share"));
    if (puedeVerInfoDeMensaje(m)) r.push_back(entrada("info", QStringLiteral("Info del mensaje"), "info"));
    if (c.puedoEditar(m)) r.push_back(entrada("editar", QStringLiteral("Editar"), "edit"));
    // Offered for another person's live message with a known sender, and just in server mode.
    if (!esVerdadero(m, "isMe") && !esVerdadero(m, "deleted") &&
        !textoDe(m, "senderId").value_or(QString()).isEmpty() && c.modoServidor())
        r.push_back(entrada("denunciar", QStringLiteral("Denunciar"), "report", true));
    r.push_back(entrada("eliminar", QStringLiteral("Eliminar"), "delete", true));
}

}  // namespace

EntradaDelMenuDeMensaje itemCrearTareaDesdeMensaje() {
    EntradaDelMenuDeMensaje e = entrada("tarea_para_equipo", QStringLiteral("Pedir a otro equipo"), "add_box");
    e.clave = QStringLiteral("menu-crear-tarea-para-equipo");
    return e;
}

bool MenuDeMensaje::tiene(const QString& valor) const {
    return std::any_of(entradas.begin(), entradas.end(), [&](const auto& e) { return e.valor == valor; });
}

QStringList MenuDeMensaje::valores() const {
    QStringList r;
    // A divider shows as a dash, so the list matches the menu position by position.
    for (const auto& e : entradas) r << (e.divisor ? QStringLiteral("—") : e.valor);
    return r;
}

const QStringList& reaccionesRapidas() {
    static const QStringList kReacciones = {QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
                                            QStringLiteral("😮"), QStringLiteral("😢"),      QStringLiteral("🙏")};
    return kReacciones;
}

bool sePuedeReenviar(const Json& m) {
    // An unsent message is turned down before its forward content is built.
    if (WorkspaceController::esNoEnviado(m)) return false;
    return Reenvios::hayQueReenviar(m, Reenvios::forwardContent(m));
}

bool _llevaIslaDeTarea(const WorkspaceController& c, const Json& m) {
    return WorkspaceController::llevaTickets(c.activeChat()) && textoDe(m, "type") != QStringLiteral("system") &&
           !esVerdadero(m, "deleted") && !WorkspaceController::esNoEnviado(m);
}

MenuDeMensaje menuDeMensaje(const WorkspaceController& c, const Json& m, bool soloElResto, bool equiposHabilitados) {
    MenuDeMensaje menu;
    menu.messageId = textoDe(m, "id").value_or(QString());
    menu.chatId = c.activeChatId();
    menu.reacciones = c.puedoReaccionarEn(c.activeChat());
    agregarTareasYCopia(menu.entradas, c, m, equiposHabilitados);
    agregarAcciones(menu.entradas, c, m, menu.chatId);
    // The cut runs last, on the full list, so both forms of the menu go by the same conditions;
    // reactions are turned off whatever the chat allows.
    if (soloElResto) {
        menu.reacciones = false;
        menu.entradas = _soloElResto(menu.entradas, c, m);
    }
    return menu;
}

std::optional<MenuDeMensaje> menuDeMensajePorId(const WorkspaceController& c, const QString& messageId,
                                                bool soloElResto, bool equiposHabilitados) {
    // Looks in the active chat alone: an id from another chat gives nothing even if that chat is
    // held.
    const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId());
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    if (!m) return std::nullopt;
    return menuDeMensaje(c, *m, soloElResto, equiposHabilitados);
}

// Filters in one pass and keeps the order. With the island shown, the list milestone, divider,
// copy, reply, eliminar loses milestone, then the divider because nothing is left before it, then
// reply and eliminar, so copy remains.
std::vector<EntradaDelMenuDeMensaje> _soloElResto(const std::vector<EntradaDelMenuDeMensaje>& entradas,
                                                  const WorkspaceController& c, const Json& m) {
    static const QStringList kDeLaBarra = {QStringLiteral("reply"), QStringLiteral("editar"),
                                           QStringLiteral("eliminar"), QStringLiteral("forward"),
                                           QStringLiteral("select")};
    const bool isla = _llevaIslaDeTarea(c, m);
    const bool borrado = esVerdadero(m, "deleted");
    std::vector<EntradaDelMenuDeMensaje> r;
    for (const auto& e : entradas) {
        if (e.divisor) {
            // A divider goes in only after an ordinary entry, so none leads the list and no two
            // meet; one left at the end is removed after the loop.
            if (!r.empty() && !r.back().divisor) r.push_back(e);
            continue;
        }
        if (kDeLaBarra.contains(e.valor)) continue;
        if (isla && e.valor == QLatin1String("milestone")) continue;
        // A deleted message keeps just its task entries. Its milestone gets this far because the
        // island is off for deleted messages: milestone, divider, copy ends as milestone alone.
        if (borrado && e.valor != QLatin1String("milestone") && e.valor != QLatin1String("me_encargo")) continue;
        r.push_back(e);
    }
    while (!r.empty() && r.back().divisor) r.pop_back();
    return r;
}

}  // namespace tolvan
