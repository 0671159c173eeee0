// Badge, CircleAvatar and Divider: the mark's size and place, the avatar's radius rules, and the
// divider's box and line.

#include "toolkit/material/badge.h"
#include "toolkit/material/circle_avatar.h"
#include "toolkit/material/divider.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace badge_avatar_test {

using quorl::Value;

// Gives the child loose constraints, so it takes its own size with its corner at 0,0. Sizes and
// pixel positions can then be checked as plain numbers instead of the surface's size.
ViewPtr atTopLeftCorner(ViewPtr child)
{
    return make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)});
}

// The id becomes a value key that rectOf() rebuilds from the same string to find the subtree, so
// an id must be unique within one pumped tree.
ViewPtr keyed(const char* id, ViewPtr child)
{
    return make<KeyedSubtree>({.key = valueKey(Value(QString::fromLatin1(id))), .child = child});
}

Rect rectOf(const ViewTester& t, const char* id)
{
    return t.globalRect(Finder::byKey(Value(QString::fromLatin1(id))));
}

TEST(Badge, CountLabelsAPillAtTheTopEndAndHidingHidesTheMark)
{
    ViewTester t;
    const ViewPtr child = make<SizedBox>({.width = 160, .height = 40});
    // The colour is explicit so that its text in the display list shows whether the mark was
    // painted.
    t.pumpView(
        atTopLeftCorner(Badge::count(7, {.backgroundColor = Color(0xFFFF0000), .child = child})));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"#ffff0000"_qs));
    const Rect pill = t.globalRect(Finder::byType<Text>());
    // The child spans 0 to 160, so a left edge past 140 puts the label within the last 20 pixels.
    EXPECT_GT(pill.left, 140) << "at the top end";
    EXPECT_EQ(t.renderBox(Finder::byType<Badge>())->size(), (Size{160, 40}))
        << "the mark does not change the child's size";

    // Pumped into the same tester, so this also covers a shown mark going away on an update: both
    // the label and its fill must disappear.
    t.pumpView(atTopLeftCorner(Badge::count(
        7, {.isLabelVisible = false, .backgroundColor = Color(0xFFFF0000), .child = child})));
    EXPECT_TRUE(t.findAll(Finder::byType<Text>()).empty());
    EXPECT_FALSE(t.dumpDisplayList().contains(u"#ffff0000"_qs));
}

TEST(Badge, WithoutALabelIsASmallDotMovedByItsOffset)
{
    ViewTester t;
    // With neither label nor child the badge's own size is the dot's, 6 by 6, and the offset must
    // not enlarge it.
    t.pumpView(atTopLeftCorner(make<Badge>({.offset = {5, 3}})));
    EXPECT_EQ(t.renderBox(Finder::byType<Badge>())->size(), (Size{6, 6}));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"translate 5.00,3.00"_qs) ||
                t.dumpDisplayList().contains(u"5.00,3.00"_qs))
        << qPrintable(t.dumpDisplayList());
}

TEST(CircleAvatar, RadiusRules)
{
    struct RadiusCase {
        const char* name;
        CircleAvatar::Props props;
        Size expected;
    };
    // Sizes are diameters, so a radius of 30 gives 60. A minimum alone sets no upper limit, and
    // the avatar grows to the whole 800 by 600 surface.
    const std::vector<RadiusCase> cases = {
        {"no radius: 40 across", {}, {40, 40}},
        {"radius 30", {.radius = 30.0}, {60, 60}},
        {"max radius alone", {.maxRadius = 10.0}, {20, 20}},
        {"min radius alone fills the room", {.minRadius = 10.0}, {800, 600}},
        {"radius wins over the bounds", {.radius = 5.0, .minRadius = 50.0}, {10, 10}},
        {"a NaN radius counts as absent", {.radius = NAN}, {40, 40}},
    };
    for (const RadiusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tester for each case keeps one avatar's state from carrying over into the next.
        ViewTester t;
        CircleAvatar::Props props = c.props;
        props.child = make<Text>({.data = u"AB"_qs});
        t.pumpView(atTopLeftCorner(make<CircleAvatar>(std::move(props))));
        EXPECT_EQ(t.renderBox(Finder::byType<CircleAvatar>())->size(), c.expected);
    }
}

TEST(Divider, TakesItsSpaceAndDrawsItsLineInTheMiddle)
{
    ViewTester t({.size = {400, 300}});
    // The column stacks the boxes from the top: plain covers y 0 to 16, thick 16 to 46 and upright
    // 46 to 96.
    t.pumpView(atTopLeftCorner(make<Column>(
        {.crossAxisAlignment = CrossAxisAlignment::start,
         .children = {
             keyed("plain", make<SizedBox>({.width = 200, .child = make<Divider>({})})),
             keyed("thick", make<SizedBox>({.width = 200,
                                            .child = make<Divider>({.space = 30.0,
                                                                    .thickness = 4.0,
                                                                    .indent = 10.0,
                                                                    .color = Color(0xFF00FF00)})})),
             keyed("upright",
                   make<SizedBox>({.height = 50, .child = make<VerticalDivider>({.space = 12.0})})),
         }})));
    EXPECT_EQ(rectOf(t, "plain").size(), (Size{200, 16}));
    EXPECT_EQ(rectOf(t, "thick").size(), (Size{200, 30}));
    EXPECT_EQ(rectOf(t, "upright").size(), (Size{12, 50}));
    const QImage image = t.captureImage(1.0);
    // At scale 1 image pixels equal layout units. The 4 pixel line centred in 30 covers 13 to 17
    // of its box, so row 14 lies inside it.
    EXPECT_EQ(image.pixel(100, 16 + 14), qRgb(0, 255, 0)) << "the thick line in the middle";
    // Same row, but x 5 is left of the indent of 10, so the line must not have started.
    EXPECT_NE(image.pixel(5, 16 + 14), qRgb(0, 255, 0)) << "inset at the start";
}

} // namespace badge_avatar_test
} // namespace tk
