/*
 * Reads messages from JSON maps with Message::fromMap, then checks single fields or the map that
 * toMap writes back. Tables of cases cover the lenient rule for each key, the captions, and the
 * rarely present parts, whose setters are tried on copies to show that a change stays in one
 * message. A full map then fixes the written key order and the round trip. The last tests use
 * respaldo, a reader that takes fewer keys and still gives a message for a map on which fromMap
 * throws.
 */
#include "features/workspace/domain/models/message.h"

#include "message_test_util.h"

#include <nlohmann/json.hpp>

using tolvan::Json;
using tolvan::Message;
using tolvan::MessageStatus;
using tolvan::MessageType;
using tolvan::test::u8;
using tolvan::test::unidades;

namespace {

// Lists the keys in the map's own iteration order, without sorting. The round-trip test depends on
// this, and on Json keeping the order in which toMap inserted the keys.
std::vector<std::string> clavesDe(const Json& map) {
    std::vector<std::string> out;
    for (auto it = map.begin(); it != map.end(); ++it) out.push_back(it.key());
    return out;
}

TEST(Message, OnlyANumericIdGivesDefaults) {
    // A numeric id is turned into text, so later code compares ids as strings whatever type
    // arrived.
    const Message m = Message::fromMap(Json{{"id", 7}});
    EXPECT_EQ(m.id, u8("7"));
    EXPECT_TRUE(m.sender.isEmpty());
    EXPECT_TRUE(m.text.isEmpty());
    EXPECT_TRUE(m.time.isEmpty());
    EXPECT_EQ(m.type, MessageType::user);
    EXPECT_FALSE(m.status);
    EXPECT_FALSE(m.reactions);
    // With reactions unset, reactionsList still returns an empty list, so callers can loop over it
    // without testing the optional first.
    EXPECT_TRUE(m.reactionsList().empty());
    EXPECT_TRUE(m.mentions.isEmpty());
    // Five keys are written even when their value is empty, while unset optionals and the empty
    // mentions list leave no key at all.
    EXPECT_EQ(m.toMap().dump(), R"({"id":"7","sender":"","text":"","type":"user","time":""})");
}

TEST(MessageType, WireValuesAreExactAndCaseSensitive) {
    // The cast needs the enum values to run from 0 to kCantidad - 1 without gaps. A new value
    // whose name fromString does not know would read back as user and fail here.
    for (int i = 0; i < MessageType::kCantidad; ++i) {
        const MessageType t(static_cast<MessageType::Valor>(i));
        EXPECT_EQ(MessageType::fromString(t.name()), t);
    }
    // Unknown text and a missing value both fall back to user instead of failing, so a message of
    // a type this code does not know is still read.
    EXPECT_EQ(MessageType::fromString(std::string_view("Image")), MessageType::user);
    EXPECT_EQ(MessageType::fromString(std::nullopt), MessageType::user);
    EXPECT_EQ(MessageType(MessageType::location).toString(), u8("MessageType.location"));
    EXPECT_EQ(MessageStatus(MessageStatus::read).toString(), u8("MessageStatus.read"));
    // Statuses are ordered, so the position of the enum values matters: moving read before
    // delivered would break comparisons between them.
    EXPECT_LT(MessageStatus(MessageStatus::delivered), MessageStatus(MessageStatus::read));
}

// One lenient rule per row: the value under one key and what the view holds.
struct CampoCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    Json map;
    // An ASSERT inside a check returns from that lambda only, which is enough to protect the
    // dereferences that follow it in the same row.
    std::function<void(const Message&)> check;
    // Without this GoogleTest would print the row as raw bytes when a case fails.
    friend void PrintTo(const CampoCase& c, std::ostream* os) { *os << c.name; }
};

class MessageCampos : public ::testing::TestWithParam<CampoCase> {};

// Each row is read afresh, so no row depends on another; the expectations live in the row's check
// and not in this body.
TEST_P(MessageCampos, ReadsEachKeyByItsRule) { GetParam().check(Message::fromMap(GetParam().map)); }

// Any non-null status that is not recognised reads as sent, even a map or "delivered " with its
// blank; null leaves it unset. createdAtMs also accepts number text with blanks around it and
// rounds halves away from zero: "1500.5" gives 1501 and -2.5 gives -3, while NaN and 1e300 leave
// it unset. For isMe, EXPECT_FALSE means unset ("yes") and comparing with false means a value was
// read ("false", 0.0). In texts, a lone surrogate encoded as UTF-8 becomes one U+FFFD, and two
// matching halves are joined into one character.
INSTANTIATE_TEST_SUITE_P(Cases, MessageCampos,
                         ::testing::Values(CampoCase{"typeCapitalised",
                                                     {{"type", "Image"}},
                                                     [](const Message& m) { EXPECT_EQ(m.type, MessageType::user); }},
                                           CampoCase{"typePoll",
                                                     {{"type", "poll"}},
                                                     [](const Message& m) { EXPECT_EQ(m.type, MessageType::poll); }},
                                           CampoCase{
                                               "statusSent",
                                               {{"status", "sent"}},
                                               [](const Message& m) { EXPECT_EQ(m.status, MessageStatus::sent); }},
                                           CampoCase{
                                               "statusTrailingBlank",
                                               {{"status", "delivered "}},
                                               [](const Message& m) { EXPECT_EQ(m.status, MessageStatus::sent); }},
                                           CampoCase{
                                               "statusRead",
                                               {{"status", "read"}},
                                               [](const Message& m) { EXPECT_EQ(m.status, MessageStatus::read); }},
                                           CampoCase{
                                               "statusMap",
                                               {{"status", {{"a", 1}}}},
                                               [](const Message& m) { EXPECT_EQ(m.status, MessageStatus::sent); }},
                                           CampoCase{"statusNull",
                                                     {{"status", nullptr}},
                                                     [](const Message& m) { EXPECT_FALSE(m.status); }},
                                           CampoCase{"createdAtDecimalText",
                                                     {{"createdAtMs", "1500.5"}},
                                                     [](const Message& m) { EXPECT_EQ(m.createdAtMs, 1501); }},
                                           CampoCase{"createdAtNegativeHalf",
                                                     {{"createdAtMs", -2.5}},
                                                     [](const Message& m) { EXPECT_EQ(m.createdAtMs, -3); }},
                                           CampoCase{"createdAtNotANumber",
                                                     {{"createdAtMs", "pronto"}},
                                                     [](const Message& m) { EXPECT_FALSE(m.createdAtMs); }},
                                           CampoCase{"createdAtNaNText",
                                                     {{"createdAtMs", "NaN"}},
                                                     [](const Message& m) { EXPECT_FALSE(m.createdAtMs); }},
                                           CampoCase{"createdAtHuge",
                                                     {{"createdAtMs", 1e300}},
                                                     [](const Message& m) { EXPECT_FALSE(m.createdAtMs); }},
                                           CampoCase{"createdAtBlankText",
                                                     {{"createdAtMs", " 12 "}},
                                                     [](const Message& m) { EXPECT_EQ(m.createdAtMs, 12); }},
                                           CampoCase{"isMeOne",
                                                     {{"isMe", 1}},
                                                     [](const Message& m) { EXPECT_EQ(m.isMe, true); }},
                                           CampoCase{"isMeYes",
                                                     {{"isMe", "yes"}},
                                                     [](const Message& m) { EXPECT_FALSE(m.isMe); }},
                                           CampoCase{"isMeFalseText",
                                                     {{"isMe", "false"}},
                                                     [](const Message& m) { EXPECT_EQ(m.isMe, false); }},
                                           CampoCase{"isMeZero",
                                                     {{"isMe", 0.0}},
                                                     [](const Message& m) { EXPECT_EQ(m.isMe, false); }},
                                           CampoCase{"widthWithZeroHeight",
                                                     {{"width", 640}, {"height", 0}},
                                                     [](const Message& m) {
                                                         // Width and height are kept or dropped as a pair: a
                                                         // height of 0 also discards the valid width of 640,
                                                         // so code that finds a width can rely on a height.
                                                         EXPECT_FALSE(m.width);
                                                         EXPECT_FALSE(m.height);
                                                     }},
                                           CampoCase{"widthRounded",
                                                     {{"width", 639.5}, {"height", 480}},
                                                     [](const Message& m) {
                                                         // Sizes are rounded to whole pixels, so 639.5
                                                         // becomes 640.
                                                         EXPECT_EQ(m.width, 640);
                                                         EXPECT_EQ(m.height, 480);
                                                     }},
                                           CampoCase{"widthText",
                                                     {{"width", "640"}, {"height", 480}},
                                                     [](const Message& m) {
                                                         // Number text is refused for sizes, unlike for
                                                         // createdAtMs, and the one bad side again drops
                                                         // both.
                                                         EXPECT_FALSE(m.width);
                                                         EXPECT_FALSE(m.height);
                                                     }},
                                           CampoCase{"uploadProgress",
                                                     {{"uploadProgress", 1}},
                                                     [](const Message& m) { EXPECT_EQ(m.uploadProgress, 1.0); }},
                                           CampoCase{"uploadProgressText",
                                                     {{"uploadProgress", "0.5"}},
                                                     [](const Message& m) { EXPECT_FALSE(m.uploadProgress); }},
                                           CampoCase{"unknownFailureCode",
                                                     {{"falloCodigo", "raro"}},
                                                     [](const Message& m) {
                                                         // Stops the check before the optional is
                                                         // dereferenced below.
                                                         ASSERT_TRUE(m.fallo());
                                                         // Any text counts as a failure code: "raro" gives
                                                         // desconocido and the default text. A code that is
                                                         // not text, such as 3, gives no failure, and neither
                                                         // does a falloTexto that is not text.
                                                         EXPECT_EQ(m.fallo()->codigo(),
                                                                   tolvan::CodigoDeFallo::desconocido);
                                                         EXPECT_EQ(m.fallo()->texto(), u8("No se pudo enviar"));
                                                         EXPECT_FALSE(m.fallo()->detalle());
                                                     }},
                                           CampoCase{"numericFailureCode",
                                                     {{"falloCodigo", 3}},
                                                     [](const Message& m) { EXPECT_FALSE(m.fallo()); }},
                                           CampoCase{"failureTextNotText",
                                                     {{"falloCodigo", "servidor"}, {"falloTexto", 5}},
                                                     [](const Message& m) { EXPECT_FALSE(m.fallo()); }},
                                           CampoCase{"failureDetail",
                                                     {{"falloCodigo", "sin_fuente"},
                                                      {"falloTexto", "x"},
                                                      {"falloDetalle", "d"}},
                                                     [](const Message& m) {
                                                         // The order of the constructor arguments is code,
                                                         // text, detail; comparing the whole value covers all
                                                         // three at once.
                                                         EXPECT_EQ(m.fallo(), tolvan::FalloDeEnvio(
                                                                                tolvan::CodigoDeFallo::sinFuente,
                                                                                u8("x"), u8("d")));
                                                     }},
                                           CampoCase{"reactionsMixed",
                                                     {{"reactions", Json::array({{{"emoji", "👍"}}, "x", 3})}},
                                                     [](const Message& m) {
                                                         // Entries that are not maps are dropped one by one,
                                                         // so one bad entry does not lose the list. A
                                                         // reactions value that is itself a map leaves the
                                                         // field unset, as the next row shows.
                                                         EXPECT_EQ(m.reactionsList(), Json::array({{{"emoji", "👍"}}}));
                                                     }},
                                           CampoCase{"reactionsNotList",
                                                     {{"reactions", {{"emoji", "👍"}}}},
                                                     [](const Message& m) { EXPECT_FALSE(m.reactions); }},
                                           CampoCase{"mentionsMixed",
                                                     {{"mentions", Json::array({5, "u1"})}},
                                                     [](const Message& m) {
                                                         // Numbers in the list become text, so 5 is kept as
                                                         // "5". A value that is not a list gives an empty
                                                         // list and not an unset field, since mentions is not
                                                         // optional.
                                                         EXPECT_EQ(m.mentions, (QStringList{"5", "u1"}));
                                                     }},
                                           CampoCase{"mentionsText",
                                                     {{"mentions", "u1"}},
                                                     [](const Message& m) { EXPECT_TRUE(m.mentions.isEmpty()); }},
                                           CampoCase{"textCleaned",
                                                     {{"text", "a\xED\xA0\x80z"}},
                                                     [](const Message& m) { EXPECT_EQ(m.text, u8("a\uFFFDz")); }},
                                           CampoCase{"splitPairJoined",
                                                     {{"sender", "\xED\xA0\xBD\xED\xB8\x80"}},
                                                     [](const Message& m) { EXPECT_EQ(m.sender, u8("😀")); }},
                                           CampoCase{"bytesBinary",
                                                     {{"bytes", Json::binary({1, 2, 3})}},
                                                     [](const Message& m) {
                                                         // The explicit length keeps the bytes from being
                                                         // treated as a C string, which would end at the
                                                         // first zero. Only a JSON binary value is accepted:
                                                         // the list of numbers in the next row leaves bytes
                                                         // unset.
                                                         EXPECT_EQ(m.bytes, QByteArray("\x01\x02\x03", 3));
                                                     }},
                                           CampoCase{"bytesList",
                                                     {{"bytes", Json::array({1, 2})}},
                                                     [](const Message& m) { EXPECT_FALSE(m.bytes); }},
                                           CampoCase{"replyToNotMap",
                                                     {{"replyTo", "m1"}},
                                                     [](const Message& m) { EXPECT_FALSE(m.replyTo); }},
                                           CampoCase{"badPollDropsOnlyPoll",
                                                     {{"text", "hola"},
                                                      {"poll", {{"closesAtMs", "x"}}},
                                                      {"contact", {{"name", "Ana"}}}},
                                                     [](const Message& m) {
                                                         // The text in closesAtMs makes the poll unreadable,
                                                         // but the error stays inside that part: the poll is
                                                         // dropped and the text and contact of the same
                                                         // message are still read.
                                                         EXPECT_FALSE(m.poll());
                                                         ASSERT_TRUE(m.contact());
                                                         EXPECT_EQ(m.contact()->name, u8("Ana"));
                                                         EXPECT_EQ(m.text, u8("hola"));
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Message, LocationRebuiltFromTextIsNotWrittenBack) {
    const Json map = {{"id", "m"},
                      {"type", "location"},
                      {"text", "Ubicación: Casa https://www.openstreetmap.org/?mlat=1&mlon=2#map=17/1/2"}};
    const Message m = Message::fromMap(map);
    // There is no location map here; the place is built from the text, with "Casa", the words
    // between the prefix and the link, as its address.
    ASSERT_TRUE(m.location());
    EXPECT_TRUE(m.location()->deTexto);
    EXPECT_EQ(m.location()->address, u8("Casa"));
    // The text is still written, so leaving the key out loses nothing and keeps a derived place
    // from being stored as if it had been sent.
    EXPECT_FALSE(m.toMap().contains("location"));

    const Message conMapa = Message::fromMap(Json{{"type", "location"}, {"location", {{"lat", 1}, {"lng", 2}}}});
    // Json compares integers and floating-point numbers by value, so this would also accept 1 in
    // place of 1.0; it fixes the keys and the amounts, not the number type.
    EXPECT_EQ(conMapa.toMap()["location"], (Json{{"lat", 1.0}, {"lng", 2.0}}));
}

TEST(Message, EventRebuiltFromTextIsNotWrittenBack) {
    const Message m = Message::fromMap(Json{{"type", "event"}, {"text", "Evento: Cena · 1 May 2025"}});
    ASSERT_TRUE(m.event());
    // Marks an event taken from the text and not from an event map; toMap leaves such an event
    // out.
    EXPECT_TRUE(m.event()->deRespaldo);
    EXPECT_FALSE(m.toMap().contains("event"));
    // The same text under type user gives no event, so an ordinary message that happens to begin
    // with "Evento:" is not turned into one.
    const Message otro = Message::fromMap(Json{{"type", "user"}, {"text", "Evento: Cena · 1 May 2025"}});
    EXPECT_FALSE(otro.event());
}

// The parts few messages carry (failure, poll, contact, event, location) are kept apart from
// the other members and shared between copies. Each case names one part, how it is written
// into a map, a map that differs from the base only in that part, and the setter that copies
// it from one message to another.
struct ParteRaraCase {
    const char* name;
    // The first key must be one that the base message writes, because the test asserts it on the
    // map read back. All of them are erased to build the message without the part, so a key left
    // out here would leave a remnant of it.
    std::vector<std::string> claves;  // the part's keys in the map
    Json otra;                        // merged into the base: that part only, with other values
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*copiar)(Message& destino, const Message& origen);
};

// Holds all five parts at once, so that changing or removing one can show that the other four
// stay. Each call parses a new map, which lets the test edit its own without touching the base.
// The type is user, so event and location come from their maps and not from the text.
Json conTodasLasPartes() {
    return Json::parse(R"({
        "id": "m1", "sender": "Ana", "text": "hola", "type": "user", "time": "10:00", "status": "failed",
        "falloCodigo": "servidor", "falloTexto": "t",
        "poll": {"question": "¿Sí?", "multiple": false, "hideVoters": false, "closesAtMs": null, "closed": false,
                 "options": [{"id": "a", "text": "Sí", "count": 1, "voters": []}], "myVotes": [], "totalVoters": 1},
        "contact": {"userId": "u3", "name": "Ana", "isMe": false, "available": true},
        "event": {"title": "Cena", "startsAt": 1741168800000},
        "location": {"lat": -34.6, "lng": -58.4}
    })");
}

class ParteRara : public ::testing::TestWithParam<ParteRaraCase> {};

TEST_P(ParteRara, MessagesDifferingInItAloneDifferAndCopiesShareNoChange) {
    const ParteRaraCase& c = GetParam();
    Json otraMap = conTodasLasPartes();
    // merge_patch goes into nested maps: a patch of {"location": {"lat": -31.4}} replaces lat and
    // keeps lng at -58.4. A null in a patch would delete the key instead of setting it.
    otraMap.merge_patch(c.otra);
    Json sinEsaMap = conTodasLasPartes();
    for (const auto& k : c.claves) sinEsaMap.erase(k);

    const Message base = Message::fromMap(conTodasLasPartes());
    const Message otra = Message::fromMap(otraMap);
    // Both maps are taken before any setter runs, so the later comparisons are against values that
    // no setter could have altered.
    const Json baseLeida = base.toMap();
    const Json otraLeida = otra.toMap();
    // Proves that the part was read at all; if it were missing from the base, the checks on
    // sharing below would say nothing about it.
    ASSERT_TRUE(baseLeida.contains(c.claves.front()));
    // Without a difference here, a setter that did nothing would still pass the comparisons with
    // otraLeida.
    EXPECT_NE(baseLeida, otraLeida) << "two messages differing only in this part read the same";

    // A copy given the other part reads as the other message; the message it was copied
    // from, and an earlier copy of it, keep theirs.
    const Message antes = base;
    Message copia = base;
    // In the location case copia moves from lat -34.6 to -31.4 while base and antes must stay at
    // -34.6. A setter that wrote into the shared storage without first separating it would change
    // all three.
    c.copiar(copia, otra);
    EXPECT_EQ(copia.toMap(), otraLeida);
    EXPECT_EQ(base.toMap(), baseLeida);
    EXPECT_EQ(antes.toMap(), baseLeida);

    // The other way round: the original changes, its copy does not.
    Message original = base;
    // The copy has to exist before the setter runs, so that the part is shared at the moment of
    // the change. This time the writer is the message that was copied from, which must separate
    // its storage just as a copy does.
    const Message suCopia = original;
    c.copiar(original, otra);
    EXPECT_EQ(original.toMap(), otraLeida);
    EXPECT_EQ(suCopia.toMap(), baseLeida);

    // Taking the part away (from a message that has none) leaves the other parts.
    Message sinEsa = base;
    // A default message has no parts, so the getter hands an empty value to the setter, and that
    // has to remove the part.
    c.copiar(sinEsa, Message());
    // The expected side is read from a map without the keys, so a removed part has to look the
    // same as one that never arrived, with no empty key left behind.
    EXPECT_EQ(sinEsa.toMap(), Message::fromMap(sinEsaMap).toMap());
    EXPECT_EQ(base.toMap(), baseLeida);
}

// Each patch changes a single inner value and keeps the rest: fallo keeps the code servidor and
// changes only its text, and contact goes from Ana to Eva with the same userId. A comparison or
// setter that handled only part of the value would therefore show up.
INSTANTIATE_TEST_SUITE_P(
    Message, ParteRara,
    ::testing::Values(
        ParteRaraCase{"fallo",
                      {"falloCodigo", "falloTexto"},
                      Json{{"falloTexto", "otro"}},
                      [](Message& d, const Message& o) { d.setFallo(o.fallo()); }},
        ParteRaraCase{"poll",
                      {"poll"},
                      Json{{"poll", {{"question", "¿No?"}}}},
                      [](Message& d, const Message& o) { d.setPoll(o.poll()); }},
        ParteRaraCase{"contact",
                      {"contact"},
                      Json{{"contact", {{"name", "Eva"}}}},
                      [](Message& d, const Message& o) { d.setContact(o.contact()); }},
        ParteRaraCase{"event",
                      {"event"},
                      Json{{"event", {{"title", "Almuerzo"}}}},
                      [](Message& d, const Message& o) { d.setEvent(o.event()); }},
        ParteRaraCase{"location",
                      {"location"},
                      Json{{"location", {{"lat", -31.4}}}},
                      [](Message& d, const Message& o) { d.setLocation(o.location()); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct PieCase {
    const char* type;
    const char* text;
    // An empty optional means that the message has no caption to show, which differs from a
    // caption with no characters.
    std::optional<QString> foto;
    std::optional<QString> video;
    friend void PrintTo(const PieCase& c, std::ostream* os) { *os << c.type << ":" << c.text; }
};

class Pie : public ::testing::TestWithParam<PieCase> {};

// Both functions are asked in every row, so a photo's caption must not turn up as a video's, nor
// the other way round.
TEST_P(Pie, CaptionsOfPhotosAndVideos) {
    const Message m = Message::fromMap(Json{{"type", GetParam().type}, {"text", GetParam().text}});
    EXPECT_EQ(m.pieDeFoto(), GetParam().foto);
    EXPECT_EQ(m.pieDeVideo(), GetParam().video);
}

// A bare "Foto" or "Video" and the form "Foto: playa.jpg" count as filler and give no caption. The
// word has to match whole after trimming: " Foto " gives none, while "Fotos" is a real caption.
// Captions come back without the blanks around them, and a user message has neither kind.
INSTANTIATE_TEST_SUITE_P(Cases, Pie,
                         ::testing::Values(PieCase{"image", "Foto: playa.jpg", std::nullopt, std::nullopt},
                                           PieCase{"image", "  Atardecer  ", u8("Atardecer"), std::nullopt},
                                           PieCase{"image", " Foto ", std::nullopt, std::nullopt},
                                           PieCase{"image", "Fotos", u8("Fotos"), std::nullopt},
                                           PieCase{"video", "Video", std::nullopt, std::nullopt},
                                           PieCase{"video", " Gol ", std::nullopt, u8("Gol")},
                                           PieCase{"user", "Gol", std::nullopt, std::nullopt}));

TEST(Message, DeletedIsWrittenOnlyWhenRead) {
    // Whether the key was read decides if it is written, not its value: the full map further down
    // carries deleted as false and gets it back.
    EXPECT_EQ(Message::fromMap(Json{{"deleted", true}}).toMap()["deleted"], true);
    EXPECT_FALSE(Message::fromMap(Json{{"id", "x"}}).toMap().contains("deleted"));
}

TEST(Message, FullMapRoundTripsInKeyOrder) {
    // The known keys stand in exactly the reverse of the written order, so an output that merely
    // followed its input would fail. The last key, otraClave, is unknown and must not come out
    // again.
    const Json full = Json::parse(R"({
        "location": {"lat": -34.6, "lng": -58.4, "accuracy": 10, "address": "Casa"},
        "event": {"title": "Cena", "startsAt": 1741168800000, "cancelled": true},
        "contact": {"userId": "u3", "name": "Ana", "isMe": false, "available": true},
        "poll": {"question": "¿Sí?", "multiple": false, "hideVoters": false, "closesAtMs": null, "closed": false,
                 "options": [{"id": "a", "text": "Sí", "count": 1, "voters": []}], "myVotes": ["a"], "totalVoters": 1},
        "mentions": ["u2"], "replyTo": {"id": "m0", "text": "antes"}, "myReaction": "👍",
        "reactions": [{"emoji": "👍", "count": 1}],
        "falloDetalle": "d", "falloTexto": "t", "falloCodigo": "servidor", "status": "failed",
        "milestoneEstado": {"id": "t1", "workflowState": "active"}, "milestoneClosed": false, "isMilestone": true,
        "starred": true, "forwarded": false, "edited": true, "deleted": false, "height": 480, "width": 640,
        "size": "1,5 MB", "duration": 12, "uploadProgress": 0.5, "mediaUrl": "/uploads/x.jpg",
        "isExternal": false, "senderUsername": "ana", "senderId": "u1", "isMe": true, "createdAtMs": 1700000000000,
        "time": "10:00", "type": "image", "text": "Atardecer", "sender": "Ana", "id": "m1",
        "otraClave": "se ignora"
    })");
    const Json out = Message::fromMap(full).toMap();
    // The complete written order. A key added to toMap has to be added here at the same position,
    // or the comparison below fails.
    const std::vector<std::string> orden{"id",
                                         "sender",
                                         "text",
                                         "type",
                                         "time",
                                         "createdAtMs",
                                         "isMe",
                                         "senderId",
                                         "senderUsername",
                                         "isExternal",
                                         "mediaUrl",
                                         "uploadProgress",
                                         "duration",
                                         "size",
                                         "width",
                                         "height",
                                         "deleted",
                                         "edited",
                                         "forwarded",
                                         "starred",
                                         "isMilestone",
                                         "milestoneClosed",
                                         "milestoneEstado",
                                         "status",
                                         "falloCodigo",
                                         "falloTexto",
                                         "falloDetalle",
                                         "reactions",
                                         "myReaction",
                                         "replyTo",
                                         "mentions",
                                         "poll",
                                         "contact",
                                         "event",
                                         "location"};
    // Comparing the whole list catches a missing key, an extra one such as otraClave, and a wrong
    // position in a single check.
    EXPECT_EQ(clavesDe(out), orden);
    for (const auto& k : orden) {
        // Both are left out of the loop and compared on their own below it.
        if (k == "location" || k == "contact") continue;  // rewritten by their own writers
        EXPECT_EQ(out[k], full[k]) << k;
    }
    EXPECT_EQ(out["contact"], full["contact"]);
    EXPECT_EQ(out["location"], (Json{{"lat", -34.6}, {"lng", -58.4}, {"accuracy", 10}, {"address", "Casa"}}));
    // Reading the written map and writing it again must change nothing, so a stored message does
    // not drift however often it is loaded and saved.
    EXPECT_EQ(Message::fromMap(out).toMap(), out);
}

TEST(Respaldo, ReadsOnlyWhatCannotFail) {
    const Json map = Json::parse(R"({"id": 7, "sender": "Ana", "type": "video", "time": 5, "createdAtMs": 12.9,
        "isMe": 1, "mediaUrl": "/u/v.mp4", "text": "hola", "reactions": [{"emoji": "x"}]})");
    // The map mixes good and mistyped values, and the expectations below show which of them this
    // reader takes.
    const Message m = Message::respaldo(map);
    // Unlike fromMap, this reader does not turn numbers into text: the id 7 is left empty here,
    // where fromMap gives "7". The same goes for time.
    EXPECT_TRUE(m.id.isEmpty());
    EXPECT_EQ(m.sender, u8("Ana"));
    EXPECT_EQ(m.type, MessageType::video);
    EXPECT_TRUE(m.time.isEmpty());
    // The fraction is cut off here, so 12.9 gives 12, while fromMap rounds and would give 13.
    EXPECT_EQ(m.createdAtMs, 12);
    // The number 1 is not taken as a boolean and leaves the field unset, although fromMap reads it
    // as true.
    EXPECT_FALSE(m.isMe);
    EXPECT_EQ(m.mediaUrl, u8("/u/v.mp4"));
    // The text in the map is valid and is still not read, and neither are the reactions. Code that
    // receives such a message must not take the empty text to mean that the sender wrote nothing.
    EXPECT_TRUE(m.text.isEmpty());
    EXPECT_FALSE(m.reactions);
}

TEST(Respaldo, DeeplyNestedQuoteFailsTheReaderButNotTheFallback) {
    Json nido = Json::object();
    // Builds the nest from the inside out, wrapping the previous map in a new one on each pass.
    // Moving it avoids copying the whole nest again at each of the 10,000 levels.
    for (int i = 0; i < 10'000; ++i) nido = Json{{"r", std::move(nido)}};
    Json map = {{"id", "m"}, {"sender", "Ana"}, {"replyTo", std::move(nido)}};
    // Excessive depth ends in an exception that the caller can catch. It fails the whole message,
    // unlike a bad poll, which is only dropped.
    EXPECT_THROW(Message::fromMap(map), tolvan::ErrorDeLectura);
    // The same map goes to both readers, so the sender found here shows that a message fromMap
    // refuses can still be shown with its basic fields.
    EXPECT_EQ(Message::respaldo(map).sender, u8("Ana"));
}

}  // namespace
