// Editing, deleting, reporting and forwarding messages through the workspace controller,
// against the fake server, store and socket: the rights at the edges of their windows, the
// optimistic changes and what a failure leaves, the bulk delete's four requests at a time
// and its summary, and forwarded copies that take the send road (stored before they leave)
// and say how many were queued.

#include "controller_fixture.h"

#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/mensajes/resultado_de_borrado.h"
#include "support/por_dentro.h"
#include "support/run_task.h"

#include <stdexcept>

namespace tolvan::test {
namespace {

// Drives one controller through its public calls and then compares three records of the result:
// the chat's message maps, the deletions noted by the store and the requests noted by the server.
// Each fixture case starts with chat "a" open, holding the user's own m1 and m2 and somebody
// else's m3. A case sets the server's answer first, then runs the returned task to its end with
// runTask. Cases that look at the middle of a request close a gate, keep the task, check the
// state, and only then open the gate and run the task.
constexpr int64_t kT0 = 1'700'000'000'000;  // ManualClock's start
constexpr int64_t kHora = 3600 * 1000;

// Keys in extra replace the defaults, so a case can turn a sent text message into a pending one,
// an image or a deleted one. The text stays the one msg() gives, "t " and the id: "t m1" for m1.
Json mio(const std::string& id, int64_t t, Json extra = Json::object()) {
    Json m = ControladorTest::msg(id, t, {{"isMe", true}, {"status", "sent"}, {"senderId", "u-yo"}});
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}

// The preview is passed in and not worked out from the messages, so the caller must keep it equal
// to the last message's text, as "t m3" is for chat "a".
Json grupo(const std::string& id, const std::string& ultimo) {
    return Json{{"id", id},
                {"name", "Chat " + id},
                {"isGroup", true},
                {"lastMessageAtMs", kT0 - 1000},
                {"lastMessage", ultimo}};
}

class Borrado : public ControladorTest {
protected:
    // The server's messages are set before loadMessages asks for them. The edit and delete calls
    // name a message but no chat, so chat "a" is opened here for them.
    void SetUp() override {
        crear();
        servidor->mensajes["a"] = {mio("m1", kT0 - 3000), mio("m2", kT0 - 2000), msg("m3", kT0 - 1000)};
        conChats({grupo("a", "t m3"), grupo("b", "")});
        runTask(c->loadMessages(QStringLiteral("a")));
        c->openChat(QStringLiteral("a"));
        llamadas = 0;
    }

    // The message maps of a chat with that id, in order.
    std::vector<Json> conId(const char* chatId, const std::string& id) {
        // Gives a list and not the first match, so that a size of 1 proves the message was neither
        // lost nor doubled. Callers that use at(0) get an exception, not a silent null, when it is
        // missing.
        std::vector<Json> r;
        for (const auto& m : chat(chatId)["messages"])
            if (m.value("id", "") == id) r.push_back(m);
        return r;
    }
    std::vector<Json> sobres() const {
        std::vector<Json> r;
        for (const auto& k : canales)
            for (auto& s : k->enviadosDeTipo("message.send")) r.push_back(std::move(s));
        return r;
    }
    // Adds to what is already selected, so a case can widen its selection step by step.
    void seleccionar(std::initializer_list<const char*> ids) {
        for (const char* id : ids) c->seleccion.alternar(QString::fromUtf8(id));
    }
    // Both ids must match: a deletion noted under another chat does not count.
    bool borradoDelAlmacen(const char* chatId, const char* id) const {
        for (const auto& [ch, m] : almacen->borrados)
            if (ch == QString::fromUtf8(chatId) && m == QString::fromUtf8(id)) return true;
        return false;
    }
};

// ---- Rights ----

struct CasoDeDerecho {
    // One message and the two answers expected for it. The rights are asked of the map itself, so
    // the message need not be in a chat.
    const char* nombre;
    Json mensaje;
    bool borrar;
    bool editar;
};

TEST_F(Borrado, RightsAtTheEdgesOfTheirWindows) {
    // The manual clock does not move between building the cases and asking, which is what makes
    // edges of one millisecond exact.
    const int64_t ahora = clock.now();
    // Both windows exclude their end. With 48 hours, or 172,800,000 ms, an age of exactly that is
    // refused and 172,799,999 is allowed; editing ends in the same way at 900,000 ms.
    const int64_t borrado = 48 * kHora, edicion = 15 * 60 * 1000;
    const CasoDeDerecho casos[] = {
        {"al borde de la ventana de borrado", mio("x", ahora - borrado), false, false},
        {"un ms más joven que el borde", mio("x", ahora - borrado + 1), true, false},
        {"al borde de la ventana de edición", mio("x", ahora - edicion), true, false},
        {"un ms antes del borde de edición", mio("x", ahora - edicion + 1), true, true},
        {"sin createdAtMs",
         [&] {
             // The key is removed, not left at 0: without a time there is no age to compare, and
             // the answer must then be no for both rights.
             Json m = mio("x", 0);
             m.erase("createdAtMs");
             return m;
         }(),
         false, false},
        {"una imagen", mio("x", ahora - 1, {{"type", "image"}, {"mediaUrl", "/u/f.jpg"}}), true, false},
        {"de otro", msg("x", ahora - 1), false, false},
        {"pendiente", mio("x", ahora - 1, {{"status", "pending"}}), false, false},
        {"fallido", mio("x", ahora - 1, {{"status", "failed"}}), false, false},
        {"ya borrado", mio("x", ahora - 1, {{"deleted", true}}), false, false},
    };
    for (const auto& caso : casos) {
        // Both rights are asked for each message because they differ: an image, or a text older
        // than 15 minutes, can still be deleted for everyone but not edited.
        EXPECT_EQ(c->puedoBorrarParaTodos(caso.mensaje), caso.borrar) << caso.nombre;
        EXPECT_EQ(c->puedoEditar(caso.mensaje), caso.editar) << caso.nombre;
    }
}

TEST_F(Borrado, ProfilePoliciesSetTheWindowsAndAZeroEditWindowDisablesEditing) {
    servidor->me = {
        {"user",
         {{"id", "u-yo"}, {"name", "Yo"}, {"policies", {{"deleteForEveryoneMs", 1000}, {"editMessageMs", 0}}}}}};
    // Loads the profile set above, which carries the policies, before the rights are asked.
    runTask(c->loadFromBackend());
    const int64_t ahora = clock.now();
    EXPECT_TRUE(c->puedoBorrarParaTodos(mio("x", ahora - 999)));
    EXPECT_FALSE(c->puedoBorrarParaTodos(mio("x", ahora - 1000)));
    // Even an age of 0 is not below a window of 0, so no message can be edited.
    EXPECT_FALSE(c->puedoEditar(mio("x", ahora)));
}

// Unsent messages count neither for nor against. Alone they give no, since nothing could be
// deleted for everyone; next to m1 they do not spoil its yes; one foreign message turns the whole
// selection to no.
TEST_F(Borrado, SelectionMayBeDeletedForEveryoneOnlyWhenEverySentOneMay) {
    EXPECT_FALSE(c->puedoBorrarSeleccionParaTodos());  // nothing selected
    c->sendMessage(QStringLiteral("sin enviar"));
    // The controller chooses the id of a new message, so it is read back from the end of the list.
    const QString pendiente = QString::fromStdString(chat("a")["messages"].back()["id"].get<std::string>());
    c->seleccion.alternar(pendiente);
    EXPECT_FALSE(c->puedoBorrarSeleccionParaTodos());  // only an unsent one
    seleccionar({"m1"});
    EXPECT_TRUE(c->puedoBorrarSeleccionParaTodos());
    seleccionar({"m3"});  // somebody else's
    EXPECT_FALSE(c->puedoBorrarSeleccionParaTodos());
}

// ---- Editing ----

TEST_F(Borrado, EditShowsAtOnceAndTheServerGetsTheText) {
    // At kT0 - 500, m4 is newer than m3 at kT0 - 1000. It is therefore the chat's last message,
    // and the preview has to follow its edit.
    servidor->mensajes["a"].push_back(mio("m4", kT0 - 500));
    runTask(c->loadMessages(QStringLiteral("a")));
    const auto error = runTask(c->editMessage(QStringLiteral("m4"), QStringLiteral("corregido")));
    EXPECT_FALSE(error.has_value());
    const auto m = conId("a", "m4");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["text"], "corregido");
    EXPECT_EQ(m[0]["edited"], true);
    EXPECT_EQ(chat("a")["lastMessage"], "corregido");
    ASSERT_EQ(servidor->cambiosDeMensajes.size(), 1u);
    // The whole request is compared, so an extra key would fail as well as a wrong one.
    EXPECT_EQ(servidor->cambiosDeMensajes[0],
              (Json{{"op", "editMessage"}, {"chatId", "a"}, {"messageId", "m4"}, {"text", "corregido"}}));
}

TEST_F(Borrado, RefusedEditPutsThePreviewBackAndReloadsTheServersText) {
    servidor->mensajes["a"].push_back(mio("m4", kT0 - 500, {{"text", "original"}}));
    runTask(c->loadMessages(QStringLiteral("a")));
    // Sets the preview by hand to m4's text, so that the value that must come back after the
    // refusal is known.
    dentro(c)._chatPorId("a")->operator[]("lastMessage") = "original";
    servidor->fallar["editMessage"] = 403;
    // Earlier loads are in the count too, so only its growth shows that the refusal caused a
    // reload.
    const int cargasAntes = servidor->cuantas("fetchMessages");

    const auto error = runTask(c->editMessage(QStringLiteral("m4"), QStringLiteral("nuevo")));
    EXPECT_EQ(error, QStringLiteral("fallo 403"));
    EXPECT_EQ(chat("a")["lastMessage"], "original");
    EXPECT_GT(servidor->cuantas("fetchMessages"), cargasAntes);
    EXPECT_EQ(conId("a", "m4").at(0)["text"], "original");
    // The mark of the optimistic edit must go together with its text.
    EXPECT_FALSE(conId("a", "m4").at(0).contains("edited"));
}

// ---- Deleting one message ----

TEST_F(Borrado, DeleteForEveryoneLeavesATombstoneUnpinsAndRemovesItFromTheStore) {
    (*dentro(c)._chatPorId("a"))["pinnedMessage"] = {{"messageId", "m2"}, {"text", "t m2"}, {"expiresAt", kT0 + kHora}};
    // Selected beforehand to show that a deletion also takes the message out of the selection.
    seleccionar({"m2"});
    const auto error = runTask(c->deleteMessage(QStringLiteral("m2"), true));
    EXPECT_FALSE(error.has_value());
    const auto m = conId("a", "m2");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["deleted"], true);
    EXPECT_EQ(m[0]["text"], "");
    EXPECT_EQ(m[0]["type"], "user");
    EXPECT_TRUE(m[0]["mediaUrl"].is_null());
    EXPECT_EQ(m[0]["createdAtMs"], kT0 - 2000);  // every other key stays
    // The pin may be removed or set to null; both count as unpinned.
    EXPECT_FALSE(chat("a").contains("pinnedMessage") && !chat("a")["pinnedMessage"].is_null());
    EXPECT_FALSE(c->isMessageSelected(QStringLiteral("m2")));
    EXPECT_TRUE(borradoDelAlmacen("a", "m2"));
    EXPECT_EQ(servidor->cambiosDeMensajes.at(0)["paraTodos"], true);
}

TEST_F(Borrado, DeleteForMeRemovesItFromTheList) {
    // Unlike a deletion for everyone, this leaves no tombstone: the map itself leaves the list.
    EXPECT_FALSE(runTask(c->deleteMessage(QStringLiteral("m3"), false)).has_value());
    EXPECT_TRUE(conId("a", "m3").empty());
    EXPECT_EQ(servidor->cambiosDeMensajes.at(0)["paraTodos"], false);
    EXPECT_TRUE(borradoDelAlmacen("a", "m3"));
}

TEST_F(Borrado, DeletedForMeStaysGoneWhenAPageLandsWhileTheServerIsAsked) {
    // Copied before the deletion, to play the part of a page that still contains the message.
    const Json copia = conId("a", "m3").at(0);
    // The server double keeps a pointer to the gate, so the gate is declared before the task and
    // outlives it.
    Compuerta compuerta;
    servidor->compuertaDeCambios = &compuerta;
    auto tarea = c->deleteMessage(QStringLiteral("m3"), false);
    // The task has not been run yet: the call alone already hides the message, before any answer.
    ASSERT_TRUE(conId("a", "m3").empty());
    // The cache still holds it until the server agrees (opening the chat reads it), and a
    // server page asked before the deletion may still be on its way.
    for (const bool delDisco : {true, false}) {
        dentro(c)._fusionarMensajes(QStringLiteral("a"), {copia}, delDisco);
        EXPECT_TRUE(conId("a", "m3").empty()) << (delDisco ? "cache page" : "server page");
    }
    compuerta.abrir();
    EXPECT_FALSE(runTask(std::move(tarea)).has_value());
    EXPECT_TRUE(conId("a", "m3").empty());
}

// One refusal by the server and what it must leave behind. The reason given by the server is shown
// only for the 403, with its outer spaces cut off.
struct CasoDeFalloAlBorrar {
    const char* id;
    int status;
    QString mensaje;
    QString esperado;
    bool vuelve;  // the message comes back as it was
};

TEST_F(Borrado, FailedDeleteSaysWhyAndEitherDropsOrBringsBackTheMessage) {
    const CasoDeFalloAlBorrar casos[] = {
        {"ido", 404, QStringLiteral("no está"), QStringLiteral("Ese mensaje ya no existe"), false},
        {"sin-red", 0, QStringLiteral("Error de red"), QStringLiteral("Sin conexión: el mensaje no se eliminó"), true},
        {"ajeno", 403, QStringLiteral("  Solo el autor  "), QStringLiteral("Solo el autor"), true},
    };
    JsonList viejos;
    for (const auto& caso : casos) viejos.push_back(mio(caso.id, kT0 - 4000));
    // These messages go into the list but not into the server's own messages. The reload after a
    // failure cannot bring them, so a message that comes back was restored from the controller's
    // copy.
    dentro(c)._fusionarMensajes(QStringLiteral("a"), viejos, false);
    for (const auto& caso : casos) {
        // A message that comes back is whole again, so the second scope starts from the same state
        // as the first.
        for (bool paraTodos : {true, false}) {
            SCOPED_TRACE(std::string(caso.id) + (paraTodos ? " para todos" : " para mí"));
            const QString id = QString::fromUtf8(caso.id);
            servidor->fallarBorradoDe[id] = {caso.status, caso.mensaje};
            // Cleared on each round so that an earlier deletion cannot pass for this one.
            almacen->borrados.clear();
            const int cargasAntes = servidor->cuantas("fetchMessages");
            const auto error = runTask(c->deleteMessage(id, paraTodos));
            EXPECT_EQ(error, caso.esperado);
            const auto quedan = conId("a", caso.id);
            // A 404 means the goal is already reached: the message leaves the list and the store,
            // and no reload is needed. It still returns a text for the user.
            if (!caso.vuelve) {
                EXPECT_TRUE(quedan.empty());
                EXPECT_TRUE(borradoDelAlmacen("a", caso.id));
                EXPECT_EQ(servidor->cuantas("fetchMessages"), cargasAntes);
                break;  // gone for good
            }
            ASSERT_EQ(quedan.size(), 1u);
            // Comparing the whole map shows that nothing of the tombstone stays behind.
            EXPECT_EQ(quedan[0], mio(caso.id, kT0 - 4000));
            EXPECT_FALSE(borradoDelAlmacen("a", caso.id));
            EXPECT_GT(servidor->cuantas("fetchMessages"), cargasAntes);
        }
    }
}

TEST_F(Borrado, UnsentMessageIsOnlyRemovedHereAlsoInTheDemo) {
    c->sendMessage(QStringLiteral("sin enviar"));
    const std::string id = chat("a")["messages"].back()["id"];
    // Asks for everyone on purpose: the server does not know this message, so even then no request
    // may leave.
    EXPECT_FALSE(runTask(c->deleteMessage(QString::fromStdString(id), true)).has_value());
    EXPECT_TRUE(conId("a", id).empty());
    EXPECT_TRUE(servidor->cambiosDeMensajes.empty());
}

TEST_F(Borrado, DemoWorkspaceNeitherEditsNorDeletesSentMessagesNorReports) {
    // The controller from SetUp goes first; the new one gets its chat from the list passed in.
    c.reset();
    crear(false,
          JsonList{Json{{"id", "a"}, {"name", "A"}, {"isGroup", true}, {"messages", JsonList{mio("m1", kT0 - 1000)}}}});
    c->openChat(QStringLiteral("a"));
    // Edit and delete return no error here although they change nothing. The report answers with a
    // text, and the forward with 0 queued copies.
    EXPECT_FALSE(runTask(c->editMessage(QStringLiteral("m1"), QStringLiteral("otro"))).has_value());
    EXPECT_FALSE(runTask(c->deleteMessage(QStringLiteral("m1"), true)).has_value());
    EXPECT_EQ(conId("a", "m1").at(0)["text"], "t m1");
    EXPECT_EQ(runTask(c->denunciarMensaje(QStringLiteral("m1"), QStringLiteral("spam"), QString())),
              QStringLiteral("Sin conexión con el servidor"));
    EXPECT_EQ(c->forwardMessageTo(QStringLiteral("a"), mio("m1", kT0)), 0);
}

// The function takes any exception. No status means that no answer came, a 403 uses the server's
// trimmed text or a fixed one when that is blank, and the 500's "roto" is not shown to the user.
TEST(MotivoDeBorradoFallido, OneTextPerKindOfFailure) {
    const struct {
        std::exception_ptr error;
        const char* esperado;
    } casos[] = {
        {std::make_exception_ptr(std::runtime_error("x")), "No se pudo eliminar el mensaje"},
        {std::make_exception_ptr(ApiException(std::nullopt, QStringLiteral("red"))),
         "Sin conexión: el mensaje no se eliminó"},
        {std::make_exception_ptr(ApiException(404, QStringLiteral("x"))), "Ese mensaje ya no existe"},
        {std::make_exception_ptr(ApiException(403, QStringLiteral(" No es tuyo "))), "No es tuyo"},
        {std::make_exception_ptr(ApiException(403, QStringLiteral("  "))),
         "No tenés permiso para eliminar ese mensaje"},
        {std::make_exception_ptr(ApiException(500, QStringLiteral("roto"))), "No se pudo eliminar el mensaje"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(WorkspaceController::motivoDeBorradoFallido(caso.error), QString::fromUtf8(caso.esperado));
}

// ---- Deleting the selection ----

TEST_F(Borrado, TenDeletionsNeverHaveMoreThanFourRequestsInFlight) {
    JsonList diez;
    for (int i = 0; i < 10; ++i) diez.push_back(mio("d" + std::to_string(i), kT0 - 900 + i));
    servidor->mensajes["a"] = diez;
    runTask(c->loadMessages(QStringLiteral("a")));
    // Selected from last to first, so that requests in the chat's order cannot come from the order
    // of selection.
    for (int i = 9; i >= 0; --i) c->seleccion.alternar(QStringLiteral("d%1").arg(i));

    Compuerta compuerta;
    servidor->compuertaDeCambios = &compuerta;
    auto tarea = c->eliminarVarios(true);
    // With the gate closed, the call itself has sent four requests and waits. All ten tombstones
    // are already in place below, also those of the six messages not yet requested.
    EXPECT_EQ(servidor->borradosEnVuelo, 4);  // four at once, not one after another
    EXPECT_EQ(c->seleccion.cantidad(), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(conId("a", "d" + std::to_string(i)).at(0)["deleted"], true);
    compuerta.abrir();
    const ResultadoDeBorrado r = runTask(std::move(tarea));

    // The highest count over the whole run: a finished request lets one more start, never a fifth
    // beside the other four.
    EXPECT_EQ(servidor->maxBorradosEnVuelo, 4);
    EXPECT_EQ(r.seleccionados, 10);
    EXPECT_EQ(r.fallidos, 0);
    EXPECT_FALSE(r.aviso().has_value());
    // Each id once, in the chat's order.
    ASSERT_EQ(servidor->cambiosDeMensajes.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(servidor->cambiosDeMensajes[i]["messageId"], "d" + std::to_string(i));
    EXPECT_EQ(almacen->borrados.size(), 10u);
}

TEST_F(Borrado, BulkDeleteReportsTheFailuresAndSelectsThemAgain) {
    c->sendMessage(QStringLiteral("sin enviar"));
    // The unsent message needs no request but counts in the total, which is why the summary says 2
    // of the 3.
    const std::string pendiente = chat("a")["messages"].back()["id"];
    c->seleccion.alternar(QString::fromStdString(pendiente));
    seleccionar({"m1", "m2"});
    servidor->fallarBorradoDe[QStringLiteral("m1")] = {403, QString()};
    servidor->fallarBorradoDe[QStringLiteral("m2")] = {403, QString()};

    const ResultadoDeBorrado r = runTask(c->eliminarVarios(true));
    EXPECT_EQ(
        r.aviso(),
        QStringLiteral("No se pudieron eliminar 2 de los 3 mensajes. No tenés permiso para eliminar ese mensaje"));
    EXPECT_TRUE(conId("a", pendiente).empty());
    // Reloaded from the server, and selected again so the user can retry.
    EXPECT_FALSE(conId("a", "m1").at(0).contains("deleted"));
    EXPECT_TRUE(c->isMessageSelected(QStringLiteral("m1")));
    EXPECT_TRUE(c->isMessageSelected(QStringLiteral("m2")));
    // Only the two failures return to the selection; the unsent message is gone.
    EXPECT_EQ(c->seleccion.cantidad(), 2);
}

TEST_F(Borrado, BulkDeleteForEveryoneTakesOldOrForeignOnesForMeAndCountsAGoneOneAsDone) {
    // Exactly 48 hours old, so just outside the window for deleting for everyone.
    dentro(c)._fusionarMensajes(QStringLiteral("a"), {mio("viejo", clock.now() - 48 * kHora)}, false);
    seleccionar({"m3", "viejo", "m2", "m1"});
    servidor->fallarBorradoDe[QStringLiteral("m1")] = {404, QStringLiteral("no está")};

    const ResultadoDeBorrado r = runTask(c->eliminarVarios(true));
    EXPECT_EQ(r.seleccionados, 4);
    EXPECT_EQ(r.fallidos, 0);
    // The scope is chosen per message, not for the whole selection: m1 and m2 go for everyone,
    // while the foreign m3 and the old one go only for this user.
    std::map<std::string, bool> alcance;
    for (const auto& p : servidor->cambiosDeMensajes) alcance[p["messageId"]] = p["paraTodos"];
    EXPECT_EQ(alcance, (std::map<std::string, bool>{{"m1", true}, {"m2", true}, {"m3", false}, {"viejo", false}}));
    EXPECT_TRUE(conId("a", "m3").empty());
    EXPECT_TRUE(conId("a", "viejo").empty());
    EXPECT_TRUE(conId("a", "m1").empty());  // the server no longer had it
    // Only m2 leaves a tombstone, as the one message that the server deleted for everyone.
    EXPECT_EQ(conId("a", "m2").at(0)["deleted"], true);
}

TEST_F(Borrado, SelectionOfUnsentMessagesOnlyIsRemovedHereWithoutFailure) {
    c->sendMessage(QStringLiteral("uno"));
    c->sendMessage(QStringLiteral("dos"));
    for (const auto& m : chat("a")["messages"])
        if (m.value("status", "") == "pending") c->seleccion.alternar(QString::fromStdString(m["id"]));
    const ResultadoDeBorrado r = runTask(c->eliminarVarios(false));
    EXPECT_EQ(r.seleccionados, 2);
    EXPECT_EQ(r.fallidos, 0);
    EXPECT_TRUE(servidor->cambiosDeMensajes.empty());
    for (const auto& m : chat("a")["messages"]) EXPECT_NE(m.value("status", ""), "pending");
}

TEST(ResultadoDeBorradoAviso, WordsTheSummary) {
    const QString sinPermiso = QStringLiteral("No tenés permiso para eliminar ese mensaje");
    // The values of r are the number selected, the number failed and an optional reason.
    struct Caso {
        ResultadoDeBorrado r;
        std::optional<QString> esperado;
    };
    // No failure gives no text. With one message selected the reason stands alone, or a general
    // sentence if there is none. With several, the count comes first, in the singular for 1 of 5
    // and the plural for 3 of 5, and the reason follows it.
    const std::vector<Caso> casos = {
        {{3, 0, std::nullopt}, std::nullopt},
        {{1, 1, std::nullopt}, QStringLiteral("No se pudo eliminar el mensaje")},
        {{1, 1, sinPermiso}, sinPermiso},
        {{5, 1, std::nullopt}, QStringLiteral("No se pudo eliminar 1 de los 5 mensajes")},
        {{5, 3, sinPermiso}, QStringLiteral("No se pudieron eliminar 3 de los 5 mensajes. ") + sinPermiso},
    };
    for (const auto& caso : casos) EXPECT_EQ(caso.r.aviso(), caso.esperado);
}

// ---- Reporting ----

TEST_F(Borrado, ReportGoesToTheServerAndAFailureGivesItsText) {
    EXPECT_FALSE(runTask(c->denunciarMensaje(QStringLiteral("m3"), QStringLiteral("spam"), QStringLiteral(" mucho ")))
                     .has_value());
    // The details arrive as typed, with their outer spaces.
    EXPECT_EQ(servidor->cambiosDeMensajes.at(0),
              (Json{{"op", "reportMessage"}, {"messageId", "m3"}, {"reason", "spam"}, {"details", " mucho "}}));
    servidor->fallar["reportMessage"] = 500;
    EXPECT_EQ(runTask(c->denunciarMensaje(QStringLiteral("m3"), QStringLiteral("spam"), QString())),
              QStringLiteral("fallo 500"));
    // Reporting does not take the message out of the list.
    EXPECT_EQ(conId("a", "m3").size(), 1u);
}

}  // namespace
}  // namespace tolvan::test
