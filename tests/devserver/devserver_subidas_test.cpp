// tolvan-devserver's uploads: stored under a name of the server's, served with a token,
// refused past the size limit.

#include "devserver/prueba_del_devserver.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>

namespace tolvan::test {
namespace {

// Posts one file as the client does (QHttpMultiPart, field "file").
DevServer::Response upload(DevServer& server, const QByteArray& bytes, const QString& fileName, const QString& token,
                           const QByteArray& contentType = "image/png", int timeoutMs = 60000) {
    QNetworkAccessManager network;
    // Keeps a proxy configured on the machine from getting between the test and the loopback
    // address.
    network.setProxy(QNetworkProxy::NoProxy);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    // The name goes in as given, with its slashes and dots, so a test can send a path as a file
    // name.
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
    file.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    file.setBody(bytes);
    multipart->append(file);
    QNetworkRequest request(QUrl(server.baseUrl() + "/api/upload"));
    // An empty token sends no Authorization header at all, which is how the test without a sign-in
    // gets its 401.
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QPointer<QNetworkReply> reply = network.post(request, multipart);
    // The multipart must live as long as the transfer, so the reply owns it. The manager in turn
    // owns the reply, which frees both when the time-out below returns early.
    multipart->setParent(reply);
    DevServer::Response response;
    // On a time-out the default Response goes back, with status 0 as for any request without an
    // HTTP answer.
    if (!waitUntil([&] { return reply->isFinished(); }, timeoutMs)) return response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    delete reply;
    return response;
}

TEST_F(devserver, UploadIsStoredUnderAServerNameAndServedOnlyWithAToken) {
    const auto token = server.signInDemo().token;
    // Eight bytes of PNG signature and 5000 of filler, 5008 in all; the comparison below expects
    // them back unchanged.
    const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, '\x07');
    const auto stored = upload(server, bytes, QStringLiteral("../../mi foto.PNG"), token);
    ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
    const std::string url = stored.json()["url"].get<std::string>();
    EXPECT_TRUE(url.starts_with("/uploads/"));
    EXPECT_TRUE(url.ends_with(".png"));
    EXPECT_EQ(url.find("foto"), std::string::npos);  // never the client's name
    EXPECT_EQ(url.find(".."), std::string::npos);

    const auto back = server.get(QString::fromStdString(url), token);
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(back.body, bytes);
    EXPECT_EQ(server.get(QString::fromStdString(url)).status, 401);
    EXPECT_EQ(server.get(QString::fromStdString(url), QStringLiteral("otro")).status, 401);
    // Sent with a valid token, so that the 404 is about the path and not about signing in. %2F is
    // an encoded slash, so the name decodes to ../../etc/passwd.
    EXPECT_EQ(server.get("/uploads/..%2F..%2Fetc%2Fpasswd", token).status, 404);
    EXPECT_EQ(server.get("/uploads/0123456789abcdef0123456789abcdef.png", token).status, 404);
}

TEST_F(devserver, UploadRefusals) {
    const auto token = server.signInDemo().token;
    EXPECT_EQ(upload(server, "abc", QStringLiteral("a.txt"), {}).status, 401);
    const auto notMultipart = server.request("POST", "/api/upload", "{}", token);
    EXPECT_EQ(notMultipart.status, 400);
    EXPECT_TRUE(notMultipart.json().contains("error"));
    // A complete body with one part and its closing boundary; only the field name differs from
    // "file", so the 400 is for the missing field.
    const QByteArray noFile = "--b\r\nContent-Disposition: form-data; name=\"otro\"\r\n\r\nx\r\n--b--\r\n";
    const auto missing = server.request("POST", "/api/upload", noFile, token, "multipart/form-data; boundary=b");
    EXPECT_EQ(missing.status, 400);
    EXPECT_EQ(missing.json()["error"], "Falta el archivo (campo file).");
}

// The client allows 60 MB per file; the server takes exactly that and refuses one byte more.
TEST_F(devserver, SixtyMegabyteUploadRoundTripsAndOneByteMoreIs413) {
    const auto token = server.signInDemo().token;
    // 60 * 1024 * 1024 = 62914560 bytes. It counts the file alone: the accepted request is larger,
    // as the part headers come on top.
    const qsizetype limit = 60LL * 1024 * 1024;
    QByteArray big(limit, '\0');
    // Marks the start of each 4096-byte block with its number cut to one byte, so block 257 gets
    // 1. Blocks that change places within a run of 256 therefore change the hash.
    for (qsizetype i = 0; i < big.size(); i += 4096) big[i] = char(i / 4096);
    const auto stored = upload(server, big, QStringLiteral("video.mp4"), token, "video/mp4");
    ASSERT_EQ(stored.status, 200) << stored.body.left(200).toStdString();
    const auto back =
        server.request("GET", QString::fromStdString(stored.json()["url"].get<std::string>()), {}, token, {}, 60000);
    ASSERT_EQ(back.status, 200);
    EXPECT_EQ(back.body.size(), big.size());
    // Comparing hashes keeps a failure message to 32 bytes a side instead of the whole file.
    EXPECT_EQ(QCryptographicHash::hash(back.body, QCryptographicHash::Sha256),
              QCryptographicHash::hash(big, QCryptographicHash::Sha256));

    // Comes after the hash check, which needs the original bytes; the size is now 62914561.
    big.append('x');
    const auto tooBig = upload(server, big, QStringLiteral("video.mp4"), token, "video/mp4");
    EXPECT_EQ(tooBig.status, 413);
    EXPECT_EQ(tooBig.json()["maxBytes"], limit);
}

}  // namespace
}  // namespace tolvan::test
