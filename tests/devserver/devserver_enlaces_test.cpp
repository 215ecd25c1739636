// The dev server's access links as two members of a group see them: who may take a link
// out, the presence of an endpoint and the closing of a link told to every member, the
// entries of the members' assistants that read the chat, claims cancelled by their token, and
// the chats an assistant may be offered.

#include "devserver/par_conectado.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {
namespace {

// Exercises the links of a chat from two sides: demo creates them, and the peer reads, removes or
// watches them. The same link is read with each person's token, because the answer depends on the
// reader. Sockets are opened just in the tests that wait for a frame, and before the request that
// causes it. The assistants' tests first create an access and then work with the list of chats
// attached to it.
class devserverEnlaces : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        yo = server.signInDemo();
        otro = server.signIn(DevServer::kPeerInvitation);
    }
    // Every link is created with demo's token, so demo is the owner in the tests and the peer is
    // the outsider.
    Json enlaceDe(const QString& chatId, const char* nombre) {
        return server.post("/api/chats/" + chatId + "/links", Json{{"label", nombre}}, yo.token).json();
    }
    // The chat's links as one person gets them.
    Json enlaces(const QString& chatId, const QString& token, bool asistentes = false) {
        // The token decides whose view comes back: "mine" and "puedoSacar" are worked out for the
        // reader.
        return server.get("/api/chats/" + chatId + "/links" + (asistentes ? "?asistentes=1" : ""), token).json();
    }
    // Just the status is kept, which is what the callers compare: 200 when removed, 403 when not
    // allowed, 404 when the reader has no such thing.
    int borrar(const QString& path, const QString& token) { return server.request("DELETE", path, {}, token).status; }

    DevServer server;
    DevServer::Session yo;
    DevServer::Session otro;
};

TEST_F(devserverEnlaces, QuienPuedeSacarUnEnlaceDependeDeQuienAdministra) {
    // "Workspace Alpha" lets everyone manage it; a new group only its owner.
    const Json grupo =
        server
            .post("/api/chats", Json{{"name", "Solo admins"}, {"isGroup", true}, {"memberIds", {"u-contacto-h"}}},
                  yo.token)
            .json();
    const QString cerrado = QString::fromStdString(grupo["id"].get<std::string>());
    struct Caso {
        QString chat;
        bool elOtroPuede;
    };
    // Chat "1" expects true and so a 200 for the peer's removal; the new group expects false and
    // so a 403.
    for (const Caso& k : {Caso{QStringLiteral("1"), true}, Caso{cerrado, false}}) {
        SCOPED_TRACE(k.chat.toStdString());
        const std::string id = enlaceDe(k.chat, "n8n")["id"];
        // back() relies on a new link being listed last; the id check below confirms it for the
        // owner's view.
        const Json mio = enlaces(k.chat, yo.token).back();
        const Json suyo = enlaces(k.chat, otro.token).back();
        EXPECT_EQ(mio["id"], id);
        EXPECT_TRUE(mio["mine"]);
        EXPECT_TRUE(mio["puedoSacar"]);
        EXPECT_FALSE(suyo["mine"]);
        EXPECT_EQ(suyo["puedoSacar"], k.elOtroPuede);
        EXPECT_EQ(suyo["owner"]["name"], "Usuario Demo");
        // The key must be absent altogether from what another member is given.
        EXPECT_FALSE(suyo.contains("credencial"));
        // The removal has to agree with the "puedoSacar" flag just read. It comes last because in
        // the first case it really takes the link out.
        EXPECT_EQ(borrar("/api/chats/" + k.chat + "/links/" + QString::fromStdString(id), otro.token),
                  k.elOtroPuede ? 200 : 403);
    }
}

TEST_F(devserverEnlaces, LaPresenciaYElCierreLleganATodosLosMiembros) {
    // Open before the presence changes, as the frame goes to the sockets connected at that time.
    auto suyo = parConectado(server.wsUrl(otro.token));
    const std::string id = enlaceDe(QStringLiteral("1"), "n8n")["id"];
    // A control route sets the presence, so no real endpoint has to connect for the test.
    ASSERT_EQ(server.post("/__control/links/presencia", Json{{"linkId", id}, {"online", true}}).status, 200);
    const Json presencia = suyo->nextOfType("link.presence");
    EXPECT_EQ(presencia["chatId"], "1");
    EXPECT_EQ(presencia["payload"]["linkId"], id);
    EXPECT_TRUE(presencia["payload"]["online"]);
    EXPECT_TRUE(presencia["payload"]["lastSeenAt"].is_number());
    // The list must tell the same as the frame, for a member who loads the chat later.
    EXPECT_TRUE(enlaces(QStringLiteral("1"), otro.token).back()["online"]);
    // Revoked as its owner's own link, it closes for everyone.
    EXPECT_EQ(borrar("/api/links/" + QString::fromStdString(id), yo.token), 200);
    const Json cierre = suyo->nextOfType("link.closed");
    EXPECT_EQ(cierre["chatId"], "1");
    EXPECT_EQ(cierre["payload"]["id"], id);
    EXPECT_EQ(cierre["payload"]["status"], "closed");
    EXPECT_EQ(cierre["payload"]["closedReason"], "revoked");
    // False because the payload is made for the member who receives it, and the link was demo's.
    EXPECT_FALSE(cierre["payload"]["mine"]);
}

TEST_F(devserverEnlaces, UnAsistenteQueLeeElChatTieneSuEntradaYSeLoPuedeSacar) {
    const Json creado =
        server
            .post("/api/me/agentes", Json{{"etiqueta", "Claude"}, {"alcance", {"tablero"}}, {"modo", "link"}}, yo.token)
            .json();
    const std::string acceso = creado["acceso"]["id"];
    const QString chats = QStringLiteral("/api/me/agentes/") + QString::fromStdString(acceso) + "/chats";
    // Nothing is listed while the assistant has no chat, which is also why back() below can only
    // be this assistant's entry.
    EXPECT_TRUE(enlaces(QStringLiteral("1"), otro.token, true).empty());
    ASSERT_EQ(server.request("PUT", chats, QByteArray::fromStdString(Json{{"chatIds", {"1"}}}.dump()), yo.token).status,
              200);
    EXPECT_TRUE(enlaces(QStringLiteral("1"), otro.token).empty()) << "only with ?asistentes=1";
    const Json entrada = enlaces(QStringLiteral("1"), otro.token, true).back();
    EXPECT_EQ(entrada["tipo"], "asistente");
    EXPECT_EQ(entrada["label"], "Claude");
    EXPECT_EQ(entrada["owner"]["name"], "Usuario Demo");
    EXPECT_FALSE(entrada["mine"]);
    // Demo's socket is opened just before the peer removes the entry, to catch the closing that
    // tells the assistant's owner.
    auto mio = parConectado(server.wsUrl(yo.token));
    EXPECT_EQ(borrar("/api/chats/1/links/" + QString::fromStdString(entrada["id"].get<std::string>()), otro.token),
              200);
    // "expelled" marks a removal through the chat by another member; an owner who closes the link
    // gets "revoked", as in the presence test.
    EXPECT_EQ(mio->nextOfType("link.closed")["payload"]["closedReason"], "expelled");
    EXPECT_TRUE(enlaces(QStringLiteral("1"), yo.token, true).empty());
    // The grant stays, without that chat.
    const Json ofrecidos = server.get(chats, yo.token).json();  // held: a range-for over a temporary dangles
    for (const auto& c : ofrecidos["chats"]) EXPECT_FALSE(c["elegido"]) << c.dump();
    // Only the chat was taken away: the access itself is still active and could be given chats
    // again.
    EXPECT_EQ(server.get("/api/me/agentes", yo.token).json()["accesos"][0]["estado"], "activo");
}

TEST_F(devserverEnlaces, UnReclamoSeCancelaPorSuToken) {
    ASSERT_EQ(server.post("/api/links", Json{{"label", "Mi Claude"}, {"chatName", "Mi Claude"}}, yo.token).status, 200);
    const Json pendientes = server.get("/api/links/mine", yo.token).json()["pendientes"];
    ASSERT_EQ(pendientes.size(), 1u);
    const QString token = QString::fromStdString(pendientes[0]["token"].get<std::string>());
    // Another person's claim is answered as if it did not exist. This goes before the owner's
    // call, which proves that the claim was still there.
    EXPECT_EQ(borrar("/api/links/claims/" + token, otro.token), 404);
    EXPECT_EQ(borrar("/api/links/claims/" + token, yo.token), 200);
    EXPECT_TRUE(server.get("/api/links/mine", yo.token).json()["pendientes"].empty());
}

TEST_F(devserverEnlaces, LosChatsQueSeLePuedenDarAUnAsistente) {
    const Json creado = server.post("/api/me/agentes", Json{{"etiqueta", "Claude"}, {"modo", "link"}}, yo.token).json();
    const QString chats = QStringLiteral("/api/me/agentes/") +
                          QString::fromStdString(creado["acceso"]["id"].get<std::string>()) + "/chats";
    // Two different settings on two chats, so that each flag below has a chat that carries it and
    // one that does not.
    ASSERT_EQ(server
                  .request("PATCH", "/api/chats/1/agentes",
                           QByteArray::fromStdString(Json{{"permitidos", false}}.dump()), yo.token)
                  .status,
              200);
    ASSERT_EQ(server.post("/api/chats/2/pin", Json{{"pinned", true}}, yo.token).status, 200);
    // Keyed by id so that the checks do not depend on the order in which the chats are offered.
    std::map<std::string, Json> porId;
    const Json ofrecidos = server.get(chats, yo.token).json();
    for (const auto& c : ofrecidos["chats"]) porId[c["id"]] = c;
    // A chat closed to assistants stays in the offer, marked as not allowed, instead of
    // disappearing from it.
    EXPECT_FALSE(porId["1"]["permitido"]);
    EXPECT_EQ(porId["1"]["tipo"], "grupo");
    EXPECT_TRUE(porId["2"]["permitido"]);
    EXPECT_EQ(porId["2"]["tipo"], "directo");
    EXPECT_TRUE(porId["2"]["fijado"]);
    EXPECT_FALSE(porId["3"]["fijado"]);
}

}  // namespace
}  // namespace tolvan::test
