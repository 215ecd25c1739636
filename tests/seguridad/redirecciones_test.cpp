// Every road that sends a credential (the device's bearer token, an agent link's
// credential) against an API server that answers each request with a redirect to another
// server: the other server never sees the credential, and a post is never turned into a
// read. The fault: copying an image and the agent bridge followed the redirect with the
// first request's headers, and the bridge's post became a GET.

#include "core/media/abrir_archivo.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/guardar_medio.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "features/escritorio/agent_bridge.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"
#include "support/servidor_hostil.h"
#include "support/tiny_http_server.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace tolvan::test {
namespace {

const QString kToken = QStringLiteral("token-del-dispositivo");
const QString kCredencialDelEnlace = QStringLiteral("credencial-del-enlace");

class Redirecciones : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        api.redirigirA(otro.base());
        ApiConfig::setApiBaseForTesting(api.base());
        ApiConfig::setMediaToken(kToken);
        runTask(sesion.save(kToken, QStringLiteral("u-demo")));
        ajustesDeMediaCache().carpeta = dir.filePath(QStringLiteral("media_cache"));
        AbrirArchivo::carpetaBase() = dir.filePath(QStringLiteral("abiertos"));
    }
    void TearDown() override {
        ajustesDeMediaCache().carpeta.clear();
        AbrirArchivo::restablecer();
        ApiConfig::setMediaToken(std::nullopt);
        ApiConfig::setApiBaseForTesting(QString());
    }

    // Runs a task that may fail: what matters here is what the servers saw.
    template <typename T>
    void intentar(QCoro::Task<T> tarea) {
        try {
            runTask(std::move(tarea));
        } catch (const std::exception&) {}
    }

    // A pass of an agent bridge over a link whose outbox holds one "send".
    void pasadaDelPuente() {
        const QString home = dir.filePath(QStringLiteral("home"));
        const Json enlaces = {
            {"links", {{{"id", "enlace-1"}, {"chatId", "1"}, {"credential", kCredencialDelEnlace.toStdString()}}}}};
        QDir().mkpath(home + QStringLiteral("/.config/tolvan-endpoint"));
        QFile links(home + QStringLiteral("/.config/tolvan-endpoint/links.json"));
        ASSERT_TRUE(links.open(QIODevice::WriteOnly));
        links.write(encodeJsonBytes(enlaces));
        links.close();
        AgentBridge puente(AgentBridge::Opciones{home, api.base(), &reloj});
        runTask(puente.start());
        ASSERT_TRUE(puente.iniciado());
        QFile salida(puente.carpetaBase() + QStringLiteral("/outbox/enlace-1.jsonl"));
        ASSERT_TRUE(salida.open(QIODevice::Append));
        salida.write("{\"type\": \"send\", \"text\": \"hola\"}\n");
        salida.close();
        QSignalSpy terminada(&puente, &AgentBridge::pasadaTerminada);
        reloj.advance(AgentBridge::kIntervaloMs);
        ASSERT_TRUE(waitUntil([&] { return terminada.count() > 0; }, 8000));
        ASSERT_FALSE(api.pedidos().isEmpty()) << "the bridge posted nothing";
    }

    QTemporaryDir dir;
    ServidorHostil api;
    TinyHttpServer otro;
    MemoryTokenStorage tokens;
    SessionStore sesion{tokens};
    ApiClient cliente{sesion};
    ManualClock reloj;
};

struct CaminoConCredencial {
    const char* nombre;
    std::function<void(Redirecciones&)> pedir;
    bool escribe;  // a change (a post), never to become a read
};

const std::vector<CaminoConCredencial>& caminosConCredencial() {
    static const std::vector<CaminoConCredencial> lista = {
        {"the API client's read", [](Redirecciones& t) { t.intentar(t.cliente.get(QStringLiteral("/api/me"))); },
         false},
        {"the API client's post",
         [](Redirecciones& t) {
             t.intentar(t.cliente.post(QStringLiteral("/api/chats"), Json{{"name", "x"}}));
         },
         true},
        {"a picture store",
         [](Redirecciones& t) {
             BuscadorHttp buscador(true);
             t.intentar(buscador.get(t.api.base() + QStringLiteral("/uploads/foto.png")));
         },
         false},
        {"the media download cache",
         [](Redirecciones& t) { t.intentar(cachedMediaPath(t.api.base() + QStringLiteral("/uploads/nota.m4a"))); },
         false},
        {"saving a file",
         [](Redirecciones& t) { t.intentar(bajarBytesDeMedia(QStringLiteral("/uploads/informe.pdf"))); }, false},
        {"opening a file",
         [](Redirecciones& t) {
             t.intentar(
                 bajarYAbrir(t.api.base() + QStringLiteral("/uploads/informe.pdf"), QStringLiteral("informe.pdf"), {}));
         },
         false},
        {"copying an image",
         [](Redirecciones& t) { t.intentar(bajarImagenDelServidor(t.api.base() + QStringLiteral("/uploads/a.png"))); },
         false},
        {"the agent bridge's post", [](Redirecciones& t) { t.pasadaDelPuente(); }, true},
    };
    return lista;
}

TEST_F(Redirecciones, NoRoadTakesItsCredentialToAnotherServerNorTurnsAPostIntoARead) {
    for (const CaminoConCredencial& camino : caminosConCredencial()) {
        SCOPED_TRACE(camino.nombre);
        const qsizetype antesEnApi = api.pedidos().size();
        const qsizetype antesEnOtro = otro.requests().size();
        camino.pedir(*this);
        ASSERT_GT(api.pedidos().size(), antesEnApi) << "the road asked nothing of the API server";
        // A redirect that was followed would reach the other server within this time.
        waitUntil([] { return false; }, 200);
        for (qsizetype i = antesEnOtro; i < otro.requests().size(); ++i) {
            const QByteArray autorizacion = otro.requests()[i].headers.value("authorization");
            EXPECT_FALSE(autorizacion.contains(kToken.toUtf8())) << "the device's token went to another server";
            EXPECT_FALSE(autorizacion.contains(kCredencialDelEnlace.toUtf8()))
                << "the link's credential went to another server";
            if (camino.escribe) {
                EXPECT_NE(otro.requests()[i].method, "GET") << "the post was turned into a read";
            }
        }
        for (qsizetype i = antesEnApi; i < api.pedidos().size() && camino.escribe; ++i)
            EXPECT_NE(api.pedidos()[i].method, "GET") << "the post was turned into a read";
    }
}

}  // namespace
}  // namespace tolvan::test
