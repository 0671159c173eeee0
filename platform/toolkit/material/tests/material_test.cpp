// Material surfaces, cards, banners and ink: what they paint, how elevation animates, and how a
// splash grows and fades on the fake clock.

#include "toolkit/foundation/counters.h"
#include "toolkit/material/banner.h"
#include "toolkit/material/elevation.h"
#include "toolkit/material/ink_well.h"
#include "toolkit/material/material.h"
#include "toolkit/material/material_metrics.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/scroll_controller.h"
#include "toolkit/widgets/scroll_views.h"
#include "toolkit/widgets/wrap_view.h"

#include <gtest/gtest.h>

namespace tk {
namespace material_test {

// Builds small view trees in a ViewTester and judges them by the text of the display list, by
// measured rectangles or by work counters. The helpers pin fixed-size boxes to the top left, so
// expected coordinates can be written as plain numbers. Animation checks change a view or send a
// pointer event, pump a frame to start the animation, pump on to a chosen moment and compare
// dumps. A test that needs a tester makes its own, so no view tree carries over from one test to
// the next.
const Color white(0xFFFFFFFF);
const Color tint(0xFF6750A4);

// The child keeps its own size and starts at the origin. The card test depends on both when it
// expects a size of 108 x 58 and a Material at (4, 4).
ViewPtr topLeft(ViewPtr child)
{
    return make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)});
}

ViewPtr box(double w, double h, ViewPtr child = {})
{
    return make<SizedBox>({.width = w, .height = h, .child = std::move(child)});
}

// QString::count also counts overlapping matches, so the searched word should not be able to
// overlap itself. The cast keeps the comparison with int literals free of type mismatches.
int count(const QString& text, const QString& what)
{
    return int(text.count(what));
}

TEST(Elevation, ShadowsAndTintFollowTheTable)
{
    // Zero, NaN and negative elevations, and a fully transparent shadow colour, must all give an
    // empty list, so a caller has no invisible shadows to paint.
    EXPECT_TRUE(elevationShadows(0, Color(0xFF000000)).empty());
    EXPECT_TRUE(elevationShadows(std::nan(""), Color(0xFF000000)).empty());
    EXPECT_TRUE(elevationShadows(-3, Color(0xFF000000)).empty());
    EXPECT_TRUE(elevationShadows(3, Color::transparent()).empty());
    const auto level3 = elevationShadows(3, Color(0xFF000000));
    // An ASSERT, because the lines below index both entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(level3.size(), 2u);
    EXPECT_EQ(level3[0].offset, (Offset{0, 1}));
    EXPECT_EQ(level3[0].blurRadius, 2);
    EXPECT_EQ(level3[1].offset, (Offset{0, 2}));
    EXPECT_EQ(level3[1].blurRadius, 6);
    EXPECT_EQ(level3[1].spreadRadius, 2);
    // The shadow colour keeps its RGB and gets its opacity from the table, 0.30 for the first
    // shadow.
    EXPECT_EQ(level3[0].color, Color(0xFF000000).withOpacity(0.30));
    // Between levels the rows are interpolated.
    EXPECT_EQ(elevationShadows(2, Color(0xFF000000))[1].offset, (Offset{0, 1.5}));

    // The opacity starts at exactly 0, is 0.05 at elevation 1 and stops rising at 12: an elevation
    // of 100 gives the same 0.14.
    EXPECT_EQ(surfaceTintOpacity(0), 0);
    EXPECT_DOUBLE_EQ(surfaceTintOpacity(1), 0.05);
    EXPECT_DOUBLE_EQ(surfaceTintOpacity(12), 0.14);
    EXPECT_DOUBLE_EQ(surfaceTintOpacity(100), 0.14);
    // Without a tint, or at elevation 0, the base colour must come back unchanged, even though the
    // other argument would ask for tinting.
    EXPECT_EQ(surfaceTintedColor(white, std::nullopt, 12), white);
    EXPECT_EQ(surfaceTintedColor(white, tint, 0), white);
    const Color tinted = surfaceTintedColor(white, tint, 12);
    EXPECT_NE(tinted, white);
    EXPECT_TRUE(tinted.isOpaque());
    // The tint's green is 0x50, or 80, against 255 in white, so any blend towards the tint must
    // lower the green channel.
    EXPECT_LT(tinted.green(), 255);
}

TEST(Material, PaintsShadowsColourAndShape)
{
    ViewTester t;
    t.pumpView(topLeft(make<Material>(
        {.type = MaterialType::card, .elevation = 3, .color = white, .child = box(100, 50)})));
    const QString dump = t.dumpDisplayList();
    // Two blurred shadows and the fill, all along the card's rounded outline.
    EXPECT_EQ(count(dump, u"maskBlur"_qs), 2) << dump.toStdString();
    // Colours appear in the dump as lower-case hex with the alpha first, so opaque white reads
    // #ffffffff.
    EXPECT_TRUE(dump.contains(u"#ffffffff"_qs)) << dump.toStdString();

    // Transparency paints nothing of its own; NaN elevation counts as 0.
    t.pumpView(topLeft(make<Material>({.type = MaterialType::transparency,
                                       .elevation = std::nan(""),
                                       .color = white,
                                       .child = box(100, 50)})));
    // This pump updates the tree already in the tester, whose elevation was 3. Settling lets any
    // elevation animation end first, so leftover shadows cannot reach the dump.
    t.pumpAndSettle();
    const QString clear = t.dumpDisplayList();
    EXPECT_FALSE(clear.contains(u"#ffffffff"_qs)) << clear.toStdString();
    EXPECT_FALSE(clear.contains(u"maskBlur"_qs)) << clear.toStdString();
}

TEST(Material, ElevationChangeAnimatesOver200Milliseconds)
{
    ViewTester t;
    // Both pumps use the same tree and differ only in elevation. The second therefore updates the
    // existing Material, and it is that change which starts the animation.
    const auto page = [&](double elevation) {
        return topLeft(make<Material>({.elevation = elevation,
                                       .color = white,
                                       .surfaceTintColor = tint,
                                       .child = box(100, 50)}));
    };
    t.pumpView(page(0));
    const QString flat = t.dumpDisplayList();
    EXPECT_FALSE(flat.contains(u"maskBlur"_qs));
    t.pumpView(page(12));
    t.pump(Duration::fromMilliseconds(16)); // the animation's first tick
    // 100 ms after the first tick is half of the 200 ms run, so shadows are present but not yet at
    // full strength.
    t.pump(Duration::fromMilliseconds(100));
    const QString midway = t.dumpDisplayList();
    EXPECT_TRUE(midway.contains(u"maskBlur"_qs));
    // Brings the time since the first tick to 220 ms, just past the end of the animation.
    t.pump(Duration::fromMilliseconds(120));
    const QString settled = t.dumpDisplayList();
    EXPECT_NE(settled, midway);
    t.pumpAndSettle();
    // If the animation ran longer than 200 ms, settling would change the picture again and this
    // comparison would fail.
    EXPECT_EQ(t.dumpDisplayList(), settled); // it had arrived
    // At the end the fill is the tinted colour of elevation 12.
    const QString expected = colorText(surfaceTintedColor(white, tint, 12));
    EXPECT_TRUE(settled.contains(expected)) << settled.toStdString();
}

TEST(Card, TakesTheCardDefaults)
{
    ViewTester t;
    t.pumpView(topLeft(make<Card>({.child = box(100, 50)})));
    // A margin of 4 all round.
    EXPECT_EQ(t.renderBox(Finder::byType<Card>())->size(), (Size{108, 58}));
    // The Material lies inside the margin, so it starts at (4, 4) and keeps the child's size.
    EXPECT_EQ(t.globalRect(Finder::byType<Material>()), Rect::fromLTWH(4, 4, 100, 50));
}

TEST(Banner, RibbonCrossesTheChosenCorner)
{
    // The flags name the physical corner expected once start and end have been resolved by the
    // text direction.
    struct Case {
        BannerLocation location;
        TextDirection direction;
        bool right, bottom;
    };
    // The last row repeats topEnd with right-to-left text, which moves the ribbon from the right
    // corner to the left one.
    const Case cases[] = {
        {BannerLocation::topEnd, TextDirection::ltr, true, false},
        {BannerLocation::topStart, TextDirection::ltr, false, false},
        {BannerLocation::bottomStart, TextDirection::ltr, false, true},
        {BannerLocation::bottomEnd, TextDirection::ltr, true, true},
        {BannerLocation::topEnd, TextDirection::rtl, false, false},
    };
    for (const Case& c : cases) {
        ViewTester t;
        t.pumpView(topLeft(make<Banner>({.message = u"BETA"_qs,
                                         .location = c.location,
                                         .textDirection = c.direction,
                                         .child = box(200, 100)})));
        const QString dump = t.dumpDisplayList();
        // The ribbon is drawn about its centre after a translation to it.
        const double x = c.right ? 200 - m3::kBannerOffset / 2 : m3::kBannerOffset / 2;
        // The centre lies half the banner offset in from each edge of the 200 x 100 child,
        // measured from the far edge for right and bottom.
        const double y = c.bottom ? 100 - m3::kBannerOffset / 2 : m3::kBannerOffset / 2;
        // Two fixed decimals match how the dump writes coordinates; another number format would
        // never be found in it.
        const QString translate =
            u"translate "_qs + QString::number(x, 'f', 2) + u' ' + QString::number(y, 'f', 2);
        EXPECT_TRUE(dump.contains(translate)) << dump.toStdString();
        EXPECT_TRUE(dump.contains(colorText(m3::kBannerColor))) << dump.toStdString();
    }
}

// An InkWell on a Material, a 100 x 40 box at the top left.
ViewPtr inkPage(std::function<void()> onTap, Color splash = Color(0x80FF0000))
{
    // The highlight is transparent so that the splash is the only visible ink. An empty onTap
    // makes the ink well disabled, which the disabled test uses.
    return topLeft(make<Material>({.color = white,
                                   .child = make<InkWell>({.child = box(100, 40),
                                                           .onTap = std::move(onTap),
                                                           .highlightColor = Color::transparent(),
                                                           .splashColor = splash})}));
}

TEST(InkWell, SplashGrowsWhileHeldAndFadesAfterRelease)
{
    ViewTester t;
    int taps = 0;
    t.pumpView(inkPage([&] { ++taps; }));
    PointerEvent down{.kind = PointerEventKind::down,
                      .pointer = 7,
                      .position = {20, 20},
                      .buttons = kPrimaryButton};
    t.sendPointer(down);
    t.pump(Duration::fromMilliseconds(150)); // past the tap-down delay
    // The splash has begun by now; this gives it 100 ms of growth to compare with a later frame.
    t.pump(Duration::fromMilliseconds(100));
    const QString early = t.dumpDisplayList();
    // Either drawing command counts as a splash, so the test does not depend on which one the
    // painter picks.
    ASSERT_TRUE(early.contains(u"drawCircle"_qs) || early.contains(u"drawOval"_qs))
        << early.toStdString();
    t.pump(Duration::fromMilliseconds(300));
    EXPECT_NE(t.dumpDisplayList(), early); // still growing while held

    // Copying the down event keeps the pointer number and position, so the release belongs to the
    // same press and lands inside the ink well.
    PointerEvent up = down;
    up.kind = PointerEventKind::up;
    up.buttons = 0;
    t.sendPointer(up);
    // The tap is reported while the up event is handled, before any further frame is pumped.
    EXPECT_EQ(taps, 1);
    // Finishes growing within the confirmed time and fades out within the fade time.
    t.pump(Duration::fromMilliseconds(16));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"#"_qs));
    t.pump(m3::kSplashFadeDuration);
    t.pump(Duration::fromMilliseconds(16));
    const QString after = t.dumpDisplayList();
    EXPECT_FALSE(after.contains(u"drawCircle"_qs) || after.contains(u"drawOval"_qs))
        << after.toStdString();
    // Once the splash has gone, pump must return false: nothing is left that asks for another
    // frame.
    EXPECT_FALSE(t.pump(Duration::fromMilliseconds(16)));
}

TEST(InkWell, SplashFrameRepaintsOnlyItsMaterial)
{
    ViewTester t;
    std::vector<ViewPtr> items;
    // Twenty separate Materials, each with its own ink well, give a splash plenty of neighbours
    // that it could wrongly repaint.
    for (int i = 0; i < 20; ++i)
        items.push_back(inkPage([] {}));
    t.pumpView(topLeft(make<Wrap>({.children = items})));
    // The middle of the first 100 x 40 box, so only that Material gets a splash.
    t.tapAt({50, 20});
    t.pump(Duration::fromMilliseconds(16));
    // Reset after the frame that starts the splash, so the counters hold only the work of one
    // ordinary animation frame.
    workCounters().reset();
    t.pump(Duration::fromMilliseconds(16));
    // One picture is the touched Material's own. A higher count would mean neighbours were
    // recorded again, and any layout would mean the splash changed more than paint.
    EXPECT_EQ(workCounters().picturesRecorded, 1);
    EXPECT_EQ(workCounters().nodesLaidOut, 0);
    t.pumpAndSettle();
}

TEST(InkWell, DisabledShowsNoInkAndCallsNothing)
{
    ViewTester t;
    // An empty callback disables the ink well, so the tap must schedule no frame and leave the
    // dump identical.
    t.pumpView(inkPage({}));
    const QString before = t.dumpDisplayList();
    t.tapAt({50, 20});
    EXPECT_FALSE(t.pump(Duration::fromMilliseconds(50)));
    EXPECT_EQ(t.dumpDisplayList(), before);
}

TEST(Ink, PaintsItsDecorationOnTheMaterial)
{
    ViewTester t;
    t.pumpView(topLeft(make<Material>(
        {.color = white,
         .child = make<Padding>(
             {.padding = EdgeInsets::all(10),
              .child = make<Ink>({.color = Color(0xFF00FF00), .width = 30, .height = 20})})})));
    t.pump();
    const QString dump = t.dumpDisplayList();
    // The decoration may be drawn at (10, 10) in the Material's coordinates or at the origin after
    // a translation, so both forms are accepted.
    EXPECT_TRUE(dump.contains(u"drawRect 10.00,10.00,30.00,20.00"_qs) ||
                dump.contains(u"drawRect 0.00,0.00,30.00,20.00"_qs))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(u"#ff00ff00"_qs)) << dump.toStdString();
}

// A control in a scroll view draws its focus highlight on the Material under the scroll view,
// where the scrolled control is: the chain to the Material passes through the scroll view's
// slivers.
TEST(InkWell, FocusHighlightShowsThroughAScrollViewWhereTheControlIs)
{
    ViewTester t;
    ScrollController controller;
    const Color focus(0xFFFF0000);
    t.pumpView(topLeft(make<Material>(
        {.color = white,
         .child = box(250, 40,
                      make<SingleChildScrollView>(
                          {.options = {.scrollDirection = Axis::horizontal,
                                       .controller = &controller},
                           .child = make<Row>({.children = {box(200, 40),
                                                            make<InkWell>({.child = box(100, 40),
                                                                           .onTap = [] {},
                                                                           .focusColor = focus})}})}))})));
    // The row is 200 + 100 = 300 wide in a 250 wide view, so 50 is the end of the scroll range.
    // The control then spans 150 to 250 and is fully visible before Tab focuses it.
    controller.jumpTo(50);
    t.sendKey(LogicalKeyboardKey::tab);
    t.pumpAndSettle();
    const QString dump = t.dumpDisplayList();
    // The control starts at 200 - 50 = 150. Matching across the line break ties the red path to
    // that translation, so a highlight drawn at the unscrolled 200 would fail.
    EXPECT_TRUE(dump.contains(u"translate 150.00 0.00\n  drawPath bounds=0.00,0.00,100.00,40.00 fill #ffff0000"_qs))
        << dump.toStdString();
}

} // namespace material_test
} // namespace tk

