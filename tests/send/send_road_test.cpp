// The companions wired together the way the workspace controller owns them: a typed text
// goes through the queue to the socket, and then is confirmed, times out, is rejected or
// fails at once for a blocked peer, with its failure stored and announced.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "features/workspace/presentation/controllers/send/anuncio_de_fallos.h"
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"
#include "features/workspace/presentation/controllers/send/ids_temporales.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"
#include "features/workspace/presentation/controllers/send/mensajes_propios.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tolvan {
namespace {

// Wires the real id generator, send queue and failure notice to one fixture that plays their
// owner, over a clock moved by hand. A text enters through enviarTexto, which appends the message
// to its chat, stores a copy and hands the envelope to the queue. The queue comes back through
// Dueno, which either writes to the fake socket or passes an expired deadline or a blocked peer on
// to vencido or fallar. Those two mark the message, store a failed copy and start the
// announcement, whose result lands in explicados.
class CaminoDeEnvio : public ::testing::Test {
protected:
    // The owner's side of the queue and of the notice, over the fixture's chats; the socket
    // stays connected, so no internet probe is asked for.
    struct Dueno final : ColaDeEnvios::Anfitrion, AnuncioDeFallos::Anfitrion, ContextoDelControlador {
        explicit Dueno(CaminoDeEnvio& t) : t(t) {}
        // A blocked envelope is dropped here, so the socket vector holds just what would have left
        // for the server.
        void escribir(const Json& s, bool bloqueado) override {
            if (!bloqueado) t.socket.push_back(s);
        }
        bool peerBloqueado(const QString& chatId) const override { return t.bloqueados.count(chatId) > 0; }
        void alVencer(const QString& chatId, const QString& id) override { t.vencido(chatId, id); }
        void alBloqueado(const QString& chatId, const QString& id) override {
            t.fallar(chatId, id, CausaDeFallo::bloqueo, std::nullopt, std::nullopt);
        }
        bool descartado() const override { return false; }
        void notificar() override {}
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        void sinGuardar(const QString&, const QString&) override {}
        bool conectado() const override { return true; }
        // The callback runs at once on the message in place; when the message is gone it is not
        // called and false tells the caller so.
        bool verMensaje(const QString& chatId, const QString& id,
                        const std::function<void(const Json&)>& ver) const override {
            const Json* m = t.mensaje(chatId, id);
            if (m) ver(*m);
            return m != nullptr;
        }
        // The change is made on the stored message itself, so a later mensaje() in the test sees
        // it.
        bool cambiarMensaje(const QString& chatId, const QString& id,
                            const std::function<void(Json&)>& cambio) override {
            Json* m = t.mensaje(chatId, id);
            if (m) cambio(*m);
            return m != nullptr;
        }
        QString chatActivoId() const override { return t.activo; }
        void guardarNoEnviado(const QString& chatId, const QString& id) override {
            if (const Json* m = t.mensaje(chatId, id)) t.guardados.push_back(*m);
        }
        void alExplicarFallo(const QString&, const QString& id, const QString& frase) override {
            t.explicados.emplace_back(id, frase);
        }
        QCoro::Task<std::optional<bool>> hayInternet() override { co_return std::nullopt; }
        CaminoDeEnvio& t;
    };

    // The same object is passed twice to the queue and to the notice: once as their specific host
    // and once as the controller context.
    CaminoDeEnvio() : ids(clock), cola(clock, dueno, dueno), anuncio(dueno, dueno) {}

    // Asking for an unknown chat creates it empty and gives nullptr. The pointer goes into the
    // chat's vector, so another enviarTexto to the same chat can invalidate it.
    Json* mensaje(const QString& chatId, const QString& id) {
        for (auto& m : chats[chatId])
            if (m.value("id", "") == id.toStdString()) return &m;
        return nullptr;
    }
    // The message must be in the chat before the queue gets the envelope: alBloqueado and alVencer
    // find it by id, and fallar and vencido return without a trace when it is missing.
    QString enviarTexto(const QString& chatId, const QString& texto) {
        const QString id = ids.paraTexto();
        chats[chatId].push_back(mensajeDeTexto(id, texto, true, {}, std::nullopt));
        guardados.push_back(copiaGuardadaDeTexto(chats[chatId].back(), clock.now()));
        cola.mandarEnOrden(chatId, id, sobreDeTexto(chatId, id, texto, std::nullopt, {}));
        return id;
    }
    // A copy is stored on each call, but the announcement starts just when marcarFallido says the
    // message had not failed before. Two equal rejections after one send leave three copies in
    // guardados (one pending, two failed) and one task.
    void fallar(const QString& chatId, const QString& id, std::optional<CausaDeFallo> causa,
                std::optional<FalloDeEnvio> fallo, std::optional<QString> motivo) {
        Json* m = mensaje(chatId, id);
        if (!m) return;
        const bool ya = marcarFallido(*m, causa, fallo, motivo);
        guardados.push_back(copiaNoEnviada(*m, clock.now()));
        if (!ya) tareas.push_back(anuncio.anunciar(chatId, id));
    }
    void vencido(const QString& chatId, const QString& id) {
        Json* m = mensaje(chatId, id);
        // A message that marcarSinConfirmar declines to mark is neither stored again nor
        // announced.
        if (!m || !marcarSinConfirmar(*m)) return;
        guardados.push_back(copiaNoEnviada(*m, clock.now()));
        tareas.push_back(anuncio.anunciar(chatId, id));
    }
    // Plays the server's confirmation: the deadline goes first, then the whole message is
    // replaced, keeping just its text. From then on the message is found under serverId and no
    // longer under tempId.
    void confirmar(const QString& chatId, const QString& tempId, const std::string& serverId) {
        cola.cancelarPlazo(tempId);
        Json* m = mensaje(chatId, tempId);
        ASSERT_NE(m, nullptr);
        *m = Json{{"id", serverId}, {"text", (*m)["text"]}, {"isMe", true}, {"status", "sent"}};
    }

    // Declared first because ids and cola are built with it, and therefore destroyed after them.
    ManualClock clock;
    IdsTemporales ids;
    std::map<QString, std::vector<Json>> chats;
    std::vector<Json> socket;
    std::vector<Json> guardados;
    std::vector<std::pair<QString, QString>> explicados;
    // Holds the announcement tasks until the test ends.
    std::vector<QCoro::Task<void>> tareas;
    std::set<QString> bloqueados;
    QString activo = QStringLiteral("A");
    // Has to stand before cola and anuncio, which receive it in their constructors.
    Dueno dueno{*this};
    ColaDeEnvios cola;
    AnuncioDeFallos anuncio;
};

// The clock does not move between the two sends, so neither the distinct ids nor the strict order
// of createdAtMs can come from the clock reading alone.
TEST_F(CaminoDeEnvio, TwoTextsInOneMillisecondLeaveInOrderWithDistinctIds) {
    const QString a = enviarTexto("A", "uno");
    const QString b = enviarTexto("A", "dos");
    EXPECT_NE(a, b);
    ASSERT_EQ(socket.size(), 2u);
    EXPECT_EQ(socket[0].at("clientTempId"), a.toStdString());
    EXPECT_EQ(socket[1].at("clientTempId"), b.toStdString());
    EXPECT_LT(guardados[0].at("createdAtMs").get<int64_t>(), guardados[1].at("createdAtMs").get<int64_t>());
}

TEST_F(CaminoDeEnvio, NoConfirmationWithin12sFailsWithSinServidorAndIsExplained) {
    const QString id = enviarTexto("A", "hola");
    // Checks both sides of the limit: still pending at 11,999 ms, failed at exactly 12,000 ms.
    clock.advance(11'999);
    EXPECT_EQ(mensaje("A", id)->at("status"), "pending");
    clock.advance(1);
    const Json& m = *mensaje("A", id);
    EXPECT_EQ(m.at("status"), "failed");
    EXPECT_EQ(m.at("falloCausa"), "sinServidor");
    // A timeout has a cause but no code, unlike a rejection, which stores falloCodigo.
    EXPECT_FALSE(m.contains("falloCodigo"));
    EXPECT_EQ(guardados.back().at("status"), "failed");
    ASSERT_EQ(explicados.size(), 1u);
    EXPECT_EQ(explicados[0].second, fraseDeFallo(CausaDeFallo::sinServidor));
}

TEST_F(CaminoDeEnvio, ConfirmedMessageNeverFails) {
    const QString id = enviarTexto("A", "hola");
    clock.advance(3000);
    confirmar("A", id, "srv-1");
    // The total is 63,000 ms, far past the 12,000 ms deadline, so a deadline left running would
    // show up here.
    clock.advance(60'000);
    EXPECT_TRUE(explicados.empty());
    EXPECT_EQ(chats["A"][0].at("status"), "sent");
}

TEST_F(CaminoDeEnvio, SendToABlockedPeerFailsAtOnce) {
    bloqueados.insert("A");
    const QString id = enviarTexto("A", "hola");
    // No time passes, so the failure cannot be the 12 s deadline; the check for pending timers
    // below also shows that no deadline stays behind.
    clock.advance(0);
    EXPECT_EQ(mensaje("A", id)->at("falloCausa"), "bloqueo");
    EXPECT_EQ(explicados.size(), 1u);
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_TRUE(socket.empty());
}

TEST_F(CaminoDeEnvio, RejectionExplainsTheServersReasonOnce) {
    const QString id = enviarTexto("A", "hola");
    // A rejection is an answer too, so the deadline is cancelled before the message is marked; the
    // last advance proves that it does not add a second explanation.
    cola.cancelarPlazo(id);
    const auto rechazo = rechazoDelServidor(Json{{"error", "Ya no sos miembro de este grupo"}});
    fallar("A", id, rechazo.causa, rechazo.fallo, rechazo.motivo);
    fallar("A", id, rechazo.causa, rechazo.fallo, rechazo.motivo);  // the same event twice
    EXPECT_EQ(mensaje("A", id)->at("falloCodigo"), "rechazado");
    ASSERT_EQ(explicados.size(), 1u);
    // The phrase is derived from the whole message here, not from the cause alone as in the
    // timeout test.
    EXPECT_EQ(explicados[0].second, fraseDeFalloDe(*mensaje("A", id)));
    clock.advance(60'000);
    EXPECT_EQ(explicados.size(), 1u);
}

TEST_F(CaminoDeEnvio, FailureInAnotherChatIsNotExplained) {
    // The open chat is B while the text goes to A: the message is still marked failed, but no
    // explanation is shown over a different conversation.
    activo = QStringLiteral("B");
    enviarTexto("A", "hola");
    clock.advance(12'000);
    EXPECT_TRUE(explicados.empty());
    EXPECT_EQ(chats["A"][0].at("status"), "failed");
}

}  // namespace
}  // namespace tolvan
