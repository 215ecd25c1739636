// A chat's disk page read while one of my texts is still pending, whose answer comes back
// after the server confirmed that text: the confirmed text must not come back from the
// disk as a second, failed copy (a retry of that copy would send the text twice).
#include "core/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace tolvan::test {
namespace {

// The real store, whose message pages are read at once but handed back `retrasoMs` later,
// as a busy disk would.
class AlmacenLento : public LocalStore {
public:
    explicit AlmacenLento(std::shared_ptr<LocalStore> real) : real_(std::move(real)) {}
    int64_t retrasoMs = 0;

    QCoro::Task<void> init() override { return real_->init(); }
    QCoro::Task<JsonList> loadChats() override { return real_->loadChats(); }
    QCoro::Task<void> upsertChats(JsonList chats) override { return real_->upsertChats(std::move(chats)); }
    QCoro::Task<void> upsertChat(Json chat) override { return real_->upsertChat(std::move(chat)); }
    QCoro::Task<void> removeChat(QString chatId) override { return real_->removeChat(std::move(chatId)); }
    QCoro::Task<JsonList> loadContacts() override { return real_->loadContacts(); }
    QCoro::Task<void> upsertContacts(JsonList contacts) override { return real_->upsertContacts(std::move(contacts)); }
    QCoro::Task<JsonList> loadMessages(QString chatId, int limit) override {
        auto lectura = real_->loadMessages(std::move(chatId), limit);
        JsonList pagina = co_await std::move(lectura);
        if (retrasoMs > 0) {
            co_await Clock::system().sleep(retrasoMs);
        }
        co_return pagina;
    }
    QCoro::Task<JsonList> loadMessagesBefore(QString chatId, int64_t beforeMs, int limit) override {
        return real_->loadMessagesBefore(std::move(chatId), beforeMs, limit);
    }
    QCoro::Task<void> upsertMessages(QString chatId, JsonList messages) override {
        return real_->upsertMessages(std::move(chatId), std::move(messages));
    }
    QCoro::Task<void> upsertMessage(QString chatId, Json message) override {
        return real_->upsertMessage(std::move(chatId), std::move(message));
    }
    QCoro::Task<void> deleteMessage(QString chatId, QString messageId) override {
        return real_->deleteMessage(std::move(chatId), std::move(messageId));
    }
    QCoro::Task<std::map<QString, Json>> loadAllWallpapers() override { return real_->loadAllWallpapers(); }
    QCoro::Task<void> setWallpaper(QString chatId, std::optional<Json> settings) override {
        return real_->setWallpaper(std::move(chatId), std::move(settings));
    }
    QCoro::Task<void> markHistorySynced(QString chatId) override { return real_->markHistorySynced(std::move(chatId)); }
    QCoro::Task<bool> isHistorySynced(QString chatId) override { return real_->isHistorySynced(std::move(chatId)); }
    QCoro::Task<std::optional<int64_t>> cursorDeSync(QString chatId) override {
        return real_->cursorDeSync(std::move(chatId));
    }
    QCoro::Task<void> avanzarCursorDeSync(QString chatId, int64_t ms) override {
        return real_->avanzarCursorDeSync(std::move(chatId), ms);
    }
    QCoro::Task<void> retrocederCursorDeSync(QString chatId, int64_t ms) override {
        return real_->retrocederCursorDeSync(std::move(chatId), ms);
    }
    QCoro::Task<std::optional<int64_t>> inicioContiguo(QString chatId) override {
        return real_->inicioContiguo(std::move(chatId));
    }
    QCoro::Task<void> bajarInicioContiguo(QString chatId, int64_t ms) override {
        return real_->bajarInicioContiguo(std::move(chatId), ms);
    }

private:
    std::shared_ptr<LocalStore> real_;
};

// Without the guard in the merge, the text showed twice (one copy failed) and a retry of
// the failed copy stored it on the server a second time.
TEST(PaginaDelDiscoTardia, ConfirmedTextDoesNotComeBackAsAFailedCopy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError().toStdString();
    ApiConfig::setApiBaseForTesting(server.baseUrl());
    const auto session = server.signInDemo();
    MemoryTokenStorage storage;
    SessionStore sesiones{storage};
    runTask(sesiones.save(session.token, session.userId));
    ApiClient client{sesiones};
    WorkspaceRepository repo{client};
    auto real = std::make_shared<SqliteLocalStore>(dir.path());
    runTask(real->init());
    auto almacen = std::make_shared<AlmacenLento>(real);

    WorkspaceController::Opciones o;
    o.repository = &repo;
    o.deviceToken = session.token;
    o.localStore = almacen;
    auto c = std::make_unique<WorkspaceController>(std::move(o));
    runTask(c->loadFromBackend());
    ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
    c->openChat("3");
    ASSERT_TRUE(waitUntil([&] { return c->mensajesCargados().count("3") > 0; }, 5000));

    // The page is read right behind the pending copy's write, and handed back after the
    // server's confirmation has come in.
    almacen->retrasoMs = 500;
    c->sendMessage("leído del disco a destiempo");
    c->openChat("3");
    waitUntil([] { return false; }, 1500);

    int copias = 0;
    std::optional<QString> fallida;
    for (const Json& m : *c->mensajesDe("3")) {
        if (m.value("text", "") != "leído del disco a destiempo") continue;
        ++copias;
        EXPECT_NE(m.value("status", ""), "failed") << m.dump();
        EXPECT_NE(m.value("status", ""), "pending") << m.dump();
        if (m.value("status", "") == "failed") fallida = QString::fromStdString(m.value("id", ""));
    }
    EXPECT_EQ(copias, 1);

    // What a user pressing retry on such a copy would do to the server.
    if (fallida) {
        c->reintentarOExplicar(*fallida);
        waitUntil([] { return false; }, 1500);
    }
    int enElServidor = 0;
    for (const Json& m : server.get(QStringLiteral("/api/chats/3/messages?limit=20"), session.token).json())
        enElServidor += m.value("text", "") == "leído del disco a destiempo";
    EXPECT_EQ(enElServidor, 1);
    c->dispose();
    ApiConfig::setApiBaseForTesting(QString());
}

}  // namespace
}  // namespace tolvan::test
