// Feature branches and their integration onto the main branch, over repositories checked by the
// git CLI: finishing by merge, squash and rebase, the stops at conflicts and the abort, the branch
// order, feature names and the policy kept in project.json.

#include "git_session_fixture.h"

#include <QProcess>

namespace quorl {
namespace {

using git_session_testing::GitSessionFixture;
using git_testing::runCommand;

class GitSessionBranchesTest : public GitSessionFixture {
protected:
    // main: first, main-work; feature/x: feature-work (from first).
    void divergedFeature(bool conflicting)
    {
        makeRepository();
        git({"checkout", "-q", "-b", "feature/x"});
        write(u"feature.txt"_qs, "feature\n");
        if (conflicting)
            write(u"README.md"_qs, "from the feature\n");
        commitAll("feature-work");
        git({"checkout", "-q", "main"});
        write(u"main.txt"_qs, "main\n");
        if (conflicting)
            write(u"README.md"_qs, "from main\n");
        commitAll("main-work");
        git({"checkout", "-q", "feature/x"});
    }
    std::string graph() { return git({"log", "--graph", "--format=%s", "main"}); }
    std::string branchList() { return git({"branch", "--format=%(refname:short)"}); }
    void finishNow()
    {
        session->askFinish();
        ASSERT_TRUE(session->pending());
        run(session->confirmPending());
    }
};

TEST_F(GitSessionBranchesTest, FinishingLandsByMergeSquashOrRebase)
{
    struct Case {
        const char* integration;
        const char* graph;
    };
    const Case cases[] = {
        {"merge", "*   Merge branch 'feature/x'\n|\\  \n| * feature-work\n* | main-work\n|/  \n* first\n"},
        {"squash", "*   Merge branch 'feature/x'\n|\\  \n| * feature-work\n* | main-work\n|/  \n* first\n"},
        {"rebase", "* feature-work\n* main-work\n* first\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.integration);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        divergedFeature(false);
        useManifest(R"({"defaultBranch":"main"})");
        open();
        run(session->setPolicy(u"integration"_qs, QString::fromUtf8(c.integration)));
        session->askFinish();
        ASSERT_TRUE(session->pending());
        EXPECT_EQ(session->pending()->label, QString::fromUtf8(c.integration));
        EXPECT_EQ(session->pending()->note, QString());
        run(session->confirmPending());
        EXPECT_EQ(session->error(), std::nullopt) << session->errorDetail().value_or(QString()).toStdString();
        EXPECT_EQ(session->outcome(), GitOutcome::finished);
        EXPECT_EQ(session->outcomeLabel(), u"feature/x"_qs);
        std::string shown = graph();
        // git pads the graph's lines differently across versions.
        std::string compact;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!(shown[i] == ' ' && (i + 1 == shown.size() || shown[i + 1] == '\n' || shown[i + 1] == ' ')))
                compact += shown[i];
        std::string expected;
        const std::string wanted = c.graph;
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (!(wanted[i] == ' ' && (i + 1 == wanted.size() || wanted[i + 1] == '\n' || wanted[i + 1] == ' ')))
                expected += wanted[i];
        EXPECT_EQ(compact, expected) << shown;
        EXPECT_EQ(branchList(), "main\n");
        EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=no"}), "");
        EXPECT_EQ(session->currentBranch(), u"main"_qs);
    }
}

TEST_F(GitSessionBranchesTest, WithDeleteOnFinishOffTheBranchStays)
{
    divergedFeature(false);
    useManifest(R"({"defaultBranch":"main","policy":{"deleteBranchOnFinish":false}})");
    open();
    session->askFinish();
    ASSERT_TRUE(session->pending());
    EXPECT_EQ(session->pending()->note, u"keep"_qs);
    run(session->confirmPending());
    EXPECT_EQ(session->outcome(), GitOutcome::finished);
    EXPECT_EQ(branchList(), "feature/x\nmain\n");
}

TEST_F(GitSessionBranchesTest, ConflictsStopLandingAtTheirStageAndAbortLeavesMainClean)
{
    struct Case {
        const char* integration;
        const char* stage;
    };
    for (const Case& c : {Case{"merge", "merge"}, Case{"rebase", "rebase"}}) {
        SCOPED_TRACE(c.integration);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        divergedFeature(true);
        useManifest(R"({"defaultBranch":"main"})");
        open();
        run(session->setPolicy(u"integration"_qs, QString::fromUtf8(c.integration)));
        finishNow();
        EXPECT_EQ(session->state(), GitSessionState::conflicts);
        EXPECT_EQ(session->finishStage(), QString::fromUtf8(c.stage));
        EXPECT_EQ(session->conflictSource(), u"finish"_qs);
        EXPECT_EQ(session->finishingBranch(), u"feature/x"_qs);
        EXPECT_TRUE(waitUntil([&] { return !session->conflicts().empty(); }));

        session->askAbort();
        ASSERT_TRUE(session->pending());
        EXPECT_EQ(session->pending()->kind, GitPendingKind::abort);
        run(session->confirmPending());
        EXPECT_EQ(session->state(), GitSessionState::ready);
        EXPECT_EQ(session->finishingBranch(), QString());
        EXPECT_EQ(git({"status", "--porcelain", "--untracked-files=no"}), "");
        if (QString::fromUtf8(c.stage) == u"merge") {
            EXPECT_EQ(git({"rev-parse", "--abbrev-ref", "HEAD"}), "main\n");
        }
    }
}

TEST_F(GitSessionBranchesTest, ResolvingAMergeStopAndContinuingFinishes)
{
    divergedFeature(true);
    useManifest(R"({"defaultBranch":"main","policy":{"integration":"merge"}})");
    open();
    finishNow();
    ASSERT_EQ(session->finishStage(), u"merge"_qs);
    ASSERT_TRUE(waitUntil([&] { return !session->conflicts().empty(); }));
    EXPECT_FALSE(session->conflictsResolved());
    run(session->continueIntegration());
    EXPECT_EQ(session->finishStage(), u"merge"_qs);
    run(session->resolveTheirs(u"README.md"_qs));
    ASSERT_TRUE(session->conflictsResolved());
    EXPECT_EQ(session->state(), GitSessionState::conflicts);
    run(session->continueIntegration());
    EXPECT_EQ(session->error(), std::nullopt) << session->errorDetail().value_or(QString()).toStdString();
    EXPECT_EQ(session->outcome(), GitOutcome::finished);
    EXPECT_EQ(session->state(), GitSessionState::ready);
    EXPECT_EQ(branchList(), "main\n");
    EXPECT_EQ(git({"show", "main:README.md"}), "from the feature\n");
}

TEST_F(GitSessionBranchesTest, FeatureNamesAreNormalisedAndTheBranchStartsFromMain)
{
    makeRepository();
    git({"checkout", "-q", "-b", "other"});
    write(u"other.txt"_qs, "o\n");
    commitAll("other-work");
    open();
    run(session->createFeature(u"  my  new\tfeature "_qs));
    EXPECT_EQ(session->outcome(), GitOutcome::switched);
    EXPECT_EQ(session->currentBranch(), u"feature/my-new-feature"_qs);
    EXPECT_EQ(git({"log", "--format=%s", "feature/my-new-feature"}), "first\n");
    run(session->createFeature(u"feature/again"_qs));
    EXPECT_EQ(session->currentBranch(), u"feature/again"_qs);
    run(session->createFeature(u"a..b"_qs));
    EXPECT_TRUE(session->error());
    EXPECT_EQ(session->currentBranch(), u"feature/again"_qs);
    // Behind the prefix a leading "-" or "HEAD" is an ordinary name, never an option.
    for (const char* name : {"-x", "HEAD", "feat ure"}) {
        run(session->createFeature(QString::fromUtf8(name)));
        EXPECT_FALSE(session->error()) << name;
    }
    EXPECT_EQ(git({"branch", "--format=%(refname:short)", "--list", "feature/*"}),
              "feature/-x\nfeature/HEAD\nfeature/again\nfeature/feat-ure\nfeature/my-new-feature\n");
}

TEST_F(GitSessionBranchesTest, BranchesAreOrderedCheckedOutThenMainThenNewest)
{
    makeRepository();
    for (const char* name : {"b-old", "a-new"}) {
        git({"checkout", "-q", "-b", name, "main"});
        write(QString::fromUtf8(name) + u".txt", "x\n");
        git({"add", "-A"});
        runCommand({"git", "-c", "user.name=T", "-c", "user.email=t@x", "commit", "-q", "-m", name},
                   path, {std::string("GIT_COMMITTER_DATE=") + (name[0] == 'b' ? "2020-01-01T00:00:00" : "2024-01-01T00:00:00")});
    }
    git({"checkout", "-q", "b-old"});
    open();
    QStringList names;
    for (const GitBranch& branch : session->branches())
        names.append(branch.name);
    EXPECT_EQ(names, (QStringList{u"b-old"_qs, u"main"_qs, u"a-new"_qs}));
    session->askDeleteBranch(u"main"_qs);
    session->askDeleteBranch(u"b-old"_qs);
    EXPECT_FALSE(session->pending());
    session->askDeleteBranch(u"a-new"_qs);
    ASSERT_TRUE(session->pending());
    run(session->confirmPending());
    EXPECT_EQ(branchList(), "b-old\nmain\n");
}

TEST_F(GitSessionBranchesTest, AQuestionConfirmedWhileARunGoesWaitsForIt)
{
    makeRepository();
    git({"branch", "old"});
    open();
    session->askDeleteBranch(u"old"_qs);
    ASSERT_TRUE(session->pending());
    // The switch's run is going while the question is answered.
    Task<> switching = session->switchBranch(u"old"_qs);
    ASSERT_EQ(session->busyOp(), u"checkout"_qs);
    run(session->confirmPending());
    EXPECT_TRUE(session->pending());
    run(std::move(switching));
    EXPECT_EQ(session->currentBranch(), u"old"_qs);
    // Now the question can be answered; the checked-out branch is not deleted by the engine.
    run(session->confirmPending());
    EXPECT_FALSE(session->pending());
    EXPECT_TRUE(session->error());
    EXPECT_EQ(branchList(), "main\nold\n");
}

TEST_F(GitSessionBranchesTest, AWorkingTreeThatBlocksTheSwitchBecomesAQuestion)
{
    makeRepository();
    git({"checkout", "-q", "-b", "other"});
    write(u"README.md"_qs, "other\n");
    commitAll("other-work");
    git({"checkout", "-q", "main"});
    write(u"README.md"_qs, "unsaved\n");
    open();
    run(session->switchBranch(u"main"_qs));
    run(session->switchBranch(QString()));
    EXPECT_FALSE(session->pending());
    run(session->switchBranch(u"other"_qs));
    ASSERT_TRUE(session->pending());
    EXPECT_EQ(session->pending()->kind, GitPendingKind::switchDirty);
    EXPECT_EQ(session->pending()->label, u"1"_qs);
    EXPECT_EQ(session->currentBranch(), u"main"_qs);
    EXPECT_FALSE(session->error());
    EXPECT_GE(buffers->flushes, 1);
    EXPECT_GE(buffers->reconciles, 1);
}

TEST_F(GitSessionBranchesTest, PolicyValuesAreWrittenToProjectJsonInTheirOrder)
{
    makeRepository();
    useManifest(nullptr);
    open();
    run(session->setPolicy(u"integration"_qs, u"Merge"_qs));
    run(session->setPolicy(u"protectMain"_qs, u"TRUE"_qs));
    run(session->setPolicy(u"pushOnCommit"_qs, u"true"_qs));
    run(session->setPolicy(u"featurePrefix"_qs, u" topic/"_qs));
    run(session->setPolicy(u"unknown"_qs, u"x"_qs));
    EXPECT_EQ(session->policy().integration, GitIntegration::rebase);
    QProcess python;
    python.start(u"python3"_qs,
                 {u"-c"_qs, u"import json,sys; g=json.load(open(sys.argv[1]))['git']; "
                            "print(list(g)); print(list(g['policy'].items()))"_qs,
                  folder + u"/project.json"});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.readAllStandardOutput().toStdString(),
              "['defaultBranch', 'policy']\n"
              "[('flow', 'trunk'), ('integration', 'rebase'), ('featurePrefix', ' topic/'), "
              "('requireUpToDateBeforePush', True), ('autoCommitOnCloudPublish', False), "
              "('protectMain', False), ('deleteBranchOnFinish', True), ('pushOnCommit', True)]\n");

    project->failSaves = true;
    run(session->setPolicy(u"pushOnCommit"_qs, u"false"_qs));
    ASSERT_TRUE(session->error());
    EXPECT_TRUE(session->errorDetail().value_or(QString()).contains(u"project.json"));
    EXPECT_TRUE(session->policy().pushOnCommit);
}

} // namespace
} // namespace quorl
