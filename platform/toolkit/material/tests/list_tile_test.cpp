// List tiles: the heights table, where the parts go, taps, selection colours, the control tiles,
// and the expansion tile's animation on the fake clock.

#include "toolkit/material/expansion_tile.h"
#include "toolkit/material/list_tile.h"
#include "toolkit/material/material.h"
#include "toolkit/material/toggles.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/icon.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace list_tile_test {

using quorl::Duration;
using quorl::Value;

// A text keyed by itself, so a test can tap it.
ViewPtr text(const QString& s)
{
    // The string is both the label and the key, so two texts with the same wording must not be
    // siblings in one tree, and a tap through textKey() needs a label that occurs once.
    return make<Text>({.key = valueKey(Value(s)), .data = s});
}

Finder textKey(const QString& s)
{
    return Finder::byKey(Value(s));
}

ViewPtr keyedSquare(const char* id, double side)
{
    // Unlike text, a square has a size that no font can change, which is what makes exact
    // rectangles possible in the placement tests.
    return make<SizedBox>(
        {.key = valueKey(Value(QString::fromLatin1(id))), .width = side, .height = side});
}

// A 400-pixel-wide column on a Material, so ink has a surface.
ViewPtr onSurface(ViewPtr child)
{
    // The top-left alignment puts the column's corner at the window's origin, so the rectangles
    // the tests expect read as offsets within the tile.
    return make<Material>(
        {.child =
             make<Align>({.alignment = Alignment::topLeft(),
                          .child = make<SizedBox>({.width = 400.0, .child = std::move(child)})})});
}

Rect rectOf(const ViewTester& t, const char* id)
{
    return t.globalRect(Finder::byKey(Value(QString::fromLatin1(id))));
}

TEST(ListTile, HeightsFollowLinesDensityAndDenseness)
{
    // The optional members are handed to the tile as they are, so an empty one means the tile was
    // given no value and falls back to its defaults.
    struct HeightCase {
        const char* name;
        bool subtitle;
        bool threeLine;
        std::optional<bool> dense;
        std::optional<VisualDensity> density;
        double expected;
    };
    const std::vector<HeightCase> cases = {
        {"one line", false, false, {}, {}, 56},
        {"two lines", true, false, {}, {}, 72},
        {"three lines", true, true, {}, {}, 88},
        {"dense one line", false, false, true, {}, 48},
        {"dense two lines", true, false, true, {}, 64},
        {"dense three lines", true, true, true, {}, 76},
        {"compact density", false, false, {}, VisualDensity::compact(), 48},
        {"comfortable two lines", true, false, {}, VisualDensity::comfortable(), 68},
        {"most compact dense", false, false, true, VisualDensity{0, -4}, 40},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tester for each case keeps the size from being the result of an update to the
        // previous tile.
        ViewTester t;
        t.pumpView(onSurface(make<ListTile>({.title = text(u"Title"_qs),
                                             .subtitle = c.subtitle ? text(u"Sub"_qs) : nullptr,
                                             .isThreeLine = c.threeLine,
                                             .dense = c.dense,
                                             .visualDensity = c.density})));
        // The width is the 400 that onSurface() imposes, so only the height depends on the case.
        EXPECT_EQ(t.renderBox(Finder::byType<ListTile>())->size(), (Size{400, c.expected}));
    }
}

TEST(ListTile, TallContentGrowsTheTile)
{
    ViewTester t;
    // A one-line tile is 56 high, so the leading square of 70 decides. The expected height is
    // exactly 70, which means no vertical padding is added around the leading part.
    t.pumpView(
        onSurface(make<ListTile>({.leading = keyedSquare("lead", 70), .title = text(u"T"_qs)})));
    // The leading part is taller than a one-line tile.
    EXPECT_EQ(t.renderBox(Finder::byType<ListTile>())->size().height, 70);
}

TEST(ListTile, PlacesLeadingTitleAndTrailing)
{
    ViewTester t;
    // With a title of one small square the tile keeps its height of 56, and each part is centred
    // in it: (56 - 20) / 2 = 18 for the leading part, 23 for the title and 13 for the trailing
    // part.
    t.pumpView(onSurface(make<ListTile>({.leading = keyedSquare("lead", 20),
                                         .title = keyedSquare("title", 10),
                                         .trailing = keyedSquare("trail", 30)})));
    // Start padding 16; the leading part takes at least 24, then the gap of 16.
    EXPECT_EQ(rectOf(t, "lead"), Rect::fromLTWH(16, 18, 20, 20));
    // The left edge adds up to 16 + 24 + 16 = 56. The leading square is only 20 wide, so without
    // its minimum of 24 the title would start at 52.
    EXPECT_EQ(rectOf(t, "title"), Rect::fromLTWH(56, 23, 10, 10));
    // End padding 24.
    EXPECT_EQ(rectOf(t, "trail"), Rect::fromLTWH(346, 13, 30, 30));

    // Right to left mirrors the row.
    t.pumpView(make<Directionality>(
        {.textDirection = TextDirection::rtl,
         .child = onSurface(make<ListTile>({.leading = keyedSquare("lead", 20),
                                            .title = keyedSquare("title", 10),
                                            .trailing = keyedSquare("trail", 30)}))}));
    // The paddings change sides with the direction: 400 - 16 - 20 = 364 for the leading part,
    // while the trailing part starts at the end padding of 24. The vertical places stay as they
    // were.
    EXPECT_EQ(rectOf(t, "lead"), Rect::fromLTWH(364, 18, 20, 20));
    EXPECT_EQ(rectOf(t, "trail"), Rect::fromLTWH(24, 13, 30, 30));
}

TEST(ListTile, TitleAlignmentPlacesTheSideParts)
{
    // `threeLine` also decides whether the tile gets a subtitle, so it stands for a tile 88 high,
    // against 56 without it.
    struct AlignCase {
        const char* name;
        std::optional<ListTileTitleAlignment> alignment;
        bool threeLine;
        double leadingTop;
    };
    // In the 56-high tile the leading square of 20 is centred at 18, sits at 8 for the top, and at
    // 56 - 8 - 20 = 28 for the bottom. In the 88-high tile the default moves it to 8, where
    // centring would give 34.
    const std::vector<AlignCase> cases = {
        {"three-line default, one line: centred", {}, false, 18},
        {"three-line default, three lines: top", {}, true, 8},
        {"title height on a tall tile", ListTileTitleAlignment::titleHeight, true, 16},
        {"top", ListTileTitleAlignment::top, false, 8},
        {"bottom", ListTileTitleAlignment::bottom, false, 28},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewTester t;
        t.pumpView(onSurface(make<ListTile>({.leading = keyedSquare("lead", 20),
                                             .title = text(u"T"_qs),
                                             .subtitle = c.threeLine ? text(u"S"_qs) : nullptr,
                                             .isThreeLine = c.threeLine,
                                             .titleAlignment = c.alignment})));
        EXPECT_EQ(rectOf(t, "lead").top, c.leadingTop);
    }
}

TEST(ListTile, TapsReachTheHandlersOnlyWhenEnabled)
{
    ViewTester t;
    int taps = 0;
    int longPresses = 0;
    // Both handlers are passed even when `enabled` is false, so the flag alone must silence the
    // tile.
    const auto tile = [&](bool enabled) {
        return onSurface(make<ListTile>({.title = text(u"Row"_qs),
                                         .enabled = enabled,
                                         .onTap = [&] { ++taps; },
                                         .onLongPress = [&] { ++longPresses; }}));
    };
    t.pumpView(tile(true));
    t.tap(textKey(u"Row"_qs));
    // The long press must not count as a tap as well: after both gestures each counter stands at
    // 1.
    t.longPress(textKey(u"Row"_qs));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(longPresses, 1);
    EXPECT_TRUE(t.dumpSemantics().contains(u"button: true"_qs)) << qPrintable(t.dumpSemantics());

    t.pumpView(tile(false));
    // Settling first lets the effects of the earlier gestures and the change to disabled finish,
    // so the tap meets a tile at rest.
    t.pumpAndSettle();
    t.tap(textKey(u"Row"_qs));
    EXPECT_EQ(taps, 1) << "a disabled tile does not react";

    // Without handlers a tile is no button.
    t.pumpView(onSurface(make<ListTile>({.title = text(u"Plain"_qs)})));
    // This pump replaces a tile that had handlers, so the button flag must also go away on an
    // update.
    t.pumpAndSettle();
    EXPECT_FALSE(t.dumpSemantics().contains(u"button: true"_qs)) << qPrintable(t.dumpSemantics());
}

TEST(ListTile, SelectedTilesPaintTheSelectedTileColour)
{
    ViewTester t;
    // Both colours are set in both states and only `selected` changes, so the painted colour
    // depends on that flag alone.
    const auto tile = [](bool selected) {
        return onSurface(make<ListTile>({.title = text(u"Row"_qs),
                                         .selected = selected,
                                         .tileColor = Color(0xFF112233),
                                         .selectedTileColor = Color(0xFF445566)}));
    };
    t.pumpView(tile(false));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"#ff112233"_qs)) << qPrintable(t.dumpDisplayList());
    t.pumpView(tile(true));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"#ff445566"_qs));
    // The selected colour takes the place of the plain one. A tile that painted one over the other
    // would still list the first colour here.
    EXPECT_FALSE(t.dumpDisplayList().contains(u"#ff112233"_qs));
}

TEST(ControlTiles, TappingTheRowReportsTheNextValue)
{
    ViewTester t;
    std::vector<Value> reported;
    t.pumpView(
        onSurface(make<SwitchListTile>({.value = false,
                                        .onChanged = [&](bool v) { reported.push_back(Value(v)); },
                                        .tile = {.title = text(u"Wi-Fi"_qs)}})));
    // The tap lands on the label and not on the switch, so it is the row that reports. Exactly one
    // report also shows that the row and the switch do not both answer.
    t.tap(textKey(u"Wi-Fi"_qs));
    t.pumpAndSettle();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], Value(true));
    // A live state for the Switch shows that the tile holds a real switch and not just a picture
    // of one.
    EXPECT_FALSE(t.state<StateBase>(Finder::byType<Switch>()) == nullptr);

    // The switch keeps showing the value it is given.
    EXPECT_TRUE(t.dumpSemantics().contains(u"toggled: false"_qs)) << qPrintable(t.dumpSemantics());

    // The mixed value is followed by false, so a tap on an empty optional reports a set one that
    // holds false.
    std::vector<std::optional<bool>> checks;
    t.pumpView(onSurface(
        make<CheckboxListTile>({.value = std::nullopt,
                                .tristate = true,
                                .onChanged = [&](std::optional<bool> v) { checks.push_back(v); },
                                .tile = {.title = text(u"All"_qs)}})));
    EXPECT_TRUE(t.dumpSemantics().contains(u"mixed: true"_qs)) << qPrintable(t.dumpSemantics());
    t.tap(textKey(u"All"_qs));
    t.pumpAndSettle();
    EXPECT_EQ(checks, (std::vector<std::optional<bool>>{false}));

    std::vector<std::optional<Value>> radios;
    // The group value stays at 2 whatever is tapped, so "Two" is the chosen tile throughout and
    // the callback only records.
    const auto radioTile = [&](int value, const QString& label) {
        return make<RadioListTile>(
            {.value = Value(value),
             .groupValue = Value(2),
             .onChanged = [&](std::optional<Value> v) { radios.push_back(v); },
             .tile = {.title = text(label)}});
    };
    t.pumpView(
        onSurface(make<Column>({.children = {radioTile(1, u"One"_qs), radioTile(2, u"Two"_qs)}})));
    // The chosen tile is tapped first. If it reported its own value, the list would hold two
    // entries, and the first would be 2.
    t.tap(textKey(u"Two"_qs));
    t.tap(textKey(u"One"_qs));
    t.pumpAndSettle();
    ASSERT_EQ(radios.size(), 1u) << "the chosen tile reports nothing";
    EXPECT_EQ(radios[0], std::optional<Value>(Value(1)));
}

TEST(ControlTiles, WithoutOnChangedTheControlIsDisabledAndAffinityPlacesIt)
{
    ViewTester t;
    t.pumpView(onSurface(
        make<SwitchListTile>({.value = true,
                              .tile = {.title = text(u"Off"_qs),
                                       .controlAffinity = ListTileControlAffinity::leading}})));
    EXPECT_TRUE(t.dumpSemantics().contains(u"enabled: false"_qs)) << qPrintable(t.dumpSemantics());
    // The bounds are loose on purpose: in a row 400 wide, below 100 and above 300 tell the two
    // ends apart without fixing the switch's exact place.
    EXPECT_LT(t.globalRect(Finder::byType<Switch>()).left, 100) << "leading affinity: at the start";

    t.pumpView(
        onSurface(make<SwitchListTile>({.value = true, .tile = {.title = text(u"Off"_qs)}})));
    EXPECT_GT(t.globalRect(Finder::byType<Switch>()).left, 300) << "the platform's place: the end";
}

TEST(ExpansionTile, ExpandsOnTheFakeClockAndTurnsItsArrow)
{
    ViewTester t;
    std::vector<bool> changes;
    // The closed tile is the header of 56. Fully open it adds the child of 100, which gives the
    // 156 expected further down.
    t.pumpView(onSurface(make<ExpansionTile>(
        {.title = text(u"More"_qs),
         .children = {keyedSquare("child", 100)},
         .onExpansionChanged = [&](bool expanded) { changes.push_back(expanded); }})));
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"child"_qs))).empty()) << "collapsed: not built";
    const double collapsed = t.renderBox(Finder::byType<ExpansionTile>())->size().height;
    EXPECT_EQ(collapsed, 56);

    t.tap(textKey(u"More"_qs));
    // The pump without a duration builds the frame in which the animation starts. The 100 ms that
    // follow are then counted from that frame.
    t.pump();
    t.pump(Duration::fromMilliseconds(100));
    const double halfway = t.renderBox(Finder::byType<ExpansionTile>())->size().height;
    // Only the limits are checked, because the exact height halfway depends on the animation's
    // curve.
    EXPECT_GT(halfway, 56);
    EXPECT_LT(halfway, 156);
    // Together with the 16 ms after it this brings the clock to 216 ms since the first frame, by
    // which time the tile must have its full height to the pixel.
    t.pump(Duration::fromMilliseconds(100));
    t.pump(Duration::fromMilliseconds(16));
    EXPECT_EQ(t.renderBox(Finder::byType<ExpansionTile>())->size().height, 156);
    EXPECT_TRUE(t.dumpDisplayList().contains(u"transform"_qs)) << "the arrow turned";
    // The callback has run once for the whole opening, not once for each frame of it.
    EXPECT_EQ(changes, (std::vector<bool>{true}));

    t.tap(textKey(u"More"_qs));
    // The closing has no values to check on the way, so it is simply run to its end. The child is
    // looked for only afterwards, since it is removed when the animation is over.
    t.pumpAndSettle();
    EXPECT_EQ(t.renderBox(Finder::byType<ExpansionTile>())->size().height, 56);
    EXPECT_TRUE(t.findAll(Finder::byKey(Value(u"child"_qs))).empty()) << "dropped once closed";
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(ExpansionTile, MaintainStateKeepsCollapsedChildrenOffstage)
{
    ViewTester t;
    t.pumpView(onSurface(make<ExpansionTile>({.title = text(u"More"_qs),
                                              .children = {keyedSquare("child", 100)},
                                              .maintainState = true})));
    // The child's element exists although the tile is only as high as its header, so the child is
    // kept alive without taking up room. Without `maintainState` the same lookup finds nothing, as
    // in the test above.
    EXPECT_NE(t.element(Finder::byKey(Value(u"child"_qs))), nullptr);
    EXPECT_EQ(t.renderBox(Finder::byType<ExpansionTile>())->size().height, 56);

    // Initially expanded, with the children aligned to the start.
    t.pumpView(onSurface(make<ExpansionTile>({.key = valueKey(Value(2)),
                                              .title = text(u"Open"_qs),
                                              .children = {keyedSquare("child", 100)},
                                              .initiallyExpanded = true,
                                              .expandedAlignment = Alignment::centerLeft()})));
    // The child starts right below the 56-high header, at the left edge as its alignment asks. The
    // tile's key differs from the keyless tile pumped before, so it gets a state of its own, and
    // `initiallyExpanded` applies without any animation being pumped.
    EXPECT_EQ(rectOf(t, "child"), Rect::fromLTWH(0, 56, 100, 100));
}

} // namespace list_tile_test
} // namespace tk
