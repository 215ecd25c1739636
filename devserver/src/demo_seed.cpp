/*
 * Fills the server's workspace with fixed people, two invitations and, if asked, five chats with
 * messages and media. A Seeder reads the clock once, and message times are offsets back from that
 * instant, so the data looks recent on whatever day it is made. People go in first because
 * message() looks senders up by id to copy their names. The chat methods build plain Json, add a
 * part that suits the message type, such as "poll" or "location", and hand it to appendMessage
 * oldest first. Pictures and sound are generated in memory and written to the uploads folder, and
 * the messages carry the resulting URLs.
 */
#include "demo_seed.h"

#include "contenido_handlers.h"

#include "core/clock.h"
#include "core/log.h"
#include "server_context.h"
#include "workspace_state.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <nlohmann/json.hpp>

namespace tolvan::devserver {
namespace {

// Durations in milliseconds. They are int64_t so that products stay in 64 bits: a signed 32-bit
// count of milliseconds overflows after about 24.8 days.
constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;

// The CRC that PNG asks for, worked out bit by bit without a table. 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is mixed in without a branch.
// Starting from all ones and inverting at the end belong to the standard; a decoder that checks
// CRCs would refuse the chunk without them.
uint32_t crc32(const QByteArray& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        // The cast matters where char is signed: a byte such as 0x89 would otherwise widen to
        // 0xFFFFFF89 and disturb the upper 24 bits.
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its integers high byte first, so 96 becomes 00 00 00 60 whatever the byte order of
// the host.
void appendBigEndian(QByteArray& out, uint32_t value) {
    char buf[4];
    qToBigEndian(value, buf);
    out.append(buf, 4);
}

// The length field counts the data alone, while the CRC covers the four type letters and the data,
// which is why the two are joined before the sum is taken. An empty chunk such as IEND has length
// 0 but still a CRC over its type.
void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    appendBigEndian(png, uint32_t(data.size()));
    const QByteArray typed = QByteArray(type) + data;
    png.append(typed);
    appendBigEndian(png, crc32(typed));
}

// A small RGB picture with a diagonal gradient, as a real PNG file.
QByteArray gradientPng(int width, int height) {
    // The uncompressed picture: each row is one filter byte followed by three bytes per pixel. At
    // 96 by 64 that is 64 * (1 + 288) = 18496 bytes.
    QByteArray raw;
    for (int y = 0; y < height; ++y) {
        raw.append(char(0));  // filter: none
        for (int x = 0; x < width; ++x) {
            // The position is scaled before the division, so the channels stay inside a byte: at
            // width 96 red runs from 40 to 40 + 17100 / 96 = 218, and at height 64 green runs from
            // 90 to 208. Larger factors could pass 255 and wrap round.
            raw.append(char(40 + 180 * x / width));
            raw.append(char(90 + 120 * y / height));
            raw.append(char(200));
        }
    }
    QByteArray header;
    appendBigEndian(header, uint32_t(width));
    appendBigEndian(header, uint32_t(height));
    // The length is given because these bytes include zeros; append would stop at the first one if
    // it had to measure the string itself.
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // IDAT must hold the bare zlib stream, so the four leading bytes are cut off. Left in, they
    // would be read as the stream's header.
    appendChunk(png, "IDAT", qCompress(raw).mid(4));  // qCompress prefixes the zlib stream with its size
    appendChunk(png, "IEND", QByteArray());
    return png;
}

// Seconds of silence as an 8 kHz, 8-bit mono WAV file.
QByteArray silentWav(int seconds) {
    const uint32_t rate = 8000;
    // With one channel and one byte per sample this is also the byte length of the data chunk: 3
    // seconds give 24000. It is even for whole seconds, so the pad byte that RIFF wants after an
    // odd chunk does not arise.
    const uint32_t samples = rate * uint32_t(seconds);
    auto le32 = [](QByteArray& out, uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto le16 = [](QByteArray& out, uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    QByteArray wav("RIFF");
    // The RIFF size leaves out the file's first eight bytes. "WAVE" takes 4, the fmt chunk 24 and
    // the data chunk's header 8, which makes 36 before the samples. For 3 seconds the field holds
    // 24036 and the file is 24044 bytes long.
    le32(wav, 36 + samples);
    wav.append("WAVEfmt ");
    le32(wav, 16);
    le16(wav, 1);  // PCM
    le16(wav, 1);  // mono
    le32(wav, rate);
    le32(wav, rate);  // bytes per second
    le16(wav, 1);     // block align
    le16(wav, 8);     // bits per sample
    wav.append("data");
    le32(wav, samples);
    // WAV samples of 8 bits are unsigned, so silence is the midpoint 128; zeros would hold the
    // signal at its lowest level.
    wav.append(QByteArray(int(samples), char(128)));
    return wav;
}

// Writes a seed file to the uploads folder and gives its media URL.
std::string storeSeedFile(ServerContext& ctx, const QString& name, const QByteArray& bytes, const QByteArray& type) {
    // WriteOnly truncates, so seeding again into an old uploads folder replaces a file of the same
    // name. A failed open or a short write is logged and the seeding goes on; the type is still
    // registered and the URL still returned.
    QFile file(QDir(ctx.uploadsDir).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        logLine("seed", "no pude escribir " + name + ": " + file.errorString());
    }
    // The key must be the same name that ends the URL below, as it ties the content type to the
    // file.
    ctx.uploads[name] = type;
    return QString(QStringLiteral("/uploads/") + name).toStdString();
}

struct Person {
    const char* id;
    const char* name;
    const char* username;
    const char* phone;
    const char* info;
};

// The ids are the keys that the chats, polls and invitations below refer to, so renaming one means
// changing its uses too. kDemoUserId and kPeerUserId need a row here. The contact card in
// groupAlpha() repeats the name, username and phone of u-contacto-b by hand.
const Person kPeople[] = {
    {"u-demo", "Usuario Demo", "usuario_demo", "+54 9 11 1111-2222", "Probando Tolvan"},
    {"u-contacto-a", "Contacto A.", "contacto_a", "+54 9 11 2345-6789", "En el trabajo"},
    {"u-contacto-b", "Contacto B.", "contacto_b", "+54 9 11 3456-7890", "Disponible"},
    {"u-contacto-c", "Contacto C.", "contacto_c", "+54 9 11 9012-3456", "Desconectado"},
    {"u-contacto-d", "Contacto D.", "contacto_d", "+54 9 11 4567-8901", "Ocupada"},
    {"u-contacto-e", "Contacto E.", "contacto_e", "+54 9 11 5678-9012", "Programando el cliente de escritorio"},
    {"u-contacto-f", "Contacto F.", "contacto_f", "+54 9 11 6789-0123", "Batería baja"},
    {"u-contacto-g", "Contacto G.", "contacto_g", "+54 9 11 7890-1234", "¡Hola! Estoy usando Tolvan."},
    {"u-contacto-h", "Contacto H.", "contacto_h", "+54 9 11 8901-2345", "Concentrada"},
};

// Keeps references to the context and its state, so it must not outlive them. Both entry points
// use it as a temporary for a single run().
class Seeder {
public:
    explicit Seeder(ServerContext& ctx) : ctx_(ctx), state_(ctx.state), now_(ctx.state.clock().now()) {}

    // People come before chats, since message() treats an id it cannot find as the system. Without
    // chats the run ends after the invitations, and nothing is written to the uploads folder.
    void run(bool withChats) {
        for (const Person& p : kPeople) state_.addUser({p.id, p.name, p.username, p.phone, p.info, {}});
        state_.addInvitation({kDemoInvitationCode, kDemoUserId, true});
        state_.addInvitation({kPeerInvitationCode, kPeerUserId, true});
        if (!withChats) return;
        groupAlpha();
        directChats();
        selfChat();
        groupInfra();
    }

private:
    // Builds the fields shared by the message types; callers add the rest afterwards. If no user
    // has this id the sender reads "Sistema" and the two sender keys are left out. agoMs counts
    // back from now_, so a larger value means an older message.
    Json message(const char* id, const char* userId, const char* type, const std::string& text, int64_t agoMs) {
        const auto* user = state_.user(userId);
        Json m = {{"id", id},
                  {"sender", user ? user->name : "Sistema"},
                  {"text", text},
                  {"type", type},
                  {"createdAtMs", now_ - agoMs}};
        if (user) {
            m["senderId"] = user->id;
            m["senderUsername"] = user->username;
        }
        return m;
    }

    static Json task(const char* id, const char* title, const char* due, double progress, const char* status,
                     const char* workflow, std::vector<std::pair<const char*, const char*>> assignees, int position) {
        // Both start as explicit arrays so that a task without assignees gives [] and not null.
        // They are filled together: the same index in each is the same person.
        Json names = Json::array(), ids = Json::array();
        for (const auto& [userId, name] : assignees) {
            ids.push_back(userId);
            names.push_back(name);
        }
        return Json{{"id", id},
                    {"title", title},
                    {"dueDate", due},
                    {"progress", progress},
                    {"status", status},
                    {"workflowState", workflow},
                    {"assignees", names},
                    {"assigneeIds", ids},
                    {"derivedFrom", nullptr},
                    {"checklist", Json::array()},
                    {"activityLog", Json::array()},
                    {"attachments", Json::array()},
                    {"labelId", nullptr},
                    {"position", position},
                    {"closed", false}};
    }

    static Json subtask(const char* id, const char* title, bool done) {
        return Json{{"id", id}, {"title", title}, {"isDone", done}, {"assignee", nullptr}};
    }

    static Json activity(const char* user, const std::string& details, const char* time) {
        return Json{{"user", user}, {"details", details}, {"time", time}};
    }

    // Long on purpose: the seed data of one group, written out as a flat table reads best.
    void groupAlpha() {
        Json tasks = Json::array();
        Json t1 = task("t1", "Deploy de Backend a Staging", "Hoy, 18:00", 0.75, "critical", "active",
                       {{"u-contacto-c", "Contacto C."}, {"u-contacto-h", "Contacto H."}}, 0);
        t1["checklist"] = {subtask("t1-s1", "Diseño inicial de interfaz", true),
                           subtask("t1-s2", "Conexión a base de datos", true),
                           subtask("t1-s3", "Configurar servidor nginx", false)};
        t1["activityLog"] = {activity("Contacto C.", "añadió la sub-tarea \"Configurar servidor nginx\"", "10:15 AM"),
                             activity("Contacto H.", "marcó \"Conexión a base de datos\" como realizada", "10:20 AM")};
        Json t2 = task("t2", "Testeo de flujo OTP con bypass", "Mañana", 0.3, "active", "pending",
                       {{"u-demo", "Usuario Demo"}}, 0);
        // Refers to the source task by its title, not by its id, so it must change along with the
        // title of t1.
        t2["derivedFrom"] = "Deploy de Backend a Staging";
        t2["checklist"] = {subtask("t2-s1", "Crear mock bypass", true), subtask("t2-s2", "Probar en Android", false),
                           subtask("t2-s3", "Probar en iOS", false)};
        t2["activityLog"] = {
            activity("Usuario Demo", "se asignó la tarea", "9:40 AM"),
            activity("Usuario Demo", "derivó esta tarea de \"Deploy de Backend a Staging\"", "9:42 AM")};
        // Must be the id of an entry in the chat's "labels" below. That label's "estado" is
        // "pending", the same state this task is in.
        t2["labelId"] = "l-bloqueadas";
        Json t3 = task("t3", "Diseño de iconos de estado rápido", "21 Jun", 1.0, "completed", "completed",
                       {{"u-contacto-g", "Contacto G."}}, 0);
        t3["checklist"] = {subtask("t3-s1", "Icono me encargo", true), subtask("t3-s2", "Icono listo", true)};
        t3["activityLog"] = {activity("Contacto G.", "completó todas las sub-tareas", "Ayer")};
        // push_back copies, so the tasks go in once their checklists, logs and label are set. The
        // three share position 0 because each is the only one in its workflowState.
        tasks.push_back(t1);
        tasks.push_back(t2);
        tasks.push_back(t3);

        Json map = {{"id", "1"},
                    {"name", "Workspace Alpha"},
                    {"isGroup", true},
                    {"unreadCount", 0},
                    {"lastMessage", ""},
                    {"lastMessageTime", ""},
                    {"lastMessageAtMs", 0},
                    {"ownerId", "u-contacto-h"},
                    {"adminsOnlyManage", false},
                    {"milestones", tasks},
                    {"labels", Json::array({{{"id", "l-bloqueadas"},
                                             {"name", "Bloqueadas"},
                                             {"color", "#E53935"},
                                             {"position", 0},
                                             {"estado", "pending"}}})}};
        auto& chat = state_.addChat(map, {"u-demo", "u-contacto-a", "u-contacto-c", "u-contacto-g", "u-contacto-h"},
                                    {"u-contacto-h", "u-demo"});

        const std::string image =
            storeSeedFile(ctx_, "d0000000000000000000000000000001.png", gradientPng(96, 64), "image/png");
        const std::string notes = storeSeedFile(ctx_, "d0000000000000000000000000000002.txt",
                                                "Notas del sprint\n- Deploy a staging\n- Flujo OTP\n", "text/plain");
        const std::string voice =
            storeSeedFile(ctx_, "d0000000000000000000000000000003.wav", silentWav(3), "audio/wav");

        state_.appendMessage(
            chat, message("1", "", "system",
                          "Contacto C marcó como LISTA la tarea \"Diseño de iconos de estado rápido\"", 3 * kHour));
        Json poll = message("encuesta-demo", "u-contacto-h", "poll", "¿Cuándo hacemos la demo del sprint?",
                            3 * kHour - 1 * kMinute);
        auto voter = [](const char* id, const char* name) {
            return Json{{"userId", id}, {"name", name}, {"avatarUrl", nullptr}, {"votedAtMs", nullptr}};
        };
        // The counts are written by hand and must agree: 2 + 1 + 0 votes make the 3 of
        // totalVoters, as "multiple" is false and nobody votes twice. The voters are members of
        // this group, and the demo user has not voted.
        poll["poll"] = {
            {"question", "¿Cuándo hacemos la demo del sprint?"},
            {"multiple", false},
            {"hideVoters", false},
            {"closesAtMs", nullptr},
            {"closed", false},
            {"options",
             {{{"id", "demo-jueves"},
               {"text", "Jueves 10 h"},
               {"count", 2},
               {"voters", {voter("u-contacto-h", "Contacto H."), voter("u-contacto-c", "Contacto C.")}}},
              {{"id", "demo-viernes"},
               {"text", "Viernes 15 h"},
               {"count", 1},
               {"voters", {voter("u-contacto-g", "Contacto G.")}}},
              {{"id", "demo-lunes"}, {"text", "Lunes que viene"}, {"count", 0}, {"voters", Json::array()}}}},
            {"myVotes", Json::array()},
            {"totalVoters", 3}};
        state_.appendMessage(chat, poll);
        state_.appendMessage(
            chat, message("2", "u-contacto-h", "user", "¿Lograron probar la compresión de video local en Android?",
                          3 * kHour - 2 * kMinute));
        // Kept in a variable because the reply with id "4" quotes the same text.
        const std::string mine = "Sí, con H.264 baja el peso de 45MB a 3MB sin perder calidad apreciable.";
        // Asked of the Infra team, whose group the demo user is not in.
        Json mio = message("3", "u-demo", "user", mine, 3 * kHour - 3 * kMinute);
        mio["tareasCreadas"] = {{{"id", "t-infra-video"},
                                 {"titulo", "Comprimir los videos del onboarding"},
                                 {"chatId", "infra"},
                                 {"equipoId", "eq-infra"},
                                 {"equipoNombre", "Infra"},
                                 {"equipoColor", "#00897B"},
                                 {"workflowState", "active"},
                                 {"vence", "Vence 24/12"}}};
        state_.appendMessage(chat, mio);

        Json img = message("img-1", "u-contacto-a", "image", "Así quedó el tablero nuevo", 2 * kHour);
        img["mediaUrl"] = image;
        // The size given to gradientPng() above; change the two together. The same holds for the
        // duration of the voice note and silentWav(3).
        img["width"] = 96;
        img["height"] = 64;
        state_.appendMessage(chat, img);

        Json file = message("archivo-1", "u-contacto-g", "file", "notas-sprint.txt", 2 * kHour - 5 * kMinute);
        file["mediaUrl"] = notes;
        file["size"] = "47 B";
        state_.appendMessage(chat, file);

        Json audio = message("audio-1", "u-contacto-c", "audio", "Nota de voz", 90 * kMinute);
        audio["mediaUrl"] = voice;
        audio["duration"] = 3;
        state_.appendMessage(chat, audio);

        const int64_t demoAt = now_ + 2 * 24 * kHour;
        Json event =
            message("evento-1", "u-contacto-h", "event", "Evento: Demo del sprint · Sala grande", 80 * kMinute);
        // Subtracting the remainder rounds the start down to a whole hour. If now_ were 5,000,000,
        // demoAt would be 177,800,000 and the start 176,400,000, which is 49 hours exactly.
        event["event"] = {{"title", "Demo del sprint"},
                          {"startsAt", demoAt - demoAt % kHour},
                          {"allDay", false},
                          {"place", "Sala grande"},
                          {"description", "Mostramos el flujo OTP y el deploy a staging."},
                          {"cancelled", false}};
        // [contenido] The demo server takes answers to its events.
        event["event"]["attendance"] = asistenciaSinRespuestas(state_, chat.memberIds, "u-contacto-h");
        state_.appendMessage(chat, event);

        Json location = message("ubicacion-1", "u-contacto-a", "location",
                                "Ubicación: Av. Corrientes 1234, Buenos Aires", 70 * kMinute);
        location["location"] = {
            {"lat", -34.6037}, {"lng", -58.3816}, {"accuracy", 15}, {"address", "Av. Corrientes 1234, Buenos Aires"}};
        state_.appendMessage(chat, location);

        Json contact = message("contacto-1", "u-contacto-g", "contact", "Contacto: Contacto B.", 60 * kMinute);
        contact["contact"] = {{"userId", "u-contacto-b"},
                              {"name", "Contacto B."},
                              {"username", "contacto_b"},
                              {"phone", "+54 9 11 3456-7890"},
                              {"isMe", false}};
        state_.appendMessage(chat, contact);

        // [ubicacion] A link, so that the chat shows a link preview.
        state_.appendMessage(
            chat,
            message("enlace-1", "u-contacto-g", "user",
                    "Les dejo la guía del deploy: https://docs.tolvan.test/guias/deploy-a-staging", 45 * kMinute));

        Json reply = message("4", "u-contacto-c", "user", "@usuario_demo genial, ¿lo subimos hoy a la rama principal?",
                             30 * kMinute);
        // The quote is a copy, not a link: id, sender and text must match message "3" above.
        reply["replyTo"] = {{"id", "3"}, {"sender", "Usuario Demo"}, {"text", mine}, {"type", "user"}};
        reply["mentions"] = {"u-demo"};
        // Made a task of this group's own board, which is no team's request.
        reply["tareasCreadas"] = {{{"id", "t2"},
                                   {"titulo", "Testeo de flujo OTP con bypass"},
                                   {"chatId", "1"},
                                   {"workflowState", "pending"}}};
        state_.appendMessage(chat, reply);
        // Set after the last append, so this value stands whatever appending does to the counter.
        chat.unread["u-demo"] = 0;
    }

    void directChats() {
        // The fields both direct chats share. Each copy gets its own id and is named after the
        // other person, as the demo user sees it.
        Json base = {{"isGroup", false},
                     {"unreadCount", 0},
                     {"lastMessage", ""},
                     {"lastMessageTime", ""},
                     {"lastMessageAtMs", 0}};
        Json c = base;
        c["id"] = "2";
        c["name"] = "Contacto C.";
        auto& withC = state_.addChat(c, {"u-demo", "u-contacto-c"});
        state_.appendMessage(
            withC, message("c0", "u-contacto-c", "user", "Te mandé la captura regional por mail.", 26 * kHour));
        state_.appendMessage(
            withC, message("c1", "u-contacto-c", "user", "Hola Usuario, ¿pudiste ver la captura regional que te mandé?",
                           25 * kHour));
        // Both messages above count as unread, so the demo user finds one chat with a badge and,
        // below, one without.
        withC.unread["u-demo"] = 2;

        Json h = base;
        h["id"] = "3";
        h["name"] = "Contacto H.";
        auto& withH = state_.addChat(h, {"u-demo", "u-contacto-h"});
        state_.appendMessage(withH, message("s1", "u-contacto-h", "user",
                                            "Dale, quedamos así para la review de mañana.", 4 * 24 * kHour));
        withH.unread["u-demo"] = 0;
    }

    void selfChat() {
        Json map = {{"id", "self-u-demo"}, {"name", "Mis notas"}, {"isGroup", false},      {"isSelf", true},
                    {"unreadCount", 0},    {"lastMessage", ""},   {"lastMessageTime", ""}, {"lastMessageAtMs", 0}};
        auto& self = state_.addChat(map, {"u-demo"});
        state_.appendMessage(self,
                             message("n1", "u-demo", "user", "Acordarme de revisar el deploy a las 18 h.", 5 * kHour));
    }

    // A group the demo user does not belong to.
    void groupInfra() {
        Json map = {{"id", "infra"},        {"name", "Equipo Infra"},     {"isGroup", true},
                    {"unreadCount", 0},     {"lastMessage", ""},          {"lastMessageTime", ""},
                    {"lastMessageAtMs", 0}, {"milestones", Json::array()}};
        // The demo user is left out on purpose: a message in groupAlpha() points at a task asked
        // of this group by someone outside it.
        auto& infra = state_.addChat(map, {"u-contacto-a", "u-contacto-b", "u-contacto-e"}, {"u-contacto-e"});
        state_.appendMessage(infra,
                             message("i1", "u-contacto-e", "user", "Mañana rotamos los certificados.", 6 * kHour));
    }

    ServerContext& ctx_;
    WorkspaceState& state_;
    // Read once, so that the gaps between messages come out exactly as written, however long the
    // seeding takes.
    const int64_t now_;
};

}  // namespace

void seedDemoWorkspace(ServerContext& ctx) { Seeder(ctx).run(true); }

void seedPeopleOnly(ServerContext& ctx) { Seeder(ctx).run(false); }

}  // namespace tolvan::devserver
