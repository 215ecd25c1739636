/*
 * Builds the demo contacts and chats as typed records and hands them out as JSON maps. Small
 * helpers turn literals into model objects, construirChats assembles them into three chats, and
 * _chats keeps that result for the life of the process. The public calls convert the kept records
 * with toMap each time, so the records are shared between calls while the maps are not. Times are
 * display texts such as "Ayer", and previews, counts and progress are written by hand, so an edit
 * to one value must be carried to those that go with it.
 */
#include "features/workspace/data/demo/mock_workspace_data.h"

#include "features/workspace/domain/models/chat.h"
#include "features/workspace/domain/models/encuesta.h"
#include "features/workspace/domain/models/message.h"
#include "features/workspace/domain/models/milestone.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Sets only the fields the demo needs; the rest keep the defaults of Message, and a poll is
// attached afterwards by the caller. Literals pass through fromUtf8 because names and texts hold
// accented letters.
Message mensaje(const char* id, const QString& sender, MessageType type, const char* time, bool mine,
                const QString& text) {
    Message m;
    m.id = QString::fromUtf8(id);
    m.sender = sender;
    m.type = type;
    m.time = QString::fromUtf8(time);
    m.isMe = mine;
    m.text = text;
    return m;
}

VotoDeEncuesta voto(const char* userId, const char* name) {
    VotoDeEncuesta v;
    v.userId = QString::fromUtf8(userId);
    v.name = QString::fromUtf8(name);
    return v;
}

OpcionDeEncuesta opcion(const char* id, const char* text, QList<VotoDeEncuesta> voters) {
    OpcionDeEncuesta o;
    o.id = QString::fromUtf8(id);
    o.text = QString::fromUtf8(text);
    // Read before the move on the next line, which leaves voters empty; in the other order every
    // option would count zero votes.
    o.count = voters.size();
    o.voters = std::move(voters);
    return o;
}

ChecklistItem subtarea(const char* title, bool done) {
    ChecklistItem item;
    item.title = QString::fromUtf8(title);
    item.isDone = done;
    return item;
}

ActivityLogEntry actividad(const char* user, const QString& details, const char* time) {
    ActivityLogEntry entry;
    entry.user = QString::fromUtf8(user);
    entry.details = details;
    entry.time = QString::fromUtf8(time);
    return entry;
}

// Progress is a fraction from 0 to 1 and is taken as given, not worked out from a checklist. The
// checklist, activity log and origin are filled in by the caller.
Milestone tarea(const char* title, const char* due, double progress, MilestoneStatus status, QStringList assignees) {
    Milestone t;
    t.title = QString::fromUtf8(title);
    t.dueDate = QString::fromUtf8(due);
    t.progress = progress;
    t.status = status;
    t.assignees = std::move(assignees);
    // Closed is separate from the status: even the demo task with status completed stays open.
    t.closed = false;
    return t;
}

Chat chat(const char* id, const char* name, bool isGroup, int unread, const QString& lastMessage,
          const char* lastTime) {
    Chat c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.isGroup = isGroup;
    c.unreadCount = unread;
    c.lastMessage = lastMessage;
    c.lastMessageTime = QString::fromUtf8(lastTime);
    // The demo has only display texts for times, so there is no real instant to store and zero
    // stands in for it.
    c.lastMessageAtMs = 0;
    c.isBroadcast = false;
    c.isMuted = false;
    return c;
}

std::vector<Chat> construirChats() {
    // Used both as the group's preview and as the text of its last message, so the two cannot
    // drift apart.
    const QString ultimoDelGrupo =
        QStringLiteral("Sí, con H.264 baja el peso de 45MB a 3MB sin perder calidad apreciable.");
    const QString pregunta = QStringLiteral("¿Cuándo hacemos la demo del sprint?");

    // Messages are appended oldest first, from 10:32 to 10:35, and the chat's last time repeats
    // that of the final message.
    Chat grupo = chat("1", "Workspace Alpha", true, 0, ultimoDelGrupo, "10:35 AM");
    grupo.messages.push_back(
        mensaje("1", QStringLiteral("Sistema"), MessageType::system, "10:32 AM", false,
                QStringLiteral("Contacto C marcó como LISTA la tarea \"Diseño de iconos de estado rápido\"")));
    // The question serves as the message text as well as the poll's own question, so both read the
    // same.
    Message encuesta =
        mensaje("encuesta-demo", QStringLiteral("Contacto H."), MessageType::poll, "10:33 AM", false, pregunta);
    Encuesta poll;
    poll.question = pregunta;
    poll.multiple = false;
    poll.hideVoters = false;
    poll.closed = false;
    // Must agree with the voters listed below: two for Thursday, one for Friday and none for
    // Monday make 3. Each person votes once, as the poll is not multiple.
    poll.totalVoters = 3;
    poll.options = {
        opcion("demo-jueves", "Jueves 10 h", {voto("contacto-h", "Contacto H."), voto("contacto-c", "Contacto C.")}),
        opcion("demo-viernes", "Viernes 15 h", {voto("contacto-g", "Contacto G.")}),
        opcion("demo-lunes", "Lunes que viene", {})};
    // The poll has to be attached before the message is moved into the group; after that move this
    // local no longer holds the message.
    encuesta.setPoll(std::move(poll));
    grupo.messages.push_back(std::move(encuesta));
    grupo.messages.push_back(mensaje("2", QStringLiteral("Contacto H."), MessageType::user, "10:34 AM", false,
                                     QStringLiteral("¿Lograron probar la compresión de video local en Android?")));
    // The one message marked as the user's own.
    grupo.messages.push_back(mensaje("3", QStringLiteral("Tú"), MessageType::user, "10:35 AM", true, ultimoDelGrupo));

    // The 0.75 stands on its own: two of the three sub-tasks below are done, which would give
    // about 0.67.
    Milestone deploy = tarea("Deploy de Backend a Staging", "Hoy, 18:00", 0.75, MilestoneStatus::critical,
                             {QStringLiteral("Contacto C."), QStringLiteral("Contacto H.")});
    deploy.checklist = {subtarea("Diseño inicial de interfaz", true), subtarea("Conexión a base de datos", true),
                        subtarea("Configurar servidor nginx", false)};
    deploy.activityLog = {
        actividad("Contacto C.", QStringLiteral("añadió la sub-tarea \"Configurar servidor nginx\""), "10:15 AM"),
        actividad("Contacto H.", QStringLiteral("marcó \"Conexión a base de datos\" como realizada"), "10:20 AM")};
    Milestone otp = tarea("Testeo de flujo OTP con bypass", "Mañana", 0.3, MilestoneStatus::active,
                          {QStringLiteral("Usuario Demo")});
    // The link to the parent task is its title, not an id, so this text must change together with
    // the title given to deploy above.
    otp.derivedFrom = QStringLiteral("Deploy de Backend a Staging");
    otp.checklist = {subtarea("Crear mock bypass", true), subtarea("Probar en Android", false),
                     subtarea("Probar en iOS", false)};
    otp.activityLog = {
        actividad("Usuario Demo", QStringLiteral("se asignó la tarea"), "9:40 AM"),
        actividad("Usuario Demo", QStringLiteral("derivó esta tarea de \"Deploy de Backend a Staging\""), "9:42 AM")};
    Milestone iconos = tarea("Diseño de iconos de estado rápido", "21 Jun", 1.0, MilestoneStatus::completed,
                             {QStringLiteral("Contacto G.")});
    iconos.checklist = {subtarea("Icono me encargo", true), subtarea("Icono listo", true)};
    iconos.activityLog = {actividad("Contacto G.", QStringLiteral("completó todas las sub-tareas"), "Ayer")};
    // Empties the three locals, so any further change to a task has to come before this line.
    grupo.milestones = {std::move(deploy), std::move(otp), std::move(iconos)};

    // The unread count of 2 is set by hand and is independent of the messages, of which this chat
    // holds one.
    Chat conC =
        chat("2", "Contacto C.", false, 2, QStringLiteral("¿Pudiste ver la captura regional que te mandé?"), "Ayer");
    conC.messages.push_back(mensaje("c1", QStringLiteral("Contacto C."), MessageType::user, "Ayer", false,
                                    QStringLiteral("Hola Usuario, ¿pudiste ver la captura regional que te mandé?")));

    // One text for the preview and the only message, as in the group.
    const QString acuerdo = QStringLiteral("Dale, quedamos así para la review de mañana.");
    Chat conH = chat("3", "Contacto H.", false, 0, acuerdo, "Lunes");
    conH.messages.push_back(mensaje("s1", QStringLiteral("Contacto H."), MessageType::user, "Lunes", false, acuerdo));

    // Filled by push_back with moves because a braced list would copy each chat along with its
    // messages and tasks.
    std::vector<Chat> out;
    out.push_back(std::move(grupo));
    out.push_back(std::move(conC));
    out.push_back(std::move(conH));
    return out;
}

// Built once per process and never changed.
const std::vector<Chat>& _chats() {
    // Const because each later call to chats() reads these same records; a change made here would
    // leak into all of them. Initialisation of a local static is thread-safe, so the chats are
    // built once even if two threads ask together.
    static const std::vector<Chat> chats = construirChats();
    return chats;
}

}  // namespace

std::vector<Json> MockWorkspaceData::contacts() {
    // The table is created on the first call and kept; its order is the order of the result.
    static const Contact kContacts[] = {
        {QStringLiteral("Contacto A."), QStringLiteral("+54 9 11 2345-6789"), QStringLiteral("En el trabajo")},
        {QStringLiteral("Contacto B."), QStringLiteral("+54 9 11 3456-7890"), QStringLiteral("Disponible")},
        {QStringLiteral("Contacto C."), QStringLiteral("+54 9 11 9012-3456"), QStringLiteral("Desconectado")},
        {QStringLiteral("Contacto D."), QStringLiteral("+54 9 11 4567-8901"), QStringLiteral("Ocupada")},
        {QStringLiteral("Contacto E."), QStringLiteral("+54 9 11 5678-9012"),
         QStringLiteral("Programando el cliente de escritorio")},
        {QStringLiteral("Contacto F."), QStringLiteral("+54 9 11 6789-0123"), QStringLiteral("Batería baja")},
        {QStringLiteral("Contacto G."), QStringLiteral("+54 9 11 7890-1234"),
         QStringLiteral("¡Hola! Estoy usando Tolvan.")},
        {QStringLiteral("Contacto H."), QStringLiteral("+54 9 11 8901-2345"), QStringLiteral("Concentrada")},
    };
    std::vector<Json> out;
    for (const Contact& c : kContacts) out.push_back(c.toMap());
    return out;
}

std::vector<Json> MockWorkspaceData::chats() {
    std::vector<Json> out;
    // toMap writes a record into a fresh map, so what a caller edits does not reach the kept
    // chats.
    for (const Chat& c : _chats()) out.push_back(c.toMap());
    return out;
}

}  // namespace tolvan
