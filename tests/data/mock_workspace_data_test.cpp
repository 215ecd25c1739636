// The demo workspace, the seed sticker pack and its licence notice.

#include "features/workspace/data/demo/licencias_de_assets.h"
#include "features/workspace/data/demo/mock_workspace_data.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Pins the demo workspace, the built-in sticker images and their licence entry to literal values.
// The workspace tests ask MockWorkspaceData for its JSON and compare it by position, so the order
// of contacts, chats, messages and tasks is checked along with their text. The sticker tests go
// from a name in kStickers through rutaDelPack to a PNG under the app's source folder and look at
// its pixels. The licence test counts the entries in a static registry, so it needs nothing else
// in the process to have added one.
std::vector<std::string> keysOf(const Json& map) {
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST(MockWorkspaceData, ContactsInOrderWithTheirThreeTexts) {
    const auto contacts = MockWorkspaceData::contacts();
    // Stops the test on a wrong count: names has eight entries, so a ninth contact would send the
    // loop past its end.
    ASSERT_EQ(contacts.size(), 8u);
    const char* const names[] = {"Contacto A.", "Contacto B.", "Contacto C.", "Contacto D.",
                                 "Contacto E.", "Contacto F.", "Contacto G.", "Contacto H."};
    for (size_t i = 0; i < contacts.size(); ++i) {
        EXPECT_EQ(contacts[i]["name"], names[i]);
        // Keys are compared in the order the object yields them. Here that is insertion order; an
        // object sorted by key would give info, name, phone and fail.
        EXPECT_EQ(keysOf(contacts[i]), (std::vector<std::string>{"name", "phone", "info"}));
    }
    EXPECT_EQ(contacts[2]["phone"], "+54 9 11 9012-3456");
    EXPECT_EQ(contacts[6]["info"], "¡Hola! Estoy usando Tolvan.");
    EXPECT_EQ(contacts[7]["info"], "Concentrada");
}

TEST(MockWorkspaceData, ChatsAsTheDemoShowsThem) {
    const auto chats = MockWorkspaceData::chats();
    ASSERT_EQ(chats.size(), 3u);
    struct Row {
        const char* id;
        const char* name;
        bool group;
        int unread;
        const char* last;
        const char* time;
        size_t tasks;
        size_t messages;
    };
    // Row i is matched with chats[i], not looked up by id, so adding or moving a demo chat means
    // changing this table, the asserted count and the loop bound together.
    const Row rows[] = {
        {"1", "Workspace Alpha", true, 0, "Sí, con H.264 baja el peso de 45MB a 3MB sin perder calidad apreciable.",
         "10:35 AM", 3, 4},
        {"2", "Contacto C.", false, 2, "¿Pudiste ver la captura regional que te mandé?", "Ayer", 0, 1},
        {"3", "Contacto H.", false, 0, "Dale, quedamos así para la review de mañana.", "Lunes", 0, 1},
    };
    for (size_t i = 0; i < 3; ++i) {
        const Json& c = chats[i];
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(c["id"], rows[i].id);
        EXPECT_EQ(c["name"], rows[i].name);
        EXPECT_EQ(c["isGroup"], rows[i].group);
        EXPECT_EQ(c["unreadCount"], rows[i].unread);
        EXPECT_EQ(c["lastMessage"], rows[i].last);
        EXPECT_EQ(c["lastMessageTime"], rows[i].time);
        // The time on show is ready-made text such as "Ayer"; the numeric timestamp is 0 in the
        // three chats, so it cannot put them in order.
        EXPECT_EQ(c["lastMessageAtMs"], 0);
        EXPECT_EQ(c["milestones"].size(), rows[i].tasks);
        EXPECT_EQ(c["messages"].size(), rows[i].messages);
        EXPECT_FALSE(c.value("markedUnread", false));
    }
    // The preview in lastMessage is its own text, not a copy of the message: the row above lacks
    // the "Hola Usuario," that opens this one.
    EXPECT_EQ(chats[1]["messages"][0]["text"], "Hola Usuario, ¿pudiste ver la captura regional que te mandé?");
    EXPECT_EQ(chats[2]["messages"][0]["id"], "s1");
}

TEST(MockWorkspaceData, TheGroupsMessagesPollAndTasks) {
    // Copies the chat out of the temporary list. A reference would dangle after this statement,
    // and messages, poll and tasks below all point into group.
    const Json group = MockWorkspaceData::chats()[0];
    const Json& messages = group["messages"];
    const char* const ids[] = {"1", "encuesta-demo", "2", "3"};
    const char* const types[] = {"system", "poll", "user", "user"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[i]["id"], ids[i]);
        EXPECT_EQ(messages[i]["type"], types[i]);
        // Only the last message is the user's own; the default lets the others leave isMe out.
        EXPECT_EQ(messages[i].value("isMe", false), i == 3);
    }
    EXPECT_EQ(messages[0]["text"], "Contacto C marcó como LISTA la tarea \"Diseño de iconos de estado rápido\"");
    EXPECT_EQ(messages[3]["sender"], "Tú");

    const Json& poll = messages[1]["poll"];
    EXPECT_EQ(poll["question"], "¿Cuándo hacemos la demo del sprint?");
    EXPECT_EQ(poll["multiple"], false);
    EXPECT_EQ(poll["closed"], false);
    // With one choice per voter, two on the first option and none on the last leave one for the
    // middle option, whose first voter is checked below.
    EXPECT_EQ(poll["totalVoters"], 3);
    ASSERT_EQ(poll["options"].size(), 3u);
    EXPECT_EQ(poll["options"][0]["id"], "demo-jueves");
    EXPECT_EQ(poll["options"][0]["count"], 2);
    EXPECT_EQ(poll["options"][0]["voters"][1]["userId"], "contacto-c");
    EXPECT_EQ(poll["options"][1]["voters"][0]["name"], "Contacto G.");
    EXPECT_EQ(poll["options"][2]["count"], 0);

    const Json& tasks = group["milestones"];
    EXPECT_EQ(tasks[0]["title"], "Deploy de Backend a Staging");
    EXPECT_EQ(tasks[0]["status"], "critical");
    EXPECT_EQ(tasks[0]["progress"], 0.75);
    EXPECT_EQ(tasks[0]["checklist"].size(), 3u);
    EXPECT_EQ(tasks[0]["activityLog"][1]["time"], "10:20 AM");
    // The link to the parent task is its title, not an id, so renaming the first task means
    // changing this text too.
    EXPECT_EQ(tasks[1]["derivedFrom"], "Deploy de Backend a Staging");
    EXPECT_EQ(tasks[1]["assignees"], Json::array({"Usuario Demo"}));
    EXPECT_EQ(tasks[2]["status"], "completed");
    EXPECT_EQ(tasks[2]["dueDate"], "21 Jun");
    for (const auto& t : tasks) {
        EXPECT_EQ(t.value("closed", false), false);
        EXPECT_TRUE(t.value("attachments", Json::array()).empty());
    }
}

// Changes a top-level field, empties a nested list and edits a nested task, then asks again. Data
// shared between calls at any of those depths would show up in the second result.
TEST(MockWorkspaceData, EveryCallGivesFreshMaps) {
    auto first = MockWorkspaceData::chats();
    first[0]["name"] = "Cambiado";
    first[0]["messages"].clear();
    first[0]["milestones"][0]["title"] = "Otra";
    const auto second = MockWorkspaceData::chats();
    EXPECT_EQ(second[0]["name"], "Workspace Alpha");
    EXPECT_EQ(second[0]["messages"].size(), 4u);
    EXPECT_EQ(second[0]["milestones"][0]["title"], "Deploy de Backend a Staging");
}

// These 24 names must match the files in the sticker folder; the same number is expected in the
// file count and in the licence text.
const char* const kStickers[] = {"aplausos", "atencion",     "bicho",        "cafe",          "chincheta", "cohete",
                                 "festejo",  "fuego",        "fuerza",       "gracias",       "idea",      "importante",
                                 "listo",    "manos-arriba", "mirando",      "nervios",       "no",        "objetivo",
                                 "pensando", "pregunta",     "pulgar-abajo", "pulgar-arriba", "reloj",     "risa"};

TEST(StickerPack, PathOfABuiltInSticker) {
    EXPECT_EQ(rutaDelPack(QStringLiteral("pulgar-arriba")),
              QStringLiteral("assets/stickers/twemoji/pulgar-arriba.png"));
}

TEST(StickerPack, EveryStickerIsA512PngWithTransparency) {
    const QDir app(QStringLiteral(TOLVAN_APP_SOURCE_DIR));
    for (const char* name : kStickers) {
        SCOPED_TRACE(name);
        QImage image;
        ASSERT_TRUE(image.load(app.filePath(rutaDelPack(QString::fromLatin1(name))), "PNG"));
        EXPECT_EQ(image.size(), QSize(512, 512));
        EXPECT_TRUE(image.hasAlphaChannel());
        // An alpha channel can still be fully opaque, so a corner pixel has to be transparent as
        // well.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "a corner is see-through";
    }
    // The loop proves that each listed file exists; this count catches a PNG in the folder that
    // the list does not name.
    EXPECT_EQ(QDir(app.filePath("assets/stickers/twemoji")).entryList({"*.png"}, QDir::Files).size(), 24);
}

// Registering twice must leave one entry, so a repeated call does not duplicate the notice.
TEST(StickerPack, TheLicenceIsRegisteredOnceAndNamesTheArt) {
    registrarLicenciasDeAssets();
    registrarLicenciasDeAssets();
    ASSERT_EQ(RegistroDeLicencias::entradas().size(), 1u);
    const auto& entrada = RegistroDeLicencias::entradas()[0];
    EXPECT_TRUE(entrada.paquetes.join(' ').contains(QStringLiteral("Twemoji")));
    const QString texto = entrada.texto();
    for (const char* piece : {"Twemoji", "Twitter, Inc", "CC BY 4.0", "https://creativecommons.org/licenses/by/4.0/",
                              "@twemoji/svg", "24", "512 × 512", "MIT"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(piece))) << piece;
}

}  // namespace
}  // namespace tolvan
