// The session over repositories made by git and the real engine: following the project, the
// debounced refresh, changes with their categories and facts, the selection of a commit and the
// per-file view.

#include "git_session_fixture.h"
#include "async/event_waits.h"

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;

// Uses the fixture as it is. Most tests prepare a folder with plain git, open it, and compare what
// the session reports.
class GitSessionTest : public GitSessionFixture {};

TEST_F(GitSessionTest, NoFolderIsNoRepoAndAsksTheEngineNothing)
{
    run(session->onProjectRoot(std::nullopt));
    EXPECT_EQ(session->state(), GitSessionState::noRepo);
    // Without a folder the session settles its state by itself and has no reason to reach for the
    // engine.
    EXPECT_EQ(engineUses, 0);
}

TEST_F(GitSessionTest, ADownloadedProjectWaitsToBeConnectedAndOneWithoutRemoteHasNoRepo)
{
    // The folder has no .git, so the recorded remote alone makes the difference between
    // needsConnect and noRepo. The form is filled from it, with the method taken from the address.
    useManifest(R"({"remote":"https://h.example/me/site.git","defaultBranch":"main"})");
    open();
    EXPECT_EQ(session->state(), GitSessionState::needsConnect);
    EXPECT_EQ(session->connectReason(), u"downloaded"_qs);
    EXPECT_EQ(session->connectDraft().url, u"https://h.example/me/site.git"_qs);
    EXPECT_EQ(session->connectDraft().method, u"https"_qs);

    useManifest(R"({"defaultBranch":"main"})");
    open();
    EXPECT_EQ(session->state(), GitSessionState::noRepo);
    // Opening again without a remote must also clear the reason left by the first opening.
    EXPECT_EQ(session->connectReason(), QString());
}

TEST_F(GitSessionTest, ChangesCarryCategoriesAndFactsAndFiveSavesGiveOneStatus)
{
    makeRepository();
    write(u"quorl/home.quorl"_qs, "Screen\n");
    write(u"data/strings/en.json"_qs, "{}\n");
    // The commit is the base of the comparison: home.quorl then gains one line, which is the
    // linesAdded of 1 expected below.
    commitAll("screens");
    write(u"quorl/home.quorl"_qs, "Screen\n  Text \"hi\"\n");
    write(u"data/images/logo.png"_qs, "\x89PNG");
    write(u"notes.md"_qs, "# notes\n");
    open();
    ASSERT_EQ(session->state(), GitSessionState::ready);
    QHash<QString, QString> categories;
    for (const GitChangeRow& row : session->changes())
        categories.insert(row.path, row.category);
    EXPECT_EQ(categories.value(u"quorl/home.quorl"_qs), u"screens"_qs);
    EXPECT_EQ(categories.value(u"data/images/logo.png"_qs), u"assets"_qs);
    EXPECT_EQ(categories.value(u"notes.md"_qs), u"docs"_qs);
    // Facts come after the refresh's notification, from their own load.
    ASSERT_TRUE(factsOf(u"quorl/home.quorl"_qs));
    const auto screen = std::find_if(session->changes().begin(), session->changes().end(),
                                     [](const GitChangeRow& row) { return row.category == u"screens"; });
    ASSERT_NE(screen, session->changes().end());
    ASSERT_TRUE(screen->facts);
    EXPECT_EQ(screen->facts->linesAdded, 1);
    const auto asset = std::find_if(session->changes().begin(), session->changes().end(),
                                    [](const GitChangeRow& row) { return row.category == u"assets"; });
    // The image has a category but no facts, so a reader of facts has to allow for their absence.
    EXPECT_FALSE(asset->facts);

    const int before = session->statusRequests();
    // Each refresh restarts the wait. When the loop ends the first one is 500 ms old and still no
    // status was asked for; the last is only 100 ms old and reaches 500 ms with the step of 400
    // below.
    for (int save = 0; save < 5; ++save) {
        session->refresh();
        clock->advanceMillis(100);
    }
    EXPECT_EQ(session->statusRequests(), before);
    clock->advanceMillis(400);
    // The clock is moved by hand, but the request may still need turns of the event loop. At most
    // 200 turns are given, and the check after them wants exactly one request for the five saves.
    for (int pump = 0; pump < 200 && session->statusRequests() == before; ++pump)
        processEventsOrWait(10);
    EXPECT_EQ(session->statusRequests(), before + 1);
}

TEST_F(GitSessionTest, ALinkOutOfTheProjectReadsAsItsTargetNeverAsTheFileItNames)
{
    makeRepository();
    // Lies beside the project folder, not in it, and is reached only through the link made below.
    write(u"../secret.txt"_qs, "PRIVATE KEY MATERIAL\n");
    QDir().mkpath(folder + u"/data");
    QFile::link(dir.path() + u"/secret.txt", folder + u"/data/key.txt");
    open();
    run(session->showFiles());
    ASSERT_TRUE(factsOf(u"data/key.txt"_qs));
    const auto row = std::find_if(session->changes().begin(), session->changes().end(),
                                  [](const GitChangeRow& r) { return r.path == u"data/key.txt"; });
    ASSERT_NE(row, session->changes().end());
    // Git keeps a link as the path it points to, so the lines may show that path but nothing from
    // the file behind it. The excerpt in the facts is held to the same rule.
    for (const DiffRow& line : session->linesOf(row->path))
        EXPECT_FALSE(line.text.contains(u"PRIVATE")) << line.text.toStdString();
    ASSERT_TRUE(row->facts);
    EXPECT_FALSE(row->facts->excerpt.contains(u"PRIVATE"));
}

TEST_F(GitSessionTest, ARootCommitListsItsFilesAgainstTheEmptyTreeAndAResetDropsTheSelection)
{
    makeRepository();
    write(u"a.txt"_qs, "a\n");
    commitAll("second");
    open();
    ASSERT_EQ(session->graph().size(), 2u);
    // The graph runs from newest to oldest, so the root commit is at the back.
    const QString root = session->graph().back().commit.oid;
    const QString second = session->graph().front().commit.oid;
    run(session->select(root));
    // A root commit has no parent to compare with, so both files of the first commit are listed,
    // as added.
    ASSERT_EQ(session->selectedFiles().size(), 2u);
    EXPECT_EQ(session->selectedFiles()[0].path, u".gitignore"_qs);
    EXPECT_EQ(session->selectedFiles()[1].path, u"README.md"_qs);
    EXPECT_EQ(session->selectedFiles()[1].kind, u"added"_qs);
    run(session->showFiles());
    EXPECT_EQ(session->lineStateOf(u"README.md"_qs), u"ready"_qs);

    run(session->select(second));
    EXPECT_EQ(session->selectedCommit()->oid, second);
    // Takes the selected commit out of the branch. The refresh must notice that and fall back to
    // the "changes" entry instead of keeping a commit that is no longer listed.
    git({"reset", "-q", "--hard", "HEAD~1"});
    run(session->refreshNow());
    EXPECT_EQ(session->selected(), u"changes"_qs);
    EXPECT_FALSE(session->selectedCommit());
}

TEST_F(GitSessionTest, ThirtyFilesOpenUnfoldedThirtyOneFoldedAndTheUserFoldingStays)
{
    makeRepository();
    // Gives f00 to f29, exactly the largest number that still opens unfolded.
    for (int n = 0; n < 30; ++n)
        write(QStringLiteral("data/f%1.json").arg(n, 2, 10, QChar(u'0')), "1\n");
    open();
    run(session->showFiles());
    ASSERT_EQ(session->changes().size(), 30u);
    EXPECT_FALSE(session->isFolded(u"data/f00.json"_qs));
    EXPECT_EQ(session->lineStateOf(u"data/f00.json"_qs), u"ready"_qs);
    run(session->toggleFold(u"data/f01.json"_qs));
    // Showing the files again must not undo the fold the user just made.
    run(session->showFiles());
    EXPECT_TRUE(session->isFolded(u"data/f01.json"_qs));

    // The 31st file passes the limit, and now even f00, open before, is folded. Folded files have
    // an empty line state, as their lines are not loaded.
    write(u"data/f30.json"_qs, "1\n");
    run(session->refreshNow());
    run(session->showFiles());
    ASSERT_EQ(session->changes().size(), 31u);
    for (const GitChangeRow& row : session->changes()) {
        EXPECT_TRUE(session->isFolded(row.path)) << row.path.toStdString();
        EXPECT_EQ(session->lineStateOf(row.path), QString());
    }
}

TEST_F(GitSessionTest, TwentyFiveDiffRowsShowTenUntilExpanded)
{
    makeRepository();
    QByteArray text;
    // The file is new, so each of its 25 lines is one added row: 10 are shown and 15 counted as
    // hidden.
    for (int n = 0; n < 25; ++n)
        text += "line " + QByteArray::number(n) + "\n";
    write(u"data/long.json"_qs, text);
    open();
    run(session->showFiles());
    EXPECT_EQ(session->linesOf(u"data/long.json"_qs).size(), 10u);
    EXPECT_EQ(session->hiddenLinesOf(u"data/long.json"_qs), 15);
    session->toggleLines(u"data/long.json"_qs);
    EXPECT_EQ(session->linesOf(u"data/long.json"_qs).size(), 25u);
    EXPECT_EQ(session->hiddenLinesOf(u"data/long.json"_qs), 0);
}

TEST_F(GitSessionTest, AMergeWithEveryConflictResolvedStaysInConflictsAndAnErrorStaysUntilDismissed)
{
    makeRepository();
    git({"checkout", "-q", "-b", "other"});
    write(u"README.md"_qs, "theirs\n");
    commitAll("theirs");
    git({"checkout", "-q", "main"});
    write(u"README.md"_qs, "ours\n");
    commitAll("ours");
    // Both branches changed README.md, so the merge stops with a conflict. Adding the file settles
    // it, but git regards the merge as open until it is committed, and so does the session.
    git({"merge", "-q", "other"});
    write(u"README.md"_qs, "both\n");
    git({"add", "README.md"});
    open();
    EXPECT_EQ(session->state(), GitSessionState::conflicts);

    git({"commit", "-q", "--no-edit"});
    // A push without remote address does nothing; a failing fetch against a missing remote fails.
    git({"remote", "add", "origin", dir.path().toStdString() + "/missing.git"});
    // Announces the same folder again, so the session takes in the finished merge and the new
    // origin.
    run(session->onProjectRoot(folder));
    run(session->fetch());
    EXPECT_EQ(session->state(), GitSessionState::error);
    ASSERT_TRUE(session->error());
    // A refresh that works must not hide the earlier failure; the error stays until it is
    // dismissed.
    run(session->refreshNow());
    EXPECT_EQ(session->state(), GitSessionState::error);
    session->dismissError();
    EXPECT_EQ(session->state(), GitSessionState::ready);
    EXPECT_FALSE(session->error());
}

TEST_F(GitSessionTest, CategoriesOfPaths)
{
    struct Case {
        const char* path;
        const char* category;
    };
    // Folder and extension both count: quorl/x.json is no screen. Known folders below data/ go
    // before plain "data", a backslash separates like a slash, and case matters, so Data/x.json is
    // "other".
    for (const Case& c : {Case{"project.json", "project"}, Case{"brandkit.json", "brandkit"},
                          Case{"quorl/a/b.quorl", "screens"}, Case{"quorl\\x.quorl", "screens"},
                          Case{"quorl/x.json", "other"}, Case{"data/strings/ru.json", "translations"},
                          Case{"data/theme/dark.json", "theme"}, Case{"data/icons/a.svg", "assets"},
                          Case{"data/x.json", "data"}, Case{"docs/a.md", "docs"},
                          Case{"Data/x.json", "other"}})
        EXPECT_EQ(GitSession::categoryOfPath(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.category))
            << c.path;
}

} // namespace
} // namespace quorl
