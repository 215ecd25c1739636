// The chat list and feed view-models over a controller fed recorded socket frames: the rows
// each frame inserts, changes, removes and moves, by id and through the model signals.

#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"

#include "controller_fixture.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <map>

namespace tolvan::test {
namespace {

// What one model said about one update: the ids of `filasCambiadas` and the model signals
// in the order they came ("+r..r" inserted, "-r..r" removed, "r>d" moved, "~r..r" changed).
struct Registro {
    QStringList insertadas, cambiadas, quitadas, movidas;
    QStringList senales;
    // Counts the emissions of filasCambiadas, which the id lists cannot show: two updates of one
    // row each and one update of two rows leave the same lists behind.
    int avisos = 0;
};

// The connections have no context object and last as long as the model, and the lambdas write
// through a reference to r. A test therefore empties its record by assigning {} to it and goes on
// using the same object.
void registrar(ModeloDeFilasConId& modelo, Registro& r) {
    QObject::connect(&modelo, &ModeloDeFilasConId::filasCambiadas,
                     [&r](const QStringList& i, const QStringList& c, const QStringList& q, const QStringList& m) {
                         ++r.avisos;
                         // The lists are appended to, not replaced, so a row announced twice
                         // between two resets appears twice and fails the comparison.
                         r.insertadas += i;
                         r.cambiadas += c;
                         r.quitadas += q;
                         r.movidas += m;
                     });
    // Captured by value below, because this local is gone by the time the signals arrive. A change
    // of row 2 alone reads "~2..2".
    auto tramo = [](const char* signo, int a, int b) { return QStringLiteral("%1%2..%3").arg(signo).arg(a).arg(b); };
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted,
                     [&r, tramo](const QModelIndex&, int a, int b) { r.senales << tramo("+", a, b); });
    QObject::connect(&modelo, &QAbstractItemModel::rowsRemoved,
                     [&r, tramo](const QModelIndex&, int a, int b) { r.senales << tramo("-", a, b); });
    QObject::connect(&modelo, &QAbstractItemModel::rowsMoved,
                     [&r](const QModelIndex&, int a, int, const QModelIndex&, int d) {
                         // Qt gives the destination as the row before which the moved row is
                         // placed, counted before the move: "2>0" lifts the third row to the top,
                         // while sending the first of three rows to the end would read "0>3".
                         r.senales << QStringLiteral("%1>%2").arg(a).arg(d);
                     });
    // The list of roles is ignored, so these tests fix which rows change but not which roles are
    // named.
    QObject::connect(
        &modelo, &QAbstractItemModel::dataChanged,
        [&r, tramo](const QModelIndex& a, const QModelIndex& b) { r.senales << tramo("~", a.row(), b.row()); });
}

// The end of the event-loop turn: the models' pending updates run.
void terminarTurno() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

QStringList lista(std::initializer_list<const char*> ids) {
    QStringList r;
    for (const char* id : ids) r << QString::fromUtf8(id);
    return r;
}

// The ids of a chat's loaded messages, in order.
QStringList idsDelChat(const std::unique_ptr<WorkspaceController>& c, const char* chatId) {
    QStringList r;
    // The result of mensajesDe is dereferenced at once, so the chat must be one the controller
    // knows.
    for (const Json& m : *c->mensajesDe(QString::fromUtf8(chatId))) r << QString::fromStdString(m.value("id", ""));
    return r;
}

// A default Esperado, written {} in the tables, stands for silence: no ids, no model signals and
// no emission of filasCambiadas.
struct Esperado {
    QStringList insertadas, cambiadas, quitadas, movidas;
    QStringList senales;
};

struct Paso {
    const char* nombre;
    const char* frame;  // as the socket delivers it
    Esperado feed;      // the feed of chat "a"
    Esperado chats;     // the chat list
};

// Chat a holds m1, m2 (own, sent) and the pending own 999; b and c are older chats.
class ModelosSobreElSocket : public ControladorTest {
protected:
    void SetUp() override {
        Json a = {{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", 300}};
        // The pending message has a null createdAtMs, and the feed is still expected to show it
        // last, after m2 at 200. Later rows of the table rely on that place.
        a["messages"] = {msg("m1", 100), msg("m2", 200, {{"isMe", true}, {"status", "sent"}}),
                         msg("999", 0, {{"status", "pending"}, {"isMe", true}, {"createdAtMs", nullptr}})};
        Json b = {{"id", "b"}, {"name", "Beto"}, {"lastMessageAtMs", 200}, {"messages", {msg("x1", 200)}}};
        Json cc = {{"id", "c"}, {"name", "Cora"}, {"lastMessageAtMs", 100}, {"messages", Json::array()}};
        conChats({a, b, cc});
        // The models are built once the controller has its chats, so they start filled and the
        // tests can check ids() before any frame arrives.
        feed = std::make_unique<ModeloDelFeed>(*c, QStringLiteral("a"));
        chats = std::make_unique<ModeloDeListaDeChats>(*c);
        testerFeed = std::make_unique<QAbstractItemModelTester>(feed.get());
        testerChats = std::make_unique<QAbstractItemModelTester>(chats.get());
        // Recording starts after construction, which keeps the initial load out of the records.
        registrar(*feed, deFeed);
        registrar(*chats, deChats);
    }

    static void comparar(const Registro& r, const Esperado& e) {
        EXPECT_EQ(r.insertadas, e.insertadas);
        EXPECT_EQ(r.cambiadas, e.cambiadas);
        EXPECT_EQ(r.quitadas, e.quitadas);
        EXPECT_EQ(r.movidas, e.movidas);
        // The order of the signals counts too. A chat that moves and changes must give "2>0" and
        // then "~0..0", because the change is reported at the row's new place.
        EXPECT_EQ(r.senales, e.senales);
        // No update that changes nothing is announced.
        const bool algo =
            !e.insertadas.isEmpty() || !e.cambiadas.isEmpty() || !e.quitadas.isEmpty() || !e.movidas.isEmpty();
        // This asks only whether there was an announcement; that several frames in one turn give
        // exactly one is checked by the burst test below.
        EXPECT_EQ(r.avisos > 0, algo);
    }

    QStringList idsVisibles() const {
        QStringList r;
        for (const Json& ch : c->chatsVisibles()) r << QString::fromStdString(ch.value("id", ""));
        return r;
    }
    // Within this fixture's tests this member hides the free function of the same name, which the
    // test built directly on ControladorTest uses instead.
    QStringList idsDelChat(const char* id) {
        QStringList r;
        for (const auto& s : idsDe(id)) r << QString::fromStdString(s);
        return r;
    }
    // The snapshot object of every row of the feed, by id.
    std::map<QString, const Message*> instantaneas() const {
        // The map keeps addresses, not contents: a row rebuilt with equal values would still show
        // up as a different object.
        std::map<QString, const Message*> r;
        for (int i = 0; i < feed->rowCount(); ++i) r[feed->mensajeEn(i)->id] = feed->mensajeEn(i).get();
        return r;
    }

    // Members are destroyed in reverse order, so each tester goes before the model it watches.
    std::unique_ptr<ModeloDelFeed> feed;
    std::unique_ptr<ModeloDeListaDeChats> chats;
    std::unique_ptr<QAbstractItemModelTester> testerFeed, testerChats;
    Registro deFeed, deChats;
};

TEST_F(ModelosSobreElSocket, EachFrameSignalsExactlyTheRowsItChanged) {
    ASSERT_EQ(chats->ids(), lista({"a", "b", "c"}));
    ASSERT_EQ(feed->ids(), lista({"m1", "m2", "999"}));
    // The steps build on each other, so row numbers follow from the earlier ones. The chats go
    // a,b,c, then c,a,b, then a,c,b, which is why a moves "1>0" and b is later removed at row 2.
    // In the feed m3 goes in at row 2 and pushes 999 to row 3, where s1 then replaces it.
    const Paso pasos[] = {
        {"typing only", R"({"type":"typing","chatId":"a","payload":{"name":"Ana"}})", {}, {}},
        {"new message in the last chat: it moves to the top, the feed of a ignores it",
         R"({"type":"message.new","chatId":"c","payload":{"id":"y1","text":"hola","type":"user","createdAtMs":900,"isMe":false}})",
         {},
         {{}, lista({"c"}), {}, lista({"c"}), lista({"2>0", "~0..0"})}},
        {"new message in a: one row at the bottom of its time, a back to the top",
         R"({"type":"message.new","chatId":"a","payload":{"id":"m3","text":"nuevo","type":"user","createdAtMs":1000,"isMe":false}})",
         {lista({"m3"}), {}, {}, {}, lista({"+2..2"})},
         {{}, lista({"a"}), {}, lista({"a"}), lista({"1>0", "~0..0"})}},
        {"edit of an older message: that row only",
         R"({"type":"message.updated","chatId":"a","payload":{"id":"m1","text":"editado","edited":true,"type":"user","createdAtMs":100,"isMe":false}})",
         {{}, lista({"m1"}), {}, {}, lista({"~0..0"})},
         {}},
        {"read receipt of the own message",
         R"({"type":"message.read","chatId":"a","payload":{"messageIds":["m2"]}})",
         {{}, lista({"m2"}), {}, {}, lista({"~1..1"})},
         {}},
        {"receipt in another chat", R"({"type":"message.read","chatId":"b","payload":{"messageIds":["x1"]}})", {}, {}},
        {"the server confirms the pending send: the temporary row gives way to the server's",
         R"({"type":"message.new","chatId":"a","clientTempId":"999","payload":{"id":"s1","text":"t","type":"user","createdAtMs":1100,"isMe":true}})",
         {lista({"s1"}), {}, lista({"999"}), {}, lista({"-3..3", "+3..3"})},
         {{}, lista({"a"}), {}, {}, lista({"~0..0"})}},
        {"a chat removed", R"({"type":"chat.removed","chatId":"b"})", {}, {{}, {}, lista({"b"}), {}, lista({"-2..2"})}},
    };
    for (const Paso& paso : pasos) {
        SCOPED_TRACE(paso.nombre);
        deFeed = {};
        deChats = {};
        // Taken before the frame arrives, since afterwards the replaced rows no longer show their
        // old objects.
        const auto antes = instantaneas();
        canal->recibir(QString::fromUtf8(paso.frame));
        // The models put their work off to the end of the turn, so without this call the records
        // would still be empty.
        terminarTurno();
        comparar(deFeed, paso.feed);
        comparar(deChats, paso.chats);
        // The models show the controller's order, and every row not named kept its object.
        EXPECT_EQ(chats->ids(), idsVisibles());
        EXPECT_EQ(feed->ids(), idsDelChat("a"));
        for (const auto& [id, objeto] : instantaneas()) {
            // A row the step inserts, such as m3 or s1, is absent from the earlier map and is
            // skipped by the count.
            if (!paso.feed.cambiadas.contains(id) && antes.count(id)) {
                EXPECT_EQ(objeto, antes.at(id)) << id.toStdString();
            }
        }
    }
    // The final values prove that the contents arrived and not just the signals. The time 1100
    // comes from the confirmed send s1, which is newer than m3 at 1000.
    const auto m1 = feed->mensajeEn(feed->filaDe("m1"));
    EXPECT_EQ(m1->text, "editado");
    EXPECT_EQ(feed->mensajeEn(feed->filaDe("m2"))->status, MessageStatus::read);
    EXPECT_EQ(chats->chatEn(chats->filaDe("a"))->lastMessageAtMs, 1100);
}

TEST_F(ModelosSobreElSocket, AListOfChangedIdsRereadsOnlyThoseMessages) {
    // These copies keep the old snapshots alive, so a new snapshot cannot land on the same address
    // and make the inequality checks below meaningless.
    const auto m1 = feed->mensajeEn(0);
    const auto m2 = feed->mensajeEn(1);
    // Changed behind the feed's back, as a store write would, without a signal.
    CronologiaDelChat* a = dentro(c)._mensajesParaCambiar("a");
    ASSERT_NE(a, nullptr);
    a->cambiarEn(0, [](Json& m) { m["text"] = "uno"; });
    a->cambiarEn(1, [](Json& m) { m["text"] = "dos"; });
    // Both messages differ in the store now, but just m2 is named. Row 0 must keep its old object,
    // which shows that the feed trusts the list and does not compare the rest. The update takes
    // effect within the call, with no turn to finish.
    feed->aplicarCambios({{}, lista({"m2"}), {}});
    EXPECT_EQ(deFeed.cambiadas, lista({"m2"}));
    EXPECT_EQ(feed->mensajeEn(0), m1);
    EXPECT_EQ(feed->mensajeEn(1)->text, "dos");
    // A full reload finds the other one.
    deFeed = {};
    feed->recargar();
    // m2 is not announced again, because its snapshot already matches the store; a reload reports
    // differences, not everything it reads.
    EXPECT_EQ(deFeed.cambiadas, lista({"m1"}));
    EXPECT_NE(feed->mensajeEn(0), m1);
    EXPECT_NE(feed->mensajeEn(1), m2);
}

TEST_F(ModelosSobreElSocket, AnUnreadableMapIsAFallbackRowAndTheRestStays) {
    // A reply nested beyond the reader's depth limit: the full reader refuses the map.
    Json hondo = Json::object();
    // Each pass wraps the previous value in another object, which gives 200 levels under "a".
    for (int i = 0; i < 200; ++i) hondo = Json{{"a", hondo}};
    CronologiaDelChat* a = dentro(c)._mensajesParaCambiar("a");
    ASSERT_NE(a, nullptr);
    a->cambiarEn(1, [&hondo](Json& m) { m["replyTo"] = hondo; });
    feed->aplicarCambios({{}, lista({"m2"}), {}});
    ASSERT_EQ(feed->rowCount(), 3);
    EXPECT_FALSE(feed->esRespaldo(0));
    EXPECT_TRUE(feed->esRespaldo(1));
    EXPECT_TRUE(feed->data(feed->index(1), ModeloDelFeed::kRolRespaldo).toBool());
    // The fallback row still carries the id and isMe, so it can be found by id and keeps its side
    // of the conversation.
    EXPECT_EQ(feed->mensajeEn(1)->id, "m2");
    EXPECT_EQ(feed->mensajeEn(1)->isMe, true);
    EXPECT_FALSE(feed->esRespaldo(2));
    EXPECT_EQ(feed->mensajeEn(2)->id, "999");
    // Mended, the same row is read in full again.
    a->cambiarEn(1, [](Json& m) { m.erase("replyTo"); });
    // Naming the id as changed is enough to leave the fallback state; the row needs no reload of
    // the whole feed.
    feed->aplicarCambios({{}, lista({"m2"}), {}});
    EXPECT_FALSE(feed->esRespaldo(1));
}

TEST_F(ModelosSobreElSocket, ABurstOfFramesInOneTurnIsOneUpdateOfEachModel) {
    const QStringList antes = feed->ids();
    for (const char* id : {"n1", "n2", "n3"}) {
        // The two chats take turns and share message ids, so the feed of a must sort out its own
        // frames, and b and a overtake each other in the chat list several times within the turn.
        canal->recibir(Json{{"type", "message.new"}, {"chatId", "b"}, {"payload", msg(id, 1000)}});
        canal->recibir(Json{{"type", "message.new"}, {"chatId", "a"}, {"payload", msg(id, 1000)}});
    }
    // Nothing moves before the turn ends.
    EXPECT_EQ(feed->ids(), antes);
    EXPECT_EQ(deFeed.avisos, 0);
    EXPECT_EQ(deChats.avisos, 0);
    terminarTurno();
    EXPECT_EQ(deFeed.avisos, 1);
    // The three messages carry the same time, 1000, and are expected in the order they arrived.
    EXPECT_EQ(deFeed.insertadas, lista({"n1", "n2", "n3"}));
    EXPECT_EQ(feed->ids(), idsDelChat("a"));
    EXPECT_EQ(deChats.avisos, 1);
    EXPECT_EQ(chats->ids(), idsVisibles());
}

// A key the row reads that the socket frames never carry, changed by reading the server's
// chats again: that row gets a new snapshot, the others keep theirs.
TEST_F(ModelosSobreElSocket, AChatThatBecomesABroadcastListGetsANewRow) {
    // Holding both snapshots keeps their addresses taken, so the comparisons after the refresh
    // really tell a kept object from a new one.
    const auto b = chats->chatEn(chats->filaDe("b"));
    const auto otra = chats->chatEn(chats->filaDe("c"));
    ASSERT_TRUE(b && otra);
    ASSERT_FALSE(b->isBroadcast.value_or(false));
    // The change is made in the fake server's data, so the controller learns of it only through
    // refreshChats.
    for (Json& chat : servidor->chats)
        if (chat.value("id", "") == "b") chat["isBroadcast"] = true;
    runTask(c->refreshChats());
    terminarTurno();
    const auto ahora = chats->chatEn(chats->filaDe("b"));
    ASSERT_TRUE(ahora);
    EXPECT_NE(ahora, b);
    EXPECT_EQ(ahora->isBroadcast, true);
    EXPECT_TRUE(deChats.cambiadas.contains(QStringLiteral("b")));
    // The refresh brings c again as well, with equal content, and its row must keep the object it
    // had.
    EXPECT_EQ(chats->chatEn(chats->filaDe("c")), otra);
}

// A long chat: a live event that touches one message reads that message's map alone, and
// a frame of another chat reads none, whatever the chat's length.
TEST_F(ControladorTest, UnEventoDeUnMensajeLeeSoloSuMapa) {
    Json a = {{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", 300}};
    Json mensajes = Json::array();
    // Message i has time 1000 + i, so m700 is at 1700 and in row 700. The newest is m1999 at 2999,
    // and a message at 5000 therefore goes in at row 2000.
    for (int i = 0; i < 2000; ++i) mensajes.push_back(msg("m" + std::to_string(i), 1000 + i));
    a["messages"] = std::move(mensajes);
    Json b = {{"id", "b"}, {"name", "Beto"}, {"lastMessageAtMs", 200}, {"messages", {msg("x1", 200)}}};
    conChats({a, b});
    ModeloDelFeed feed(*c, QStringLiteral("a"));
    QAbstractItemModelTester tester(&feed);
    Registro r;
    registrar(feed, r);
    struct Caso {
        const char* nombre;
        Json frame;
        int leidos;  // message snapshots built
        Esperado esperado;
    };
    // The order matters: the second case repeats the first one's edit and expects no snapshot
    // because the text is already stored.
    const Caso casos[] = {
        {"an edit in the middle",
         {{"type", "message.updated"},
          {"chatId", "a"},
          {"payload", msg("m700", 1700, {{"text", "editado"}, {"edited", true}})}},
         1,
         {{}, lista({"m700"}), {}, {}, lista({"~700..700"})}},
        {"the same edit again changes nothing",
         {{"type", "message.updated"},
          {"chatId", "a"},
          {"payload", msg("m700", 1700, {{"text", "editado"}, {"edited", true}})}},
         0,
         {}},
        {"a frame of another chat",
         {{"type", "message.updated"}, {"chatId", "b"}, {"payload", msg("x1", 200, {{"text", "otro"}})}},
         0,
         {}},
        {"a new message after the newest",
         {{"type", "message.new"}, {"chatId", "a"}, {"payload", msg("m2000", 5000)}},
         1,
         {lista({"m2000"}), {}, {}, {}, lista({"+2000..2000"})}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        r = {};
        // The counter runs on from the feed's construction, so each case looks at the difference;
        // the first load of 2000 messages does not disturb it.
        const int antes = feed.instantaneasHechas();
        frame(caso.frame);
        terminarTurno();
        EXPECT_EQ(feed.instantaneasHechas() - antes, caso.leidos);
        EXPECT_EQ(r.insertadas, caso.esperado.insertadas);
        EXPECT_EQ(r.cambiadas, caso.esperado.cambiadas);
        EXPECT_EQ(r.senales, caso.esperado.senales);
        EXPECT_EQ(feed.ids(), idsDelChat(c, "a"));
    }
    EXPECT_EQ(feed.mensaje(QStringLiteral("m700"))->text, QStringLiteral("editado"));
    // Looking up by id and by row must lead to the same object, also for a row inserted after the
    // first load. An unknown id gives null.
    EXPECT_EQ(feed.mensaje(QStringLiteral("m2000")), feed.mensajeEn(2000));
    EXPECT_EQ(feed.mensaje(QStringLiteral("no-existe")), nullptr);
}

// The chat list reads the controller's visible chats in place; it must give what
// chatsVisibles() gives for every filter and search.
struct CasoDeLista {
    const char* filtro;
    const char* busqueda;
};

class ListaComoLaDelControlador : public ControladorTest, public ::testing::WithParamInterface<CasoDeLista> {};

TEST_P(ListaComoLaDelControlador, SameChatsInTheSameOrder) {
    auto chatDe = [](const char* id, const char* nombre, int64_t t, Json extra) {
        Json ch = {{"id", id}, {"name", nombre}, {"lastMessageAtMs", t}, {"lastMessage", "hola " + std::string(id)}};
        // The extra keys are written last, so they would replace a default of the same name.
        for (auto it = extra.begin(); it != extra.end(); ++it) ch[it.key()] = it.value();
        return ch;
    };
    // The chats are chosen for awkward orders: b and m share pinnedAt 5, g has it as the string
    // "7", x is archived yet unread, and m is marked unread without a count.
    conChats({chatDe("a", "Ana", 900, {{"unreadCount", 2}}), chatDe("b", "Beto", 800, {{"pinnedAt", 5}}),
              chatDe("g", "Grupo", 700, {{"isGroup", true}, {"pinnedAt", "7"}}),
              chatDe("x", "Archivado", 600, {{"archivedAt", 1}, {"unreadCount", 1}}),
              chatDe("m", "Marcado", 500, {{"markedUnread", true}, {"pinnedAt", 5}}), chatDe("z", "Zoe", 400, {})});
    // The model exists before the filter and the search are set, so it has to follow both changes
    // instead of reading them once at construction.
    ModeloDeListaDeChats lista(*c);
    c->setChatFilter(QString::fromUtf8(GetParam().filtro));
    c->setChatSearchQuery(QString::fromUtf8(GetParam().busqueda));
    QStringList delControlador;
    for (const Json& ch : c->chatsVisibles()) delControlador << QString::fromStdString(ch.value("id", ""));
    terminarTurno();
    EXPECT_EQ(c->idsDeChatsVisibles(), delControlador);
    EXPECT_EQ(lista.ids(), delControlador);
    // Two empty lists would be equal too, so each case must leave at least one chat to compare.
    EXPECT_FALSE(delControlador.isEmpty());
}

// The cases are named by index, caso0 to caso5, because the parameters hold empty texts and
// spaces, which a test name cannot contain.
INSTANTIATE_TEST_SUITE_P(Filtros, ListaComoLaDelControlador,
                         ::testing::Values(CasoDeLista{"todos", ""}, CasoDeLista{"no_leidos", ""},
                                           CasoDeLista{"grupos", ""}, CasoDeLista{"todos", "hola"},
                                           CasoDeLista{"no_leidos", "ar"}, CasoDeLista{"todos", " x"}),
                         [](const auto& info) { return "caso" + std::to_string(info.index); });

}  // namespace
}  // namespace tolvan::test
