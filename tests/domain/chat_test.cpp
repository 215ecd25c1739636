/*
 * Covers the chat model and the functions that keep a chat row's preview in step with its
 * messages. The chat is a JSON map holding lastMessage keys beside the list of loaded messages,
 * and much of the logic decides which of the two describes the latest message, mainly by comparing
 * times. One group of tests reads or writes the delivery tick, another applies deletions and edits
 * to the preview and checks the returned flag for a change. The rest check the row summary, its
 * serialised form and the signature that tells whether a row must be drawn again.
 */
#include "features/workspace/domain/models/chat.h"

#include "message_test_util.h"

#include <nlohmann/json.hpp>

#include <utility>

using tolvan::Chat;
using tolvan::Json;
using tolvan::MessageStatus;
using tolvan::test::u8;

namespace {

struct TildeCase {
    // Becomes part of the test's name, so it must be unique among the cases and use only letters,
    // digits and underscores.
    const char* name;
    Json chat;
    // Empty means that the row shows no tick.
    std::optional<MessageStatus> tilde;
    friend void PrintTo(const TildeCase& c, std::ostream* os) { *os << c.name; }
};

class Tilde : public ::testing::TestWithParam<TildeCase> {};

// The tick can be reached through the free function or through the row summary, and both must
// agree for every case.
TEST_P(Tilde, TickBesideThePreview) {
    const auto& c = GetParam();
    EXPECT_EQ(tolvan::tildeDeVistaPrevia(c.chat), c.tilde);
    EXPECT_EQ(Chat::resumen(c.chat).tilde, c.tilde);
}

// Builds a message of the user's own. The extra keys are merged last, so they can add to or
// override the basic ones; the default is an empty object because update does not accept null.
Json own(const char* status, int64_t at, Json extra = Json::object()) {
    Json m = {{"id", "m"}, {"isMe", true}, {"status", status}, {"createdAtMs", at}};
    m.update(extra);
    return m;
}

// The times decide most cases. A loaded message at 200 beats a preview at 100, but a preview at
// 300 is newer, so the chat's own keys answer, unless lastMessageIsMine is missing, when the
// message does. A pending message wins even at time 1 against 300. An unknown status counts as
// sent. When the last entry is not a map, the read message before it is not consulted, and the
// chat's keys without a status give sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tilde,
    ::testing::Values(
        TildeCase{
            "noMessagesMineRead", {{"lastMessageIsMine", true}, {"lastMessageStatus", "read"}}, MessageStatus::read},
        TildeCase{"noMessagesNotMine", {{"lastMessageIsMine", false}, {"lastMessageStatus", "read"}}, std::nullopt},
        TildeCase{"noMessagesNoKeys", Json::object(), std::nullopt},
        TildeCase{"loadedNewerWins",
                  {{"lastMessageAtMs", 100},
                   {"lastMessageIsMine", true},
                   {"lastMessageStatus", "read"},
                   {"messages", Json::array({own("delivered", 200)})}},
                  MessageStatus::delivered},
        TildeCase{"previewNewerUsesChatKeys",
                  {{"lastMessageAtMs", 300},
                   {"lastMessageIsMine", true},
                   {"lastMessageStatus", "pending"},
                   {"messages", Json::array({own("read", 200)})}},
                  MessageStatus::pending},
        TildeCase{"previewNewerWithoutMineKeyUsesMessage",
                  {{"lastMessageAtMs", 300}, {"messages", Json::array({own("read", 200)})}},
                  MessageStatus::read},
        TildeCase{
            "pendingAlwaysCurrent",
            {{"lastMessageAtMs", 300}, {"lastMessageIsMine", false}, {"messages", Json::array({own("pending", 1)})}},
            MessageStatus::pending},
        TildeCase{"systemHasNone", {{"messages", Json::array({own("read", 1, {{"type", "system"}})})}}, std::nullopt},
        TildeCase{"deletedHasNone", {{"messages", Json::array({own("read", 1, {{"deleted", true}})})}}, std::nullopt},
        TildeCase{"notMine", {{"messages", Json::array({{{"isMe", false}, {"status", "read"}}})}}, std::nullopt},
        TildeCase{"unknownStatusIsSent", {{"messages", Json::array({own("leído", 1)})}}, MessageStatus::sent},
        TildeCase{"lastEntryNotAMap",
                  {{"lastMessageIsMine", true}, {"messages", Json::array({own("read", 1), 5})}},
                  MessageStatus::sent}),
    [](const auto& info) { return std::string(info.param.name); });

// The chat has no preview time, so the loaded message is taken as current and its "delivered"
// replaces the stale "read".
TEST(Tilde, AnotarWritesFromTheNewestMessage) {
    Json chat = {{"lastMessageStatus", "read"}, {"messages", Json::array({own("delivered", 5)})}};
    tolvan::anotarTildeDeVistaPrevia(chat);
    EXPECT_EQ(chat["lastMessageIsMine"], true);
    EXPECT_EQ(chat["lastMessageId"], "m");
    EXPECT_EQ(chat["lastMessageStatus"], "delivered");

    // A newer message from someone else changes the owner and the id, which stays a number, and
    // removes the status key altogether; a leftover one would describe the wrong message.
    chat["messages"].push_back({{"id", 9}, {"isMe", false}, {"createdAtMs", 6}});
    tolvan::anotarTildeDeVistaPrevia(chat);
    EXPECT_EQ(chat["lastMessageIsMine"], false);
    EXPECT_EQ(chat["lastMessageId"], 9);
    EXPECT_FALSE(chat.contains("lastMessageStatus"));

    // The preview is at 100 and the only loaded message at 5, so annotating must leave the whole
    // map as it was.
    Json viejo = {{"lastMessageAtMs", 100}, {"messages", Json::array({own("read", 5)})}};
    const Json antes = viejo;
    tolvan::anotarTildeDeVistaPrevia(viejo);
    EXPECT_EQ(viejo, antes);  // the preview speaks of a message not loaded
}

// tildeDeVistaPreviaAlDia answers whether anotarTildeDeVistaPrevia would change the chat.
TEST(Tilde, AlDiaIsWhetherAnotarWouldChangeTheChat) {
    const Json mio = own("delivered", 5);
    const Json ajeno = {{"id", 9}, {"isMe", false}, {"createdAtMs", 6}};
    // What annotating with each message leaves behind. The one for another person's message has no
    // status key.
    const Json anotadoMio = {{"lastMessageIsMine", true}, {"lastMessageId", "m"}, {"lastMessageStatus", "delivered"}};
    const Json anotadoAjeno = {{"lastMessageIsMine", false}, {"lastMessageId", 9}};
    // Takes the base by value, so each case alters its own copy and the annotated maps stay
    // intact.
    auto con = [](Json base, const char* clave, Json valor) {
        base[clave] = std::move(valor);
        return base;
    };
    struct Caso {
        const char* nombre;
        Json chat;
        // Null stands for a chat without messages. The pointed-to messages are locals of this test
        // and outlive the table.
        const Json* ultimo;
    };
    // The cases vary one key at a time around an annotated chat: missing, different, left over, or
    // present but null where 9 belongs. The last one has a preview at 100 against a message at 5,
    // which annotating leaves alone.
    const Caso casos[] = {
        {"sin anotar", Json::object(), &mio},
        {"anotado", anotadoMio, &mio},
        {"otro estado", con(anotadoMio, "lastMessageStatus", "read"), &mio},
        {"otro id", con(anotadoMio, "lastMessageId", "x"), &mio},
        {"ajeno anotado", anotadoAjeno, &ajeno},
        {"ajeno con tilde de sobra", con(anotadoAjeno, "lastMessageStatus", "read"), &ajeno},
        {"ajeno con el id vacío", con(anotadoAjeno, "lastMessageId", nullptr), &ajeno},
        {"sin mensajes", Json::object(), nullptr},
        {"vista previa de un mensaje sin cargar", {{"lastMessageAtMs", 100}}, &mio},
    };
    for (const Caso& c : casos) {
        Json copia = c.chat;
        tolvan::anotarTildeDeVistaPrevia(copia, c.ultimo);
        // The expected answer is not written in the table but obtained by annotating a copy and
        // comparing, so the check and the writer cannot drift apart unnoticed.
        EXPECT_EQ(tolvan::tildeDeVistaPreviaAlDia(c.chat, c.ultimo), copia == c.chat) << c.nombre;
    }
}

// Deleting the message at the preview's time, 10, replaces the text, clears the ownership flag and
// removes the tick. Doing it again returns false because nothing is left to change. A deletion at
// 9 is older than the preview, and a message without the deleted flag is no deletion, so both are
// ignored.
TEST(Borrado, LastMessageTwiceThenOlder) {
    Json chat = {{"lastMessage", "hola"},
                 {"lastMessageAtMs", 10},
                 {"lastMessageIsMine", true},
                 {"lastMessageStatus", "read"},
                 {"messages", Json::array({own("read", 10)})}};
    // The user's own deletion gets its own wording; without isMe the text is the impersonal one.
    const Json borrado = {{"id", "m"}, {"isMe", true}, {"deleted", true}, {"createdAtMs", 10}};
    EXPECT_TRUE(tolvan::aplicarBorradoAVistaPrevia(chat, borrado));
    EXPECT_EQ(chat["lastMessage"], "Eliminaste este mensaje");
    EXPECT_EQ(chat["lastMessageIsMine"], false);
    EXPECT_FALSE(chat.contains("lastMessageStatus"));
    EXPECT_FALSE(tolvan::aplicarBorradoAVistaPrevia(chat, borrado));

    const Json viejo = {{"id", "x"}, {"deleted", true}, {"createdAtMs", 9}};
    EXPECT_FALSE(tolvan::aplicarBorradoAVistaPrevia(chat, viejo));
    EXPECT_FALSE(tolvan::aplicarBorradoAVistaPrevia(chat, Json{{"id", "m"}, {"createdAtMs", 10}}));
}

// With no time to compare, the id must match either lastMessageId ("visto") or the newest loaded
// message ("a"). A deletion with neither time nor id matches nothing.
TEST(Borrado, WithoutTimeNeedsTheLastIdOrTheSeenId) {
    Json chat = {{"lastMessage", "hola"}, {"lastMessageId", "visto"}, {"messages", Json::array({{{"id", "a"}}})}};
    EXPECT_FALSE(tolvan::aplicarBorradoAVistaPrevia(chat, Json{{"id", "otro"}, {"deleted", true}}));
    EXPECT_TRUE(tolvan::aplicarBorradoAVistaPrevia(chat, Json{{"id", "visto"}, {"deleted", true}}));
    EXPECT_EQ(chat["lastMessage"], "Se eliminó este mensaje");
    // Puts the text back so that the second deletion has something to change; otherwise it would
    // return false for that reason alone.
    chat["lastMessage"] = "hola";
    EXPECT_TRUE(tolvan::aplicarBorradoAVistaPrevia(chat, Json{{"id", "a"}, {"deleted", true}}));
    EXPECT_FALSE(tolvan::aplicarBorradoAVistaPrevia(chat, Json{{"deleted", true}}));
}

// Each refusal breaks one condition: the text is the same, the type is an image, the time 9 is
// before 10, the text is a number, the message is deleted, or the edited flag is missing. A time
// equal to or later than the preview's is accepted, as 11 is here.
TEST(Edicion, OnlyTextOfTheLastMessage) {
    Json chat = {{"lastMessage", "hola"}, {"lastMessageAtMs", 10}, {"messages", Json::array({{{"id", "m"}}})}};
    EXPECT_FALSE(
        tolvan::aplicarEdicionAVistaPrevia(chat, Json{{"edited", true}, {"text", "hola"}, {"createdAtMs", 10}}));
    EXPECT_FALSE(tolvan::aplicarEdicionAVistaPrevia(
        chat, Json{{"edited", true}, {"type", "image"}, {"text", "pie"}, {"createdAtMs", 10}}));
    EXPECT_FALSE(tolvan::aplicarEdicionAVistaPrevia(chat, Json{{"edited", true}, {"text", "x"}, {"createdAtMs", 9}}));
    EXPECT_FALSE(tolvan::aplicarEdicionAVistaPrevia(chat, Json{{"edited", true}, {"text", 5}, {"createdAtMs", 10}}));
    EXPECT_FALSE(tolvan::aplicarEdicionAVistaPrevia(
        chat, Json{{"edited", true}, {"deleted", true}, {"text", "x"}, {"createdAtMs", 10}}));
    EXPECT_FALSE(tolvan::aplicarEdicionAVistaPrevia(chat, Json{{"text", "x"}, {"createdAtMs", 10}}));
    EXPECT_TRUE(tolvan::aplicarEdicionAVistaPrevia(
        chat, Json{{"edited", true}, {"type", "user"}, {"text", "chau"}, {"createdAtMs", 11}}));
    EXPECT_EQ(chat["lastMessage"], "chau");
    // Without a time it must be the newest loaded message; the seen id does not count.
    chat["lastMessageId"] = "z";
    EXPECT_FALSE(tolvan::aplicarEdicionAVistaPrevia(chat, Json{{"id", "z"}, {"edited", true}, {"text", "y"}}));
    EXPECT_TRUE(tolvan::aplicarEdicionAVistaPrevia(chat, Json{{"id", "m"}, {"edited", true}, {"text", "y"}}));
}

// The summary holds only what the row shows: messages and milestones stay empty although the map
// has both. Fractional times keep their integer part, so 1700.9 gives 1700 and 5.5 gives 5.
TEST(Chat, ResumenReadsRowKeys) {
    const Json map = Json::parse(R"({"id": "c1", "name": "Equipo", "isGroup": true, "avatarUrl": "/a.png",
        "unreadCount": 3, "lastMessage": "hola", "lastMessageTime": "10:00", "lastMessageAtMs": 1700.9,
        "isMuted": false, "pinnedAt": 5.5, "markedUnread": 1, "equipoColor": "#FF0000", "visita": true,
        "messages": [{"id": "m"}], "milestones": [{"title": "t"}]})");
    const Chat c = Chat::resumen(map);
    EXPECT_EQ(c.id, u8("c1"));
    EXPECT_TRUE(c.isGroup);
    EXPECT_EQ(c.avatarUrl, u8("/a.png"));
    EXPECT_EQ(c.unreadCount, 3);
    EXPECT_EQ(c.lastMessageAtMs, 1700);
    EXPECT_EQ(c.isMuted, false);
    EXPECT_FALSE(c.isBroadcast);
    EXPECT_EQ(c.pinnedAt, 5);
    EXPECT_FALSE(c.archivedAt);
    EXPECT_FALSE(c.markedUnread);  // only the boolean true
    EXPECT_EQ(c.equipoColor, u8("#FF0000"));
    EXPECT_TRUE(c.visita);
    EXPECT_TRUE(c.messages.empty());
    EXPECT_TRUE(c.milestones.empty());
}

// The exact text fixes the key order and which keys may be left out. Basic keys are written even
// when false, zero or empty, whereas unset extras such as isBroadcast, pinnedAt or avatarUrl do
// not appear.
TEST(Chat, ToMapKeyOrderAndFlags) {
    Chat c;
    c.id = u8("c");
    c.name = u8("Demo");
    c.visita = true;
    c.isMuted = true;
    c.messages.push_back(tolvan::Message::fromMap(Json{{"id", "m1"}, {"text", "hola"}}));
    const Json m = c.toMap();
    EXPECT_EQ(
        m.dump(),
        R"({"id":"c","name":"Demo","isGroup":false,"unreadCount":0,"lastMessage":"","lastMessageTime":"",)"
        R"("lastMessageAtMs":0,"milestones":[],"messages":[{"id":"m1","sender":"","text":"hola","type":"user","time":""}],)"
        R"("isMuted":true,"visita":true})");
    const tolvan::Contact contacto{u8("Ana"), u8("1"), u8("x")};
    EXPECT_EQ(contacto.toMap().dump(), R"({"name":"Ana","phone":"1","info":"x"})");
}

// A change of tick alone must not redraw the row, so the status is left out of the signature.
// Replacing the boolean true of markedUnread with the text "true" does change it, in line with the
// reader, which takes only the boolean as marked.
TEST(FirmaDeFila, IgnoresTheTickButNotRowKeys) {
    Json a = {{"id", "c"}, {"name", "n"}, {"lastMessageStatus", "read"}, {"markedUnread", true}};
    Json b = a;
    b["lastMessageStatus"] = "sent";
    EXPECT_TRUE(Chat::firmaDeFila(a) == Chat::firmaDeFila(b));
    b["unreadCount"] = 1;
    EXPECT_FALSE(Chat::firmaDeFila(a) == Chat::firmaDeFila(b));
    // Back to the starting map, so that the next difference is the only one.
    b = a;
    b["markedUnread"] = "true";
    EXPECT_FALSE(Chat::firmaDeFila(a) == Chat::firmaDeFila(b));
    b = a;
    b["name"] = "otro";
    EXPECT_FALSE(Chat::firmaDeFila(a) == Chat::firmaDeFila(b));
}

// A row is drawn again exactly when something it shows changed: every key the row reads
// changes its signature, so that no field of the row can go stale.
TEST(FirmaDeFila, EveryKeyTheRowReadsChangesTheSignature) {
    // Holds just an id and a name, so the other keys in the table are additions. Their values must
    // differ from the defaults, or the row would look the same. A new key read by the row needs an
    // entry here to be covered.
    const Json base = {{"id", "c"}, {"name", "n"}};
    const struct {
        const char* clave;
        Json valor;
    } casos[] = {
        {"id", "d"},
        {"name", "otro"},
        {"isGroup", true},
        {"avatarUrl", "/a.png"},
        {"unreadCount", 2},
        {"lastMessage", "hola"},
        {"lastMessageTime", "10:00"},
        {"lastMessageAtMs", 5},
        {"isBroadcast", true},
        {"isMuted", true},
        {"pinnedAt", 7},
        {"archivedAt", 8},
        {"markedUnread", true},
        {"equipoColor", "#ffffff"},
        {"visita", true},
    };
    // The serialised summary stands for what the row shows, and comparing it reveals whether a key
    // was read at all.
    const std::string antes = Chat::resumen(base).toMap().dump();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.clave);
        // A fresh copy each time, so the signature can differ only because of the key under test.
        Json otro = base;
        otro[caso.clave] = caso.valor;
        // The row shows the key...
        ASSERT_NE(Chat::resumen(otro).toMap().dump(), antes);
        // ...so its change draws the row again.
        EXPECT_FALSE(Chat::firmaDeFila(otro) == Chat::firmaDeFila(base));
    }
}

}  // namespace
