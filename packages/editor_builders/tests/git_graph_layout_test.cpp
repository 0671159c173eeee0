/*
 * Runs layoutGitGraph over commit lists that name children before their parents and checks the
 * rows it returns. Short hand-written histories pin exact lanes and edges; a longer one, made by
 * git in a temporary folder, is checked by rules that do not depend on its exact shape. For that
 * one, makeHistory builds the repository and parses its log, then runGit supplies the main
 * branch's tip and first-parent chain. In a row, an edge leads from one lane to another, either
 * end may be the row's dot, and incoming lists the lanes that enter from above.
 */
#include "editor_builders/git_graph_layout.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

namespace quorl {
namespace {

using Edges = std::vector<GitGraphEdge>;
using Lanes = std::vector<int>;

GitGraphCommit commit(const QString& oid, QStringList parents = {})
{
    return {oid, std::move(parents)};
}

TEST(GitGraphLayoutTest, LaysOutTheExampleHistories)
{
    {
        SCOPED_TRACE("linear");
        const auto rows = layoutGitGraph(
            {commit(u"c"_qs, {u"b"_qs}), commit(u"b"_qs, {u"a"_qs}), commit(u"a"_qs)}, {}, {});
        ASSERT_EQ(rows.size(), 3u);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces. The single edge is c's line going straight down to b.
        EXPECT_EQ(rows[0].edges, (Edges{{0, 0}}));
        EXPECT_EQ(rows[1].edges, (Edges{{0, 0}}));
        EXPECT_EQ(rows[2].edges, Edges{});
        EXPECT_EQ(rows[0].incoming, Lanes{});
        EXPECT_EQ(rows[1].incoming, Lanes{0});
        EXPECT_EQ(rows[2].incoming, Lanes{0});
        for (const GitGraphRow& row : rows) {
            EXPECT_EQ(row.lane, 0);
            EXPECT_EQ(row.columns, 1);
            EXPECT_EQ(row.mainLane, -1);
        }
    }
    {
        SCOPED_TRACE("merge");
        const auto rows = layoutGitGraph(
            {commit(u"m"_qs, {u"a"_qs, u"b"_qs}), commit(u"a"_qs), commit(u"b"_qs)}, {}, {});
        EXPECT_EQ(rows[0].lane, 0);
        // The first parent a continues in the merge's own lane 0, and the second parent b opens
        // lane 1.
        EXPECT_EQ(rows[0].edges, (Edges{{0, 0}, {0, 1}}));
        EXPECT_EQ(rows[1].lane, 0);
        EXPECT_EQ(rows[1].edges, (Edges{{1, 1}}));
        EXPECT_EQ(rows[2].lane, 1);
        EXPECT_EQ(rows[2].incoming, Lanes{1});
        // The width is that of the whole graph, 2 here, although only lane 1 is in use at b.
        EXPECT_EQ(rows[2].columns, 2);
    }
    {
        SCOPED_TRACE("two tips on one parent");
        const auto rows = layoutGitGraph({commit(u"x"_qs, {u"p"_qs}), commit(u"y"_qs, {u"p"_qs}),
                                          commit(u"p"_qs, {u"r"_qs}), commit(u"r"_qs)},
                                         {}, {});
        EXPECT_EQ(rows[0].lane, 0);
        EXPECT_EQ(rows[1].lane, 1);
        EXPECT_EQ(rows[2].lane, 0);
        // x in lane 0 and y in lane 1 both wait for p, which takes lane 0. So {1, 0} is y's line
        // ending at p's dot, and {0, 0} is p's own line going on to r.
        EXPECT_EQ(rows[2].edges, (Edges{{1, 0}, {0, 0}}));
        EXPECT_EQ(rows[2].incoming, (Lanes{1, 0}));
        EXPECT_EQ(rows[3].incoming, Lanes{0});
    }
    {
        SCOPED_TRACE("a new tip takes the first free slot");
        const auto rows =
            layoutGitGraph({commit(u"x"_qs, {u"p"_qs}), commit(u"y"_qs, {u"q"_qs}), commit(u"p"_qs),
                            commit(u"z"_qs, {u"q"_qs}), commit(u"q"_qs)},
                           {}, {});
        // p had no parents and freed lane 0, so z lands there while y's line still holds lane 1
        // for q.
        EXPECT_EQ(rows[3].lane, 0);
        EXPECT_EQ(rows[4].lane, 0);
        EXPECT_EQ(rows[4].edges, (Edges{{1, 0}}));
        EXPECT_EQ(rows[3].edges, (Edges{{0, 0}, {1, 1}}));
    }
}

TEST(GitGraphLayoutTest, MainLaneFollowsTheMainChainUntilItMergesAway)
{
    // The main tip t waits for p in lane 1 while lane 0 already waits for p: at p the main line
    // merges into lane 0, so p's row still shows lane 1 and every later row -1.
    const auto rows = layoutGitGraph({commit(u"f"_qs, {u"p"_qs}), commit(u"t"_qs, {u"p"_qs}),
                                      commit(u"p"_qs, {u"r"_qs}), commit(u"r"_qs)},
                                     {u"t"_qs, u"p"_qs, u"r"_qs}, u"t"_qs);
    EXPECT_EQ(rows[0].mainLane, -1);
    EXPECT_EQ(rows[1].mainLane, 1);
    EXPECT_EQ(rows[2].mainLane, 1);
    EXPECT_EQ(rows[3].mainLane, -1);

    const auto straight =
        layoutGitGraph({commit(u"t"_qs, {u"r"_qs}), commit(u"r"_qs)}, {u"t"_qs, u"r"_qs}, u"t"_qs);
    EXPECT_EQ(straight[0].mainLane, 0);
    EXPECT_EQ(straight[1].mainLane, 0);
}

TEST(GitGraphLayoutTest, SurvivesLogsThatDoNotAddUp)
{
    // Unknown parents keep their lanes open to the end; a repeated id starts a new line.
    const auto rows = layoutGitGraph(
        {commit(u"a"_qs, {u"gone"_qs}), commit(u"a"_qs, {u"b"_qs}), commit(u"b"_qs)}, {}, {});
    ASSERT_EQ(rows.size(), 3u);
    // The first a keeps lane 0 open for a parent that never comes, so the second a and b run in
    // lane 1. b has no parents, which leaves just lane 0 passing through its row.
    EXPECT_EQ(rows[2].edges, (Edges{{0, 0}}));

    std::vector<GitGraphCommit> wide;
    for (int i = 0; i < 200; ++i)
        wide.push_back(commit(u"tip" + QString::number(i), {u"root"_qs}));
    wide.push_back(commit(u"root"_qs));
    const auto fan = layoutGitGraph(wide, {}, {});
    EXPECT_EQ(fan.back().lane, 0);
    // The 200 tips wait for root in lanes 0 to 199. Root takes lane 0 and the other 199 lanes bend
    // into it.
    EXPECT_EQ(fan.back().columns, 200);
    EXPECT_EQ(fan.back().edges.size(), 199u);
}

// ---- a history git made

QString runGit(const QString& folder, const QStringList& arguments)
{
    QProcess git;
    git.setWorkingDirectory(folder);
    git.start(u"git"_qs,
              QStringList{u"-c"_qs, u"user.name=T"_qs, u"-c"_qs, u"user.email=t@example.com"_qs} +
                  arguments);
    git.waitForFinished(60000);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns a string.
    EXPECT_EQ(git.exitCode(), 0) << git.readAllStandardError().toStdString();
    return QString::fromUtf8(git.readAllStandardOutput());
}

// A history of over 200 commits: a main line with feature branches that fork, grow and merge
// back, two of them left open.
std::vector<GitGraphCommit> makeHistory(const QString& folder)
{
    QProcess script;
    script.setWorkingDirectory(folder);
    // With -e the shell stops at the first failing command, so a failed git step ends in a nonzero
    // exit code. Branch f gets f % 4 + 3 commits, and its merge is skipped when f is a multiple of
    // 7.
    script.start(u"sh"_qs, {u"-e"_qs, u"-c"_qs, uR"(
export GIT_AUTHOR_NAME=T GIT_AUTHOR_EMAIL=t@example.com GIT_COMMITTER_NAME=T GIT_COMMITTER_EMAIL=t@example.com
git init -q -b main .
git commit -q --allow-empty -m root
for f in $(seq 1 32); do
  git checkout -q -b "f$f" main
  for i in $(seq 1 $((f % 4 + 3))); do git commit -q --allow-empty -m "f$f $i"; done
  git checkout -q main
  git commit -q --allow-empty -m "main $f"
  if [ $((f % 7)) -ne 0 ]; then git merge -q --no-ff --no-edit "f$f"; fi
done
)"_qs});
    script.waitForFinished(120000);
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    std::vector<GitGraphCommit> commits;
    // --topo-order shows no parent before its children, which the downward walk in the test below
    // relies on. --all adds the branches that were never merged. Each line holds a commit's id and
    // then its parents' ids.
    const QString log =
        runGit(folder, {u"log"_qs, u"--all"_qs, u"--topo-order"_qs, u"--format=%H %P"_qs});
    for (const QString& line : log.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList ids = line.split(u' ', Qt::SkipEmptyParts);
        const QString oid = ids.takeFirst();
        commits.push_back({oid, ids});
    }
    return commits;
}

TEST(GitGraphLayoutTest, EveryLineOfARealHistoryReachesItsParent)
{
    QTemporaryDir folder;
    const std::vector<GitGraphCommit> commits = makeHistory(folder.path());
    // One root, 144 branch commits, 32 direct commits on main and 28 merges make 205.
    ASSERT_GE(commits.size(), 200u);
    // The output ends in a newline, which has to go or the tip would equal no commit id.
    const QString tip = runGit(folder.path(), {u"rev-parse"_qs, u"main"_qs}).trimmed();
    QSet<QString> chain;
    for (const QString& id :
         runGit(folder.path(), {u"rev-list"_qs, u"--first-parent"_qs, u"main"_qs}).split(u'\n'))
        if (!id.isEmpty())
            chain.insert(id);
    const std::vector<GitGraphRow> rows = layoutGitGraph(commits, chain, tip);
    ASSERT_EQ(rows.size(), commits.size());

    QHash<QString, std::size_t> rowOf;
    for (std::size_t k = 0; k < rows.size(); ++k)
        rowOf.insert(rows[k].commit.oid, k);
    const auto hasEdge = [](const GitGraphRow& row, int from, int to) {
        return std::find(row.edges.begin(), row.edges.end(), GitGraphEdge{from, to}) !=
               row.edges.end();
    };
    int merges = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const GitGraphRow& row = rows[k];
        EXPECT_EQ(row.commit.oid, commits[k].oid);
        merges += row.commit.parents.size() > 1 ? 1 : 0;
        // Each line leaving the dot travels down its lane, crossing rows straight, until it
        // reaches the parent's dot.
        for (const QString& parent : row.commit.parents) {
            int lane = -1;
            for (const GitGraphEdge& edge : row.edges) {
                if (edge.from != row.lane)
                    continue;
                // For a parent without a row this gives 0, so the walk below does not run and the
                // lane check fails.
                const std::size_t target = rowOf.value(parent);
                // The lane that reaches the parent: the one whose line ends at its dot.
                for (std::size_t j = k + 1; j <= target; ++j) {
                    const GitGraphRow& below = rows[j];
                    if (j == target) {
                        // The line arrives if the parent's dot sits in its lane, or if the
                        // parent's row bends that lane into the dot, as {1, 0} does for a dot in
                        // lane 0.
                        if (below.lane == edge.to || hasEdge(below, edge.to, below.lane))
                            lane = edge.to;
                        break;
                    }
                    if (!hasEdge(below, edge.to, edge.to))
                        break;
                }
                if (lane >= 0)
                    break;
            }
            EXPECT_GE(lane, 0) << "row " << k << " parent " << parent.toStdString();
        }
        // What leaves a row enters the next one.
        if (k + 1 < rows.size()) {
            for (const GitGraphEdge& edge : row.edges) {
                // An edge from another lane into the dot's lane ends at the dot, so the next row
                // need not list it as incoming.
                if (edge.to == row.lane && edge.from != row.lane)
                    continue;
                const Lanes& incoming = rows[k + 1].incoming;
                EXPECT_NE(std::find(incoming.begin(), incoming.end(), edge.to), incoming.end())
                    << "row " << k;
            }
        }
        EXPECT_EQ(row.columns, rows[0].columns);
    }
    EXPECT_GT(merges, 10);
    EXPECT_EQ(rows[rowOf.value(tip)].mainLane, rows[rowOf.value(tip)].lane);
    // Every line ends in the root's dot.
    for (const GitGraphEdge& edge : rows.back().edges)
        EXPECT_EQ(edge.to, rows.back().lane);
    EXPECT_TRUE(rows.back().commit.parents.isEmpty());
}

} // namespace
} // namespace quorl
