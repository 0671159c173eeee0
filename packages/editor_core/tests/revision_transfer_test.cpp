/*
 * Checks the download of a project's latest revision into a new folder, against a fake platform
 * and a temporary workspace. The manifest is fetched and checked first, then the file contents are
 * fetched by digest, and at the end the project link and the sync cache are written. When a step
 * fails, no part of the download may stay behind, so the tests compare the entries of the whole
 * workspace. The last test calls the manifest check directly for its limits.
 */
#include "editor_core/revision_transfer.h"

#include "platform_sync_test_support.h"

#include <QProcess>

namespace quorl {
namespace {

using editor_core_test::finish;

// Sets up one known project and a target inside the workspace. The target folder is not created
// here, because a download makes it.
class RevisionDownloadTest : public editor_core_test::PlatformSyncTest {
protected:
    void SetUp() override
    {
        platform->addProject({.projectId = u"prj-1"_qs, .orgId = u"org-1"_qs, .slug = u"shop"_qs,
                              .name = u"Shop"_qs});
        target = workspace.path() + u"/downloaded"_qs;
    }

    // The callbacks write into this fixture, so a download must end before the test does. Each
    // test sees to that by running it through finish().
    PlatformSyncService::DownloadRequest request()
    {
        return {.contentBaseUrl = std::nullopt,
                .folder = target,
                .name = u"Shop"_qs,
                .orgId = u"org-1"_qs,
                .projectId = u"prj-1"_qs,
                .slug = u"shop"_qs,
                .finishing = [this] { ++finishing; },
                .progress = [this](qint64 received, std::optional<qint64> total) {
                    // An unknown total is noted as -1, which no real size can equal.
                    progress.push_back({received, total.value_or(-1)});
                }};
    }

    // Nothing of a download is left in the workspace but the project folder itself.
    QStringList workspaceEntries() const
    {
        // Hidden entries are listed too, so a leftover working folder with a leading dot would be
        // noticed.
        return QDir(workspace.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QString target;
    int finishing = 0;
    std::vector<std::pair<qint64, qint64>> progress;
};

TEST_F(RevisionDownloadTest, WritesEveryFileAsTheManifestSaysAndRecordsTheLink)
{
    // Covers a nested path, binary content of 3000 bytes and a folder with a leading dot, which is
    // a valid path here.
    const QMap<QString, QByteArray> content{
        {u"project.json"_qs, R"({"configurations": [], "title": "Shop"})"},
        {u"quorl/main.quorl"_qs, "Text 'hi'\n"},
        {u"assets/logo.bin"_qs, QByteArray(3000, '\x7f')},
        {u".well-known/quorl-site"_qs, "x"}};
    platform->addRevision(u"prj-1"_qs, content);
    // The result has two layers: the outer one tells success from failure, the inner one whether
    // the project had a revision at all.
    const auto downloaded = finish(*clock, sync.downloadRevisionTo(request()));
    ASSERT_TRUE(downloaded) << downloaded.error().message.toStdString();
    ASSERT_TRUE(*downloaded);
    const RevisionManifest& manifest = **downloaded;

    // sha256sum checks every file except project.json, which now also holds the link.
    QByteArray sums;
    // Builds the list format that sha256sum reads: digest, two spaces, path. The paths are
    // relative, so the process has to run in the downloaded folder.
    for (const SnapshotFileRef& file : manifest.files) {
        if (file.path != u"project.json")
            sums += file.sha256.toLatin1() + "  " + file.path.toUtf8() + '\n';
    }
    QProcess check;
    check.setWorkingDirectory(target);
    // With --strict a badly formed line fails the check too, instead of just giving a warning.
    check.start(u"sha256sum"_qs, {u"--check"_qs, u"--strict"_qs, u"-"_qs});
    ASSERT_TRUE(check.waitForStarted());
    check.write(sums);
    // sha256sum reads standard input to its end, so without this close it would keep waiting for
    // more lines.
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

    const QString manifestText = QString::fromUtf8(bytesAt(target, u"project.json"_qs));
    // The link is added behind the keys that were there, whose order is kept.
    EXPECT_TRUE(manifestText.startsWith(u"{\n  \"configurations\": [],\n  \"title\": \"Shop\",\n  \"remote\""_qs))
        << manifestText.toStdString();
    EXPECT_TRUE(manifestText.contains(u"\"projectId\": \"prj-1\""_qs));
    EXPECT_TRUE(manifestText.contains(u"\"host\": \""_qs + editor_core_test::kFakeServer));
    const SyncCacheData cache = finish(*clock, ProjectSyncCache(files).read(target));
    EXPECT_EQ(cache.lastSyncedRevisionId, manifest.revisionId);
    EXPECT_EQ(cache.revisionLabel, u"1"_qs);
    // The expected hash is taken from the folder as it now lies on disk, so it covers project.json
    // with the link in it and not the bytes that were downloaded.
    EXPECT_EQ(cache.contentHash, snapshotProjectFolder(target)->contentHash);
    EXPECT_EQ(finishing, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second) << "the total is the manifest's sizes";
    EXPECT_EQ(workspaceEntries(), (QStringList{u"downloaded"_qs, u"shop"_qs}));
}

// The name becomes part of the test's name, where GoogleTest allows letters, digits and
// underscores, hence "doubled_slash".
struct BadRevisionCase {
    const char* name;
    const char16_t* path;
};

class BadRevisionPaths : public RevisionDownloadTest,
                         public ::testing::WithParamInterface<BadRevisionCase> {};

TEST_P(BadRevisionPaths, AreRefusedBeforeAnythingIsWritten)
{
    // A valid file stands beside the bad path, so a single bad entry is enough to refuse the whole
    // revision.
    platform->addRevision(u"prj-1"_qs, {{u"project.json"_qs, "{}"},
                                        {QString::fromUtf16(GetParam().path), "evil"}});
    const auto downloaded = finish(*clock, sync.downloadRevisionTo(request()));
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(classifyPlatformFailure(downloaded.error()), PlatformSyncErrorKind::manifestInvalid);
    // No content was requested, so the refusal came from the manifest alone.
    EXPECT_EQ(platform->calls(FakePlatformOp::blob), 0);
    EXPECT_EQ(workspaceEntries(), QStringList{u"shop"_qs});
    // From the target folder "../x" would land here, directly in the workspace.
    EXPECT_FALSE(QFile::exists(workspace.path() + u"/x"_qs));
}

// Drive letters and backslashes are refused on each platform, also where they would be ordinary
// characters in a file name.
INSTANTIATE_TEST_SUITE_P(Table, BadRevisionPaths,
                         ::testing::Values(BadRevisionCase{"parent", u"../x"},
                                           BadRevisionCase{"absolute", u"/etc/x"},
                                           BadRevisionCase{"git", u".git/config"},
                                           BadRevisionCase{"doubled_slash", u"a//b"},
                                           BadRevisionCase{"drive", u"C:x"},
                                           BadRevisionCase{"backslash", u"a\\b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RevisionDownloadTest, ABlobThatIsNotTheManifestsOrASessionLostMidwayLeavesNoFolder)
{
    platform->addRevision(u"prj-1"_qs, {{u"a.quorl"_qs, "A"}, {u"b.quorl"_qs, "B"}});
    // Serves "C" under the digest of "B". Both are one byte long, so a check of the size would not
    // notice it.
    platform->replaceBlob(sha256Hex("B"), "C");
    auto wrong = finish(*clock, sync.downloadRevisionTo(request()));
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().message.contains(u"do not match"_qs));
    EXPECT_EQ(workspaceEntries(), QStringList{u"shop"_qs});

    platform->replaceBlob(sha256Hex("B"), "B");
    // One content request succeeds before the 401, so the download stops when part of it has
    // already arrived.
    platform->failBlobsAfter(1, {.status = 401, .code = u"unauthorized"_qs});
    auto lost = finish(*clock, sync.downloadRevisionTo(request()));
    ASSERT_FALSE(lost);
    // The platform's status survives in the error, so a caller can tell a lost session from
    // damaged content.
    EXPECT_EQ(PlatformApiException::from(lost.error())->status, 401);
    EXPECT_EQ(workspaceEntries(), QStringList{u"shop"_qs});
}

TEST_F(RevisionDownloadTest, AProjectWithoutARevisionGivesNoneAndNoFolder)
{
    const auto none = finish(*clock, sync.downloadRevisionTo(request()));
    // Having no revision is a success without a manifest, not an error.
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    EXPECT_EQ(workspaceEntries(), QStringList{u"shop"_qs});

    // The target now holds a user's file. The download must refuse it and leave the file as it
    // was.
    put(target, u"keep.txt"_qs, "mine");
    platform->addRevision(u"prj-1"_qs, {{u"a.quorl"_qs, "A"}});
    EXPECT_FALSE(finish(*clock, sync.downloadRevisionTo(request()))) << "a folder with files";
    EXPECT_EQ(bytesAt(target, u"keep.txt"_qs), QByteArray("mine"));
}

TEST(RevisionManifestCheck, RefusesTooManyFilesTooLargeOnesAndRepeats)
{
    RevisionManifest many;
    // Runs up to and including the limit, so the list is one file too long. Taking one away leaves
    // exactly the limit, which is accepted. The files share one digest, so equal content under
    // different paths is fine.
    for (std::size_t i = 0; i <= kMaxRevisionFiles; ++i)
        many.files.push_back({u"f"_qs + QString::number(i), QString(64, u'a'), 1});
    EXPECT_FALSE(checkRevisionManifest(many));
    many.files.pop_back();
    EXPECT_TRUE(checkRevisionManifest(many));

    // One byte over the limit for a single file.
    RevisionManifest large{.revisionId = u"r"_qs,
                           .files = {{u"big"_qs, QString(64, u'a'), kMaxSyncFileBytes + 1}}};
    EXPECT_FALSE(checkRevisionManifest(large));
    // The two entries differ in their digests, so it is the repeated path that is refused.
    RevisionManifest twice{.revisionId = u"r"_qs,
                           .files = {{u"a"_qs, QString(64, u'a'), 1}, {u"a"_qs, QString(64, u'b'), 1}}};
    EXPECT_FALSE(checkRevisionManifest(twice));
    // This digest has three characters where the accepted ones above have 64.
    RevisionManifest noDigest{.revisionId = u"r"_qs, .files = {{u"a"_qs, u"ABC"_qs, 1}}};
    EXPECT_FALSE(checkRevisionManifest(noDigest));
}

} // namespace
} // namespace quorl
