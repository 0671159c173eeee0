/*
 * Pumps Stack, IndexedStack and Wrap views into a ViewTester of fixed size and compares
 * rectangles, painted commands and reported issues with fixed values. Boxes carry integer keys,
 * and rectOfKey finds a box's rectangle after layout. Table-driven tests pass LayoutCase entries
 * to expectLayouts, while the others drive a tester directly. The helpers stack, positioned and
 * wrap fill in the usual children, so a case states little more than the property it varies.
 */
#include "layout_test_support.h"

#include "toolkit/testing/value_printers.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

using quorl::Value;
using testing::atTopLeft;
using testing::keyedBox;
using testing::rectOfKey;

struct LayoutCase {
    const char* name;
    std::function<ViewPtr()> view;
    std::vector<Rect> expected;
};

// Gives each case a tester of its own, so no state passes between cases. The expected rectangle at
// index i belongs to the box keyed i; a box whose key lies past the end of the list goes
// unchecked.
void expectLayouts(const std::vector<LayoutCase>& cases, Size viewSize)
{
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t({.size = viewSize});
        t.pumpView(c.view());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(rectOfKey(t, int(i)), c.expected[i]) << "child " << i;
    }
}

// A 300 x 100 stack: its first child sets the size; the second is the one under test.
ViewPtr stack(ViewPtr child, Stack::Props props = {})
{
    // Replaces any children passed in through props. The child under test needs key 1 to be
    // matched with the second expected rectangle.
    props.children = {keyedBox(0, 300, 100), std::move(child)};
    return atTopLeft(make<Stack>(std::move(props)));
}

ViewPtr positioned(Positioned::Props props)
{
    if (!props.child)
        props.child = keyedBox(1, 50, 20);
    return make<Positioned>(std::move(props));
}

TEST(StackLayout, PlacesChildrenByEdgesSizesAndAlignment)
{
    // Right to left puts the 50 x 20 box at 300 - 50 = 250. Centring gives (300 - 50) / 2 = 125
    // and (100 - 20) / 2 = 40. Right and bottom of 10 give 300 - 10 - 50 = 240 and 100 - 10 - 20 =
    // 70. Edges of 200 on both sides would leave 300 - 400 = -100, so the width stops at 0 while
    // the left edge stays at 200.
    expectLayouts(
        {
            {"unpositioned at the top start",
             [] { return stack(keyedBox(1, 50, 20)); },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(0, 0, 50, 20)}},
            {"unpositioned in rtl at the top right",
             [] { return stack(keyedBox(1, 50, 20), {.textDirection = TextDirection::rtl}); },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(250, 0, 50, 20)}},
            {"aligned to the centre",
             [] { return stack(keyedBox(1, 50, 20), {.alignment = Alignment::center()}); },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(125, 40, 50, 20)}},
            {"left and top",
             [] { return stack(positioned({.left = 30.0, .top = 20.0})); },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(30, 20, 50, 20)}},
            {"right and bottom",
             [] { return stack(positioned({.right = 10.0, .bottom = 10.0})); },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(240, 70, 50, 20)}},
            {"opposing edges fix the size",
             [] {
                 // Two edges on an axis override the child's own 50 x 20: 300 - 10 - 20 = 270 wide
                 // and 100 - 5 - 15 = 80 tall.
                 return stack(positioned({.left = 10.0,
                                          .top = 5.0,
                                          .right = 20.0,
                                          .bottom = 15.0,
                                          .child = keyedBox(1, 50, 20)}));
             },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(10, 5, 270, 80)}},
            {"opposing edges wider than the stack give no width",
             [] { return stack(positioned({.left = 200.0, .right = 200.0})); },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(200, 0, 0, 20)}},
            {"width and height",
             [] { return stack(positioned({.right = 0.0, .width = 60.0, .height = 30.0})); },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(240, 0, 60, 30)}},
            {"an axis without edges follows the alignment",
             [] {
                 // The top edge wins over the alignment's bottom and gives y = 10, while x comes
                 // from the centre: (300 - 50) / 2 = 125.
                 return stack(positioned({.top = 10.0}), {.alignment = Alignment::bottomCenter()});
             },
             {Rect::fromLTWH(0, 0, 300, 100), Rect::fromLTWH(125, 10, 50, 20)}},
            {"expand makes unpositioned children fill",
             [] {
                 return atTopLeft(
                     make<SizedBox>({.width = 120.0,
                                     .height = 80.0,
                                     .child = make<Stack>({.fit = StackFit::expand,
                                                           .children = {keyedBox(0, 10, 10)}})}));
             },
             {Rect::fromLTWH(0, 0, 120, 80)}},
            {"only positioned children: as big as allowed",
             [] {
                 // No unpositioned child sets a size here, so the stack takes the whole 400 x 200
                 // view and the box lands at 400 - 10 = 390 and 200 - 10 = 190.
                 return make<Stack>(
                     {.children = {make<Positioned>(
                          {.right = 0.0, .bottom = 0.0, .child = keyedBox(0, 10, 10)})}});
             },
             {Rect::fromLTWH(390, 190, 10, 10)}},
        },
        {400, 200});
}

TEST(StackLayout, ClipsOverflowingChildrenUnlessToldNotTo)
{
    ViewTester t({.size = {400, 200}});
    // 280 + 50 = 330 passes the right edge at 300, so the stack clips to its own rectangle.
    t.pumpView(stack(positioned({.left = 280.0})));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"clipRect 0.00,0.00,300.00,100.00"))
        << qPrintable(t.dumpDisplayList());
    t.pumpView(stack(positioned({.left = 280.0}), {.clipBehavior = Clip::none}));
    EXPECT_FALSE(t.dumpDisplayList().contains(u"clipRect"));
    t.pumpView(stack(positioned({.left = 10.0})));
    EXPECT_FALSE(t.dumpDisplayList().contains(u"clipRect")) << "nothing overflows";
}

TEST(StackLayout, IndexedStackShowsOnlyTheSelectedChildAndNothingOutOfRange)
{
    ViewTester t({.size = {200, 100}});
    auto colored = [](std::uint32_t argb, double w, double h) {
        return make<ColoredBox>(
            {.color = Color(argb), .child = make<SizedBox>({.width = w, .height = h})});
    };
    auto tree = [&](std::optional<int> index) {
        return atTopLeft(make<IndexedStack>(
            {.index = index,
             .children = {colored(0xFFFF0000, 40, 10), colored(0xFF00FF00, 20, 30),
                          colored(0xFF0000FF, 10, 10)}}));
    };
    t.pumpView(tree(1));
    // The width 40 comes from the first child and the height 30 from the second, so hidden
    // children still take part in layout.
    EXPECT_EQ(t.renderBox(Finder::byType<IndexedStack>())->size(), (Size{40, 30}))
        << "sized by every child";
    QString dump = t.dumpDisplayList();
    EXPECT_TRUE(dump.contains(u"#ff00ff00")) << qPrintable(dump);
    EXPECT_FALSE(dump.contains(u"#ffff0000"));
    EXPECT_FALSE(dump.contains(u"#ff0000ff"));
    // With three children, 3 is the first index past the end; the empty optional means no
    // selection.
    for (std::optional<int> index : {std::optional<int>(5), std::optional<int>(3),
                                     std::optional<int>(-1), std::optional<int>()}) {
        t.pumpView(tree(index));
        dump = t.dumpDisplayList();
        EXPECT_FALSE(dump.contains(u"drawRect")) << "index " << index.value_or(-99);
        EXPECT_EQ(t.renderBox(Finder::byType<IndexedStack>())->size(), (Size{40, 30}));
    }
}

TEST(StackLayout, NonFiniteEdgesAreReportedAndLeftOut)
{
    ViewTester t({.size = {400, 200}});
    // The NaN edge counts as unset, so x falls back to the default alignment at 0, while the valid
    // top of 10 still applies.
    t.pumpView(stack(positioned({.left = std::nan(""), .top = 10.0})));
    EXPECT_EQ(rectOfKey(t, 1), Rect::fromLTWH(0, 10, 50, 20));
    const std::vector<Issue> issues = t.takeIssues();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues[0].message.contains(u"left")) << qPrintable(issues[0].message);
}

ViewPtr wrap(Wrap::Props props)
{
    if (props.children.empty())
        props.children = {keyedBox(0, 80, 20), keyedBox(1, 80, 30), keyedBox(2, 80, 20)};
    return atTopLeft(make<Wrap>(std::move(props)));
}

TEST(WrapLayout, BreaksRunsAndAlignsThem)
{
    // With spacing 10 the first run is 80 + 10 + 80 = 170 wide and 30 tall, so the next starts at
    // 30 + 5 = 35. Centring works within the wrap's own 170, not the view's 200: (170 - 80) / 2 =
    // 45. Upwards, the first run lies at the bottom of the total 30 + 20 = 50 and its boxes share
    // that bottom edge, so the 20-tall one starts at 30 and the 30-tall one at 20.
    expectLayouts(
        {
            {"runs break when the line is full",
             [] { return wrap({.spacing = 10, .runSpacing = 5}); },
             {Rect::fromLTWH(0, 0, 80, 20), Rect::fromLTWH(90, 0, 80, 30),
              Rect::fromLTWH(0, 35, 80, 20)}},
            {"alignment within each run",
             [] { return wrap({.alignment = WrapAlignment::center, .spacing = 10}); },
             {Rect::fromLTWH(0, 0, 80, 20), Rect::fromLTWH(90, 0, 80, 30),
              Rect::fromLTWH(45, 30, 80, 20)}},
            {"cross alignment within a run",
             [] { return wrap({.crossAxisAlignment = WrapCrossAlignment::end}); },
             {Rect::fromLTWH(0, 10, 80, 20), Rect::fromLTWH(80, 0, 80, 30),
              Rect::fromLTWH(0, 30, 80, 20)}},
            {"right to left",
             [] { return wrap({.textDirection = TextDirection::rtl}); },
             {Rect::fromLTWH(80, 0, 80, 20), Rect::fromLTWH(0, 0, 80, 30),
              Rect::fromLTWH(80, 30, 80, 20)}},
            {"upwards",
             [] { return wrap({.verticalDirection = VerticalDirection::up}); },
             {Rect::fromLTWH(0, 30, 80, 20), Rect::fromLTWH(80, 20, 80, 30),
              Rect::fromLTWH(0, 0, 80, 20)}},
            {"run alignment in a box taller than the runs",
             [] {
                 // The fixed box keeps the wrap from hugging its runs. They take 30 + 20 = 50 of
                 // the 100, so end alignment moves both down by 50.
                 return make<SizedBox>(
                     {.width = 200.0,
                      .height = 100.0,
                      .child = make<Wrap>({.runAlignment = WrapAlignment::end,
                                           .children = {keyedBox(0, 80, 20), keyedBox(1, 80, 30),
                                                        keyedBox(2, 80, 20)}})});
             },
             {Rect::fromLTWH(0, 50, 80, 20), Rect::fromLTWH(80, 50, 80, 30),
              Rect::fromLTWH(0, 80, 80, 20)}},
            {"vertical runs",
             [] {
                 // In a height of 100, 40 + 10 + 40 = 90 fits and a third box would need 140. The
                 // second column starts at 30, the widest box of the first.
                 return wrap(
                     {.direction = Axis::vertical,
                      .spacing = 10,
                      .children = {keyedBox(0, 20, 40), keyedBox(1, 30, 40), keyedBox(2, 20, 40)}});
             },
             {Rect::fromLTWH(0, 0, 20, 40), Rect::fromLTWH(0, 50, 30, 40),
              Rect::fromLTWH(30, 0, 20, 40)}},
        },
        {200, 100});
}

TEST(WrapLayout, SizeHugsTheRunsAndAChildTooWideGetsALineOfItsOwn)
{
    ViewTester t({.size = {200, 100}});
    t.pumpView(wrap({.spacing = 10, .runSpacing = 5}));
    EXPECT_EQ(t.renderBox(Finder::byType<Wrap>())->size(), (Size{170, 55}));
    t.pumpView(
        wrap({.children = {keyedBox(0, 50, 10), keyedBox(1, 300, 10), keyedBox(2, 50, 10)}}));
    // The 300-wide box is cut to 200, which leaves no room beside it for either 50-wide neighbour,
    // hence runs at y = 0, 10 and 20.
    EXPECT_EQ(rectOfKey(t, 1), Rect::fromLTWH(0, 10, 200, 10)) << "limited to the width";
    EXPECT_EQ(rectOfKey(t, 2), Rect::fromLTWH(0, 20, 50, 10));
}

} // namespace
} // namespace tk
