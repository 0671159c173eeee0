// Conflicts left by finishing a feature by merge or rebase, over repositories made by the git CLI:
// the rows with the user's side as "mine", the key-level proposal for a JSON file, resolving with
// either side or the proposal, and continuing to a clean history.

#include "git_session_fixture.h"

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;
using git_testing::runCommand;

// A test calls `diverge` to build the two histories, then `finishBy` to open the project and
// finish the feature until it stops on the conflict. Only then are there rows to resolve.
class GitSessionConflictsTest : public GitSessionFixture {
protected:
    // main and feature/x change `file` from the same first commit, feature/x checked out.
    void diverge(const QString& file, const QByteArray& base, const QByteArray& feature,
                 const std::optional<QByteArray>& onMain)
    {
        // The folder is made anew, so one test can go through several conflicts in turn. The
        // history becomes "first", "base", and then "feature-work" and "main-work" side by side.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        makeRepository();
        write(file, base);
        commitAll("base");
        git({"checkout", "-q", "-b", "feature/x"});
        write(file, feature);
        commitAll("feature-work");
        git({"checkout", "-q", "main"});
        // Without content for main the file is deleted there; `commitAll` stages deletions too, so
        // "main-work" records it.
        if (onMain)
            write(file, *onMain);
        else
            QFile::remove(folder + u'/' + file);
        commitAll("main-work");
        git({"checkout", "-q", "feature/x"});
    }
    // A failed ASSERT in here returns only from this helper, and the test goes on after it.
    void finishBy(const char* integration)
    {
        // The manifest must be in place before `open`, so that the session knows the integration
        // policy when the finish is asked for.
        useManifest((R"({"defaultBranch":"main","policy":{"integration":")"
                     + std::string(integration) + R"("}})")
                        .c_str());
        open();
        // The status the opening asked for may be overtaken by the refresh its own .gitignore
        // write starts; the branch is known once one of them answered.
        ASSERT_TRUE(waitUntil([&] { return session->isFeature(); })) << "still no feature branch";
        session->askFinish();
        ASSERT_TRUE(session->pending());
        run(session->confirmPending());
        ASSERT_EQ(session->state(), GitSessionState::conflicts)
            << session->errorDetail().value_or(QString()).toStdString();
        // The state can change before the rows are there, so they are awaited separately.
        ASSERT_TRUE(waitUntil([&] { return !session->conflicts().empty(); }));
    }
    QByteArray worktree(const QString& file)
    {
        QFile in(folder + u'/' + file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }
};

// The two keys stand on neighbouring lines. When one side changes "title" and the other "cart",
// git sees one conflicting region, while a comparison by key finds nothing in conflict.
constexpr char kBase[] = "{\n  \"title\": \"Shop\",\n  \"cart\": \"Cart\"\n}\n";

TEST_F(GitSessionConflictsTest, ARebaseStoppedOnAJsonFileIsResolvedByItsProposalAndContinued)
{
    diverge(u"data/strings/en.json"_qs, kBase,
            "{\n  \"title\": \"My shop\",\n  \"cart\": \"Cart\"\n}\n",
            "{\n  \"title\": \"Shop\",\n  \"cart\": \"Basket\"\n}\n");
    finishBy("rebase");
    ASSERT_EQ(session->conflicts().size(), 1u);
    // The row is copied because the session's own rows change once something is resolved.
    const GitConflictRow row = session->conflicts().front();
    EXPECT_EQ(row.kind, u"both"_qs);
    EXPECT_EQ(row.category, u"translations"_qs);
    ASSERT_FALSE(row.regions.empty());
    // Mine is the replayed feature commit, not the branch rebased onto.
    EXPECT_TRUE(row.regions.front().ours.contains(u"My shop"_qs));
    EXPECT_TRUE(row.regions.front().theirs.contains(u"Basket"_qs));
    ASSERT_TRUE(row.proposal);
    // Only the feature changed "title" and only main changed "cart", so each key has one clear
    // value and the proposal needs no choice by the user.
    EXPECT_TRUE(row.proposal->isComplete());
    EXPECT_FALSE(session->conflictsResolved());

    run(session->applyProposal(u"data/strings/en.json"_qs));
    EXPECT_EQ(session->error(), std::nullopt)
        << session->errorDetail().value_or(QString()).toStdString();
    // The engine lists the file no more; the row stays, resolved.
    ASSERT_EQ(session->conflicts().size(), 1u);
    EXPECT_TRUE(session->conflicts().front().resolved);
    EXPECT_TRUE(session->conflictsResolved());
    // Resolving the last file does not finish anything by itself: the rebase stays open until
    // `continueIntegration`.
    EXPECT_EQ(session->state(), GitSessionState::conflicts);

    run(session->continueIntegration());
    EXPECT_EQ(session->outcome(), GitOutcome::finished)
        << session->errorDetail().value_or(QString()).toStdString();
    // The graph is one straight line, newest first: the feature's commit was replayed on top of
    // "main-work", main moved up to it, and no merge commit was made.
    EXPECT_EQ(git({"log", "--graph", "--format=%s", "main"}),
              "* feature-work\n* main-work\n* base\n* first\n");
    // This reads the file as committed on main, not the copy in the worktree; it holds one change
    // from each side.
    EXPECT_EQ(git({"show", "main:data/strings/en.json"}),
              "{\n  \"title\": \"My shop\",\n  \"cart\": \"Basket\"\n}\n");
    EXPECT_EQ(runCommand({"git", "fsck", "--no-progress"}, path).exitCode, 0);
    EXPECT_TRUE(session->conflicts().empty());
}

// During a rebase git itself calls the branch rebased onto "ours". The session has to turn the
// sides round there, so {"rebase", true} keeps "feature\n" where {"merge", true} keeps "main\n".
TEST_F(GitSessionConflictsTest, MineAndTheirsFavourTheUsersSidesInAMergeAndInARebase)
{
    struct Case {
        const char* integration;
        bool mine;
        const char* kept;
    };
    // Finishing merges the feature into main (mine: main) or replays it onto main (mine: the
    // feature's commit).
    const Case cases[] = {
        {"merge", true, "main\n"},
        {"merge", false, "feature\n"},
        {"rebase", true, "feature\n"},
        {"rebase", false, "main\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.integration) + (c.mine ? " mine" : " theirs"));
        diverge(u"notes.txt"_qs, "base\n", "feature\n", "main\n");
        finishBy(c.integration);
        if (c.mine)
            run(session->resolveMine(u"notes.txt"_qs));
        else
            run(session->resolveTheirs(u"notes.txt"_qs));
        EXPECT_EQ(worktree(u"notes.txt"_qs), QByteArray(c.kept));
        EXPECT_TRUE(session->conflictsResolved());
        // The filter U lists unmerged paths, so an empty answer means that the index is resolved
        // too and not just the file's text.
        EXPECT_EQ(git({"diff", "--name-only", "--diff-filter=U"}), "");
        // The integration is left unfinished here. The session ends before the next `diverge`
        // deletes the folder under it, and a new one starts without the old conflict rows.
        session->dispose();
        session = GitSession::create({nullptr,
                                      [this]() -> std::shared_ptr<WorktreeBuffers> { return buffers; },
                                      credentials, [this] { return engine; }, project,
                                      std::make_shared<git_session_testing::FakeSsh>()});
    }
}

TEST_F(GitSessionConflictsTest, AFileTheUpstreamDeletedIsDeletedByThemAndTheirsDeletesIt)
{
    diverge(u"old.txt"_qs, "base\n", "changed by me\n", std::nullopt);
    finishBy("rebase");
    ASSERT_EQ(session->conflicts().size(), 1u);
    const GitConflictRow row = session->conflicts().front();
    EXPECT_EQ(row.kind, u"deletedByThem"_qs);
    // A deletion against a change has no separate places to compare, so a single region holds the
    // whole changed text on one side and nothing on the other.
    ASSERT_EQ(row.regions.size(), 1u);
    EXPECT_EQ(row.regions.front().ours, u"changed by me\n"_qs);
    EXPECT_EQ(row.regions.front().theirs, QString());
    EXPECT_FALSE(row.proposal);

    // A path that is not conflicted is not resolved.
    run(session->resolveTheirs(u"README.md"_qs));
    EXPECT_FALSE(session->conflictsResolved());

    run(session->resolveTheirs(u"old.txt"_qs));
    EXPECT_FALSE(QFile::exists(folder + u"/old.txt"_qs));
    EXPECT_TRUE(session->conflictsResolved());
    // The feature's commit changed nothing but "old.txt", so taking the deletion leaves it without
    // any change. Continuing must still end as finished.
    run(session->continueIntegration());
    EXPECT_EQ(session->outcome(), GitOutcome::finished)
        << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(git({"ls-tree", "--name-only", "main"}), ".gitignore\nREADME.md\n");
}

TEST_F(GitSessionConflictsTest, AProposalWithKeyConflictsCannotBeAppliedAndRegionsStopAtThree)
{
    // Both sides give "title" a different value, so the key itself is in conflict and the proposal
    // stays incomplete. Applying it must leave the row unresolved and the path unmerged.
    diverge(u"data/app.json"_qs, kBase,
            "{\n  \"title\": \"Mine\",\n  \"cart\": \"Cart\"\n}\n",
            "{\n  \"title\": \"Theirs\",\n  \"cart\": \"Cart\"\n}\n");
    finishBy("merge");
    const GitConflictRow row = session->conflicts().front();
    ASSERT_TRUE(row.proposal);
    EXPECT_FALSE(row.proposal->isComplete());
    run(session->applyProposal(u"data/app.json"_qs));
    EXPECT_FALSE(session->conflicts().front().resolved);
    EXPECT_NE(git({"diff", "--name-only", "--diff-filter=U"}), "");

    // A side that is no JSON object gets no proposal, only its regions.
    session->dispose();
    session = GitSession::create({nullptr,
                                  [this]() -> std::shared_ptr<WorktreeBuffers> { return buffers; },
                                  credentials, [this] { return engine; }, project,
                                  std::make_shared<git_session_testing::FakeSsh>()});
    // The feature's "cart" opens a list that never closes, so that side cannot be read as JSON.
    diverge(u"data/app.json"_qs, kBase, "{\n  \"title\": \"Mine\",\n  \"cart\": [\n}\n",
            "{\n  \"title\": \"Theirs\",\n  \"cart\": \"Cart\"\n}\n");
    finishBy("merge");
    EXPECT_FALSE(session->conflicts().front().proposal);
    EXPECT_FALSE(session->conflicts().front().regions.empty());

    // Forty conflicting regions: the row shows the first three.
    QByteArray base, feature, main;
    QByteArray keep;
    // Each block is six equal "keep" lines followed by one line that differs on all three sides.
    // The unchanged lines keep neighbouring conflicts from joining into one region.
    for (int n = 0; n < 40; ++n) {
        keep = "keep " + QByteArray::number(n) + "\n";
        keep = keep + keep + keep + keep + keep + keep;
        base += keep + "line " + QByteArray::number(n) + "\n";
        feature += keep + "feature " + QByteArray::number(n) + "\n";
        main += keep + "main " + QByteArray::number(n) + "\n";
    }
    session->dispose();
    session = GitSession::create({nullptr,
                                  [this]() -> std::shared_ptr<WorktreeBuffers> { return buffers; },
                                  credentials, [this] { return engine; }, project,
                                  std::make_shared<git_session_testing::FakeSsh>()});
    diverge(u"many.txt"_qs, base, feature, main);
    finishBy("merge");
    ASSERT_EQ(session->conflicts().front().regions.size(), 3u);
    // Regions keep the file's order, so index 1 is the block with n = 1, and its text comes
    // without the line break. In a merge "ours" is main.
    EXPECT_EQ(session->conflicts().front().regions[1].ours, u"main 1"_qs);
    EXPECT_EQ(session->conflicts().front().regions[1].theirs, u"feature 1"_qs);
}

} // namespace
} // namespace quorl
