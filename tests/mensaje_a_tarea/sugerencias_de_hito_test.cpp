// What the sheet is opened with: the suggested title, description and photo of a message (a
// table of messages), the destinations drawn from the controller's chats (groups, a direct
// chat with tickets, the self chat, a broadcast list), the first assignees, the members that
// several destinations share, and the due-date label.

#include "controller_fixture.h"
#include "features/workspace/presentation/viewmodels/sugerencias_de_hito.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Repeats whole strings, not QChars: 120 thumbs-up emoji come out as 240 UTF-16 units, and 120 of
// "e" plus a combining accent also as 240. The length cases below rely on this to tell a count of
// visible characters from a call to size(). A count of zero or less gives an empty string.
QString repetir(const QString& s, int n) {
    QString r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// The text is stored as UTF-8, the form in which nlohmann JSON keeps strings, so accents and emoji
// must be decoded again on the way to the title.
Json mensajeDeTexto(const QString& texto) { return {{"id", "m"}, {"type", "user"}, {"text", texto.toStdString()}}; }

TEST(SugerenciasDeHito, TituloDeUnTexto) {
    // Exactly at the limit, so it serves both as input and as expected title: nothing is cut and
    // no ellipsis is added.
    const QString a120 = repetir(QStringLiteral("a"), 120);
    // Sixteen words of seven letters, each with its blank, make 128 characters, and trimming takes
    // the last blank. The first 120 characters hold fifteen words and a trailing blank, yet the
    // expected title keeps fourteen words: 111 characters plus the ellipsis. The fifteenth word
    // goes too, although it fits whole.
    const QString palabras = repetir(QStringLiteral("palabra "), 16).trimmed();  // 127 characters
    // The limit of 120 applies to the text kept, and the ellipsis comes on top of it. Runs of
    // blanks, tabs and line breaks count as one blank, and outer blanks are dropped. In the last
    // row the cut falls right after the blank that follows 119 letters, so that blank must go
    // before the ellipsis is added.
    const struct {
        const char* caso;
        QString texto;
        QString titulo;
    } casos[] = {
        {"corto", QStringLiteral("  Revisar   el deploy "), QStringLiteral("Revisar el deploy")},
        {"saltos de línea", QStringLiteral("uno\ndos\t\ttres"), QStringLiteral("uno dos tres")},
        {"120 justos", a120, a120},
        // Cut at 120, back to the last blank since it lies past the middle.
        {"121 con blanco pasada la mitad", palabras,
         repetir(QStringLiteral("palabra "), 14).trimmed() + QStringLiteral("…")},
        // The only blank lies before the middle: the cut stays at 120.
        {"blanco antes de la mitad", QStringLiteral("a") + QStringLiteral(" ") + repetir(QStringLiteral("b"), 125),
         QStringLiteral("a ") + repetir(QStringLiteral("b"), 118) + QStringLiteral("…")},
        {"una palabra de 130", repetir(QStringLiteral("x"), 130),
         repetir(QStringLiteral("x"), 120) + QStringLiteral("…")},
        // Emoji and combined characters count once each.
        {"120 emoji", repetir(QStringLiteral("👍"), 120), repetir(QStringLiteral("👍"), 120)},
        {"121 emoji", repetir(QStringLiteral("👍"), 121), repetir(QStringLiteral("👍"), 120) + QStringLiteral("…")},
        {"120 combinados", repetir(QStringLiteral("e\u0301"), 120), repetir(QStringLiteral("e\u0301"), 120)},
        {"cortado antes de blanco final", repetir(QStringLiteral("c"), 119) + QStringLiteral(" dd"),
         repetir(QStringLiteral("c"), 119) + QStringLiteral("…")},
    };
    // The case name is streamed into the message because EXPECT_EQ lets the loop go on, and
    // several rows may fail in one run.
    for (const auto& c : casos) EXPECT_EQ(tituloSugeridoParaHito(mensajeDeTexto(c.texto)), c.titulo) << c.caso;
}

TEST(SugerenciasDeHito, TituloDescripcionYFotoPorClaseDeMensaje) {
    // A photo of mine that has no address yet but still carries its content. The empty mediaUrl
    // must count as no address, so the expected photo has no URL and holds the three bytes
    // instead.
    Json conBytes = {{"type", "image"}, {"isMe", true}, {"mediaUrl", ""}};
    // Json::binary stores a binary value, which nlohmann JSON keeps distinct from an array of the
    // numbers 1, 2 and 3.
    conBytes["bytes"] = Json::binary({1, 2, 3});
    const struct {
        const char* caso;
        Json mensaje;
        // Text wins over the kind of message, even when the caption is just "Foto". Without text
        // the title is the kind plus its author: "que mandé" when isMe is set, "de" and the
        // trimmed sender otherwise, and the bare kind when the sender is blank. A poll without
        // text suggests no title at all.
        QString titulo;
        // Filled in just one row, where the title had to flatten a line break and so lost
        // something. Outer blanks alone are no reason for a description, and a system notice gets
        // none even though it has two lines.
        QString descripcion;
        // Empty means there is nothing to attach. That holds for the kinds other than image in
        // this table, and also for an image with neither address nor bytes.
        std::optional<FotoDeHito> foto;
    } casos[] = {
        {"foto mía sin texto",
         {{"type", "image"}, {"isMe", true}, {"mediaUrl", "/uploads/a.jpg"}},
         QStringLiteral("Imagen que mandé"),
         {},
         FotoDeHito{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"), QStringLiteral("/uploads/a.jpg"),
                    std::nullopt}},
        {"foto con pie Foto",
         {{"type", "image"}, {"text", "Foto"}, {"mediaUrl", "/uploads/b.jpg"}},
         QStringLiteral("Foto"),
         {},
         FotoDeHito{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"), QStringLiteral("/uploads/b.jpg"),
                    std::nullopt}},
        {"foto con pie Foto:",
         {{"type", "image"}, {"text", "Foto: la vidriera"}, {"mediaUrl", "/uploads/c.jpg"}},
         QStringLiteral("Foto: la vidriera"),
         {},
         FotoDeHito{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"), QStringLiteral("/uploads/c.jpg"),
                    std::nullopt}},
        {"foto sin URL ni bytes",
         {{"type", "image"}, {"mediaUrl", ""}, {"sender", "Ana"}},
         QStringLiteral("Imagen de Ana"),
         {},
         std::nullopt},
        {"foto aún en memoria",
         conBytes,
         QStringLiteral("Imagen que mandé"),
         {},
         FotoDeHito{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"), std::nullopt,
                    QByteArray("\x01\x02\x03", 3)}},
        {"audio ajeno", {{"type", "audio"}, {"sender", " Beto "}}, QStringLiteral("Audio de Beto"), {}, std::nullopt},
        {"video sin autor", {{"type", "video"}, {"sender", "  "}}, QStringLiteral("Video"), {}, std::nullopt},
        {"archivo", {{"type", "file"}, {"isMe", true}}, QStringLiteral("Archivo que mandé"), {}, std::nullopt},
        {"sticker", {{"type", "sticker"}, {"sender", "Ana"}}, QStringLiteral("Sticker de Ana"), {}, std::nullopt},
        {"encuesta sin texto", {{"type", "poll"}}, QString(), {}, std::nullopt},
        // The title and the description differ: the description keeps the line break.
        {"dos líneas",
         {{"type", "user"}, {"text", "Comprar\ncafé"}},
         QStringLiteral("Comprar café"),
         QStringLiteral("Comprar\ncafé"),
         std::nullopt},
        {"una línea", {{"type", "user"}, {"text", " Comprar café "}}, QStringLiteral("Comprar café"), {}, std::nullopt},
        {"aviso del sistema",
         {{"type", "system"}, {"text", "Ana se unió\nal grupo"}},
         QStringLiteral("Ana se unió al grupo"),
         {},
         std::nullopt},
    };
    // The same message goes through the three functions, so a row also fixes how they fit
    // together: a photo without text, for example, has a title made from its kind, no description
    // and an attachment.
    for (const auto& c : casos) {
        EXPECT_EQ(tituloSugeridoParaHito(c.mensaje), c.titulo) << c.caso;
        EXPECT_EQ(descripcionSugeridaParaHito(c.mensaje), c.descripcion) << c.caso;
        EXPECT_EQ(fotoDelMensajeParaHito(c.mensaje), c.foto) << c.caso;
    }
}

TEST(SugerenciasDeHito, FechaLimite) {
    // Today is passed in, so the labels do not depend on the day the test runs. The year appears
    // when it differs from today's: from 30 December 2026, 7 March 2026 is "7 Mar" and 7 March
    // 2027 is "7 Mar 2027". Yesterday has no word of its own and reads "29 Dic".
    const struct {
        QDate hoy;
        QDate fecha;
        const char* etiqueta;
    } casos[] = {
        {QDate(2026, 12, 30), QDate(2026, 12, 30), "Hoy"},
        {QDate(2026, 12, 30), QDate(2026, 12, 31), "Mañana"},
        {QDate(2026, 12, 30), QDate(2026, 3, 7), "7 Mar"},
        {QDate(2026, 12, 30), QDate(2026, 12, 29), "29 Dic"},
        {QDate(2026, 12, 30), QDate(2027, 1, 1), "1 Ene 2027"},
        {QDate(2026, 12, 30), QDate(2027, 3, 7), "7 Mar 2027"},
        // The night before the clocks move forward has 23 hours: the next date is still tomorrow.
        {QDate(2025, 3, 29), QDate(2025, 3, 30), "Mañana"},
        {QDate(2025, 3, 29), QDate(2025, 3, 31), "31 Mar"},
    };
    // The labels are UTF-8 bytes, so they are decoded as such; read as Latin-1, the ñ of "Mañana"
    // would become two characters.
    for (const auto& c : casos)
        EXPECT_EQ(fechaLimiteDeHito(c.fecha, c.hoy), QString::fromUtf8(c.etiqueta)) << c.etiqueta;
}

TEST(SugerenciasDeHito, ResponsablesDeArranqueYMiembrosEnComun) {
    const GrupoDestino a{QStringLiteral("a"),
                         QStringLiteral("A"),
                         {QStringLiteral("Ana"), QStringLiteral("Beto"), QStringLiteral("Caro")},
                         {},
                         false};
    // Lists two of the first group's members in the opposite order, so the check on shared members
    // can tell whose order the result follows.
    const GrupoDestino b{
        QStringLiteral("b"), QStringLiteral("B"), {QStringLiteral("Caro"), QStringLiteral("Ana")}, {}, false};
    // Shares Beto with the first group and nobody with the second. This makes the three
    // destinations together have no member in common.
    const GrupoDestino privado{
        QStringLiteral("d"), QStringLiteral("Beto"), {QStringLiteral("Yo"), QStringLiteral("Beto")}, {}, true};
    // Assignees are suggested from the first destination alone, and just when it is private. The
    // same pair gives nobody when the group leads, and Yo and Beto when the private chat leads.
    EXPECT_EQ(_responsablesDeArranque({}), QStringList());
    EXPECT_EQ(_responsablesDeArranque({a, privado}), QStringList());
    EXPECT_EQ(_responsablesDeArranque({privado, a}), (QStringList{QStringLiteral("Yo"), QStringLiteral("Beto")}));
    // No destinations give an empty list, and a single one gives its full member list unchanged.
    EXPECT_EQ(miembrosEnComun({}), QStringList());
    EXPECT_EQ(miembrosEnComun({a}), a.miembros);
    // In the first destination's order.
    EXPECT_EQ(miembrosEnComun({a, b}), (QStringList{QStringLiteral("Ana"), QStringLiteral("Caro")}));
    // The first two leave Ana and Caro; the private chat has Yo and Beto, so nothing remains.
    EXPECT_EQ(miembrosEnComun({a, b, privado}), QStringList());
}

class DestinosDeHito : public ControladorTest {
protected:
    // The user and the chats have to be in place before the load, since the tests read what the
    // controller took from the server at that moment.
    void SetUp() override {
        crear();
        // The blanks around the name are deliberate input: the tests expect "Yo" without them,
        // both as a member and as my own name.
        servidor->me = {{"id", "u-yo"}, {"name", " Yo "}};
        const Json miembros = Json::array({{{"id", "u-yo"}, {"name", "Yo"}},
                                           {{"id", "u-ana"}, {"name", "Ana"}, {"avatarUrl", "/uploads/ana.png"}},
                                           {{"id", "u-b"}, {"name", " Beto "}}});
        // One chat for each kind the functions must tell apart. The self chat and the broadcast
        // list also carry a peerUserId, so that field alone does not make a chat a private
        // destination. The last one is a direct chat that bears my own name.
        servidor->chats = {
            Json{{"id", "g1"}, {"name", "Ventas"}, {"isGroup", true}, {"members", miembros}},
            Json{{"id", "d"},
                 {"name", " Beto "},
                 {"peerUserId", "u-b"},
                 {"members", {{{"id", "u-b"}, {"name", "Beto"}}}}},
            Json{{"id", "g2"}, {"name", "Compras"}, {"isGroup", true}},
            Json{{"id", "yo"}, {"name", "Yo"}, {"isSelf", true}, {"peerUserId", "u-yo"}},
            Json{{"id", "b"}, {"name", "Difusión"}, {"isBroadcast", true}, {"peerUserId", "u-b"}},
            Json{{"id", "d2"}, {"name", "Yo"}, {"peerUserId", "u-otro"}},
        };
        runTask(c->loadFromBackend());
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the controller may not
        // exist yet.
        if (c) c->dispose();
    }
    // Marks private destinations with an asterisk, so one list comparison checks identity, order
    // and privacy together: the direct chat shows as "d*".
    static QStringList ids(const std::vector<GrupoDestino>& gs) {
        QStringList r;
        for (const auto& g : gs) r << g.id + (g.privado ? QStringLiteral("*") : QString());
        return r;
    }
};

TEST_F(DestinosDeHito, LosGruposDelUsuarioConSusMiembrosYFotos) {
    const std::vector<GrupoDestino> grupos = _gruposDestino(*c);
    // Groups keep the order of the chats, and the direct, self and broadcast chats are left out.
    // This is an ASSERT because the lines below index both entries.
    ASSERT_EQ(ids(grupos), (QStringList{QStringLiteral("g1"), QStringLiteral("g2")}));
    EXPECT_EQ(grupos[0].nombre, QStringLiteral("Ventas"));
    EXPECT_EQ(grupos[0].miembros, (QStringList{QStringLiteral("Yo"), QStringLiteral("Ana"), QStringLiteral("Beto")}));
    // Photos are keyed by member name and hold just those who have one: of three members, Ana. The
    // address stays relative, as the server gave it.
    EXPECT_EQ(grupos[0].fotos,
              (std::map<QString, QString>{{QStringLiteral("Ana"), QStringLiteral("/uploads/ana.png")}}));
    // The second group came without a members field, which gives an empty list and does not drop
    // the group.
    EXPECT_TRUE(grupos[1].miembros.isEmpty());
    EXPECT_FALSE(grupos[0].privado);
}

TEST_F(DestinosDeHito, DestinoPrivadoSoloDeUnChatDirectoConTickets) {
    const std::optional<GrupoDestino> d = destinoPrivado(*c, QStringLiteral("d"));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->privado);
    EXPECT_EQ(d->nombre, QStringLiteral("Beto"));
    // The member list holds only the other person: me, then the chat's name.
    EXPECT_EQ(d->miembros, (QStringList{QStringLiteral("Yo"), QStringLiteral("Beto")}));
    // A chat named as I am leaves my name alone.
    const std::optional<GrupoDestino> d2 = destinoPrivado(*c, QStringLiteral("d2"));
    ASSERT_TRUE(d2);
    // Me followed by the chat's name would be "Yo" twice; the repeated name is kept once.
    EXPECT_EQ(d2->miembros, QStringList{QStringLiteral("Yo")});
    // A group, the self chat, a broadcast list and an unknown id each give an empty result.
    for (const char* id : {"g1", "yo", "b", "no-existe"})
        EXPECT_FALSE(destinoPrivado(*c, QString::fromLatin1(id))) << id;
}

TEST_F(DestinosDeHito, ElChatDeOrigenPrimeroSinRepetirse) {
    // The origin is moved to the front when it is already among the groups, and added there when
    // it is not. Opening from "g2" turns g1, g2 into g2, g1; opening from "d" gives three entries,
    // the first one private.
    const struct {
        const char* chat;
        QStringList ids;
    } casos[] = {
        {"g2", {"g2", "g1"}},
        {"g1", {"g1", "g2"}},
        {"d", {"d*", "g1", "g2"}},
        // A chat that is neither a group nor private still comes first, as it is.
        {"b", {"b", "g1", "g2"}},
    };
    for (const auto& caso : casos) {
        const std::vector<GrupoDestino> r =
            _gruposConOrigen(*c, QString::fromLatin1(caso.chat), QStringLiteral("Origen"));
        EXPECT_EQ(ids(r), caso.ids) << caso.chat;
    }
    EXPECT_EQ(_gruposConOrigen(*c, QStringLiteral("b"), QStringLiteral("Difusión"))[0].nombre,
              QStringLiteral("Difusión"));
    // A group used as origin keeps the three members loaded for it; it is not rebuilt from the id
    // and name passed in.
    EXPECT_EQ(_gruposConOrigen(*c, QStringLiteral("g1"), QStringLiteral("Ventas"))[0].miembros.size(), 3);
    EXPECT_EQ(miNombreParaHito(*c), QStringLiteral("Yo"));
}

}  // namespace
}  // namespace tolvan::test
