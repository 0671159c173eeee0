/*
 * Exercises a folder watcher whose events are emitted by hand, so no real folder or inotify is
 * involved. The tests start watches on made-up roots, emit a change and an error for one of them,
 * flush the fake clock and compare what the listeners heard. The fixture opens the engine scope
 * before it makes the watcher, and destruction runs in the reverse order.
 */
#include "watch/fake_folder_watch.h"

#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

class FakeFolderWatchTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    EngineContext engine{{clock, {}}};
    EngineContext::Scope scope{engine};
    FakeFolderWatcher watcher;
};

TEST_F(FakeFolderWatchTest, DeliversToTheLiveWatchesOfARootOnly)
{
    auto first = watcher.watch(QStringLiteral("/p"));
    auto other = watcher.watch(QStringLiteral("/q"));
    ASSERT_TRUE(first && other);
    EXPECT_TRUE((*first)->ready().value());
    FolderChanges heard;
    std::optional<Error> error;
    Subscription sub = (*first)->changes().listen(
        [&](const FolderChanges& batch) { heard.insert(heard.end(), batch.begin(), batch.end()); },
        [&](const Error& e) { error = e; });
    Subscription otherSub =
        (*other)->changes().listen([&](const FolderChanges&) { ADD_FAILURE() << "wrong root"; });

    watcher.emitChange(QStringLiteral("/p"), FolderChangeKind::Created, QStringLiteral("/p/a"));
    watcher.emitError(QStringLiteral("/p"),
                      Error(QStringLiteral("watch.limit"), QStringLiteral("full")));
    // The expectations come only after this flush, which lets the test see deliveries without
    // waiting on real time.
    clock->flush();
    EXPECT_EQ(heard, (FolderChanges{{FolderChangeKind::Created, QStringLiteral("/p/a"), false}}));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, QStringLiteral("watch.limit"));

    // Destroying the watch takes "/p" off the live list, while the started list keeps both roots
    // in the order they were started.
    first->reset();
    EXPECT_EQ(watcher.liveRoots(), QStringList{QStringLiteral("/q")});
    EXPECT_EQ(watcher.startedRoots(), (QStringList{QStringLiteral("/p"), QStringLiteral("/q")}));
}

TEST_F(FakeFolderWatchTest, AFailureIsForTheNextWatchOnly)
{
    // The error is used up by one call: the same root fails first and then starts.
    watcher.failNextWatch(Error(QStringLiteral("watch.failed"), QStringLiteral("no")));
    EXPECT_FALSE(watcher.watch(QStringLiteral("/p")).has_value());
    EXPECT_TRUE(watcher.watch(QStringLiteral("/p")).has_value());
}

} // namespace
} // namespace quorl
