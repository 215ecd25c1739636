#pragma once

#include "devserver/devserver_peer.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {

// A peer with its socket open at `url` (DevServer::wsUrl(token)); the test records a failure
// and goes on when it does not open.
inline std::unique_ptr<DevServerPeer> parConectado(const QUrl& url) {
    auto peer = std::make_unique<DevServerPeer>();
    EXPECT_TRUE(peer->open(url)) << url.toString().toStdString();
    return peer;
}

}  // namespace tolvan::test
