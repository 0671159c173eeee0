/*
 * Drives the sync service against a fake platform and a real temporary project folder. A test
 * usually opens a linked project, edits files or arms a failure on the platform, runs an operation
 * on the fake clock, and then looks at the sync state, the disk and the number of platform calls.
 * The cache in .quorl/sync.json ties the operations together: a sync or a checkout records its
 * revision there, and later questions about labels and unsynced changes are answered against it.
 */
#include "editor_core/platform_sync_service.h"

#include "platform_sync_test_support.h"
#include "project/project_manifest.h"

namespace quorl {
namespace {

using editor_core_test::finish;
using editor_core_test::runUntil;

class PlatformSyncServiceTest : public editor_core_test::PlatformSyncTest {
protected:
    // The project is registered and both files are written before the folder is opened, since
    // opening reads the manifest. The two files, project.json and quorl/main.quorl, are the ones
    // later counted in a synced revision.
    void openLinked()
    {
        platform->addProject({.projectId = u"prj-1"_qs, .orgId = u"org-1"_qs, .slug = u"a/shop"_qs,
                              .name = u"Shop"_qs});
        put(root, u"project.json"_qs, linkedManifest(u"prj-1"_qs));
        put(root, u"quorl/main.quorl"_qs, "Text 'one'\n");
        open(root);
    }
};

TEST_F(PlatformSyncServiceTest, KnowsTheLinkOnlyOnTheSignedInAccountsServer)
{
    openLinked();
    EXPECT_TRUE(sync.isLinked());
    EXPECT_EQ(sync.linkedProjectId(), u"prj-1"_qs);
    EXPECT_EQ(sync.accountServer(), editor_core_test::kFakeServer);
    EXPECT_EQ(sync.openProjectFolderName(), u"shop"_qs);
    ASSERT_EQ(sync.configurations().size(), 1u);
    EXPECT_EQ(sync.configurationNamed(u"main"_qs)->kind, u"website"_qs);
    EXPECT_FALSE(sync.configurationNamed(u"other"_qs));
    EXPECT_EQ(sync.selectedConfiguration()->name, u"main"_qs);

    // The link is worked out from the account at the time of the call: signing out ends it and
    // signing in brings it back, with no reload of the project between.
    account.setSignedIn(false);
    EXPECT_FALSE(sync.isLinked());
    EXPECT_FALSE(sync.linkedProjectId());
    account.setSignedIn(true);

    // The changed host is seen after a reload, because the service goes by the loaded manifest and
    // not by the file on disk.
    put(root, u"project.json"_qs, linkedManifest(u"prj-1"_qs, u"https://other.example"_qs));
    (void)finish(*clock, projects.reload());
    EXPECT_FALSE(sync.isLinked()) << "a remote on another server";
}

TEST_F(PlatformSyncServiceTest, AnUnlinkedProjectDoesNotSync)
{
    put(root, u"project.json"_qs, R"({"title": "Shop"})");
    open(root);
    // The sync ends with no summary and an error state, before anything is pushed.
    EXPECT_FALSE(finish(*clock, sync.sync()));
    EXPECT_EQ(sync.syncState().value().errorKind, PlatformSyncErrorKind::notLinked);
    EXPECT_EQ(platform->calls(FakePlatformOp::push), 0);
}

TEST_F(PlatformSyncServiceTest, ASyncRecordsTheRevisionAndEndsTheUnsyncedChanges)
{
    openLinked();
    EXPECT_TRUE(finish(*clock, sync.hasUnsyncedChanges())) << "never synced";
    const auto summary = finish(*clock, sync.sync());
    ASSERT_TRUE(summary);
    EXPECT_EQ(sync.syncState().value(),
              (PlatformSyncState{.phase = PlatformOpPhase::done, .revisionLabel = u"1"_qs,
                                 .fileCount = 2}));
    // A new cache object reads the folder again, which shows that the revision was written to disk
    // and is not just held by the service.
    const SyncCacheData cache = finish(*clock, ProjectSyncCache(files).read(root));
    EXPECT_EQ(cache.lastSyncedRevisionId, summary->revisionId);
    EXPECT_EQ(cache.revisionLabel, u"1"_qs);
    EXPECT_EQ(finish(*clock, sync.syncedRevisionLabel()), u"1"_qs);
    EXPECT_FALSE(finish(*clock, sync.hasUnsyncedChanges()));
    ASSERT_TRUE(platform->currentOf(u"prj-1"_qs));
    EXPECT_EQ(platform->currentOf(u"prj-1"_qs)->files.size(), 2u) << "no .quorl files go up";

    // With no changes ensureRevision returns the recorded revision without a push; after the edit
    // below it syncs first and returns the new one.
    EXPECT_EQ(finish(*clock, sync.ensureRevision()), summary->revisionId) << "nothing changed";
    EXPECT_EQ(platform->calls(FakePlatformOp::push), 1);

    put(root, u"quorl/main.quorl"_qs, "Text 'two'\n");
    EXPECT_TRUE(finish(*clock, sync.hasUnsyncedChanges()));
    const std::optional<QString> next = finish(*clock, sync.ensureRevision());
    ASSERT_TRUE(next);
    EXPECT_NE(*next, summary->revisionId);
    EXPECT_EQ(platform->calls(FakePlatformOp::push), 2);
    EXPECT_EQ(sync.revisionLabel(), u"2"_qs);
}

TEST_F(PlatformSyncServiceTest, PlatformRefusalsGiveTheirErrorKinds)
{
    openLinked();
    const struct {
        FakeFailure failure;
        PlatformSyncErrorKind kind;
        // The expected text is the failure's detail, or "HTTP" and the status when there is none:
        // the 429 case has a code, but its message is still "HTTP 429". Null leaves the message
        // unchecked.
        const char16_t* message;
    } cases[] = {
        {{.status = 429, .code = u"rate_limited"_qs}, PlatformSyncErrorKind::rateLimited, u"HTTP 429"},
        {{.status = 422, .detail = u"bad files"_qs}, PlatformSyncErrorKind::manifestInvalid, u"bad files"},
        {{.status = 0}, PlatformSyncErrorKind::manifestInvalid, nullptr},
        {{.status = 500, .detail = u"down"_qs}, PlatformSyncErrorKind::server, u"down"},
    };
    // One service runs through all the cases, so each round also shows that a failed sync does not
    // block the next one and that the new error replaces the old.
    for (const auto& c : cases) {
        platform->fail(FakePlatformOp::push, c.failure);
        EXPECT_FALSE(finish(*clock, sync.sync()));
        EXPECT_EQ(sync.syncState().value().phase, PlatformOpPhase::error);
        EXPECT_EQ(sync.syncState().value().errorKind, c.kind);
        if (c.message) {
            EXPECT_EQ(sync.syncState().value().message, QString::fromUtf16(c.message));
        }
    }
    EXPECT_TRUE(finish(*clock, sync.hasUnsyncedChanges())) << "a failed sync records nothing";
}

TEST_F(PlatformSyncServiceTest, ASecondSyncMeanwhileGetsTheRunningOnesResult)
{
    openLinked();
    // The outer optional tells whether the task has ended, the inner one whether it gave a
    // revision.
    std::optional<std::optional<RevisionSummary>> first, second;
    // Both calls are made before the clock runs, so the second finds the first still in progress
    // and shares its result: two equal summaries from a single push.
    auto a = editor_core_test::detail::storeResult(sync.sync(), &first);
    auto b = editor_core_test::detail::storeResult(sync.sync(), &second);
    runUntil(*clock, [&] { return first && second; });
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(*first);
    EXPECT_EQ(**first, **second);
    EXPECT_EQ(platform->calls(FakePlatformOp::push), 1);
}

TEST_F(PlatformSyncServiceTest, LinkingAndUnlinkingKeepTheManifestsOtherKeysInOrder)
{
    // The keys are deliberately out of alphabetical order, zeta first and b before a, so a writer
    // that sorts keys would fail the comparisons below.
    put(root, u"project.json"_qs,
        R"({"zeta": 1, "title": "Shop", "configurations": [], "custom": {"b": 1, "a": 2}})");
    // This cache belongs to the time before the link. Linking has to clear it, or the folder would
    // seem synced to a revision of another project.
    put(root, u".quorl/sync.json"_qs, R"({"lastSyncedRevisionId": "old"})");
    open(root);
    ASSERT_TRUE(finish(*clock, sync.linkProject(u"prj-9"_qs, u"org-1"_qs, u"Shop"_qs, u"shop"_qs,
                                                std::nullopt)));
    // The remote is appended after the existing keys, and its host is the account's server, which
    // is not among the arguments of linkProject.
    EXPECT_EQ(QString::fromUtf8(bytesAt(root, u"project.json"_qs)),
              uR"({
  "zeta": 1,
  "title": "Shop",
  "configurations": [],
  "custom": {
    "b": 1,
    "a": 2
  },
  "remote": {
    "projectId": "prj-9",
    "orgId": "org-1",
    "host": "http://127.0.0.1:9911",
    "name": "Shop",
    "slug": "shop"
  }
}
)"_qs);
    EXPECT_TRUE(sync.isLinked()) << "the project was reloaded";
    EXPECT_TRUE(finish(*clock, ProjectSyncCache(files).read(root)).isEmpty());

    ASSERT_TRUE(finish(*clock, sync.unlink()));
    EXPECT_FALSE(sync.isLinked());
    // Unlinking takes out just the remote. The file keeps the indented layout that linking gave it
    // and does not return to its original single line.
    EXPECT_EQ(QString::fromUtf8(bytesAt(root, u"project.json"_qs)),
              u"{\n  \"zeta\": 1,\n  \"title\": \"Shop\",\n  \"configurations\": [],\n  \"custom\": "
              u"{\n    \"b\": 1,\n    \"a\": 2\n  }\n}\n"_qs);
}

TEST_F(PlatformSyncServiceTest, CheckoutOverwritesTheRevisionsFilesAndLeavesOthers)
{
    openLinked();
    // The revision is put on the platform directly, so the folder has no record of it until the
    // checkout.
    const RevisionSummary old = platform->addRevision(
        u"prj-1"_qs, {{u"project.json"_qs, linkedManifest(u"prj-1"_qs)},
                      {u"quorl/main.quorl"_qs, "Text 'old'\n"}});
    put(root, u"quorl/main.quorl"_qs, "Text 'new'\n");
    put(root, u"notes.md"_qs, "mine");
    // The result has two levels: an empty outer optional is a checkout that failed on the way, as
    // with the altered blob below, while an inner false is one that was refused, as with the 403.
    const auto restored = finish(*clock, sync.checkoutRevision(old.revisionId, u"1"_qs));
    ASSERT_TRUE(restored);
    EXPECT_TRUE(*restored);
    EXPECT_EQ(bytesAt(root, u"quorl/main.quorl"_qs), QByteArray("Text 'old'\n"));
    EXPECT_EQ(bytesAt(root, u"notes.md"_qs), QByteArray("mine"));
    EXPECT_EQ(finish(*clock, sync.syncedRevisionId()), old.revisionId);
    // notes.md is still in the folder and not in the revision, but it does not count as an
    // unsynced change.
    EXPECT_FALSE(finish(*clock, sync.hasUnsyncedChanges()));
    EXPECT_EQ(sync.syncState().value().revisionLabel, u"1"_qs);
    EXPECT_FALSE(filesUnder(root).join(u' ').contains(u"restore-"_qs)) << "staging removed";

    // The blob stays filed under the hash of its old content, so the downloaded bytes no longer
    // match the hash the revision names. The check comes before any write, and the local edit
    // survives.
    platform->replaceBlob(sha256Hex("Text 'old'\n"), "tampered");
    put(root, u"quorl/main.quorl"_qs, "Text 'newer'\n");
    EXPECT_FALSE(finish(*clock, sync.checkoutRevision(old.revisionId, u"1"_qs)));
    EXPECT_EQ(bytesAt(root, u"quorl/main.quorl"_qs), QByteArray("Text 'newer'\n"))
        << "a blob that does not match writes nothing";

    platform->fail(FakePlatformOp::revision, {.status = 403});
    const auto refused = finish(*clock, sync.checkoutRevision(old.revisionId, u"1"_qs));
    ASSERT_TRUE(refused);
    EXPECT_FALSE(*refused);
}

TEST_F(PlatformSyncServiceTest, HistoryIsEmptyWhenRefusedOrNotLinked)
{
    openLinked();
    platform->addRevision(u"prj-1"_qs, {{u"a"_qs, "1"}});
    platform->addRevision(u"prj-1"_qs, {{u"a"_qs, "2"}});
    const auto history = finish(*clock, sync.revisionHistory());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 2u);
    EXPECT_EQ((*history)[0].revision, 2) << "newest first";
    // The facade works on the same service, so a failure armed on the platform reaches its calls
    // too.
    PlatformVersionHistorySync facade(sync);
    EXPECT_TRUE(facade.isLinked());

    // A refusal gives a list that is present but empty, so a caller can show no history without
    // handling an error.
    platform->fail(FakePlatformOp::history, {.status = 403});
    EXPECT_TRUE(finish(*clock, facade.revisionHistory())->empty());
    account.setSignedIn(false);
    EXPECT_TRUE(finish(*clock, sync.revisionHistory())->empty());
    EXPECT_FALSE(finish(*clock, sync.checkoutRevision(u"rev-1"_qs, u"1"_qs)).value());
}

TEST_F(PlatformSyncServiceTest, TheStateIsIdleAfterAProjectChangeWithTheCachesLabel)
{
    openLinked();
    // The error is left standing so that the idle state below can be seen to come from the change
    // of project.
    platform->fail(FakePlatformOp::push, {.status = 500});
    (void)finish(*clock, sync.sync());
    ASSERT_EQ(sync.syncState().value().phase, PlatformOpPhase::error);

    const QString other = workspace.path() + u"/other"_qs;
    put(other, u"project.json"_qs, R"({"title": "Other"})");
    put(other, u".quorl/sync.json"_qs, R"({"lastSyncedRevisionId": "r7", "revisionLabel": "7"})");
    open(other);
    // The label is read from the cache file after the project opens, so the state has to be waited
    // for.
    runUntil(*clock, [this] { return sync.syncState().value().revisionLabel.has_value(); });
    EXPECT_EQ(sync.syncState().value(),
              (PlatformSyncState{.phase = PlatformOpPhase::idle, .revisionLabel = u"7"_qs}));
    EXPECT_EQ(sync.revisionLabel(), u"7"_qs);

    put(other, u".quorl/sync.json"_qs, "{damaged");
    // The only sync of this folder failed and recorded nothing, so the state falls back to its
    // default and the label 7 of the other project does not linger.
    open(root);
    EXPECT_EQ(sync.syncState().value(), PlatformSyncState());
    EXPECT_EQ(finish(*clock, sync.syncedRevisionId()), std::nullopt);
}

} // namespace
} // namespace quorl
