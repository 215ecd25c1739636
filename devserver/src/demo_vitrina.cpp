/*
 * Adds a larger showcase on top of the demo workspace: twelve more people, a group with hundreds
 * of messages, direct chats, small groups, agents and two full task boards. Much of the variety
 * comes from remainders of a loop counter and not from chance, so the same ids, authors and
 * message kinds come out each time. Messages and chats go into WorkspaceState, while avatars,
 * pins, mutes, stars, teams and agents go into the WorkspaceExtras of the same context. The steps
 * share ids such as "v-producto" and the avatar URLs, so their order in run() matters. The demo
 * people must already be there.
 */
#include "demo_vitrina.h"

#include "core/clock.h"
#include "medios_de_vitrina.h"
#include "server_context.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace tolvan::devserver::vitrina {
namespace {

// Milliseconds in 64 bits. The boards need the width: a task due in 30 days lies 2,592,000,000 ms
// ahead, more than a signed 32-bit int can hold.
constexpr int64_t kMinuto = 60 * 1000;
constexpr int64_t kHora = 60 * kMinuto;
constexpr int64_t kDia = 24 * kHora;

// ---- People and chats ----

struct Persona {
    const char* id;
    const char* nombre;
    const char* usuario;
};

// The order is part of the data. The position picks the avatar and the phone number in personas(),
// and the age, unread count and pin of the direct chat in directos(). Other places index this
// table with % 12, so its length and that number must change together.
const Persona kPersonas[] = {
    {"u-lucia", "Lucía Fernández", "lucia_f"},   {"u-mateo", "Mateo Gómez", "mateo_g"},
    {"u-sofia", "Sofía Herrera", "sofi_h"},      {"u-tomas", "Tomás Ibarra", "tomas_i"},
    {"u-valen", "Valentina Juárez", "valen_j"},  {"u-bruno", "Bruno Ledesma", "bruno_l"},
    {"u-camila", "Camila Molina", "cami_m"},     {"u-diego", "Diego Núñez", "diego_n"},
    {"u-julia", "Julia Ortega", "julia_o"},      {"u-nico", "Nicolás Paz", "nico_p"},
    {"u-martina", "Martina Quiroga", "martu_q"}, {"u-joaquin", "Joaquín Ríos", "joaco_r"},
};

// Several phrases hold markup, a list, a line break or emoji, so ordinary messages exercise text
// formatting as well. Users step through the table by 5, 3 or 7 and wrap at its real length. With
// the present 18 entries a step of 5 reaches them all; with 20 it would keep coming back to the
// same four.
const char* const kFrases[] = {
    "Buenísimo, lo miro en un rato.",
    "¿Alguien tiene el link de la reunión?",
    "**Importante:** mañana se corta la luz en la oficina de 9 a 11.",
    "Subí los cambios a la rama `feature/lista-de-chats`, revisen cuando puedan.",
    "_Recordatorio_: completar la planilla de horas antes del viernes.",
    "Dale, lo charlamos en la daily.",
    "Perfecto 👌",
    "¿Probaron la versión nueva en Windows? A mí me anda bien.",
    "Les dejo el resumen:\n- Lista de chats lista\n- Falta el feed\n- Composer en revisión",
    "Hoy llego un poco más tarde, tengo turno con el médico.",
    "Qué buena idea, sumo que podríamos medirlo antes de decidir.",
    "El cliente pidió mover la entrega al martes.",
    "Listo, ya quedó desplegado en staging ✅",
    "¿Quién se anota para revisar el PR de notificaciones?",
    "Jaja, tal cual 😂",
    "Ojo que el build de anoche falló por un test de red.",
    "Mañana hay asado en la terraza, ¡traigan algo para tomar!",
    "Ya lo arreglé, era un off-by-one en el paginado.",
};

// Works on borrowed references and is meant for one run() straight after it is built, because its
// ids are fixed and its times hang on the moment of construction.
class Vitrina {
public:
    explicit Vitrina(ServerContext& ctx) : ctx_(ctx), estado_(ctx.state), ahora_(ctx.state.clock().now()) {}

    // personas() goes first: the later steps look names up by user id and reuse the avatar URLs it
    // stores. tableros() goes after grupoGrande() and otrosGrupos(), since it fills boards of
    // chats made there and quietly does nothing for a chat it cannot find.
    void run() {
        personas();
        grupoGrande();
        directos();
        otrosGrupos();
        visita();
        lanzamiento();
        mediosSueltos();
        agentes();
        tableros();
    }

private:
    Json mensaje(const std::string& id, const std::string& userId, const char* tipo, const std::string& texto,
                 int64_t haceMs) {
        // An id with no user behind it gives a message from "Sistema" without sender keys. For
        // that reason a person must be added before the first message in their name.
        const auto* u = estado_.user(userId);
        Json m = {{"id", id},
                  {"sender", u ? u->name : "Sistema"},
                  {"text", texto},
                  {"type", tipo},
                  {"createdAtMs", ahora_ - haceMs}};
        if (u) {
            m["senderId"] = u->id;
            m["senderUsername"] = u->username;
        }
        return m;
    }

    void personas() {
        WorkspaceExtras& x = extras(ctx_);
        // One counter serves as avatar seed and as phone suffix, so the twelve numbers end in 0100
        // to 0111. The contact card in lanzamiento() repeats 0102 by hand for the third person.
        int semilla = 0;
        for (const Persona& p : kPersonas) {
            estado_.addUser({p.id,
                             p.nombre,
                             p.usuario,
                             "+54 9 11 5555-0" + std::to_string(100 + semilla),
                             "¡Hola! Estoy usando Tolvan.",
                             {}});
            // The file name is built from the user id, which keeps the avatars apart. The URL is
            // stored because directos(), lanzamiento() and the task boards read it back later.
            x.avatarUrl[p.id] =
                guardar(ctx_, QStringLiteral("v-avatar-%1.png").arg(p.id), avatar(semilla), "image/png");
            ++semilla;
        }
        // These are the five members of the demo workspace's first group. The counter runs on from
        // the loop above, so they get seeds 12 to 16 and share none with the twelve new people.
        for (const char* id : {"u-demo", "u-contacto-a", "u-contacto-c", "u-contacto-g", "u-contacto-h"}) {
            x.avatarUrl[id] = guardar(ctx_, QStringLiteral("v-avatar-%1.png").arg(QString::fromLatin1(id)),
                                      avatar(semilla++), "image/png");
        }
        // A reserved team the demo user is not in.
        x.teams.push_back(
            Json{{"id", "v-eq-legales"},
                 {"nombre", "Legales"},
                 {"color", "#8E24AA"},
                 {"descripcion", "Contratos y acuerdos"},
                 {"visibilidad", "reservado"},
                 {"chatId", "v-legales"},
                 {"responsableIds", {"u-lucia"}},
                 {"miembros",
                  {{{"userId", "u-lucia"}, {"rol", "responsable"}}, {{"userId", "u-mateo"}, {"rol", "miembro"}}}},
                 {"cantidadMiembros", 2}});
        // Two statuses of the demo user's own, beside the fixed ones.
        x.customOptions["u-demo"] = {
            {{"id", "v-disp-foco"}, {"name", "Concentrado"}, {"color", "#7E57C2"}, {"custom", true}},
            {{"id", "v-disp-almuerzo"}, {"name", "Almorzando"}, {"color", "#26A69A"}, {"custom", true}},
        };
    }

    Json chatBase(const std::string& id, const std::string& nombre, bool grupo) {
        // "milestones" starts as an empty array so that tasks can be appended to it later. Callers
        // add what only some chats have, such as an avatar or "isBroadcast".
        return Json{
            {"id", id},          {"name", nombre},        {"isGroup", grupo},     {"unreadCount", 0},
            {"lastMessage", ""}, {"lastMessageTime", ""}, {"lastMessageAtMs", 0}, {"milestones", Json::array()}};
    }

    // The big group: a few hundred messages of every kind, oldest first.
    void grupoGrande() {
        // The demo user takes index 0 and the people follow in table order, 13 members in all. The
        // author formula below and the assignees of the board tasks both count on this order.
        std::vector<std::string> miembros = {"u-demo"};
        for (const Persona& p : kPersonas) miembros.push_back(p.id);
        Json mapa = chatBase("v-producto", "Equipo Producto", true);
        mapa["avatarUrl"] = guardar(ctx_, QStringLiteral("v-grupo-producto.png"), avatar(11), "image/png");
        auto& chat = estado_.addChat(mapa, miembros, {"u-demo", "u-lucia"});
        // lanzamiento() stars the message "v-p-300", so the total has to stay above 300.
        const int total = 320;
        for (int i = 0; i < total; ++i) {
            // 7 and 13 share no factor, so each member writes exactly once in any 13 messages in a
            // row. For i = 0 the index is 3, for i = 1 it is 10, and the demo user's turn comes at
            // i = 7, where 52 % 13 is 0.
            const std::string autor = miembros[(i * 7 + 3) % miembros.size()];
            // Ages fall by 37 minutes a message, from 11840 minutes (over eight days) at i = 0 to
            // 37 at i = 319. The messages added after the loop are 24, 22 and 20 minutes old, so
            // the list stays in time order.
            const int64_t hace = (total - i) * 37 * kMinuto;
            const std::string id = "v-p-" + std::to_string(i);
            Json m;
            // Nine remainders out of 23 give a special kind and the rest fall through to plain
            // text. 320 is 13 * 23 + 21, so each special kind turns up 13 or 14 times, spread over
            // the whole history.
            switch (i % 23) {
                case 3: {
                    // 23 is odd, so the parity of i flips from one picture to the next and the two
                    // texts take turns: i = 3 gets the first, i = 26 the second.
                    m = mensaje(id, autor, "image", i % 2 ? "Así quedó" : "", hace);
                    m["mediaUrl"] =
                        guardar(ctx_, QStringLiteral("v-foto-%1.png").arg(i), foto(i, 320, 200), "image/png");
                    m["width"] = 320;
                    m["height"] = 200;
                    break;
                }
                case 6: {
                    m = mensaje(id, autor, "file", "informe-" + std::to_string(i) + ".csv", hace);
                    // A real table of twenty rows, dated 1 to 20 June. The size shown in the
                    // message is taken from the finished bytes, so it stays right if the rows
                    // change.
                    QByteArray csv = "fecha,tarea,horas\n";
                    for (int f = 0; f < 20; ++f)
                        csv += QByteArray::number(f + 1) + "/06,tarea " + QByteArray::number(f) + ",3\n";
                    m["mediaUrl"] = guardar(ctx_, QStringLiteral("v-informe-%1.csv").arg(i), csv, "text/csv");
                    m["size"] = std::to_string(csv.size()) + " B";
                    break;
                }
                case 9: {
                    m = mensaje(id, autor, "audio", "Nota de voz", hace);
                    // Whole seconds from 2 to 6, so the cast for "duration" loses nothing. For i =
                    // 9 the note lasts 2 + 4 = 6 seconds, and the second argument of tono() is 220
                    // + 2 * 30 = 280.
                    const double segundos = 2 + i % 5;
                    m["mediaUrl"] = guardar(ctx_, QStringLiteral("v-voz-%1.wav").arg(i),
                                            tono(segundos, 220 + i % 7 * 30), "audio/wav");
                    m["duration"] = static_cast<int>(segundos);
                    break;
                }
                case 12: {
                    m = mensaje(id, autor, "sticker", "", hace);
                    m["mediaUrl"] = guardar(ctx_, QStringLiteral("v-sticker-%1.png").arg(i), avatar(i), "image/png");
                    break;
                }
                case 14: {
                    m = mensaje(id, autor, "poll", "¿Dónde festejamos el cierre del trimestre?", hace);
                    // The voters are hidden here, so their lists stay empty although the options
                    // have counts; 4 + 2 must still equal totalVoters. The message id is part of
                    // each option id, as in "o1-v-p-14", which keeps the options of different
                    // polls apart.
                    m["poll"] = {
                        {"question", "¿Dónde festejamos el cierre del trimestre?"},
                        {"multiple", false},
                        {"hideVoters", true},
                        {"closesAtMs", nullptr},
                        {"closed", false},
                        {"options",
                         {{{"id", "o1-" + id}, {"text", "Parrilla"}, {"count", 4}, {"voters", Json::array()}},
                          {{"id", "o2-" + id}, {"text", "Pizzería"}, {"count", 2}, {"voters", Json::array()}}}},
                        {"myVotes", Json::array()},
                        {"totalVoters", 6}};
                    break;
                }
                case 17: {
                    m = mensaje(id, autor, "event", "Evento: Retro del sprint", hace);
                    // One to five days ahead, then rounded down to a whole hour. The rounding
                    // takes off less than an hour, so even the nearest event is still to come. For
                    // i = 17 it is three days ahead.
                    const int64_t cuando = ahora_ + (i % 5 + 1) * kDia;
                    m["event"] = {
                        {"title", "Retro del sprint"}, {"startsAt", cuando - cuando % kHora}, {"allDay", false},
                        {"place", "Sala chica"},       {"description", "Traer ideas."},       {"cancelled", false}};
                    break;
                }
                case 19: {
                    m = mensaje(id, autor, "location", "Ubicación: Plaza de Mayo, Buenos Aires", hace);
                    m["location"] = {{"lat", -34.6083},
                                     {"lng", -58.3712},
                                     {"accuracy", 20},
                                     {"address", "Plaza de Mayo, Buenos Aires"}};
                    break;
                }
                case 21: {
                    // Relies on the table having twelve rows: i = 21 picks index 9.
                    const Persona& p = kPersonas[i % 12];
                    m = mensaje(id, autor, "contact", std::string("Contacto: ") + p.nombre, hace);
                    m["contact"] = {{"userId", p.id},
                                    {"name", p.nombre},
                                    {"username", p.usuario},
                                    {"phone", "+54 9 11 5555-0100"},
                                    {"isMe", false}};
                    break;
                }
                case 22: {
                    // [ubicacion] Links, so that the feed shows link previews.
                    m = mensaje(id, autor, "user",
                                i % 2 ? "Miren esto: https://blog.tolvan.test/novedades-de-la-version-2-5"
                                      : "La guía está acá https://docs.tolvan.test/guias/primeros-pasos",
                                hace);
                    break;
                }
                default: {
                    // The marks below use the moduli 7, 11, 13, 29, 31 and 37, which share no
                    // factors, so they meet in changing combinations. At i = 0, for instance, a
                    // message has both a mention and a reaction.
                    std::string texto = kFrases[(i * 5) % (sizeof(kFrases) / sizeof(*kFrases))];
                    // Others mention the demo user; the demo user never mentions themself.
                    const bool menciona = i % 11 == 0 && autor != "u-demo";
                    // The visible "@" text and the "mentions" list are two separate records of one
                    // mention, so both are set under the same condition.
                    if (menciona) texto = "@usuario_demo " + texto;
                    m = mensaje(id, autor, "user", texto, hace);
                    if (menciona) m["mentions"] = {"u-demo"};
                    if (i % 13 == 1 && i > 0) {
                        // Points at the message just before this one, which the loop has already
                        // appended.
                        m["replyTo"] = {{"id", "v-p-" + std::to_string(i - 1)},
                                        {"sender", "Lucía Fernández"},
                                        {"text", "Mensaje anterior"},
                                        {"type", "user"}};
                    }
                    if (i % 29 == 2) m["forwarded"] = true;
                    if (i % 31 == 4) m["edited"] = true;
                    if (i % 37 == 5) {
                        m["deleted"] = true;
                        m["text"] = "";
                    }
                    if (i % 7 == 0) {
                        m["reactions"] =
                            Json::array({{{"emoji", "👍"}, {"count", 1 + i % 4}, {"userIds", {"u-lucia"}}}});
                    }
                    break;
                }
            }
            estado_.appendMessage(chat, m);
        }
        // Two messages with the tasks made from them: mine, asked of the Infra team (whose
        // group the demo user is not in), and one made a task of this group's own board.
        Json pedido =
            mensaje("v-p-pedido", "u-demo", "user",
                    "¿Alguien de Infra puede revisar los certificados de staging antes del lunes?", 24 * kMinuto);
        // The entry carries its own copy of the team's name and colour, and of the task's state.
        // "eq-infra" is the same team id that the demo workspace uses for its request to that
        // group.
        pedido["tareasCreadas"] = {{{"id", "v-t-certificados"},
                                    {"titulo", "Revisar los certificados de staging"},
                                    {"chatId", "infra"},
                                    {"equipoId", "eq-infra"},
                                    {"equipoNombre", "Infra"},
                                    {"equipoColor", "#00897B"},
                                    {"workflowState", "active"},
                                    {"vence", "Vence 24/12"}}};
        estado_.appendMessage(chat, pedido);
        Json hecho =
            mensaje("v-p-tarea", "u-lucia", "user", "Armo la lista de pendientes del lanzamiento.", 22 * kMinuto);
        // "v-t-pendientes" ties three places together: this entry, the state block below and the
        // task on the group's board. The board task points back through "messageId".
        hecho["tareasCreadas"] = {{{"id", "v-t-pendientes"},
                                   {"titulo", "Lista de pendientes del lanzamiento"},
                                   {"chatId", "v-producto"},
                                   {"workflowState", "pending"}}};
        // With boards by state the message that became a task says where the task sits.
        if (ctx_.columnasPorEstado >= 1) {
            hecho["isMilestone"] = true;
            // Repeats the id, state and closed flag of the board task further down, so a change
            // there has to be made here as well.
            hecho["milestoneEstado"] = {{"id", "v-t-pendientes"},
                                        {"workflowState", "pending"},
                                        {"columna", {{"id", "base:pending"}, {"nombre", "Pendiente"}, {"base", true}}},
                                        {"closed", false}};
        }
        estado_.appendMessage(chat, hecho);
        // That task on the group's board, as the server holds it: "Abrir tarea" opens it.
        (*chat.map)["milestones"].push_back(Json{{"id", "v-t-pendientes"},
                                                 {"title", "Lista de pendientes del lanzamiento"},
                                                 {"messageId", "v-p-tarea"},
                                                 {"notes", ""},
                                                 {"dueAt", ahora_ + 3 * kDia},
                                                 {"dueHasTime", false},
                                                 {"progress", 0.0},
                                                 {"status", "active"},
                                                 {"workflowState", "pending"},
                                                 {"assignees", {"Lucía Fernández", "Mateo Gómez"}},
                                                 {"assigneeIds", {"u-lucia", "u-mateo"}},
                                                 {"checklist", Json::array()},
                                                 {"activityLog", Json::array()},
                                                 {"attachments", Json::array()},
                                                 {"labelId", nullptr},
                                                 {"position", 0},
                                                 {"closed", false},
                                                 {"createdAtMs", ahora_ - 22 * kMinuto}});
        // The newest message: faces and symbols that the default face also draws (in black),
        // with reactions.
        Json caras =
            mensaje("v-p-caras", "u-lucia", "user",
                    "¡Qué semana! 😀😍😂 Gracias a todos ❤️ ☺️ Nos vemos el lunes 👍🏽 ✌️",
                    20 * kMinuto);
        caras["reactions"] =
            Json::array({{{"emoji", "❤️"}, {"count", 3}, {"userIds", {"u-mateo", "u-sofia", "u-tomas"}}},
                         {{"emoji", "😂"}, {"count", 1}, {"userIds", {"u-bruno"}}}});
        estado_.appendMessage(chat, caras);
        // Written after the last append, so the badge shows 12 whatever appending does to the
        // counter.
        chat.unread["u-demo"] = 12;
        // Pinned an hour ago. directos() pins another chat two hours ago, so there are two pins
        // with a clear order between them.
        extras(ctx_).pinnedAt["u-demo"]["v-producto"] = ahora_ - kHora;
    }

    void directos() {
        WorkspaceExtras& x = extras(ctx_);
        int n = 0;
        for (const Persona& p : kPersonas) {
            // The person's id is part of the chat id, as in "v-d-u-mateo", and the message ids add
            // the position in the chat.
            const std::string id = std::string("v-d-") + p.id;
            Json mapa = chatBase(id, p.nombre, false);
            mapa["avatarUrl"] = x.avatarUrl[p.id];
            auto& chat = estado_.addChat(mapa, {"u-demo", p.id});
            // Between 3 and 6 messages. Odd positions are the demo user's, so the other person
            // opens the conversation. A chat of 4 or 6 messages therefore ends with the demo user,
            // and one of 3 or 5 with the other person.
            const int cuantos = 3 + n % 4;
            for (int k = 0; k < cuantos; ++k) {
                const bool mio = k % 2 == 1;
                // Each person's chat is 5 hours older than the one before, and inside a chat the
                // messages are 3 minutes apart. For the first person, with three messages, they
                // are 69, 66 and 63 minutes old.
                estado_.appendMessage(chat, mensaje(id + "-" + std::to_string(k), mio ? "u-demo" : p.id, "user",
                                                    kFrases[(n * 3 + k) % (sizeof(kFrases) / sizeof(*kFrases))],
                                                    (n * 5 + 1) * kHora + (cuantos - k) * 3 * kMinuto));
            }
            // Chats 0, 3, 6 and 9 get 1, 4, 2 and 5 unread messages. The muted, archived and
            // pinned chats below have other numbers, so each of these states can be seen by
            // itself.
            chat.unread["u-demo"] = n % 3 == 0 ? 1 + n % 5 : 0;
            if (n == 2 || n == 7) x.muted["u-demo"].insert(id);
            if (n == 10 || n == 11) x.archivedAt["u-demo"][id] = ahora_ - 3 * kDia;
            if (n == 1) x.pinnedAt["u-demo"][id] = ahora_ - 2 * kHora;
            ++n;
        }
    }

    void otrosGrupos() {
        WorkspaceExtras& x = extras(ctx_);
        // The last one's name holds emoji, as group names may.
        const char* const nombres[] = {
            "Diseño", "Soporte",         "Ventas Norte",    "Backend", "Asado del viernes", "Fútbol 5",
            "Libros", "Mudanza oficina", "Viaje a Córdoba", "Guardia", "Cumple de Sofi 🎂😀"};
        int n = 0;
        for (const char* nombre : nombres) {
            // The number is the position in nombres, and tableros() fills the board of "v-g-3",
            // now "Backend". A name put in before it would move that board to another group.
            const std::string id = "v-g-" + std::to_string(n);
            std::vector<std::string> miembros = {"u-demo"};
            // Adds 3 to 6 people in steps of two round the table of twelve. Six is the most that
            // works without repeats: a seventh would land on the first one again. For n = 3 the
            // indexes are 3, 5, 7, 9, 11 and 1.
            for (int k = 0; k < 3 + n % 4; ++k) miembros.push_back(kPersonas[(n + k * 2) % 12].id);
            Json mapa = chatBase(id, nombre, true);
            mapa["avatarUrl"] = guardar(ctx_, QStringLiteral("v-grupo-%1.png").arg(n), avatar(n + 20), "image/png");
            auto& chat = estado_.addChat(mapa, miembros, {"u-demo"});
            for (int k = 0; k < 4; ++k) {
                // Starts with the member after the demo user and goes round. In the groups of four
                // the last message is therefore the demo user's own; in larger ones the demo user
                // does not write.
                estado_.appendMessage(chat, mensaje(id + "-" + std::to_string(k), miembros[(k + 1) % miembros.size()],
                                                    "user", kFrases[(n + k * 7) % (sizeof(kFrases) / sizeof(*kFrases))],
                                                    (n * 9 + 2) * kHora + (4 - k) * 5 * kMinuto));
            }
            // Groups 1, 5 and 9 have three unread messages. Group 9 is also archived below, so
            // there is one archived chat with something unread in it.
            chat.unread["u-demo"] = n % 4 == 1 ? 3 : 0;
            if (n == 4) x.muted["u-demo"].insert(id);
            if (n == 9) x.archivedAt["u-demo"][id] = ahora_ - 6 * kDia;
            ++n;
        }
        // A broadcast list: the demo user writes, the others read.
        Json lista = chatBase("v-difusion", "Novedades del equipo", true);
        lista["isBroadcast"] = true;
        std::vector<std::string> todos = {"u-demo"};
        for (const Persona& p : kPersonas) todos.push_back(p.id);
        auto& difusion = estado_.addChat(lista, todos, {"u-demo"});
        estado_.appendMessage(difusion,
                              mensaje("v-dif-1", "u-demo", "user",
                                      "📣 Esta semana: nueva versión de escritorio y cambios en guardias.", 20 * kHora));
    }

    // The demo user visits the group of the team Infra (a team of the demo workspace that
    // is not theirs): the chat shows with the visitor bar.
    void visita() {
        // The group comes from the demo workspace. On a server that has only people there is none
        // and this step does nothing. The membership check also keeps the conversation from being
        // added a second time.
        auto* infra = estado_.chat("infra");
        if (!infra || WorkspaceState::isMember(*infra, "u-demo")) return;
        // Changes only the member list; the chat's map is left as it is.
        infra->memberIds.push_back("u-demo");
        const char* const charla[][2] = {
            {"u-contacto-a", "Los certificados nuevos ya están en el almacén de secretos."},
            {"u-contacto-e", "Perfecto. Rotamos primero staging y después producción."},
            {"u-contacto-a", "Avisen en el canal si algo se cae durante la ventana."},
        };
        int k = 0;
        for (const auto& [autor, texto] : charla) {
            // The three messages are 4 h 40, 4 h 20 and 4 h old, all newer than the message the
            // demo workspace left here 6 hours back, so the order holds.
            estado_.appendMessage(*infra, mensaje("v-infra-" + std::to_string(k), autor, "user", texto,
                                                  5 * kHora - (k + 1) * 20 * kMinuto));
            ++k;
        }
    }

    // One task of a showcase board: a row of the table below turned into the server's map.
    struct FilaDeTarea {
        const char* titulo;
        const char* estado;  // workflowState
        int etiqueta;        // index into the board's labels, -1 for none
        int rasgos;          // kImportante | kPregunta | …
        int dias;            // due in that many days (negative: overdue), 0 for none
        int personas;        // how many assignees
    };
    // Bits to be joined with |, so a new one must be the next power of two. Some imply others:
    // kRespondida makes a task a question even without kPregunta, and kDosFotos wins over
    // kPortada.
    static constexpr int kImportante = 1, kPregunta = 2, kRespondida = 4, kPortada = 8, kDosFotos = 16, kSubtareas = 32,
                         kNotas = 64, kEquipo = 128, kRealizada = 256;

    // Turns one table row into a full task. The ids in miembros must belong to known users,
    // because names are read straight from the lookup, and there must be at least two of them, as
    // the choice of assignees divides by the size less one. i should stay under 60, so that the
    // creation time, (60 - i) hours ago, lies in the past.
    Json tareaDeVitrina(const std::string& chatId, int i, const FilaDeTarea& f,
                        const std::vector<std::string>& etiquetas, const std::vector<std::string>& miembros) {
        // The flag, not the row's estado, decides that a task is done, and it sets progress,
        // status and workflowState together so that they agree. Open tasks step through 0 to 0.8,
        // and "critical" is kept for important ones that are still open.
        const bool hecha = (f.rasgos & kRealizada) != 0;
        Json t = {
            {"id", chatId + "-t" + std::to_string(i)},
            {"title", f.titulo},
            {"notes", (f.rasgos & kNotas) ? "Detalles en https://docs.ejemplo.com/tareas y en el hilo del grupo." : ""},
            {"progress", hecha ? 1.0 : (i % 5) * 0.2},
            {"status", hecha                      ? "completed"
                       : (f.rasgos & kImportante) ? "critical"
                                                  : "active"},
            {"workflowState", hecha ? "completed" : f.estado},
            {"checklist", Json::array()},
            {"activityLog", Json::array()},
            {"attachments", Json::array()},
            {"labelId", f.etiqueta >= 0 ? Json(etiquetas[std::size_t(f.etiqueta)]) : Json(nullptr)},
            {"position", i},
            {"closed", false},
            {"createdAtMs", ahora_ - (60 - i) * kHora}};
        // A task without a due date gets neither key, so readers have to cope with their absence.
        // Because 0 stands for "none", the table cannot say "due right now".
        if (f.dias != 0) {
            t["dueAt"] = ahora_ + f.dias * kDia;
            // Overdue tasks are due by day only. Of the others, those with an even number also
            // have a time, so both forms appear.
            t["dueHasTime"] = f.dias < 0 ? false : i % 2 == 0;
        }
        Json nombres = Json::array(), ids = Json::array();
        for (int k = 0; k < f.personas; ++k) {
            // Skips index 0, the demo user in these groups, and moves on by 3. With 13 members and
            // i = 12 the five picks are 1, 4, 7, 10 and 1 again.
            const std::string& id = miembros[std::size_t(1 + (i + k * 3) % (miembros.size() - 1))];
            // The step of 3 can come back to someone already chosen, so personas is an upper
            // limit. The row that asks for five gets four in the big group, and in a group of
            // seven members two is the most.
            if (std::find(ids.begin(), ids.end(), Json(id)) != ids.end()) continue;
            ids.push_back(id);
            nombres.push_back(estado_.user(id)->name);
        }
        t["assignees"] = nombres;
        t["assigneeIds"] = ids;
        // The creator is drawn from all the members, the demo user included, so some tasks are the
        // user's own.
        const auto* autor = estado_.user(miembros[std::size_t(i % miembros.size())]);
        t["createdBy"] = {{"id", autor->id}, {"name", autor->name}, {"avatarUrl", extras(ctx_).avatarUrl[autor->id]}};
        // There are 3 + i % 3 steps with 1 + i % 3 of them done, which leaves two open each time.
        // For i = 4 that is four steps, two done. The checklist is not tied to "progress".
        if (f.rasgos & kSubtareas)
            for (int k = 0; k < 3 + i % 3; ++k)
                t["checklist"].push_back({{"id", t["id"].get<std::string>() + "-s" + std::to_string(k)},
                                          {"title", "Paso " + std::to_string(k + 1)},
                                          {"isDone", k < 1 + i % 3},
                                          {"assignee", nullptr}});
        const int fotos = (f.rasgos & kDosFotos) ? 2 : (f.rasgos & kPortada) ? 1 : 0;
        for (int k = 0; k < fotos; ++k) {
            // Chat, task number and picture number together keep the file names apart between the
            // two boards.
            const QString nombre =
                QStringLiteral("v-tarea-%1-%2-%3.png").arg(QString::fromStdString(chatId)).arg(i).arg(k);
            t["attachments"].push_back({{"id", t["id"].get<std::string>() + "-f" + std::to_string(k)},
                                        {"type", k == 0 ? "foto" : "captura"},
                                        {"name", nombre.toStdString()},
                                        {"mediaUrl", guardar(ctx_, nombre, foto(i + k, 512, 224), "image/png")}});
        }
        if (f.rasgos & (kPregunta | kRespondida)) t["kind"] = "question";
        if (f.rasgos & kRespondida)
            t["answer"] = {{"text", "Sí, se hace el martes."}, {"byName", "Lucía Fernández"}, {"atMs", ahora_ - kHora}};
        if (f.rasgos & kEquipo) t["desdeEquipo"] = {{"id", "eq-infra"}, {"nombre", "Infra"}, {"color", "#00897B"}};
        return t;
    }

    // The showcase boards: two groups with tasks over the three states and four labels, with
    // covers, questions, important and overdue tasks, subtasks and assignees.
    void tableros() {
        // The columns follow FilaDeTarea: title, state, label index or -1, flags, days until due,
        // assignees. Label indexes refer to the four names passed to poblarTablero() below, so
        // changing the order of those names relabels the tasks.
        const FilaDeTarea producto[] = {
            {"Lista de precios 2025 para el catálogo", "pending", -1, kPortada | kNotas, 6, 2},
            {"¿Sumamos el modo oscuro al lanzamiento?", "pending", -1, kPregunta, 0, 1},
            {"Texto de la pantalla de bienvenida", "pending", -1, kSubtareas, 4, 1},
            {"Revisar contratos de proveedores de envío", "pending", 0, kImportante | kNotas, -2, 2},
            {"Fotos del producto para la tienda", "pending", 2, kDosFotos, 9, 3},
            {"Encuesta de satisfacción a clientes", "pending", -1, 0, 12, 0},
            {"Migrar la base de clientes al CRM nuevo", "active", -1, kImportante | kSubtareas, -1, 3},
            {"Corregir el cálculo de impuestos en el carrito", "active", 1, kSubtareas | kNotas, 2, 2},
            {"Diseño de la landing de la campaña", "active", 2, kPortada, 5, 2},
            {"¿Quién cubre las guardias de diciembre?", "active", -1, kRespondida, 0, 1},
            {"Certificados de staging", "active", 1, kEquipo | kImportante, -3, 1},
            {"Pruebas de carga del checkout", "active", 3, kSubtareas, 3, 5},
            {"Manual de marca: versión 2", "active", 2, kDosFotos | kNotas, 15, 1},
            {"Integración con el medio de pago", "active", 0, kSubtareas, 1, 2},
            {"Traducción de la app al portugués", "active", -1, 0, 20, 1},
            {"Informe mensual de ventas", "active", -1, kNotas, -5, 1},
            {"Reunión con el estudio de diseño", "active", 2, 0, 1, 4},
            {"Actualizar la política de privacidad", "pending", 0, kNotas, 7, 1},
            {"Bug: la búsqueda no encuentra acentos", "active", 3, kImportante | kPortada, 0, 2},
            {"Regresión del login en Android", "active", 3, kSubtareas, 2, 1},
            {"Video tutorial para clientes", "pending", 2, kPortada, 18, 2},
            {"Inventario de licencias de software", "completed", -1, kRealizada | kSubtareas, 0, 1},
            {"Onboarding de Martina", "completed", 0, kRealizada, 0, 2},
            {"Cierre del sprint 41", "completed", -1, kRealizada | kNotas, 0, 3},
            {"Nuevo formulario de contacto", "completed", 2, kRealizada | kPortada, 0, 1},
            {"Revisión de accesibilidad del sitio", "active", 3, kPregunta | kSubtareas, 6, 2},
            {"Plan de contenidos de enero", "pending", -1, kSubtareas, 25, 2},
            {"Comparar proveedores de hosting", "pending", 1, kNotas, 10, 1},
            {"Respaldos nocturnos de la base", "active", -1, kEquipo, 4, 1},
            {"Optimizar imágenes del catálogo", "active", 2, 0, 8, 1},
        };
        // The same layout for the second board. Its labels are a different list, so index 0 does
        // not mean the same here as in the table above.
        const FilaDeTarea backend[] = {
            {"Endpoint de exportación a CSV", "pending", -1, kSubtareas, 5, 1},
            {"Rotar las claves de la API", "pending", 0, kImportante | kEquipo, -1, 1},
            {"¿Pasamos a Postgres 16?", "pending", -1, kPregunta | kNotas, 0, 2},
            {"Límites de uso por cliente", "pending", 2, 0, 14, 1},
            {"Cola de reintentos para webhooks", "active", -1, kSubtareas | kImportante, 2, 2},
            {"Índices lentos en la tabla de pedidos", "active", 1, kNotas, -4, 1},
            {"Métricas de latencia en el tablero", "active", 3, kPortada, 3, 3},
            {"Caché de sesiones en Redis", "active", -1, kSubtareas, 6, 2},
            {"Documentar la API pública", "active", 2, kDosFotos | kNotas, 11, 1},
            {"Timeouts del servicio de mails", "active", 0, 0, -2, 1},
            {"Limpiar feature flags viejos", "active", -1, 0, 9, 1},
            {"Pruebas de contrato con la app", "active", 3, kSubtareas, 4, 2},
            {"¿Quién revisa el PR de pagos?", "active", -1, kRespondida, 0, 1},
            {"Alertas de disco en producción", "active", 1, kEquipo, 1, 1},
            {"Actualizar dependencias de seguridad", "pending", 0, kImportante, -6, 2},
            {"Migración de usuarios inactivos", "pending", 2, kSubtareas, 21, 1},
            {"Healthchecks del balanceador", "completed", -1, kRealizada, 0, 1},
            {"Logs estructurados en JSON", "completed", 3, kRealizada | kSubtareas, 0, 2},
            {"Backup semanal verificado", "completed", -1, kRealizada, 0, 1},
            {"Paginado de la búsqueda", "active", 3, kPortada | kNotas, 5, 2},
            {"Tests de carga nocturnos", "pending", -1, 0, 30, 1},
            {"Servicio de notificaciones push", "active", 2, kSubtareas, 7, 3},
            {"Rate limit del login", "active", 0, kImportante, 0, 1},
            {"Borrado de datos a pedido", "pending", 1, kNotas, 16, 1},
            {"Revisar permisos del bucket de fotos", "active", -1, kPregunta, 2, 1},
            {"Separar el worker de reportes", "pending", 3, kSubtareas, 19, 2},
            {"Zona horaria en los reportes", "active", -1, 0, -1, 1},
            {"Refactor del módulo de facturas", "active", 2, kSubtareas, 12, 2},
            {"Certificado del dominio nuevo", "completed", 1, kRealizada, 0, 1},
            {"Monitoreo de colas", "active", 3, kDosFotos, 8, 1},
        };
        // Names and colours are matched by position and must be equally many. std::size takes the
        // row count from the table itself, so rows can be added freely up to the limit that
        // tareaDeVitrina() sets on its number.
        poblarTablero("v-producto", {"En revisión", "Bloqueadas", "Diseño", "QA"},
                      {"#45ACF7", "#F74553", "#EA45F7", "#53F745"}, producto, std::size(producto));
        poblarTablero("v-g-3", {"Bloqueadas", "Revisión de código", "Documentación", "Infra"},
                      {"#F74553", "#F79045", "#45ACF7", "#FDF52A"}, backend, std::size(backend));
    }

    // Replaces the chat's labels but adds to its tasks, so the one that grupoGrande() put on the
    // board stays. That task has position 0, and the rows are numbered from 1 so as not to share
    // it.
    void poblarTablero(const std::string& chatId, std::vector<std::string> nombres, std::vector<std::string> colores,
                       const FilaDeTarea* filas, std::size_t cuantas) {
        auto* chat = estado_.chat(chatId);
        if (!chat) return;
        Json labels = Json::array();
        std::vector<std::string> ids;
        for (std::size_t k = 0; k < nombres.size(); ++k) {
            // The ids are collected in the order of the names because the label index in each row
            // is looked up in this list. The first label of the big group becomes "v-producto-l0".
            ids.push_back(chatId + "-l" + std::to_string(k));
            labels.push_back({{"id", ids.back()}, {"name", nombres[k]}, {"color", colores[k]}, {"position", k}});
        }
        (*chat->map)["labels"] = labels;
        Json& tareas = (*chat->map)["milestones"];
        for (std::size_t i = 0; i < cuantas; ++i)
            tareas.push_back(tareaDeVitrina(chatId, int(i + 1), filas[i], ids, chat->memberIds));
    }

    // One person of a reaction group, as the server keeps them.
    Json quien(const std::string& userId, int64_t haceMs) {
        // A user who is not found still gives an entry, with a blank name, so the number of people
        // in a reaction matches its count.
        const auto* u = estado_.user(userId);
        return Json{{"userId", userId}, {"name", u ? u->name : ""}, {"avatarUrl", nullptr}, {"atMs", ahora_ - haceMs}};
    }

    // A reaction group of these people (the server's stored shape).
    Json grupoDeReaccion(const char* emoji, const std::vector<std::string>& ids, int64_t haceMs) {
        // "users" and "userIds" list the same people in the same order, and the count comes from
        // that list. All of them share one time, which is why firstAtMs can be worked out from
        // haceMs directly.
        Json users = Json::array(), userIds = Json::array();
        for (const std::string& id : ids) {
            users.push_back(quien(id, haceMs));
            userIds.push_back(id);
        }
        return Json{{"emoji", emoji},
                    {"users", users},
                    {"userIds", userIds},
                    {"count", ids.size()},
                    {"firstAtMs", ahora_ - haceMs}};
    }

    // A small group whose last hour shows one of each rich kind, newest at the bottom and
    // nothing unread, so that the feed opens on them: files (a long name, a program, a PDF),
    // a link preview, voice notes, a contact, a location, reactions with the user's own, a
    // message of a kind this version cannot show, and a pinned message.
    void lanzamiento() {
        const std::vector<std::string> miembros = {"u-demo", "u-lucia", "u-mateo", "u-sofia", "u-tomas"};
        Json mapa = chatBase("v-lanzamiento", "Lanzamiento 2.5", true);
        mapa["avatarUrl"] = guardar(ctx_, QStringLiteral("v-grupo-lanzamiento.png"), avatar(5), "image/png");
        auto& chat = estado_.addChat(mapa, miembros, {"u-demo", "u-lucia"});
        int n = 0;
        // The way into this chat for all its messages: it appends and then moves n on, which is
        // what gives the next message a new id.
        const auto agregar = [&](Json m) {
            estado_.appendMessage(chat, std::move(m));
            ++n;
        };
        // Only reads n, so it must be called once per message, before agregar(). The pin and the
        // stars below name "v-lz-0", the checklist, and "v-lz-3", the PDF; a message put in before
        // either of them shifts the numbers.
        const auto id = [&] { return "v-lz-" + std::to_string(n); };
        // The first message is 95 minutes old, and the others subtract a growing number of
        // minutes, down to 10 minutes for the video. A new message needs an offset between those
        // of its neighbours.
        const int64_t base = 95 * kMinuto;

        agregar(mensaje(id(), "u-lucia", "user",
                        "Checklist del lanzamiento: **viernes 10 h** salimos. Dejo acá todo lo que hace falta.", base));
        {
            Json m = mensaje(id(), "u-mateo", "file", "Presupuesto anual de mantenimiento 2024 revisado.xlsx",
                             base - 6 * kMinuto);
            // 2048 filler bytes, so that the "2 KB" shown is true. Only the name and the type make
            // it a spreadsheet; there is no workbook inside. The program below is made the same
            // way from 4096 bytes.
            m["mediaUrl"] = guardar(ctx_, QStringLiteral("v-presupuesto.xlsx"), QByteArray(2048, 'x'),
                                    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
            m["size"] = "2 KB";
            agregar(m);
        }
        {
            Json m = mensaje(id(), "u-sofia", "file", "instalador-tolvan-2.5.exe", base - 9 * kMinuto);
            m["mediaUrl"] =
                guardar(ctx_, QStringLiteral("v-instalador.exe"), QByteArray(4096, '\0'), "application/octet-stream");
            m["size"] = "4 KB";
            agregar(m);
        }
        {
            Json m = mensaje(id(), "u-demo", "file", "Notas de la versión 2.5.pdf", base - 12 * kMinuto);
            m["mediaUrl"] =
                guardar(ctx_, QStringLiteral("v-notas.pdf"), QByteArray("%PDF-1.4\n%%EOF\n"), "application/pdf");
            m["size"] = "1,2 MB";
            agregar(m);
        }
        agregar(mensaje(id(), "u-tomas", "user",
                        "Salió el post del blog: https://blog.tolvan.test/lanzamiento-de-la-version-2-5",
                        base - 20 * kMinuto));
        {
            Json m = mensaje(id(), "u-lucia", "audio", "Nota de voz", base - 25 * kMinuto);
            m["mediaUrl"] = guardar(ctx_, QStringLiteral("v-lz-voz-1.wav"), tono(14, 250), "audio/wav");
            // The same number of seconds as the sound made above; the two are separate values and
            // must be changed together.
            m["duration"] = 14;
            agregar(m);
        }
        {
            Json m = mensaje(id(), "u-demo", "audio", "Nota de voz", base - 28 * kMinuto);
            m["mediaUrl"] = guardar(ctx_, QStringLiteral("v-lz-voz-2.wav"), tono(6, 330), "audio/wav");
            m["duration"] = 6;
            // Set only here among this chat's messages, on a voice note the demo user sent.
            m["status"] = "read";
            agregar(m);
        }
        {
            Json m = mensaje(id(), "u-mateo", "contact", "Contacto: Sofía Herrera", base - 40 * kMinuto);
            m["contact"] = {{"userId", "u-sofia"},
                            {"name", "Sofía Herrera"},
                            {"username", "sofi_h"},
                            {"phone", "+54 9 11 5555-0102"},
                            {"avatarUrl", extras(ctx_).avatarUrl["u-sofia"]},
                            {"isMe", false}};
            agregar(m);
        }
        {
            Json m =
                mensaje(id(), "u-sofia", "location", "Ubicación: Sarmiento 151, Buenos Aires", base - 50 * kMinuto);
            m["location"] = {
                {"lat", -34.6036}, {"lng", -58.3704}, {"accuracy", 12}, {"address", "Sarmiento 151, Buenos Aires"}};
            agregar(m);
        }
        {
            Json m = mensaje(id(), "u-tomas", "user", "¡Pasamos todas las pruebas de la versión candidata! 🎉",
                             base - 60 * kMinuto);
            // The times count back from now: the message is 35 minutes old and the three reactions
            // 34, 33 and 32, so none comes before it. The demo user is in the first group, which
            // shows a reaction of their own.
            m["reactions"] = Json::array({grupoDeReaccion("🎉", {"u-lucia", "u-demo", "u-sofia"}, base - 61 * kMinuto),
                                          grupoDeReaccion("👍", {"u-mateo", "u-lucia"}, base - 62 * kMinuto),
                                          grupoDeReaccion("❤️", {"u-sofia"}, base - 63 * kMinuto)});
            agregar(m);
        }
        // A kind of message a later version sends: this one shows its fallback.
        agregar(mensaje(id(), "u-mateo", "tablero_compartido", "", base - 70 * kMinuto));
        agregar(mensaje(id(), "u-demo", "user", "Fijé la checklist arriba para que nadie se la pierda 📌",
                        base - 75 * kMinuto));
        {
            // The sample video the server serves (made at build time): it plays in the player.
            Json m = mensaje(id(), "u-sofia", "video", "Así se ve el nuevo tablero", base - 85 * kMinuto);
            m["mediaUrl"] = "/uploads/_video-de-muestra.webm";
            m["duration"] = 3;
            agregar(m);
        }

        // Nothing is left unread, as this chat should open at its newest messages. The pin that
        // follows holds its own copy of the text and sender, and is dated one minute after the
        // checklist was sent.
        chat.unread["u-demo"] = 0;
        (*chat.map)["pinnedMessage"] = Json{{"messageId", "v-lz-0"},
                                            {"text",
                                             "Checklist del lanzamiento: viernes 10 h salimos.\nDejo acá "
                                             "todo lo que hace falta."},
                                            {"expiresAt", ahora_ + 7 * kDia},
                                            {"type", "user"},
                                            {"sender", "Lucía Fernández"},
                                            {"pinnedBy", "u-lucia"},
                                            {"pinnedAt", ahora_ - base + kMinuto}};
        // Starred by the demo user: for the starred panel and the menu's "Quitar destacado".
        auto& destacados = extras(ctx_).starredAt["u-demo"];
        // Keys are the chat id and the message id joined by a line break. The ids must name
        // messages that exist: the first two are made above, the third in grupoGrande().
        destacados["v-lanzamiento\nv-lz-0"] = ahora_ - 80 * kMinuto;
        destacados["v-lanzamiento\nv-lz-3"] = ahora_ - 70 * kMinuto;
        destacados["v-producto\nv-p-300"] = ahora_ - 2 * kDia;
    }

    // Files that no message shows yet, for messages a benchmark or a test sends into a chat:
    // an animated sticker, a voice note of 40 s and a photo.
    void mediosSueltos() {
        // The returned URLs are dropped, so whoever sends these files later has to know them by
        // name. Renaming one means changing those senders too.
        guardar(ctx_, QStringLiteral("v-sticker-animado.gif"), stickerAnimado(), "image/gif");
        guardar(ctx_, QStringLiteral("v-voz-larga.wav"), tono(40, 280), "audio/wav");
        guardar(ctx_, QStringLiteral("v-foto-nueva.png"), foto(5, 640, 400), "image/png");
    }

    // The agents of the big group: an outside endpoint of Lucía's, on line; one of the demo
    // user's, offline; and the demo user's assistant, which reads the group.
    void agentes() {
        WorkspaceExtras& x = extras(ctx_);
        // Builds a link to an agent of the big group. The two uses differ in id, label, owner and
        // whether they are on line; the rest is shared. An owner who is not found gets a blank
        // name, while "ownerId" keeps the id as given.
        auto enlace = [&](const char* id, const char* nombre, const char* dueno, bool enLinea) {
            return Json{{"id", id},
                        {"label", nombre},
                        {"status", "active"},
                        {"online", enLinea},
                        {"lastSeenAt", ahora_ - 3 * kHora},
                        {"closedReason", nullptr},
                        {"huerfano", false},
                        {"movimientos", 0},
                        {"chatId", "v-producto"},
                        {"chatName", "Equipo Producto"},
                        {"tipo", "externo"},
                        {"owner", {{"name", estado_.user(dueno) ? estado_.user(dueno)->name : std::string()}}},
                        {"ownerId", dueno}};
        };
        x.links.push_back(enlace("v-lnk-pedidos", "n8n de pedidos", "u-lucia", true));
        x.links.push_back(enlace("v-lnk-reportes", "Reportes semanales", "u-demo", false));
        // The assistant is kept in a list of its own with other field names than the links above.
        // "chats" is the length of "chatIds" and has to follow it, and its last use, 20 minutes
        // ago, comes after its creation three days back.
        x.agentes.push_back(Json{{"id", "v-ag-claude"},
                                 {"etiqueta", "Claude de Soporte"},
                                 {"alcance", {"tablero", "escritura"}},
                                 {"estado", "activo"},
                                 {"creadoEn", ahora_ - 3 * kDia},
                                 {"canjeadoEn", ahora_ - 3 * kDia},
                                 {"ultimoUso", ahora_ - 20 * kMinuto},
                                 {"revocadoEn", nullptr},
                                 {"codigoVenceEn", nullptr},
                                 {"clienteHost", "claude.ai"},
                                 {"motivo", nullptr},
                                 {"chats", 1},
                                 {"chatsTodos", false},
                                 {"chatsDirectos", false},
                                 {"origen", "link"},
                                 {"owner", "u-demo"},
                                 {"chatIds", {"v-producto"}}});
    }

    ServerContext& ctx_;
    WorkspaceState& estado_;
    // One instant for the whole showcase, so that ages worked out in different methods can be
    // compared with each other.
    const int64_t ahora_;
};

}  // namespace
}  // namespace tolvan::devserver::vitrina

namespace tolvan::devserver {

// Call it after the demo people have been added, and once per server, since the ids are fixed.
// Without the demo chats it still works, but the visit to the Infra group is left out.
void seedVitrina(ServerContext& ctx) { vitrina::Vitrina(ctx).run(); }

}  // namespace tolvan::devserver
