// WorkspaceRepository's message operations against the dev server.

#include "core/net/api_exception.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "repo_wire.h"

namespace tolvan::test {
namespace {

using Repo = WorkspaceRepository;

// Both overloads turn an empty optional into JSON null, so a check can look at any operation's
// result as plain Json. The shape table relies on this: a star answer without a time becomes null,
// which dumps as "null".
Json opt(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(); }
Json opt(const std::optional<Json>& v) { return v ? *v : Json(); }

// Builds a coroutine lambda without captures, so nothing it uses lives in the lambda object while
// it is suspended; the Repo must outlive the task. The body has to co_return a Json. It is
// variadic because commas inside braces, as in `Json ev{{"title", "x"}}`, would otherwise split it
// into several macro arguments.
#define CALL(...) [](Repo& r) -> QCoro::Task<Json> { __VA_ARGS__; }
// For operations that return nothing: awaits the call, then yields null so that the row fits the
// same function type.
#define VOID(...) CALL(co_await __VA_ARGS__; co_return Json())

// One operation on the demo workspace's messages. With `answer`, the server answers that
// (status 200) instead of acting, for operations the demo user may not do there.
struct MessageCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    const char* name;
    std::function<QCoro::Task<Json>(Repo&)> call;
    // The expected request, filled in the order method, path, query, body. The query is written
    // without its question mark.
    Wire wire;
    // Left empty where only the request matters; the test then skips it.
    std::function<void(const Json& result)> check;
    // Stays last and has a default, so that rows handled by the real server can leave it out.
    const char* answer = nullptr;
};

const MessageCase kCases[] = {
    {"fetchMessagesOnlyLimit",
     CALL(co_return listJson(co_await r.fetchMessages("1", 50))),
     {"GET", "/api/chats/1/messages", "limit=50", nullptr},
     [](const Json& r) {
         // ASSERT guards the index below. Inside a lambda it leaves only the lambda, not the test.
         // The limit of 50 is above 12, so the whole chat comes back.
         ASSERT_EQ(r.size(), 12u);  // the demo chat's messages
         EXPECT_EQ(r[0]["id"], "1");
     }},
    {"fetchMessagesBefore",
     CALL(co_return listJson(co_await r.fetchMessages("1", 50, 1000))),
     {"GET", "/api/chats/1/messages", "limit=50&before=1000", nullptr},
     [](const Json& r) { EXPECT_TRUE(r.empty()); }},
    {"fetchMessagesAfter",
     CALL(co_return listJson(co_await r.fetchMessages("2", 5, std::nullopt, 0))),
     {"GET", "/api/chats/2/messages", "limit=5&after=0", nullptr},
     [](const Json& r) {
         // A cursor of 0 counts as given: the query still carries after=0, while the unset before
         // is left out.
         ASSERT_EQ(r.size(), 2u);
         EXPECT_EQ(r[1]["id"], "c1");
     }},
    {"editMessage",
     VOID(r.editMessage("1", "3", "Corregido")),
     {"PATCH", "/api/chats/1/messages/3", "", R"({"text":"Corregido"})"},
     {}},
    {"deleteForEveryone",
     VOID(r.deleteMessage("1", "3", true)),
     {"DELETE", "/api/chats/1/messages/3", "scope=all", nullptr},
     {}},
    {"deleteForMe",
     VOID(r.deleteMessage("1", "2", false)),
     {"DELETE", "/api/chats/1/messages/2", "scope=me", nullptr},
     {}},
    {"reportWithDetailsTrimmed",
     VOID(r.reportMessage("2", "spam", "  muy feo  ")),
     {"POST", "/api/messages/2/report", "", R"({"reason":"spam","details":"muy feo"})"},
     {}},
    {"reportWithBlankDetails",
     VOID(r.reportMessage("2", "otro", "   ")),
     {"POST", "/api/messages/2/report", "", R"({"reason":"otro"})"},
     {}},
    {"react",
     VOID(r.reactToMessage("1", "2", QString::fromUtf8("👍"))),
     {"POST", "/api/chats/1/messages/2/react", "", R"({"emoji":"👍"})"},
     {}},
    {"destacar",
     CALL(co_return opt(co_await r.destacarMensaje("1", "2"))),
     {"POST", "/api/chats/1/messages/2/star", "", nullptr},
     [](const Json& r) {
         // An empty result arrives here as null, and reading null as an int64_t would throw, so
         // the type is asserted first.
         ASSERT_TRUE(r.is_number_integer());
         EXPECT_GT(r.get<int64_t>(), 0);
     }},
    {"quitarDestacado", VOID(r.quitarDestacado("1", "2")), {"DELETE", "/api/chats/1/messages/2/star", "", nullptr}, {}},
    {"fijar",
     CALL(co_return opt(co_await r.fijarMensaje("1", "2", "7d"))),
     {"POST", "/api/chats/1/pinned-message", "", R"({"messageId":"2","duration":"7d"})"},
     [](const Json& r) {
         EXPECT_EQ(r["messageId"], "2");
         // Only the type is compared, as the row does not fix the moment of expiry.
         EXPECT_TRUE(r["expiresAt"].is_number());
     }},
    {"desfijar", VOID(r.desfijarMensaje("1")), {"DELETE", "/api/chats/1/pinned-message", "", nullptr}, {}},
    {"receipts",
     CALL(co_return co_await r.fetchMessageReceipts("1", "3")),
     {"GET", "/api/chats/1/messages/3/receipts", "", nullptr},
     [](const Json& r) { EXPECT_EQ(r["recipients"].size(), 4u); }},
    {"vote",
     CALL(const QStringList ids{"demo-viernes"}; co_return co_await r.votarEncuesta("1", "encuesta-demo", ids)),
     {"POST", "/api/chats/1/messages/encuesta-demo/poll/vote", "", R"({"optionIds":["demo-viernes"]})"},
     [](const Json& r) {
         // myVotes must be exactly the list sent, so a vote with an empty list, as in the next
         // row, leaves it empty.
         EXPECT_EQ(r["poll"]["myVotes"], Json::array({"demo-viernes"}));
         EXPECT_EQ(r["poll"]["options"][1]["count"], 2);
     }},
    {"voteNothing",
     CALL(co_return co_await r.votarEncuesta("1", "encuesta-demo", QStringList())),
     {"POST", "/api/chats/1/messages/encuesta-demo/poll/vote", "", R"({"optionIds":[]})"},
     [](const Json& r) { EXPECT_TRUE(r["poll"]["myVotes"].empty()); }},
    {"rsvp",
     CALL(co_return co_await r.responderEvento("1", "evento-1", QString("yes"))),
     {"POST", "/api/chats/1/messages/evento-1/event/rsvp", "", R"({"response":"yes"})"},
     [](const Json& r) {
         EXPECT_EQ(r["event"]["attendance"]["mine"], "yes");
         EXPECT_EQ(r["event"]["attendance"]["going"].size(), 1u);
     }},
    {"rsvpWithdrawn",
     CALL(co_return co_await r.responderEvento("1", "evento-1", std::nullopt)),
     {"POST", "/api/chats/1/messages/evento-1/event/rsvp", "", R"({"response":null})"},
     [](const Json& r) { EXPECT_TRUE(r["event"]["attendance"]["mine"].is_null()); }},
    {"cancelEventSendsOnlyCancelled",
     CALL(Json ev{{"title", "x"}}; co_return co_await r.cambiarEvento("1", "evento-1", true, ev)),
     {"PATCH", "/api/chats/1/messages/evento-1/event", "", R"({"cancelled":true})"},
     [](const Json& r) { EXPECT_EQ(r["id"], "evento-1"); },
     R"({"id":"evento-1","event":{"cancelled":true}})"},
    {"changeEventSendsTheEvent",
     CALL(Json ev{{"title", "Demo"}, {"allDay", true}}; co_return co_await r.cambiarEvento("1", "evento-1", false, ev)),
     {"PATCH", "/api/chats/1/messages/evento-1/event", "", R"({"event":{"title":"Demo","allDay":true}})"},
     [](const Json& r) { EXPECT_EQ(r["event"]["title"], "Demo"); },
     R"({"id":"evento-1","event":{"title":"Demo"}})"},
    {"changeEventWithoutAMapSendsNull",
     CALL(co_return co_await r.cambiarEvento("1", "evento-1", false, std::nullopt)),
     {"PATCH", "/api/chats/1/messages/evento-1/event", "", R"({"event":null})"},
     [](const Json& r) { EXPECT_EQ(r["id"], "evento-1"); },
     R"({"id":"evento-1"})"},
};

// Adds a MessageCase parameter to the shared fixture, leaving RepoWireTest itself usable by the
// plain TEST_F tests below.
class MessagesWire : public RepoWireTest, public ::testing::WithParamInterface<MessageCase> {};

// Runs one row: an optional canned answer, the call, the comparison of the request, then the row's
// own check of the result.
TEST_P(MessagesWire, SendsTheRequestAndReadsTheAnswer) {
    const MessageCase& c = GetParam();
    // Has to come before the call, which would otherwise reach the server's own handling of the
    // path.
    if (c.answer) answerNext(QString::fromLatin1(c.wire.path), 200, parseJson(c.answer));
    const Json result = runTask(c.call(repo));
    expectOneRequest(c.wire);
    // Calling an empty std::function throws, hence the test for it.
    if (c.check) c.check(result);
}

// The empty prefix keeps the suite name bare, and the generator labels each test with its row's
// name instead of an index.
INSTANTIATE_TEST_SUITE_P(, MessagesWire, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes three changes through the repository and reads them back with a single fetch, so it checks
// what the server stored and not just what was sent.
TEST_F(RepoWireTest, ServerStateFollowsMessageChanges) {
    runTask(repo.editMessage("1", "3", "Corregido"));
    runTask(repo.reactToMessage("1", "2", QString::fromUtf8("👍")));
    runTask(repo.destacarMensaje("1", "2"));
    JsonList messages = runTask(repo.fetchMessages("1", 50));
    // Captures the list by reference, so it searches whatever `messages` holds at the time of the
    // call. An id that is not found gives null, which makes the text comparison below fail.
    const auto byId = [&](const char* id) {
        for (const auto& m : messages)
            if (m["id"] == id) return m;
        return Json();
    };
    EXPECT_EQ(byId("3")["text"], "Corregido");
    EXPECT_EQ(byId("3")["edited"], true);
    EXPECT_EQ(byId("2")["reactions"][0]["emoji"], "👍");
    const JsonList starred = runTask(repo.misDestacados());
    // Only message 2 was starred above, so one entry is expected; the assertion also guards the
    // index. Each entry holds its message under "message".
    ASSERT_EQ(starred.size(), 1u);
    EXPECT_EQ(starred[0]["message"]["id"], "2");

    // The same emoji again takes the reaction back.
    runTask(repo.reactToMessage("1", "2", QString::fromUtf8("👍")));
    // Assigning to the same variable is what lets byId see the new state; without this fetch it
    // would still find the 👍 in the old list.
    messages = runTask(repo.fetchMessages("1", 50));
    EXPECT_TRUE(byId("2")["reactions"].empty());
}

// A fixed answer and what the repository must make of it. Here the request is not compared, only
// the reading of the reply.
struct ShapeCase {
    const char* name;
    const char* path;
    int status;
    // Parsed as JSON in each row, so even the 204 row needs valid text and gives "{}".
    const char* answer;
    std::function<QCoro::Task<Json>(Repo&)> call;
    // The text "null" is not the same as nullptr: the first expects a JSON null as the result, the
    // second expects a throw.
    const char* expected;  // nullptr: a format error
};

// The rows show where reading is lenient and where it is strict. A starredAt of 5.9 is cut to 5
// and a missing one gives null, but the text "hoy" throws. A pinnedMessage of 3 gives null instead
// of throwing, while one non-object in a message list fails the whole list.
const ShapeCase kShapes[] = {
    {"starEmptyBody", "/api/chats/1/messages/2/star", 204, "{}",
     CALL(co_return opt(co_await r.destacarMensaje("1", "2"))), "null"},
    {"starredAtTruncated", "/api/chats/1/messages/2/star", 200, R"({"starredAt":5.9})",
     CALL(co_return opt(co_await r.destacarMensaje("1", "2"))), "5"},
    {"starredAtTextFails", "/api/chats/1/messages/2/star", 200, R"({"starredAt":"hoy"})",
     CALL(co_return opt(co_await r.destacarMensaje("1", "2"))), nullptr},
    {"pinWithoutEntry", "/api/chats/1/pinned-message", 200, "{}",
     CALL(co_return opt(co_await r.fijarMensaje("1", "2", "24h"))), "null"},
    {"pinEntryNotAMap", "/api/chats/1/pinned-message", 200, R"({"pinnedMessage":3})",
     CALL(co_return opt(co_await r.fijarMensaje("1", "2", "24h"))), "null"},
    {"messagesWithANonObjectFail", "/api/chats/1/messages", 200, R"([{"id":"a"},1])",
     CALL(co_return listJson(co_await r.fetchMessages("1", 50))), nullptr},
    {"receiptsOfAnArrayFail", "/api/chats/1/messages/2/receipts", 200, "[]",
     CALL(co_return co_await r.fetchMessageReceipts("1", "2")), nullptr},
    {"voteAnswerOfATextFails", "/api/chats/1/messages/encuesta-demo/poll/vote", 200, R"("ok")",
     CALL(co_return co_await r.votarEncuesta("1", "encuesta-demo", QStringList())), nullptr},
};

class MessagesShapes : public RepoWireTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(MessagesShapes, ReadsTheAnswerOrFailsWithAFormatError) {
    const ShapeCase& c = GetParam();
    // Replaces the server's reply for the call made below, so it must be set first.
    answerNext(c.path, c.status, parseJson(c.answer));
    // Handled before the comparison because parseJson below needs a real string. Another exception
    // type fails the test too.
    if (!c.expected) {
        EXPECT_THROW(runTask(c.call(repo)), ErrorDeFormato);
        return;
    }
    // Comparing the dumped text ignores spacing in the table but still tells 5 from 5.0, so the
    // truncated time must really be an integer.
    EXPECT_EQ(runTask(c.call(repo)).dump(), parseJson(c.expected).dump());
}

INSTANTIATE_TEST_SUITE_P(, MessagesShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RepoWireTest, MessageFailuresAreApiExceptionsWithTheServersText) {
    // The server's own refusals: a message that does not exist, an edit of someone else's.
    try {
        // If the call does not throw, control reaches FAIL. An exception of another type is not
        // caught here and is reported by the framework.
        runTask(repo.editMessage("1", "no-existe", "x"));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 404);
        EXPECT_EQ(e.message, QStringLiteral("Ese mensaje no existe."));
    }
    try {
        runTask(repo.editMessage("1", "2", "x"));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 403);
    }
    // The server is made to fail, to show that the "error" field of the body ends up as the
    // exception's message.
    answerNext("/api/chats/1/messages/encuesta-demo/poll/vote", 500, Json{{"error", "Se cayó."}});
    try {
        runTask(repo.votarEncuesta("1", "encuesta-demo", QStringList()));
        FAIL();
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode, 500);
        EXPECT_EQ(e.message, QStringLiteral("Se cayó."));
    }
}

}  // namespace
}  // namespace tolvan::test
