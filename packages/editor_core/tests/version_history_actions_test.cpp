/*
 * Exercises the version history operations at two levels. Most tests use a recording source that
 * answers at once, so the exact calls and the session's state can be compared; the last one
 * restores real file contents through the platform sync. Tests send action strings or call the
 * operations directly, let the coroutines finish on the test clock, and then read the shared
 * session, where the results land.
 */
#include "editor_core/version_history_actions.h"

#include "editor_core/platform_sync_service.h"

#include "platform_sync_test_support.h"

#include <QStringList>

namespace quorl {
namespace {

using editor_core_test::finish;
using editor_core_test::runUntil;

// Without a number the revision's label falls back to its id.
RevisionSummary revision(const QString& id, std::optional<std::int64_t> number = std::nullopt)
{
    return {.revisionId = id, .revision = number};
}

// A source that answers at once and records what it was asked; the restore answers what the
// test sets (a failure of any kind included).
struct RecordingSource {
    // The three entries differ where it matters: rev-3 is the synced one, rev:1 has a colon in its
    // id and no number, and rev-2 has a number, so its label is "2".
    std::vector<RevisionSummary> revisions{revision(u"rev-3"_qs, 3), revision(u"rev:1"_qs),
                                           revision(u"rev-2"_qs, 2)};
    std::optional<QString> synced = u"rev-3"_qs;
    Result<bool> restoreAnswer = true;
    QStringList calls;

    // The functions capture `this`, so the recording must outlive the operations that use them.
    // The fixture below declares it before them for that reason.
    VersionHistorySource source()
    {
        return {
            .revisionHistory = [this]() -> Task<Result<std::vector<RevisionSummary>>> {
                calls << u"history"_qs;
                // A copy is handed out, so a reload finds the same list again.
                std::vector<RevisionSummary> listed = revisions;
                co_return listed;
            },
            .syncedRevisionId = [this]() -> Task<std::optional<QString>> {
                // This call is left out of `calls`, so the exact comparisons below hold only
                // "history" and "checkout" entries.
                const std::optional<QString> id = synced;
                co_return id;
            },
            .checkoutRevision = [this](QString id, QString label) -> Task<Result<bool>> {
                calls << u"checkout "_qs + id + u" "_qs + label;
                const Result<bool> answer = restoreAnswer;
                co_return answer;
            },
            .isLinked = [] { return true; },
        };
    }
};

class VersionHistoryActionsTest : public editor_core_test::EngineTest {
protected:
    // Runs the first load to its end. Each test body therefore starts with three listed revisions
    // and one "history" entry already in `calls`, which tests comparing the whole list clear
    // first.
    VersionHistoryActionsTest() { finish(*clock, operations.open()); }

    bool act(const QString& action) { return handleVersionHistoryAction(operations, action, close); }
    // Actions start loads and restores without awaiting them. Both flags are needed, because a
    // successful restore lowers `restoring` before the reload raises and lowers `loading`.
    void settle()
    {
        runUntil(*clock, [this] { return !session->restoring && !session->loading; });
    }

    RecordingSource recording;
    std::shared_ptr<VersionHistorySession> session = std::make_shared<VersionHistorySession>();
    VersionHistoryOperations operations{session, recording.source()};
    int closed = 0;
    std::function<void()> close = [this] { ++closed; };
};

TEST_F(VersionHistoryActionsTest, OpeningLoadsTheRevisionsAndTheSyncedOne)
{
    EXPECT_TRUE(session->linked);
    EXPECT_TRUE(session->loadedOnce);
    EXPECT_FALSE(session->loading);
    EXPECT_EQ(session->revisions.size(), 3u);
    EXPECT_EQ(session->syncedRevisionId, u"rev-3"_qs);
}

TEST_F(VersionHistoryActionsTest, ActionsThatAreNotHistoryVerbsAreNotHandled)
{
    // Each text misses in its own way: an unknown verb, another prefix, no colon, and a longer
    // word before the colon.
    for (const QString& action :
         {u"history:unknown"_qs, u"builds:close"_qs, u"history"_qs, u"historyx:close"_qs})
        EXPECT_FALSE(act(action)) << action.toStdString();
    EXPECT_EQ(closed, 0);
}

TEST_F(VersionHistoryActionsTest, RestoreAsksOnlyForAListedRevisionOtherThanTheSyncedOne)
{
    // All four use a known verb and so count as handled, yet nothing may wait afterwards: the
    // argument is missing, is the synced revision, is not listed, or is empty.
    for (const QString& ignored : {u"history:restore"_qs, u"history:restore:rev-3"_qs,
                                   u"history:restore:nope"_qs, u"history:restore:"_qs}) {
        EXPECT_TRUE(act(ignored)) << ignored.toStdString();
        EXPECT_FALSE(session->awaiting) << ignored.toStdString();
    }
    // After the prefix only the first colon splits: "restore:rev:1" gives the verb "restore" and
    // the argument "rev:1".
    EXPECT_TRUE(act(u"history:restore:rev:1"_qs));
    EXPECT_EQ(session->awaiting, u"rev:1"_qs) << "the argument keeps its colons";
    EXPECT_TRUE(act(u"history:cancel"_qs));
    EXPECT_FALSE(session->awaiting);
}

TEST_F(VersionHistoryActionsTest, AConfirmedRestoreRecordsItsOutcomeAndReloads)
{
    EXPECT_TRUE(act(u"history:confirm"_qs)) << "nothing waits: ignored";
    EXPECT_TRUE(recording.calls.filter(u"checkout"_qs).isEmpty());

    act(u"history:restore:rev-2"_qs);
    // Drops the entry left by the fixture's first load; asking for a restore does not call the
    // source.
    recording.calls.clear();
    act(u"history:confirm"_qs);
    settle();
    // The checkout gets the id and then the label, here the number 2. The "history" entry after it
    // is the reload that follows a success.
    EXPECT_EQ(recording.calls, (QStringList{u"checkout rev-2 2"_qs, u"history"_qs}));
    EXPECT_EQ(session->outcome, RestoreOutcome::restored);
    EXPECT_EQ(session->outcomeLabel, u"2"_qs);
    EXPECT_FALSE(session->awaiting);

    act(u"history:dismiss"_qs);
    EXPECT_FALSE(session->outcome);
    EXPECT_FALSE(session->outcomeLabel);
}

TEST_F(VersionHistoryActionsTest, AnyFailureOfARestoreEndsItAsFailed)
{
    // The first is an answer that says no, the second an error; both must end the same way.
    const std::vector<Result<bool>> failures{false, fail(u"fs.write"_qs, u"disk full"_qs)};
    for (const Result<bool>& failure : failures) {
        recording.restoreAnswer = failure;
        recording.calls.clear();
        // In the second round the session still holds the first round's failure. Asking again
        // clears it, so the outcome checked below belongs to this round.
        act(u"history:restore:rev:1"_qs);
        act(u"history:confirm"_qs);
        settle();
        EXPECT_FALSE(session->restoring);
        EXPECT_EQ(session->outcome, RestoreOutcome::failed);
        EXPECT_EQ(session->outcomeLabel, u"rev:1"_qs);
        EXPECT_EQ(recording.calls, QStringList{u"checkout rev:1 rev:1"_qs}) << "no reload";
    }
}

TEST_F(VersionHistoryActionsTest, WindowAndCloseVerbs)
{
    int notified = 0;
    const Subscription listening = session->addListener([&notified] { ++notified; });
    act(u"history:window"_qs);
    EXPECT_TRUE(session->maximized);
    act(u"history:window"_qs);
    EXPECT_FALSE(session->maximized);
    EXPECT_EQ(notified, 2);

    // Maximizes once more, the third notification, so the reset has something to undo and a fourth
    // notification would show.
    act(u"history:window"_qs);
    operations.resetWindowSize();
    EXPECT_FALSE(session->maximized);
    EXPECT_EQ(notified, 3) << "the reset notifies nobody";

    act(u"history:close"_qs);
    EXPECT_EQ(closed, 1);
}

class VersionHistoryOverThePlatformTest : public editor_core_test::PlatformSyncTest {};

TEST_F(VersionHistoryOverThePlatformTest, RestoreRewritesTheFolderToTheBlobsAndKeepsExtras)
{
    platform->addProject({.projectId = u"prj-1"_qs, .orgId = u"org-1"_qs, .slug = u"a/shop"_qs,
                          .name = u"Shop"_qs});
    put(root, u"project.json"_qs, linkedManifest(u"prj-1"_qs));
    // The folder says 'now' while the revision added below says 'old', and notes.md is in no
    // revision at all.
    put(root, u"quorl/main.quorl"_qs, "Text 'now'\n");
    put(root, u"notes.md"_qs, "mine");
    open(root);
    const RevisionSummary old = platform->addRevision(
        u"prj-1"_qs, {{u"project.json"_qs, linkedManifest(u"prj-1"_qs)},
                      {u"quorl/main.quorl"_qs, "Text 'old'\n"}});
    // The source keeps a reference to this object, so it must outlive the operations.
    PlatformVersionHistorySync facade(sync);
    auto session = std::make_shared<VersionHistorySession>();
    VersionHistoryOperations operations(session, VersionHistorySource::of(facade));
    finish(*clock, operations.open());
    ASSERT_EQ(session->revisions.size(), 1u);

    ASSERT_TRUE(operations.askRestore(old.revisionId));
    finish(*clock, operations.confirmRestore());
    runUntil(*clock, [&] { return !session->loading; });
    EXPECT_EQ(session->outcome, RestoreOutcome::restored);
    EXPECT_EQ(bytesAt(root, u"quorl/main.quorl"_qs), QByteArray("Text 'old'\n"));
    EXPECT_EQ(bytesAt(root, u"notes.md"_qs), QByteArray("mine"));
    EXPECT_EQ(session->syncedRevisionId, old.revisionId) << "reloaded after the restore";

    // A second revision whose blob was tampered with: failed, nothing half written.
    const RevisionSummary newer = platform->addRevision(
        u"prj-1"_qs, {{u"project.json"_qs, linkedManifest(u"prj-1"_qs)},
                      {u"quorl/main.quorl"_qs, "Text 'newer'\n"},
                      {u"quorl/other.quorl"_qs, "Text 'other'\n"}});
    // The blob is addressed by the hash of its original text, so the replaced bytes no longer
    // match their own address.
    platform->replaceBlob(sha256Hex("Text 'newer'\n"), "tampered");
    // Loads again so that the new revision is listed; askRestore refuses an id the session does
    // not know.
    finish(*clock, operations.open());
    ASSERT_TRUE(operations.askRestore(newer.revisionId));
    finish(*clock, operations.confirmRestore());
    EXPECT_FALSE(session->restoring);
    EXPECT_EQ(session->outcome, RestoreOutcome::failed);
    EXPECT_EQ(bytesAt(root, u"quorl/main.quorl"_qs), QByteArray("Text 'old'\n"));
    // The blob of this file was left intact, so its absence shows that one bad blob stops the
    // whole restore.
    EXPECT_FALSE(filesUnder(root).contains(u"quorl/other.quorl"_qs));
}

} // namespace
} // namespace quorl
