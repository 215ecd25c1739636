#pragma once

// Sign-in pages against tolvan-devserver: one server per test suite (state reset between
// tests), the client pointed at it, a session store in memory, and a navigator in a
// shown window to push the pages on.

#include "core/clock.h"
#include "core/json.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "core/ui/navigation/navigator.h"
#include "devserver/devserver_process.h"
#include "features/auth/signin/auth_repository.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace tolvan::test {

// Storage whose writes fail, as a full disk or a locked keyring would.
class FailingTokenStorage final : public TokenStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override {
        throw std::runtime_error("disco lleno");
        co_return;
    }
    QCoro::Task<void> deleteAll() override { co_return; }
};

// The page built as the signed-in home.
inline QWidget* homePage(QWidget* parent) {
    auto* page = new QLabel(QStringLiteral("Inicio"), parent);
    page->setObjectName(QStringLiteral("prueba.inicio"));
    return page;
}

class SigninTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new DevServer();
        if (!server_->start()) {
            delete server_;
            server_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(server_, nullptr) << "tolvan-devserver did not start";
        server().reset();
        server().post(QStringLiteral("/__control/pairing/settings"), Json{{"expiresInMs", 120000}});
        ApiConfig::setApiBaseForTesting(server().baseUrl());
        window.resize(720, 900);
        navigator = new Navigator(&window);
        navigator->resize(window.size());
        window.show();
    }
    void TearDown() override {
        delete navigator;
        ApiConfig::setApiBaseForTesting(QString());
        ApiConfig::setMediaToken(std::nullopt);
    }

    static DevServer& server() { return *server_; }

    // The requests the server received to a path, in order.
    std::vector<Json> requestsTo(const std::string& method, const std::string& path) {
        std::vector<Json> out;
        const Json log = server().received();
        for (const auto& r : log["requests"]) {
            if (r.value("method", "") == method && r.value("path", "") == path) out.push_back(r);
        }
        return out;
    }

    // Pushes a page built by `build` as the root of the navigator.
    template <typename Build>
    void showRoot(Build build) {
        navigator->push(std::make_unique<RutaRaiz>(build));
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget>
    T* find(const char* name) const {
        return navigator->findChild<T*>(QString::fromLatin1(name));
    }
    // The widget with the key inside the page on top of the stack.
    template <typename T = QWidget>
    T* onTop(const char* name) const {
        Ruta* top = navigator->actual();
        return top && top->pagina() ? top->pagina()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    bool homeShown() const {
        return navigator->profundidad() == 1 && navigator->actual()->pagina() &&
               navigator->actual()->pagina()->objectName() == QLatin1String("prueba.inicio");
    }

    MemoryTokenStorage storage;
    SessionStore session{storage};
    ApiClient api{session};
    ManualClock clock;
    AuthRepository auth{api, session, clock, [] { return QStringLiteral("America/Buenos_Aires"); }};
    QWidget window;
    Navigator* navigator = nullptr;

private:
    static inline DevServer* server_ = nullptr;
};

}  // namespace tolvan::test
