/*
 * Checks how a session is kept between runs and how the device's time zone is reported.
 * SessionStore hands its values to PrefsTokenStorage, which seals them through a SecretProtector
 * and puts them in the preferences; a second store on the same preferences plays the next run.
 * Without protection the values stay in memory, and neither the file nor the log may show the
 * token. The time zone tests pass in a reader function and look at the request sent and the lines
 * logged. The log sink and ApiConfig are shared by the whole process, so they have to be reset
 * after use.
 */
#include "core/log.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/preferences.h"
#include "partes/protector/aes_gcm.h"
#include "core/session/device_timezone.h"
#include "core/session/prefs_token_storage.h"
#include "core/session/secret_protector.h"
#include "core/session/session_store.h"
#include "support/fixtures.h"
#include "support/memory_token_storage.h"
#include "support/run_task.h"
#include "support/tiny_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

using test::runTask;

// Seals with a fixed key, or reports that no protection facility exists.
class FakeProtector final : public SecretProtector {
public:
    // Takes a pointer so that a test can switch protection on or off after the storage has taken
    // ownership of the protector.
    explicit FakeProtector(bool* available) : available_(available) {}
    QCoro::Task<QByteArray> protect(QByteArray plain) override {
        // Thrown inside a coroutine, so it reaches the storage when the task is awaited and not at
        // the call itself.
        if (!*available_) throw ProtectionUnavailable("sin servicio de secretos");
        co_return aesgcm::seal(key(), plain);
    }
    QCoro::Task<QByteArray> unprotect(QByteArray sealed) override {
        if (!*available_) throw ProtectionUnavailable("sin servicio de secretos");
        co_return aesgcm::open(key(), sealed);
    }
    // The same key for every instance: a value sealed before restart() must open with the new
    // protector made there.
    static QByteArray key() { return QByteArray(aesgcm::kKeyBytes, '\x5a'); }

private:
    bool* available_;
};

class netSessionStoreTest : public test::TempPreferencesTest {
protected:
    // The base class goes first, so that the storage is created on the temporary preferences.
    void SetUp() override {
        TempPreferencesTest::SetUp();
        setLogSink([this](const std::string& line) { logs.push_back(line); });
        storage = std::make_unique<PrefsTokenStorage>(std::make_unique<FakeProtector>(&available));
        store = std::make_unique<SessionStore>(*storage);
    }
    void TearDown() override {
        setLogSink({});
        // Saving or loading a session sets this process-wide token, and the next test would start
        // with it.
        ApiConfig::setMediaToken(std::nullopt);
        TempPreferencesTest::TearDown();
    }
    // A new process on the same preferences.
    std::unique_ptr<SessionStore> restart() {
        // This destroys the storage that store was built on. After a restart, use only the
        // returned session and the new storage.
        storage = std::make_unique<PrefsTokenStorage>(std::make_unique<FakeProtector>(&available));
        auto next = std::make_unique<SessionStore>(*storage);
        runTask(next->load());
        return next;
    }
    // Joins all lines, so that one search shows whether the token appears anywhere in the log.
    std::string allLogs() const {
        std::string all;
        for (const auto& l : logs) all += l + "\n";
        return all;
    }

    // Declared before storage, whose protector keeps a pointer to it, so it is destroyed after it.
    bool available = true;
    std::vector<std::string> logs;
    std::unique_ptr<PrefsTokenStorage> storage;
    // Built on *storage and declared after it, so it is destroyed first.
    std::unique_ptr<SessionStore> store;
};

// A distinctive text, so that finding it in the file or the log can only mean that the token
// leaked.
const QString kToken = QStringLiteral("tok-SECRETO-123");

TEST_F(netSessionStoreTest, SavedSessionIsProtectedOnDiskAndLoadsInTheNextRun) {
    runTask(store->save(kToken, QStringLiteral("u1"), QStringLiteral("ana")));
    EXPECT_TRUE(store->isLoggedIn());
    ASSERT_EQ(ApiConfig::mediaHeaders().size(), 1u);
    EXPECT_EQ(ApiConfig::mediaHeaders()[0].second, QStringLiteral("Bearer ") + kToken);
    prefs().reload();
    for (const char* key : {"tolvan_device_token", "tolvan_user_id", "tolvan_username"})
        EXPECT_TRUE(prefs().contains(QString::fromLatin1(key))) << key;
    // Searches the raw bytes of the file. The names of the keys may be readable there, but neither
    // the token nor the user name may be.
    QFile file(prefs().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_FALSE(onDisk.contains(kToken.toUtf8()));
    EXPECT_FALSE(onDisk.contains("ana"));

    // Drops the header left by save(). Otherwise the count after the restart would be 1 even if
    // load() had not set it.
    ApiConfig::setMediaToken(std::nullopt);
    auto next = restart();
    EXPECT_EQ(next->token(), kToken);
    EXPECT_EQ(ApiConfig::mediaHeaders().size(), 1u);
    // The storage takes names without a prefix: "username" here is "tolvan_username" in the
    // preferences.
    EXPECT_EQ(runTask(storage->read(QStringLiteral("username"))), QStringLiteral("ana"));
    EXPECT_THAT(allLogs(), ::testing::Not(::testing::HasSubstr(kToken.toStdString())));
}

TEST_F(netSessionStoreTest, ClearForgetsTolvanKeysAndKeepsTheRest) {
    runTask(store->save(kToken, QStringLiteral("u1")));
    // clear() goes by the prefix "tolvan_", so these two settings go although they hold no session
    // data. "tolvan.desktop.chatListWidth" has a dot after the name and therefore stays, like the
    // two keys without the prefix.
    prefs().setString(QStringLiteral("tolvan_theme_mode"), QStringLiteral("dark"));
    prefs().setString(QStringLiteral("tolvan_ventana"), QStringLiteral("1,2,3,4"));
    prefs().setInt(QStringLiteral("tolvan.desktop.chatListWidth"), 320);
    prefs().setDouble(QStringLiteral("audio_velocidad"), 1.5);
    prefs().setString(QStringLiteral("tableros_recientes"), QStringLiteral("a"));
    runTask(store->clear());
    EXPECT_FALSE(store->isLoggedIn());
    EXPECT_TRUE(ApiConfig::mediaHeaders().empty());
    for (const QString& key : prefs().keys())
        EXPECT_FALSE(key.startsWith(QLatin1String("tolvan_"))) << key.toStdString();
    EXPECT_TRUE(prefs().contains(QStringLiteral("tolvan.desktop.chatListWidth")));
    EXPECT_TRUE(prefs().contains(QStringLiteral("audio_velocidad")));
    EXPECT_TRUE(prefs().contains(QStringLiteral("tableros_recientes")));
    // A new run must not find a token either, so the sign-out holds beyond this process.
    EXPECT_FALSE(restart()->isLoggedIn());
}

TEST_F(netSessionStoreTest, SaveWithoutUserNameKeepsTheEarlierOne) {
    runTask(store->save(kToken, QStringLiteral("u1"), QStringLiteral("ana")));
    // The two empty arguments differ: a user name left out keeps the stored one, while an empty
    // user id is written over "u1".
    runTask(store->save(QStringLiteral("tok-2"), QString()));
    EXPECT_EQ(runTask(storage->read(QStringLiteral("username"))), QStringLiteral("ana"));
    // The result is an empty string that is present. A deleted entry would read as nullopt and
    // fail this comparison.
    EXPECT_EQ(runTask(storage->read(QStringLiteral("user_id"))), QString());
}

TEST_F(netSessionStoreTest, StoredEmptyTokenLoadsSignedOut) {
    // An empty token is stored like any other value; it is load() that must not take it for a
    // session.
    runTask(store->save(QString(), QStringLiteral("u1")));
    auto next = restart();
    EXPECT_FALSE(next->isLoggedIn());
    EXPECT_TRUE(ApiConfig::mediaHeaders().empty());
}

TEST_F(netSessionStoreTest, UnreadableOrUnsealedValuesLoadSignedOut) {
    // Sealed values start with "p1:". One without that mark is not accepted as a token and is also
    // removed, so that text in the clear does not remain on disk.
    prefs().setString(QStringLiteral("tolvan_device_token"), QStringLiteral("en-claro"));
    EXPECT_FALSE(restart()->isLoggedIn());
    EXPECT_FALSE(prefs().contains(QStringLiteral("tolvan_device_token")));
    // The mark is right, but what follows was not sealed with the key. The failure to open it must
    // end in a signed-out session, not in an exception from load().
    prefs().setString(QStringLiteral("tolvan_device_token"), QStringLiteral("p1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    EXPECT_FALSE(restart()->isLoggedIn());
}

TEST_F(netSessionStoreTest, WithoutProtectionTheSessionStaysInMemoryOnly) {
    // A value left by an earlier run. It must go as well when the storage falls back to memory, or
    // the next run would find an old token beside the new session.
    prefs().setString(QStringLiteral("tolvan_device_token"), QStringLiteral("p1:viejo"));
    available = false;
    EXPECT_FALSE(store->soloEnMemoria()) << "nothing is known before the protection is tried";
    runTask(store->save(kToken, QStringLiteral("u1"), QStringLiteral("ana")));
    EXPECT_TRUE(storage->memoryOnly());
    // The session says so to whoever tells the user.
    EXPECT_TRUE(store->soloEnMemoria());
    EXPECT_TRUE(store->isLoggedIn());
    // The fallback has to leave a trace in the log, but without the token.
    EXPECT_THAT(allLogs(), ::testing::HasSubstr("[auth] "));
    EXPECT_THAT(allLogs(), ::testing::Not(::testing::HasSubstr(kToken.toStdString())));
    for (const QString& key : prefs().keys())
        EXPECT_FALSE(key.startsWith(QLatin1String("tolvan_"))) << key.toStdString();
    // Within this run the storage still answers.
    EXPECT_EQ(runTask(storage->read(QStringLiteral("device_token"))), kToken);
    // The next run starts signed out.
    available = true;
    // Protection works again, yet there is nothing to read, because the session of the earlier run
    // was not written to disk.
    EXPECT_FALSE(restart()->isLoggedIn());
}

// Storage whose writes fail.
class BrokenStorage final : public TokenStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override {
        throw std::runtime_error("disco lleno");
        // Never reached, but it makes the function a coroutine. Without it the exception would
        // leave the call directly instead of arriving when the task is awaited.
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        throw std::runtime_error("disco lleno");
        co_return;
    }
};

TEST_F(netSessionStoreTest, FailingStorageFailsSaveAndClearAfterTheMemoryChanged) {
    BrokenStorage broken;
    SessionStore s(broken);
    // The error reaches the caller, but memory and media header were set before the write, so the
    // user stays signed in for this run.
    EXPECT_THROW(runTask(s.save(kToken, QStringLiteral("u1"))), std::runtime_error);
    EXPECT_EQ(s.token(), kToken);
    EXPECT_EQ(ApiConfig::mediaHeaders().size(), 1u);
    // The same order on the way out: the token is gone from memory and from the header even though
    // the stored values could not be deleted.
    EXPECT_THROW(runTask(s.clear()), std::runtime_error);
    EXPECT_FALSE(s.isLoggedIn());
    EXPECT_TRUE(ApiConfig::mediaHeaders().empty());
}

TEST_F(netSessionStoreTest, TellsTheBridgesWhenSessionsOpenAndClose) {
    test::MemoryTokenStorage memory;
    QStringList calls;
    SessionBridges bridges;
    // Each bridge only notes its name, so the list shows which ones ran and in what order.
    bridges.guardarSesion = [&](QString) -> QCoro::Task<void> {
        calls << QStringLiteral("guardar");
        co_return;
    };
    bridges.cerrarSesionEstado = [&]() -> QCoro::Task<void> {
        calls << QStringLiteral("cerrarEstado");
        co_return;
    };
    bridges.cerrarSesionTareas = [&]() -> QCoro::Task<void> {
        calls << QStringLiteral("cerrarTareas");
        co_return;
    };
    SessionStore s(memory, bridges);
    // Nothing is stored, so load() announces a closed session. That accounts for the first
    // cerrarEstado and cerrarTareas in the expected list.
    runTask(s.load());
    runTask(s.save(kToken, QStringLiteral("u1")));
    runTask(s.clear());
    // Closing tells the state bridge first and the tasks bridge second, both at a signed-out load
    // and at clear().
    EXPECT_EQ(calls, QStringList({"cerrarEstado", "cerrarTareas", "guardar", "cerrarEstado", "cerrarTareas"}));
}

TEST(netAesGcmTest, SealsOpensAndRejectsTamperingOrAnotherKey) {
    const QByteArray key = aesgcm::newKey();
    const QByteArray plain = "token-de-prueba";
    const QByteArray sealed = aesgcm::seal(key, plain);
    EXPECT_FALSE(sealed.contains(plain));
    EXPECT_NE(aesgcm::seal(key, plain), sealed) << "each seal uses a fresh nonce";
    EXPECT_EQ(aesgcm::open(key, sealed), plain);
    QByteArray tampered = sealed;
    // Flips a single bit in the middle of the sealed value. GCM authenticates what it decrypts, so
    // open must throw and not return altered text.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 1);
    EXPECT_THROW(aesgcm::open(key, tampered), ProtectionBroken);
    EXPECT_THROW(aesgcm::open(aesgcm::newKey(), sealed), ProtectionBroken);
    // A value cut to ten bytes has to be rejected with the same exception, so callers need to
    // handle only one kind of broken value.
    EXPECT_THROW(aesgcm::open(key, sealed.left(10)), ProtectionBroken);
}

// ---- time zone ---------------------------------------------------------------------------

struct ZoneCase {
    const char* name;
    std::optional<const char*> platform;  // absent: the platform call throws
    // Absent when read() must report no zone, whether the name was blank or the platform call
    // failed.
    std::optional<const char*> expected;
};

class netDeviceTimezoneReadTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(netDeviceTimezoneReadTest, TrimsAndRejectsEmptyNames) {
    const ZoneCase c = GetParam();
    // Holds its own copy of the case and fails by throwing when no platform name is given.
    DeviceTimezone::Reader reader = [c]() -> QString {
        if (!c.platform) throw std::runtime_error("sin zona");
        return QString::fromUtf8(*c.platform);
    };
    std::vector<std::string> logs;
    setLogSink([&](const std::string& l) { logs.push_back(l); });
    const auto got = runTask(DeviceTimezone::read(reader));
    // Removed before the checks, because the sink refers to the local vector and must not outlive
    // it.
    setLogSink({});
    EXPECT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_EQ(got->toStdString(), *c.expected);
    }
    if (!c.platform) {
        // The reader's exception text, "sin zona", is appended to the fixed part of the line, so
        // the cause is not lost.
        EXPECT_THAT(logs, ::testing::Contains("[tz] no se pudo leer la zona del dispositivo: sin zona"));
    }
}

// Spaces and line breaks go from both ends: "  Europe/Madrid\n" gives "Europe/Madrid". Three
// spaces leave nothing and count as no zone, just like an empty name.
INSTANTIATE_TEST_SUITE_P(Names, netDeviceTimezoneReadTest,
                         ::testing::Values(ZoneCase{"plain", "America/Montevideo", "America/Montevideo"},
                                           ZoneCase{"padded", "  Europe/Madrid\n", "Europe/Madrid"},
                                           ZoneCase{"blank", "   ", std::nullopt}, ZoneCase{"empty", "", std::nullopt},
                                           ZoneCase{"fails", std::nullopt, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Uses a tiny HTTP server that keeps the raw requests, so the body can be compared byte by byte
// and any answer can be set.
class netDeviceTimezoneReportTest : public ::testing::Test {
protected:
    void SetUp() override { ApiConfig::setApiBaseForTesting(server.base()); }
    void TearDown() override { ApiConfig::setApiBaseForTesting(QString()); }
    test::TinyHttpServer server;
    test::MemoryTokenStorage memory;
    // Each member is built on the one before: the session on memory, the client on the session.
    // Keep this order.
    SessionStore session{memory};
    ApiClient client{session};
};

TEST_F(netDeviceTimezoneReportTest, PostsTheNameAndOnlyLogsAFailure) {
    runTask(DeviceTimezone::report(client, [] { return QStringLiteral(" America/Montevideo "); }));
    // Fatal on purpose, since the next lines index the first request.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/api/devices/timezone");
    // The padded name arrives trimmed, and the body holds this one field and no extra spaces.
    EXPECT_EQ(server.requests()[0].body, "{\"timezone\":\"America/Montevideo\"}");

    // From here each request gets a 500. Its status and the error text from the body both have to
    // show up in the log line.
    server.setHandler([](const test::TinyRequest&) {
        return test::TinyResponse{500, "application/json", R"({"error":"caído"})"};
    });
    std::vector<std::string> logs;
    setLogSink([&](const std::string& l) { logs.push_back(l); });
    EXPECT_NO_THROW(runTask(DeviceTimezone::report(client, [] { return QStringLiteral("UTC"); })));
    setLogSink({});
    EXPECT_THAT(logs, ::testing::Contains("[tz] no se pudo informar la zona (UTC): ApiException(500): caído"));
}

TEST_F(netDeviceTimezoneReportTest, BlankNameIsNotReported) {
    runTask(DeviceTimezone::report(client, [] { return QStringLiteral("   "); }));
    // The check for a blank name comes before the request, so the server hears nothing at all.
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

// The storage of this machine: with a secret service the values are sealed on disk; without
// one they stay in memory for the run. Either way a value reads back and is never written in
// the clear.
TEST_F(netSessionStoreTest, PlatformStorageNeverWritesTheTokenInTheClear) {
    PrefsTokenStorage platform(SecretProtector::platform(), &prefs());
    // Two first uses at once share one key.
    auto first = platform.write(QStringLiteral("device_token"), kToken);
    // Started before the first write has been run to its end, so both may find that no key exists
    // yet. If each made its own, one of the two values could not be read back.
    auto second = platform.write(QStringLiteral("user_id"), QStringLiteral("u-1"));
    // The system's secret service can be slow to answer, hence the 20 s limit.
    runTask(std::move(first), 20000);
    runTask(std::move(second), 20000);
    EXPECT_EQ(runTask(platform.read(QStringLiteral("user_id")), 20000), QStringLiteral("u-1"));
    EXPECT_EQ(runTask(platform.read(QStringLiteral("device_token")), 20000), kToken) << allLogs();
    // The next run finds the key again (or, without protection, starts signed out).
    PrefsTokenStorage nextRun(SecretProtector::platform(), &prefs());
    // A separate storage and protector hold nothing from the writes above, so this value can only
    // come from what was kept outside the process's objects.
    const auto again = runTask(nextRun.read(QStringLiteral("device_token")), 20000);
    // Which branch applies depends on the machine. It can be asked only after the writes, since
    // the storage learns it by trying the protection.
    if (platform.memoryOnly()) {
        EXPECT_EQ(again, std::nullopt);
    } else {
        EXPECT_EQ(again, kToken);
    }
    prefs().reload();
    QFile file(prefs().filePath());
    // In memory-only mode there may be no preferences file, so failing to open it is not an error.
    if (file.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(file.readAll().contains(kToken.toUtf8()));
    }
    if (platform.memoryOnly()) {
        EXPECT_FALSE(prefs().contains(QStringLiteral("tolvan_device_token")));
        EXPECT_THAT(allLogs(), ::testing::HasSubstr("[auth] no hay protección de claves del sistema"));
    } else {
        EXPECT_TRUE(prefs().getString(QStringLiteral("tolvan_device_token"))->startsWith(QLatin1String("p1:")));
    }
    EXPECT_THAT(allLogs(), ::testing::Not(::testing::HasSubstr(kToken.toStdString())));
}

}  // namespace
}  // namespace tolvan
