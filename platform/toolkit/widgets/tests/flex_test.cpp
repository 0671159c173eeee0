/*
 * Lays out small rows, columns and flexes on a surface of known size and compares the rectangles
 * of their children, found by integer key, with positions worked out by hand. The first test runs
 * a table of cases through one loop, and the later ones cover baselines, intrinsic widths,
 * overflow, relayout and misplaced parent data. A small leaf render object with a fixed baseline,
 * and the view that creates it, stand in for text. Layout problems do not stop a test: they
 * collect in the tester as issues, which a test takes out and checks after pumping.
 */
#include "layout_test_support.h"
#include "toolkit/foundation/counters.h"

#include "toolkit/testing/value_printers.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

using quorl::Value;
using testing::atTopLeft;
using testing::keyedBox;
using testing::rectOfKey;

// One row of the table: a label for the trace, a function that builds the view, and the rectangles
// expected after layout.
struct FlexCase {
    const char* name;
    // A function rather than a finished view, so the tree is built inside the loop, next to the
    // tester that pumps it.
    std::function<ViewPtr()> view;
    // Entry i belongs to the child with key i, so the order here follows the keys and not the
    // places on screen. In the right-to-left case entry 0 is the rightmost box.
    std::vector<Rect> expected;
};

// Builds the row that most cases share. Under atTopLeft the row may be lower than the surface: it
// is 40 high, as its tallest child, and a box 20 high is centred at (40 - 20) / 2 = 10.
ViewPtr row(FlexLineProps props)
{
    // Leaving the children out selects the standard pair, 50x20 and 30x40. A case that needs other
    // children passes its own list, which is then used untouched.
    if (props.children.empty())
        props.children = {keyedBox(0, 50, 20), keyedBox(1, 30, 40)};
    return atTopLeft(make<Row>(std::move(props)));
}

TEST(FlexLayout, PlacesChildrenByAlignmentSizeDirectionAndFlex)
{
    using MA = MainAxisAlignment;
    using CA = CrossAxisAlignment;
    // With the standard pair, 200 - 50 - 30 = 120 is free along the row. spaceAround gives each
    // child 120 / 2 = 60, half of it on either side, so the first starts at 30 and the second at
    // 30 + 50 + 60 = 140. spaceEvenly makes three gaps of 40, hence 40 and 40 + 50 + 40 = 130.
    const std::vector<FlexCase> cases = {
        {"start centres on the cross axis", [] { return row({}); },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(50, 0, 30, 40)}},
        {"end", [] { return row({.mainAxisAlignment = MA::end}); },
         {Rect::fromLTWH(120, 10, 50, 20), Rect::fromLTWH(170, 0, 30, 40)}},
        {"center", [] { return row({.mainAxisAlignment = MA::center}); },
         {Rect::fromLTWH(60, 10, 50, 20), Rect::fromLTWH(110, 0, 30, 40)}},
        {"spaceBetween", [] { return row({.mainAxisAlignment = MA::spaceBetween}); },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(170, 0, 30, 40)}},
        {"spaceAround", [] { return row({.mainAxisAlignment = MA::spaceAround}); },
         {Rect::fromLTWH(30, 10, 50, 20), Rect::fromLTWH(140, 0, 30, 40)}},
        {"spaceEvenly", [] { return row({.mainAxisAlignment = MA::spaceEvenly}); },
         {Rect::fromLTWH(40, 10, 50, 20), Rect::fromLTWH(130, 0, 30, 40)}},
        {"spacing between children", [] { return row({.spacing = 10}); },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(60, 0, 30, 40)}},
        {"spacing adds to spaceBetween", [] {
             // The children take 90 and the two fixed spacings 20, which leaves 90 for two gaps.
             // Each gap is 45 + 10 = 55, so the second child starts at 50 + 55 = 105 and the third
             // at 105 + 30 + 55 = 190.
             return row({.mainAxisAlignment = MA::spaceBetween,
                         .spacing = 10,
                         .children = {keyedBox(0, 50, 20), keyedBox(1, 30, 40), keyedBox(2, 10, 10)}});
         },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(105, 0, 30, 40),
          Rect::fromLTWH(190, 15, 10, 10)}},
        {"min size with end alignment hugs the children",
         [] { return row({.mainAxisAlignment = MA::end, .mainAxisSize = MainAxisSize::min}); },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(50, 0, 30, 40)}},
        {"right to left", [] { return row({.textDirection = TextDirection::rtl}); },
         {Rect::fromLTWH(150, 10, 50, 20), Rect::fromLTWH(120, 0, 30, 40)}},
        {"rtl from the ambient directionality", [] {
             // The row itself names no direction here, so it has to look the direction up in the
             // tree; the rectangles match the case above that sets it directly.
             return make<Directionality>({.textDirection = TextDirection::rtl, .child = row({})});
         },
         {Rect::fromLTWH(150, 10, 50, 20), Rect::fromLTWH(120, 0, 30, 40)}},
        {"cross start", [] { return row({.crossAxisAlignment = CA::start}); },
         {Rect::fromLTWH(0, 0, 50, 20), Rect::fromLTWH(50, 0, 30, 40)}},
        {"cross end", [] { return row({.crossAxisAlignment = CA::end}); },
         {Rect::fromLTWH(0, 20, 50, 20), Rect::fromLTWH(50, 0, 30, 40)}},
        {"cross end upwards is the top",
         [] {
             // Upwards, the cross axis starts at the bottom and ends at the top, so the end
             // alignment puts the low box at 0 instead of 20.
             return row({.crossAxisAlignment = CA::end,
                         .verticalDirection = VerticalDirection::up});
         },
         {Rect::fromLTWH(0, 0, 50, 20), Rect::fromLTWH(50, 0, 30, 40)}},
        {"stretch fills the cross axis", [] { return row({.crossAxisAlignment = CA::stretch}); },
         {Rect::fromLTWH(0, 0, 50, 100), Rect::fromLTWH(50, 0, 30, 100)}},
        {"expanded takes the rest", [] {
             // The keyed box has no width of its own, so the 150 it gets can only come from the
             // row: 200 - 50.
             return row({.children = {keyedBox(0, 50, 20),
                                      make<Expanded>({.child = keyedBox(1, std::nullopt, 40)})}});
         },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(50, 0, 150, 40)}},
        {"flexible loose may take less", [] {
             // The share on offer is 150, but the default fit is loose, and the box keeps its own
             // 30.
             return row({.children = {keyedBox(0, 50, 20),
                                      make<Flexible>({.child = keyedBox(1, 30, 40)})}});
         },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(50, 0, 30, 40)}},
        {"flexible tight takes its share", [] {
             // The same child as in the case above. The tight fit overrules its width of 30 and
             // makes it fill the share of 150.
             return row({.children = {keyedBox(0, 50, 20),
                                      make<Flexible>({.fit = FlexFit::tight,
                                                      .child = keyedBox(1, 30, 40)})}});
         },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(50, 0, 150, 40)}},
        {"flex factors share the free space", [] {
             // Spacing comes off before the shares are made: 200 - 20 = 180 over three flex units
             // is 60 each, so the widths are 60 and 120 and the second child starts at 60 + 20 =
             // 80.
             return row({.spacing = 20,
                         .children = {make<Expanded>({.child = keyedBox(0, std::nullopt, 20)}),
                                      make<Expanded>({.flex = 2, .child = keyedBox(1, std::nullopt, 20)})}});
         },
         {Rect::fromLTWH(0, 0, 60, 20), Rect::fromLTWH(80, 0, 120, 20)}},
        {"spacer pushes apart", [] {
             // The spacer takes the free 120 and pushes the last box to 50 + 120 = 170.
             return row({.children = {keyedBox(0, 50, 20), make<Spacer>({}), keyedBox(1, 30, 40)}});
         },
         {Rect::fromLTWH(0, 10, 50, 20), Rect::fromLTWH(170, 0, 30, 40)}},
        {"column upwards starts at the bottom", [] {
             // The column fills the height of 100 and stacks from the bottom: the first child's
             // top is 100 - 20 = 80, the second's 80 - 40 = 40.
             return atTopLeft(make<Column>({.crossAxisAlignment = CA::start,
                                          .verticalDirection = VerticalDirection::up,
                                          .children = {keyedBox(0, 50, 20), keyedBox(1, 30, 40)}}));
         },
         {Rect::fromLTWH(0, 80, 50, 20), Rect::fromLTWH(0, 40, 30, 40)}},
        {"column in rtl starts on the right", [] {
             // The column is as wide as its widest child, 50. Its start edge is the right one, so
             // the box 30 wide begins at 50 - 30 = 20.
             return atTopLeft(make<Column>({.crossAxisAlignment = CA::start,
                                          .textDirection = TextDirection::rtl,
                                          .children = {keyedBox(0, 50, 20), keyedBox(1, 30, 40)}}));
         },
         {Rect::fromLTWH(0, 0, 50, 20), Rect::fromLTWH(20, 20, 30, 40)}},
        {"flex with a vertical direction", [] {
             // No direction is given, and the result is vertical. The children take 60 of 100, so
             // centring starts them at 20; across, the narrow box sits at (50 - 30) / 2 = 10.
             return atTopLeft(make<Flex>({.mainAxisAlignment = MA::center,
                                        .children = {keyedBox(0, 50, 20), keyedBox(1, 30, 40)}}));
         },
         {Rect::fromLTWH(0, 20, 50, 20), Rect::fromLTWH(10, 40, 30, 40)}},
    };
    for (const FlexCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tester for each case, so no state or issue carries over from the case before.
        ViewTester t({.size = {200, 100}});
        t.pumpView(c.view());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(rectOfKey(t, int(i)), c.expected[i]) << "child " << i;
    }
}

// A leaf with a baseline, like a line of text.
class BaselineBox final : public RenderBox {
public:
    BaselineBox(Size size, double baseline)
        : m_size(size)
        , m_baseline(baseline)
    {}
    QString typeName() const override { return QStringLiteral("BaselineBox"); }
    void paint(PaintingContext&, Offset) override {}

protected:
    // The wanted size still has to fit the parent's constraints, so the box can end up smaller or
    // larger than asked.
    void performLayout() override { setSize(constraints().constrain(m_size)); }
    // The kind of baseline asked for makes no difference: the same distance from the top is the
    // answer for each.
    std::optional<double> computeDistanceToActualBaseline(TextBaseline) override
    {
        return m_baseline;
    }

private:
    Size m_size;
    double m_baseline;
};

// The view for the box above. It passes the key on to its base class, so a test can find the box
// by key.
class BaselineView final : public LeafRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Size size{};
        double baseline = 0;
    };
    TK_VIEW_CLASS(BaselineView)
    explicit BaselineView(Props props)
        : LeafRenderObjectView(props.key)
        , m_props(props)
    {}
    std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override
    {
        // Size and baseline are handed over when the box is created. The test below pumps its tree
        // once, so they stay as given.
        return std::make_unique<BaselineBox>(m_props.size, m_props.baseline);
    }

private:
    Props m_props;
};

TEST(FlexLayout, BaselineAlignmentLinesUpBaselinesAndGrowsTheRow)
{
    ViewTester t({.size = {200, 100}});
    auto baselineBox = [](int id, Size size, double baseline) {
        return make<BaselineView>({.key = valueKey(Value(id)), .size = size, .baseline = baseline});
    };
    // No textBaseline given: alphabetic is assumed.
    t.pumpView(
        atTopLeft(make<Row>({.crossAxisAlignment = CrossAxisAlignment::baseline,
                             .children = {baselineBox(0, {20, 20}, 16),
                                          baselineBox(1, {20, 40}, 30), keyedBox(2, 10, 10)}})));
    // The deepest baseline, 30, sets the line. A box whose baseline is at 16 moves down by 30 - 16
    // = 14 to meet it.
    EXPECT_EQ(rectOfKey(t, 0), Rect::fromLTWH(0, 14, 20, 20));
    EXPECT_EQ(rectOfKey(t, 1), Rect::fromLTWH(20, 0, 20, 40));
    EXPECT_EQ(rectOfKey(t, 2), Rect::fromLTWH(40, 0, 10, 10)) << "no baseline: at the top";
    // Ascent 30 plus the deepest descent (20 - 16 = 4, 40 - 30 = 10).
    EXPECT_EQ(t.renderBox(Finder::byType<Row>())->size(), (Size{200, 40}));
    // The row passes its shared line on as its own baseline, so a parent can line the row up in
    // turn.
    EXPECT_EQ(t.renderBox(Finder::byType<Row>())->distanceToBaseline(TextBaseline::alphabetic), 30);
}

TEST(FlexLayout, IntrinsicWidthsCountFlexAndSpacing)
{
    // The surface is far wider than the expected 140, so a row that ignored its intrinsic width
    // and filled the space would show.
    ViewTester t({.size = {400, 100}});
    t.pumpView(atTopLeft(make<IntrinsicWidth>(
        {.child = make<Row>(
             {.spacing = 5,
              .children = {keyedBox(0, 40, 10), make<Expanded>({.child = keyedBox(1, 30, 10)}),
                           make<Expanded>({.flex = 2, .child = keyedBox(2, 20, 10)})}})})));
    // Inflexible 40, spacing 10, and the flexible children need 30 per flex unit (three units).
    EXPECT_EQ(t.renderBox(Finder::byType<Row>())->size().width, 140);
    // Layout then shares 140 - 40 - 10 = 90 over three units, 30 each, and this child has two. The
    // per-unit need is the larger of 30 / 1 and 20 / 2, so the first flexible child sets it.
    EXPECT_EQ(rectOfKey(t, 2).width(), 60);
}

TEST(FlexLayout, OverflowAndUnboundedFlexAreReportedAndLayoutGoesOn)
{
    ViewTester t({.size = {200, 100}});
    // The boxes need 250 on a surface 200 wide, which leaves 50 too much.
    t.pumpView(row({.children = {keyedBox(0, 150, 20), keyedBox(1, 100, 20)}}));
    EXPECT_EQ(rectOfKey(t, 1), Rect::fromLTWH(150, 0, 100, 20)) << "overflowing, not squeezed";
    // Taking the issues also empties the list, which is why the check after the next frame can
    // expect none.
    std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"overflowed by 50.0 pixels on the right"))
        << qPrintable(issues[0].message);
    t.pump();
    EXPECT_TRUE(t.takeIssues().empty()) << "reported once while it overflows";

    // A flexible child in a row inside a row has no bounded width to share.
    t.pumpView(row(
        {.children = {make<Row>({.mainAxisSize = MainAxisSize::min,
                                 .children = {make<Expanded>({.child = keyedBox(0, 30, 10)})}})}}));
    // The inner row falls back to the child's own width of 30, so the tree still gets a usable
    // layout next to the issue.
    EXPECT_EQ(rectOfKey(t, 0).width(), 30) << "laid out as if it had no flex";
    issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"unbounded")) << qPrintable(issues[0].message);
}

TEST(FlexLayout, FlexChangesRelayoutOnlyWhenTheDataChanged)
{
    ViewTester t({.size = {200, 100}});
    // Builds new views on each call, so pumping the same factor twice hands over equal data in
    // different objects.
    auto tree = [](int flex) {
        return row(
            {.children = {make<Expanded>({.flex = flex, .child = keyedBox(0, std::nullopt, 10)}),
                          make<Expanded>({.child = keyedBox(1, std::nullopt, 10)})}});
    };
    t.pumpView(tree(1));
    // Equal factors halve the 200; with 3 against 1 the first child gets 200 * 3 / 4 = 150.
    EXPECT_EQ(rectOfKey(t, 0).width(), 100);
    t.pumpView(tree(3));
    EXPECT_EQ(rectOfKey(t, 0).width(), 150);
    // The counters are shared and keep adding up, so they are reset just before the pump that is
    // measured.
    workCounters().reset();
    t.pumpView(tree(3));
    EXPECT_EQ(workCounters().nodesLaidOut, 0) << "same flex factors: nothing to lay out";
}

TEST(FlexLayout, ParentDataUnderTheWrongParentIsReportedAndIgnored)
{
    ViewTester t({.size = {200, 100}});
    t.pumpView(make<Center>({.child = make<Expanded>({.child = keyedBox(0, 10, 10)})}));
    // The misplaced wrapper has no effect on layout: the box keeps its size of 10 and is centred
    // at (200 - 10) / 2 = 95 and (100 - 10) / 2 = 45.
    EXPECT_EQ(rectOfKey(t, 0), Rect::fromLTWH(95, 45, 10, 10));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"belongs directly under a Row, Column or Flex"))
        << qPrintable(issues[0].message);
}

} // namespace
} // namespace tk
