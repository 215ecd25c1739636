#pragma once

// The fixture of the dev server's own tests: a fresh server process per test, and sockets
// opened on it as a signed-in device.

#include "devserver/devserver_peer.h"
#include "devserver/devserver_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace tolvan::test {

using WsPeer = DevServerPeer;

inline Json sendFrame(const char* chatId, const char* tempId, const Json& payload) {
    return Json{{"type", "message.send"}, {"chatId", chatId}, {"clientTempId", tempId}, {"payload", payload}};
}

class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError().toStdString(); }

    std::unique_ptr<WsPeer> connect(const QString& token) {
        auto peer = std::make_unique<WsPeer>();
        EXPECT_TRUE(peer->open(server.wsUrl(token)));
        return peer;
    }

    DevServer server;
};

// Suite names carry "devserver" so that `ctest -R devserver` selects them.
using devserver = DevServerTest;  // NOLINT(readability-identifier-naming)

}  // namespace tolvan::test
