#include "editor_builders/git_lanes_builder.h"

#include "editor_builders/git_graph_layout.h"

#include "data_element_harness.h"

#include "toolkit/testing/golden/image_golden.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace quorl {
namespace {

TEST(LanesPainterTest, RepaintsWhenAnyFieldDiffers)
{
    LanesPainter base;
    base.edges = {{0, 0}, {0, 1}};
    base.incoming = {0};
    base.colors = {tk::Color(0xFF112233), tk::Color(0xFF445566)};
    EXPECT_FALSE(LanesPainter(base).shouldRepaint(base));
    const std::vector<std::pair<const char*, std::function<void(LanesPainter&)>>> changes = {
        {"lane", [](LanesPainter& p) { p.lane = 1; }},
        {"columns", [](LanesPainter& p) { p.columns = 2; }},
        {"mainLane", [](LanesPainter& p) { p.mainLane = 0; }},
        {"mainColor", [](LanesPainter& p) { p.mainColor = tk::Color(0xFF000000); }},
        {"dotColor", [](LanesPainter& p) { p.dotColor = tk::Color(0xFF000000); }},
        {"hollow", [](LanesPainter& p) { p.hollow = true; }},
        {"laneWidth", [](LanesPainter& p) { p.laneWidth = 15; }},
        {"dotRadius", [](LanesPainter& p) { p.dotRadius = 5; }},
        {"stroke", [](LanesPainter& p) { p.stroke = 2; }},
        {"edge pair",
         [](LanesPainter& p) {
             p.edges[1] = {1, 0};
         }},
        {"edge count", [](LanesPainter& p) { p.edges.pop_back(); }},
        {"incoming", [](LanesPainter& p) { p.incoming = {1}; }},
        {"palette colour", [](LanesPainter& p) { p.colors[1] = tk::Color(0xFF445567); }},
        {"palette length", [](LanesPainter& p) { p.colors.pop_back(); }},
    };
    for (const auto& [name, change] : changes) {
        LanesPainter changed = base;
        change(changed);
        EXPECT_TRUE(changed.shouldRepaint(base)) << name;
    }
}

TEST(LanesPainterTest, ColoursLanesByPaletteAndMainLane)
{
    LanesPainter painter;
    painter.colors = {tk::Color(0xFF000001), tk::Color(0xFF000002), tk::Color(0xFF000003)};
    EXPECT_EQ(painter.colorOf(4), tk::Color(0xFF000002));
    EXPECT_EQ(painter.colorOf(-1), tk::Color(0xFF000003));
    painter.mainLane = 4;
    EXPECT_EQ(painter.colorOf(4), tk::Color(0xFF000002)) << "no main colour given";
    painter.mainColor = tk::Color(0xFFFF0000);
    EXPECT_EQ(painter.colorOf(4), tk::Color(0xFFFF0000));
    EXPECT_EQ(painter.colorOf(1), tk::Color(0xFF000002));
}

class GitLanesElementTest : public testing::DataElementHarness {
protected:
    GitLanesElementTest() { registerBuilder(makeGitLanesBuilder()); }

    QImage cell(const QString& lanesLine)
    {
        show(u"Column\n  SizedBox width:56 height:40\n    " + lanesLine + u'\n', {56, 40});
        return tester.captureImage(1.0);
    }
};

bool near(tk::Color expected, QRgb actual)
{
    return std::abs(int(qRed(actual)) - int(expected.red())) < 40 &&
           std::abs(int(qGreen(actual)) - int(expected.green())) < 40 &&
           std::abs(int(qBlue(actual)) - int(expected.blue())) < 40;
}

// Lanes are 14 wide: lane centres at x = 7, 21, 35; the dot sits at half height (y = 20).
TEST_F(GitLanesElementTest, PaintsIncomingLinesCurvesAndTheDot)
{
    const tk::Color red(0xFFFF0000);
    const tk::Color green(0xFF00FF00);
    const tk::Color blue(0xFF0000FF);
    const QImage image =
        cell(u"GitLanes lane:0 colors:['#FF0000', '#00FF00', '#0000FF', 'nonsense'] "
             u"edges:{[[from: 0, to: 0], [from: 0, to: 2], [from: 1, to: 0]]} "
             u"incoming:[0, 1] stroke:2 dotRadius:4"_qs);
    ASSERT_FALSE(image.isNull());
    // The dot in lane 0's colour.
    EXPECT_TRUE(near(red, image.pixel(7, 20)));
    // Lane 0 enters from the top and leaves straight down.
    EXPECT_TRUE(near(red, image.pixel(7, 5)));
    EXPECT_TRUE(near(red, image.pixel(7, 36)));
    // Lane 1 merges into the dot: its curve starts straight down at the top of lane 1 and
    // bends over; no straight line of its own reaches half height.
    EXPECT_TRUE(near(green, image.pixel(21, 1)));
    EXPECT_FALSE(near(green, image.pixel(21, 19)));
    // The line to lane 2 takes lane 2's colour and ends straight down at the bottom of lane 2;
    // halfway it lies between the lanes (the curve's middle at x = 21, y = 30).
    EXPECT_TRUE(near(blue, image.pixel(35, 39)));
    EXPECT_TRUE(near(blue, image.pixel(21, 30)));
    // Nothing at the far right.
    EXPECT_EQ(qAlpha(image.pixel(50, 10)), 0);

    const tk::GoldenResult result =
        tk::matchesGolden(image, QStringLiteral(EDITOR_BUILDERS_GOLDEN_DIR), u"git_lanes_merge"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

TEST_F(GitLanesElementTest, DropsEntriesThatAreNoLanes)
{
    // Only the pass-through from 1.7 (lane 1) to 1 survives; texts, NaN and maps without numbers
    // are dropped, and an unparsable palette paints everything grey.
    const QImage image = cell(u"GitLanes lane:-1 dotRadius:0 "
                              u"edges:{[[from: 1.7, to: 1], [from: 0, to: 'x'], 'x', [from: 0]]} "
                              u"incoming:['a', 2.9] colors:['nonsense']"_qs);
    const tk::Color grey(0xFF8B8B9E);
    EXPECT_TRUE(near(grey, image.pixel(21, 35)));
    EXPECT_EQ(qAlpha(image.pixel(7, 35)), 0);
    EXPECT_TRUE(near(grey, image.pixel(35, 5)));
    EXPECT_TRUE(tester.takeIssues().empty());
}

TEST_F(GitLanesElementTest, DrawsARingForAHollowDotInItsOwnColour)
{
    const QImage image =
        cell(u"GitLanes lane:1 hollow:true dotColor:'#FF00FF' dotRadius:4 stroke:2 "
             u"mainLane:1 mainColor:'#00FF00' edges:{[[from: 1, to: 1]]}"_qs);
    const tk::Color magenta(0xFFFF00FF);
    // The ring (radius 6.5, 2 wide) around the dot (radius 4) at (21, 20), a gap between them.
    EXPECT_TRUE(near(magenta, image.pixel(21, 20)));
    EXPECT_TRUE(near(magenta, image.pixel(14, 20)));
    EXPECT_TRUE(near(magenta, image.pixel(27, 20)));
    EXPECT_LT(qAlpha(image.pixel(16, 20)), 64);
    // The main lane's line below the dot is in the main colour.
    EXPECT_TRUE(near(tk::Color(0xFF00FF00), image.pixel(21, 36)));
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

// A small history with merges and an open branch, made by git with fixed dates so that its ids
// and its order are the same on every run; then one row per commit, each row's graph cell a
// GitLanes element fed from the layout, as the git window shows them.
TEST_F(GitLanesElementTest, DrawsTheGraphOfAGitMadeHistory)
{
    QTemporaryDir folder;
    QProcess script;
    script.setWorkingDirectory(folder.path());
    script.start(u"sh"_qs, {u"-e"_qs, u"-c"_qs, uR"(
export GIT_AUTHOR_NAME=T GIT_AUTHOR_EMAIL=t@example.com GIT_COMMITTER_NAME=T GIT_COMMITTER_EMAIL=t@example.com
n=0
c() { n=$((n+1)); export GIT_AUTHOR_DATE="2026-01-01T00:00:$(printf %02d $n)Z" GIT_COMMITTER_DATE="2026-01-01T00:00:$(printf %02d $n)Z"; git commit -q --allow-empty -m "$1"; }
m() { n=$((n+1)); export GIT_AUTHOR_DATE="2026-01-01T00:00:$(printf %02d $n)Z" GIT_COMMITTER_DATE="2026-01-01T00:00:$(printf %02d $n)Z"; git merge -q --no-ff --no-edit "$1"; }
git init -q -b main .
c root
git checkout -q -b a; c a1; c a2
git checkout -q main; c m1; m a
git checkout -q -b b; c b1; c b2
git checkout -q -b c; c c1
git checkout -q main; c m2; m c
git checkout -q b; c b3
)"_qs});
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    QProcess log;
    log.setWorkingDirectory(folder.path());
    log.start(u"git"_qs, {u"log"_qs, u"--all"_qs, u"--topo-order"_qs, u"--format=%H %P"_qs});
    ASSERT_TRUE(log.waitForFinished(20000));
    std::vector<GitGraphCommit> commits;
    for (const QString& line :
         QString::fromUtf8(log.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList ids = line.split(u' ', Qt::SkipEmptyParts);
        const QString oid = ids.takeFirst();
        commits.push_back({oid, ids});
    }
    QProcess chainList;
    chainList.setWorkingDirectory(folder.path());
    chainList.start(u"git"_qs, {u"rev-list"_qs, u"--first-parent"_qs, u"main"_qs});
    ASSERT_TRUE(chainList.waitForFinished(20000));
    const QStringList chainIds =
        QString::fromUtf8(chainList.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QSet<QString> chain(chainIds.begin(), chainIds.end());
    const std::vector<GitGraphRow> rows = layoutGitGraph(commits, chain, chainIds.first());
    ASSERT_EQ(rows.size(), 11u);

    auto list = [](const std::vector<int>& lanes) -> QString {
        QStringList items;
        for (int lane : lanes)
            items << QString::number(lane);
        return u"[" + items.join(u", "_qs) + u']';
    };
    QString markup = u"Column\n"_qs;
    for (const GitGraphRow& row : rows) {
        QStringList edges;
        for (const GitGraphEdge& edge : row.edges)
            edges << u"[from: " + QString::number(edge.from) + u", to: " +
                         QString::number(edge.to) + u']';
        markup += u"  SizedBox width:" + QString::number(row.columns * 14) + u" height:22\n" +
                  u"    GitLanes lane:" + QString::number(row.lane) + u" edges:{[" +
                  edges.join(u", "_qs) + u"]} incoming:" + list(row.incoming) + u" columns:" +
                  QString::number(row.columns) + u" mainLane:" + QString::number(row.mainLane) +
                  u" mainColor:'#2F81F7' colors:['#3FB950', '#D29922', '#DB61A2'] stroke:2"
                  u" hollow:" +
                  (row.commit.parents.size() > 1 ? u"true"_qs : u"false"_qs) + u'\n';
    }
    show(markup, {double(rows.front().columns * 14), 22.0 * 11});
    EXPECT_TRUE(tester.takeIssues().empty());
    const QImage image = tester.captureImage(2.0);
    const tk::GoldenResult result = tk::matchesGolden(
        image, QStringLiteral(EDITOR_BUILDERS_GOLDEN_DIR), u"git_lanes_history"_qs);
    EXPECT_TRUE(result.matches) << qPrintable(result.message);
}

} // namespace
} // namespace quorl
