// Attachment sends and sends without upload through the workspace controller: the photo's
// turn in its chat's queue, upload progress, the size limit, cuts, replies, picture
// measuring, the envelopes and previews of stickers, events, polls, locations and contact
// cards, the demo workspace; and a photo and a work-log entry against tolvan-devserver.

#include "con_servidor.h"
#include "controller_fixture.h"

#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/domain/models/contacto_compartido.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/domain/models/ubicacion.h"
#include "net/support/memory_token_storage.h"
#include "features/workspace/presentation/controllers/send/progreso_de_subidas.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// The fake server hands this out as the account's upload limit in SetUp. It is small enough for a
// test to build a payload of exactly 1000 or 1001 bytes, and as it is under 1024 the failure texts
// show it as "1000 B" rather than in KB.
constexpr int64_t kLimite = 1000;

// The id doubles as the name, so a test has a single string to follow for each chat.
Json chatDe(const char* id, int64_t t) {
    return Json{{"id", id}, {"name", id}, {"isGroup", true}, {"lastMessageAtMs", t}};
}

// Stands in for the picture measuring hook. With a null gate it finishes without suspending, so
// the size is there at once. With a gate it stays suspended until the test opens it, and the gate
// must outlive the coroutine because only its pointer is kept. An empty size plays a picture that
// cannot be decoded.
QCoro::Task<std::optional<QSize>> medicionFalsa(Compuerta* compuerta, std::optional<QSize> tamanio) {
    if (compuerta) co_await *compuerta;
    co_return tamanio;
}

// A controller signed in with an upload limit of 1,000 bytes, chats "a" and "b", chat "a"
// open and the socket up.
class EnviosDeAdjuntosTest : public ControladorTest {
protected:
    // The order matters: the user and the chats must be in the fake server before loadFromBackend
    // reads them, and the chat is opened before the signals are connected, so a scroll asked for
    // while opening is not counted in bajadas.
    void SetUp() override {
        crear();
        servidor->me = {{"user", {{"id", "u-yo"}, {"name", "Renata"}, {"policies", {{"maxUploadBytes", kLimite}}}}}};
        servidor->chats = {chatDe("a", 300), chatDe("b", 200)};
        runTask(c->loadFromBackend());
        c->openChat("a");
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 2000));
        // The size tests compare against kLimite, so this stops the test here if the limit did not
        // travel from the user's policies to the controller.
        ASSERT_EQ(c->maxUploadBytes(), kLimite);
        QObject::connect(c.get(), &WorkspaceController::alBajarAlFinal, [this] { ++bajadas; });
        QObject::connect(c.get(), &WorkspaceController::alExplicarFallo,
                         [this](const QString&, const QString& id, const QString&) { explicados.push_back(id); });
        // The probe is replaced by a coroutine that answers true at once, so asking it touches no
        // real network.
        c->sondaDeInternet = []() -> QCoro::Task<std::optional<bool>> { return medicionDeRed(); };
        // Drops the notifications counted while loading and opening, so that each test sees only
        // its own.
        llamadas = 0;
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, hence the null check.
        if (c) c->dispose();
    }
    static QCoro::Task<std::optional<bool>> medicionDeRed() { co_return true; }

    // The clientTempIds of the "message.send" frames written so far.
    std::vector<std::string> salidos() const {
        // The ids come in the order the frames were written, and a frame sent twice appears twice.
        // Comparing the whole list therefore checks the order and also that nothing else left.
        std::vector<std::string> r;
        for (const auto& f : canal->enviadosDeTipo("message.send")) r.push_back(f.value("clientTempId", ""));
        return r;
    }
    // Returns the first frame with that id, or a null Json if there is none. On null, at() throws
    // and fails the test, but contains() just answers false, so a check that a key is absent means
    // something only once the frame is known to have left.
    Json sobreDe(const std::string& tempId) const {
        for (const auto& f : canal->enviadosDeTipo("message.send"))
            if (f.value("clientTempId", "") == tempId) return f;
        return Json();
    }
    // Must be read right after a send, before another message joins the chat, because it only
    // looks at the last position. The chat needs at least one message: back() on an empty array is
    // undefined.
    std::string ultimoId(const char* chatId) { return chat(chatId)["messages"].back().value("id", ""); }
    // Gives a reference into the chat's own list, so look the message up again after a step that
    // may change that list. A missing id records a failure without stopping the test and returns a
    // static empty object, which keeps the reference valid.
    const Json& mensaje(const char* chatId, const std::string& id) {
        for (const auto& m : chat(chatId)["messages"])
            if (m.value("id", "") == id) return m;
        static const Json nada = Json::object();
        ADD_FAILURE() << "no message " << id;
        return nada;
    }
    // Lets the loop run the store's writes and any notice.
    void girar() {
        // Advancing by zero gives the fake clock a turn without moving time on, so no confirmation
        // timeout comes due; then the Qt events already pending are processed.
        clock.advance(0);
        QCoreApplication::processEvents();
    }

    int bajadas = 0;
    std::vector<QString> explicados;
};

// ---- The photo's turn in its chat's queue ----

TEST_F(EnviosDeAdjuntosTest, PhotoUploadHoldsLaterTextsOfItsChatOnlyThenAllLeaveInOrder) {
    // Every upload waits at this gate until it is opened. The fake server keeps only its address,
    // so it has to live as long as the uploads that wait on it.
    Compuerta subidas;
    servidor->compuertaDeSubidas = &subidas;
    c->sendImageMessage(QByteArray(500, 'p'), QStringLiteral("foto.png"), QString());
    const std::string foto = ultimoId("a");
    EXPECT_EQ(bajadas, 1);
    // With no caption the preview falls back to the file name, while the envelope checked below
    // carries the fixed text "Foto" instead.
    EXPECT_EQ(chat("a")["lastMessage"], "[Imagen: foto.png]");
    c->sendMessage(QStringLiteral("uno"));
    const std::string uno = ultimoId("a");
    c->sendMessage(QStringLiteral("dos"));
    const std::string dos = ultimoId("a");
    // Another chat is opened while the photo uploads: its text leaves at once.
    c->openChat("b");
    // sendMessage takes no chat id and writes to the open chat, which is why "b" had to be opened
    // first.
    c->sendMessage(QStringLiteral("otra"));
    const std::string otra = ultimoId("b");
    // "uno" and "dos" are held behind the photo although they need no upload themselves; the queue
    // is per chat, so "otra" is the one frame out.
    EXPECT_EQ(salidos(), (std::vector<std::string>{otra}));
    EXPECT_EQ(mensaje("a", foto).at("status"), "pending");
    EXPECT_EQ(mensaje("a", foto).at("uploadProgress"), 0.0);

    subidas.abrir();
    ASSERT_TRUE(waitUntil([&] { return salidos().size() == 4; }, 2000));
    // Once the gate opens, chat "a" empties in the order the user wrote: the photo first, then
    // both texts.
    EXPECT_EQ(salidos(), (std::vector<std::string>{otra, foto, uno, dos}));
    const Json sobre = sobreDe(foto);
    EXPECT_EQ(sobre.at("chatId"), "a");
    EXPECT_EQ(sobre.at("payload"), (Json{{"text", "Foto"}, {"type", "image"}, {"mediaUrl", "/uploads/1-foto.png"}}));
    EXPECT_EQ(mensaje("a", foto).at("mediaUrl"), "/uploads/1-foto.png");
    EXPECT_EQ(mensaje("a", foto).at("uploadProgress"), 1.0);
    EXPECT_EQ(servidor->subidos, QStringList{QStringLiteral("foto.png")});
}

TEST_F(EnviosDeAdjuntosTest, FailedUploadReleasesTheTurnAndIsExplained) {
    // Makes the in-memory upload call fail with status 500.
    servidor->fallar["subirBytes"] = 500;
    c->sendFileMessage(QStringLiteral("plan.pdf"), QStringLiteral("300 B"), QByteArray(300, 'f'));
    const std::string archivo = ultimoId("a");
    c->sendMessage(QStringLiteral("después"));
    const std::string texto = ultimoId("a");
    girar();
    // The failed file never gets an envelope, and its failure frees the turn. If the turn stayed
    // taken, the text behind it would wait for good.
    EXPECT_EQ(salidos(), (std::vector<std::string>{texto}));
    const Json& m = mensaje("a", archivo);
    EXPECT_EQ(m.at("status"), "failed");
    EXPECT_FALSE(m.contains("uploadProgress"));
    EXPECT_TRUE(m.contains("falloCodigo"));
    // The explanation is not expected at once with the failure, so the test waits for the signal
    // instead of reading the list straight away.
    ASSERT_TRUE(waitUntil([&] { return !explicados.empty(); }, 2000));
    EXPECT_EQ(explicados.front(), QString::fromStdString(archivo));
}

TEST_F(EnviosDeAdjuntosTest, ProgressStaysBelowOneUntilTheEnvelopeIsQueued) {
    // This second gate stops the fake upload after it has reported its progress and before it
    // returns, a moment that otherwise passes too fast to observe.
    Compuerta tras;
    servidor->compuertaTrasAvanzar = &tras;
    c->sendImageMessage(QByteArray(10, 'p'), QStringLiteral("p.png"), QStringLiteral("hola"));
    const std::string foto = ultimoId("a");
    EXPECT_EQ(chat("a")["lastMessage"], "[Imagen] hola");
    // The upload has reported all its bytes but has not answered yet.
    EXPECT_EQ(mensaje("a", foto).at("uploadProgress"), 0.99);
    const auto registro = c->progresoDeSubidas().de(QString::fromStdString(foto));
    ASSERT_NE(registro, nullptr);
    // The two figures differ on purpose: the register holds the raw fraction, 10 of 10 bytes or
    // 1.0, while the message is held at 0.99 until its envelope is queued. A full bar thus means
    // more than bytes sent.
    EXPECT_EQ(registro->value(), 1.0);
    EXPECT_TRUE(salidos().empty());

    tras.abrir();
    ASSERT_TRUE(waitUntil([&] { return salidos().size() == 1; }, 2000));
    EXPECT_EQ(mensaje("a", foto).at("uploadProgress"), 1.0);
    // The register's entry goes away once the upload is over, and from then on the message alone
    // holds the final 1.0.
    EXPECT_EQ(c->progresoDeSubidas().de(QString::fromStdString(foto)), nullptr);
}

// ---- The size limit ----

struct CasoDeTamanio {
    const char* nombre;
    bool video;  // a file on disk; else bytes in memory
    int64_t tamanio;
    // Whether the attachment is expected to be uploaded and sent; when false it must fail without
    // a call to the server.
    bool sale;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const CasoDeTamanio& caso, std::ostream* os) { *os << caso.nombre; }

class LimiteDeTamanio : public EnviosDeAdjuntosTest, public ::testing::WithParamInterface<CasoDeTamanio> {};

// Each case sends the attachment and then a text. With 1000 bytes both leave in that order; with
// 1001 the attachment fails and the text leaves alone, which shows that a refusal does not keep
// the chat's turn.
TEST_P(LimiteDeTamanio, ExactlyTheLimitIsSentOneByteMoreFailsAtOnce) {
    const auto& caso = GetParam();
    const QByteArray bytes(static_cast<int>(caso.tamanio), 'x');
    std::optional<QCoro::Task<void>> video;
    QTemporaryDir dir;
    if (caso.video) {
        const QString path = dir.filePath(QStringLiteral("clip.mp4"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // The task is kept instead of awaited here, so that both kinds of attachment share the
        // steps below. Its message is already in the chat at this point, which lets ultimoId read
        // it before the task is run to its end.
        video = c->sendVideoFile(path, QStringLiteral("clip.mp4"), QString());
    } else {
        c->sendFileMessage(QStringLiteral("doc.bin"), QStringLiteral("1 KB"), bytes);
    }
    const std::string id = ultimoId("a");
    if (video) runTask(std::move(*video));
    c->sendMessage(QStringLiteral("después"));
    const std::string texto = ultimoId("a");
    girar();
    const Json& m = mensaje("a", id);
    if (caso.sale) {
        EXPECT_EQ(salidos(), (std::vector<std::string>{id, texto}));
        EXPECT_EQ(servidor->subidos.size(), 1);
        EXPECT_EQ(m.at("status"), "pending");
    } else {
        EXPECT_EQ(salidos(), (std::vector<std::string>{texto}));
        EXPECT_TRUE(servidor->subidos.isEmpty());
        // Neither upload call was made, from memory or from disk: the size is compared on the
        // client before anything is sent.
        EXPECT_EQ(servidor->cuantas("subirBytes") + servidor->cuantas("subirArchivo"), 0);
        EXPECT_EQ(m.at("status"), "failed");
        EXPECT_EQ(m.at("falloCodigo"), "muy_grande");
        EXPECT_EQ(m.at("falloTexto"), "Supera el máximo de 1000 B");
    }
}

// The names given by the last lambda become part of the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Casos, LimiteDeTamanio,
                         ::testing::Values(CasoDeTamanio{"archivoDelLimite", false, kLimite, true},
                                           CasoDeTamanio{"archivoDeUnByteMas", false, kLimite + 1, false},
                                           CasoDeTamanio{"videoDelLimite", true, kLimite, true},
                                           CasoDeTamanio{"videoDeUnByteMas", true, kLimite + 1, false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(EnviosDeAdjuntosTest, PickedFileOverTheLimitStandsAsFailedWithoutUpload) {
    // The limit itself is allowed: for 1000 bytes the answer is false and the chat gains no
    // message, so the caller can go on with the send.
    EXPECT_FALSE(c->avisarSiNoEntra(QStringLiteral("justo.pdf"), kLimite));
    EXPECT_TRUE(chat("a")["messages"].empty());

    c->startReply(Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "x"}});
    // True means the file was refused and a failed message already stands in the chat for it. Here
    // 2048 bytes exceed 1000, and 2048 / 1024 gives the "2 KB" shown.
    EXPECT_TRUE(c->avisarSiNoEntra(QStringLiteral("grande.pdf"), 2048));
    const Json& m = chat("a")["messages"].back();
    EXPECT_EQ(m.at("type"), "file");
    EXPECT_EQ(m.at("text"), "grande.pdf");
    EXPECT_EQ(m.at("size"), "2 KB");
    EXPECT_EQ(m.at("status"), "failed");
    EXPECT_EQ(m.at("falloCodigo"), "muy_grande");
    EXPECT_EQ(m.at("falloDetalle"),
              "Pesa 2 KB y el máximo por archivo es 1000 B. Probá comprimirlo o mandarlo en partes.");
    EXPECT_NE(c->respondiendoA(), nullptr);  // the reply target is not touched
    EXPECT_EQ(bajadas, 1);
    girar();
    EXPECT_TRUE(salidos().empty());
    EXPECT_EQ(servidor->cuantas("subirBytes"), 0);
    // The refused file is in the store from the start.
    ASSERT_FALSE(almacen->mensajes["a"].empty());
    EXPECT_EQ(almacen->mensajes["a"].back().at("falloCodigo"), "muy_grande");
}

// ---- Cuts, replies and picture measuring ----

TEST_F(EnviosDeAdjuntosTest, CutUploadFailsAsCanceladoWithoutNotice) {
    Compuerta subidas;
    servidor->compuertaDeSubidas = &subidas;
    c->sendImageMessage(QByteArray(10, 'p'), QStringLiteral("p.png"), QString());
    const std::string foto = ultimoId("a");
    c->sendMessage(QStringLiteral("detrás"));
    // The cut arrives while the upload is still waiting at the gate, so opening the gate
    // afterwards checks that a cancelled upload neither completes nor sends its envelope.
    c->cancelarEnvio(QString::fromStdString(foto));
    subidas.abrir();
    ASSERT_TRUE(waitUntil([&] { return mensaje("a", foto).value("status", "") == "failed"; }, 2000));
    girar();
    const Json& m = mensaje("a", foto);
    EXPECT_EQ(m.at("falloCodigo"), "cancelado");
    EXPECT_EQ(m.at("falloTexto"), "Envío cancelado");
    EXPECT_FALSE(m.contains("falloCausa"));
    EXPECT_FALSE(m.contains("uploadProgress"));
    // The last message of the chat is the text "detrás", released by the cut.
    EXPECT_EQ(salidos(), (std::vector<std::string>{ultimoId("a")}));
    EXPECT_TRUE(servidor->subidos.isEmpty());
    EXPECT_TRUE(explicados.empty());
    // The text behind it times out unconfirmed and is explained; the cut photo never is.
    clock.advance(20'000);
    ASSERT_TRUE(waitUntil([&] { return !explicados.empty(); }, 2000));
    EXPECT_EQ(explicados, (std::vector<QString>{QString::fromStdString(ultimoId("a"))}));
}

TEST_F(EnviosDeAdjuntosTest, ReplyIsTakenByOneAttachmentOnly) {
    c->startReply(Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "mirá"}, {"type", "image"}, {"mediaUrl", "/u/1.png"}});
    // An empty file name stays empty in the local message, but the upload and the envelope use
    // "archivo.bin", as the checks below show.
    c->sendFileMessage(QString(), QStringLiteral("10 B"), QByteArray(10, 'f'));
    const std::string primero = ultimoId("a");
    // The first attachment takes the reply target and clears it, so the second one has nothing
    // left to quote.
    EXPECT_EQ(c->respondiendoA(), nullptr);
    c->sendFileMessage(QStringLiteral("b.txt"), QStringLiteral("10 B"), QByteArray(10, 'f'));
    const std::string segundo = ultimoId("a");
    ASSERT_TRUE(waitUntil([&] { return salidos().size() == 2; }, 2000));
    // The local message keeps the quoted content so that it can be drawn without a lookup; the
    // envelope carries just the id, as replyToId.
    EXPECT_EQ(mensaje("a", primero).at("replyTo"),
              (Json{{"id", "m1"}, {"sender", "Ana"}, {"text", "mirá"}, {"type", "image"}, {"mediaUrl", "/u/1.png"}}));
    EXPECT_EQ(mensaje("a", primero).at("text"), "");
    EXPECT_EQ(sobreDe(primero).at("payload"), (Json{{"text", "archivo.bin"},
                                                    {"type", "file"},
                                                    {"mediaUrl", "/uploads/1-archivo.bin"},
                                                    {"size", "10 B"},
                                                    {"replyToId", "m1"}}));
    EXPECT_FALSE(mensaje("a", segundo).contains("replyTo"));
    EXPECT_FALSE(sobreDe(segundo).at("payload").contains("replyToId"));
}

TEST_F(EnviosDeAdjuntosTest, DimensionsTravelOnlyWhenMeasuredBeforeTheUploadEnded) {
    Compuerta medicion;
    Compuerta* compuerta = nullptr;
    // The gate pointer is captured by reference and read on each call, so the same hook measures
    // at once for the first picture and waits for the second.
    c->medirImagen = [&compuerta](QByteArray) { return medicionFalsa(compuerta, QSize(640, 480)); };
    c->addScreenshotMessage(QByteArray(10, 'c'));
    const std::string pronto = ultimoId("a");
    EXPECT_EQ(chat("a")["lastMessage"], "[Imagen: Captura de pantalla]");
    // Must be set before the send below, because the hook reads it when the controller asks for
    // the measurement.
    compuerta = &medicion;
    c->sendImageMessage(QByteArray(10, 'p'), QStringLiteral("t.png"), QString());
    const std::string tarde = ultimoId("a");
    ASSERT_TRUE(waitUntil([&] { return salidos().size() == 2; }, 2000));
    EXPECT_EQ(sobreDe(pronto).at("payload").at("width"), 640);
    EXPECT_EQ(sobreDe(pronto).at("payload").at("height"), 480);
    EXPECT_EQ(sobreDe(pronto).at("payload").at("text"), "Foto");
    EXPECT_EQ(servidor->subidos.front(), QStringLiteral("captura.png"));
    EXPECT_FALSE(sobreDe(tarde).at("payload").contains("width"));
    EXPECT_FALSE(mensaje("a", tarde).contains("width"));
    // Reset so that the check at the end counts only a notification caused by the late
    // measurement.
    llamadas = 0;
    medicion.abrir();
    girar();
    // The envelope has already left without dimensions, yet the late result still reaches the
    // local message, where the picture's space can be laid out.
    EXPECT_EQ(mensaje("a", tarde).at("width"), 640);
    EXPECT_EQ(mensaje("a", tarde).at("height"), 480);
    EXPECT_GE(llamadas, 1);
}

TEST_F(EnviosDeAdjuntosTest, UndecodablePictureIsSentWithoutDimensions) {
    // An empty result must not block the send: the photo leaves, and both the message and the
    // envelope lack the width key instead of holding a zero.
    c->medirImagen = [](QByteArray) { return medicionFalsa(nullptr, std::nullopt); };
    c->sendImageMessage(QByteArray(10, 'p'), QStringLiteral("roto.jpg"), QString());
    const std::string id = ultimoId("a");
    ASSERT_TRUE(waitUntil([&] { return salidos().size() == 1; }, 2000));
    EXPECT_FALSE(sobreDe(id).at("payload").contains("width"));
    EXPECT_FALSE(mensaje("a", id).contains("width"));
}

TEST_F(EnviosDeAdjuntosTest, AudioFileIsUploadedFromDiskWithItsDuration) {
    // The file does not exist on disk, so the fake upload works from the call alone. An empty name
    // becomes "audio.m4a", not the "existe.m4a" of the path, and 75 seconds show as 1 minute 15,
    // "1:15".
    runTask(c->enviarArchivoDeAudio(QString(), QStringLiteral("/no/existe.m4a"), 75));
    const std::string id = ultimoId("a");
    EXPECT_EQ(chat("a")["lastMessage"], "🎤 Nota de voz (1:15)");
    EXPECT_EQ(mensaje("a", id).at("localPath"), "/no/existe.m4a");
    EXPECT_EQ(sobreDe(id).at("payload"),
              (Json{{"text", "audio.m4a"}, {"type", "audio"}, {"mediaUrl", "/uploads/1-audio.m4a"}, {"duration", 75}}));
}

// ---- Sends without upload ----

const Json kRespuesta = {{"id", "m1"}, {"sender", "Ana"}, {"text", "x"}, {"type", "user"}};

// The title has spaces around it on purpose: the preview must read "Evento: Asado". These helpers
// build an equal value on every call, once to send it and again to compute the expected payload.
Evento asado() {
    return Evento::desdeLocal(QStringLiteral(" Asado "), QDate(2026, 5, 1), 20, 30, QStringLiteral("Casa"));
}
NuevaEncuesta encuesta() {
    return NuevaEncuesta(QStringLiteral("¿Qué día?"), {QStringLiteral("Lunes"), QStringLiteral("Martes")}, false,
                         false);
}
Ubicacion plaza() {
    Ubicacion u;
    u.lat = -34.6037;
    u.lng = -58.3816;
    u.address = QStringLiteral("Plaza de Mayo");
    return u;
}

struct CasoSinSubida {
    const char* nombre;
    // Runs the send under test on the controller, with a reply already started in chat "a".
    std::function<void(WorkspaceController&)> enviar;
    const char* tipo;
    const char* vistaPrevia;
    // A function rather than a value, so the payload is built when the test runs and not while the
    // cases are being registered.
    std::function<Json()> payload;  // without "replyToId"
    // When false the message goes out without the quote and the reply target must still be
    // standing afterwards, as with the poll.
    bool llevaRespuesta;
    bool baja;  // scrolls the feed
};

void PrintTo(const CasoSinSubida& caso, std::ostream* os) { *os << caso.nombre; }

class EnvioSinSubidaTest : public EnviosDeAdjuntosTest, public ::testing::WithParamInterface<CasoSinSubida> {};

TEST_P(EnvioSinSubidaTest, OptimisticMessagePreviewAndEnvelope) {
    const auto& caso = GetParam();
    // Taken before the send because a sticker must leave this time as it was, while the other
    // kinds set it to "Ahora".
    const Json tiempoAntes = chat("a").value("lastMessageTime", Json());
    c->startReply(kRespuesta);
    caso.enviar(*c);
    const std::string id = ultimoId("a");
    const Json& m = mensaje("a", id);
    EXPECT_EQ(m.at("type"), caso.tipo);
    EXPECT_EQ(m.at("status"), "pending");
    EXPECT_EQ(m.at("isMe"), true);
    EXPECT_EQ(chat("a").value("lastMessage", Json()), caso.vistaPrevia);
    EXPECT_EQ(m.contains("replyTo"), caso.llevaRespuesta);
    // The target is cleared exactly when the message took it; a reply that was not used is kept
    // for the next send.
    EXPECT_EQ(c->respondiendoA() == nullptr, caso.llevaRespuesta);
    EXPECT_EQ(bajadas, caso.baja ? 1 : 0);
    if (std::string(caso.tipo) == "sticker")
        EXPECT_EQ(chat("a").value("lastMessageTime", Json()), tiempoAntes);
    else
        EXPECT_EQ(chat("a").value("lastMessageTime", Json()), "Ahora");
    EXPECT_GE(llamadas, 1);

    girar();
    ASSERT_EQ(salidos(), (std::vector<std::string>{id}));
    Json esperado = caso.payload();
    if (caso.llevaRespuesta) esperado["replyToId"] = "m1";
    EXPECT_EQ(sobreDe(id).at("chatId"), "a");
    EXPECT_EQ(sobreDe(id).at("payload"), esperado);
    // Kept in the store from the moment it shows, so that a restart cannot lose it.
    ASSERT_FALSE(almacen->mensajes["a"].empty());
    EXPECT_EQ(almacen->mensajes["a"].back().at("id"), id);
    EXPECT_EQ(almacen->mensajes["a"].back().at("status"), "pending");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnvioSinSubidaTest,
    ::testing::Values(
        CasoSinSubida{"sticker", [](WorkspaceController& c) { c.sendSticker(QStringLiteral("/u/s.webp")); }, "sticker",
                      "[Sticker]",
                      [] {
                          // A sticker travels without a text key, so an envelope with even an
                          // empty text would fail the comparison.
                          return Json{{"type", "sticker"}, {"mediaUrl", "/u/s.webp"}};
                      },
                      true, false},
        CasoSinSubida{"evento", [](WorkspaceController& c) { c.enviarEvento(asado()); }, "event", "📅 Evento: Asado",
                      [] {
                          return Json{{"type", "event"},
                                      {"text", textoDeEvento(asado()).toStdString()},
                                      {"event", asado().aPayload()}};
                      },
                      true, true},
        CasoSinSubida{"encuesta", [](WorkspaceController& c) { c.sendPoll(encuesta()); }, "poll",
                      "📊 Encuesta: ¿Qué día?",
                      [] {
                          return Json{{"type", "poll"}, {"text", "¿Qué día?"}, {"poll", encuesta().aPayload()}};
                      },
                      false, true},
        CasoSinSubida{"ubicacion", [](WorkspaceController& c) { c.enviarUbicacion(plaza()); }, "location",
                      "📍 Ubicación: Plaza de Mayo",
                      [] {
                          return Json{{"type", "location"},
                                      {"text", textoDeUbicacion(plaza()).toStdString()},
                                      {"location", plaza().aPayload()}};
                      },
                      true, true},
        CasoSinSubida{
            "contacto",
            [](WorkspaceController& c) {
                // The padded name and the blank phone check the cleaning: the text becomes
                // "Contacto: Ana", and the envelope identifies the contact by userId alone.
                c.compartirContactos({Json{{"id", "u-ana"}, {"name", " Ana "}, {"phone", " "}}});
            },
            "contact", "👤 Contacto: Ana",
            [] {
                return Json{{"type", "contact"}, {"text", "Contacto: Ana"}, {"contact", {{"userId", "u-ana"}}}};
            },
            true, true}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(EnviosDeAdjuntosTest, InvalidValuesLeaveChatPreviewAndReplyUntouched) {
    const Json antes = chat("a");
    c->startReply(kRespuesta);
    // Starting the reply may notify, so the count is cleared after it and before the invalid
    // sends.
    llamadas = 0;
    // Each value breaks one rule: a blank title, a poll with a single option, a latitude of 91
    // when the range ends at 90, contacts with a blank name or without an id, and an empty sticker
    // address. None may notify or use up the reply.
    c->enviarEvento(Evento::desdeLocal(QStringLiteral("   "), QDate(2026, 5, 1)));
    c->sendPoll(NuevaEncuesta(QStringLiteral("¿Sí?"), {QStringLiteral("Sí")}, false, false));
    Ubicacion fuera;
    fuera.lat = 91;
    c->enviarUbicacion(fuera);
    c->compartirContactos({Json{{"id", "u1"}, {"name", "  "}}, Json{{"name", "Sin id"}}});
    c->sendSticker(QString());
    girar();
    EXPECT_EQ(chat("a"), antes);
    EXPECT_NE(c->respondiendoA(), nullptr);
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(bajadas, 0);
    EXPECT_TRUE(salidos().empty());
}

TEST_F(EnviosDeAdjuntosTest, SharedContactsLeaveInOrderAndOnlyTheFirstAnswers) {
    c->startReply(kRespuesta);
    // Of the four contacts the one without an id is skipped, so three messages are left: Ana at 0,
    // Renata at 1 and Beto at 2. The positions checked below count only those.
    c->compartirContactos({Json{{"id", "u-ana"}, {"name", "Ana"}}, Json{{"name", "Sin id"}},
                           Json{{"id", "u-yo"}, {"name", "Renata"}, {"username", "renata"}},
                           Json{{"id", "u-beto"}, {"name", "Beto"}}});
    const Json& mensajes = chat("a")["messages"];
    ASSERT_EQ(mensajes.size(), 3u);
    EXPECT_EQ(chat("a")["lastMessage"], "👤 Contacto: Beto");
    // One scroll for the whole batch, not one per contact.
    EXPECT_EQ(bajadas, 1);
    EXPECT_TRUE(mensajes[0].contains("replyTo"));
    EXPECT_FALSE(mensajes[1].contains("replyTo"));
    EXPECT_FALSE(mensajes[2].contains("replyTo"));
    // The contact's isMe tells whether the card is the signed-in user's, "u-yo", not who sent it;
    // all three are sent by that user.
    EXPECT_EQ(mensajes[1].at("contact").at("isMe"), true);
    EXPECT_EQ(mensajes[1].at("contact").at("username"), "renata");
    EXPECT_EQ(mensajes[0].at("contact").at("isMe"), false);
    EXPECT_EQ(mensajes[0].at("senderId"), "u-yo");
    girar();
    const auto ids = salidos();
    ASSERT_EQ(ids.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ids[i], mensajes[i].value("id", ""));
    EXPECT_EQ(sobreDe(ids[0]).at("payload").at("replyToId"), "m1");
    EXPECT_FALSE(sobreDe(ids[1]).at("payload").contains("replyToId"));
}

TEST_F(EnviosDeAdjuntosTest, RichSendsWaitBehindAnUploadingPhoto) {
    Compuerta subidas;
    servidor->compuertaDeSubidas = &subidas;
    c->sendImageMessage(QByteArray(10, 'p'), QStringLiteral("p.png"), QString());
    const std::string foto = ultimoId("a");
    // Polls and stickers have nothing to upload but still take a turn in the chat's queue, so they
    // cannot overtake the photo.
    c->sendPoll(encuesta());
    const std::string poll = ultimoId("a");
    c->sendSticker(QStringLiteral("/u/s.webp"));
    const std::string sticker = ultimoId("a");
    girar();
    EXPECT_TRUE(salidos().empty());
    subidas.abrir();
    ASSERT_TRUE(waitUntil([&] { return salidos().size() == 3; }, 2000));
    EXPECT_EQ(salidos(), (std::vector<std::string>{foto, poll, sticker}));
}

// ---- Demo workspace ----

class EnviosDeMuestraTest : public ControladorTest {
protected:
    void SetUp() override {
        // There is no account here: the chat is given directly, and its id is "1".
        crear(false, JsonList{Json{{"id", "1"}, {"name", "Demo"}, {"messages", Json::array()}}});
        QObject::connect(c.get(), &WorkspaceController::alBajarAlFinal, [this] { ++bajadas; });
    }
    // The demo talks to its channel in plain text, so whatever does not parse as JSON is a chat
    // text; JSON frames are left out.
    std::vector<QString> textosPlanos() const {
        std::vector<QString> r;
        for (const auto& t : canal->enviados)
            if (!tryParseJson(t.toStdString())) r.push_back(t);
        return r;
    }
    int bajadas = 0;
};

TEST_F(EnviosDeMuestraTest, UploadsAreSimulatedAndNothingIsQueued) {
    ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 2000));
    // A caption made only of spaces counts as none, so the text falls back to the file name.
    c->sendImageMessage(QByteArray(5, 'i'), QStringLiteral("f.png"), QStringLiteral("  "));
    // Copied, because the sends that follow add to the same list and could move its elements.
    const Json imagen = chat("1")["messages"].back();
    EXPECT_EQ(imagen.at("text"), "Foto: f.png");
    EXPECT_EQ(imagen.at("uploadProgress"), 0.1);
    EXPECT_FALSE(imagen.contains("status"));
    EXPECT_EQ(chat("1")["lastMessage"], "[Imagen: f.png]");
    c->sendFileMessage(QStringLiteral("a.pdf"), QStringLiteral("5 B"), QByteArray(5, 'f'));
    EXPECT_EQ(chat("1")["messages"].back().at("size"), "5 B");
    c->addScreenshotMessage(QByteArray(5, 'c'));
    EXPECT_EQ(chat("1")["messages"].back().at("text"), "Captura de pantalla enviada");
    // 1 << 40 bytes is 1 TiB, and it is still accepted: the demo applies no size limit. The shift
    // is done on int64_t since it would overflow an int.
    EXPECT_FALSE(c->avisarSiNoEntra(QStringLiteral("enorme.iso"), int64_t{1} << 40));
    runTask(c->sendVideoFile(QStringLiteral("/v/c.mp4"), QStringLiteral("c.mp4"), QString(), 10, 20));
    const Json videoDemo = chat("1")["messages"].back();
    EXPECT_EQ(videoDemo.at("type"), "video");
    EXPECT_FALSE(videoDemo.contains("status"));
    EXPECT_FALSE(videoDemo.contains("localPath"));
    EXPECT_FALSE(videoDemo.contains("recorteDesdeMs"));
    runTask(c->enviarArchivoDeAudio(QStringLiteral("n.m4a"), QStringLiteral("/a/n.m4a"), 3));
    c->sendSticker(QStringLiteral("/u/s.webp"));
    // The four are the picture, the file, the screenshot and the video, so the two sends just
    // before left nothing behind.
    EXPECT_EQ(chat("1")["messages"].size(), 4u);  // neither the audio file nor the sticker
    c->sendPoll(encuesta());
    const Json poll = chat("1")["messages"].back();
    EXPECT_TRUE(QString::fromStdString(poll.value("id", "")).startsWith(QLatin1String("poll-")));
    EXPECT_FALSE(poll.contains("status"));
    c->compartirContactos({Json{{"name", "Sin id"}}});
    // Unlike the signed-in workspace, the demo accepts a contact without an id, for no server has
    // to resolve it.
    EXPECT_EQ(chat("1")["messages"].back().at("contact").at("name"), "Sin id");

    // At 400 ms the simulated upload is part way, between the 0.1 it started with and 1.0, and no
    // text may have gone out. After 5 seconds more it is complete and the texts describing the
    // attachments have been written.
    clock.advance(400);
    const double aMitad = chat("1")["messages"][0].at("uploadProgress").get<double>();
    EXPECT_GT(aMitad, 0.1);
    EXPECT_LT(aMitad, 1.0);
    EXPECT_TRUE(textosPlanos().empty());
    clock.advance(5000);
    EXPECT_EQ(chat("1")["messages"][0].at("uploadProgress"), 1.0);
    const auto planos = textosPlanos();
    EXPECT_NE(std::find(planos.begin(), planos.end(), QStringLiteral("[Archivo Adjunto: Imagen - f.png]")),
              planos.end());
    EXPECT_NE(std::find(planos.begin(), planos.end(), QStringLiteral("[Archivo Adjunto: Archivo - a.pdf]")),
              planos.end());
    EXPECT_NE(std::find(planos.begin(), planos.end(), QStringLiteral("[Archivo Adjunto: Captura de pantalla]")),
              planos.end());
    EXPECT_TRUE(canal->enviadosDeTipo("message.send").empty());
}

TEST_F(EnviosDeMuestraTest, WorkLogEntryNeedsTheServer) {
    // Shared with the controller, so the test can look at the same object after the call.
    auto adjunto = std::make_shared<AdjuntoParaSubir>();
    adjunto->bytes = QByteArray(4, 'a');
    adjunto->nombre = QStringLiteral("a.png");
    adjunto->tipo = QStringLiteral("foto");
    try {
        runTask(c->registrarTrabajo(QStringLiteral("t1"), {adjunto}, nullptr, QStringLiteral("hecho")));
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Registrar trabajo necesita el server");
    }
    // The refusal comes before any upload: the attachment still has no address.
    EXPECT_FALSE(adjunto->mediaUrl);
}

// ---- Against tolvan-devserver ----

class AdjuntosContraElServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it must be checked
        // here before the session is used.
        if (HasFatalFailure()) return;
        c = std::make_unique<WorkspaceController>(opciones());
        // No measuring hook: the controller reads the size from the picture's header.
        runTask(c->loadFromBackend());
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
        c->openChat("1");
    }
    // Null means that the chat has no timeline or no message with that id. The pointer leads into
    // the timeline, so the waits look the message up again on every pass instead of keeping it.
    const Json* porId(const std::string& id) {
        const CronologiaDelChat* mensajes = c->mensajesDe(QStringLiteral("1"));
        if (!mensajes) return nullptr;
        for (const auto& m : *mensajes)
            if (m.value("id", "") == id) return &m;
        return nullptr;
    }
    std::string ultimoId() { return c->mensajesDe(QStringLiteral("1"))->ultimo()->value("id", ""); }

    // Encodes a real PNG, because without a measuring hook the dimensions come from its header and
    // made-up bytes would give none.
    static QByteArray png(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QByteArray out;
        QBuffer b(&out);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        return out;
    }
};

TEST_F(AdjuntosContraElServidor, PhotoIsUploadedServedBackAndConfirmed) {
    const QByteArray bytes = png(64, 48);
    c->sendImageMessage(bytes, QStringLiteral("foto.png"), QStringLiteral("desde el test"));
    // The temporary id has to be read now: on confirmation the message takes another id, and the
    // search by this one then finds nothing.
    const std::string tempId = ultimoId();
    ASSERT_TRUE(waitUntil([&] { return c->confirmado(QString::fromStdString(tempId)); }, 10000));
    EXPECT_EQ(porId(tempId), nullptr);
    const Json& m = *c->mensajesDe(QStringLiteral("1"))->ultimo();
    EXPECT_EQ(m.at("type"), "image");
    EXPECT_EQ(m.at("text"), "desde el test");
    EXPECT_EQ(m.at("width"), 64);
    EXPECT_EQ(m.at("height"), 48);
    const QString url = QString::fromStdString(m.value("mediaUrl", ""));
    ASSERT_TRUE(url.startsWith(QLatin1String("/uploads/"))) << url.toStdString();
    // The round trip ends here: the server returns at that address the same bytes that were sent.
    EXPECT_EQ(server.get(url, session.token).body, bytes);
}

TEST_F(AdjuntosContraElServidor, ServersSizeRefusalIsMuyGrandeWithItsLimit) {
    const Json cuerpo = {{"error", "El archivo supera el máximo permitido."}, {"maxBytes", 1048576}};
    // The next upload alone is answered with 413 and this body. The file has just 5000 bytes, so
    // the refusal comes from the server and not from the local check, and "1 MB" comes from its
    // maxBytes, 1048576 = 1024 * 1024.
    server.failNext(QStringLiteral("/api/upload"), 413, 1, &cuerpo);
    c->sendFileMessage(QStringLiteral("informe.pdf"), QStringLiteral("5 KB"), QByteArray(5000, 'x'));
    const std::string id = ultimoId();
    ASSERT_TRUE(waitUntil([&] { return porId(id) && porId(id)->value("status", "") == "failed"; }, 10000));
    EXPECT_EQ(porId(id)->at("falloCodigo"), "muy_grande");
    EXPECT_EQ(porId(id)->at("falloTexto"), "Supera el máximo de 1 MB");
}

TEST_F(AdjuntosContraElServidor, WorkLogEntryUploadsWhatIsMissingThenPosts) {
    auto hecho = std::make_shared<AdjuntoParaSubir>();
    hecho->bytes = QByteArray(100, 'a');
    hecho->nombre = QStringLiteral("ya.txt");
    hecho->tipo = QStringLiteral("archivo");
    // An attachment that already has an address is not uploaded again, and this one must come out
    // in the entry unchanged and in first place.
    hecho->mediaUrl = QStringLiteral("/uploads/ya.txt");
    auto nuevo = std::make_shared<AdjuntoParaSubir>();
    nuevo->bytes = png(8, 8);
    nuevo->nombre = QStringLiteral("foto.png");
    nuevo->tipo = QStringLiteral("foto");
    std::vector<double> avances;
    const EntradaDeHistorial entrada = runTask(c->registrarTrabajo(
        QStringLiteral("t1"), {hecho, nuevo}, [&](double f) { avances.push_back(f); }, QStringLiteral("Listo")));
    EXPECT_EQ(entrada.kind, "trabajo");
    EXPECT_EQ(entrada.text, "Listo");
    ASSERT_EQ(entrada.adjuntos.size(), 2u);
    EXPECT_EQ(entrada.adjuntos[0].mediaUrl, "/uploads/ya.txt");
    // The controller writes the new address into the shared attachment, so a later attempt with
    // the same object would find it already uploaded.
    ASSERT_TRUE(nuevo->mediaUrl);
    EXPECT_EQ(entrada.adjuntos[1].mediaUrl, *nuevo->mediaUrl);
    EXPECT_EQ(server.get(*nuevo->mediaUrl, session.token).body, nuevo->bytes);
    ASSERT_FALSE(avances.empty());
    // The 100 bytes of the attachment already uploaded count as done from the start. With a
    // picture of n bytes the first report is therefore at least 100 / (100 + n), never near zero,
    // and the last one is exactly 1.
    EXPECT_GE(avances.front(), 100.0 / (100 + nuevo->bytes.size()));
    EXPECT_EQ(avances.back(), 1.0);
}

}  // namespace
}  // namespace tolvan::test
