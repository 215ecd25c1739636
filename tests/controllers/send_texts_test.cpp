// Typed texts through the controller: the optimistic bubble, the stored copy and the frame;
// confirmation, time-out, rejection and a blocked peer; retries that ask the server first;
// removal of unsent messages; and unsent messages read back after a restart.

#include "con_servidor.h"
#include "controller_fixture.h"

#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/corte_de_subida.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "net/support/memory_token_storage.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"
#include "features/workspace/domain/models/message.h"
#include "support/por_dentro.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace tolvan::test {
namespace {

// Times in these tests are written as offsets from this instant. The first text sent without
// moving the clock gets this number as its id, so ids can be predicted: kT0, then kT0 + 1, and so
// on.
constexpr int64_t kT0 = 1'700'000'000'000;  // ManualClock's start

// The peer id is built from the chat id: chat "a" gets peer "u-a", which the blocking test relies
// on. ultimo sets the chat's last activity, so it decides where the chat starts in the list.
Json chatDirecto(const std::string& id, int64_t ultimo, Json mensajes = Json::array()) {
    return Json{{"id", id},
                {"name", "Chat " + id},
                {"isGroup", false},
                {"peerUserId", "u-" + id},
                {"lastMessageAtMs", ultimo},
                {"messages", std::move(mensajes)}};
}

// Finishes without waiting for anything, so the cause of a failure is known in the same turn as
// the time-out. An empty optional stands for a probe that could not decide.
QCoro::Task<std::optional<bool>> sondaFija(std::optional<bool> hay) { co_return hay; }

class EnvioDeTextos : public ControladorTest {
protected:
    // Server mode with chats "a" (first, active) and "b"; failures explained are recorded.
    void SetUp() override { iniciar(); }

    // Kept apart from SetUp so that the restart tests can call it again after destroying the
    // controller. The probe and the signal connection belong to one controller object, so each new
    // one needs them attached afresh.
    void iniciar() {
        crear();
        // The lambda reads the member when the probe runs, not when it is installed, so a test may
        // change hayInternet after set-up and still affect the next failure.
        c->sondaDeInternet = [this] { return sondaFija(hayInternet); };
        QObject::connect(c.get(), &WorkspaceController::alExplicarFallo,
                         [this](const QString& chatId, const QString& id, const QString& frase) {
                             explicados.push_back({chatId, id, frase});
                         });
        // "a" is one second more recent than "b". Its single message m1, at kT0 - 5000, is the
        // confirmed one that later checks use as the starting point for questions to the server.
        conChats({chatDirecto("a", kT0 - 1000, Json::array({msg("m1", kT0 - 5000)})), chatDirecto("b", kT0 - 2000)});
        // sendMessage takes no chat id: it writes to the open chat. Without this call the sends
        // below would have no fixed destination.
        c->openChat(QStringLiteral("a"));
    }

    // Collects the frames over all channels, in channel order and then in sending order, because a
    // reconnection adds a channel. Looking only at the current one would miss frames written
    // before a drop.
    std::vector<Json> envios() const {
        std::vector<Json> r;
        for (const auto& k : canales)
            for (auto& s : k->enviadosDeTipo("message.send")) r.push_back(std::move(s));
        return r;
    }
    // Gives null when the chat no longer holds that id; tests take this as proof that a bubble was
    // removed or replaced. Otherwise the caller sees the controller's own message, not the stored
    // copy.
    const Json* mensaje(const char* chatId, const QString& id) {
        return dentro(c)._mensajeDelChat(QString::fromUtf8(chatId), id);
    }
    // Changes a held message behind the controller's back, through its chat's timeline.
    void cambiar(const char* chatId, const QString& id, const std::function<void(Json&)>& cambio) {
        CronologiaDelChat* mensajes = dentro(c)._mensajesParaCambiar(QString::fromUtf8(chatId));
        const auto posicion = mensajes->posicionDeClave(id.toStdString());
        // A fatal assertion leaves only this helper, not the calling test. It still prevents an
        // empty position from being dereferenced below.
        ASSERT_TRUE(posicion) << id.toStdString();
        mensajes->cambiarEn(*posicion, cambio);
    }
    // The last stored copy of a message (the write-through of the turn started first).
    std::optional<Json> guardado(const char* chatId, const QString& id) {
        // Asking for the store first makes pending changes reach it. Without this call the lookup
        // could see the state from before the latest change.
        c->localStore();
        for (const auto& m : almacen->mensajes[QString::fromUtf8(chatId)])
            if (m.value("id", "") == id.toStdString()) return m;
        return std::nullopt;
    }
    QString enviarUno(const QString& texto = QStringLiteral("hola")) { return enviarUnoEn("a", texto); }
    // chatId only says where to read the new id; the text goes to the open chat, so the caller
    // must have opened chatId already. Taking the last message works because a pending one sits at
    // the bottom.
    QString enviarUnoEn(const char* chatId, const QString& texto = QStringLiteral("hola")) {
        c->sendMessage(texto);
        return QString::fromStdString(chat(chatId)["messages"].back()["id"].get<std::string>());
    }

    // One call of the failure signal. The field order matters, since the handler fills it with a
    // brace list.
    struct Explicado {
        QString chatId, id, frase;
    };
    // Its size is the number of times the user was told about a failure, so tests compare it to
    // prove that a failure was explained once or not at all.
    std::vector<Explicado> explicados;
    // Three answers are possible: true, false, and empty for an undecided probe.
    std::optional<bool> hayInternet = true;
};

TEST_F(EnvioDeTextos, TypedTextShowsPendingIsStoredAndLeavesAsOneFrame) {
    int bajadas = 0;
    QObject::connect(c.get(), &WorkspaceController::alBajarAlFinal, [&] { ++bajadas; });
    // The reactions are passed on purpose: the quote checked below holds id, sender, text and a
    // type, so the rest of the quoted message must not leak into the reply.
    c->startReply(Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "t m1"}, {"reactions", Json::array()}});
    // Starting the reply may have notified already. Resetting the counter here makes the final
    // check speak for the send alone.
    llamadas = 0;
    c->sendMessage(QStringLiteral("  hola @Beto "), {QStringLiteral("u-b")});

    const Json m = chat("a")["messages"].back();
    const QString id = QString::fromStdString(m["id"]);
    EXPECT_EQ(id, QString::number(kT0));
    EXPECT_EQ(m["status"], "pending");
    EXPECT_EQ(m["isMe"], true);
    // Outer blanks survive in the bubble, the preview and the frame. Trimming only serves to
    // decide whether there is anything to send.
    EXPECT_EQ(m["text"], "  hola @Beto ");
    EXPECT_EQ(m["mentions"], Json::array({"u-b"}));
    EXPECT_EQ(m["replyTo"], (Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "t m1"}, {"type", "user"}}));
    EXPECT_FALSE(m.contains("createdAtMs"));  // a pending message sits at the bottom
    EXPECT_EQ(c->respondiendoA(), nullptr);

    // The stored copy differs from the one in memory on one point: it has a creation time, taken
    // from the send, while the bubble in memory has none.
    const auto copia = guardado("a", id);
    ASSERT_TRUE(copia);
    EXPECT_EQ((*copia)["createdAtMs"], kT0);
    EXPECT_EQ((*copia)["status"], "pending");

    const auto sobres = envios();
    ASSERT_EQ(sobres.size(), 1u);
    const Json& sobre = sobres[0];
    EXPECT_EQ(sobre["chatId"], "a");
    EXPECT_EQ(sobre["clientTempId"], id.toStdString());
    // The frame names the quoted message by id alone, whereas the bubble holds the whole quote.
    // The temporary id travels beside the payload, not in it.
    EXPECT_EQ(
        sobre["payload"],
        (Json{{"text", "  hola @Beto "}, {"type", "user"}, {"replyToId", "m1"}, {"mentions", Json::array({"u-b"})}}));
    EXPECT_TRUE(dentro(c)._tienePlazoDeEnvio(id));
    EXPECT_EQ(chat("a")["lastMessage"], "  hola @Beto ");
    EXPECT_EQ(c->chats().front()["id"], "a");
    EXPECT_EQ(bajadas, 1);
    EXPECT_GE(llamadas, 1);
}

// Taking the reply target empties it, and giving it back restores it. The return must not
// overwrite a choice the user made in between, so it takes effect only while the target is still
// empty.
TEST_F(EnvioDeTextos, TakenReplyTargetComesBackOnlyWhenNoOtherWasSetMeanwhile) {
    c->startReply(Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "t m1"}});
    auto tomada = dentro(c)._tomarRespuesta();
    ASSERT_TRUE(tomada);
    EXPECT_EQ(c->respondiendoA(), nullptr);
    llamadas = 0;
    dentro(c)._devolverRespuesta(tomada);
    ASSERT_NE(c->respondiendoA(), nullptr);
    EXPECT_EQ(c->respondiendoA()->id, QStringLiteral("m1"));
    // Giving the target back notifies once, since the reply bar has to appear again.
    EXPECT_EQ(llamadas, 1);

    tomada = dentro(c)._tomarRespuesta();
    c->startReply(Json{{"id", "m2"}, {"text", "otro"}});
    // m1 is offered back while m2 is set, so it is dropped and m2 stays.
    dentro(c)._devolverRespuesta(tomada);
    EXPECT_EQ(c->respondiendoA()->id, QStringLiteral("m2"));
    c->cancelReply();
    EXPECT_EQ(c->respondiendoA(), nullptr);
    EXPECT_FALSE(dentro(c)._tomarRespuesta());
    // A target whose id is not text gives nothing to answer.
    c->startReply(Json{{"id", 7}, {"text", "x"}});
    // The id 7 is a number, so taking the target yields an empty optional instead of throwing on
    // the conversion to text.
    EXPECT_FALSE(dentro(c)._tomarRespuesta());
}

TEST_F(EnvioDeTextos, BlankTextSendsNothing) {
    // The chat already holds m1, so the check compares with the count before the send instead of
    // expecting an empty list.
    const size_t antes = chat("a")["messages"].size();
    c->sendMessage(QStringLiteral(" \n\t "));
    EXPECT_EQ(chat("a")["messages"].size(), antes);
    EXPECT_TRUE(envios().empty());
}

// Ids come from the clock, yet the manual clock stands still here. Each send therefore has to step
// past the last id given out, across chats too: "uno" gets kT0, "dos" in the other chat kT0 + 1,
// and "tres" kT0 + 2.
TEST_F(EnvioDeTextos, SendsInOneMillisecondGetDistinctIncreasingIdsAndKeepTheirOrder) {
    c->sendMessage(QStringLiteral("uno"));
    c->openChat(QStringLiteral("b"));
    c->sendMessage(QStringLiteral("dos"));
    c->openChat(QStringLiteral("a"));
    c->sendMessage(QStringLiteral("tres"));
    const auto sobres = envios();
    ASSERT_EQ(sobres.size(), 3u);
    std::vector<int64_t> ids;
    for (const auto& s : sobres) ids.push_back(std::stoll(s["clientTempId"].get<std::string>()));
    EXPECT_EQ(ids, (std::vector<int64_t>{kT0, kT0 + 1, kT0 + 2}));
    EXPECT_EQ(sobres[0]["payload"]["text"], "uno");
    EXPECT_EQ(sobres[2]["payload"]["text"], "tres");
    // The chat written last is on top even though the clock did not move.
    EXPECT_EQ(c->chats().front()["id"], "a");
    // The activity times must differ as well. If both chats were stamped kT0, their order would be
    // a tie and "a" could stay below "b" after its last send.
    EXPECT_GT(chat("a")["lastMessageAtMs"].get<int64_t>(), chat("b")["lastMessageAtMs"].get<int64_t>());
    // The stored creation time follows the stepped id, not the raw clock, so the order of sending
    // can be recovered from the store.
    EXPECT_EQ(guardado("a", QString::number(kT0 + 2)).value()["createdAtMs"], kT0 + 2);
}

TEST_F(EnvioDeTextos, ServerCopyReplacesThePendingBubbleAtItsPlaceAndStopsTheTimer) {
    const QString id = enviarUno();
    clock.advance(1000);
    // The server's clock puts it before m2, which arrived meanwhile.
    frame(nuevo("a", msg("m2", kT0 + 500)));
    frame(nuevo("a", msg("s1", kT0 + 100, Json{{"isMe", true}, {"text", "hola"}}), id.toStdString()));

    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s1", "m2"}));
    EXPECT_FALSE(dentro(c)._tienePlazoDeEnvio(id));
    EXPECT_TRUE(c->confirmado(id));
    c->localStore();
    // The row under the temporary id must be deleted, not just joined by the new one. Otherwise a
    // restart would bring the text back a second time as unsent.
    EXPECT_NE(std::find(almacen->borrados.begin(), almacen->borrados.end(), std::make_pair(QString("a"), id)),
              almacen->borrados.end());
    EXPECT_FALSE(guardado("a", id));
    // Goes well past the 12 s limit. A timer left running would now mark or explain a message that
    // was already delivered.
    clock.advance(60'000);
    EXPECT_TRUE(explicados.empty());
    // A missing status counts as sent, so the default lets both forms of a confirmed message pass.
    EXPECT_EQ(mensaje("a", "s1")->value("status", "sent"), "sent");
}

// The time-out is only a local guess, so a failed bubble keeps its temporary id and can still be
// matched when the server's copy comes late. Its stored failed copy goes away too.
TEST_F(EnvioDeTextos, ConfirmationAfterTheTimeOutStillReplacesTheFailedBubble) {
    const QString id = enviarUno();
    clock.advance(12'000);
    ASSERT_EQ(mensaje("a", id)->at("status"), "failed");
    frame(nuevo("a", msg("s1", kT0 + 50, Json{{"isMe", true}, {"text", "hola"}}), id.toStdString()));
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s1"}));
    EXPECT_FALSE(guardado("a", id));
}

TEST_F(EnvioDeTextos, CopyFoundByACatchUpConfirmsThePendingTextAndStopsItsTimer) {
    const QString id = enviarUno();
    // This copy has no temporary id, unlike the one in a live frame. The match has to rest on what
    // it does have: it is one's own message and has the same text.
    servidor->mensajes["a"] = {msg("m1", kT0 - 5000), msg("s1", kT0 + 50, Json{{"isMe", true}, {"text", "hola"}})};
    runTask(dentro(c)._traerNuevos(QStringLiteral("a"), kT0 - 5000));
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s1"}));
    EXPECT_FALSE(dentro(c)._tienePlazoDeEnvio(id));
    clock.advance(60'000);
    EXPECT_TRUE(explicados.empty());
    EXPECT_FALSE(guardado("a", id));
}

// No confirmation within 12 s: failed with the cause that the socket's state and the
// internet probe give; stored and explained once.
struct CasoDePlazo {
    const char* nombre;
    bool socketAbierto;
    std::optional<bool> hayInternet;
    const char* causa;
};

// Reuses the whole text fixture and adds one row of the table per run.
class PlazoDeConfirmacion : public EnvioDeTextos, public ::testing::WithParamInterface<CasoDePlazo> {};

TEST_P(PlazoDeConfirmacion, TwelveSecondsWithoutConfirmationFailAndAreExplainedOnce) {
    const auto& caso = GetParam();
    hayInternet = caso.hayInternet;
    // Disconnecting comes before the send, so the text finds no open socket and no frame is
    // written. The time-out must run all the same.
    if (!caso.socketAbierto) c->desconectar();
    const QString id = enviarUno();
    EXPECT_EQ(envios().size(), caso.socketAbierto ? 1u : 0u);

    // Checks the limit from both sides: at 11,999 ms the text is still pending, and one more
    // millisecond, 12,000 in all, makes it fail.
    clock.advance(11'999);
    EXPECT_EQ(mensaje("a", id)->at("status"), "pending");
    EXPECT_TRUE(explicados.empty());
    clock.advance(1);

    const Json& m = *mensaje("a", id);
    EXPECT_EQ(m["status"], "failed");
    EXPECT_EQ(m["falloCausa"], caso.causa);
    // A text that merely went unconfirmed records a cause but no code. Codes appear for other
    // failures, such as a rejection.
    EXPECT_FALSE(m.contains("falloCodigo"));
    const auto copia = guardado("a", id);
    ASSERT_TRUE(copia);
    EXPECT_EQ((*copia)["status"], "failed");
    EXPECT_EQ((*copia)["falloCausa"], caso.causa);
    // Still the time of the send, not of the failure 12 s later, so the stored message keeps its
    // place in the history.
    EXPECT_EQ((*copia)["createdAtMs"], kT0);
    ASSERT_EQ(explicados.size(), 1u);
    EXPECT_EQ(explicados[0].id, id);
    EXPECT_EQ(explicados[0].frase, fraseDeFalloDe(m));
    // The same sentence must be available later on request, for a user who taps the failed bubble
    // after the first notice is gone.
    EXPECT_EQ(c->fraseDeFalloDeMensaje(id), explicados[0].frase);
    clock.advance(60'000);
    EXPECT_EQ(explicados.size(), 1u);
}

// Only a closed socket together with a probe answering false gives "sinInternet". An undecided
// probe counts as server trouble, so the user is not told that the network is down without
// evidence.
INSTANTIATE_TEST_SUITE_P(Casos, PlazoDeConfirmacion,
                         ::testing::Values(CasoDePlazo{"conectado", true, true, "sinServidor"},
                                           CasoDePlazo{"sinSocketConInternet", false, true, "sinServidor"},
                                           CasoDePlazo{"sinSocketSinInternet", false, false, "sinInternet"},
                                           CasoDePlazo{"sinSocketSondaIndecisa", false, std::nullopt, "sinServidor"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The failure is recorded whichever chat is open, but the notice is shown only for the open one.
// Here the user has moved to "b" before the 12 s are over.
TEST_F(EnvioDeTextos, FailureOfAChatNotOpenIsMarkedButNotExplained) {
    const QString id = enviarUno();
    c->openChat(QStringLiteral("b"));
    clock.advance(12'000);
    EXPECT_EQ(mensaje("a", id)->at("status"), "failed");
    EXPECT_TRUE(explicados.empty());
}

TEST_F(EnvioDeTextos, RejectionFailsWithTheServersReasonAtOnceAndOnce) {
    const QString id = enviarUno();
    llamadas = 0;
    const Json rechazo = {{"type", "message.rejected"},
                          {"chatId", "a"},
                          {"clientTempId", id.toStdString()},
                          {"payload", {{"error", "  Ya no sos miembro de este grupo "}}}};
    // The reason arrives with blanks around it and is stored trimmed, both as text and as motive.
    // The clock has not moved, so the failure comes from the frame and not from the time-out.
    frame(rechazo);
    const Json& m = *mensaje("a", id);
    EXPECT_EQ(m["status"], "failed");
    EXPECT_EQ(m["falloCodigo"], "rechazado");
    EXPECT_EQ(m["falloTexto"], "Ya no sos miembro de este grupo");
    EXPECT_EQ(m["falloMotivo"], "Ya no sos miembro de este grupo");
    EXPECT_FALSE(dentro(c)._tienePlazoDeEnvio(id));
    // Marking the failure, storing it and stopping the timer make up one change, so listeners are
    // told once.
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(guardado("a", id).value()["falloCodigo"], "rechazado");
    ASSERT_EQ(explicados.size(), 1u);
    EXPECT_EQ(explicados[0].frase, fraseDeFalloDe(m));

    // The message is already failed, so the repeated event must not explain it again; nor may the
    // time-out, which was stopped by the first one.
    frame(rechazo);  // the same event again
    clock.advance(60'000);
    EXPECT_EQ(explicados.size(), 1u);
}

// A rejection is tied to its message by the temporary id. The first frame has none and the second
// names an unknown one, so neither may touch the pending text, though both carry its chat id.
TEST_F(EnvioDeTextos, RejectionWithoutTempIdOrOfAnotherMessageChangesNothing) {
    const QString id = enviarUno();
    frame(Json{{"type", "message.rejected"}, {"chatId", "a"}, {"payload", {{"error", "x"}}}});
    frame(Json{{"type", "message.rejected"}, {"chatId", "a"}, {"clientTempId", "otro"}, {"payload", {{"error", "x"}}}});
    EXPECT_EQ(mensaje("a", id)->at("status"), "pending");
    EXPECT_TRUE(dentro(c)._tienePlazoDeEnvio(id));
    EXPECT_TRUE(explicados.empty());
}

TEST_F(EnvioDeTextos, SendToABlockedPeerFailsAtOnceWithoutAFrame) {
    // "u-a" is the peer id that chatDirecto gives chat "a". The list has to be loaded before the
    // send, as the controller consults what it knows at that moment.
    servidor->bloqueados = {Json{{"id", "u-a"}}};
    runTask(c->cargarBloqueados());
    const QString id = enviarUno();
    EXPECT_EQ(mensaje("a", id)->at("status"), "pending");
    // The bubble first appears as pending, and the failure falls on a timer with no delay.
    // Advancing by zero runs it, so the user sees the message before it turns red-flagged as
    // failed.
    clock.advance(0);
    const Json& m = *mensaje("a", id);
    EXPECT_EQ(m["status"], "failed");
    EXPECT_EQ(m["falloCausa"], "bloqueo");
    EXPECT_TRUE(envios().empty());
    EXPECT_FALSE(dentro(c)._tienePlazoDeEnvio(id));
    ASSERT_EQ(explicados.size(), 1u);
    EXPECT_EQ(explicados[0].frase, fraseDeFallo(CausaDeFallo::bloqueo));
    // Other chats are not held back.
    c->openChat(QStringLiteral("b"));
    // Chat "b" has another peer, so its text leaves normally; the single frame counted is this
    // one.
    c->sendMessage(QStringLiteral("sigue"));
    EXPECT_EQ(envios().size(), 1u);
}

// ---- Retries ----

class ReintentoDeTexto : public EnvioDeTextos {
protected:
    // A text that failed on its time-out.
    QString fallido(const QString& texto = QStringLiteral("hola")) {
        const QString id = enviarUno(texto);
        clock.advance(12'000);
        EXPECT_EQ(mensaje("a", id)->at("status"), "failed");
        // Drops the notice of the first failure, so later counts concern the retry alone. The
        // clock now stands 12 s after the send, and one frame has been written.
        explicados.clear();
        return id;
    }
};

// A retry asks the server before sending. Here the first frame had arrived and only its
// confirmation was lost, so sending again would duplicate the text; the found copy replaces the
// bubble instead.
TEST_F(ReintentoDeTexto, MessageTheServerDidReceiveIsMatchedNotSentAgain) {
    const QString id = fallido();
    servidor->mensajes["a"] = {msg("m1", kT0 - 5000), msg("s1", kT0 + 20, Json{{"isMe", true}, {"text", "hola"}})};
    const size_t fetches = servidor->cuantas("fetchMessages");
    c->reintentarOExplicar(id);
    // The question to the server is asynchronous. The temporary id disappearing from the chat is
    // the sign that the match was made.
    ASSERT_TRUE(waitUntil([&] { return mensaje("a", id) == nullptr; }, 2000));

    EXPECT_EQ(servidor->cuantas("fetchMessages"), static_cast<int>(fetches) + 1);
    // The lower bound is kT0 - 5001, one millisecond before m1. Even if the bound itself is
    // excluded, messages stamped in the same millisecond as m1 are still returned.
    EXPECT_EQ(servidor->de("fetchMessages").back().after, kT0 - 5000 - 1);  // from the last confirmed message
    EXPECT_EQ(envios().size(), 1u);                                         // only the first attempt
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s1"}));
    EXPECT_TRUE(c->confirmado(id));
    EXPECT_FALSE(guardado("a", id));
    clock.advance(60'000);
    EXPECT_TRUE(explicados.empty());
}

TEST_F(ReintentoDeTexto, MessageTheServerLacksIsSentAgainWithTheSameIdOnce) {
    const QString id = fallido();
    Compuerta compuerta;
    // The gate holds the server's answer, which keeps the retry in its checking stage while the
    // test presses again.
    servidor->compuertaDeMensajes = &compuerta;
    c->reintentarOExplicar(id);
    // The bubble returns to pending and loses its cause at once, before the server has answered,
    // so the press has a visible effect.
    EXPECT_EQ(mensaje("a", id)->at("status"), "pending");
    EXPECT_FALSE(mensaje("a", id)->contains("falloCausa"));
    c->reintentarOExplicar(id);  // a second press while the server is asked
    // Both ways in are tried, the tap and the direct retry. Neither may start a second check, or
    // two frames would leave when the gate opens.
    c->retrySend(id);
    compuerta.abrir();
    ASSERT_TRUE(waitUntil([&] { return envios().size() == 2; }, 2000));
    // Gives a wrongly queued duplicate the chance to leave before the count is checked again.
    QCoreApplication::processEvents();
    EXPECT_EQ(envios().size(), 2u);
    // Keeping the id lets a late confirmation of either attempt find the same bubble.
    EXPECT_EQ(envios()[1]["clientTempId"], id.toStdString());
    EXPECT_EQ(envios()[1]["payload"], envios()[0]["payload"]);
    EXPECT_EQ(mensaje("a", id)->at("status"), "pending");
    EXPECT_TRUE(dentro(c)._tienePlazoDeEnvio(id));
    EXPECT_EQ(guardado("a", id).value()["status"], "pending");
    // The re-sent envelope is watched again.
    clock.advance(12'000);
    EXPECT_EQ(mensaje("a", id)->at("status"), "failed");
    EXPECT_EQ(explicados.size(), 1u);
}

// The check was started for the open chat. When it ends with "b" open, the text is not sent; it
// goes back to failed without a notice, and the sentence can still be asked for once the user
// returns.
TEST_F(ReintentoDeTexto, CheckEndingAfterAnotherChatWasOpenedLeavesItFailedQuietly) {
    const QString id = fallido();
    Compuerta compuerta;
    servidor->compuertaDeMensajes = &compuerta;
    c->reintentarOExplicar(id);
    c->openChat(QStringLiteral("b"));
    compuerta.abrir();
    ASSERT_TRUE(waitUntil([&] { return mensaje("a", id)->at("status") == "failed"; }, 2000));
    EXPECT_EQ(envios().size(), 1u);
    EXPECT_TRUE(explicados.empty());
    c->openChat(QStringLiteral("a"));
    EXPECT_EQ(c->fraseDeFalloDeMensaje(id), fraseDeFalloDe(*mensaje("a", id)));
}

TEST_F(ReintentoDeTexto, NotRetryableFailureIsOnlyExplained) {
    const QString id = fallido();
    // Replaces the time-out's failure with one that has no source left to send. The retry must
    // then stop at the explanation: no question to the server, no frame.
    cambiar("a", id, [](Json& m) { FalloDeEnvio::sinFuente().anotarEn(m); });
    const int fetches = servidor->cuantas("fetchMessages");
    c->reintentarOExplicar(id);
    EXPECT_EQ(envios().size(), 1u);
    EXPECT_EQ(servidor->cuantas("fetchMessages"), fetches);
    ASSERT_EQ(explicados.size(), 1u);
    EXPECT_EQ(explicados[0].frase, fraseDeFalloDe(*mensaje("a", id)));
}

TEST_F(ReintentoDeTexto, FailedStickerIsRetriedWithItsStoredImage) {
    Json sticker = {
        {"id", "st-1"}, {"sender", "Tú"},     {"type", "sticker"},           {"mediaUrl", "/uploads/s.webp"},
        {"isMe", true}, {"status", "failed"}, {"falloCausa", "sinServidor"}, {"time", "Ahora"}};
    // The sticker goes straight into the timeline, so no first attempt exists and the only frame
    // counted is the retry's. Its id is not a number, which shows that the temporary id is treated
    // as plain text.
    dentro(c)._mensajesParaCambiar(QStringLiteral("a"))->agregar(sticker);
    c->reintentarOExplicar(QStringLiteral("st-1"));
    ASSERT_TRUE(waitUntil([&] { return envios().size() == 1; }, 2000));
    EXPECT_EQ(envios()[0]["clientTempId"], "st-1");
    // The payload is rebuilt from the message itself: type and media address, without the local
    // fields such as status, cause or sender.
    EXPECT_EQ(envios()[0]["payload"], (Json{{"type", "sticker"}, {"mediaUrl", "/uploads/s.webp"}}));
    EXPECT_EQ(mensaje("a", "st-1")->at("status"), "pending");
}

// ---- Removal ----

TEST_F(EnvioDeTextos, RemovedTextWaitingBehindAnUploadIsNeverSent) {
    // The closed gate keeps the photo's upload unfinished. Messages of one chat leave in order, so
    // texts written after the photo must wait for it.
    Compuerta subida;
    servidor->compuertaDeSubidas = &subida;
    const QString foto = dentro(c)._nuevoIdDeAdjunto();
    dentro(c)
        ._mensajesParaCambiar(QStringLiteral("a"))
        ->agregar(
            Json{{"id", foto.toStdString()}, {"type", "image"}, {"isMe", true}, {"status", "pending"}, {"text", ""}});
    auto envio = std::make_shared<EnvioDeAdjunto>();
    envio->id = foto;
    envio->chatId = QStringLiteral("a");
    // The lambda holds its own copy of the server handle instead of reaching through the fixture.
    auto servidorFalso = servidor;
    envio->subir = [servidorFalso](EnvioDeAdjunto::AlAvanzar avance, std::shared_ptr<CorteDeSubida> corte) {
        return servidorFalso->subirBytes(QByteArray("x"), QStringLiteral("foto.jpg"), std::move(avance),
                                         std::move(corte));
    };
    // The envelope needs the address that the upload returns, so it is built by a callback
    // afterwards and not prepared in advance.
    envio->armarSobre = [foto](const QString& url) {
        return sobreDeMensaje(QStringLiteral("a"), foto, Json{{"type", "image"}, {"mediaUrl", url.toStdString()}});
    };
    // The task runs as far as the gate and stays unfinished. It is kept in a variable because it
    // has to be completed further down.
    auto enCurso = dentro(c)._enviarAdjunto(envio);

    const QString quitado = enviarUno(QStringLiteral("quitame"));
    const QString queda = enviarUno(QStringLiteral("quedo"));
    EXPECT_TRUE(envios().empty());  // both wait for the photo
    // Selected first, so that the removal also has to clear the selection; an id left there would
    // point to a message that no longer exists.
    c->seleccion.alternar(quitado);
    c->quitarMensajeNoEnviado(quitado);

    EXPECT_EQ(mensaje("a", quitado), nullptr);
    EXPECT_FALSE(c->seleccion.contiene(quitado));
    EXPECT_FALSE(guardado("a", quitado));
    EXPECT_EQ(chat("a")["lastMessage"], "quedo");
    subida.abrir();
    runTask(std::move(enCurso));
    // Photo first, then the text that was kept. The removed one is skipped when its turn comes,
    // though it was already waiting between the two.
    ASSERT_EQ(envios().size(), 2u);
    EXPECT_EQ(envios()[0]["clientTempId"], foto.toStdString());
    EXPECT_EQ(envios()[1]["clientTempId"], queda.toStdString());
    // Passes the time-out, to show that no timer brings the removed text back as a failed bubble.
    clock.advance(12'000);
    EXPECT_EQ(mensaje("a", quitado), nullptr);
}

TEST_F(EnvioDeTextos, RemovingTheLastUnsentMessageRewritesThePreviewAndDropsItsQueuedFrame) {
    canal->handlers.done();  // the connection drops: the frame waits in the socket's queue
    const QString id = enviarUno(QStringLiteral("me arrepiento"));
    c->quitarMensajeNoEnviado(id);
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1"}));
    // The preview is rebuilt from what remains, m1. Its time goes back too, from the send's kT0 to
    // kT0 - 5000; otherwise the chat would keep a place in the list owed to a deleted message.
    EXPECT_EQ(chat("a")["lastMessage"], "t m1");
    EXPECT_EQ(chat("a")["lastMessageAtMs"], kT0 - 5000);
    EXPECT_FALSE(dentro(c)._tienePlazoDeEnvio(id));
    c->localStore();
    // The corrected preview is stored as well, or a restart would show the removed text again.
    EXPECT_EQ(almacen->chats["a"]["lastMessage"], "t m1");
    // A confirmed message is not removable as unsent.
    c->quitarMensajeNoEnviado(QStringLiteral("m1"));
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1"}));

    clock.advance(5000);  // reconnected: the removed frame is not among the fresh ones sent
    // Proves that a new channel was opened and is connected. Without this, the empty list of
    // frames below would prove nothing.
    ASSERT_GE(canales.size(), 2u);
    ASSERT_TRUE(c->socket()->isConnected());
    EXPECT_TRUE(envios().empty());
}

// ---- Attachment retries ----

class ReintentoDeAdjunto : public EnvioDeTextos {
protected:
    // Places a message in the timeline without going through the send path, so a test can start
    // from any state.
    void agregar(Json m) { dentro(c)._mensajesParaCambiar(QStringLiteral("a"))->agregar(std::move(m)); }
    // id must be that of the bubble already in chat "a", since progress, failure and confirmation
    // are tied to it. The upload sends one byte to the fake server, and the envelope waits for the
    // address that comes back.
    std::shared_ptr<EnvioDeAdjunto> envioDeFoto(const QString& id) {
        auto envio = std::make_shared<EnvioDeAdjunto>();
        envio->id = id;
        envio->chatId = QStringLiteral("a");
        auto s = servidor;
        envio->subir = [s](EnvioDeAdjunto::AlAvanzar avance, std::shared_ptr<CorteDeSubida> corte) {
            return s->subirBytes(QByteArray("x"), QStringLiteral("foto.jpg"), std::move(avance), std::move(corte));
        };
        envio->armarSobre = [id](const QString& url) {
            return sobreDeMensaje(QStringLiteral("a"), id, Json{{"type", "image"}, {"mediaUrl", url.toStdString()}});
        };
        return envio;
    }
    // Holds the recording used after a restart; the directory and its contents are deleted with
    // the fixture.
    QTemporaryDir dir;
};

TEST_F(ReintentoDeAdjunto, UploadedPhotoWhoseConfirmationTimedOutIsSentAgainWithoutUploading) {
    const QString id = dentro(c)._nuevoIdDeAdjunto();
    agregar(Json{{"id", id.toStdString()}, {"type", "image"}, {"isMe", true}, {"status", "pending"}, {"text", ""}});
    runTask(dentro(c)._enviarAdjunto(envioDeFoto(id)));
    ASSERT_EQ(envios().size(), 1u);
    clock.advance(12'000);
    // The upload finished and the frame left, so only the confirmation is lacking. This code tells
    // the case apart from a failed upload, and the retry can skip the upload.
    ASSERT_EQ(mensaje("a", id)->at("falloCodigo"), "sin_confirmar");

    c->reintentarOExplicar(id);
    // The bar is full from the start, as there is nothing left to upload.
    EXPECT_EQ(mensaje("a", id)->at("uploadProgress"), 1.0);
    ASSERT_TRUE(waitUntil([&] { return envios().size() == 2; }, 2000));
    // The whole envelope is equal, so the second attempt reuses the address of the first upload
    // and the same temporary id.
    EXPECT_EQ(envios()[1], envios()[0]);
    EXPECT_EQ(servidor->subidos.size(), 1);
    EXPECT_EQ(mensaje("a", id)->at("status"), "pending");
    EXPECT_FALSE(mensaje("a", id)->contains("falloCodigo"));
    EXPECT_TRUE(dentro(c)._tienePlazoDeEnvio(id));
}

// After a restart the send is rebuilt from the stored map: the media URL when the upload
// had finished, else the file at its local path; without either only the explanation is left.
struct CasoDeAdjuntoGuardado {
    // conUrl and conArchivo say which source the stored message still has; subidas is the number
    // of uploads the retry should cause.
    const char* nombre;
    bool conUrl;
    bool conArchivo;
    int subidas;
    const char* codigo;  // after the retry; nullptr: sent
};

class AdjuntoTrasReiniciar : public ReintentoDeAdjunto, public ::testing::WithParamInterface<CasoDeAdjuntoGuardado> {};

TEST_P(AdjuntoTrasReiniciar, RetryRebuildsTheSendFromTheStoredMessage) {
    const auto& caso = GetParam();
    // The number in the id is one millisecond before kT0, so the message predates this controller.
    // No send object for it exists in memory, and everything has to come from this map.
    Json m = {{"id", "1699999999999-4"},
              {"type", "audio"},
              {"text", "Nota de voz"},
              {"duration", 7},
              {"isMe", true},
              {"status", "failed"},
              {"falloCodigo", "interrumpido"}};
    if (caso.conUrl) m["mediaUrl"] = "/uploads/nota.m4a";
    if (caso.conArchivo) {
        // A real file is needed because the retry reads the local path.
        const QString ruta = dir.filePath(QStringLiteral("grabacion.m4a"));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, 'a'));
        f.close();
        m["localPath"] = ruta.toStdString();
    }
    agregar(m);
    const QString id = QStringLiteral("1699999999999-4");
    c->reintentarOExplicar(id);
    QCoreApplication::processEvents();

    EXPECT_EQ(servidor->cuantas("subirArchivo"), caso.subidas);
    if (caso.codigo) {
        EXPECT_TRUE(envios().empty());
        EXPECT_EQ(mensaje("a", id)->at("status"), "failed");
        EXPECT_EQ(mensaje("a", id)->at("falloCodigo"), caso.codigo);
        // The press found no source and left a different code, but the state did not change from
        // sent to failed, so there is nothing new to announce.
        EXPECT_TRUE(explicados.empty());  // it already was failed: no second toast
        // Not retryable any more: the next press only explains.
        c->reintentarOExplicar(id);
        EXPECT_TRUE(envios().empty());
        ASSERT_EQ(explicados.size(), 1u);
        EXPECT_EQ(explicados[0].frase, fraseDeFalloDe(*mensaje("a", id)));
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return envios().size() == 1; }, 2000));
    const Json sobre = envios()[0];
    EXPECT_EQ(sobre["clientTempId"], id.toStdString());
    EXPECT_EQ(sobre["payload"]["type"], "audio");
    EXPECT_EQ(sobre["payload"]["duration"], 7);
    // A stored address is used as it is. Otherwise the address is the one the fake server gives to
    // the file just uploaded.
    EXPECT_EQ(sobre["payload"]["mediaUrl"], caso.conUrl ? "/uploads/nota.m4a" : "/uploads/1-grabacion.m4a");
    EXPECT_EQ(mensaje("a", id)->at("uploadProgress"), 1.0);
}

// The three rows cover address only, file only, and neither. They cause 0, 1 and 0 uploads, and
// only the last ends with a code.
INSTANTIATE_TEST_SUITE_P(Casos, AdjuntoTrasReiniciar,
                         ::testing::Values(CasoDeAdjuntoGuardado{"conUrl", true, false, 0, nullptr},
                                           CasoDeAdjuntoGuardado{"conArchivo", false, true, 1, nullptr},
                                           CasoDeAdjuntoGuardado{"sinFuente", false, false, 0, "sin_fuente"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(ReintentoDeAdjunto, DisposalCutsTheUploadAndStopsEveryTimer) {
    Compuerta subida;
    servidor->compuertaDeSubidas = &subida;
    const QString foto = dentro(c)._nuevoIdDeAdjunto();
    agregar(Json{{"id", foto.toStdString()}, {"type", "image"}, {"isMe", true}, {"status", "pending"}, {"text", ""}});
    auto envio = envioDeFoto(foto);
    auto enCurso = dentro(c)._enviarAdjunto(envio);
    // The text goes to another chat because in "a" it would wait behind the photo and have no
    // running timer to check.
    c->openChat(QStringLiteral("b"));
    const QString texto = enviarUnoEn("b");
    ASSERT_TRUE(dentro(c)._tienePlazoDeEnvio(texto));
    ASSERT_TRUE(c->progresoDeSubidas().de(foto));
    ASSERT_TRUE(envio->corte);
    // Keeps the cut object reachable on its own, whatever disposal does with the send that refers
    // to it.
    const auto corte = envio->corte;

    c->dispose();
    EXPECT_TRUE(corte->cortadoPorUsuario());
    EXPECT_EQ(c->progresoDeSubidas().size(), 0u);
    EXPECT_FALSE(dentro(c)._tienePlazoDeEnvio(texto));
    // The upload resumes on a controller already disposed of, and the clock passes the time-out.
    // Both messages must stay as they were: still pending, with no notice.
    subida.abrir();
    clock.advance(60'000);
    EXPECT_EQ(mensaje("b", texto)->at("status"), "pending");
    EXPECT_EQ(mensaje("a", foto)->at("status"), "pending");
    EXPECT_TRUE(explicados.empty());
}

// ---- Restart ----

TEST_F(EnvioDeTextos, UnconfirmedMessageComesBackAfterARestartFailedWithARetryOnce) {
    // The server knows only m1, so the text written next is unconfirmed on both sides when the
    // controller closes.
    servidor->mensajes["a"] = {msg("m1", kT0 - 5000)};
    runTask(c->loadMessages(QStringLiteral("a")));
    const QString id = enviarUno(QStringLiteral("antes de cerrar"));
    const QString quitado = enviarUno(QStringLiteral("borrado"));
    c->quitarMensajeNoEnviado(quitado);
    // Destroys the controller but not the fixture's store, which plays the part of the disk across
    // the restart.
    c.reset();  // closed before the confirmation

    // Forgets the old channels, so the frames counted afterwards belong to the new controller
    // alone.
    canales.clear();
    iniciar();
    runTask(c->loadMessages(QStringLiteral("a")));
    // The second load is deliberate: reading the unsent messages back must not add them twice.
    runTask(c->loadMessages(QStringLiteral("a")));
    c->openChat(QStringLiteral("a"));

    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", id.toStdString()}));
    const Json& m = *mensaje("a", id);
    // No timer survived the restart, so a text restored as pending would wait forever. It returns
    // as failed, which offers the retry.
    EXPECT_EQ(m["status"], "failed");
    EXPECT_EQ(m["text"], "antes de cerrar");
    EXPECT_EQ(accionParaFallido(m), AccionDeFallo::reintentar);
    EXPECT_TRUE(c->fraseDeFalloDeMensaje(id));

    // The retry finds it unsent on the server and sends it with its old id.
    c->reintentarOExplicar(id);
    ASSERT_TRUE(waitUntil([&] { return envios().size() == 1; }, 2000));
    EXPECT_EQ(envios()[0]["clientTempId"], id.toStdString());
    // The confirmation still names the id given before the restart, and so replaces the restored
    // bubble.
    frame(nuevo("a", msg("s9", kT0 + 30'000, Json{{"isMe", true}, {"text", "antes de cerrar"}}), id.toStdString()));
    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s9"}));
}

TEST_F(EnvioDeTextos, MessageThatArrivedWhileClosedIsShownOnceAfterARestart) {
    const QString id = enviarUno(QStringLiteral("llegó"));
    c.reset();

    // The server's copy appears while no controller is running, so no live frame links it to the
    // temporary id. Loading must match the stored text with it, instead of showing one as failed
    // beside the other.
    servidor->mensajes["a"] = {msg("m1", kT0 - 5000), msg("s1", kT0 + 10, Json{{"isMe", true}, {"text", "llegó"}})};
    iniciar();
    runTask(c->loadMessages(QStringLiteral("a")));

    EXPECT_EQ(idsDe("a"), (std::vector<std::string>{"m1", "s1"}));
    EXPECT_FALSE(guardado("a", id));
    // The new controller reports the old id as confirmed, though the match came from loaded
    // history.
    EXPECT_TRUE(c->confirmado(id));
}

// ---- Demo workspace ----

TEST_F(ControladorTest, DemoTextGoesToTheBroadcastRecipientsAndAsARawFrame) {
    // Recipients are given by name. "Ana" matches chat "2" and receives a copy; "Nadie" has no
    // chat here and is passed over.
    Json lista = {{"id", "1"},
                  {"name", "Difusión"},
                  {"isBroadcast", true},
                  {"recipients", {"Ana", "Nadie"}},
                  {"messages", Json::array()}};
    Json ana = {{"id", "2"}, {"name", "Ana"}, {"isGroup", false}, {"messages", Json::array()}};
    crear(false, JsonList{lista, ana});
    c->sendMessage(QStringLiteral("a todos"));
    c->sendMessage(QStringLiteral("otra vez"));

    const Json& propios = chat("1")["messages"];
    ASSERT_EQ(propios.size(), 2u);
    // Nothing confirms messages in this mode, so they carry no pending status and could not time
    // out.
    EXPECT_FALSE(propios[0].contains("status"));
    const Json& copias = chat("2")["messages"];
    ASSERT_EQ(copias.size(), 2u);
    // The clock does not move between the two sends, yet the copies need separate ids to coexist
    // in one chat.
    EXPECT_NE(copias[0]["id"], copias[1]["id"]);
    EXPECT_EQ(copias[1]["text"], "otra vez");
    EXPECT_EQ(chat("2")["lastMessage"], "otra vez");
    EXPECT_TRUE(canal->enviadosDeTipo("message.send").empty());
    // The socket receives the bare text, with no envelope, once per message and not once per
    // recipient.
    EXPECT_EQ(canal->enviados, (std::vector<QString>{QStringLiteral("a todos"), QStringLiteral("otra vez")}));
    EXPECT_TRUE(almacen->mensajes.empty());
}

// ---- Against tolvan-devserver ----

// The real REST client, WebSocket client and SQLite cache; the controller's own timers run
// on a manual clock so that the 12 s confirmation time-out can be passed at once.
class TextosConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal assertion in the base set-up returns only from that function. Without this check
        // the rest would go on with a server that may not have started.
        if (HasFatalFailure()) return;
        WorkspaceController::Opciones o = opciones();
        o.clock = &reloj;
        c = std::make_unique<WorkspaceController>(std::move(o));
        // A fixed answer keeps the cause of a failure independent of the network of the machine
        // running the tests.
        c->sondaDeInternet = [] { return sondaFija(true); };
        runTask(c->loadFromBackend());
        // The socket opens in real time, so this wait uses real milliseconds and not the manual
        // clock.
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
        c->openChat(QStringLiteral("1"));
        runTask(c->loadMessages(QStringLiteral("1")));
    }

    // Searches by text because the id changes on confirmation. More than one result means that the
    // pending bubble and the server's copy are both present.
    std::vector<Json> conTexto(const std::string& texto) {
        std::vector<Json> r;
        for (const auto& m : *c->mensajesDe(QStringLiteral("1")))
            if (m.value("text", "") == texto) r.push_back(m);
        return r;
    }
    // The "message.send" frames the server heard with that temporary id.
    int framesDe(const QString& tempId) {
        int n = 0;
        // Counts what the server received, not what the client believes it sent, so a repeated
        // send is noticed even if the chat shows one bubble.
        const Json recibido = server.received();
        for (const auto& f : recibido["frames"])
            if (f.contains("frame") && f["frame"].value("type", "") == "message.send" &&
                f["frame"].value("clientTempId", "") == tempId.toStdString())
                ++n;
        return n;
    }
    JsonList guardados() {
        c->localStore();
        return runTask(almacen->loadMessages(QStringLiteral("1"), 200));
    }

    // Starts at the real time because the server is a separate process that does not share this
    // clock; from there it moves only when a test advances it.
    ManualClock reloj{QDateTime::currentMSecsSinceEpoch()};
};

TEST_F(TextosConServidor, SentTextIsConfirmedByTheServersCopyInMemoryAndInTheCache) {
    c->sendMessage(QStringLiteral("hola de punta a punta"));
    // The temporary id has to be read right after the send, before the event loop runs and the
    // confirmation replaces it.
    const QString tempId = QString::fromStdString(conTexto("hola de punta a punta").at(0)["id"].get<std::string>());
    ASSERT_TRUE(waitUntil([&] { return c->confirmado(tempId); }, 5000));

    const auto propios = conTexto("hola de punta a punta");
    ASSERT_EQ(propios.size(), 1u);
    EXPECT_NE(propios[0]["id"], tempId.toStdString());
    EXPECT_EQ(propios[0]["status"], "sent");
    EXPECT_TRUE(propios[0]["createdAtMs"].is_number_integer());
    EXPECT_FALSE(dentro(c)._tienePlazoDeEnvio(tempId));
    reloj.advance(60'000);
    EXPECT_EQ(conTexto("hola de punta a punta").at(0)["status"], "sent");
    int enCache = 0;
    // One pass checks two things: no row is left under the temporary id, and the text is stored
    // exactly once.
    for (const auto& m : guardados()) {
        EXPECT_NE(m.value("id", ""), tempId.toStdString());
        if (m.value("text", "") == "hola de punta a punta") ++enCache;
    }
    EXPECT_EQ(enCache, 1);
}

TEST_F(TextosConServidor, RetryOfATextThatArrivedUnconfirmedMatchesItAndSendsNothing) {
    // With the sockets muted the client gets no confirmation, while the server still hears the
    // frame. That is the case in which a blind retry would duplicate the text.
    ASSERT_EQ(server.muteSockets().status, 200);
    c->sendMessage(QStringLiteral("llegó sin aviso"));
    const QString tempId = QString::fromStdString(conTexto("llegó sin aviso").at(0)["id"].get<std::string>());
    // The frame must have reached the server before the clock jumps; otherwise the text could fail
    // without having arrived, and the retry would rightly send it.
    ASSERT_TRUE(waitUntil([&] { return framesDe(tempId) == 1; }, 5000));
    reloj.advance(12'000);
    ASSERT_EQ(conTexto("llegó sin aviso").at(0)["status"], "failed");
    ASSERT_EQ(server.releaseSockets().status, 200);

    c->reintentarOExplicar(tempId);
    ASSERT_TRUE(waitUntil([&] { return c->confirmado(tempId); }, 5000));
    const auto propios = conTexto("llegó sin aviso");
    ASSERT_EQ(propios.size(), 1u);
    EXPECT_EQ(propios[0]["status"], "sent");
    EXPECT_NE(propios[0]["id"], tempId.toStdString());
    QCoreApplication::processEvents();
    EXPECT_EQ(framesDe(tempId), 1);
    const Json enServidor = server.get("/api/chats/1/messages?limit=50", session.token).json();
    int copias = 0;
    // The history may come as a bare array or inside an object under "messages"; both forms are
    // read. The count of one is taken from the server itself, so a duplicate hidden by the client
    // would still show.
    for (const auto& m : enServidor.is_array() ? enServidor : enServidor.value("messages", Json::array()))
        if (m.value("text", "") == "llegó sin aviso") ++copias;
    EXPECT_EQ(copias, 1);
}

}  // namespace
}  // namespace tolvan::test
