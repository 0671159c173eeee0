// The commit side of the session over repositories made by the git CLI: the message draft across
// sessions and its writer, commits and their refusals, a new repository, the .gitignore, throwing
// away a file or a hunk, the author, and the commit after a cloud publication.

#include "git_session_fixture.h"

#include "git_session/git_collaborators.h"

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;
using git_testing::runCommand;

// The identity lives only in memory. Tests set `stored` directly to play saved preferences and
// read it back to see what `setAuthor` wrote; it is nullopt until one of these happens.
class MemoryAuthorStore final : public GitAuthorStore {
public:
    std::optional<GitIdentity> stored;
    std::optional<GitIdentity> read() const override { return stored; }
    void write(const GitIdentity& identity) override { stored = identity; }
};

class GitSessionCommitTest : public GitSessionFixture {
protected:
    std::shared_ptr<MemoryAuthorStore> authors = std::make_shared<MemoryAuthorStore>();
    QString language = u"en"_qs;

    // The new session shares the folder, engine, project and author store with the one before it,
    // so a draft it shows can only have come from the disk. The lambdas read the members when
    // called, so a test may replace `engine` or change `language` after the session exists.
    std::shared_ptr<GitSession> makeSession()
    {
        GitSession::Collaborators collaborators{
            authors,
            [this]() -> std::shared_ptr<WorktreeBuffers> { return buffers; },
            credentials,
            [this] { return engine; },
            project,
            std::make_shared<git_session_testing::FakeSsh>(),
        };
        collaborators.locale = [this] { return language; };
        return GitSession::create(std::move(collaborators));
    }
    // The base makes the folder first. The session the fixture built has no author store, so it is
    // replaced here before any project is opened.
    void SetUp() override
    {
        GitSessionFixture::SetUp();
        session = makeSession();
    }
    QString draftPath() const { return folder + u"/.quorl/git-message.txt"; }
    // A file that cannot be opened reads as "<missing>", so an absent file is never mistaken for
    // an empty one.
    QByteArray readFile(const QString& file) const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
    // `setDraft` returns before the file is written, so this must come between a change of the
    // draft and any look at the file. It gives false when the writer is still busy after the
    // fixture's time limit.
    bool draftWritten() { return waitUntil([&] { return !session->draftPumping(); }); }
    std::string porcelain() { return git({"status", "--porcelain"}); }
};

TEST_F(GitSessionCommitTest, TheDraftSurvivesANewSessionAndBlankDraftsAreNeverStored)
{
    makeRepository();
    open();
    session->setDraft(u"Fix the header\n\nbody"_qs);
    ASSERT_TRUE(draftWritten());
    EXPECT_EQ(readFile(draftPath()), "Fix the header\n\nbody");

    session->dispose();
    // The first session had finished its write before it was disposed, so the text expected below
    // was loaded from the file, line breaks included.
    session = makeSession();
    open();
    EXPECT_EQ(session->message(), u"Fix the header\n\nbody"_qs);
    EXPECT_GE(session->messageRevision(), 2);

    // Spaces are not a draft: the file goes away, and a file of white space is not loaded.
    session->setDraft(u"   "_qs);
    ASSERT_TRUE(draftWritten());
    EXPECT_FALSE(QFile::exists(draftPath()));
    // This file is written behind the session's back, since `setDraft` with blank text would never
    // produce it.
    write(u".quorl/git-message.txt"_qs, " \n\t\n");
    session->dispose();
    session = makeSession();
    open();
    EXPECT_EQ(session->message(), QString());
}

TEST_F(GitSessionCommitTest, TheDraftIsClearedByACommitAndByABranchChange)
{
    makeRepository();
    open();
    session->setDraft(u"work in progress"_qs);
    ASSERT_TRUE(draftWritten());
    // The branch is changed by the CLI, outside the session, so the session can notice it only in
    // the refresh that follows.
    git({"checkout", "-q", "-b", "other"});
    run(session->refreshNow());
    EXPECT_EQ(session->message(), QString());
    // Clearing the message and removing its file are separate steps: the message is empty at once,
    // the file only when the writer has ended.
    ASSERT_TRUE(draftWritten());
    EXPECT_FALSE(QFile::exists(draftPath()));

    write(u"page.txt"_qs, "page\n");
    run(session->refreshNow());
    session->setDraft(u"Add the page"_qs);
    run(session->commit(session->message()));
    EXPECT_EQ(session->outcome(), GitOutcome::committed)
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(session->outcomeLabel(), u"1"_qs);
    EXPECT_EQ(git({"log", "-1", "--format=%s"}), "Add the page\n");
    EXPECT_EQ(session->message(), QString());
    ASSERT_TRUE(draftWritten());
    EXPECT_FALSE(QFile::exists(draftPath()));
    // The exit code 0 means that the git CLI accepts the objects and references the engine wrote.
    EXPECT_EQ(runCommand({"git", "fsck", "--no-progress"}, path).exitCode, 0);
}

TEST_F(GitSessionCommitTest, TheDraftWriterCoalescesKeystrokesAndWritesTheNewestText)
{
    makeRepository();
    open();
    // Opening may already have counted writes, so only the difference from here is judged.
    const int before = session->draftWrites();
    QString text;
    // Nothing pumps events between the keystrokes, so all hundred texts pile up before the writer
    // can go on. The letters wrap after z: key 26 gives "a" again and key 99 gives "v", so each
    // text is one letter longer than the last.
    for (int key = 0; key < 100; ++key) {
        text += QChar(u'a' + key % 26);
        session->setDraft(text);
    }
    ASSERT_TRUE(draftWritten());
    // Two writes leave room for one begun with an early text and one more for the newest; a write
    // for each key would give 100.
    EXPECT_LE(session->draftWrites() - before, 2);
    EXPECT_EQ(readFile(draftPath()), text.toUtf8());
}

TEST_F(GitSessionCommitTest, ADraftFileThatIsAFolderOrLeadsOutIsLeftAlone)
{
    makeRepository();
    // A folder now stands where the draft file belongs, so neither storing "x" nor removing the
    // file for an empty draft can work, and neither may destroy the folder.
    QDir().mkpath(draftPath());
    open();
    session->setDraft(u"x"_qs);
    ASSERT_TRUE(draftWritten());
    EXPECT_TRUE(QFileInfo(draftPath()).isDir());
    session->setDraft(QString());
    ASSERT_TRUE(draftWritten());
    EXPECT_TRUE(QFileInfo(draftPath()).isDir());

    QDir(folder + u"/.quorl"_qs).removeRecursively();
    const QString outside = dir.path() + u"/outside"_qs;
    QDir().mkpath(outside);
    // The project's ".quorl" becomes a link to a folder beside the project. A writer that followed
    // it would create "git-message.txt" outside the repository.
    ASSERT_TRUE(QFile::link(outside, folder + u"/.quorl"_qs));
    session->setDraft(u"leak"_qs);
    ASSERT_TRUE(draftWritten());
    EXPECT_FALSE(QFile::exists(outside + u"/git-message.txt"_qs));
}

TEST_F(GitSessionCommitTest, CommitsThatDoNothingOrAreRefused)
{
    makeRepository();
    write(u"a.txt"_qs, "a\n");
    open();
    // "a.txt" is waiting to be committed, so the blank message alone is the reason that no commit
    // is made. It is not an error either: there is simply no outcome.
    run(session->commit(u"   "_qs));
    EXPECT_EQ(session->outcome(), std::nullopt);
    EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "1\n");

    struct Case {
        const char* name;
        QString message;
    };
    // 1 << 20 is 1048576 letters of one UTF-8 byte each. The NUL is joined in as a QChar, so the
    // message goes on with "two" after it.
    for (const Case& c : {Case{"a megabyte", QString(1 << 20, u'x')},
                          Case{"a NUL", u"one"_qs + QChar(0) + u"two"_qs}}) {
        SCOPED_TRACE(c.name);
        // The draft differs from the message passed to `commit`, which shows that a refusal
        // neither clears the draft nor replaces it with the refused text.
        session->setDraft(u"kept"_qs);
        run(session->commit(c.message));
        EXPECT_EQ(session->state(), GitSessionState::error);
        EXPECT_TRUE(session->errorDetail().value_or(QString()).startsWith(u"the commit message"_qs));
        EXPECT_EQ(session->outcome(), std::nullopt);
        EXPECT_EQ(session->message(), u"kept"_qs);
        EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "1\n");
    }

    // Protected main without a remote commits.
    useManifest(R"({"defaultBranch":"main","policy":{"protectMain":true}})");
    // Opening the same folder again makes the session take up the manifest that was just replaced.
    run(session->onProjectRoot(folder));
    run(session->commit(u"Add a"_qs));
    EXPECT_EQ(session->outcome(), GitOutcome::committed);
    EXPECT_EQ(session->error(), std::nullopt);

    // With a remote it is refused and the draft stays.
    git({"remote", "add", "origin", "https://example.invalid/site.git"});
    write(u"b.txt"_qs, "b\n");
    run(session->onProjectRoot(folder));
    session->setDraft(u"Add b"_qs);
    run(session->commit(u"Add b"_qs));
    EXPECT_EQ(session->error(), u"protectedBranch"_qs);
    EXPECT_EQ(session->errorDetail(), u"commit on main refused by policy"_qs);
    EXPECT_EQ(session->state(), GitSessionState::error);
    EXPECT_EQ(session->message(), u"Add b"_qs);
    // The two commits are "first" and "Add a"; "b.txt" is still uncommitted.
    EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "2\n");
}

TEST_F(GitSessionCommitTest, InitMakesARepositoryWithTheGitignoreAndTheGitSection)
{
    write(u"index.txt"_qs, "x\n");
    // The manifest has no git section, so the one found after `init` must have been made by it.
    useManifest(nullptr);
    open();
    EXPECT_EQ(session->state(), GitSessionState::noRepo);
    run(session->init());
    EXPECT_EQ(session->state(), GitSessionState::ready);
    EXPECT_EQ(git({"symbolic-ref", "--short", "HEAD"}), "main\n");
    EXPECT_EQ(readFile(folder + u"/.gitignore"_qs),
              ".quorl/\n.claude/skills/quorl-*/\n.claude/rules/quorl-*.md\n"
              ".claude/agents/quorl-*.md\n.mcp.json\n");
    ASSERT_TRUE(session->projectGit());
    EXPECT_EQ(session->projectGit()->defaultBranch, u"main"_qs);
    // `current` is what the session handed to `saveManifest`, so the section has reached the
    // project and not just the session's own copy.
    ASSERT_TRUE(project->current && project->current->git);
}

TEST_F(GitSessionCommitTest, OpeningCompletesTheGitignoreByteForByte)
{
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    const QByteArray five = ".quorl/\n.claude/skills/quorl-*/\n.claude/rules/quorl-*.md\n"
                            ".claude/agents/quorl-*.md\n.mcp.json\n";
    // In the second case the old ".claude/skills/" line is replaced where it stands, and the four
    // other lines follow in their usual order, all with the file's CR LF. In the third, spaces
    // around a line, another order and a missing final break count as complete, so not one byte
    // changes.
    const Case cases[] = {
        {"empty", "", five},
        {"CR LF without a final break and the old line", "dist\r\n.claude/skills/",
         "dist\r\n.claude/skills/quorl-*/\r\n.quorl/\r\n.claude/rules/quorl-*.md\r\n"
         ".claude/agents/quorl-*.md\r\n.mcp.json\r\n"},
        {"complete in another order", " .mcp.json\n.quorl/ \n.claude/agents/quorl-*.md\n"
                                      ".claude/rules/quorl-*.md\n.claude/skills/quorl-*/",
         " .mcp.json\n.quorl/ \n.claude/agents/quorl-*.md\n.claude/rules/quorl-*.md\n"
         ".claude/skills/quorl-*/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new repository under the same session. `makeRepository` commits a
        // complete .gitignore, so the case's own bytes must be written after it.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        makeRepository();
        write(u".gitignore"_qs, c.before);
        run(session->onProjectRoot(folder));
        EXPECT_EQ(readFile(folder + u"/.gitignore"_qs), c.after);
    }

    // Not UTF-8: logged and left as it is.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    makeRepository();
    write(u".gitignore"_qs, "\xff\xfe");
    run(session->onProjectRoot(folder));
    EXPECT_EQ(readFile(folder + u"/.gitignore"_qs), QByteArray("\xff\xfe"));
}

TEST_F(GitSessionCommitTest, DiscardsAreReadBackByGitStatus)
{
    makeRepository();
    write(u"data/app.json"_qs, "{\"a\":1}\n");
    // The length is given because the bytes begin with NUL, where a C string would end.
    write(u"logo.bin"_qs, QByteArray("\x00\x01\x02\x03", 4));
    write(u"old.txt"_qs, "old text\nsecond line\nthird line\n");
    commitAll("files");
    write(u"README.md"_qs, "changed\n");
    write(u"new.txt"_qs, "new\n");
    write(u"logo.bin"_qs, QByteArray("\x00\x09\x09", 3));
    QFile::rename(folder + u"/old.txt"_qs, folder + u"/moved.txt"_qs);
    // Staging both paths with unchanged content lets git report one rename instead of a deletion
    // and an untracked file.
    git({"add", "-A", "old.txt", "moved.txt"});
    QFile::remove(folder + u"/data/app.json"_qs);
    open();

    // A discard takes two steps: `askDiscard` only sets the pending question, and `confirmPending`
    // does the work. A failed ASSERT leaves only this lambda, not the test.
    const auto discard = [&](const QString& file) {
        session->askDiscard(file);
        ASSERT_TRUE(session->pending()) << file.toStdString();
        EXPECT_EQ(session->pending()->kind, GitPendingKind::discard);
        run(session->confirmPending());
    };
    // The untracked file has no earlier content to go back to, so discarding it deletes it, and
    // the note says so before the user confirms.
    session->askDiscard(u"new.txt"_qs);
    ASSERT_TRUE(session->pending());
    EXPECT_EQ(session->pending()->note, u"delete"_qs);
    run(session->confirmPending());
    EXPECT_FALSE(QFile::exists(folder + u"/new.txt"_qs));

    discard(u"README.md"_qs);
    discard(u"data/app.json"_qs);
    EXPECT_EQ(readFile(folder + u"/data/app.json"_qs), "{\"a\":1}\n");

    // A binary file is refused with an error and keeps its changed bytes, which the last status
    // below confirms.
    discard(u"logo.bin"_qs);
    EXPECT_EQ(session->error(), u"binaryUndo"_qs);
    EXPECT_EQ(session->errorDetail(), u"binary file logo.bin"_qs);

    // Without a rename row, discarding "moved.txt" would be tested as a plain new file and would
    // say nothing about bringing "old.txt" back.
    const bool renamed = std::any_of(session->changes().begin(), session->changes().end(),
                                     [](const GitChangeRow& row) { return row.kind == u"renamed"; });
    ASSERT_TRUE(renamed);
    discard(u"moved.txt"_qs);
    EXPECT_FALSE(QFile::exists(folder + u"/moved.txt"_qs));
    EXPECT_EQ(readFile(folder + u"/old.txt"_qs), "old text\nsecond line\nthird line\n");
    // The rename was staged, so the index is brought level with the restored worktree before the
    // status is read. What remains is " M logo.bin", a change in the worktree only.
    git({"add", "-A", "old.txt", "moved.txt"});
    EXPECT_EQ(porcelain(), " M logo.bin\n");

    // A path the changes do not list asks nothing.
    session->askDiscard(u"README.md"_qs);
    EXPECT_FALSE(session->pending());
}

TEST_F(GitSessionCommitTest, AHunkRevertInACrLfFileLeavesExactlyTheOtherHunks)
{
    makeRepository();
    QByteArray lines;
    for (int n = 1; n <= 30; ++n)
        lines += "line " + QByteArray::number(n) + "\r\n";
    write(u"page.txt"_qs, lines);
    commitAll("page");
    QByteArray changed = lines;
    changed.replace("line 3\r\n", "line three\r\n");
    changed.replace("line 27\r\n", "line twenty-seven\r\n");
    write(u"page.txt"_qs, changed);
    open();

    run(session->revertHunk(u"page.txt"_qs, 5));
    EXPECT_EQ(readFile(folder + u"/page.txt"_qs), changed);
    run(session->revertHunk(u"page.txt"_qs, -1));
    EXPECT_EQ(readFile(folder + u"/page.txt"_qs), changed);

    run(session->revertHunk(u"page.txt"_qs, 0));
    QByteArray expected = lines;
    expected.replace("line 27\r\n", "line twenty-seven\r\n");
    EXPECT_EQ(readFile(folder + u"/page.txt"_qs), expected);
    const std::string diff = git({"diff", "-U0", "--no-color", "page.txt"});
    EXPECT_EQ(diff.find("three"), std::string::npos);
    EXPECT_NE(diff.find("-line 27\r\n+line twenty-seven\r\n"), std::string::npos) << diff;
    EXPECT_NE(diff.find("@@ -27 +27 @@"), std::string::npos) << diff;
}

TEST_F(GitSessionCommitTest, TheAuthorComesFromTheRepositoryThePreferencesOrASuggestion)
{
    // The repository's own.
    makeRepository();
    open();
    EXPECT_EQ(session->author(), (GitAuthor{u"T"_qs, u"t@x"_qs, true, {}, {}}));

    // From the preferences, written into the repository.
    git({"config", "--unset", "user.name"});
    git({"config", "--unset", "user.email"});
    authors->stored = GitIdentity{u"Ann"_qs, u"ann@example.org"_qs};
    run(session->onProjectRoot(folder));
    EXPECT_EQ(session->author(), (GitAuthor{u"Ann"_qs, u"ann@example.org"_qs, true, {}, {}}));
    // The `git` helper passes its own author with -c on each call; --local reads only the
    // repository's file, so the value seen here was written by the session.
    EXPECT_EQ(git({"config", "--local", "user.email"}), "ann@example.org\n");

    // A blank e-mail changes nothing.
    run(session->setAuthor(u"Bob"_qs, u"  "_qs));
    EXPECT_EQ(session->author().name, u"Ann"_qs);
    EXPECT_EQ(authors->stored->name, u"Ann"_qs);
    // The spaces around the name are trimmed, and the result goes both to the preferences and to
    // the repository's configuration.
    run(session->setAuthor(u" Bob "_qs, u"bob@example.org"_qs));
    EXPECT_EQ(session->author(), (GitAuthor{u"Bob"_qs, u"bob@example.org"_qs, true, {}, {}}));
    EXPECT_EQ(authors->stored->email, u"bob@example.org"_qs);
    EXPECT_EQ(git({"config", "--local", "user.name"}), "Bob\n");
}

TEST_F(GitSessionCommitTest, WithoutAnAuthorTheGlobalConfigurationIsSuggested)
{
    const QString home = dir.path() + u"/home"_qs;
    QDir().mkpath(home);
    QFile config(home + u"/.gitconfig"_qs);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[user]\n\tname = Global Name\n\temail = global@example.org\n");
    config.close();
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points into the temporary folder, so the configuration of whoever runs the test has no
    // part in the result.
    qputenv("HOME", home.toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    // The engine reads the configuration levels when it starts: a fresh one sees this HOME.
    engine = std::make_shared<SidecarGitEngine>(QStringLiteral(QUORL_GIT_PROGRAM));
    // `makeRepository` would set an author in the repository, and then nothing would be suggested.
    runCommand({"git", "init", "-q", "-b", "main", path});
    open();
    // HOME is put back before the expectations, so a failing one cannot leave the changed value
    // behind.
    qputenv("HOME", oldHome);
    EXPECT_FALSE(session->author().known);
    EXPECT_EQ(session->author().suggestedName, u"Global Name"_qs);
    EXPECT_EQ(session->author().suggestedEmail, u"global@example.org"_qs);
}

TEST_F(GitSessionCommitTest, ARussianCommitAfterPublicationEndsWithThePublicationLine)
{
    makeRepository();
    useManifest(R"({"defaultBranch":"main","policy":{"autoCommitOnCloudPublish":true}})");
    write(u"quorl/home.quorl"_qs, "Screen\n");
    language = u"ru"_qs;
    open();
    ASSERT_TRUE(session->author().known);
    run(session->onCloudPublished(u"12"_qs));
    EXPECT_EQ(session->outcome(), GitOutcome::committed)
        << session->errorDetail().value_or(QString()).toStdString();
    // The message ends with its own line break and git log adds another after the entry, hence
    // two.
    EXPECT_EQ(git({"log", "-1", "--format=%B"}), "Опубликовано в облако: 12\n\n");

    // Off by default: nothing is committed.
    useManifest(R"({"defaultBranch":"main"})");
    // The file is changed again so that there is something to commit; the count of 2 then shows
    // that the policy, not a clean worktree, held the commit back.
    write(u"quorl/home.quorl"_qs, "Screen2\n");
    run(session->onProjectRoot(folder));
    run(session->onCloudPublished(u"13"_qs));
    EXPECT_EQ(git({"rev-list", "--count", "HEAD"}), "2\n");
}

// `makeSession` sets no message service, so the session makes the text itself and notes "no
// backend". The wording is left open: the message must only be non-empty and reach the draft file
// like a typed one.
TEST_F(GitSessionCommitTest, WithoutAServiceTheMessageIsMadeByRule)
{
    makeRepository();
    write(u"README.md"_qs, "changed\n");
    open();
    run(session->generateMessage());
    EXPECT_FALSE(session->generating());
    EXPECT_FALSE(session->message().isEmpty());
    EXPECT_EQ(session->messageNote(), u"no backend"_qs);
    ASSERT_TRUE(draftWritten());
    EXPECT_EQ(readFile(draftPath()), session->message().toUtf8());
}

} // namespace
} // namespace quorl
