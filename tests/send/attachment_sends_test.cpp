// Attachment sends in their chat's turn: uploads with progress, the size limit, cuts,
// upload failures and retries, against a manual clock and fake uploads.

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "core/net/api_exception.h"
#include "core/net/corte_de_subida.h"
#include "features/workspace/presentation/controllers/send/cola_de_envios.h"
#include "features/workspace/presentation/controllers/send/envios_de_adjuntos.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"
#include "features/workspace/presentation/controllers/send/progreso_de_subidas.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {
namespace {

// An upload that reports the given fractions, one every `pasoMs`, then gives its URL or
// fails; a fired cut handle makes it fail as the real transport does.
struct GuionDeSubida {
    // With the defaults, 0.5 is reported at 1000 ms, 1.0 at 2000 ms, and the URL comes at 3000 ms:
    // one more step than there are fractions.
    int64_t pasoMs = 1000;
    std::vector<double> avances{0.5, 1.0};
    QString url = QStringLiteral("/uploads/foto.png");
    // Thrown after the last step, once all the fractions were reported. Null means the upload
    // succeeds.
    std::exception_ptr error;
};

// Takes the script by value so that it lives in the coroutine's frame across the sleeps. The clock
// is a plain pointer and must outlive the upload.
QCoro::Task<QString> subidaFalsa(Clock* clock, GuionDeSubida guion, EnvioDeAdjunto::AlAvanzar alAvanzar,
                                 std::shared_ptr<CorteDeSubida> corte) {
    for (double a : guion.avances) {
        co_await clock->sleep(guion.pasoMs);
        // A cut is noticed only when the current sleep ends, and before reporting, so the fraction
        // due at that step is never delivered.
        if (corte->disparado())
            throw ApiException(std::nullopt, QStringLiteral("cancelado"), TransportErrorKind::cancelled);
        alAvanzar(a);
    }
    co_await clock->sleep(guion.pasoMs);
    // Covers a cut made during the last wait. It comes before the scripted error and the URL, so a
    // cut wins over both.
    if (corte->disparado())
        throw ApiException(std::nullopt, QStringLiteral("cancelado"), TransportErrorKind::cancelled);
    if (guion.error) std::rethrow_exception(guion.error);
    co_return guion.url;
}

class EnviosDeAdjuntosTest : public ::testing::Test {
protected:
    // `cola` and `envios` are declared after both hosts, so the references handed over here are to
    // members already built. Each host is passed twice, as host and as controller context.
    EnviosDeAdjuntosTest()
        : cola(clock, enlacesDeCola(), enlacesDeCola()), envios(cola, progreso, enlaces(), enlaces()) {}

    // The owner's side of the queue: keeps what is written.
    struct DuenoDeCola final : ColaDeEnvios::Anfitrion, ContextoDelControlador {
        explicit DuenoDeCola(EnviosDeAdjuntosTest& t) : t(t) {}
        void escribir(const Json& s, bool) override { t.escritos.push_back(s); }
        bool peerBloqueado(const QString&) const override { return false; }
        void alVencer(const QString&, const QString&) override {}
        void alBloqueado(const QString&, const QString&) override {}
        // Both hosts read the fixture's flag, so a test disposes of the queue's owner and the
        // sends' owner in one assignment.
        bool descartado() const override { return t.descartado; }
        void notificar() override {}
        QString chatActivoId() const override { return {}; }
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        void sinGuardar(const QString&, const QString&) override {}
        EnviosDeAdjuntosTest& t;
    };

    // The owner's side of the sends, over the fixture's chats.
    struct Dueno final : EnviosDeAdjuntos::Anfitrion, ContextoDelControlador {
        explicit Dueno(EnviosDeAdjuntosTest& t) : t(t) {}
        // Null when the message was removed. The pointer goes into a vector, so adding or erasing
        // messages in that chat may invalidate it.
        Json* mensaje(const QString& chatId, const QString& id) {
            auto& lista = t.chats[chatId];
            for (auto& m : lista)
                if (m.value("id", "") == id.toStdString()) return &m;
            return nullptr;
        }
        bool cambiarMensaje(const QString& chatId, const QString& id,
                            const std::function<void(Json&)>& cambio) override {
            Json* m = mensaje(chatId, id);
            if (m) cambio(*m);
            return m != nullptr;
        }
        // Keeps a copy of the message as it is at the time of the call, so later changes do not
        // show in it.
        void guardarNoEnviado(const QString& chatId, const QString& id) override {
            if (Json* m = mensaje(chatId, id)) t.guardados.push_back(*m);
        }
        // Records the code before looking for the message, so a call for a removed message still
        // leaves a trace in `fallos`. A call without a reason is recorded as an empty string and
        // leaves `ultimoFallo` as it was.
        void marcarFallido(const QString& chatId, const QString& id, std::optional<FalloDeEnvio> fallo) override {
            t.fallos.push_back(fallo ? QString::fromUtf8(fallo->codigo().valor().data()) : QString());
            if (fallo) t.ultimoFallo = fallo;
            // The full qualification is needed: inside this class the plain name finds the member
            // function, which hides the free one that marks the JSON.
            if (Json* m = mensaje(chatId, id)) ::tolvan::marcarFallido(*m, std::nullopt, fallo);
        }
        void notificar() override { ++t.notificaciones; }
        QString chatActivoId() const override { return {}; }
        bool descartado() const override { return t.descartado; }
        // Alive as long as the fake.
        std::weak_ptr<int> vida() const override { return vivo; }
        std::shared_ptr<int> vivo = std::make_shared<int>(0);
        int64_t maxUploadBytes() const override { return t.maxUploadBytes; }
        EnviosDeAdjuntosTest& t;
    };

    DuenoDeCola& enlacesDeCola() { return duenoDeCola; }
    Dueno& enlaces() { return dueno; }

    // The returned reference is only good until the next message is added to the same chat, which
    // may move the vector's contents.
    Json& agregar(const QString& chat, const QString& id, const char* type) {
        chats[chat].push_back(Json{{"id", id.toStdString()}, {"type", type}, {"isMe", true}, {"status", "pending"}});
        return chats[chat].back();
    }

    // Dereferences without a check, so the message must exist; use `enlaces().mensaje` where it
    // may be gone.
    Json& mensaje(const QString& chat, const QString& id) { return *enlaces().mensaje(chat, id); }

    // Builds a send without adding its message, so tests call `agregar` first. With no `tamanio`
    // the file's size is unknown to the send.
    std::shared_ptr<EnvioDeAdjunto> envio(const QString& chat, const QString& id, GuionDeSubida guion = {},
                                          std::optional<int64_t> tamanio = std::nullopt) {
        auto e = std::make_shared<EnvioDeAdjunto>();
        e->id = id;
        e->chatId = chat;
        e->tamanio = tamanio;
        Clock* reloj = &clock;
        int* llamadas = &subidas;
        // Counts the uploads started, which is how tests tell a retry that uploads again from one
        // that only sends the envelope. Each call copies the script, so a second upload would
        // replay it from the beginning.
        e->subir = [reloj, guion, llamadas](EnvioDeAdjunto::AlAvanzar alAvanzar, std::shared_ptr<CorteDeSubida> corte) {
            ++*llamadas;
            return subidaFalsa(reloj, guion, std::move(alAvanzar), std::move(corte));
        };
        e->armarSobre = [chat, id](const QString& url) {
            return Json{{"type", "message.send"},
                        {"chatId", chat.toStdString()},
                        {"clientTempId", id.toStdString()},
                        {"payload", Json{{"type", "image"}, {"mediaUrl", url.toStdString()}}}};
        };
        return e;
    }

    // Adds the message and hands its envelope to the queue directly, without passing through
    // `envios`.
    void mandarTexto(const QString& chat, const QString& id) {
        agregar(chat, id, "user");
        cola.mandarEnOrden(
            chat, id,
            Json{{"type", "message.send"}, {"chatId", chat.toStdString()}, {"clientTempId", id.toStdString()}});
    }

    std::vector<std::string> idsEscritos() const {
        std::vector<std::string> ids;
        for (const auto& s : escritos) ids.push_back(s.at("clientTempId").get<std::string>());
        return ids;
    }

    ManualClock clock;
    ProgresoDeSubidas progreso;
    std::map<QString, std::vector<Json>> chats;
    std::vector<Json> escritos;
    std::vector<Json> guardados;
    std::vector<QString> fallos;
    std::optional<FalloDeEnvio> ultimoFallo;
    int notificaciones = 0;
    int subidas = 0;
    bool descartado = false;
    // Kept tiny so that the limit can be tested with plain numbers and no real file.
    int64_t maxUploadBytes = 1000;
    // Both hosts must stay above `cola` and `envios`, which keep references to them and are
    // therefore destroyed first.
    DuenoDeCola duenoDeCola{*this};
    Dueno dueno{*this};
    ColaDeEnvios cola;
    EnviosDeAdjuntos envios;
};

TEST_F(EnviosDeAdjuntosTest, UploadingPhotoHoldsBackLaterTextsOfItsChatOnly) {
    agregar("A", "foto", "image");
    auto tarea = envios.enviar(envio("A", "foto"));
    mandarTexto("A", "t1");
    mandarTexto("A", "t2");
    mandarTexto("B", "b1");
    EXPECT_EQ(idsEscritos(), (std::vector<std::string>{"b1"}));

    // Exactly the default script: two reports and the final wait, 1000 ms each.
    clock.advance(3000);
    ASSERT_TRUE(tarea.isReady());
    EXPECT_EQ(idsEscritos(), (std::vector<std::string>{"b1", "foto", "t1", "t2"}));
    // Index 1, because chat B's text was written while the photo was still uploading.
    EXPECT_EQ(escritos[1].at("payload").at("mediaUrl"), "/uploads/foto.png");
    const Json& foto = mensaje("A", "foto");
    EXPECT_EQ(foto.at("uploadProgress"), 1.0);
    EXPECT_EQ(foto.at("mediaUrl"), "/uploads/foto.png");
    EXPECT_EQ(foto.at("status"), "pending");
    // The confirmation deadline is running now that the envelope has been written.
    EXPECT_TRUE(cola.tienePlazo("foto"));
    EXPECT_EQ(progreso.size(), 0u);
    // Registered until the server confirms it.
    EXPECT_NE(envios.de("foto"), nullptr);
    EXPECT_FALSE(envios.subiendo("foto"));
}

TEST_F(EnviosDeAdjuntosTest, ProgressShowsAtMost099InTheMessageUntilQueued) {
    agregar("A", "foto", "image");
    GuionDeSubida guion;
    guion.avances = {0.3, 1.0};
    auto tarea = envios.enviar(envio("A", "foto", guion));
    EXPECT_EQ(mensaje("A", "foto").at("uploadProgress"), 0.0);
    // Fetched while the upload runs and kept, because the registry gives null for it once the
    // upload is over.
    auto fraccion = progreso.de("foto");
    ASSERT_NE(fraccion, nullptr);
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(mensaje("A", "foto").at("uploadProgress").get<double>(), 0.3);
    clock.advance(1000);
    // The upload reported 1.0, but the message shows 0.99 since there is no URL yet; the separate
    // progress value does show the full 1.0.
    EXPECT_DOUBLE_EQ(mensaje("A", "foto").at("uploadProgress").get<double>(), 0.99);
    EXPECT_DOUBLE_EQ(fraccion->value(), 1.0);
    EXPECT_TRUE(escritos.empty());
    // The last wait ends at 3000 ms and gives the URL; only then does the message reach 1.0.
    clock.advance(1000);
    EXPECT_EQ(mensaje("A", "foto").at("uploadProgress"), 1.0);
    EXPECT_EQ(progreso.de("foto"), nullptr);
}

TEST_F(EnviosDeAdjuntosTest, FailedUploadReleasesTheTurnAndRecordsTheServersLimit) {
    agregar("A", "foto", "image");
    GuionDeSubida guion;
    // The size given below is 400, under the fixture's limit of 1000, so the upload starts and the
    // refusal comes from this scripted answer. The recorded failure must carry its 500 and not the
    // local 1000.
    guion.error = std::make_exception_ptr(
        ApiException(413, QStringLiteral("muy grande"), TransportErrorKind::httpStatus,
                     std::make_shared<const Json>(Json{{"error", "muy grande"}, {"maxBytes", 500}})));
    auto tarea = envios.enviar(envio("A", "foto", guion, 400));
    mandarTexto("A", "t1");
    mandarTexto("A", "t2");
    clock.advance(3000);
    ASSERT_TRUE(tarea.isReady());
    EXPECT_EQ(idsEscritos(), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(fallos, (std::vector<QString>{"muy_grande"}));
    ASSERT_TRUE(ultimoFallo);
    EXPECT_EQ(*ultimoFallo, FalloDeEnvio::muyGrande(500, 400));
    EXPECT_EQ(mensaje("A", "foto").at("status"), "failed");
    // A refusal by the server keeps the send registered, unlike one made locally before uploading,
    // as `LimiteDeSubida` checks.
    EXPECT_NE(envios.de("foto"), nullptr);  // kept for a retry
    EXPECT_EQ(progreso.size(), 0u);
}

// One file size against the limit of 1000. `nombre` becomes the suffix of the test's name, so it
// may hold only letters, digits and underscores.
struct CasoDeTamanio {
    const char* nombre;
    int64_t tamanio;
    bool sube;
};

class LimiteDeSubida : public EnviosDeAdjuntosTest, public ::testing::WithParamInterface<CasoDeTamanio> {};

TEST_P(LimiteDeSubida, AFileOfExactlyTheLimitPasses) {
    const auto& c = GetParam();
    agregar("A", "f", "file");
    auto tarea = envios.enviar(envio("A", "f", {}, c.tamanio));
    // Longer than the 3000 ms the default script takes, so an accepted file has finished by now.
    clock.advance(5000);
    ASSERT_TRUE(tarea.isReady());
    // An oversized file is refused before any upload starts.
    EXPECT_EQ(subidas, c.sube ? 1 : 0);
    EXPECT_EQ(idsEscritos().size(), c.sube ? 1u : 0u);
    if (!c.sube) {
        EXPECT_EQ(fallos, (std::vector<QString>{"muy_grande"}));
        EXPECT_EQ(*ultimoFallo, FalloDeEnvio::muyGrande(1000, c.tamanio));
        // Nothing stays behind after a local refusal: neither the registered send nor a turn in
        // the queue that would hold back the chat.
        EXPECT_EQ(envios.de("f"), nullptr);
        EXPECT_EQ(cola.chatsConCola(), 0u);
    }
}

// The edge is strict: 1000 passes, 1001 is refused, and an empty file counts as a valid size.
INSTANTIATE_TEST_SUITE_P(Casos, LimiteDeSubida,
                         ::testing::Values(CasoDeTamanio{"igualAlLimite", 1000, true},
                                           CasoDeTamanio{"unByteDeMas", 1001, false}, CasoDeTamanio{"vacio", 0, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(EnviosDeAdjuntosTest, CutUploadFailsAsCanceladoAndIgnoresLateProgress) {
    agregar("A", "foto", "image");
    GuionDeSubida guion;
    // Reports fall at 1000, 2000 and 3000 ms. The cut comes right after the first, so 0.6 and 0.9
    // must never reach the message.
    guion.avances = {0.2, 0.6, 0.9};
    auto tarea = envios.enviar(envio("A", "foto", guion));
    clock.advance(1000);
    auto registrado = envios.de("foto");
    ASSERT_TRUE(registrado && registrado->corte);
    registrado->corte->cortar();
    // The fake notices the cut at its next step, 2000 ms into the upload; the remaining time would
    // expose any report arriving afterwards.
    clock.advance(10'000);
    ASSERT_TRUE(tarea.isReady());
    EXPECT_EQ(fallos, (std::vector<QString>{"cancelado"}));
    const Json& foto = mensaje("A", "foto");
    EXPECT_EQ(foto.at("status"), "failed");
    // A cut records no cause, and the message loses its progress altogether instead of keeping the
    // last 0.2.
    EXPECT_FALSE(foto.contains("falloCausa"));
    EXPECT_FALSE(foto.contains("uploadProgress"));
    EXPECT_FALSE(envios.subiendo("foto"));
    EXPECT_TRUE(escritos.empty());
}

TEST_F(EnviosDeAdjuntosTest, RetryAfterUnconfirmedUploadOnlySendsTheEnvelope) {
    agregar("A", "foto", "image");
    auto primera = envios.enviar(envio("A", "foto"));
    clock.advance(3000);
    ASSERT_EQ(subidas, 1);
    // The fake's `alVencer` does nothing, so the test applies the mark itself on the next line.
    clock.advance(ColaDeEnvios::kPlazoDeConfirmacionMs);  // the owner marks it failed
    marcarSinConfirmar(mensaje("A", "foto"));
    escritos.clear();

    auto registrado = envios.de("foto");
    ASSERT_NE(registrado, nullptr);
    // Sends the same registered object again. It already went through its upload, so the task ends
    // without the clock moving and `subidas` stays at 1.
    auto segunda = envios.enviar(registrado);
    ASSERT_TRUE(segunda.isReady());
    EXPECT_EQ(subidas, 1);
    EXPECT_EQ(idsEscritos(), (std::vector<std::string>{"foto"}));
    const Json& foto = mensaje("A", "foto");
    EXPECT_EQ(foto.at("status"), "pending");
    EXPECT_EQ(foto.at("uploadProgress"), 1.0);
    EXPECT_FALSE(foto.contains("falloCodigo"));
}

TEST_F(EnviosDeAdjuntosTest, MessageRemovedDuringUploadIsNeitherSentNorMarked) {
    agregar("A", "foto", "image");
    auto tarea = envios.enviar(envio("A", "foto"));
    mandarTexto("A", "t1");
    clock.advance(1000);
    // The user removes it: the owner drops the message, the send and the turn.
    envios.quitar("foto");
    cola.quitar("A", "foto");
    std::erase_if(chats["A"], [](const Json& m) { return m.at("id") == "foto"; });
    EXPECT_EQ(idsEscritos(), (std::vector<std::string>{"t1"}));
    clock.advance(10'000);
    ASSERT_TRUE(tarea.isReady());
    EXPECT_EQ(idsEscritos(), (std::vector<std::string>{"t1"}));
    // The fake records the code before looking for the message, so this entry shows that the cut
    // was reported although there was nothing left to mark.
    EXPECT_EQ(fallos, (std::vector<QString>{"cancelado"}));  // the owner finds no message to mark
    EXPECT_EQ(enlaces().mensaje("A", "foto"), nullptr);
}

TEST_F(EnviosDeAdjuntosTest, DisposalDuringUploadQueuesNothingAndMarksNothing) {
    agregar("A", "foto", "image");
    auto tarea = envios.enviar(envio("A", "foto"));
    clock.advance(1000);
    // Set before closing, so that whatever `cerrar` sets off already finds the owner disposed.
    descartado = true;
    envios.cerrar();
    clock.advance(10'000);
    ASSERT_TRUE(tarea.isReady());
    EXPECT_TRUE(escritos.empty());
    // Unlike a removal, which reports "cancelado", a disposal reports nothing at all.
    EXPECT_TRUE(fallos.empty());
}

TEST_F(EnviosDeAdjuntosTest, OwnerDestroyedDuringUploadIsNotTouched) {
    agregar("A", "foto", "image");
    // A separate queue and sends on the heap, so that they can be destroyed halfway while the
    // fixture's clock and hosts live on.
    auto otraCola = std::make_unique<ColaDeEnvios>(clock, enlacesDeCola(), enlacesDeCola());
    auto otros = std::make_unique<EnviosDeAdjuntos>(*otraCola, progreso, enlaces(), enlaces());
    auto tarea = otros->enviar(envio("A", "foto"));
    clock.advance(1000);
    // The sends go first because they hold a reference to the queue.
    otros.reset();
    otraCola.reset();
    // The suspended upload wakes up with its owner gone; the task must still finish, without using
    // either destroyed object.
    clock.advance(10'000);
    EXPECT_TRUE(tarea.isReady());
    EXPECT_TRUE(escritos.empty());
}

}  // namespace
}  // namespace tolvan
