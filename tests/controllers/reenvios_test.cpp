// Forwarding through the workspace controller, against the fakes: the content each kind of
// message forwards as, copies that take the send road (stored before their envelope leaves),
// and the number of copies queued, which is 0 when nothing could be forwarded.

#include "controller_fixture.h"

#include "support/por_dentro.h"
#include "support/run_task.h"

namespace tolvan::test {
namespace {

constexpr int64_t kT0 = 1'700'000'000'000;  // ManualClock's start

// The last activity lies one second before the clock's start, so the chats begin with a past that
// is older than anything a test sends.
Json grupo(const std::string& id) {
    return Json{{"id", id}, {"name", "Chat " + id}, {"isGroup", true}, {"lastMessageAtMs", kT0 - 1000}};
}

TEST(ForwardContent, RebuildsEachKindAsAFreshSend) {
    // Holds everything a fresh poll must not inherit: votes, a closing time, the closed flag,
    // padded texts and an option that is only blanks.
    const Json encuestaCerrada = {{"id", "p"},
                                  {"type", "poll"},
                                  {"text", "¿Qué día?"},
                                  {"poll",
                                   {{"question", " ¿Qué día? "},
                                    {"options",
                                     {{{"id", "op1"}, {"text", "Lunes"}, {"count", 2}},
                                      {{"id", "op2"}, {"text", " Martes "}, {"count", 1}},
                                      {{"id", "op3"}, {"text", "  "}, {"count", 0}}}},
                                    {"multiple", true},
                                    {"hideVoters", true},
                                    {"closed", true},
                                    {"closesAtMs", kT0},
                                    {"myVotes", {"op1"}},
                                    {"totalVoters", 3}}}};
    const Json p = WorkspaceController::forwardContent(encuestaCerrada);
    EXPECT_EQ(p["type"], "poll");
    EXPECT_EQ(p["text"], "¿Qué día?");
    const Json& poll = p["poll"];
    // Three options become two, because "op3" is empty once trimmed. It is an ASSERT since the
    // lines below index the list.
    ASSERT_EQ(poll["options"].size(), 2u);
    // The ids are numbered anew, so a copy cannot refer to the options of the original poll.
    EXPECT_EQ(poll["options"][0]["id"], "local-0");
    EXPECT_EQ(poll["options"][1]["text"], "Martes");
    for (const auto& o : poll["options"]) EXPECT_EQ(o["count"], 0);
    EXPECT_EQ(poll["closed"], false);
    // The key may be absent or null; both mean no closing time. contains() goes first because a
    // const Json must not be indexed with a missing key.
    EXPECT_TRUE(!poll.contains("closesAtMs") || poll["closesAtMs"].is_null());
    EXPECT_TRUE(poll["myVotes"].empty());
    EXPECT_EQ(poll["totalVoters"], 0);
    // How the poll works is carried over; only its state is reset.
    EXPECT_EQ(poll["multiple"], true);
    EXPECT_EQ(poll["hideVoters"], true);

    // The stored text announces the cancellation, so copying it would forward a cancelled event.
    // The text is rebuilt from the title.
    const Json eventoCancelado = {{"type", "event"},
                                  {"text", "Evento cancelado: Asado"},
                                  {"event",
                                   {{"title", "Asado"},
                                    {"startsAt", kT0 + 86'400'000},
                                    {"place", "Club"},
                                    {"cancelled", true},
                                    {"attendance", {{"going", Json::array()}}}}}};
    const Json e = WorkspaceController::forwardContent(eventoCancelado);
    EXPECT_EQ(e["type"], "event");
    // rfind with position 0 tests for a prefix; whatever follows the title is left open.
    EXPECT_EQ(e["text"].get<std::string>().rfind("Evento: Asado", 0), 0u) << e["text"];
    EXPECT_FALSE(e["event"].contains("cancelled"));
    EXPECT_FALSE(e["event"].contains("attendance"));
    EXPECT_EQ(e["event"]["place"], "Club");

    // Whole values are compared, so an extra field fails as much as a missing one. A message with
    // media but no type becomes "file", and a plain text loses the width it had no use for.
    const struct {
        const char* nombre;
        Json mensaje;
        Json esperado;
    } simples[] = {
        {"nota de voz",
         {{"type", "audio"}, {"text", ""}, {"mediaUrl", "/u/n.ogg"}, {"duration", 7}},
         {{"text", ""}, {"type", "audio"}, {"mediaUrl", "/u/n.ogg"}, {"duration", 7}}},
        {"foto",
         {{"type", "image"}, {"text", "mirá"}, {"mediaUrl", "/u/f.jpg"}, {"width", 640}, {"height", 480}},
         {{"text", "mirá"}, {"type", "image"}, {"mediaUrl", "/u/f.jpg"}, {"width", 640}, {"height", 480}}},
        {"archivo sin tipo",
         {{"text", "doc"}, {"mediaUrl", "/u/a.pdf"}, {"size", "2 MB"}},
         {{"text", "doc"}, {"type", "file"}, {"mediaUrl", "/u/a.pdf"}, {"size", "2 MB"}}},
        {"texto", {{"type", "user"}, {"text", "hola"}, {"width", 3}}, {{"text", "hola"}, {"type", "user"}}},
    };
    for (const auto& caso : simples)
        EXPECT_EQ(WorkspaceController::forwardContent(caso.mensaje), caso.esperado) << caso.nombre;
}

class Reenvio : public ControladorTest {
protected:
    // The server's messages must be in place before loadMessages() reads them. They run from
    // oldest to newest, and "m2" is only blanks, which gives the selection test a message that
    // cannot be forwarded.
    void SetUp() override {
        crear();
        servidor->mensajes["a"] = {msg("m1", kT0 - 3000), msg("m2", kT0 - 2000, {{"text", "   "}}),
                                   msg("m3", kT0 - 1500)};
        conChats({grupo("a"), grupo("b"), grupo("c")});
        runTask(c->loadMessages(QStringLiteral("a")));
        c->openChat(QStringLiteral("a"));
    }
    // Collects what was sent to one chat across every channel the fixture holds, so a test need
    // not know which one carried it. Within a channel the sending order is kept, and the order
    // checks rely on that.
    std::vector<Json> sobresA(const std::string& chatId) const {
        std::vector<Json> r;
        for (const auto& k : canales)
            for (auto& s : k->enviadosDeTipo("message.send"))
                if (s["chatId"] == chatId) r.push_back(std::move(s));
        return r;
    }
};

TEST_F(Reenvio, CopyIsPendingInTheTargetStoredBeforeItLeavesAndFlaggedOnTheWire) {
    // The result counts what was queued, not what was delivered: the copy is still "pending" right
    // after.
    EXPECT_EQ(c->forwardMessageTo(QStringLiteral("b"), chat("a")["messages"][0]), 1);
    const Json& b = chat("b");
    ASSERT_EQ(b["messages"].size(), 1u);
    const Json& copia = b["messages"][0];
    EXPECT_EQ(copia["status"], "pending");
    EXPECT_EQ(copia["forwarded"], true);
    EXPECT_EQ(copia["sender"], "Tú");
    EXPECT_EQ(copia["text"], "t m1");
    EXPECT_EQ(b["lastMessage"], "t m1");
    // Write-ahead: the store holds it, so that closing now leaves a failed bubble, not nothing.
    ASSERT_EQ(almacen->mensajes["b"].size(), 1u);
    // Checked without advancing the clock, so the write cannot be one that waits for later. The
    // bubble, the stored message and the envelope's clientTempId share one id, which is what links
    // the three.
    EXPECT_EQ(almacen->mensajes["b"][0]["id"], copia["id"]);
    const auto sobres = sobresA("b");
    ASSERT_EQ(sobres.size(), 1u);
    EXPECT_EQ(sobres[0]["clientTempId"], copia["id"]);
    EXPECT_EQ(sobres[0]["payload"]["forwarded"], true);
    EXPECT_EQ(sobres[0]["payload"]["text"], "t m1");
}

TEST_F(Reenvio, APollLeavesAsANewPollInTheFormTheServerTakes) {
    // No text and a closed poll: the copy has to take its wording from the question and leave as a
    // poll that can be voted on.
    const Json encuesta = {{"type", "poll"},
                           {"poll",
                            {{"question", "¿Sí?"},
                             {"options", {{{"id", "a"}, {"text", "Sí"}}, {{"id", "b"}, {"text", "No"}}}},
                             {"closed", true}}}};
    ASSERT_EQ(c->forwardMessageTo(QStringLiteral("b"), encuesta), 1);
    const auto sobres = sobresA("b");
    ASSERT_EQ(sobres.size(), 1u);
    // On the wire the options are plain texts, without the ids and counts the local copy carries.
    EXPECT_EQ(sobres[0]["payload"]["poll"]["options"], Json::array({"Sí", "No"}));
    EXPECT_EQ(chat("b")["lastMessage"], "📊 Encuesta: ¿Sí?");
}

TEST_F(Reenvio, NothingQueuedIsSaidSo) {
    // In the photo's case there is only a localPath and no mediaUrl; its caption must not go out
    // alone as if it were the message.
    const struct {
        const char* nombre;
        Json mensaje;
    } casos[] = {
        {"borrado para todos", {{"id", "x"}, {"type", "user"}, {"text", ""}, {"deleted", true}, {"mediaUrl", nullptr}}},
        {"foto sin subir con epígrafe",
         {{"id", "x"},
          {"type", "image"},
          {"text", "mirá"},
          {"isMe", true},
          {"status", "failed"},
          {"localPath", "/tmp/f.jpg"}}},
        {"texto en blanco", {{"id", "x"}, {"type", "user"}, {"text", "  "}}},
    };
    for (const auto& caso : casos) EXPECT_EQ(c->forwardMessageTo(QStringLiteral("b"), caso.mensaje), 0) << caso.nombre;
    // A zero has to mean that nothing happened at all: no envelope left and no bubble appeared in
    // the target.
    EXPECT_TRUE(sobresA("b").empty());
    EXPECT_TRUE(chat("b")["messages"].empty());
}

TEST_F(Reenvio, SelectionGoesToEachChatInTheChatsOrderAndCountsWhatWasQueued) {
    // Picked from last to first, so that the order checked below can only come from the chat and
    // not from the order of the clicks.
    for (const char* id : {"m3", "m2", "m1"}) c->seleccion.alternar(QString::fromUtf8(id));
    // The second target is not among the loaded chats and still has to receive its copies. The
    // result is 2 although four envelopes leave, two for each target: it does not grow with the
    // number of chats.
    const int n = c->forwardSelectedToMany({QStringLiteral("b"), QStringLiteral("fuera-de-la-lista")});
    EXPECT_EQ(n, 2);  // the blank one is not forwarded
    // Forwarding empties the selection, even though one of the selected messages was skipped.
    EXPECT_EQ(c->seleccion.cantidad(), 0);
    for (const std::string destino : {"b", "fuera-de-la-lista"}) {
        const auto sobres = sobresA(destino);
        ASSERT_EQ(sobres.size(), 2u) << destino;
        EXPECT_EQ(sobres[0]["payload"]["text"], "t m1");
        EXPECT_EQ(sobres[1]["payload"]["text"], "t m3");
    }
}

}  // namespace
}  // namespace tolvan::test
