// The cache that stores nothing: no operation fails, with or without init, and every
// read is empty.

#include "features/workspace/data/local/noop_local_store.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

TEST(NoopLocalStoreTest, StoresNothingAndNeverFails) {
    NoopLocalStore store;
    // Writes before init are fine too.
    runTask(store.upsertChats({Json{{"id", "a"}, {"lastMessageAtMs", 1}}}));
    runTask(store.init());
    runTask(store.upsertChat(Json{{"id", "b"}}));
    runTask(store.upsertContacts({Json{{"id", "u"}}}));
    runTask(store.upsertMessages("a", {Json{{"id", "m"}, {"createdAtMs", 5}}}));
    runTask(store.upsertMessage("a", Json{{"id", "n"}, {"createdAtMs", 6}}));
    runTask(store.setWallpaper("*", Json{{"color", "#000"}}));
    runTask(store.markHistorySynced("a"));
    runTask(store.avanzarCursorDeSync("a", 900));
    runTask(store.retrocederCursorDeSync("a", 800));
    runTask(store.bajarInicioContiguo("a", 700));
    runTask(store.deleteMessage("a", "m"));
    runTask(store.removeChat("a"));

    EXPECT_TRUE(runTask(store.loadChats()).empty());
    EXPECT_TRUE(runTask(store.loadContacts()).empty());
    EXPECT_TRUE(runTask(store.loadMessages("a", 100)).empty());
    EXPECT_TRUE(runTask(store.loadMessagesBefore("a", 1000, 100)).empty());
    EXPECT_TRUE(runTask(store.loadAllWallpapers()).empty());
    EXPECT_FALSE(runTask(store.isHistorySynced("a")));
    EXPECT_EQ(runTask(store.cursorDeSync("a")), std::nullopt);
    // Without a cache the whole (empty) history counts as contiguous from 0.
    EXPECT_EQ(runTask(store.inicioContiguo("a")), std::optional<int64_t>(0));
}

TEST(NoopLocalStoreTest, IsUsableThroughTheInterface) {
    std::unique_ptr<LocalStore> store = std::make_unique<NoopLocalStore>();
    runTask(store->init());
    EXPECT_TRUE(runTask(store->loadChats()).empty());
}

}  // namespace
}  // namespace tolvan::test
