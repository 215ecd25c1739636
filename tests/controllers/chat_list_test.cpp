/*
 * Checks how the controller orders, hides, searches and filters its chats, and how it merges
 * presence with availability. Cases load chats built by chatDe through conChats, then compare the
 * ids that come out, so order and membership are tested together. Filter and bar cases first put
 * data in the fake servidor and run refreshChatFilters, because the own filters reach the
 * controller through that fetch. The last cases send presence frames and people answers and read
 * back the online set.
 */
#include "controller_fixture.h"
#include "support/por_dentro.h"

namespace tolvan::test {
namespace {

// Keys in extra are written last, so they replace the defaults: passing a name of "Beto"
// overwrites "Chat b".
Json chatDe(const char* id, Json extra = Json::object()) {
    Json c = {{"id", id}, {"name", std::string("Chat ") + id}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
    return c;
}

// A chat without an id yields an empty string instead of being skipped, so the result has one
// entry per chat and a stray chat shows up in the comparison.
std::vector<std::string> ids(const JsonList& chats) {
    std::vector<std::string> r;
    for (const auto& c : chats) r.push_back(c.value("id", ""));
    return r;
}

TEST_F(ControladorTest, SortByActivityThenCreationMissingLast) {
    // Here "new" sorts by its last message (50), "old" has no message and falls back to its
    // creation time (5), and "x" has neither and goes last.
    conChats({chatDe("x"), chatDe("old", {{"createdAtMs", 5}}), chatDe("new", {{"lastMessageAtMs", 50}})});
    dentro(c)._sortChats();
    EXPECT_EQ(ids(c->chats()), (std::vector<std::string>{"new", "old", "x"}));
}

TEST_F(ControladorTest, PinnedChatsComeFirstMostRecentlyPinnedOnTop) {
    // The later pin wins, so p2 (20) precedes p1 (10), and both precede "a" although its activity
    // is 90. The archived "z" closes the full order and is dropped from the list.
    conChats({chatDe("a", {{"lastMessageAtMs", 90}}), chatDe("p1", {{"pinnedAt", 10}}),
              chatDe("p2", {{"pinnedAt", 20}}), chatDe("z", {{"archivedAt", 1}})});
    EXPECT_EQ(ids(c->chatsEnOrden()), (std::vector<std::string>{"p2", "p1", "a", "z"}));
    EXPECT_EQ(ids(c->chatsDeLaLista()), (std::vector<std::string>{"p2", "p1", "a"}));
}

TEST_F(ControladorTest, BlankSearchKeepsArchivedHiddenButFiltersByBlanks) {
    conChats({chatDe("a", {{"name", "Ana María"}}), chatDe("b", {{"name", "Beto"}}),
              chatDe("z", {{"name", "Zoe X"}, {"archivedAt", 1}})});
    // A single blank is a real search for a blank: "Ana María" contains one and "Beto" does not.
    // "Zoe X" contains one too but is archived, and a blank query does not bring archived chats
    // back, while "zo" does, ignoring case.
    c->setChatSearchQuery(" ");
    EXPECT_EQ(ids(c->chatsVisibles()), (std::vector<std::string>{"a"}));
    c->setChatSearchQuery("zo");
    EXPECT_EQ(ids(c->chatsVisibles()), (std::vector<std::string>{"z"}));
}

TEST_F(ControladorTest, SearchMatchesThePreview) {
    // The name of "a" stays "Chat a", so the match can come from lastMessage alone.
    conChats({chatDe("a", {{"lastMessage", "Nos vemos mañana"}}), chatDe("b")});
    c->setChatSearchQuery("mañana");
    EXPECT_EQ(ids(c->chatsVisibles()), (std::vector<std::string>{"a"}));
}

struct CasoFiltro {
    const char* filtro;
    std::vector<std::string> visibles;
};

class FiltrosTest : public ControladorTest, public ::testing::WithParamInterface<CasoFiltro> {};

TEST_P(FiltrosTest, ChatsPassingTheFilter) {
    // The member ids mix a string and a number on purpose: "u1" has to match the peer of d1, and 7
    // the numeric member id of d2.
    servidor->filtros = {Json{{"id", "f1"}, {"name", "Equipo"}, {"memberIds", {"u1", 7}}}};
    // Both g and s involve u1 yet stay out of filtro:f1, one being a group and the other the own
    // chat. The unread filter takes d1 for its count of 2 and g for markedUnread, which has no
    // count at all.
    conChats({chatDe("d1", {{"peerUserId", "u1"}, {"unreadCount", 2}}), chatDe("d2", {{"members", {{{"id", 7}}}}}),
              chatDe("g", {{"isGroup", true}, {"members", {{{"id", "u1"}}}}, {"markedUnread", true}}),
              chatDe("s", {{"isSelf", true}, {"peerUserId", "u1"}}), chatDe("nadie")});
    runTask(c->refreshChatFilters());
    c->setChatFilter(GetParam().filtro);
    EXPECT_EQ(ids(c->chatsVisibles()), GetParam().visibles);
}

INSTANTIATE_TEST_SUITE_P(Claves, FiltrosTest,
                         ::testing::Values(CasoFiltro{"todos", {"d1", "d2", "g", "s", "nadie"}},
                                           CasoFiltro{"no_leidos", {"d1", "g"}}, CasoFiltro{"grupos", {"g"}},
                                           CasoFiltro{"filtro:f1", {"d1", "d2"}},
                                           CasoFiltro{"filtro:otro", {"d1", "d2", "g", "s", "nadie"}}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "filtro:f1" becomes "filtro_f1". The cast is needed
                             // because isalnum is undefined for negative char values.
                             std::string n = info.param.filtro;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

struct CasoBarra {
    // An empty optional means no order was saved, which differs from a saved order that leaves
    // keys out.
    std::optional<QStringList> orden;
    QStringList claves;
};

class BarraTest : public ControladorTest, public ::testing::WithParamInterface<CasoBarra> {};

TEST_P(BarraTest, BarKeys) {
    servidor->filtros = {Json{{"id", "A"}, {"name", "A"}}, Json{{"id", "B"}, {"name", "B"}}};
    servidor->ordenDeLaBarra = GetParam().orden;
    conChats({});
    runTask(c->refreshChatFilters());
    EXPECT_EQ(c->clavesDeLaBarra(), GetParam().claves);
}

// Without a saved order, the two fixed keys come first and the own filters follow. With one, its
// order is kept, the unknown filtro:nada is dropped and the missing filtro:A is appended, but the
// missing grupos is not.
INSTANTIATE_TEST_SUITE_P(Ordenes, BarraTest,
                         ::testing::Values(CasoBarra{std::nullopt, {"no_leidos", "grupos", "filtro:A", "filtro:B"}},
                                           CasoBarra{QStringList{"filtro:B", "no_leidos", "filtro:nada"},
                                                     {"filtro:B", "no_leidos", "filtro:A"}}),
                         [](const auto& info) {
                             return info.param.orden ? std::string("guardado") : std::string("sinGuardar");
                         });

TEST_F(ControladorTest, VanishedOwnFilterFallsBackToTodos) {
    servidor->filtros = {Json{{"id", "f1"}, {"name", "Uno"}}};
    conChats({});
    runTask(c->refreshChatFilters());
    c->setChatFilter("filtro:f1");
    // The second fetch succeeds without f1, so the chosen key no longer names a filter.
    servidor->filtros = {};
    runTask(c->refreshChatFilters());
    EXPECT_EQ(c->chatFilter(), "todos");
}

TEST_F(ControladorTest, FailedFilterFetchChangesNothing) {
    servidor->filtros = {Json{{"id", "f1"}, {"name", "Uno"}}};
    conChats({});
    runTask(c->refreshChatFilters());
    c->setChatFilter("filtro:f1");
    servidor->fallar["fetchChatFilters"] = 500;
    // Taken after the setup calls, so the comparison at the end covers just the failed fetch.
    const int antes = llamadas;
    runTask(c->refreshChatFilters());
    EXPECT_EQ(c->chatFilter(), "filtro:f1");
    EXPECT_EQ(c->filtrosDeChats().size(), 1u);
    EXPECT_EQ(llamadas, antes);
}

TEST_F(ControladorTest, AvailabilityPersonOfAChat) {
    conChats({});
    // A group has no availability person even with a peerUserId. A direct chat uses its peer, or
    // else its member, and the own chat has none.
    EXPECT_EQ(dentro(c)._availabilityUserIdForChat(chatDe("g", {{"isGroup", true}, {"peerUserId", "u"}})),
              std::nullopt);
    EXPECT_EQ(dentro(c)._availabilityUserIdForChat(chatDe("d", {{"peerUserId", "u9"}})), "u9");
    EXPECT_EQ(dentro(c)._availabilityUserIdForChat(chatDe("m", {{"members", {{{"id", "u2"}}}}})), "u2");
    EXPECT_EQ(dentro(c)._availabilityUserIdForChat(chatDe("s", {{"isSelf", true}})), std::nullopt);
}

// An empty online means the answer says nothing about presence, which is not the same as false.
AvailabilityPerson persona(const char* id, std::optional<bool> online, bool self = false) {
    AvailabilityPerson p;
    p.userId = id;
    p.name = id;
    p.isSelf = self;
    p.online = online;
    p.availability.id = "available";
    p.availability.name = "Disponible";
    p.availability.color = "#53F745";
    return p;
}

TEST_F(ControladorTest, AvailabilityAnswerAppliesAndKeepsEventsThatArrivedMeanwhile) {
    conChats({});
    // The gate holds back the people answer until abrir(), so the frames below arrive between
    // request and answer.
    Compuerta compuerta;
    servidor->compuertaDePersonas = &compuerta;
    servidor->personas = {persona("u1", false), persona("u2", true), persona("yo", true, true)};
    bool listo = false;
    // The pointers are passed as parameters because a coroutine copies its parameters into its
    // frame, whereas captures would live in the lambda object.
    auto esperar = [](WorkspaceController* ctrl, bool* hecho) -> QCoro::Task<void> {
        co_await ctrl->refreshAvailability();
        *hecho = true;
    };
    auto t = esperar(c.get(), &listo);
    // Steady presence traffic while the request is out.
    frame({{"type", "presence"}, {"payload", {{"userId", "u1"}, {"online", true}}}});
    frame({{"type", "presence"}, {"payload", {{"userId", "u3"}, {"online", true}}}});
    compuerta.abrir();
    ASSERT_TRUE(waitUntil([&] { return listo; }, 2000));
    EXPECT_EQ(servidor->cuantas("people"), 1);
    // The answer has u1 offline, but the frame that came during the wait wins. The set also keeps
    // u3, which the answer lacks; having no availability entry, u3 is not among the three counted
    // below.
    EXPECT_EQ(c->usuariosEnLinea(), (std::set<QString>{"u1", "u2", "u3", "yo"}));
    EXPECT_EQ(c->miIdPorDisponibilidad(), "yo");
    EXPECT_EQ(c->disponibilidadPorUsuario().size(), 3u);
}

TEST_F(ControladorTest, AvailabilityWithoutOnlineInformationKeepsTheOnlineSet) {
    conChats({});
    frame({{"type", "presence"}, {"payload", {{"userId", "u1"}, {"online", true}}}});
    // With online empty, u2 is not added and u1 is not removed.
    c->updateAvailabilityPeople({persona("u2", std::nullopt)});
    EXPECT_EQ(c->usuariosEnLinea(), (std::set<QString>{"u1"}));
}

}  // namespace
}  // namespace tolvan::test
