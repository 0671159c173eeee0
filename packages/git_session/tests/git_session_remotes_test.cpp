// Remotes against a loopback HTTP git server with basic authentication: testing an address,
// connecting with a token, attaching a downloaded folder, fetch, pull and push with their
// outcomes, and disconnecting; tokens kept in the secret storage and in no file.

#include "git_session_fixture.h"

#include "git_session/git_actions.h"

#include <QDirIterator>

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;
using git_testing::BareRepositories;
using git_testing::HttpGitServer;
using git_testing::runCommand;

// The server accepts just this pair. Both values are also spelled out in literals below, in
// addressOf(), keyOfToken() and the tests that trim a token or put it in an address, so they have
// to change together.
constexpr const char* kUser = "alice";
constexpr const char* kToken = "s3cret-token";

// Joins a local folder and session from the base fixture to a bare repository behind an HTTP
// server that asks for a user and token. A test acts through the session with run(), then checks
// both ends: the session's outcome, error and form on one side, and what git says in the folder
// and in the bare repository on the other. Server and repository store are shared by the suite, so
// each test works in a repository named after itself.
class GitSessionRemotesTest : public GitSessionFixture {
protected:
    static void SetUpTestSuite()
    {
        // The store comes first because the server is built over a reference to it.
        s_repos = new BareRepositories;
        s_http = new HttpGitServer(*s_repos, kUser, kToken);
    }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the server goes while the repositories it refers to still
        // exist.
        delete s_http;
        delete s_repos;
    }
    void SetUp() override
    {
        GitSessionFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a server that did not
        // start is reported once, with its reason.
        ASSERT_TRUE(s_http->running()) << s_http->startError();
    }

    // A bare repository of its own for each test, and its address with the user in it.
    std::string bareName() const
    {
        // Test names are unique within a suite, so two tests cannot meet in the same repository of
        // the shared store.
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    QString makeRemote()
    {
        s_repos->create(bareName());
        return addressOf(bareName());
    }
    QString addressOf(const std::string& name) const
    {
        QString url = QString::fromStdString(s_http->url(name));
        return url.replace(u"http://"_qs, u"http://alice@"_qs);
    }
    std::string barePath() const { return s_repos->path(bareName()); }
    // Runs git inside the bare repository, so a check made with it sees what really reached the
    // server and not the local tracking branches. Only standard output is returned; a failing
    // command shows up as a text that does not match.
    std::string bareGit(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"git", "-C", barePath()};
        argv.insert(argv.end(), args.begin(), args.end());
        return runCommand(argv).out;
    }
    // Pushes `count` commits to the bare repository's main from a clone of its own.
    void pushFromElsewhere(int count)
    {
        // The clone has a fixed place, so a test can call this once: git does not clone into a
        // folder that already has content.
        const std::string other = dir.path().toStdString() + "/other";
        runCommand({"git", "clone", "-q", barePath(), other});
        for (int n = 0; n < count; ++n) {
            // Appending changes the file on each pass, which gives every commit something to hold.
            // Messages count from zero, so a count of 2 leaves "elsewhere 1" as the newest commit.
            runCommand({"sh", "-c", "echo " + std::to_string(n) + " >> elsewhere.txt"}, other);
            git({"add", "-A"}, other);
            git({"commit", "-q", "-m", "elsewhere " + std::to_string(n)}, other);
        }
        // The commits go from the clone to the server, so the session's own repository does not
        // have them until it fetches.
        git({"push", "-q", "origin", "main"}, other);
    }
    QString keyOfToken() const
    {
        // The key is made of host and user, without port or repository path, and says https
        // although the test server speaks http. All tests here therefore share one key.
        return u"git:https://127.0.0.1/alice"_qs;
    }
    // Whether the token appears in any file below `root`.
    static bool tokenInFiles(const QString& root)
    {
        // Hidden entries have to be included, or .git and the configuration in it, where git keeps
        // remote addresses, would be passed over.
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(kToken))
                return true;
        }
        return false;
    }
    // Connects a new repository whose own first commit shares no history with the server's. That
    // is enough for a test that neither pulls nor pushes; the others first move onto the server's
    // history.
    void connectFresh(const QString& url)
    {
        makeRepository();
        useManifest(R"({"defaultBranch":"main"})");
        open();
        run(session->connect(url, QString::fromUtf8(kToken)));
        ASSERT_EQ(session->outcome(), GitOutcome::connected)
            << session->errorDetail().value_or(QString()).toStdString();
    }

    // Created once for the suite and null outside it. What a test leaves in the store is still
    // there for the next one.
    static BareRepositories* s_repos;
    static HttpGitServer* s_http;
};

BareRepositories* GitSessionRemotesTest::s_repos = nullptr;
HttpGitServer* GitSessionRemotesTest::s_http = nullptr;

TEST_F(GitSessionRemotesTest, ATestNeedsTheTypedTokenAndNeverUsesAStoredOne)
{
    const QString url = makeRemote();
    makeRepository();
    open();
    // With no token typed the server refuses the request, which has to end as a failed test in the
    // form and not as one still running.
    run(session->testConnection(url, u"https"_qs, QString()));
    EXPECT_EQ(session->connectDraft().testResult, u"fail"_qs);
    EXPECT_EQ(session->connectDraft().testError, u"authFailed"_qs);
    EXPECT_FALSE(session->connectDraft().testing);

    // The blank and the line break around the token imitate a careless paste; the test can succeed
    // only if they are trimmed.
    run(session->testConnection(url, u"https"_qs, u" s3cret-token\n"_qs));
    EXPECT_EQ(session->connectDraft().testResult, u"ok"_qs)
        << session->errorDetail().value_or(QString()).toStdString();

    // The stored token is the right one, so a failure here shows that the test of an address does
    // not fall back on it.
    secrets.insert(keyOfToken(), QString::fromUtf8(kToken));
    run(session->testConnection(url, u"https"_qs, QString()));
    EXPECT_EQ(session->connectDraft().testResult, u"fail"_qs);

    // The detail is only the beginning of the expected text, as the check below compares with
    // startsWith; what follows it may vary.
    struct Refused {
        QString url;
        QString token;
        const char* detail;
    };
    // Each row breaks one rule for addresses or tokens. A token may go over plain http to the
    // loopback server, as above, but not to another host. The long token has 1 << 20, that is
    // 1048576, characters. An ext:: address would have git run a command, and a host or user
    // beginning with a dash could be read by ssh as an option.
    for (const Refused& c :
         {Refused{u"http://example.org/x.git"_qs, u"tok"_qs, "a token is sent only over https"},
          Refused{url, QString(1 << 20, u'x'), "the token is too long"},
          Refused{u""_qs, QString(), "no url"},
          Refused{u"ext::sh -c x"_qs, QString(), "not an https or ssh address"},
          Refused{u"file:///etc"_qs, QString(), "not an https or ssh address"},
          Refused{u"ssh://-oProxyCommand=x/y"_qs, QString(), "the address does not parse"},
          Refused{u"ssh://-u@h/x"_qs, QString(), "a host or user may not begin"}}) {
        run(session->testConnection(c.url, u"https"_qs, c.token));
        EXPECT_EQ(session->connectDraft().testError, u"badUrl"_qs) << c.detail;
        EXPECT_TRUE(session->errorDetail().value_or(QString()).startsWith(QString::fromUtf8(c.detail)))
            << c.detail << ": " << session->errorDetail().value_or(QString()).toStdString();
    }
    // A refused address stays a matter of the form and does not put the session in its error
    // state.
    EXPECT_EQ(session->state(), GitSessionState::ready);
}

TEST_F(GitSessionRemotesTest, ConnectingRecordsTheRemoteAndItsDefaultBranchAndKeepsTheTokenSecret)
{
    const QString url = makeRemote();
    // The server's default branch is renamed and its HEAD moved along, so "trunk" can be recorded
    // only by asking the server; assuming main would fail.
    bareGit({"branch", "-m", "main", "trunk"});
    bareGit({"symbolic-ref", "HEAD", "refs/heads/trunk"});
    makeRepository();
    useManifest(nullptr);
    open();
    // Without the token the form asks for one and nothing changes.
    run(session->connect(url, QString()));
    EXPECT_EQ(session->connectDraft().step, u"token"_qs);
    // No origin was added, so the connect stopped before it changed the repository.
    EXPECT_EQ(git({"remote"}), "");
    EXPECT_FALSE(session->error());

    // A password in the address is taken as the token and never written anywhere.
    QString withPassword = url;
    withPassword.replace(u"alice@"_qs, u"alice:s3cret-token@"_qs);
    run(session->connect(withPassword, QString()));
    ASSERT_EQ(session->outcome(), GitOutcome::connected)
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(session->outcomeLabel(), u"127.0.0.1"_qs);
    EXPECT_EQ(session->view(), u"main"_qs);
    // Compared with the address that has no password: the token must be cut out while the user
    // name stays.
    EXPECT_EQ(session->remote().url, url);
    EXPECT_TRUE(session->remote().hasCredential);
    EXPECT_EQ(secrets.value(keyOfToken()), QString::fromUtf8(kToken));
    ASSERT_TRUE(session->projectGit());
    EXPECT_EQ(session->projectGit()->remote, url);
    EXPECT_EQ(session->projectGit()->defaultBranch, u"trunk"_qs);
    // Reads the file itself, since projectGit() alone would not show that the branch reached the
    // disk.
    QFile manifest(folder + u"/project.json");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QByteArray written = manifest.readAll();
    EXPECT_TRUE(written.contains("\"defaultBranch\": \"trunk\"")) << written.toStdString();
    EXPECT_FALSE(tokenInFiles(folder));
    // The settings folder below the home directory is searched as well, as the project folder is
    // not the only place a token could be left in.
    EXPECT_FALSE(tokenInFiles(QDir::homePath() + u"/.quorl"));
}

TEST_F(GitSessionRemotesTest, ADownloadedFolderIsAttachedAndShowsItsFilesAsChanges)
{
    const QString url = makeRemote();
    // Both files exist before there is a repository here. README.md is also on the server with
    // another text and home.quorl is not, so one must end up as modified and the other as added.
    write(u"README.md"_qs, "# changed here\n");
    write(u"quorl/home.quorl"_qs, "Screen\n");
    // The recorded remote is what makes a folder without .git open as needsConnect instead of
    // noRepo.
    useManifest(QByteArray(R"({"remote":")" + url.toUtf8() + R"(","defaultBranch":"main"})")
                    .constData());
    open();
    ASSERT_EQ(session->state(), GitSessionState::needsConnect);
    run(session->attach(url, QString::fromUtf8(kToken)));
    ASSERT_EQ(session->outcome(), GitOutcome::connected)
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(session->state(), GitSessionState::ready);
    EXPECT_EQ(session->connectReason(), QString());
    // The log holds the server's commit alone: attaching takes over its history and makes no
    // commit from the local files.
    EXPECT_EQ(git({"log", "--format=%s"}), "seed\n");
    // The local branch has to follow origin/main, which is what ahead and behind are counted
    // against.
    EXPECT_EQ(git({"rev-parse", "--abbrev-ref", "main@{upstream}"}), "origin/main\n");
    QHash<QString, QString> kinds;
    for (const GitChangeRow& row : session->changes())
        kinds.insert(row.path, row.kind);
    EXPECT_EQ(kinds.value(u"README.md"_qs), u"modified"_qs);
    EXPECT_EQ(kinds.value(u"quorl/home.quorl"_qs), u"added"_qs);
    // HEAD has the server's text while the folder keeps its own, which is why README.md shows as a
    // change.
    EXPECT_EQ(git({"show", "HEAD:README.md"}), "# " + bareName() + "\n");
    EXPECT_FALSE(tokenInFiles(folder));
}

TEST_F(GitSessionRemotesTest, WithoutADefaultHeadAttachTakesTheOnlyBranchRefusesTwoAndRecordsNone)
{
    // An empty reason means that no error is expected, and an empty head that the checked out
    // branch is not looked at.
    struct Case {
        std::vector<std::string> branches;
        const char* reason;
        const char* head;
    };
    // A single branch is taken whatever its name. With "a" and "b" there is no ground to choose,
    // so the attach is refused with remoteNoMain. With no branch at all there is nothing to check
    // out, and connecting still succeeds.
    const Case cases[] = {
        {{"release"}, "", "release\n"},
        {{"a", "b"}, "remoteNoMain", ""},
        {{}, "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The counter gives each case a repository of its own, since all three run under one test
        // name.
        const std::string name = bareName() + std::to_string(n++);
        s_repos->create(name);
        const std::string bare = s_repos->path(name);
        // The branches are made from main, so this must come before main is deleted below.
        for (const std::string& branch : c.branches)
            runCommand({"git", "-C", bare, "branch", branch, "main"});
        // HEAD now names a branch that does not exist, so the server offers no default and the
        // attach has to go by the list of branches.
        runCommand({"git", "-C", bare, "symbolic-ref", "HEAD", "refs/heads/nowhere"});
        if (c.branches.empty())
            runCommand({"git", "-C", bare, "update-ref", "-d", "refs/heads/main"});
        else
            runCommand({"git", "-C", bare, "branch", "-D", "main"});
        // The previous case left a .git here, as checked below, and the next attach has to start
        // from a folder without one.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString url = addressOf(name);
        useManifest(QByteArray(R"({"remote":")" + url.toUtf8() + R"("})").constData());
        open();
        run(session->attach(url, QString::fromUtf8(kToken)));
        EXPECT_EQ(session->error().value_or(QString()), QString::fromUtf8(c.reason))
            << session->errorDetail().value_or(QString()).toStdString();
        if (*c.head) {
            EXPECT_EQ(git({"rev-parse", "--abbrev-ref", "HEAD"}), c.head);
        }
        // Holds for the refused case too: the refusal does not take the new repository away again.
        EXPECT_TRUE(QFileInfo::exists(folder + u"/.git"));
        if (c.branches.empty()) {
            EXPECT_EQ(session->outcome(), GitOutcome::connected);
            // The address is recorded with the user and without the token, even though no branch
            // could be checked out.
            EXPECT_EQ(git({"remote", "get-url", "origin"}), url.toStdString() + "\n");
        }
    }
}

TEST_F(GitSessionRemotesTest, APushBehindTheRemoteNeedsAPullAndAFetchRefusedOpensTheTokenStep)
{
    const QString url = makeRemote();
    makeRepository();
    // Puts local main on the server's commit, so that later pulls and pushes have a common
    // history. The fetch reads the bare repository by its path and needs neither the server nor a
    // token.
    git({"fetch", "-q", barePath(), "main"});
    git({"reset", "-q", "--hard", "FETCH_HEAD"});
    useManifest(R"({"defaultBranch":"main"})");
    open();
    run(session->connect(url, QString::fromUtf8(kToken)));
    ASSERT_EQ(session->outcome(), GitOutcome::connected);
    pushFromElsewhere(2);
    write(u"mine.txt"_qs, "mine\n");
    // Committed with git and not through the session, which learns of it from the refresh that
    // follows.
    commitAll("mine");
    run(session->refreshNow());
    // The test itself has not fetched, yet the refusal has to name the two commits that came from
    // elsewhere.
    run(session->push());
    EXPECT_EQ(session->error(), u"needsPull"_qs);
    EXPECT_EQ(session->errorDetail(), u"behind by 2"_qs);

    run(session->pull());
    EXPECT_EQ(session->outcome(), GitOutcome::pulled)
        << session->errorDetail().value_or(QString()).toStdString();
    run(session->push());
    EXPECT_EQ(session->outcome(), GitOutcome::pushed)
        << session->errorDetail().value_or(QString()).toStdString();
    // The label is the number of commits pushed. After the pull only "mine" is ahead, and it is
    // also the server's newest commit below, so the pull put it on top without a merge commit.
    EXPECT_EQ(session->outcomeLabel(), u"1"_qs);
    EXPECT_EQ(bareGit({"log", "-1", "--format=%s", "main"}), "mine\n");

    // Replaces the good token in the storage, so the next fetch is turned away by the server. The
    // form must then open at its token step with the address already filled in.
    secrets.insert(keyOfToken(), u"wrong"_qs);
    run(session->fetch());
    EXPECT_EQ(session->error(), u"authFailed"_qs);
    EXPECT_EQ(session->view(), u"connect"_qs);
    EXPECT_EQ(session->connectDraft().step, u"token"_qs);
    EXPECT_EQ(session->connectDraft().url, url);
}

TEST_F(GitSessionRemotesTest, ACommitOnProtectedMainIsRefusedElseItIsPushedUnlessBehind)
{
    const QString url = makeRemote();
    makeRepository();
    git({"fetch", "-q", barePath(), "main"});
    git({"reset", "-q", "--hard", "FETCH_HEAD"});
    useManifest(R"({"defaultBranch":"main"})");
    open();
    run(session->connect(url, QString::fromUtf8(kToken)));
    ASSERT_EQ(session->outcome(), GitOutcome::connected);

    write(u"mine.txt"_qs, "mine\n");
    run(session->refreshNow());
    // No policy was set, so this shows that main is protected by default.
    run(session->commit(u"Mine"_qs));
    EXPECT_EQ(session->error(), u"protectedBranch"_qs);
    // Equal counts on both sides mean that the refused commit was made neither locally nor on the
    // server.
    EXPECT_EQ(bareGit({"rev-list", "--count", "main"}), git({"rev-list", "--count", "HEAD"}));

    run(session->setPolicy(u"protectMain"_qs, u"false"_qs));
    // The same change is committed again without a new write: the refusal left it in the folder.
    run(session->commit(u"Mine"_qs));
    EXPECT_EQ(session->outcome(), GitOutcome::committedAndPushed)
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(bareGit({"log", "-1", "--format=%s", "main"}), "Mine\n");

    pushFromElsewhere(2);
    // Fetching first lets the session know that it is 2 commits behind before it is asked to
    // commit.
    run(session->fetch());
    write(u"more.txt"_qs, "more\n");
    run(session->refreshNow());
    run(session->commit(u"More"_qs));
    // Outcome and error are both set here: the commit succeeded and stays in the local history,
    // and only the push after it was held back. The server's newest commit is still "elsewhere 1".
    EXPECT_EQ(session->outcome(), GitOutcome::committed);
    EXPECT_EQ(session->error(), u"needsPull"_qs);
    EXPECT_EQ(session->errorDetail(), u"behind by 2"_qs);
    EXPECT_EQ(git({"log", "-1", "--format=%s"}), "More\n");
    EXPECT_EQ(bareGit({"log", "-1", "--format=%s", "main"}), "elsewhere 1\n");
}

TEST_F(GitSessionRemotesTest, FinishingAPushedFeatureAlsoDeletesItsCopyOnTheServer)
{
    const QString url = makeRemote();
    makeRepository();
    git({"fetch", "-q", barePath(), "main"});
    git({"reset", "-q", "--hard", "FETCH_HEAD"});
    // Chooses merge as the way a feature is finished; the test further down that sets no such
    // policy gets rebase.
    useManifest(R"({"defaultBranch":"main","policy":{"integration":"merge"}})");
    open();
    run(session->connect(url, QString::fromUtf8(kToken)));
    ASSERT_EQ(session->outcome(), GitOutcome::connected);
    run(session->createFeature(u"about"_qs));
    ASSERT_EQ(session->currentBranch(), u"feature/about"_qs);
    write(u"about.txt"_qs, "about\n");
    commitAll("about");
    run(session->refreshNow());
    // Puts a copy of the branch on the server, without which finishing would have nothing to
    // delete there.
    run(session->push());
    ASSERT_EQ(session->outcome(), GitOutcome::pushed)
        << session->errorDetail().value_or(QString()).toStdString();
    // The two leading blanks are git's own: it marks the current branch with a star in that
    // column.
    ASSERT_EQ(bareGit({"branch", "--list", "feature/about"}), "  feature/about\n");

    // Asking only prepares the step and says what it will do; the work starts with
    // confirmPending(). The note announces that the server's copy goes too.
    session->askFinish();
    ASSERT_TRUE(session->pending());
    EXPECT_EQ(session->pending()->note, u"alsoRemote"_qs);
    run(session->confirmPending());
    ASSERT_EQ(session->outcome(), GitOutcome::finished)
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(bareGit({"branch", "--list", "feature/about"}), "");
    // The local branch is gone as well, and main is the only one left.
    EXPECT_EQ(git({"branch", "--format=%(refname:short)"}), "main\n");
}

TEST_F(GitSessionRemotesTest, DisconnectingRemovesTheTokenTheOriginAndTheRecordedRemote)
{
    const QString url = makeRemote();
    connectFresh(url);
    session->askDisconnect();
    ASSERT_TRUE(session->pending());
    EXPECT_EQ(session->pending()->label, u"127.0.0.1"_qs);
    // The token, git's origin and the recorded address are three separate places, and each is
    // checked below. The project's git settings themselves remain, just without a remote.
    run(session->confirmPending());
    EXPECT_EQ(session->outcome(), GitOutcome::disconnected);
    EXPECT_FALSE(secrets.contains(keyOfToken()));
    EXPECT_EQ(git({"remote"}), "");
    ASSERT_TRUE(session->projectGit());
    EXPECT_FALSE(session->projectGit()->remote);
    EXPECT_EQ(session->remote().url, QString());
}

TEST_F(GitSessionRemotesTest, AFeatureMadeByTheSessionIsFinishedByRebaseAndPushed)
{
    const QString url = makeRemote();
    // Starts from a downloaded folder, so the repository used below is the one attach() makes.
    write(u"quorl/home.quorl"_qs, "Screen\n");
    useManifest(QByteArray(R"({"remote":")" + url.toUtf8() + R"(","defaultBranch":"main"})")
                    .constData());
    open();
    run(session->attach(url, QString::fromUtf8(kToken)));
    ASSERT_EQ(session->outcome(), GitOutcome::connected);
    // This repository came from attach(), so the test itself gives it an author for the commits
    // below.
    git({"config", "user.name", "T"});
    git({"config", "user.email", "t@x"});
    commitAll("home screen");
    run(session->refreshNow());
    run(session->push());
    ASSERT_EQ(session->outcome(), GitOutcome::pushed);
    run(session->createFeature(u"about page"_qs));
    // The typed name becomes a branch name: "about page" turns into feature/about-page.
    ASSERT_EQ(session->currentBranch(), u"feature/about-page"_qs);
    write(u"quorl/about.quorl"_qs, "Screen\n");
    commitAll("about page");
    // Main moves on at the server after the feature left it, so finishing has to bring in a commit
    // the folder does not have yet.
    pushFromElsewhere(1);
    run(session->refreshNow());
    session->askFinish();
    ASSERT_TRUE(session->pending());
    EXPECT_EQ(session->pending()->label, u"rebase"_qs);
    run(session->confirmPending());
    ASSERT_EQ(session->outcome(), GitOutcome::finished)
        << session->errorDetail().value_or(QString()).toStdString();
    run(session->push());
    ASSERT_EQ(session->outcome(), GitOutcome::pushed)
        << session->errorDetail().value_or(QString()).toStdString();
    // A straight line without a merge commit. "about page" lies above "elsewhere 0", so the
    // feature was moved onto the server's newer main before it was pushed.
    EXPECT_EQ(bareGit({"log", "--format=%s", "main"}), "about page\nelsewhere 0\nhome screen\nseed\n");
    EXPECT_EQ(secrets.value(keyOfToken()), QString::fromUtf8(kToken));
    EXPECT_FALSE(tokenInFiles(folder));
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// What the git window's connect form, commit box and Push button send, as the screen sends them,
// over a real session and the loopback server: the remote is connected, a commit lands on it, and
// a later push carries a commit made elsewhere in the folder.
TEST_F(GitSessionRemotesTest, TheWindowsActionsConnectCommitAndPushToTheRemote)
{
    const QString url = makeRemote();
    makeRepository();
    git({"fetch", "-q", barePath(), "main"});
    git({"reset", "-q", "--hard", "FETCH_HEAD"});
    useManifest(R"({"defaultBranch":"main"})");
    open();
    GitSessionActions actions(session);
    const GitActionCallbacks callbacks;
    // The form's list: the address, the method and the token (neither holds a quote).
    const QString form = u"[\""_qs + url + u"\",\"https\",\""_qs + QString::fromUtf8(kToken) + u"\"]"_qs;
    // The call returns before the work is done; true says only that the action was taken. The
    // outcome therefore has to be waited for.
    ASSERT_TRUE(handleGitAction(actions, u"git:connect:"_qs + form, callbacks));
    ASSERT_TRUE(waitUntil([&] { return session->outcome() == GitOutcome::connected; }))
        << session->errorDetail().value_or(QString()).toStdString();

    // Main is protected by default, and the commit below would be refused.
    run(session->setPolicy(u"protectMain"_qs, u"false"_qs));
    write(u"mine.txt"_qs, "mine\n");
    run(session->refreshNow());
    // Everything after "git:commit:" is the message, so its own colon must not cut it short.
    ASSERT_TRUE(handleGitAction(actions, u"git:commit:Mine: with a colon"_qs, callbacks));
    ASSERT_TRUE(waitUntil([&] { return session->outcome() == GitOutcome::committedAndPushed; }))
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(bareGit({"log", "-1", "--format=%s", "main"}), "Mine: with a colon\n");

    write(u"later.txt"_qs, "later\n");
    git({"add", "-A"});
    // Made with git directly, so the push has to carry a commit that the session did not make. The
    // last outcome is still committedAndPushed, so the wait for pushed cannot be met by an old
    // result.
    git({"commit", "-q", "-m", "Later"});
    run(session->refreshNow());
    ASSERT_TRUE(handleGitAction(actions, u"git:push"_qs, callbacks));
    ASSERT_TRUE(waitUntil([&] { return session->outcome() == GitOutcome::pushed; }))
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(bareGit({"log", "-1", "--format=%s", "main"}), "Later\n");
    EXPECT_FALSE(tokenInFiles(folder));
}

} // namespace
} // namespace quorl
