/*
 * Checks how things arriving from outside the app wait until a screen can take them. Opening a
 * notification stores a chat and perhaps a message in process-wide notifiers, and a chat missing
 * from the list is looked up again after one reload. Shared items are held by a single receiver
 * until a callback attaches. Because these objects outlive each test, every test must clear its
 * values and detach its callbacks.
 */
#include "core/json.h"
#include "features/auth/links/share_receiver.h"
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
    // The values are cleared before the listener is connected, so leftovers from an earlier test
    // are not recorded as notifications.
    void SetUp() override {
        pendingPushChatId().fijar(std::nullopt);
        pendingPushMessageId().fijar(std::nullopt);
        chatListener =
            pendingPushChatId().alCambiar(&pendingPushChatId(), [this](const auto& v) { chats.push_back(v); });
    }
    void TearDown() override {
        // Disconnecting comes first: the callback captures this fixture, and the clearing below
        // would otherwise still reach it.
        QObject::disconnect(chatListener);
        pendingPushChatId().fijar(std::nullopt);
        pendingPushMessageId().fijar(std::nullopt);
    }
    QMetaObject::Connection chatListener;
    std::vector<std::optional<QString>> chats;
};

// Setting an equal value would notify nobody, so a second notice for the open chat has to pass
// through nullopt. The listener sees c1, nullopt, c1. The second call names no message, which also
// clears the earlier m1.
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
    // Without a chat the whole call is ignored, so the message id is not stored either.
    abrirDesdeAviso(QString(), QStringLiteral("m1"));
    EXPECT_TRUE(chats.empty());
    EXPECT_FALSE(pendingPushMessageId().valor().has_value());
    abrirDesdeAviso(QStringLiteral("c2"), QString());
    EXPECT_EQ(pendingPushChatId().valor(), QStringLiteral("c2"));
    EXPECT_FALSE(pendingPushMessageId().valor().has_value());
}

TEST(ChatEnLaLista, FoundAtOnceAfterARefreshOrNotAtAll) {
    QStringList chats = {QStringLiteral("a"), QStringLiteral("7")};
    int reloads = 0;
    // Captures the list by reference, so the lookup after the reload sees the "b" that the reload
    // added.
    auto list = [&chats](const QString& id) { return chats.contains(id); };
    auto reload = [&]() -> QCoro::Task<void> {
        ++reloads;
        chats << QStringLiteral("b");
        co_return;
    };
    EXPECT_TRUE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("a"), reload)));
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("b"), reload)));
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("5"), reload)));
    EXPECT_EQ(reloads, 2) << "a chat not found is asked for again after one reload";

    auto failing = []() -> QCoro::Task<void> {
        throw std::runtime_error("sin red");
        // Never reached, but it makes the lambda a coroutine: the exception then travels in the
        // task and appears when it is awaited, not at the call. The lookup must turn it into "not
        // found".
        co_return;
    };
    EXPECT_FALSE(test::runTask(chatEstaEnLaLista(list, QStringLiteral("zz"), failing)));
}

// --- Share receiver ------------------------------------------------------------------

TEST(ShareReceiverTest, ItemsWaitForTheFirstCallbackAndDetachNeedsItsOwnId) {
    ShareReceiver& receiver = ShareReceiver::instance();
    receiver.entregar({{QStringLiteral("hola"), TipoCompartido::texto}});
    receiver.entregar({{QStringLiteral("chau"), TipoCompartido::texto}});
    std::vector<QString> got;
    // Attaching delivers at once what was waiting, in order of arrival. The check looks at the
    // items only, not at how many batches they came in.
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
    // With nobody attached the receiver stores items again, for whoever attaches next and not for
    // the former callback.
    receiver.entregar({{QStringLiteral("después"), TipoCompartido::texto}});
    EXPECT_EQ(got.size(), 3u);

    std::vector<QString> second;
    const int id2 = receiver.attach([&second](const std::vector<SharedItem>& items) {
        for (const auto& i : items) second.push_back(i.valor);
    });
    EXPECT_EQ(second, (std::vector<QString>{QStringLiteral("después")}));
    // The receiver is a singleton and the callback refers to a local vector, so it must not stay
    // attached.
    receiver.detach(id2);
}

// Several texts are summed up without a number, while photos and videos are counted by kind. Mixed
// kinds fall back to "archivos", so one photo and one video give "2 archivos". A single file shows
// its name without the folder.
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
