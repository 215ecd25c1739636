// WorkspaceRepository (chats, members, profile, filters, contacts, stickers and links)
// against the dev server: what goes on the wire and what comes back.

#include "core/net/api_exception.h"
#include "core/net/request_error.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "repo_wire.h"

#include <QTemporaryFile>

#include <stdexcept>

namespace tolvan::test {
namespace {

using Repo = WorkspaceRepository;

// An unset value becomes JSON null, not 0, so a check can tell "no time came back" (is_null) from
// a real number.
Json opt(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(); }

// One operation against the demo workspace. `setup` may make something first (its id
// replaces "{id}" in the expected path and is handed to the call).
struct WireCase {
    // Turned into the gtest case name by the generator at the instantiation below, so it has to be
    // unique within the table and use just letters, digits and underscores.
    const char* name;
    // An empty {} means nothing has to exist beforehand. Requests made here are not part of what
    // the case expects on the wire.
    std::function<QCoro::Task<QString>(Repo&)> setup;
    std::function<QCoro::Task<Json>(Repo&, QString id)> call;
    // Expected method, path, query without its question mark, and body. The table keeps a nullptr
    // body (hideChat) apart from an empty object "{}" (markRead).
    Wire wire;
    // Left empty when the operation returns nothing; such a case then checks just the request.
    std::function<void(const Json& result)> check;
};

// Builds a coroutine lambda without captures, which matters because a coroutine does not keep its
// lambda's captures alive; what it needs comes in as parameters, and id is copied into its frame.
// The variadic argument lets a body contain commas, such as those inside a braced list, which the
// preprocessor would otherwise split on. The cast to void quiets the unused parameter in rows that
// ignore id.
#define CALL(...)                                  \
    [](Repo& r, QString id) -> QCoro::Task<Json> { \
        (void)id;                                  \
        __VA_ARGS__;                               \
    }
// Gives operations without a result the same signature as the others: it awaits the call, then
// returns JSON null.
#define VOID(...) CALL(co_await __VA_ARGS__; co_return Json())

// Returns the new link's id for rows whose path holds {id}. get<std::string>() throws if the id is
// not text, so a broken setup fails here and not later as a puzzling path mismatch.
QCoro::Task<QString> makeChatLink(Repo& r) {
    co_return QString::fromStdString((co_await r.createChatLink("1", "Bot"))["id"].get<std::string>());
}
QCoro::Task<QString> makeOwnLink(Repo& r) {
    co_return QString::fromStdString((co_await r.createSoloLink("Asistente", "Notas"))["id"].get<std::string>());
}
// The id wanted here is that of a pending claim, not of the link. Creating a link is expected to
// leave an entry under "pendientes", and its first element is the one cancelarAcceso then
// addresses at /api/links/claims/{id}.
QCoro::Task<QString> makeClaim(Repo& r) {
    co_await r.createSoloLink("Asistente", "Notas");
    const Json mine = co_await r.misEnlaces();
    co_return QString::fromStdString(mine["pendientes"][0]["id"].get<std::string>());
}
QCoro::Task<QString> makeFilter(Repo& r) {
    const QStringList ids{"u-contacto-a"};
    co_return QString::fromStdString((co_await r.createChatFilter("Trabajo", ids))["id"].get<std::string>());
}
// Returns an empty id because stickers are addressed by their mediaUrl in the request body; the
// rows using this setup have no {id} in their path.
QCoro::Task<QString> makeSticker(Repo& r) {
    co_await r.addSticker("/uploads/s.png");
    co_return QString();
}

// Looks the member up by id so that checks do not depend on the order of the list. The chat must
// have a "members" entry, since indexing a const Json by a missing key is undefined.
bool hasMember(const Json& chat, const std::string& id) {
    for (const auto& m : chat["members"])
        if (m["id"] == id) return true;
    return false;
}

// Columns are name, setup, call, expected request and check. Rows assume a demo workspace
// untouched by the others: fetchChatFilters expects exactly one filter although other rows create
// filters too. A new row needs no registration elsewhere, as the suite takes its parameters from
// this array.
const WireCase kCases[] = {
    {"fetchChats",
     {},
     CALL(co_return listJson(co_await r.fetchChats())),
     {"GET", "/api/chats", "", nullptr},
     [](const Json& r) {
         // ASSERT leaves the lambda when it fails, so r[0] is not read from a list that is too
         // short; indexing a const Json past its end is undefined. The same guard stands before
         // the other r[0] reads.
         ASSERT_GE(r.size(), 4u);
         EXPECT_EQ(r[0]["id"], "1");
         EXPECT_EQ(r[0]["name"], "Workspace Alpha");
     }},
    {"createGroup",
     {},
     CALL(const QStringList ids{"u-contacto-a"}; co_return co_await r.createChat("Nuevo", true, ids)),
     {"POST", "/api/chats", "", R"({"name":"Nuevo","isGroup":true,"memberIds":["u-contacto-a"]})"},
     [](const Json& r) {
         EXPECT_EQ(r["name"], "Nuevo");
         // Confirms that the id sent in memberIds came back as a member, whatever other members
         // the chat has.
         EXPECT_TRUE(hasMember(r, "u-contacto-a"));
     }},
    {"createDirectReusing",
     {},
     CALL(const QStringList ids{"u-contacto-c"}; co_return co_await r.createChat("", false, ids, true)),
     {"POST", "/api/chats", "", R"({"name":"","isGroup":false,"memberIds":["u-contacto-c"],"reusarDirecto":true})"},
     [](const Json& r) { EXPECT_EQ(r["id"], "2"); }},
    {"patchChat",
     {},
     CALL(Json fields{{"name", "Alfa"}, {"avatarUrl", nullptr}}; co_return co_await r.patchChat("1", fields)),
     {"PATCH", "/api/chats/1", "", R"({"name":"Alfa","avatarUrl":null})"},
     [](const Json& r) { EXPECT_EQ(r["name"], "Alfa"); }},
    {"deleteChat", {}, VOID(r.deleteChat("3")), {"DELETE", "/api/chats/3", "", nullptr}, {}},
    {"openSelfChat",
     {},
     CALL(co_return co_await r.openSelfChat()),
     {"POST", "/api/chats/self", "", nullptr},
     [](const Json& r) {
         EXPECT_EQ(r["id"], "self-u-demo");
         EXPECT_EQ(r["isSelf"], true);
     }},
    {"markRead", {}, VOID(r.markRead("2")), {"POST", "/api/chats/2/read", "", "{}"}, {}},
    {"muteChat", {}, VOID(r.muteChat("1", true)), {"POST", "/api/chats/1/mute", "", R"({"muted":true})"}, {}},
    {"hideChat", {}, VOID(r.hideChat("2")), {"POST", "/api/chats/2/hide", "", nullptr}, {}},
    {"mostrarChat", {}, VOID(r.mostrarChat("2")), {"POST", "/api/chats/2/mostrar", "", nullptr}, {}},
    {"pinChat",
     {},
     CALL(co_return opt(co_await r.pinChat("1", true))),
     {"POST", "/api/chats/1/pin", "", R"({"pinned":true})"},
     [](const Json& r) {
         // Pinning gives a time and unpinning gives null, see unpinChat below. The type is
         // asserted first because get<int64_t>() throws on null; the exact time cannot be
         // predicted, so just its sign is checked.
         ASSERT_TRUE(r.is_number_integer());
         EXPECT_GT(r.get<int64_t>(), 0);
     }},
    {"unpinChat",
     {},
     CALL(co_return opt(co_await r.pinChat("1", false))),
     {"POST", "/api/chats/1/pin", "", R"({"pinned":false})"},
     [](const Json& r) { EXPECT_TRUE(r.is_null()); }},
    {"archiveChat",
     {},
     CALL(co_return opt(co_await r.archiveChat("3", true))),
     {"POST", "/api/chats/3/archive", "", R"({"archived":true})"},
     [](const Json& r) { EXPECT_TRUE(r.is_number_integer()); }},
    {"markChatUnread", {}, VOID(r.markChatUnread("3")), {"POST", "/api/chats/3/unread", "", R"({"unread":true})"}, {}},
    {"permitirAsistentes",
     {},
     VOID(r.permitirAsistentes("1", false)),
     {"PATCH", "/api/chats/1/agentes", "", R"({"permitidos":false})"},
     {}},
    {"fetchChatLinks",
     makeChatLink,
     CALL(co_return listJson(co_await r.fetchChatLinks("1"))),
     {"GET", "/api/chats/1/links", "asistentes=1", nullptr},
     [](const Json& r) {
         // Exactly one link, the one made by makeChatLink, so chat 1 is expected to start without
         // links.
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]["label"], "Bot");
     }},
    {"createChatLink",
     {},
     CALL(co_return co_await r.createChatLink("1", "Bot")),
     {"POST", "/api/chats/1/links", "", R"({"label":"Bot"})"},
     [](const Json& r) {
         EXPECT_EQ(r["label"], "Bot");
         EXPECT_EQ(r["status"], "active");
     }},
    {"revokeChatLink",
     makeChatLink,
     VOID(r.revokeChatLink("1", id)),
     {"DELETE", "/api/chats/1/links/{id}", "", nullptr},
     {}},
    {"addMember",
     {},
     CALL(co_return co_await r.addMember("1", "u-contacto-b")),
     {"POST", "/api/chats/1/members", "", R"({"userId":"u-contacto-b"})"},
     [](const Json& r) { EXPECT_TRUE(hasMember(r, "u-contacto-b")); }},
    {"setMemberAdmin",
     {},
     CALL(co_return co_await r.setMemberAdmin("1", "u-contacto-a", true)),
     {"PATCH", "/api/chats/1/members/u-contacto-a", "", R"({"isAdmin":true})"},
     [](const Json& r) {
         for (const auto& m : r["members"])
             if (m["id"] == "u-contacto-a") {
                 EXPECT_EQ(m["isAdmin"], true);
             }
     }},
    {"removeMember",
     {},
     VOID(r.removeMember("1", "u-contacto-g")),
     {"DELETE", "/api/chats/1/members/u-contacto-g", "", nullptr},
     {}},
    {"fetchMe",
     {},
     CALL(co_return co_await r.fetchMe()),
     {"GET", "/api/me", "", nullptr},
     [](const Json& r) {
         // The user's fields stand at the top level of the result, with the policies beside them.
         // The row meMergesPoliciesAndCapabilities further down pins how the parts are joined.
         EXPECT_EQ(r["id"], "u-demo");
         EXPECT_TRUE(r["policies"].contains("maxUploadBytes"));
     }},
    {"patchMeName",
     {},
     CALL(co_return co_await r.patchMe(QString("Nuevo nombre"))),
     {"PATCH", "/api/me", "", R"({"name":"Nuevo nombre"})"},
     [](const Json& r) { EXPECT_EQ(r["name"], "Nuevo nombre"); }},
    {"patchMeEmptyAvatarIsNull",
     {},
     CALL(co_return co_await r.patchMe(std::nullopt, std::nullopt, QString(""))),
     {"PATCH", "/api/me", "", R"({"avatarUrl":null})"},
     [](const Json& r) { EXPECT_TRUE(r["avatarUrl"].is_null()); }},
    {"patchMeNothing",
     {},
     CALL(co_return co_await r.patchMe()),
     {"PATCH", "/api/me", "", "{}"},
     [](const Json& r) { EXPECT_EQ(r["id"], "u-demo"); }},
    {"patchMeAllInOrder",
     {},
     CALL(co_return co_await r.patchMe(QString("N"), QString("+54 1"), QString("/uploads/a.png"))),
     {"PATCH", "/api/me", "", R"({"name":"N","phone":"+54 1","avatarUrl":"/uploads/a.png"})"},
     [](const Json& r) {
         // Arguments are name, phone and avatar. The patchMe rows together fix the rule: an unset
         // argument is left out of the body, an empty avatar is sent as null, and no arguments at
         // all still send "{}".
         EXPECT_EQ(r["avatarUrl"], "/uploads/a.png");
         EXPECT_EQ(r["phone"], "+54 1");
     }},
    {"deleteAccount", {}, VOID(r.deleteAccount()), {"DELETE", "/api/me", "", nullptr}, {}},
    {"blockedUsers",
     {},
     CALL(co_return listJson(co_await r.blockedUsers())),
     {"GET", "/api/me/blocks", "", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.empty()); }},
    {"blockUser", {}, VOID(r.blockUser("u-contacto-b")), {"POST", "/api/users/u-contacto-b/block", "", nullptr}, {}},
    {"unblockUser",
     {},
     VOID(r.unblockUser("u-contacto-b")),
     {"DELETE", "/api/users/u-contacto-b/block", "", nullptr},
     {}},
    {"misDestacados",
     {},
     CALL(co_return listJson(co_await r.misDestacados())),
     {"GET", "/api/me/destacados", "", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.is_array()); }},
    {"fetchChatFilters",
     makeFilter,
     CALL(co_return listJson(co_await r.fetchChatFilters())),
     {"GET", "/api/me/chat-filters", "", nullptr},
     [](const Json& r) {
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]["name"], "Trabajo");
     }},
    {"createChatFilter",
     {},
     CALL(const QStringList ids{"u-contacto-a", "u-contacto-b"}; co_return co_await r.createChatFilter("Trabajo", ids)),
     {"POST", "/api/me/chat-filters", "", R"({"name":"Trabajo","memberIds":["u-contacto-a","u-contacto-b"]})"},
     [](const Json& r) {
         EXPECT_EQ(r["name"], "Trabajo");
         // The server chooses the id, so the check asks for one that is not empty. value()
         // supplies "" when the key is missing, which makes that case fail cleanly too.
         EXPECT_FALSE(r.value("id", "").empty());
     }},
    {"updateChatFilter",
     makeFilter,
     CALL(const QStringList ids{"u-contacto-h"}; co_return co_await r.updateChatFilter(id, "Casa", ids)),
     {"PATCH", "/api/me/chat-filters/{id}", "", R"({"name":"Casa","memberIds":["u-contacto-h"]})"},
     [](const Json& r) { EXPECT_EQ(r["name"], "Casa"); }},
    {"deleteChatFilter",
     makeFilter,
     VOID(r.deleteChatFilter(id)),
     {"DELETE", "/api/me/chat-filters/{id}", "", nullptr},
     {}},
    {"fetchChatFilterOrderUnset",
     {},
     CALL(auto o = co_await r.fetchChatFilterOrder(); co_return o ? Json(o->size()) : Json()),
     {"GET", "/api/me/chat-filters/orden", "", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.is_null()); }},
    {"saveChatFilterOrder",
     {},
     CALL(const QStringList orden{"todos", "f1"}; co_await r.saveChatFilterOrder(orden); co_return Json()),
     {"PUT", "/api/me/chat-filters/orden", "", R"({"orden":["todos","f1"]})"},
     {}},
    {"fetchContacts",
     {},
     CALL(co_return listJson(co_await r.fetchContacts())),
     {"GET", "/api/contacts", "", nullptr},
     [](const Json& r) {
         ASSERT_EQ(r.size(), 8u);
         // Iterating over a JSON object yields its values, so the inner loop visits the fields of
         // one contact. Each has to be text because fetchContacts converts them;
         // contactValuesAsText below shows 5 becoming "5" and null becoming "". The dump names the
         // offending contact.
         for (const auto& c : r)
             for (const auto& v : c) EXPECT_TRUE(v.is_string()) << c.dump();
     }},
    {"searchUsersUntrimmed",
     {},
     CALL(co_return listJson(co_await r.searchUsers(" ab"))),
     {"GET", "/api/contacts/search", "q=%20ab", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.empty()); }},
    {"searchUsersFinds",
     {},
     CALL(co_return listJson(co_await r.searchUsers("contacto_h"))),
     {"GET", "/api/contacts/search", "q=contacto_h", nullptr},
     [](const Json& r) {
         // One match is expected for the full user name, which also shows that the query reached
         // the server undamaged.
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]["id"], "u-contacto-h");
     }},
    {"fetchAgents",
     {},
     CALL(co_return listJson(co_await r.fetchAgents())),
     {"GET", "/api/agents", "", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.is_array()); }},
    {"stickers",
     makeSticker,
     CALL(co_return listJson(co_await r.stickers())),
     {"GET", "/api/stickers", "", nullptr},
     [](const Json& r) {
         // The single entry is the one added by makeSticker, so the list is expected to start
         // empty.
         ASSERT_EQ(r.size(), 1u);
         EXPECT_EQ(r[0]["mediaUrl"], "/uploads/s.png");
     }},
    {"addSticker",
     {},
     VOID(r.addSticker("/uploads/s.png")),
     {"POST", "/api/stickers", "", R"({"mediaUrl":"/uploads/s.png"})"},
     {}},
    {"addStickerNotFavourite",
     {},
     VOID(r.addSticker("/uploads/s.png", false)),
     {"POST", "/api/stickers", "", R"({"mediaUrl":"/uploads/s.png","favorite":false})"},
     {}},
    {"removeSticker",
     makeSticker,
     VOID(r.removeSticker("/uploads/s.png")),
     {"DELETE", "/api/stickers", "", R"({"mediaUrl":"/uploads/s.png"})"},
     {}},
    {"createSoloLink",
     {},
     CALL(co_return co_await r.createSoloLink("Asistente", "Notas")),
     {"POST", "/api/links", "", R"({"label":"Asistente","chatName":"Notas"})"},
     [](const Json& r) {
         EXPECT_EQ(r["chatName"], "Notas");
         // The URL is made by the server, so just its type is checked.
         EXPECT_TRUE(r["claimUrl"].is_string());
     }},
    {"misEnlaces",
     makeOwnLink,
     CALL(co_return co_await r.misEnlaces()),
     {"GET", "/api/links/mine", "", nullptr},
     [](const Json& r) {
         // The answer is an object and not a list: "links" holds the links, while makeClaim reads
         // "pendientes" from the same answer.
         ASSERT_EQ(r["links"].size(), 1u);
         EXPECT_EQ(r["links"][0]["status"], "active");
     }},
    {"revocarEnlace", makeOwnLink, VOID(r.revocarEnlace(id)), {"DELETE", "/api/links/{id}", "", nullptr}, {}},
    {"reasignarEnlace",
     makeOwnLink,
     VOID(r.reasignarEnlace(id, "1")),
     {"POST", "/api/links/{id}/reasignar", "", R"({"chatId":"1"})"},
     {}},
    {"rotarEnlace",
     makeOwnLink,
     CALL(co_return Json((co_await r.rotarEnlace(id)).toStdString())),
     {"POST", "/api/links/{id}/rotate", "", "{}"},
     [](const Json& r) { EXPECT_EQ(r.get<std::string>().rfind("cred-", 0), 0u); }},
    {"cancelarAcceso", makeClaim, VOID(r.cancelarAcceso(id)), {"DELETE", "/api/links/claims/{id}", "", nullptr}, {}},
};

// Joins the wire fixture, which supplies repo, server and the request helpers, with one table row
// as the parameter.
class WorkspaceRepositoryWire : public RepoWireTest, public ::testing::WithParamInterface<WireCase> {};

// Runs the optional setup, makes the call, fills the real id into the expected path, then compares
// the request before looking at the result.
TEST_P(WorkspaceRepositoryWire, SendsTheRequestAndReadsTheAnswer) {
    const WireCase& c = GetParam();
    QString id;
    // An empty std::function tests false; calling one would throw std::bad_function_call.
    if (c.setup) {
        id = runTask(c.setup(repo));
        // A single request is expected below, so those made by setup have to be out of the log
        // before the call. The id it returned is still used afterwards.
        server.reset();
    }
    const Json result = runTask(c.call(repo, id));
    std::string path = c.wire.path;
    // Replaces the four characters of {id}, first occurrence alone. With id "k7",
    // "/api/links/{id}/rotate" becomes "/api/links/k7/rotate"; a path without the marker stays as
    // it is.
    if (const auto at = path.find("{id}"); at != std::string::npos) path.replace(at, 4, id.toStdString());
    // c_str() points into the local path string, which therefore has to live until this call
    // returns.
    expectOneRequest({c.wire.method, path.c_str(), c.wire.query, c.wire.body});
    if (c.check) c.check(result);
}

// The empty prefix leaves the suite name bare, and the lambda replaces gtest's numeric suffix with
// the row's name, so a single case can be picked with a filter ending in /fetchChats.
INSTANTIATE_TEST_SUITE_P(, WorkspaceRepositoryWire, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Answers of other shapes ----

// What an answer of a given shape gives: a result, or a format error.
struct ShapeCase {
    const char* name;
    // Path whose answer is replaced. It must be the one the call really requests, or the prepared
    // answer is not the one being read.
    const char* path;
    int status;
    // Parsed before it is handed to the server, so it must be valid JSON even in the 204 row.
    const char* answer;  // JSON text
    std::function<QCoro::Task<Json>(Repo&, QString)> call;
    const char* expected;  // JSON text of the result; nullptr: a format error
};

// The readers differ in strictness. One non-object among chats or contacts fails the whole list,
// while stickers, filters and destacados drop it and keep the rest. A pinnedAt of 12.7 is cut to
// 12, a missing one gives null and a text one fails. In the fetchMe row, policies {"a":1} replaces
// the user's own value 1, whereas capacidades 2 is not an object, so the user's {"x":0} stays.
const ShapeCase kShapes[] = {
    {"chatsWithANonObjectFail", "/api/chats", 200, R"([{"id":"1"},3])",
     CALL(co_return listJson(co_await r.fetchChats())), nullptr},
    {"chatsAsAnObjectFail", "/api/chats", 200, R"({"id":"1"})", CALL(co_return listJson(co_await r.fetchChats())),
     nullptr},
    {"stickersSkipNonObjects", "/api/stickers", 200, R"([{"id":"a"},3,"x"])",
     CALL(co_return listJson(co_await r.stickers())), R"([{"id":"a"}])"},
    {"filtersSkipNonObjects", "/api/me/chat-filters", 200, R"([null,{"id":"f"}])",
     CALL(co_return listJson(co_await r.fetchChatFilters())), R"([{"id":"f"}])"},
    {"pinnedAtFractionTruncated", "/api/chats/1/pin", 200, R"({"pinnedAt":12.7})",
     CALL(co_return opt(co_await r.pinChat("1", true))), "12"},
    {"pinnedAtMissing", "/api/chats/1/pin", 200, "{}", CALL(co_return opt(co_await r.pinChat("1", true))), "null"},
    {"pinEmptyBody", "/api/chats/1/pin", 204, "{}", CALL(co_return opt(co_await r.pinChat("1", true))), "null"},
    {"pinnedAtTextFails", "/api/chats/1/pin", 200, R"({"pinnedAt":"ayer"})",
     CALL(co_return opt(co_await r.pinChat("1", true))), nullptr},
    {"archivedAtInteger", "/api/chats/1/archive", 200, R"({"archivedAt":5})",
     CALL(co_return opt(co_await r.archiveChat("1", true))), "5"},
    {"destacadosOfAnArray", "/api/me/destacados", 200, "[]", CALL(co_return listJson(co_await r.misDestacados())),
     "[]"},
    {"destacadosMissing", "/api/me/destacados", 200, "{}", CALL(co_return listJson(co_await r.misDestacados())), "[]"},
    {"destacadosSkipNonObjects", "/api/me/destacados", 200, R"({"destacados":[{"a":1},2]})",
     CALL(co_return listJson(co_await r.misDestacados())), R"([{"a":1}])"},
    {"filterOrderNull", "/api/me/chat-filters/orden", 200, R"({"orden":null})",
     CALL(auto o = co_await r.fetchChatFilterOrder(); co_return o ? Json(o->join(",").toStdString()) : Json()), "null"},
    {"filterOrderAsTexts", "/api/me/chat-filters/orden", 200, R"({"orden":[3,"a"]})",
     CALL(auto o = co_await r.fetchChatFilterOrder(); co_return o ? Json(o->join(",").toStdString()) : Json()),
     R"("3,a")"},
    {"filterOrderOfAnArrayFails", "/api/me/chat-filters/orden", 200, "[]",
     CALL(auto o = co_await r.fetchChatFilterOrder(); co_return o ? Json(o->join(",").toStdString()) : Json()),
     nullptr},
    {"contactValuesAsText", "/api/contacts", 200, R"([{"id":5,"name":null,"ok":true}])",
     CALL(co_return listJson(co_await r.fetchContacts())), R"([{"id":"5","name":"","ok":"true"}])"},
    {"contactsWithANonObjectFail", "/api/contacts", 200, R"([{"id":"a"},"b"])",
     CALL(co_return listJson(co_await r.fetchContacts())), nullptr},
    {"credentialMissingFails", "/api/links/x/rotate", 200, "{}",
     CALL(co_return Json((co_await r.rotarEnlace("x")).toStdString())), nullptr},
    {"credentialNumberFails", "/api/links/x/rotate", 200, R"({"credential":7})",
     CALL(co_return Json((co_await r.rotarEnlace("x")).toStdString())), nullptr},
    {"meMergesPoliciesAndCapabilities", "/api/me", 200,
     R"({"user":{"id":"u","policies":1,"capacidades":{"x":0}},"policies":{"a":1},"capacidades":2})",
     CALL(co_return co_await r.fetchMe()), R"({"id":"u","policies":{"a":1},"capacidades":{"x":0}})"},
    {"meWithoutUserFails", "/api/me", 200, R"({"user":[]})", CALL(co_return co_await r.fetchMe()), nullptr},
    {"patchMeWithoutUserFails", "/api/me", 200, R"({"user":"x"})", CALL(co_return co_await r.patchMe()), nullptr},
    {"createChatOfAnArrayFails", "/api/chats", 200, "[]",
     CALL(co_return co_await r.createChat("a", true, QStringList())), nullptr},
};

// Same fixture as the wire tests, but here the answers are written by the table and not produced
// by the dev server's own data.
class WorkspaceRepositoryShapes : public RepoWireTest, public ::testing::WithParamInterface<ShapeCase> {};

// Covers how the repository reads bodies the dev server would not normally send; what goes on the
// wire is not compared here.
TEST_P(WorkspaceRepositoryShapes, ReadsTheAnswerOrFailsWithAFormatError) {
    const ShapeCase& c = GetParam();
    // Has to come before the call, since it prepares the answer for the request that the call is
    // about to make.
    answerNext(c.path, c.status, parseJson(c.answer));
    if (!c.expected) {
        // runTask passes on the exception thrown inside the coroutine, so the format error can be
        // caught here. The second argument is an empty id, which these rows do not use.
        EXPECT_THROW(runTask(c.call(repo, {})), ErrorDeFormato);
        return;
    }
    // Compares the printed text because == on Json treats 12 and 12.0 as equal, while their dumps
    // "12" and "12.0" differ. That is what proves pinnedAt came back as an integer.
    EXPECT_EQ(runTask(c.call(repo, {})).dump(), parseJson(c.expected).dump());
}

INSTANTIATE_TEST_SUITE_P(, WorkspaceRepositoryShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Failed requests ----

struct ErrorCase {
    const char* name;
    const char* path;
    // Used twice: as the status the server is told to answer with and as the statusCode expected
    // on the exception.
    int status;
    std::function<QCoro::Task<Json>(Repo&, QString)> call;
    bool converted;  // ApiException, else the client's RequestError unchanged
};

// Conversion depends on the operation and not on the status: a 404 from fetchChats arrives as
// ApiException, but the same 404 from openSelfChat arrives as the client's RequestError.
const ErrorCase kErrors[] = {
    {"fetchChats404", "/api/chats", 404, CALL(co_return listJson(co_await r.fetchChats())), true},
    {"markRead500", "/api/chats/2/read", 500, VOID(r.markRead("2")), true},
    {"pinChat403", "/api/chats/1/pin", 403, CALL(co_return opt(co_await r.pinChat("1", true))), true},
    {"removeSticker404", "/api/stickers", 404, VOID(r.removeSticker("x")), true},
    {"rotarEnlace500", "/api/links/l/rotate", 500, CALL(co_return Json((co_await r.rotarEnlace("l")).toStdString())),
     true},
    {"openSelfChat404Unconverted", "/api/chats/self", 404, CALL(co_return co_await r.openSelfChat()), false},
    {"openSelfChat500Unconverted", "/api/chats/self", 500, CALL(co_return co_await r.openSelfChat()), false},
};

class WorkspaceRepositoryErrors : public RepoWireTest, public ::testing::WithParamInterface<ErrorCase> {};

// A prepared error answer goes in, and the handler that catches the exception shows whether it was
// converted.
TEST_P(WorkspaceRepositoryErrors, ConvertsAsTheOperationSays) {
    const ErrorCase& c = GetParam();
    // ApiException is expected to carry this text as its message, so it has to match the literal
    // in the first handler.
    const Json answer = {{"error", "No se pudo."}};
    answerNext(c.path, c.status, answer);
    // Two exception types are possible and their fields matter, so handlers are used in place of
    // EXPECT_THROW.
    try {
        runTask(c.call(repo, {}));
        // Reached when nothing was thrown. FAIL records the failure and returns; it does not
        // throw, so neither handler sees it.
        FAIL() << "no error";
    } catch (const ApiException& e) {
        // Landing in this handler with converted set to false is itself the failure; the other
        // handler mirrors this.
        EXPECT_TRUE(c.converted);
        EXPECT_EQ(e.statusCode, c.status);
        EXPECT_EQ(e.message, QStringLiteral("No se pudo."));
    } catch (const RequestError& e) {
        EXPECT_FALSE(c.converted);
        EXPECT_EQ(e.statusCode, c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(, WorkspaceRepositoryErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// The length is counted after trimming: " a " has one character left and sends nothing. By
// contrast " ab" in searchUsersUntrimmed has two left, so it is sent, with its leading space still
// in the query.
TEST_F(RepoWireTest, SearchWithFewerThanTwoCharactersMakesNoRequest) {
    EXPECT_TRUE(runTask(repo.searchUsers(" a ")).empty());
    EXPECT_TRUE(runTask(repo.searchUsers("")).empty());
    EXPECT_TRUE(requests().empty());
}

TEST_F(RepoWireTest, UploadsGoToTheUploadEndpoint) {
    // Starts at 0 so that the 1.0 expected below can come from nowhere but the progress callback.
    double last = 0;
    // subirBytes returns a path relative to the server, whereas uploadFile further down returns a
    // full URL that begins with the base address.
    const QString relative = runTask(repo.subirBytes(QByteArray("hola"), "nota.txt", [&](double f) { last = f; }));
    EXPECT_TRUE(relative.startsWith(QStringLiteral("/uploads/"))) << relative.toStdString();
    EXPECT_DOUBLE_EQ(last, 1.0);
    // Read before the second upload, which would otherwise add to the log and break the count of
    // one.
    const Json log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["path"], "/api/upload");
    // rfind with position 0 is a prefix test. The whole value cannot be compared because a
    // multipart content type also carries a boundary.
    EXPECT_EQ(log[0].value("contentType", "").rfind("multipart/form-data", 0), 0u);

    // The file is deleted when this object goes away, so it has to stay in scope until the upload
    // has finished.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("contenido");
    // write() is buffered, and the upload opens the file by name. Without the flush it could read
    // an empty file.
    file.flush();
    const QString absolute = runTask(repo.uploadFile(file.fileName(), "archivo.txt"));
    EXPECT_TRUE(absolute.startsWith(server.baseUrl() + QStringLiteral("/uploads/"))) << absolute.toStdString();
    // server.get takes a path, so the base address is cut off the front, leaving "/uploads/...".
    // Dereferencing the token requires a signed-in store.
    const auto served = server.get(absolute.mid(server.baseUrl().size()), *store.token());
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, QByteArray("contenido"));
}

// ---- Ids inside paths ----

struct PathIdCase {
    // UTF-8 bytes, hence fromUtf8 in the test; "ñ" is the two bytes C3 B1 and so encodes to
    // "%C3%B1".
    const char* id;
    const char* encoded;
};

class WorkspaceRepositoryPathIds : public RepoWireTest, public ::testing::WithParamInterface<PathIdCase> {};

// An id with reserved characters must still fill exactly one path segment: "a/b" has to give
// /api/chats/a%2Fb/read and not an extra level. markRead suits this because the id sits in the
// middle of its path.
TEST_P(WorkspaceRepositoryPathIds, AnIdStaysOneSegment) {
    const auto& c = GetParam();
    try {
        runTask(repo.markRead(QString::fromUtf8(c.id)));
        FAIL() << "the server knows no such chat";
    } catch (const ApiException& e) {
        // The 404 is expected and harmless here: the request did reach the server, so its path is
        // in the log for the comparison below.
        EXPECT_EQ(e.statusCode, 404);
    }
    // The joined string is a temporary that lives until the end of this full expression, so its
    // c_str() stays valid during the call.
    expectOneRequest({"POST", (std::string("/api/chats/") + c.encoded + "/read").c_str(), "", "{}"});
}

// "100%" shows the percent sign itself being encoded, and "../me" that dots are kept while the
// slash is not. The last pair shows that quotes, parentheses and exclamation marks pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(, WorkspaceRepositoryPathIds,
                         ::testing::Values(PathIdCase{"a/b", "a%2Fb"}, PathIdCase{"x?y=1", "x%3Fy%3D1"},
                                           PathIdCase{"x#y", "x%23y"}, PathIdCase{"100%", "100%25"},
                                           PathIdCase{"../me", "..%2Fme"}, PathIdCase{"a b", "a%20b"},
                                           PathIdCase{"ñ", "%C3%B1"}, PathIdCase{"it's(1)!", "it's(1)!"}));

// Encoding cannot help with these ids: dots are left as they are, and URL normalisation drops dot
// segments, so /api/chats/../read would become /api/read. An empty id would leave an empty
// segment.
TEST_F(RepoWireTest, AnIdThatWouldChangeThePathIsRefusedBeforeAnyRequest) {
    for (const char* id : {"", ".", ".."}) {
        EXPECT_THROW(runTask(repo.markRead(QString::fromLatin1(id))), std::invalid_argument) << id;
        // Here the id is the last segment: with ".." the path would shrink to /api/chats/1/, which
        // names the chat and no longer a member.
        EXPECT_THROW(runTask(repo.removeMember("1", QString::fromLatin1(id))), std::invalid_argument) << id;
    }
    // Shows that the ids are refused before anything is sent, not after a failed answer.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
}  // namespace tolvan::test
