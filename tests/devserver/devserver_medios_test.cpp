// tolvan-devserver's media answers: Content-Length, byte ranges, the injected faults and
// link previews.

#include "devserver_process.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/run_task.h"

namespace tolvan::test {
namespace {

// What one request brought back. estado stays 0 when no HTTP status came; no test here expects 0,
// so a request that timed out fails its check.
struct Respuesta {
    int estado = 0;
    QByteArray cuerpo;
    QByteArray largo;
    QByteArray rango;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

class DevServerMediosTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError().toStdString(); }

    Respuesta pedir(const QString& path, const QByteArray& rango = {}, const QString& token = {}) {
        QNetworkRequest pedido(QUrl(server.baseUrl() + path));
        // An empty range sends no Range header at all, which is how the table's first case gets a
        // plain 200.
        if (!rango.isEmpty()) pedido.setRawHeader("Range", rango);
        if (!token.isEmpty()) pedido.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // Qt otherwise asks for gzip and unpacks the answer itself; identity keeps Content-Length
        // comparable with the bytes in cuerpo.
        pedido.setRawHeader("Accept-Encoding", "identity");
        QPointer<QNetworkReply> reply = red.get(pedido);
        Respuesta r;
        if (!waitUntil([&] { return reply->isFinished(); }, 5000)) return r;
        r.estado = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.cuerpo = reply->readAll();
        r.largo = reply->rawHeader("Content-Length");
        r.rango = reply->rawHeader("Content-Range");
        r.error = reply->error();
        delete reply;
        return r;
    }

    void fallar(const char* path, const char* falla, int64_t despues = 0) {
        const Json cuerpo = {{"path", path}, {"fault", falla}, {"after", despues}};
        // ASSERT leaves only this helper: a rejected rule marks the test failed, but the test's
        // next lines still run.
        ASSERT_EQ(server.post("/__control/media", cuerpo).status, 200);
    }

    DevServer server;
    QNetworkAccessManager red;
};

// Rebuilds the expected bytes from their absolute positions, so a range can be checked without the
// whole body: byte 0 is 7, and byte 900 is (27900 + 7) & 0xFF = 3.
QByteArray generados(int64_t desde, int64_t n) {
    QByteArray b;
    for (int64_t i = desde; i < desde + n; ++i) b.append(static_cast<char>((i * 31 + 7) & 0xFF));
    return b;
}

TEST_F(DevServerMediosTest, ServesLengthsAndByteRanges) {
    const QString path = "/__control/media/generado/a.bin?bytes=1000";
    // The last byte of a range is inclusive, so 0-99 is 100 bytes. -10 asks for the last ten, from
    // 1000 - 10 = 990, and an end past the file is cut to 999. A start at 1000 or a reversed range
    // gives 416, an empty body and the size after the asterisk.
    struct Caso {
        const char* rango;
        int estado;
        int64_t desde;
        int64_t n;
        const char* contentRange;
    } casos[] = {
        {"", 200, 0, 1000, ""},
        {"bytes=0-99", 206, 0, 100, "bytes 0-99/1000"},
        {"bytes=900-", 206, 900, 100, "bytes 900-999/1000"},
        {"bytes=-10", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=990-5000", 206, 990, 10, "bytes 990-999/1000"},
        {"bytes=1000-", 416, 0, 0, "bytes */1000"},
        {"bytes=5-2", 416, 0, 0, "bytes */1000"},
    };
    for (const auto& caso : casos) {
        const Respuesta r = pedir(path, caso.rango);
        EXPECT_EQ(r.estado, caso.estado) << caso.rango;
        EXPECT_EQ(r.largo.toLongLong(), caso.n) << caso.rango;
        EXPECT_EQ(r.cuerpo, generados(caso.desde, caso.n)) << caso.rango;
        EXPECT_EQ(r.rango.toStdString(), caso.contentRange) << caso.rango;
    }
    const Json cuenta = server.get("/__control/media/pedidos").json();
    // Seven cases, seven requests: the 416 answers count too, and the key is the path without its
    // query.
    EXPECT_EQ(cuenta["/__control/media/generado/a.bin"].get<int>(), 7);
}

TEST_F(DevServerMediosTest, InjectedFaultsHitTheirPathOnce) {
    const QString path = "/__control/media/generado/f.bin?bytes=5000";
    fallar("/__control/media/generado/f.bin", "403");
    EXPECT_EQ(pedir(path).estado, 403);
    fallar("/__control/media/generado/*", "404");
    EXPECT_EQ(pedir(path).estado, 404);

    fallar("/__control/media/generado/f.bin", "cut", 1200);
    const Respuesta cortada = pedir(path);
    EXPECT_EQ(cortada.largo, "5000");
    // The announced length stays 5000 while the body ends early; the test asks only for a shorter
    // body, not for exactly 1200 bytes.
    EXPECT_LT(cortada.cuerpo.size(), 5000);

    fallar("/__control/media/generado/f.bin", "stall", 10);
    QNetworkRequest pedido(QUrl(server.baseUrl() + path));
    // Sent without pedir(), which would wait up to 5 s for the end and keep the reply to itself.
    // The 10 bytes before the stall must already be readable.
    QPointer<QNetworkReply> atascada = red.get(pedido);
    EXPECT_FALSE(waitUntil([&] { return atascada->isFinished(); }, 300));
    EXPECT_EQ(atascada->bytesAvailable(), 10);
    atascada->abort();
    delete atascada;

    // Spent rules leave the path served normally; reset forgets pending ones.
    EXPECT_EQ(pedir(path).cuerpo, generados(0, 5000));
    fallar("/__control/media/generado/f.bin", "404");
    ASSERT_EQ(server.reset().status, 200);
    EXPECT_EQ(pedir(path).estado, 200);
    EXPECT_EQ(server.post("/__control/media", Json{{"path", "/x"}, {"fault", "lento"}}).status, 400);
}

TEST_F(DevServerMediosTest, UploadsNeedADeviceAndPreviewsAnswerPerAddress) {
    const auto token = server.signInDemo().token;
    EXPECT_EQ(pedir("/uploads/_vista-previa?url=x").estado, 401);
    const Respuesta imagen = pedir("/uploads/_vista-previa?url=https%3A%2F%2Fa.test%2Fi.png", {}, token);
    EXPECT_EQ(imagen.estado, 200);
    EXPECT_TRUE(imagen.cuerpo.startsWith("\x89PNG"));
    // %2F keeps the dots and slashes within one path segment of the URL.
    EXPECT_EQ(pedir("/uploads/..%2F..%2Fetc%2Fpasswd", {}, token).estado, 404);

    const auto vista = server.get("/api/link-preview?url=https%3A%2F%2Fej.test%2Fnota", token);
    ASSERT_EQ(vista.status, 200);
    EXPECT_EQ(vista.json()["dominio"], "ej.test");
    EXPECT_EQ(vista.json()["url"], "https://ej.test/nota");
    EXPECT_TRUE(vista.json()["titulo"].is_string());
    // An address without a preview answers a JSON null, distinct from the 401 without a token and
    // the 400 without a url.
    EXPECT_TRUE(server.get("/api/link-preview?url=https%3A%2F%2Fa.sin-vista", token).json().is_null());
    EXPECT_EQ(server.get("/api/link-preview?url=https%3A%2F%2Fej.test", {}).status, 401);
    EXPECT_EQ(server.get("/api/link-preview", token).status, 400);
}

}  // namespace
}  // namespace tolvan::test
