/*
 * Runs the content source against a fake clock, a fake content service and a real temporary
 * folder, so whole app launches play out in simulated time. Each test serves a sealed revision,
 * attaches a source, lets the launch check finish, and then looks at the text shown and the state
 * stored on disk. A restart is played by resetting the process-wide health record and making
 * another source over the same folder. The last test checks path mapping and remote fetching
 * without that set-up.
 */
#include "shell/app_content_source.h"
#include "shell/app_update_source.h"
#include "shell/content_crypto.h"
#include "shell/quorl_content_source.h"
#include "shell/revision_store.h"
#include "shell/tests/content_service_fake.h"
#include "shell/tests/sealed_content_fixture.h"

#include "base/json.h"
#include "base/value_map.h"
#include "common/app_logger.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using shell_testing::FakeContentService;
using shell_testing::MemoryContentBundle;
using shell_testing::SealedRevisionFixture;

class AppContentSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const auto revision = [](const char* id, int number, const char* text) {
            return shell_testing::sealRequest(
                QStringLiteral(R"({"projectId": "editor-ui", "revisionId": "%1", "revision": %2,
                    "issuedAt": "2026-01-01T00:00:00Z"})")
                    .arg(QLatin1String(id))
                    .arg(number),
                QStringLiteral(R"([{"path": "quorl/main.quorl", "text": "%1", "codec": "none"}])")
                    .arg(QLatin1String(text)));
        };
        // Sealed once for the suite and indexed by the tests: 0 is r1 with "Text one", 1 is r2
        // with "Text two". SetUp() configures only the first one's roots and build certificate, so
        // both revisions have to be sealed under the same ones.
        s_revisions = shell_testing::sealRevisions(
            {revision("r1", 1, "Text one"), revision("r2", 2, "Text two")});
        ASSERT_EQ(s_revisions.size(), 2u);
    }

    void SetUp() override
    {
        initializeAppLogger({false, {}});
        // This record belongs to the process, not to a source, so without the reset a start
        // counted in one test would carry over into the next.
        AppContentSource::resetProcessHealthForTests();
        const SealedRevisionFixture& any = s_revisions.front();
        ValueMap roots;
        // The roots are written as hex; the foreign-revision test searches the configuration for
        // that very form.
        for (auto it = any.trustedRoots.begin(); it != any.trustedRoots.end(); ++it)
            roots.insert(it.key(), hex(it.value()));
        ValueMap config;
        config.insert(QStringLiteral("projectId"), QStringLiteral("editor-ui"));
        config.insert(QStringLiteral("trustedRoots"), Value(std::make_shared<ValueMap>(roots)));
        config.insert(QStringLiteral("buildCertificate"), any.buildCertificate);
        config.insert(QStringLiteral("buildPrivateKey"),
                      hex(shell_testing::sealTestBuildPrivateKey()));
        config.insert(QStringLiteral("contentBaseUrl"), QStringLiteral("https://content.test"));
        // The manual-policy test replaces the text "immediate" in the encoded configuration, so
        // the word has to stay spelled this way.
        config.insert(QStringLiteral("update"),
                      *decodeJson(uR"({"policy": "immediate", "intervalMinutes": 60})"));
        m_assets->files.insert(QStringLiteral("shell/runtime_content.json"),
                               *encodeJsonUtf8(Value(std::make_shared<ValueMap>(config))));
        // The shipped view lies below the project root "shell" that makeSource() sets; "/main"
        // maps to "quorl/main.quorl" beneath it.
        m_assets->files.insert(QStringLiteral("shell/quorl/main.quorl"), "Text shipped");
    }

    // Every source made in one test shares the folder, the assets, the service and the clock. A
    // second source therefore finds what the first one stored, as a restarted app would.
    std::unique_ptr<AppContentSource> makeSource()
    {
        AppContentSource::Options options;
        options.assets = m_assets;
        options.projectRoot = QStringLiteral("shell");
        options.supportDirectory = m_support.path();
        options.transport = [this](const RuntimeContentConfig&) { return m_service; };
        options.now = [this] { return ContentTime::fromMillis(m_clock->wallClockMillis()); };
        options.reloadAmbient = [this] { ++m_ambientReloads; };
        return std::make_unique<AppContentSource>(std::move(options));
    }

    // Moves the fake clock on by 1 ms at a time until the task ends, at most 1000 times, so a task
    // that needs more than one simulated second fails the test. The check is an EXPECT because a
    // fatal assertion cannot be used in a function that returns a value; a default value is
    // returned instead.
    template <class T> T run(Task<T> task)
    {
        std::optional<T> result;
        auto done = std::move(task).then([&](T value) { result = std::move(value); });
        for (int i = 0; i < 1000 && !result; ++i)
            m_clock->advanceMillis(1);
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        return result ? std::move(*result) : T();
    }
    void run(Task<> task)
    {
        bool finished = false;
        auto done = std::move(task).then([&] { finished = true; });
        for (int i = 0; i < 1000 && !finished; ++i)
            m_clock->advanceMillis(1);
        EXPECT_TRUE(finished) << "the task did not finish";
    }
    // Half a simulated second lets the launch check finish while staying far below the 60-minute
    // interval of the configuration.
    void settle() { m_clock->advanceMillis(500); }

    // A view that cannot be loaded becomes an empty text, which then fails the comparison with the
    // expected one.
    QString mainView(AppContentSource& source)
    {
        return run(source.contentSource()->loadView(QStringLiteral("/main"))).value_or(QString());
    }

    // Opens the store anew for each call, so the assertions see what was written to disk rather
    // than what a source holds in memory. The result is dereferenced unchecked: opening has to
    // succeed.
    RevisionStore store()
    {
        return *RevisionStore::open(QStringLiteral("editor-ui"), m_support.path());
    }

    static inline std::vector<SealedRevisionFixture> s_revisions;
    // The order of these members matters: the engine is built from the clock and the scope from
    // the engine, and destruction runs the other way round.
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    QTemporaryDir m_support;
    std::shared_ptr<MemoryContentBundle> m_assets = std::make_shared<MemoryContentBundle>();
    std::shared_ptr<FakeContentService> m_service = std::make_shared<FakeContentService>();
    int m_ambientReloads = 0;
};

TEST_F(AppContentSourceTest, WithoutRevisionsTheShippedContentShows)
{
    auto source = makeSource();
    EXPECT_EQ(mainView(*source), u"Text shipped");
    // The view loader is empty until attach() has run, even though the shipped text can already be
    // read through the content source.
    EXPECT_FALSE(source->viewLoader());
    run(source->attach());
    settle(); // the launch check finds no manifest
    EXPECT_EQ(source->status().toText(),
              u"ContentStatus(project: editor-ui, revision: seed, previous: -, rejected: 0, "
              u"failedStarts: 1, lastCheck: unavailable)");
    EXPECT_TRUE(source->viewLoader());
    EXPECT_EQ(mainView(*source), u"Text shipped");
    // attach() counted this start as failed in advance; reporting health takes the count from 1
    // back to 0.
    source->noteHealthy();
    EXPECT_EQ(source->status().failedStarts, 0);
}

TEST_F(AppContentSourceTest, TheLaunchCheckInstallsAndSwitchesTheRunningContent)
{
    m_service->serve(s_revisions[0]);
    auto source = makeSource();
    run(source->attach());
    settle();
    EXPECT_EQ(source->lastOutcome(), UpdateOutcome::installed);
    EXPECT_EQ(source->generation()->value(), 1);
    EXPECT_EQ(m_ambientReloads, 1);
    EXPECT_EQ(mainView(*source), u"Text one");
    // failedStarts is 0 here without a call to noteHealthy(), unlike the seed run above, where the
    // count stays at 1 until then. There is no previous revision, as r1 took over from the shipped
    // content.
    EXPECT_EQ(source->status().toText(),
              u"ContentStatus(project: editor-ui, revision: r1 (v1), previous: -, rejected: 0, "
              u"failedStarts: 0, lastCheck: installed)");
    // Once the new revision is open, applying again changes nothing.
    run(source->applyPending());
    EXPECT_EQ(source->generation()->value(), 1);
    EXPECT_FALSE(source->updateSource()->canApply());
    EXPECT_EQ(source->updateSource()->status().state, QStringLiteral("installed"));
}

TEST_F(AppContentSourceTest, AManualPolicyLeavesTheNewRevisionPendingUntilApplied)
{
    QByteArray config = m_assets->files.value(QStringLiteral("shell/runtime_content.json"));
    // Edits the encoded bytes in place; sources made from here on read the manual policy.
    config.replace("\"immediate\"", "\"manual\"");
    m_assets->files.insert(QStringLiteral("shell/runtime_content.json"), config);
    m_service->serve(s_revisions[0]);
    // The source is a temporary that is gone once run() returns. What the next source knows of r1
    // comes from the folder on disk.
    run(makeSource()->attach());
    settle();
    m_service->serve(s_revisions[1]);
    AppContentSource::resetProcessHealthForTests();
    auto source = makeSource();
    run(source->attach());
    EXPECT_EQ(mainView(*source), u"Text one"); // the running app has r1 open
    settle();
    const auto& update = source->updateSource();
    // The check has found r2 but not switched to it: the generation is still 0, and only apply()
    // below moves it to 1.
    EXPECT_EQ(source->generation()->value(), 0);
    ASSERT_TRUE(update->canApply());
    EXPECT_EQ(update->status().pendingRevisionId, QStringLiteral("r2"));
    EXPECT_EQ(update->status().pendingRevision, 2);
    int changes = 0;
    auto listening = update->addListener([&changes] { ++changes; });
    run(update->apply());
    EXPECT_EQ(source->generation()->value(), 1);
    EXPECT_EQ(mainView(*source), u"Text two");
    update->refresh();
    EXPECT_FALSE(update->canApply());
    // At least one notice is required, not an exact number, since both apply() and refresh() may
    // send some.
    EXPECT_GE(changes, 1);
}

TEST_F(AppContentSourceTest, TwoEnginesStartingTogetherCountOneStart)
{
    m_service->serve(s_revisions[0]);
    run(makeSource()->attach());
    settle();
    m_service->serve(s_revisions[1]);
    AppContentSource::resetProcessHealthForTests();
    run(makeSource()->attach());
    settle();
    // r2 now sits on top of r1, which gives the rollback at the end of this test something to
    // return to.
    ASSERT_EQ(store().load().current->revisionId, u"r2");
    // With no manifest on offer, the later launch checks cannot install anything and disturb the
    // counts.
    m_service->manifest.reset();

    // A new process opens two windows at once: one start, no rollback of the healthy revision.
    AppContentSource::resetProcessHealthForTests();
    auto first = makeSource();
    auto second = makeSource();
    run(first->attach());
    run(second->attach());
    settle();
    // Two attached engines, yet one start: the count belongs to the process. Only the engine that
    // counted it can clear it, so the second one's report below leaves it at 1 and the first one's
    // brings it to 0.
    EXPECT_EQ(store().load().startsWithoutSuccess, 1);
    EXPECT_EQ(store().load().current->revisionId, u"r2");
    second->noteHealthy(); // not the engine that counted the start
    EXPECT_EQ(store().load().startsWithoutSuccess, 1);
    first->noteHealthy();
    EXPECT_EQ(store().load().startsWithoutSuccess, 0);

    // Two starts that never reach a first frame roll back for good.
    for (int start = 0; start < 2; ++start) {
        // Without this reset the second round would count as the same process, and the failed
        // starts would not add up to two.
        AppContentSource::resetProcessHealthForTests();
        run(makeSource()->attach());
        settle();
    }
    // The count went from 0 through two starts without noteHealthy(), so r2 is replaced by r1 and
    // listed as rejected, which keeps it from being taken again.
    EXPECT_EQ(store().load().current->revisionId, u"r1");
    EXPECT_EQ(store().load().rejected, QStringList{QStringLiteral("r2")});
}

TEST_F(AppContentSourceTest, SafeModeAndForeignRevisionsFallBackToTheShippedContent)
{
    m_service->serve(s_revisions[0]);
    run(makeSource()->attach());
    settle();
    ASSERT_TRUE(store().load().current);

    // An empty file of this name is enough; the temporary QFile creates it and closes it at the
    // end of the statement.
    QFile(m_support.filePath(QStringLiteral("SAFE_MODE"))).open(QIODevice::WriteOnly);
    AppContentSource::resetProcessHealthForTests();
    auto safe = makeSource();
    run(safe->attach());
    settle();
    EXPECT_TRUE(safe->safeModeEngaged());
    EXPECT_FALSE(store().load().current);
    // Safe mode does more than skip r1 for one run: the stored state loses it as the current
    // revision and lists it as rejected.
    EXPECT_EQ(store().load().rejected, QStringList{QStringLiteral("r1")});
    EXPECT_EQ(mainView(*safe), u"Text shipped");
    EXPECT_TRUE(safe->viewLoader());

    // A revision this build cannot open (signed under roots it no longer trusts) is discarded.
    m_service->serve(s_revisions[1]);
    AppContentSource::resetProcessHealthForTests();
    run(makeSource()->attach());
    settle();
    // The test never removes the SAFE_MODE file itself, yet the next start is expected to install
    // r2 normally.
    ASSERT_EQ(store().load().current->revisionId, u"r2");
    QByteArray config = m_assets->files.value(QStringLiteral("shell/runtime_content.json"));
    // Swaps the first root's hex for 64 letters "e", which is still well-formed hex, so the
    // configuration parses but r2's signatures no longer lead to a configured root.
    config.replace(hex(s_revisions[0].trustedRoots.begin().value()).toUtf8(), QByteArray(64, 'e'));
    m_assets->files.insert(QStringLiteral("shell/runtime_content.json"), config);
    m_service->manifest.reset();
    AppContentSource::resetProcessHealthForTests();
    auto stranger = makeSource();
    run(stranger->attach());
    settle();
    const RevisionStoreState afterDiscard = store().load();
    EXPECT_FALSE(afterDiscard.current);
    // A discarded revision is not a rejected one. The earlier rejection of r1 is gone as well, so
    // the state holds just the one start counted by this launch.
    EXPECT_TRUE(afterDiscard.rejected.isEmpty());
    EXPECT_EQ(afterDiscard.startsWithoutSuccess, 1);
    EXPECT_EQ(mainView(*stranger), u"Text shipped");
}

TEST_F(AppContentSourceTest, AStoreWithAPlantedLinkRunsTheShippedContentAndWritesNothing)
{
    m_service->serve(s_revisions[0]);
    run(makeSource()->attach());
    settle();
    ASSERT_TRUE(store().load().current);

    // Someone replaces the state file with a link to a file of their choosing.
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("planted.json"));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("planted");
    }
    const QString state = store().root() + QStringLiteral("/state.json");
    // The real file has to go first, because QFile::link() does not overwrite an existing one.
    ASSERT_TRUE(QFile::remove(state));
    ASSERT_TRUE(QFile::link(target, state));
    AppContentSource::resetProcessHealthForTests();
    auto damaged = makeSource();
    run(damaged->attach());
    settle();
    // Safe mode is on here without any SAFE_MODE file: the link in place of the state file is
    // reason enough.
    EXPECT_TRUE(damaged->safeModeEngaged());
    EXPECT_EQ(mainView(*damaged), u"Text shipped");
    // Two separate checks: the link's target still has its old bytes, so nothing was written
    // through the link, and the link itself was not replaced by a new state file.
    EXPECT_EQ(readFileBytes(target).value_or(QByteArray()), QByteArray("planted"));
    EXPECT_TRUE(QFileInfo(state).isSymLink());
}

TEST(QuorlContentSourceTest, ViewPathsAndRemoteFetches)
{
    EXPECT_EQ(QuorlContentSource::viewPath(QStringLiteral("/main")), u"quorl/main.quorl");
    EXPECT_EQ(QuorlContentSource::viewPath(QStringLiteral("main")), u"quorl/main.quorl");
    // Only one leading slash is dropped: "//x" becomes "/x", and joined to "quorl/" that gives the
    // double slash.
    EXPECT_EQ(QuorlContentSource::viewPath(QStringLiteral("//x")), u"quorl//x.quorl");
    QuorlContentSource source(QStringLiteral("shell"), nullptr);
    // Neither a transport nor a blob lookup is set yet, so nothing can be fetched.
    EXPECT_FALSE(source.canFetchRemotely(QStringLiteral("img/a.png")));
    source.setTransport(std::make_shared<FakeContentService>());
    source.setBlobLookup([](const QString& path) -> std::optional<QString> {
        if (path == u"img/a.png" || path == u"img/a.svg")
            return QStringLiteral("ab");
        if (path == u"img/empty.png")
            return QString();
        return std::nullopt;
    });
    EXPECT_TRUE(source.canFetchRemotely(QStringLiteral("img/a.png")));
    // The lookup gives the same answer for the .svg as for the .png, so the refusal comes from the
    // kind of file and not from a missing entry.
    EXPECT_FALSE(source.canFetchRemotely(QStringLiteral("img/a.svg")));
    EXPECT_FALSE(source.canFetchRemotely(QStringLiteral("img/empty.png")));
    EXPECT_FALSE(source.canFetchRemotely(QStringLiteral("img/unknown.png")));
}

} // namespace
} // namespace quorl
