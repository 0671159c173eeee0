// The window's cloud projects against the loopback fake platform, through the development switch
// and the shell's HTTP client: the account's projects in the catalogue, the project index and
// the agents' search; a download that opens with its revision label; a local edit that then
// counts as unsynced. And the switch's token file rules.

#include "editor/platform_sync_wiring.h"
#include "editor/quorl_editor_plugin.h"

#include "base/value_map.h"
#include "common/app_logger.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_history.h"
#include "engine/engine_context.h"
#include "engine/fake_clock.h"
#include "fs/files.h"
#include "platform_client/fake/demo_platform.h"
#include "platform_client/fake/fake_platform_server.h"
#include "shell/http_transport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorl {
namespace {

// Runs the editor against a fake platform served over loopback HTTP. The development switch
// carries the server's address and a token file carries the credential, so requests take the same
// way as in a development build. The platform and the token are declared before the server because
// its constructor uses both.
class CloudProjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initializeAppLogger({false, {}});
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("QUORL_TEST_RUN", "1");
        seedDemoPlatform(*m_platform);
        ASSERT_TRUE(m_server.listen());
        // The address is known once the server listens, so the switch is set after that.
        qputenv(kDevPlatformSwitch, m_server.baseUrl().toUtf8());
        writeToken(m_token, 0600);
    }
    // The environment belongs to the process, so the switch would otherwise point later tests at a
    // server that is gone.
    void TearDown() override { qunsetenv(kDevPlatformSwitch); }

    // Writes the token with a trailing line break, which the reader has to strip for the server to
    // accept it. The mode is set explicitly afterwards because the tests depend on its exact bits,
    // whatever the write or the umask produced.
    void writeToken(const QByteArray& token, mode_t mode)
    {
        const QString path = devPlatformTokenPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeFileAtomically(path, token + '\n'));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    // Runs a task to its end and returns its result. On a timeout it reports a failure and returns
    // an empty T, so T must be default constructible. The task goes into the lambda as a
    // parameter, because the closure itself does not outlive the statement.
    template <class T> T finish(Task<T> task)
    {
        std::optional<T> result;
        auto runner = [](Task<T> inner, std::optional<T>* out) -> Task<> {
            *out = co_await std::move(inner);
        }(std::move(task), &result);
        settle([&] { return result.has_value(); });
        EXPECT_TRUE(result) << "the task did not end";
        return result ? std::move(*result) : T{};
    }

    // Needed for network replies as well as for timers: requests make progress while events are
    // processed here. The 20 seconds are real time, not the fake clock's.
    bool settle(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(20'000);
        while (!done() && !deadline.hasExpired()) {
            m_clock->flush();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done();
    }

    QuorlEditorPlugin& editor() { return QuorlEditorPlugin::instance(); }

    QTemporaryDir m_home;
    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    EngineContext m_engine{{m_clock, {}}};
    EngineContext::Scope m_scope{m_engine};
    std::shared_ptr<FakePlatform> m_platform = std::make_shared<FakePlatform>();
    QByteArray m_token = "dev-token-0123456789";
    FakePlatformServer m_server{m_platform, m_token};
};

TEST_F(CloudProjectsTest, TheDevelopmentSwitchSignsInOnlyInDevelopmentBuildsWithAPrivateToken)
{
    // The switch and a valid private token are both in place here, so the build flag alone
    // decides.
    EXPECT_FALSE(makeWindowPlatformAccount(false)->signedIn()) << "a build for users";
    const auto account = makeWindowPlatformAccount(true);
    ASSERT_TRUE(account->signedIn());
    EXPECT_EQ(account->server(), m_server.baseUrl());
    const auto organizations = finish(account->apis().organizations->list());
    ASSERT_TRUE(organizations) << organizations.error().message.toStdString();
    EXPECT_EQ(organizations->size(), 2u);

    // Mode 0644 lets the group and others read the file, and that is enough to ignore a token that
    // is otherwise correct.
    writeToken(m_token, 0644);
    EXPECT_FALSE(makeWindowPlatformAccount(true)->signedIn()) << "a token others may read";
    EXPECT_FALSE(readDevPlatformToken(devPlatformTokenPath()));
    writeToken("  ", 0600);
    EXPECT_FALSE(readDevPlatformToken(devPlatformTokenPath())) << "no token";
    writeToken("wrong", 0600);
    const auto refused = makeWindowPlatformAccount(true);
    // A wrong token still counts as signed in, since making the account asks the server nothing.
    // The refusal comes with the first request, as "sign in again".
    ASSERT_TRUE(refused->signedIn());
    const auto unauthorised = finish(refused->apis().organizations->list());
    ASSERT_FALSE(unauthorised);
    EXPECT_EQ(unauthorised.error().message, u"sign in again"_qs);
}

TEST_F(CloudProjectsTest, ACloudProjectIsListedDownloadedOpenedAndFollowedByItsSyncState)
{
    // The switch as a development build reads it.
    editor().makePlatformAccount = [] { return makeWindowPlatformAccount(true); };
    // Opens the downloaded folder by setting the project root directly, without a window.
    editor().openFromProduct = [this](QString path) {
        (void)editor().projectState().setProjectRoot(path);
    };

    // The catalogue, the index and the agents' search hold the account's projects.
    const std::vector<ProjectListItem> items =
        finish(editor().platformSync().loadProjectCatalog({}));
    // No local paths were passed to the catalogue, so all four seeded projects count as
    // cloud-only.
    ASSERT_EQ(items.size(), 4u);
    for (const ProjectListItem& item : items)
        EXPECT_EQ(item.state, ProjectListItemState::cloudOnly) << item.name.toStdString();
    EXPECT_EQ(items[0].workspaceName, u"Studio"_qs);
    EXPECT_EQ(items[2].workspaceName, u"School"_qs);
    const Value found = finish(editor().findProjects(Value()));
    const ValueList& rows = *found.toMap()->value(u"projects"_qs).toList();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].toMap()->value(u"state"_qs).toString(), u"cloud");
    EXPECT_EQ(rows[0].toMap()->value(u"remoteProjectId"_qs).toString(), u"prj-shop");

    // The shop downloads into the projects folder and opens with its revision's label.
    const std::shared_ptr<Transfers> transfers = editor().cloudTransfers();
    ASSERT_TRUE(finish(editor().downloadProjectFromProduct(items[0], transfers)));
    // The finished download must have taken its entry out of the shared transfers.
    EXPECT_TRUE(transfers->byTask.isEmpty());
    // Setting the root and linking the folder to its cloud project are separate steps, so the link
    // and then the revision label are waited for.
    ASSERT_TRUE(settle([&] { return editor().platformSync().isLinked(); }));
    const QString root = *editor().projectState().projectRoot();
    EXPECT_TRUE(root.endsWith(u"/shop"_qs)) << root.toStdString();
    ASSERT_TRUE(settle([&] { return editor().platformSync().revisionLabel() == u"2"; }));

    QByteArray sums;
    const std::optional<RevisionManifest> current = m_platform->currentOf(u"prj-shop"_qs);
    ASSERT_TRUE(current);
    // Builds a checksum list in the format sha256sum reads: the hash, two spaces, the path and a
    // line break. It compares the files on disk with the platform's manifest by a tool outside the
    // editor. The project.json file is left out, so this check says nothing about its bytes.
    for (const SnapshotFileRef& file : current->files) {
        if (file.path != u"project.json")
            sums += file.sha256.toLatin1() + "  " + file.path.toUtf8() + '\n';
    }
    QProcess check;
    check.setWorkingDirectory(root);
    // The list is read from standard input because of the "-", and --strict turns a malformed line
    // into a failing exit code.
    check.start(u"sha256sum"_qs, {u"--check"_qs, u"--strict"_qs, u"-"_qs});
    ASSERT_TRUE(check.waitForStarted());
    check.write(sums);
    // Ends the input; without it sha256sum would go on waiting for further lines and never finish.
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

    EXPECT_FALSE(finish(editor().platformSync().hasUnsyncedChanges()));
    ASSERT_TRUE(writeTextFileAtomically(root + u"/quorl/main.quorl"_qs, u"Text 'edited'\n"_qs));
    EXPECT_TRUE(finish(editor().platformSync().hasUnsyncedChanges()));

    // The edit goes up as the shop's third revision, over the platform's upload.
    const std::optional<RevisionSummary> synced = finish(editor().platformSync().sync());
    ASSERT_TRUE(synced) << editor().platformSync().syncState().value().message.value_or(QString()).toStdString();
    // The download was revision 2, so uploading the edit makes it 3.
    EXPECT_EQ(synced->revision, 3);
    EXPECT_EQ(editor().platformSync().revisionLabel(), u"3"_qs);
    EXPECT_FALSE(finish(editor().platformSync().hasUnsyncedChanges()));
    // The platform keeps file contents under their SHA-256, so finding the new text by its hash
    // proves that the bytes arrived and not just a new revision number.
    EXPECT_EQ(m_platform->blob(sha256Hex("Text 'edited'\n")), QByteArray("Text 'edited'\n"));

    // Once downloaded, the project is no longer cloud-only anywhere.
    const std::vector<ProjectListItem> after =
        finish(editor().platformSync().loadProjectCatalog(editor().projectHistory().paths()));
    // This time the history's paths are passed in, which is how the catalogue can match the local
    // folder to its cloud project.
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0].state, ProjectListItemState::downloaded);
    EXPECT_EQ(after[0].path, root);
    const auto history = finish(editor().platformSync().revisionHistory());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->size(), 3u);
    // Equal counts mean that each request the server saw carried the right token.
    EXPECT_EQ(m_server.authorisedRequests(), m_server.requests().size())
        << m_server.requests().join(u", "_qs).toStdString();
}

} // namespace
} // namespace quorl
