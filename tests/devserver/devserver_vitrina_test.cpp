// The showcase workspace (--seed vitrina): the demo workspace stays as it is, and about
// thirty chats of every kind, a visit to another team's group and a big group with messages
// of every kind come on top, with media files the server serves.

#include "devserver/devserver_process.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// Builds the options in a function so that the fixture can pass them while its server member is
// being initialized.
DevServer::Options vitrina() {
    DevServer::Options o;
    o.seed = QStringLiteral("vitrina");
    return o;
}

// Each test gets its own server filled with the showcase data and a session of the demo user. The
// tests only read, so what they check is the data as it was seeded.
class Vitrina : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        sesion = server.signInDemo();
        // An empty token would make every later request fail for an unrelated reason, so the test
        // ends here.
        ASSERT_FALSE(sesion.token.isEmpty());
    }
    // Fetches the list again at each call.
    Json chats() { return server.get(QStringLiteral("/api/chats"), sesion.token).json(); }

    DevServer server{vitrina()};
    DevServer::Session sesion;
};

TEST_F(Vitrina, ChatsDeCadaClaseSinPerderLosDelDemo) {
    const Json lista = chats();
    ASSERT_TRUE(lista.is_array());
    EXPECT_GE(lista.size(), 28u);
    std::set<std::string> ids;
    int grupos = 0, directos = 0, difusion = 0, fijados = 0, archivados = 0, silenciados = 0, sinLeer = 0;
    std::vector<std::string> avatares;
    for (const Json& c : lista) {
        ids.insert(c.value("id", ""));
        // Each chat counts once, as a group or as a direct chat; the other counters overlap, so a
        // pinned group also adds to fijados.
        c.value("isGroup", false) ? ++grupos : ++directos;
        if (c.value("isBroadcast", false)) ++difusion;
        // contains() comes first because operator[] on a const Json needs the key to exist. A null
        // date counts as not pinned, and archivedAt below works the same way.
        if (c.contains("pinnedAt") && !c["pinnedAt"].is_null()) ++fijados;
        if (c.contains("archivedAt") && !c["archivedAt"].is_null()) ++archivados;
        if (c.value("isMuted", false)) ++silenciados;
        if (c.value("unreadCount", 0) > 0) ++sinLeer;
        if (c.contains("avatarUrl") && c["avatarUrl"].is_string()) avatares.push_back(c["avatarUrl"]);
    }
    // These ids belong to the demo workspace and must still be there after the showcase is added.
    for (const char* id : {"1", "2", "3", "self-u-demo"}) EXPECT_TRUE(ids.count(id)) << id;
    EXPECT_GE(grupos, 10);
    EXPECT_GE(directos, 12);
    // Exactly one broadcast chat, while the other counts are minimums that leave room for more
    // data.
    EXPECT_EQ(difusion, 1);
    EXPECT_GE(fijados, 2);
    EXPECT_GE(archivados, 2);
    EXPECT_GE(silenciados, 2);
    EXPECT_GE(sinLeer, 4);
    // Direct chats and groups carry drawn pictures the server serves.
    ASSERT_GE(avatares.size(), 20u);
    const auto foto = server.get(QString::fromStdString(avatares.front()), sesion.token);
    EXPECT_EQ(foto.status, 200);
    EXPECT_TRUE(foto.body.startsWith("\x89PNG"));
}

// The members of a group carry the photos of the people who have one (the faces beside their
// voice notes).
TEST_F(Vitrina, LosMiembrosDeUnGrupoTraenSusFotos) {
    Json producto;
    for (const Json& c : chats())
        if (c.value("id", "") == "v-producto") producto = c;
    ASSERT_TRUE(producto.is_object());
    int conFoto = 0;
    for (const Json& m : producto["members"]) {
        // Members without a photo are allowed and skipped; conFoto makes sure that the loop did
        // not skip nearly everyone.
        if (!m.contains("avatarUrl") || !m["avatarUrl"].is_string()) continue;
        ++conFoto;
        const auto foto = server.get(QString::fromStdString(m["avatarUrl"].get<std::string>()), sesion.token);
        EXPECT_EQ(foto.status, 200) << m.dump();
    }
    EXPECT_GE(conFoto, 2);
}

TEST_F(Vitrina, ElDemoVisitaElGrupoDeOtroEquipo) {
    // The send tests use this same chat as one the demo user is not a member of. Here it is in the
    // list, marked as a visit, with its own team and the one the visitor comes from.
    Json infra;
    for (const Json& c : chats())
        if (c.value("id", "") == "infra") infra = c;
    ASSERT_TRUE(infra.is_object());
    EXPECT_EQ(infra.value("visita", false), true);
    EXPECT_EQ(infra.value("equipoId", ""), "eq-infra");
    EXPECT_EQ(infra["visitaDesde"].value("nombre", ""), "Producto");
    const Json mensajes = server.get(QStringLiteral("/api/chats/infra/messages"), sesion.token).json();
    EXPECT_GE(mensajes.size(), 3u);
}

TEST_F(Vitrina, ElGrupoGrandeTieneMensajesDeCadaTipoConSusArchivos) {
    // The limit is well above the 300 messages expected, so one request is enough to count them.
    const Json mensajes = server.get(QStringLiteral("/api/chats/v-producto/messages?limit=1000"), sesion.token).json();
    ASSERT_TRUE(mensajes.is_array());
    EXPECT_GE(mensajes.size(), 300u);
    std::map<std::string, int> porTipo;
    int respuestas = 0, reenviados = 0, editados = 0, borrados = 0, menciones = 0, reacciones = 0;
    std::string foto;
    for (const Json& m : mensajes) {
        const std::string tipo = m.value("type", "");
        ++porTipo[tipo];
        // Only the first photo is kept, to be downloaded once at the end.
        if (tipo == "image" && foto.empty()) foto = m.value("mediaUrl", "");
        respuestas += m.contains("replyTo") ? 1 : 0;
        reenviados += m.value("forwarded", false) ? 1 : 0;
        editados += m.value("edited", false) ? 1 : 0;
        borrados += m.value("deleted", false) ? 1 : 0;
        menciones += m.contains("mentions") ? 1 : 0;
        // The condition of ?: is the whole && expression, so a message with an empty list of
        // reactions adds 0.
        reacciones += m.contains("reactions") && !m["reactions"].empty() ? 1 : 0;
    }
    // operator[] gives 0 for a type that never appeared, so a missing one fails with its name.
    // Video is not in this list; it has a test of its own below.
    for (const char* tipo : {"user", "image", "file", "audio", "sticker", "poll", "event", "location", "contact"}) {
        EXPECT_GT(porTipo[tipo], 0) << tipo;
    }
    EXPECT_GT(respuestas, 0);
    EXPECT_GT(reenviados, 0);
    EXPECT_GT(editados, 0);
    EXPECT_GT(borrados, 0);
    EXPECT_GT(menciones, 0);
    EXPECT_GT(reacciones, 0);
    // The photos are real pictures served by the server.
    ASSERT_FALSE(foto.empty());
    const auto respuesta = server.get(QString::fromStdString(foto), sesion.token);
    EXPECT_EQ(respuesta.status, 200);
    EXPECT_TRUE(respuesta.body.startsWith("\x89PNG"));
}

TEST_F(Vitrina, ElLanzamientoTraeUnVideoQueElServidorSirve) {
    const Json mensajes =
        server.get(QStringLiteral("/api/chats/v-lanzamiento/messages?limit=100"), sesion.token).json();
    ASSERT_TRUE(mensajes.is_array());
    std::string url;
    for (const Json& m : mensajes)
        if (m.value("type", "") == "video") url = m.value("mediaUrl", "");
    ASSERT_FALSE(url.empty());
    const auto respuesta = server.get(QString::fromStdString(url), sesion.token);
    // The message is seeded even when the file could not be made, so a 404 skips the test instead
    // of failing it. This has to come before the check for 200.
    if (respuesta.status == 404) GTEST_SKIP() << "the build had no gst-launch-1.0 to make the sample video";
    EXPECT_EQ(respuesta.status, 200);
    // WebM files begin with these four bytes, the EBML mark of the Matroska family.
    EXPECT_TRUE(respuesta.body.startsWith("\x1A\x45\xDF\xA3")) << "a WebM file";
}

}  // namespace
}  // namespace tolvan::test
