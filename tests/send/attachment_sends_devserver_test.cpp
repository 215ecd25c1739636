// Attachment sends through the real uploader against tolvan-devserver on loopback: the
// file reaches the server and is served back, later messages of its chat wait for it, and
// the server's size refusal becomes "muy_grande" with the server's limit.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/corte_de_subida.h"
#include "core/net/uploader.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"
#include "features/workspace/presentation/controllers/send/envios_de_adjuntos.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"
#include "features/workspace/presentation/controllers/send/progreso_de_subidas.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <vector>

namespace tolvan {
namespace {

// Fixture that joins the real session, API client and uploader to the send classes. Only the HTTP
// side is real: envelopes the queue would write to a socket end up in `escritos`, and the chats
// are plain vectors. A test starts a send, queues texts behind it, then waits in real time for the
// upload to end. The queue's clock is manual and no test here advances it, so a slow upload cannot
// make a confirmation deadline expire.
class EnviosContraElServidor : public ::testing::Test {
protected:
    // The order matters: the base address is known only once the server runs, and the session must
    // be saved before the uploader, which works through `client` and `session`, makes a request. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server.baseUrl());
        signedIn = server.signInDemo();
        ASSERT_FALSE(signedIn.token.isEmpty());
        test::runTask(session.save(signedIn.token, signedIn.userId));
    }
    // The base address is set through a static call and not held by the fixture, so without this a
    // later test in the same process would go on using this server's address.
    void TearDown() override { ApiConfig::setApiBaseForTesting(QString()); }

    // The owner's side of the queue and of the sends, over the fixture's chats.
    struct Dueno final : ColaDeEnvios::Anfitrion, EnviosDeAdjuntos::Anfitrion, ContextoDelControlador {
        explicit Dueno(EnviosContraElServidor& t) : t(t) {}
        void escribir(const Json& s, bool) override {
            t.escritos.push_back(s.at("clientTempId").get<std::string>());
            t.ultimo = s;
        }
        bool peerBloqueado(const QString&) const override { return false; }
        void alVencer(const QString&, const QString&) override {}
        void alBloqueado(const QString&, const QString&) override {}
        void sinGuardar(const QString&, const QString&) override {}
        // Edits the message in place and answers false when the chat has no message with that id.
        // Looking up an unknown chat creates an empty list for it.
        bool cambiarMensaje(const QString& chatId, const QString& id,
                            const std::function<void(Json&)>& cambio) override {
            for (auto& m : t.chats[chatId])
                if (m.value("id", "") == id.toStdString()) {
                    cambio(m);
                    return true;
                }
            return false;
        }
        void guardarNoEnviado(const QString&, const QString&) override {}
        // Only records the failure; the message in `chats` keeps its "pending" status.
        void marcarFallido(const QString&, const QString&, std::optional<FalloDeEnvio> f) override {
            t.fallos.push_back(f);
        }
        void notificar() override {}
        QString chatActivoId() const override { return {}; }
        bool descartado() const override { return false; }
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        // 60 × 1,048,576 bytes. It is far above the 300,000 and 5,000 byte files used here, so a
        // size refusal in these tests can only come from the server.
        int64_t maxUploadBytes() const override { return 62'914'560; }
        EnviosContraElServidor& t;
    };
    // Adds the pending message first, because `cambiarMensaje` can only change a message that
    // exists, and returns the send without starting it.
    std::shared_ptr<EnvioDeAdjunto> foto(const QString& chat, const QString& id, QByteArray bytes) {
        chats[chat].push_back(Json{{"id", id.toStdString()}, {"type", "image"}, {"isMe", true}, {"status", "pending"}});
        auto e = std::make_shared<EnvioDeAdjunto>();
        e->id = id;
        e->chatId = chat;
        e->tamanio = bytes.size();
        Uploader* subidor = &uploader;
        // Holds its own copy of the bytes, since the call happens after `foto` has returned. The
        // uploader is held by plain pointer and must outlive the send.
        e->subir = [subidor, bytes](EnvioDeAdjunto::AlAvanzar alAvanzar, std::shared_ptr<CorteDeSubida> corte) {
            return subidor->uploadBytesRelative(bytes, QStringLiteral("foto.png"), std::move(alAvanzar),
                                                std::move(corte));
        };
        // Runs once the upload has given a URL. The clientTempId is the message's id, which is how
        // `escritos` can be compared with message ids.
        e->armarSobre = [chat, id](const QString& url) {
            return Json{{"type", "message.send"},
                        {"chatId", chat.toStdString()},
                        {"clientTempId", id.toStdString()},
                        {"payload", Json{{"type", "image"}, {"mediaUrl", url.toStdString()}}}};
        };
        return e;
    }
    // Goes straight to the queue and adds nothing to `chats`, so the photo stays at index 0 of its
    // chat.
    void texto(const QString& chat, const QString& id) {
        cola.mandarEnOrden(
            chat, id,
            Json{{"type", "message.send"}, {"chatId", chat.toStdString()}, {"clientTempId", id.toStdString()}});
    }

    test::DevServer server;
    test::DevServer::Session signedIn;
    test::MemoryTokenStorage storage;
    SessionStore session{storage};
    ApiClient client{session};
    Uploader uploader{client};
    ManualClock clock;
    ProgresoDeSubidas progreso;
    std::map<QString, std::vector<Json>> chats;
    std::vector<std::string> escritos;
    Json ultimo;
    std::vector<std::optional<FalloDeEnvio>> fallos;
    // Must stay above `cola` and `envios`, which take references to it: members are built in this
    // order and destroyed in reverse. It is passed twice to each, once as host and once as
    // controller context.
    Dueno dueno{*this};
    ColaDeEnvios cola{clock, dueno, dueno};
    EnviosDeAdjuntos envios{cola, progreso, dueno, dueno};
};

TEST_F(EnviosContraElServidor, PhotoLeavesFirstThenTheTextsQueuedBehindIt) {
    const QByteArray bytes(300'000, 'p');
    bool listo = false;
    // The lambda takes parameters and captures nothing because it is a coroutine: its closure dies
    // at the end of this statement, while the parameters live in the coroutine's frame. `listo` is
    // passed by reference and must outlive the task.
    auto tarea = [](EnviosDeAdjuntos& e, std::shared_ptr<EnvioDeAdjunto> envio, bool& hecho) -> QCoro::Task<void> {
        co_await e.enviar(std::move(envio));
        hecho = true;
    }(envios, foto("A", "1-0", bytes), listo);
    // A QCoro task runs at once up to its first suspension, so the photo already has chat A's turn
    // when these texts are queued.
    texto("A", "t1");
    texto("A", "t2");
    texto("B", "b1");
    EXPECT_EQ(escritos, (std::vector<std::string>{"b1"}));
    ASSERT_TRUE(test::waitUntil([&] { return listo; }, 20000));
    EXPECT_EQ(escritos, (std::vector<std::string>{"b1", "1-0", "t1", "t2"}));
    EXPECT_TRUE(fallos.empty());
    const Json& m = chats["A"][0];
    ASSERT_TRUE(m.contains("mediaUrl"));
    const QString url = QString::fromStdString(m.at("mediaUrl").get<std::string>());
    EXPECT_TRUE(url.startsWith(QLatin1String("/uploads/")));
    EXPECT_EQ(server.get(url, signedIn.token).body, bytes);
}

TEST_F(EnviosContraElServidor, ServersSizeRefusalGivesMuyGrandeWithItsLimitAndReleasesTheTurn) {
    // The file has 5,000 bytes, well under this limit: the 413 is scripted, and the limit is there
    // to be read from the answer's body.
    Json body = {{"error", "El archivo supera el máximo permitido."}, {"maxBytes", 1048576}};
    server.failNext(QStringLiteral("/api/upload"), 413, 1, &body);
    bool listo = false;
    auto tarea = [](EnviosDeAdjuntos& e, std::shared_ptr<EnvioDeAdjunto> envio, bool& hecho) -> QCoro::Task<void> {
        co_await e.enviar(std::move(envio));
        hecho = true;
    }(envios, foto("A", "1-0", QByteArray(5000, 'x')), listo);
    texto("A", "t1");
    ASSERT_TRUE(test::waitUntil([&] { return listo; }, 20000));
    EXPECT_EQ(escritos, (std::vector<std::string>{"t1"}));
    ASSERT_EQ(fallos.size(), 1u);
    ASSERT_TRUE(fallos[0]);
    // 1048576 comes from the response body and 5000 from the send's `tamanio`; the local limit of
    // 62,914,560 must not appear.
    EXPECT_EQ(*fallos[0], FalloDeEnvio::muyGrande(1048576, 5000));
}

}  // namespace
}  // namespace tolvan
