#include "core/json.h"
#include "features/auth/links/share_receiver.h"
#include "features/auth/push/avisos_android.h"
#include "features/auth/push/fotos_de_aviso.h"
#include "features/auth/push/push_targets.h"
#include "core/net/api_config.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace tolvan {
namespace {

// Every notification of the push-target notifiers, in order.
class PushTargets : public ::testing::Test {
protected:
    void SetUp() override {
        pendingPushChatId().fijar(std::nullopt);
        pendingPushMessageId().fijar(std::nullopt);
        chatListener =
            pendingPushChatId().alCambiar(&pendingPushChatId(), [this](const auto& v) { chats.push_back(v); });
    }
    void TearDown() override {
        QObject::disconnect(chatListener);
        pendingPushChatId().fijar(std::nullopt);
        pendingPushMessageId().fijar(std::nullopt);
    }
    QMetaObject::Connection chatListener;
    std::vector<std::optional<QString>> chats;
};

TEST_F(PushTargets, TheSameChatTwiceNotifiesBothTimes) {
    abrirDesdeAviso(QStringLiteral("c1"), QStringLiteral("m1"));
    EXPECT_EQ(pendingPushMessageId().valor(), QStringLiteral("m1"));
    abrirDesdeAviso(QStringLiteral("c1"));
    EXPECT_EQ(pendingPushChatId().valor(), QStringLiteral("c1"));
    EXPECT_FALSE(pendingPushMessageId().valor().has_value());
    const std::vector<std::optional<QString>> expected = {QStringLiteral("c1"), std::nullopt, QStringLiteral("c1")};
    EXPECT_EQ(chats, expected);
}

TEST_F(PushTargets, EmptyIdsChangeNothingOrCountAsAbsent) {
    abrirDesdeAviso(QString(), QStringLiteral("m1"));
    EXPECT_TRUE(chats.empty());
    EXPECT_FALSE(pendingPushMessageId().valor().has_value());
    abrirDesdeAviso(QStringLiteral("c2"), QString());
    EXPECT_EQ(pendingPushChatId().valor(), QStringLiteral("c2"));
    EXPECT_FALSE(pendingPushMessageId().valor().has_value());
}

TEST_F(PushTargets, ATapOnANotificationOpensItsChatAndMessage) {
    AvisosAndroid::atenderRespuesta(
        {QString(), QString(),
         AvisosAndroid::payloadDeAviso(QStringLiteral("c3"), QStringLiteral("Equipo"), true, QStringLiteral("m9"))});
    EXPECT_EQ(pendingPushChatId().valor(), QStringLiteral("c3"));
    EXPECT_EQ(pendingPushMessageId().valor(), QStringLiteral("m9"));

    chats.clear();
    // Reply and mark-read do not open anything; broken payloads are ignored.
    const QString payload = AvisosAndroid::payloadDeAviso(QStringLiteral("c4"), QString(), false, QString());
    AvisosAndroid::atenderRespuesta({QStringLiteral("responder"), QStringLiteral("hola"), payload});
    AvisosAndroid::atenderRespuesta({QStringLiteral("leido"), QString(), payload});
    AvisosAndroid::atenderRespuesta({QString(), QString(), QStringLiteral("no es json")});
    AvisosAndroid::atenderRespuesta({QString(), QString(), QStringLiteral("[1,2]")});
    AvisosAndroid::atenderRespuesta({QString(), QString(), QStringLiteral("{\"chatId\":\"\"}")});
    EXPECT_TRUE(chats.empty());
}

TEST(NotificationPayload, HoldsTheMessageOnlyWhenGivenAndReadsBack) {
    const auto withMessage = AvisosAndroid::_datos(
        AvisosAndroid::payloadDeAviso(QStringLiteral("c"), QStringLiteral("T"), true, QStringLiteral("m")));
    ASSERT_TRUE(withMessage);
    EXPECT_EQ(encodeJson(*withMessage), R"({"chatId":"c","titulo":"T","grupo":true,"messageId":"m"})");
    const auto without = AvisosAndroid::_datos(
        AvisosAndroid::payloadDeAviso(QStringLiteral("c"), QStringLiteral("T"), false, QString()));
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->contains("messageId"));
    const auto destino = AvisosAndroid::destinoDelAviso(*without);
    ASSERT_TRUE(destino);
    EXPECT_EQ(destino->first, QStringLiteral("c"));
    EXPECT_FALSE(destino->second.has_value());
    EXPECT_FALSE(AvisosAndroid::destinoDelAviso(Json::object()).has_value());
    EXPECT_FALSE(AvisosAndroid::_datos(QString()).has_value());
}

TEST(ChatEnLaLista, FoundAtOnceAfterARefreshOrNotAtAll) {
    Json chats = Json::array({Json{{"id", "a"}}, Json{{"id", 5}}});
    int reloads = 0;
    auto list = [&chats]() -> const Json& { return chats; };
    auto reload = [&]() -> QCoro::Task<void> {
        ++reloads;
        chats.push_back(Json{{"id", "b"}});
        co_return;
    };
    EXPECT_TRUE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("a"), reload)));
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("b"), reload)));
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("5"), reload)));

    auto failing = []() -> QCoro::Task<void> {
        throw std::runtime_error("sin red");
        co_return;
    };
    EXPECT_FALSE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("zz"), failing)));
}

// --- Notification lines --------------------------------------------------------------

LineaDeAviso line(const char* text, int64_t ts) {
    LineaDeAviso l;
    l.t = QString::fromUtf8(text);
    l.ts = ts;
    return l;
}

TEST(NotificationLines, AnEighthLinePushesTheOldestOut) {
    std::vector<LineaDeAviso> lines;
    for (int i = 1; i <= 8; ++i) lines = AvisosAndroid::sumarLinea(lines, line("x", i));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front().ts, 2);
    EXPECT_EQ(lines.back().ts, 8);
}

TEST(NotificationLines, ShortKeysOnlyWhenTheyCarrySomething) {
    LineaDeAviso own = line("No se envió: hola", 10);
    own.m = true;
    EXPECT_EQ(encodeJson(own.toJson()), R"({"r":"","t":"No se envió: hola","ts":10,"m":1})");
    LineaDeAviso other = line("hola", 11);
    other.r = QStringLiteral("Ana");
    other.id = QStringLiteral("m1");
    other.u = QStringLiteral("u1");
    other.f = QStringLiteral("/uploads/a.png");
    EXPECT_EQ(encodeJson(other.toJson()), R"({"r":"Ana","t":"hola","ts":11,"id":"m1","u":"u1","f":"/uploads/a.png"})");
    EXPECT_EQ(other.claveDeFoto(), QStringLiteral("u1|/uploads/a.png"));
    EXPECT_EQ(own.claveDeFoto(), QString());
    EXPECT_EQ(LineaDeAviso::fromJson(other.toJson()), other);

    const auto lenient = LineaDeAviso::fromJson(parseJson(R"({"t":"x","m":2})"));
    ASSERT_TRUE(lenient);
    EXPECT_FALSE(lenient->m);
    EXPECT_EQ(lenient->ts, 0);
    EXPECT_FALSE(LineaDeAviso::fromJson(parseJson(R"({"t":5})")).has_value());
}

class StoredLines : public test::TempPreferencesTest {};

TEST_F(StoredLines, RoundTripAndUnreadableEntries) {
    std::vector<LineaDeAviso> lines = {line("a", 1), line("b", 2)};
    AvisosAndroid::guardarLineas(prefs(), QStringLiteral("c1"), lines);
    EXPECT_EQ(AvisosAndroid::leerLineas(*openAgain(), QStringLiteral("c1")), lines);

    prefs().setString(QStringLiteral("tolvan_aviso_c2"), QStringLiteral("{\"t\":\"no soy lista\"}"));
    EXPECT_TRUE(AvisosAndroid::leerLineas(prefs(), QStringLiteral("c2")).empty());
    prefs().setString(QStringLiteral("tolvan_aviso_c3"), QStringLiteral("[{\"t\":\"ok\"},{\"t\":1},7]"));
    const auto kept = AvisosAndroid::leerLineas(prefs(), QStringLiteral("c3"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].t, QStringLiteral("ok"));
    EXPECT_TRUE(AvisosAndroid::leerLineas(prefs(), QStringLiteral("nada")).empty());
    // A chat id that cannot name a preference neither reads nor writes anything.
    AvisosAndroid::guardarLineas(prefs(), QStringLiteral("a/b"), lines);
    EXPECT_TRUE(AvisosAndroid::leerLineas(prefs(), QStringLiteral("a/b")).empty());
}

// Reference: FNV-1a with 64-bit arithmetic, masking to 31 bits after each unit.
int64_t referenceId(const QString& s) {
    int64_t h = 0x811c9dc5;
    for (QChar c : s) {
        h ^= c.unicode();
        h = (h * 0x01000193) & 0x7fffffff;
    }
    return h == 0 ? 1 : h;
}

TEST(NotificationId, StablePositiveAndPerChat) {
    for (const QString& id :
         {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("ñandú"), QStringLiteral("😀")}) {
        const int32_t got = AvisosAndroid::idDeAviso(id);
        EXPECT_GT(got, 0);
        EXPECT_EQ(got, referenceId(id)) << id.toStdString();
    }
    EXPECT_NE(AvisosAndroid::idDeAviso(QStringLiteral("c1")), AvisosAndroid::idDeAviso(QStringLiteral("c2")));
    EXPECT_GT(AvisosAndroid::idDeAviso(QString()), 0);
}

TEST(NotificationPhotos, NamesAndFingerprints) {
    EXPECT_EQ(FotosDeAviso::huella(QString()), QStringLiteral("811c9dc5"));
    EXPECT_EQ(FotosDeAviso::huella(QStringLiteral("a")), QStringLiteral("e40c292c"));
    EXPECT_EQ(FotosDeAviso::huella(QStringLiteral("foobar")), QStringLiteral("bf9cf968"));
    EXPECT_EQ(FotosDeAviso::nombreSeguro(QStringLiteral("u-1.ñ/x_Y")), QStringLiteral("u_1___x_Y"));
    const QString longId(80, u'a');
    EXPECT_EQ(FotosDeAviso::nombreSeguro(longId), QString(64, u'a'));
    EXPECT_EQ(FotosDeAviso::archivoDeFoto(QStringLiteral("u1"), QStringLiteral("a")),
              QStringLiteral("u1-e40c292c.png"));
    EXPECT_EQ(FotosDeAviso::marcaDeFallo(QStringLiteral("u1"), QStringLiteral("a")), QStringLiteral("u1-e40c292c.sin"));
}

TEST(NotificationPhotos, OnlyUploadsOfTheApiServer) {
    const QString base = ApiConfig::apiBase();
    EXPECT_EQ(FotosDeAviso::urlDeFoto(QStringLiteral("/uploads/a.png")), base + QStringLiteral("/uploads/a.png"));
    EXPECT_EQ(FotosDeAviso::urlDeFoto(base + QStringLiteral("/uploads/b.png")),
              base + QStringLiteral("/uploads/b.png"));
    const QStringList bads = {QStringLiteral("/uploads/../secreto"),
                              base + QStringLiteral("/uploads/../x"),
                              QStringLiteral("https://otro.example/uploads/a.png"),
                              base + QStringLiteral(".otro.example/uploads/a.png"),
                              QStringLiteral("/otra/a.png"),
                              QStringLiteral("uploads/a.png"),
                              QString()};
    for (const QString& bad : bads) {
        EXPECT_FALSE(FotosDeAviso::urlDeFoto(bad).has_value()) << bad.toStdString();
    }
}

// --- Share receiver ------------------------------------------------------------------

TEST(ShareReceiverTest, ItemsWaitForTheFirstCallbackAndDetachNeedsItsOwnId) {
    ShareReceiver& receiver = ShareReceiver::instance();
    receiver.entregar({{QStringLiteral("hola"), TipoCompartido::texto}});
    receiver.entregar({{QStringLiteral("chau"), TipoCompartido::texto}});
    std::vector<QString> got;
    const int id = receiver.attach([&got](const std::vector<SharedItem>& items) {
        for (const auto& i : items) got.push_back(i.valor);
    });
    EXPECT_EQ(got, (std::vector<QString>{QStringLiteral("hola"), QStringLiteral("chau")}));
    receiver.entregar({{QStringLiteral("más"), TipoCompartido::texto}});
    EXPECT_EQ(got.size(), 3u);

    receiver.detach(id + 1000);  // not the attached one: stays
    EXPECT_TRUE(receiver.tieneCallback());
    receiver.detach(id);
    EXPECT_FALSE(receiver.tieneCallback());
    receiver.entregar({{QStringLiteral("después"), TipoCompartido::texto}});
    EXPECT_EQ(got.size(), 3u);

    std::vector<QString> second;
    const int id2 = receiver.attach([&second](const std::vector<SharedItem>& items) {
        for (const auto& i : items) second.push_back(i.valor);
    });
    EXPECT_EQ(second, (std::vector<QString>{QStringLiteral("después")}));
    receiver.detach(id2);
}

TEST(ShareSummary, Texts) {
    using T = TipoCompartido;
    auto items = [](std::initializer_list<T> kinds) {
        std::vector<SharedItem> out;
        for (T k : kinds) out.push_back({QStringLiteral("/tmp/informe.pdf"), k});
        return out;
    };
    EXPECT_EQ(resumenCompartido({}), QString());
    EXPECT_EQ(resumenCompartido(items({T::texto, T::texto})), QStringLiteral("Texto"));
    EXPECT_EQ(resumenCompartido(items({T::foto})), QStringLiteral("1 foto"));
    EXPECT_EQ(resumenCompartido(items({T::foto, T::foto, T::foto})), QStringLiteral("3 fotos"));
    EXPECT_EQ(resumenCompartido(items({T::video})), QStringLiteral("1 video"));
    EXPECT_EQ(resumenCompartido(items({T::video, T::video})), QStringLiteral("2 videos"));
    EXPECT_EQ(resumenCompartido(items({T::foto, T::video})), QStringLiteral("2 archivos"));
    EXPECT_EQ(resumenCompartido(items({T::archivo, T::archivo})), QStringLiteral("2 archivos"));
    EXPECT_EQ(resumenCompartido(items({T::archivo})), QStringLiteral("informe.pdf"));
    EXPECT_EQ(toString(T::foto), QStringLiteral("TipoCompartido.foto"));
}

}  // namespace
}  // namespace tolvan
