#include "shell/content_crypto.h"
#include "shell/revision_content_reader.h"
#include "shell/revision_source.h"
#include "shell/revision_store.h"
#include "shell/revision_updater.h"
#include "shell/tests/content_service_fake.h"
#include "shell/tests/sealed_content_fixture.h"

#include "base/json.h"
#include "base/value_map.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using shell_testing::FakeContentService;
using shell_testing::MemoryContentBundle;
using shell_testing::SealedRevisionFixture;

class RevisionUpdaterTest : public ::testing::Test {
protected:
    enum Revision {
        first,
        second,
        needsNewer,
        needsCurrent,
        foreignProject,
        duplicatePath,
        revisionCount
    };

    static void SetUpTestSuite()
    {
        const auto head = [](const char* id, int revision, const char* extra = "") {
            return QStringLiteral(R"({"projectId": "editor", "revisionId": "%1", "revision": %2,
                "issuedAt": "2026-01-01T00:00:00Z"%3})")
                .arg(QLatin1String(id))
                .arg(revision)
                .arg(QLatin1String(extra));
        };
        const QString firstFiles = QStringLiteral(R"([
            {"path": "quorl/main.quorl", "text": "Column\n  Text \"one\"\n", "codec": "deflate"},
            {"path": "data/strings/en.json", "text": "{\"hello\": \"Hello\"}", "codec": "none"},
            {"path": "img/logo.png", "text": "logo pixels", "codec": "none", "encrypted": false}])");
        const QString secondFiles = QStringLiteral(R"([
            {"path": "quorl/main.quorl", "text": "Column\n  Text \"one\"\n", "codec": "deflate"},
            {"path": "data/strings/en.json", "text": "{\"hello\": \"Hi\"}", "codec": "none"},
            {"path": "img/logo.png", "text": "logo pixels", "codec": "none", "encrypted": false},
            {"path": "img/new.png", "text": "new pixels", "codec": "none", "encrypted": false}])");
        std::vector<Value> requests(revisionCount);
        requests[first] = shell_testing::sealRequest(head("r1", 1), firstFiles);
        requests[second] = shell_testing::sealRequest(head("r2", 2), secondFiles);
        requests[needsNewer] =
            shell_testing::sealRequest(head("r3", 3, R"(, "minRuntime": 126)"), firstFiles);
        requests[needsCurrent] =
            shell_testing::sealRequest(head("r4", 4, R"(, "minRuntime": 125)"), firstFiles);
        requests[foreignProject] = shell_testing::sealRequest(
            QStringLiteral(R"({"projectId": "someone-else", "revisionId": "x1", "revision": 9,
                "issuedAt": "2026-01-01T00:00:00Z"})"),
            firstFiles);
        requests[duplicatePath] = shell_testing::sealRequest(
            head("r5", 5), QStringLiteral(R"([{"path": "a.txt", "text": "early", "codec": "none"},
                                              {"path": "a.txt", "text": "late", "codec": "none"}])"));
        // One project key for every revision, so unchanged files keep their blobs.
        for (Value& request : requests)
            request.toMap()->insert(QStringLiteral("projectKey"), QString(64, u'5'));
        s_revisions = shell_testing::sealRevisions(requests);
        ASSERT_EQ(s_revisions.size(), std::size_t(revisionCount));
    }

    void SetUp() override
    {
        m_store = std::make_shared<RevisionStore>(*RevisionStore::open(
            QStringLiteral("editor"), m_support.path(),
            {[this] { return ContentTime::fromMillis(m_clock->wallClockMillis()); }}));
    }

    RevisionUpdater updater()
    {
        return RevisionUpdater(m_store, m_service, roots(),
                               std::make_shared<BundledRevisionSource>(m_shipped, QString()));
    }

    RevisionContentReader
    storedReader(QByteArray privateKey = shell_testing::sealTestBuildPrivateKey())
    {
        return RevisionContentReader(std::make_shared<StoredRevisionSource>(m_store),
                                     *BuildKeyPair::fromPrivateKey(privateKey), roots());
    }

    static const TrustedRoots& roots() { return s_revisions.front().trustedRoots; }

    template <class T> T run(Task<T> task, std::int64_t stepMillis = 1)
    {
        std::optional<T> result;
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        for (int i = 0; i < 5000 && !result; ++i)
            m_clock->advanceMillis(stepMillis);
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        return result ? std::move(*result) : T();
    }

    UpdateOutcome checkNow(RevisionUpdater& updater)
    {
        const Result<UpdateOutcome> outcome = run(updater.check(std::nullopt));
        EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message.toStdString());
        return outcome.value_or(UpdateOutcome::unavailable);
    }

    std::optional<QByteArray> readStored(const QString& path)
    {
        RevisionContentReader reader = storedReader();
        const auto bytes = run(reader.read(path));
        EXPECT_TRUE(bytes);
        return bytes ? *bytes : std::nullopt;
    }

    QStringList storeFolders() const
    {
        return QDir(m_store->root() + QStringLiteral("/revisions"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static inline std::vector<SealedRevisionFixture> s_revisions;
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_support;
    std::shared_ptr<RevisionStore> m_store;
    std::shared_ptr<FakeContentService> m_service = std::make_shared<FakeContentService>();
    std::shared_ptr<MemoryContentBundle> m_shipped = std::make_shared<MemoryContentBundle>();
};

TEST_F(RevisionUpdaterTest, InstallsAVerifiedRevisionThatReadsBackRestored)
{
    m_service->serve(s_revisions[first]);
    RevisionUpdater check = updater();
    EXPECT_EQ(checkNow(check), UpdateOutcome::installed);
    EXPECT_EQ(m_store->load().current->revisionId, u"r1");
    EXPECT_EQ(m_store->load().current->slices, QStringList{QStringLiteral("full")});
    EXPECT_EQ(readStored(QStringLiteral("quorl/main.quorl")),
              QByteArray("Column\n  Text \"one\"\n"));
    EXPECT_EQ(readStored(QStringLiteral("img/logo.png")), QByteArray("logo pixels"));
    EXPECT_EQ(readStored(QStringLiteral("not/listed.txt")), std::nullopt);
    EXPECT_TRUE(check.lastSkipped().empty());

    // The same revision again: up to date before anything is staged or downloaded.
    const int blobRequests = m_service->blobRequests;
    EXPECT_EQ(checkNow(check), UpdateOutcome::upToDate);
    EXPECT_EQ(m_service->blobRequests, blobRequests);
}

TEST_F(RevisionUpdaterTest, FilesTheStoreOrTheShippedContentHoldAreNotDownloaded)
{
    // The shipped content holds the first revision's markup blob at its path.
    const auto firstManifest =
        *SignedRevisionManifest::fromJson(*decodeJson(s_revisions[first].manifestText));
    for (const ManifestFile& file : firstManifest.payload.files) {
        if (file.path == u"quorl/main.quorl")
            m_shipped->files.insert(file.path,
                                    s_revisions[first].blobs.value(hex(file.blobSha256)));
    }
    m_service->serve(s_revisions[first]);
    RevisionUpdater check = updater();
    EXPECT_EQ(checkNow(check), UpdateOutcome::installed);
    EXPECT_EQ(m_service->blobRequests, 2);

    // The second revision changes one file and adds one image: two downloads.
    m_service->blobRequests = 0;
    m_service->serve(s_revisions[second]);
    EXPECT_EQ(checkNow(check), UpdateOutcome::installed);
    EXPECT_EQ(m_service->blobRequests, 2);
    EXPECT_EQ(m_store->load().previous->revisionId, u"r1");
    EXPECT_EQ(readStored(QStringLiteral("data/strings/en.json")),
              QByteArray("{\"hello\": \"Hi\"}"));
    EXPECT_EQ(readStored(QStringLiteral("quorl/main.quorl")),
              QByteArray("Column\n  Text \"one\"\n"));
}

TEST_F(RevisionUpdaterTest, RefusalsLeaveTheStoreUnchanged)
{
    m_service->serve(s_revisions[first]);
    RevisionUpdater install = updater();
    ASSERT_EQ(checkNow(install), UpdateOutcome::installed);
    const RevisionStoreState before = m_store->load();

    struct Case {
        const char* name;
        std::function<void(FakeContentService&)> serve;
        UpdateOutcome outcome;
    };
    const Case cases[] = {
        {"tampered",
         [](FakeContentService& s) {
             s.serve(s_revisions[second]);
             s.manifest->replace("\"revision\": 2", "\"revision\": 7");
         },
         UpdateOutcome::refused},
        {"foreign project", [](FakeContentService& s) { s.serve(s_revisions[foreignProject]); },
         UpdateOutcome::refused},
        {"newer runtime", [](FakeContentService& s) { s.serve(s_revisions[needsNewer]); },
         UpdateOutcome::needsAppUpdate},
        {"not JSON", [](FakeContentService& s) { s.manifest = QByteArray("<html>"); },
         UpdateOutcome::unavailable},
        {"a field of the wrong type",
         [](FakeContentService& s) {
             s.manifest = QByteArray(R"({"projectId": "editor", "revision": "2"})");
         },
         UpdateOutcome::unavailable},
        {"no manifest (not 200)", [](FakeContentService& s) { s.manifest.reset(); },
         UpdateOutcome::unavailable},
    };
    for (const Case& c : cases) {
        c.serve(*m_service);
        RevisionUpdater check = updater();
        EXPECT_EQ(outcomeName(checkNow(check)), outcomeName(c.outcome)) << c.name;
        EXPECT_EQ(m_store->load(), before) << c.name;
    }
    // Not even the untrusted: an updater with other roots refuses the good revision.
    m_service->serve(s_revisions[second]);
    RevisionUpdater stranger(m_store, m_service, {}, nullptr);
    EXPECT_EQ(checkNow(stranger), UpdateOutcome::refused);
    EXPECT_EQ(storeFolders(), QStringList{QStringLiteral("r1")});

    // 125 is this build's level: it installs.
    m_service->serve(s_revisions[needsCurrent]);
    RevisionUpdater current = updater();
    EXPECT_EQ(checkNow(current), UpdateOutcome::installed);
}

TEST_F(RevisionUpdaterTest, AMissingMarkupBlobFailsTheInstallButAMissingImageDoesNot)
{
    const auto manifest =
        *SignedRevisionManifest::fromJson(*decodeJson(s_revisions[first].manifestText));
    QString markupBlob;
    QString logoBlob;
    for (const ManifestFile& file : manifest.payload.files) {
        if (file.path == u"quorl/main.quorl")
            markupBlob = hex(file.blobSha256);
        if (file.path == u"img/logo.png")
            logoBlob = hex(file.blobSha256);
    }
    m_service->serve(s_revisions[first]);
    m_service->missingBlobs = {markupBlob};
    RevisionUpdater strict = updater();
    EXPECT_EQ(checkNow(strict), UpdateOutcome::unavailable);
    EXPECT_EQ(m_store->load(), RevisionStoreState());
    EXPECT_TRUE(storeFolders().isEmpty());

    // A blob that arrives altered counts as missing too.
    m_service->missingBlobs.clear();
    m_service->blobs[markupBlob].append('!');
    EXPECT_EQ(checkNow(strict), UpdateOutcome::unavailable);
    m_service->serve(s_revisions[first]);

    m_service->missingBlobs = {logoBlob};
    RevisionUpdater tolerant = updater();
    EXPECT_EQ(checkNow(tolerant), UpdateOutcome::installed);
    ASSERT_EQ(tolerant.lastSkipped().size(), 1u);
    EXPECT_EQ(tolerant.lastSkipped().front().path, u"img/logo.png");
    EXPECT_EQ(readStored(QStringLiteral("img/logo.png")), std::nullopt);
    EXPECT_EQ(run(tolerant.fillSkipped()), 0); // still missing
    m_service->missingBlobs.clear();
    EXPECT_EQ(run(tolerant.fillSkipped()), 1);
    EXPECT_TRUE(tolerant.lastSkipped().empty());
    EXPECT_EQ(readStored(QStringLiteral("img/logo.png")), QByteArray("logo pixels"));
    EXPECT_EQ(m_store->load().current->revisionId, u"r1");
    EXPECT_FALSE(m_store->load().previous);
}

TEST_F(RevisionUpdaterTest, AHangingServiceReadsStillRunningAndAFailingOneUnavailable)
{
    m_service->serve(s_revisions[first]);
    m_service->hangManifest = true;
    RevisionUpdater check = updater();
    EXPECT_EQ(*run(check.check(Duration::fromSeconds(600)), 1000), UpdateOutcome::stillRunning);
    EXPECT_EQ(m_store->load(), RevisionStoreState());

    // The hanging run goes on in the background; when the answer finally comes, it installs.
    m_clock->advanceMillis(100000000);
    EXPECT_EQ(m_store->load().current->revisionId, u"r1");

    m_service->hangManifest = false;
    m_service->failRequests = true;
    EXPECT_EQ(*run(check.check(Duration::fromSeconds(600))), UpdateOutcome::unavailable);
    EXPECT_FALSE(run(check.check(std::nullopt)));
}

TEST_F(RevisionUpdaterTest, ReadersOpenOnlyRevisionsSealedForTheirBuild)
{
    m_service->serve(s_revisions[duplicatePath]);
    RevisionUpdater check = updater();
    ASSERT_EQ(checkNow(check), UpdateOutcome::installed);
    // A path listed twice serves the later entry.
    EXPECT_EQ(readStored(QStringLiteral("a.txt")), QByteArray("late"));

    RevisionContentReader stranger = storedReader(QByteArray(32, '\x07'));
    EXPECT_FALSE(run(stranger.current()));
    EXPECT_EQ(*run(stranger.read(QStringLiteral("a.txt"))), std::nullopt);
    EXPECT_FALSE(stranger.openRevisionId());

    RevisionContentReader reader = storedReader();
    EXPECT_EQ(run(reader.current())->revisionId, u"r5");
    EXPECT_EQ(reader.openRevisionId(), QStringLiteral("r5"));
    EXPECT_TRUE(reader.blobHashOf(QStringLiteral("a.txt")));
    // A blob damaged on disk fails the read with its message.
    const QString stored = m_store->revisionDir(QStringLiteral("r5")) + QStringLiteral("/a.txt");
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("X");
    file.close();
    const auto damaged = run(reader.read(QStringLiteral("a.txt")));
    ASSERT_FALSE(damaged);
    EXPECT_EQ(contentCryptoText(damaged.error()),
              u"ContentCryptoException: blob failed authentication");
}

} // namespace
} // namespace quorl
