#pragma once

// Repositories against tolvan-devserver on loopback: a fresh server per test, a client
// signed in as the demo user, and what the server received.

#include "core/json.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/workspace_repository.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolvan::test {

// What one request looked like on the wire.
struct Wire {
    const char* method;
    const char* path;   // as sent, percent-encoded
    const char* query;  // "" when there is none
    const char* body;   // JSON text; nullptr for no body at all
};

class RepoWireTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server.baseUrl());
        const auto session = server.signInDemo();
        ASSERT_FALSE(session.token.isEmpty());
        runTask(store.save(session.token, session.userId));
        server.reset();
    }
    void TearDown() override {
        ApiConfig::setApiBaseForTesting(QString());
        ApiConfig::setMediaToken(std::nullopt);
    }

    // The requests received since the last reset.
    Json requests() { return server.received()["requests"]; }

    // Checks that exactly one request came, and that it looked like `want`.
    void expectOneRequest(const Wire& want) {
        const Json log = requests();
        ASSERT_EQ(log.size(), 1u) << log.dump();
        expectRequest(log[0], want);
    }
    static void expectRequest(const Json& got, const Wire& want) {
        EXPECT_EQ(got.value("method", ""), want.method);
        EXPECT_EQ(got.value("path", ""), want.path);
        EXPECT_EQ(got.value("query", ""), want.query);
        if (want.body) {
            EXPECT_EQ(got.value("contentType", "").rfind("application/json", 0), 0u) << got.dump();
            EXPECT_EQ(got["body"].dump(), parseJson(want.body).dump());
        } else {
            EXPECT_EQ(got.value("bodySize", -1), 0) << got.dump();
        }
    }

    // The next request to `path` is answered with `status` and `body`.
    void answerNext(const QString& path, int status, const Json& body) {
        ASSERT_EQ(server.failNext(path, status, 1, &body).status, 200);
    }

    DevServer server;
    MemoryTokenStorage storage;
    SessionStore store{storage};
    ApiClient client{store};
    WorkspaceRepository repo{client};
};

// Helpers that turn results into JSON.
inline Json listJson(const JsonList& list) {
    Json out = Json::array();
    for (const auto& e : list) out.push_back(e);
    return out;
}

}  // namespace tolvan::test
