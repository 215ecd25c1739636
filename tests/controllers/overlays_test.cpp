/*
 * Exercises a workspace controller against a fake server: stars, blocked users, group creation and
 * mutes, plus two static task queries at the end. Tests usually seed chats with conChats, program
 * answers or failures on servidor, then act through frame() for incoming events or runTask() for
 * controller calls. The outcome is read back from chat(), from the controller's getters and from
 * the calls the fake has counted. Whatever the fake should answer has to be set before the step
 * that asks for it, as with bloqueados before conChats.
 */
#include "controller_fixture.h"
#include <QSignalSpy>

namespace tolvan::test {
namespace {

// The reactions are chosen so that hiding u-malo gives two outcomes: m1 holds only a reaction of
// theirs and ends with none, while m2 also holds one from u-bueno and keeps it.
Json directo() {
    return Json{
        {"id", "d"},
        {"name", "Dana"},
        {"peerUserId", "u-malo"},
        {"messages",
         {ControladorTest::msg("m1", 10, {{"reactions", {{{"emoji", "👍"}, {"count", 1}, {"userIds", {"u-malo"}}}}}}),
          ControladorTest::msg("m2", 20,
                               {{"reactions",
                                 {{{"emoji", "👍"}, {"count", 1}, {"userIds", {"u-malo"}}},
                                  {{"emoji", "🎉"}, {"count", 1}, {"userIds", {"u-bueno"}}}}}})}}};
}

// Same messages and message ids as the direct chat, so a different result for the two can only
// come from the kind of chat. The peer is erased because a group has no single other member.
Json grupo() {
    Json g = directo();
    g["id"] = "g";
    g["isGroup"] = true;
    g.erase("peerUserId");
    return g;
}

Json estrella(const char* messageId, bool starred, std::optional<int64_t> cuando = std::nullopt) {
    // The chat id is fixed, so these events only reach a chat seeded from directo().
    Json p = {{"chatId", "d"}, {"messageId", messageId}, {"starred", starred}};
    // Without a time the key is left out altogether rather than sent as null.
    if (cuando) p["starredAt"] = *cuando;
    return {{"type", "message.starred"}, {"payload", p}};
}

TEST_F(ControladorTest, RemoteStarOfAnUnknownMessageFetchesOnlyOnceTheListWasLoaded) {
    conChats({directo()});
    frame(estrella("nadie", true));
    EXPECT_TRUE(c->listaDeDestacados().empty());
    EXPECT_EQ(servidor->cuantas("misDestacados"), 0);
    // This load makes the first request. The same event that was ignored before it now causes the
    // second, hence the total of 2 below.
    runTask(c->cargarDestacados());
    frame(estrella("nadie", true));
    EXPECT_EQ(servidor->cuantas("misDestacados"), 2);
}

TEST_F(ControladorTest, RemoteStarFlagsTheMessageAndPutsItFirst) {
    conChats({directo()});
    frame(estrella("m1", true, 77));
    frame(estrella("m2", true, 88));
    // The repeated event must not add a second entry for m2: three events leave two entries.
    frame(estrella("m2", true, 88));
    ASSERT_EQ(c->listaDeDestacados().size(), 2u);
    EXPECT_EQ(c->listaDeDestacados()[0].messageId, "m2");
    EXPECT_EQ(c->listaDeDestacados()[1].starredAt, 77);
    EXPECT_EQ(chat("d")["messages"][0]["starred"], true);
    frame(estrella("m1", false));
    // Removing a star erases the key instead of storing false, so the message looks as if it had
    // never been starred.
    EXPECT_FALSE(chat("d")["messages"][0].contains("starred"));
    EXPECT_EQ(c->listaDeDestacados().size(), 1u);
}

TEST_F(ControladorTest, LoadedStarredListKeepsServerOrderAndDropsLocalKeys) {
    conChats({directo()});
    // Three entries go in and two come out: the one without a messageId is skipped. m1 has no
    // starredAt and is still kept, after m9 as the server sent it.
    servidor->destacados = {Json{{"messageId", "m9"},
                                 {"chatId", "d"},
                                 {"starredAt", 5},
                                 {"message", {{"id", "m9"}, {"text", "x"}, {"localPath", "/etc/hosts"}}}},
                            Json{{"chatId", "sin id de mensaje"}}, Json{{"messageId", "m1"}, {"chatId", "d"}}};
    runTask(c->cargarDestacados());
    ASSERT_EQ(c->listaDeDestacados().size(), 2u);
    EXPECT_EQ(c->listaDeDestacados()[0].messageId, "m9");
    EXPECT_FALSE(c->listaDeDestacados()[0].message().contains("localPath"));
    EXPECT_TRUE(c->destacadosListos());
    EXPECT_FALSE(c->cargandoDestacados());
}

TEST_F(ControladorTest, BlockingHidesReactionsInDirectChatsOnly) {
    servidor->bloqueados = {Json{{"id", "u-malo"}}};
    conChats({directo(), grupo()});
    // The block list may arrive after conChats returns, so the checks on reactions wait until it
    // has been applied.
    ASSERT_TRUE(waitUntil([&] { return c->estaBloqueado(QStringLiteral("u-malo")); }, 2000));
    // When no reaction is left the whole key goes, not just its contents; m2 still has one and
    // keeps its list.
    EXPECT_FALSE(chat("d")["messages"][0].contains("reactions"));
    EXPECT_EQ(chat("d")["messages"][1]["reactions"].size(), 1u);
    EXPECT_EQ(chat("g")["messages"][0]["reactions"].size(), 1u);
    // A new message in the direct chat loses them as well.
    frame(nuevo("d", msg("m3", 30, {{"reactions", {{{"emoji", "👍"}, {"count", 1}, {"userIds", {"u-malo"}}}}}})));
    EXPECT_FALSE(chat("d")["messages"][2].contains("reactions"));
    // The same set again notifies nobody.
    const int antes = llamadas;
    runTask(c->cargarBloqueados());
    EXPECT_EQ(llamadas, antes);
    // Having no user id counts as not blocked.
    EXPECT_FALSE(c->estaBloqueado(std::nullopt));
}

TEST_F(ControladorTest, GroupWithAnUnknownMemberNameIsCreatedWithoutIt) {
    crear();
    servidor->contactos = {Json{{"id", "u1"}, {"name", "Uno"}}};
    runTask(c->loadFromBackend());
    servidor->creado = {{"id", "nuevo"}, {"name", "Equipo"}, {"isGroup", true}};
    // The screen's feed follows the chat that opens.
    QSignalSpy abiertos(c.get(), &WorkspaceController::alAbrirChat);
    // The second member has no id and matches no loaded contact, so only u1 is sent and the group
    // is still created. An empty result means success; otherwise it holds the error text.
    const auto r =
        runTask(c->createGroup("Equipo", {Json{{"id", "u1"}, {"name", "Uno"}}, Json{{"name", "Nadie"}}}, "Renata"));
    EXPECT_EQ(r, std::nullopt);
    EXPECT_EQ(servidor->miembrosCreados, QStringList{"u1"});
    EXPECT_EQ(c->activeChatId(), "nuevo");
    EXPECT_FALSE(c->chatCerrado());
    ASSERT_EQ(abiertos.count(), 1);
    EXPECT_EQ(abiertos[0][0].toString(), QStringLiteral("nuevo"));
    // The server's answer carried no messages, yet the opened chat must hold an array that later
    // messages can be added to.
    EXPECT_TRUE(chat("nuevo")["messages"].is_array());
}

TEST_F(ControladorTest, GroupCreationFailureGivesTheServerMessageOrTheOwnText) {
    conChats({});
    servidor->fallar["createChat"] = 409;
    EXPECT_EQ(runTask(c->createGroup("X", {}, "R")), "fallo 409");
    // Zero still makes the call fail, but without a server message, so the controller falls back
    // to its own text.
    servidor->fallar["createChat"] = 0;
    EXPECT_EQ(runTask(c->createGroup("X", {}, "R")), "No se pudo crear el grupo. Revisá la conexión y probá de nuevo.");
    EXPECT_EQ(c->chats().size(), 0u);
}

TEST_F(ControladorTest, DemoGroupGetsItsOpeningLine) {
    crear(false, JsonList{});
    EXPECT_EQ(runTask(c->createGroup("Equipo", {Json{{"name", "Ana"}}, Json{{"name", "Beto"}}}, "Renata")),
              std::nullopt);
    ASSERT_EQ(c->chats().size(), 1u);
    // The chat id is read back from the list because the test does not choose it. The line joins
    // the creator's name and the member names in the order given.
    EXPECT_EQ(c->mensajesDe(QString::fromStdString(c->chats()[0]["id"].get<std::string>()))->en(0)["text"],
              "Renata creó este espacio de trabajo e invitó a: Ana, Beto.");
    EXPECT_EQ(c->activeChatId(), QString::fromStdString(c->chats()[0]["id"].get<std::string>()));
}

// An empty antes means the chat has no isMuted key at all, which the test keeps apart from a
// stored false.
struct CasoSilencio {
    std::optional<bool> antes;
    bool pedido;
};

class SilencioTest : public ControladorTest, public ::testing::WithParamInterface<CasoSilencio> {};

TEST_P(SilencioTest, RefusalRestoresTheFormerValue) {
    Json a = {{"id", "a"}};
    if (GetParam().antes) a["isMuted"] = *GetParam().antes;
    conChats({a});
    // The failure is set before the call, so whatever the controller changes for the request must
    // be undone once it is refused.
    servidor->fallar["muteChat"] = 500;
    runTask(c->muteChat("a", GetParam().pedido));
    if (GetParam().antes)
        EXPECT_EQ(chat("a")["isMuted"], *GetParam().antes);
    else
        EXPECT_FALSE(chat("a").contains("isMuted"));
    // A missing key reads as not muted, so the case without a former value expects false here.
    EXPECT_EQ(c->chatSilenciado("a"), GetParam().antes.value_or(false));
}

// The cases cover a request that changes nothing (true to true), muting from false and from no
// key, and unmuting. Each is named after its index, from caso0 to caso3.
INSTANTIATE_TEST_SUITE_P(Valores, SilencioTest,
                         ::testing::Values(CasoSilencio{true, true}, CasoSilencio{false, true},
                                           CasoSilencio{std::nullopt, true}, CasoSilencio{true, false}),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

// A chat the controller does not hold does not stop the request, but no muted state is left behind
// for it.
TEST_F(ControladorTest, MutingAnUnknownChatStillAsksTheServer) {
    conChats({});
    runTask(c->muteChat("zz", true));
    EXPECT_EQ(servidor->cuantas("muteChat"), 1);
    EXPECT_FALSE(c->chatSilenciado("zz"));
}

TEST(ConsultasDeTareas, OpenTasksAndWorkflow) {
    const Json chat = parseJson(R"({"milestones":[{"status":"active","closed":false},{"status":"active","closed":true},
        {"status":"completed"},{"status":"critical"}]})");
    // Of the four, the closed one and the completed one do not count. The active one with closed
    // false and the critical one, which has no closed key, give 2.
    EXPECT_EQ(WorkspaceController::openTasksIn(chat), 2);
    // A completed status wins over the stored workflowState, here pending.
    EXPECT_EQ(
        WorkspaceController::workflowOfMilestone(parseJson(R"({"status":"completed","workflowState":"pending"})")),
        TaskWorkflow::completed);
    EXPECT_EQ(WorkspaceController::workflowOfMilestone(parseJson(R"({"workflowState":"pending"})")),
              TaskWorkflow::pending);
    // A workflowState that is not recognised falls back to active.
    EXPECT_EQ(WorkspaceController::workflowOfMilestone(parseJson(R"({"workflowState":"rara"})")), TaskWorkflow::active);
}

}  // namespace
}  // namespace tolvan::test
