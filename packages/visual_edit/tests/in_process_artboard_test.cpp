/*
 * Checks the in-process artboard from source text to reported element tree, together with its
 * position and rounding helpers. A test builds the view through a tester and pumps simulated time
 * in 100 ms steps, because the report arrives only after parsing, rendering and a stable tree. The
 * onTree callback copies the result into a local Reports object, which the assertions read
 * afterwards. That object is declared before the tester, so it outlives the view that writes to
 * it.
 */
#include "visual_edit/in_process_artboard.h"

#include "toolkit/testing/view_tester.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(InProcessArtboardPositions, LinesCountFromOneColumnsFromZeroAndOffsetsAreClamped)
{
    const QString text = u"Column\n  Text 'a'\n"_s;
    EXPECT_EQ(lineColumnAt(text, 0), (LineColumn{1, 0}));
    EXPECT_EQ(lineColumnAt(text, 7), (LineColumn{2, 0}));
    EXPECT_EQ(lineColumnAt(text, 9), (LineColumn{2, 2}));
    EXPECT_EQ(lineColumnAt(text, 999), (LineColumn{3, 0}));
    EXPECT_EQ(lineColumnAt(text, -5), (LineColumn{1, 0}));
    EXPECT_EQ(roundToTenth(100.04), 100.0);
    // A half rounds up here: 100.25 is exact in binary, and becomes 100.3 rather than 100.2.
    EXPECT_EQ(roundToTenth(100.25), 100.3);
}

// Holds the latest report only; count tells how many arrived before it.
struct Reports {
    int count = 0;
    std::vector<InspectorTreeNode> nodes;
    QSizeF size;
};

// The callback keeps a reference to reports, so the caller's object must live as long as the view.
tk::ViewPtr artboard(const QString& source, Reports& reports,
                     std::function<Task<std::optional<QString>>(QString)> loader = {})
{
    return tk::make<InProcessArtboard>(
        {.source = source,
         .path = u"screens/home.quorl"_s,
         .onTree =
             [&reports](std::vector<InspectorTreeNode> nodes, QSizeF size) {
                 ++reports.count;
                 reports.nodes = std::move(nodes);
                 reports.size = size;
             },
         .importLoader = std::move(loader)});
}

TEST(InProcessArtboard, ReportsTheRenderedElementsWithTheirSourcesOnceTheyAreStable)
{
    Reports reports;
    tk::ViewTester t;
    t.pumpView(artboard(u"Column\n  Text 'a'\n  Text 'b'\n"_s, reports), tk::Size{300, 400});
    // Two simulated seconds leave room for repeated collections after the first report, so a
    // duplicate would show in count.
    for (int i = 0; i < 20; ++i)
        t.pump(Duration::fromMilliseconds(100));
    ASSERT_GE(reports.count, 1);
    // Six collections of one stable screen report it once.
    EXPECT_EQ(reports.count, 1);
    ASSERT_GE(reports.nodes.size(), 3u);
    QStringList names;
    for (const InspectorTreeNode& node : reports.nodes)
        names << node.name;
    EXPECT_TRUE(names.contains(u"Column"_s)) << names.join(u',').toStdString();
    const auto text = std::find_if(reports.nodes.begin(), reports.nodes.end(),
                                   [](const InspectorTreeNode& n) { return n.name == u"Text"_s; });
    ASSERT_NE(text, reports.nodes.end());
    ASSERT_TRUE(text->source);
    EXPECT_EQ(text->source->file, u"screens/home.quorl"_s);
    // Lines count from 1 and columns from 0, so the first Text, indented by two spaces, sits at
    // 2:2.
    EXPECT_EQ(text->source->line, 2);
    EXPECT_EQ(text->source->column, 2);
    EXPECT_EQ(text->resolvedText, u"a"_s);
}

TEST(InProcessArtboard, AStaleParseWithImportsIsDroppedForTheNewerSource)
{
    Reports reports;
    int loads = 0;
    // The 50 ms wait keeps the first parse unfinished when the source is replaced at 10 ms. Its
    // load then ends after the newer source is in place, which is the order this test needs.
    auto loader = [&loads](QString) -> Task<std::optional<QString>> {
        ++loads;
        auto waiting = delay(Duration::fromMilliseconds(50));
        co_await std::move(waiting);
        co_return std::nullopt;
    };
    tk::ViewTester t;
    t.pumpView(artboard(u"import 'parts/a'\nText 'old'\n"_s, reports, loader), tk::Size{300, 400});
    t.pump(Duration::fromMilliseconds(10));
    t.pumpView(artboard(u"Text 'new'\n"_s, reports, loader), tk::Size{300, 400});
    for (int i = 0; i < 25; ++i)
        t.pump(Duration::fromMilliseconds(100));
    ASSERT_GE(reports.count, 1);
    bool sawOld = false;
    bool sawNew = false;
    for (const InspectorTreeNode& node : reports.nodes) {
        sawOld = sawOld || node.resolvedText == u"old"_s;
        sawNew = sawNew || node.resolvedText == u"new"_s;
    }
    EXPECT_TRUE(sawNew);
    EXPECT_FALSE(sawOld);
}

TEST(InProcessArtboard, APinShowsOnlyTheChosenVariant)
{
    Reports reports;
    tk::ViewTester t;
    t.pumpView(tk::make<InProcessArtboard>(
                   {.source = u"Switcher\n  Text 'first'\n  Text 'second'\n"_s,
                    .path = u"s.quorl"_s,
                    .pin = ArtboardPin{{SwitcherPin{0, 1}}},
                    .onTree = [&reports](std::vector<InspectorTreeNode> nodes, QSizeF) {
                        ++reports.count;
                        reports.nodes = std::move(nodes);
                    }}),
               tk::Size{300, 400});
    for (int i = 0; i < 20; ++i)
        t.pump(Duration::fromMilliseconds(100));
    QStringList texts;
    for (const InspectorTreeNode& node : reports.nodes)
        if (node.resolvedText)
            texts << *node.resolvedText;
    EXPECT_TRUE(texts.contains(u"second"_s)) << texts.join(u',').toStdString();
    EXPECT_FALSE(texts.contains(u"first"_s));
}

} // namespace
} // namespace quorl
