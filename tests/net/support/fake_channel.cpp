/*
 * Makes the opener for a WebSocket client: each call records and returns a hand-driven channel,
 * except that failNextOpen makes one call throw before anything is recorded.
 */
#include "support/fake_channel.h"

namespace tolvan::test {

ChannelFactory FakeChannelFactory::factory() {
    return [this](const QString& address) -> std::shared_ptr<WsChannel> {
        if (failNextOpen) {
            failNextOpen = false;
            throw std::runtime_error("no abre");
        }
        auto record = std::make_shared<FakeChannelRecord>();
        record->address = address;
        channels_.push_back(record);
        return std::make_shared<FakeChannel>(record);
    };
}

}  // namespace tolvan::test
