// Connecting over SSH against a loopback sshd: a key the server does not know stops the connect
// form at its "key" step with the public key to hand over, and nothing is recorded; once the
// server knows the key the same connect succeeds.

#include "git_session_fixture.h"

#include "git_session/git_calls.h"

#include <QStandardPaths>

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;
using git_testing::BareRepositories;
using git_testing::runCommand;
using git_testing::SshGitServer;

// The editor's key pair as the session sees it: a key file made by ssh-keygen.
class KeyFileSsh final : public GitSshAccess {
public:
    // Changed by the fixture's useKey(). The session holds the same object, so a later connect
    // sees the new text.
    QString publicKeyText;
    bool hasKey() const override { return true; }
    std::optional<QString> publicKey() const override { return publicKeyText; }
    // Finishes at once with the present key and makes none, as the test decides which key is in
    // use.
    Task<Result<QString>> ensureKey() override
    {
        QString key = publicKeyText;
        co_return key;
    }
    bool sshFound() const override { return true; }
};

// Runs the session against a local sshd, with a key the test can exchange. The session reads the
// public half from KeyFileSsh, while the engine is configured with the path of the private half.
class GitSessionSshTest : public GitSessionFixture {
protected:
    static void SetUpTestSuite()
    {
        s_repos = new BareRepositories;
        s_ssh = new SshGitServer;
    }
    static void TearDownTestSuite()
    {
        delete s_ssh;
        delete s_repos;
    }
    void SetUp() override
    {
        GitSessionFixture::SetUp();
        ASSERT_TRUE(s_ssh->running()) << s_ssh->startError();
        // Takes the place of the base fixture's session, so it must follow that set-up: this one
        // is given the SSH access. The two lambdas read the fixture's members when called, not
        // now.
        session = GitSession::create({
            nullptr,
            [this]() -> std::shared_ptr<WorktreeBuffers> { return buffers; },
            credentials,
            [this] { return engine; },
            project,
            ssh,
        });
    }
    // Switches both halves together, so the key the form shows is the one ssh really offers.
    void useKey(const std::string& keyPath)
    {
        QFile pub(QString::fromStdString(keyPath + ".pub"));
        ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
        // Trimmed because a .pub file ends in a line break, which would otherwise become part of
        // the key shown.
        ssh->publicKeyText = QString::fromUtf8(pub.readAll()).trimmed();
        GitEngineConfig config;
        // The known hosts file lies in the test's own directory, so the user's file plays no part.
        config.ssh = SshConfig{QStandardPaths::findExecutable(u"ssh"_qs), QString::fromStdString(keyPath),
                               dir.path() + u"/known_hosts"_qs};
        const std::shared_ptr<SidecarGitEngine> target = engine;
        // Waits until the engine has taken the configuration; a connect started earlier could
        // still use the former key. The lambda holds its own reference to the engine.
        run(engineCall<GitNothing>(
            [target, config](GitOpDone<GitNothing> done) { target->configure(config, done); }));
    }

    std::shared_ptr<KeyFileSsh> ssh = std::make_shared<KeyFileSsh>();
    static BareRepositories* s_repos;
    static SshGitServer* s_ssh;
};

BareRepositories* GitSessionSshTest::s_repos = nullptr;
SshGitServer* GitSessionSshTest::s_ssh = nullptr;

TEST_F(GitSessionSshTest, AKeyTheServerDoesNotKnowStopsAtTheKeyStepUntilItIsAccepted)
{
    s_repos->create("viassh");
    const std::string bare = s_repos->path("viassh");
    const QString url = QString::fromStdString(s_ssh->url(bare));
    makeRepository();
    // Takes the server's history by path, so the set-up does not depend on the SSH access under
    // test.
    git({"fetch", "-q", bare, "main"});
    git({"reset", "-q", "--hard", "FETCH_HEAD"});
    useManifest(R"({"defaultBranch":"main"})");
    open();

    const std::string stranger = dir.path().toStdString() + "/stranger";
    // A new key that the server has not been told about. The empty passphrase lets ssh use it
    // without asking.
    runCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", stranger});
    useKey(stranger);
    session->openConnect();
    session->draftUrl(url);
    // The token stays empty: over SSH the key alone decides.
    run(session->connect(url, QString()));
    EXPECT_EQ(session->connectDraft().step, u"key"_qs)
        << session->error().value_or(QString()).toStdString() << " "
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(session->connectDraft().method, u"ssh"_qs);
    EXPECT_EQ(session->connectDraft().testResult, u"fail"_qs);
    EXPECT_EQ(session->connectDraft().testError, u"authFailed"_qs);
    EXPECT_EQ(session->connectDraft().sshPublicKey, ssh->publicKeyText);
    EXPECT_TRUE(session->connectDraft().sshPublicKey.startsWith(u"ssh-ed25519 "_qs));
    // Being stopped at the key step counts as no outcome at all, and no origin was added.
    EXPECT_EQ(session->outcome(), std::nullopt);
    EXPECT_EQ(git({"remote"}), "");

    // Only the key changes. Session, address and repository stay as they were, so the success
    // below is due to the key.
    useKey(s_ssh->clientKeyPath());
    run(session->connect(url, QString()));
    EXPECT_EQ(session->outcome(), GitOutcome::connected)
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(git({"remote", "get-url", "origin"}), s_ssh->url(bare) + "\n");
    EXPECT_EQ(session->remote().url, url);
}

} // namespace
} // namespace quorl
