// Decorations, Container, transforms and paint effects as views: what they record, where
// pointers hit them, what they report, and what repaints.

#include "toolkit/foundation/counters.h"
#include "toolkit/painting/outlined_borders.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/rendering/transform_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/decoration_views.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/paint_effect_views.h"
#include "toolkit/widgets/transitions.h"

#include <gtest/gtest.h>

#include <numbers>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace paint_effects_test {

using quorl::Value;

// Mounts small view trees in a ViewTester of fixed size and judges them by what comes out: the
// recorded display list, the hit-test path, rendered pixels, reported issues and the count of
// pictures recorded. Pointer checks go through hits(), which queries the render tree directly
// instead of sending events, and box() supplies a keyed, coloured target for it. Several tests
// pump a second view into the same tester, so that the second pump updates a live tree. The checks
// on repeated reports and on repainting depend on that order: pump, clear or keep the records,
// pump again, then compare.
const Color red(0xFFFF0000);
const Color blue(0xFF0000FF);

// Whether a pointer at `position` reaches the box of the view `finder` names.
bool hits(ViewTester& t, const Finder& finder, Offset position, Offset* local = nullptr)
{
    // The test runs from the root, so the path holds the boxes the position reached and the target
    // has to be searched for among them. Boxes are compared by address, so a second box of the
    // same type cannot pass for the one the finder names.
    BoxHitTestResult result;
    t.binding().renderView().hitTest(result, position);
    const RenderBox* target = t.renderBox(finder);
    for (const HitTestEntry& entry : result.path()) {
        if (entry.target == target) {
            // Each entry's transform takes a root position into that box's own coordinates.
            // `local` is written only on a hit, so callers check the result before they read it.
            if (local)
                *local = entry.transform.transformPoint(position);
            return true;
        }
    }
    return false;
}

// A box pointers hit anywhere.
ViewPtr box(double w, double h, const char* key = "box")
{
    // The key sits on the SizedBox, so a finder by key yields a box of exactly w by h when the
    // parent leaves it free. The coloured child makes that area answer pointers and adds one
    // drawRect in #ff888888 to the display list. Trees with several boxes pass different keys to
    // tell them apart.
    return make<SizedBox>({.key = valueKey(Value(QString::fromLatin1(key))),
                           .width = w,
                           .height = h,
                           .child = make<ColoredBox>({.color = Color(0xFF888888)})});
}

// Checks both the geometry and the paint order of a Container that uses nearly all of its options
// at once, so a part nested in the wrong order shows up as a shifted rectangle or a swapped line.
TEST(ContainerView, BuildsItsPartsInOrder)
{
    ViewTester t({.size = {200, 100}});
    t.pumpView(
        make<Align>({.alignment = Alignment::topLeft(),
                     .child = make<Container>(
                         {.alignment = Alignment::bottomRight(),
                          .padding = EdgeInsets::all(4),
                          .decoration = BoxDecoration::make(
                              {.color = blue, .border = Border::all({.color = red, .width = 2})}),
                          .width = 60,
                          .height = 40,
                          .margin = EdgeInsets::all(10),
                          .child = box(10, 10)})}));
    // Margin 10, then the 60 x 40 box; the child sits bottom-right inside padding 4 and the
    // border's 2.
    EXPECT_EQ(t.globalRect(Finder::byType<DecoratedBox>()), Rect::fromLTWH(10, 10, 60, 40));
    // The decorated box ends at 70, 50. Taking off the border's 2 and the padding's 4 leaves a
    // corner at 64, 44, and a 10 x 10 child aligned there starts at 54, 34.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(u"box"_qs))), Rect::fromLTWH(54, 34, 10, 10));
    // The dump gives rectangles as left, top, right, bottom, so the 60 x 40 box reads 10,10,70,50.
    // The order of the lines is the paint order: fill, then the border as the ring between two
    // rectangles 2 px apart, then the child.
    EXPECT_EQ(t.dumpDisplayList(),
              QStringLiteral("drawRect 10.00,10.00,70.00,50.00 fill #ff0000ff\n"
                             "drawDRRect 10.00,10.00,70.00,50.00 r=0.00 inner "
                             "12.00,12.00,68.00,48.00 r=0.00 fill #ffff0000\n"
                             "drawRect 54.00,34.00,64.00,44.00 fill #ff888888"));
}

TEST(ContainerView, ADecorationWinsOverAColour)
{
    ViewTester t({.size = {100, 100}});
    // The blue rectangle must be the sole drawing. Red painted underneath would look the same on
    // screen but would add a line here.
    t.pumpView(make<Container>({.color = red, .decoration = BoxDecoration::make({.color = blue})}));
    EXPECT_EQ(t.dumpDisplayList(), u"drawRect 0.00,0.00,100.00,100.00 fill #ff0000ff");
    EXPECT_TRUE(t.findAll(Finder::byType<ColoredBox>()).empty());
}

TEST(ContainerView, WithoutAChildFillsBoundedRoomOnly)
{
    ViewTester t({.size = {200, 100}});
    // Center passes its child loose but bounded constraints, so a childless Container grows to the
    // full 200 x 100. UnconstrainedBox lifts the bounds, and growing to fill would then mean an
    // infinite size, so the Container falls back to zero.
    t.pumpView(make<Center>({.child = make<Container>({.color = red})}));
    EXPECT_EQ(t.renderBox(Finder::byType<Container>())->size(), (Size{200, 100}));
    t.pumpView(make<UnconstrainedBox>({.child = make<Container>({.color = red})}));
    EXPECT_EQ(t.renderBox(Finder::byType<Container>())->size(), (Size{0, 0}))
        << "unbounded room: none taken";
}

TEST(ContainerView, ClipsToItsDecorationsOutline)
{
    ViewTester t({.size = {100, 100}});
    // The child covers the whole 100 x 100 surface, so nothing but the clip can keep a position
    // from reaching it. The circle has radius 50 about 50, 50, and 3, 3 lies about 66 px from that
    // centre.
    t.pumpView(make<Container>(
        {.decoration = BoxDecoration::make({.color = blue, .shape = BoxShape::circle}),
         .clipBehavior = Clip::antiAlias,
         .child = box(100, 100)}));
    EXPECT_TRUE(hits(t, Finder::byKey(Value(u"box"_qs)), {50, 50}));
    EXPECT_FALSE(hits(t, Finder::byKey(Value(u"box"_qs)), {3, 3})) << "outside the circle";
}

TEST(DecoratedBoxView, ForegroundPaintsOverTheChildAndShapesHitTests)
{
    ViewTester t({.size = {100, 100}});
    t.pumpView(make<DecoratedBox>(
        {.decoration = BoxDecoration::make({.color = red, .shape = BoxShape::circle}),
         .position = DecorationPosition::foreground,
         .child = make<ColoredBox>({.color = blue})}));
    // The child's rectangle comes first and the oval second, which is what the foreground position
    // means. A background decoration would reverse the two lines.
    EXPECT_EQ(t.dumpDisplayList(),
              QStringLiteral("drawRect 0.00,0.00,100.00,100.00 fill #ff0000ff\n"
                             "drawOval 0.00,0.00,100.00,100.00 fill #ffff0000"));
    // The point 2, 2 is outside the circle but still reaches the child: a decoration's shape
    // decides hits on the DecoratedBox itself and does not clip what is inside it.
    EXPECT_TRUE(hits(t, Finder::byType<ColoredBox>(), {2, 2}));
    // Without a child only the decoration's shape is hit.
    t.pumpView(make<DecoratedBox>(
        {.decoration = BoxDecoration::make({.color = red, .shape = BoxShape::circle})}));
    EXPECT_TRUE(hits(t, Finder::byType<DecoratedBox>(), {50, 50}));
    EXPECT_FALSE(hits(t, Finder::byType<DecoratedBox>(), {2, 2})) << "outside the circle";
}

TEST(DecoratedBoxView, RepairedLengthsAreReportedOncePerDecoration)
{
    ViewTester t({.size = {100, 100}});
    // A function rather than one shared view, so the second pump brings a separately built
    // decoration. NaN differs from itself, so a plain comparison of the two radii would see a
    // change and could report again.
    const auto bad = [] {
        return BoxDecoration::make(
            {.color = red, .borderRadius = BorderRadius::circular(std::nan(""))});
    };
    t.pumpView(make<DecoratedBox>({.decoration = bad()}));
    t.pumpView(make<DecoratedBox>({.decoration = bad()}));
    const std::vector<Issue> issues = t.takeIssues();
    // Stops the test here if the list is empty, because front() on an empty vector is undefined.
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_TRUE(issues.front().message.contains(u"corner radii"))
        << qPrintable(issues.front().message);
    // The radius that could not be used counts as zero: the box is still painted, as a plain
    // rectangle and not as a rounded one.
    EXPECT_EQ(t.dumpDisplayList(), u"drawRect 0.00,0.00,100.00,100.00 fill #ffff0000")
        << "square corners";
}

TEST(TransformView, HitTestsThroughARotation)
{
    ViewTester t({.size = {200, 200}});
    // A 100 x 20 bar turned a quarter turn about its centre: it stands upright.
    t.pumpView(make<Center>(
        {.child = make<Transform>({.transform = Matrix4::rotationZ(std::numbers::pi / 2),
                                   .alignment = Alignment::center(),
                                   .child = box(100, 20)})}));
    Offset local;
    // Laid out, the bar covers x 50 to 150 and y 90 to 110; turned, it covers x 90 to 110 and y 50
    // to 150. The point 100, 60 is 40 px above the centre, which the inverse turn brings to 40 px
    // left of it: 50 - 40 = 10 along the bar and 10 across it. The point is outside the laid-out
    // slot, so a test against the slot alone would miss it.
    EXPECT_TRUE(hits(t, Finder::byKey(Value(u"box"_qs)), {100, 60}, &local));
    // The tolerance is needed because the cosine of a rounded pi / 2 is not exactly zero.
    EXPECT_NEAR(local.dx, 10, 1e-9) << "near the bar's left end";
    EXPECT_NEAR(local.dy, 10, 1e-9);
    EXPECT_FALSE(hits(t, Finder::byKey(Value(u"box"_qs)), {60, 100}))
        << "where the bar lay before it turned";
    EXPECT_TRUE(t.dumpDisplayList().contains(u"transform ")) << qPrintable(t.dumpDisplayList());
}

TEST(TransformView, AChildPaintedOutsideItsSlotIsHitWhereItIsPainted)
{
    // A row passes over the children whose slot a position misses, except those that paint
    // their child elsewhere: here moved below the row's first line.
    ViewTester t({.size = {300, 300}});
    t.pumpView(
        make<Row>({.crossAxisAlignment = CrossAxisAlignment::start,
                   .children = {box(50, 50, "still"),
                                make<Transform>({.transform = Matrix4::translation(0, 100),
                                                 .child = box(50, 50, "moved")}),
                                make<FractionalTranslation>(
                                    {.translation = {0, 3}, .child = box(50, 50, "shifted")})}}));
    struct Case {
        const char* key;
        Offset position;
        bool hit;
    };
    // The slots are 50 px wide, at x 0, 50 and 100. "moved" is painted 100 px down, at y 100 to
    // 150. A fractional shift of 3 counts in heights of the child, 3 x 50 = 150, so "shifted" is
    // painted at y 150 to 200. For both, the empty slot at y 25 must miss.
    const Case cases[] = {
        {"still", {25, 25}, true},     {"moved", {75, 125}, true},    {"moved", {75, 25}, false},
        {"shifted", {125, 175}, true}, {"shifted", {125, 25}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hits(t, Finder::byKey(Value(QString::fromLatin1(c.key))), c.position), c.hit)
            << c.key << " at " << c.position.dx << "," << c.position.dy;
}

TEST(TransformView, HitTestsThroughAPerspective)
{
    ViewTester t({.size = {200, 200}});
    Matrix4 perspective;
    // This entry makes the divisor w equal 1 - 0.004 z, so points at different depths are scaled
    // differently.
    perspective.setEntry(3, 2, -0.004);
    // The rotation has to act first. The child is flat, with z = 0, and the perspective reads
    // nothing but z, so applied before the turn it would change nothing. After it, a point 40 px
    // from the axis has a depth of about 25.8 and its w differs from 1 by about 0.10.
    const Matrix4 m = perspective * Matrix4::rotationX(0.7);
    t.pumpView(make<Align>(
        {.alignment = Alignment::topLeft(),
         .child = make<Transform>(
             {.transform = m, .alignment = Alignment::center(), .child = box(100, 100)})}));
    // Forward: where points of the card show; hit testing must bring them back.
    const RenderTransform& transform =
        static_cast<const RenderTransform&>(*t.renderBox(Finder::byType<Transform>()));
    // The box lies at the surface's top-left corner, so its own coordinates are also screen
    // coordinates and this matrix can be used to predict positions on the screen.
    const Matrix4 shown = transform.effectiveTransform();
    // Two points lie above the horizontal axis and one below it, so both the part that tilts
    // towards the viewer and the part that tilts away are covered.
    for (const Offset p : {Offset{10, 10}, Offset{90, 15}, Offset{50, 90}}) {
        const Offset screen = shown.transformPoint(p);
        Offset local;
        // Ends the test on a miss, since `local` would hold no converted position to compare.
        ASSERT_TRUE(hits(t, Finder::byKey(Value(u"box"_qs)), screen, &local))
            << p.dx << ',' << p.dy;
        EXPECT_NEAR(local.dx, p.dx, 1e-6);
        EXPECT_NEAR(local.dy, p.dy, 1e-6);
    }
    // The projected corner, moved 3 px outwards, must miss. This keeps the round trip above from
    // passing with a hit test that accepts everything.
    const Offset topLeft = shown.transformPoint({0, 0});
    EXPECT_FALSE(hits(t, Finder::byKey(Value(u"box"_qs)), topLeft - Offset{3, 3}));
}

TEST(TransformView, BackfaceCullingFollowsTheAccumulatedTransform)
{
    ViewTester t({.size = {100, 100}});
    // The cull is placed inside the turn, so BackfaceCulled has no rotation of its own and must
    // judge by the transform it inherits.
    const auto card = [](double turn) {
        return make<Transform>(
            {.transform = Matrix4::rotationY(turn),
             .alignment = Alignment::center(),
             .child = make<BackfaceCulled>({.child = make<ColoredBox>({.color = red})})});
    };
    t.pumpView(card(0.2));
    EXPECT_TRUE(t.dumpDisplayList().contains(u"saveBackfaceCull"));
    // The centre pixel lies on the axis of rotation, so the card covers it at both angles. Its
    // alpha therefore depends on the culling and not on where the card has moved.
    EXPECT_EQ(qAlpha(t.captureImage().pixel(50, 50)), 255);
    t.pumpView(card(std::numbers::pi));
    EXPECT_EQ(qAlpha(t.captureImage().pixel(50, 50)), 0) << "turned away: culled";
    // Without BackfaceCulled the mirrored back shows.
    t.pumpView(make<Transform>({.transform = Matrix4::rotationY(std::numbers::pi),
                                .alignment = Alignment::center(),
                                .child = make<ColoredBox>({.color = red})}));
    EXPECT_EQ(qAlpha(t.captureImage().pixel(50, 50)), 255);
}

TEST(TransformView, AFilterQualitySamplesTheDrawnChildThroughTheTransform)
{
    ViewTester t({.size = {100, 100}});
    struct Shown {
        int covered = 0; // pixels at least half covered
        int partial = 0; // pixels neither empty nor full
        QRgb centre = 0;
        QRgb corner = 0; // where the unturned square's corner would be
    };
    // Each call pumps into the same tester, so the display list left at the end is that of the
    // last quality asked for.
    const auto shown = [&](std::optional<FilterQuality> quality) {
        t.pumpView(make<Center>(
            {.child = make<Transform>({.transform = Matrix4::rotationZ(std::numbers::pi / 6),
                                       .alignment = Alignment::center(),
                                       .filterQuality = quality,
                                       .child = make<SizedBox>(
                                           {.width = 40,
                                            .height = 40,
                                            .child = make<ColoredBox>({.color = red})})})}));
        const QImage image = t.captureImage();
        Shown s;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(image.pixel(x, y));
                // The comparison adds 1 or 0. Counting from half coverage makes the total
                // approximate the area of the shape, whether its edges are blended or hard.
                s.covered += a >= 128;
                s.partial += a > 0 && a < 255;
            }
        }
        s.centre = image.pixel(50, 50);
        // An unturned 40 px square would span 30 to 70 and cover this pixel. Turned by 30 degrees
        // it does not: the pixel is 18.5 px from the centre on both axes, which becomes about 25
        // px along one of the square's own axes, past its half width of 20.
        s.corner = image.pixel(31, 31);
        return s;
    };
    const Shown drawn = shown(std::nullopt);
    const Shown nearest = shown(FilterQuality::none);
    const Shown smooth = shown(FilterQuality::low);
    // Reads the list of the FilterQuality::low call, so that call has to stay the last of the
    // three.
    EXPECT_TRUE(t.dumpDisplayList().contains(u"matrix")) << "a layer sampled through a matrix";
    for (const Shown& s : {drawn, nearest, smooth}) {
        EXPECT_EQ(QColor::fromRgba(s.centre), QColor(Qt::red));
        EXPECT_EQ(qAlpha(s.corner), 0) << "turned, not drawn square";
        // Turning keeps the area at 40 x 40 = 1600. The margin of 80 pixels, 5 percent, allows for
        // how the slanted edges fall on the pixel grid.
        EXPECT_NEAR(s.covered, 1600, 80);
    }
    EXPECT_EQ(nearest.partial, 0) << "nearest sampling blends nothing at the edges";
    EXPECT_GT(smooth.partial, 40) << "smooth sampling blends the edges";
    EXPECT_GT(drawn.partial, 40);
}

TEST(TransformView, UnusableMatricesHideTheChildAndAreReportedOnce)
{
    ViewTester t({.size = {100, 100}});
    // Zero flattens the child to a line and has no inverse to hit test through; NaN gives no
    // usable position at all. Both must end the same way.
    for (double k : {0.0, std::nan("")}) {
        const auto view = [k] {
            return make<Transform>(
                {.transform = Matrix4::diagonal3(k, 1), .child = make<ColoredBox>({.color = red})});
        };
        // Two pumps with separately built but equivalent views: the second must not report again,
        // even for NaN, which does not compare equal to itself.
        t.pumpView(view());
        t.pumpView(view());
        EXPECT_TRUE(t.dumpDisplayList().isEmpty()) << k;
        EXPECT_FALSE(hits(t, Finder::byType<ColoredBox>(), {50, 50})) << k;
        // Taking the issues also empties the list for the next round, which again expects exactly
        // one.
        EXPECT_EQ(t.takeIssues().size(), 1u) << k;
    }
}

TEST(PaintEffectViews, RecordTheirLayers)
{
    ViewTester t({.size = {100, 50}});
    // One child serves every case, so its drawRect line is the same throughout and the differences
    // come from the effect around it.
    const ViewPtr child = make<ColoredBox>({.color = red});
    struct Case {
        const char* name;
        ViewPtr view;
        const char16_t* expected;
    };
    // A filter or a mask needs the child collected in a layer, hence saveLayer, while a clip gets
    // by with a plain save and a disabled filter leaves no trace. The backdrop layer has no
    // bounds, unlike the others. The mask draws its gradient after the child and inside the layer,
    // with modulate, so the child fades from full at the left to clear at the right. A blur
    // without a tile mode prints as clamp.
    const Case cases[] = {
        {"colour filter",
         make<ColorFiltered>(
             {.colorFilter = ColorFilter::mode(blue, BlendMode::srcIn), .child = child}),
         u"saveLayer 0.00,0.00,100.00,50.00 fill #ff000000 colorFilter(mode #ff0000ff srcIn)\n"
         u"drawRect 0.00,0.00,100.00,50.00 fill #ffff0000\nrestore"},
        {"image filter",
         make<ImageFiltered>(
             {.imageFilter = ImageFilter::blur(2, 3, TileMode::decal), .child = child}),
         u"saveLayer 0.00,0.00,100.00,50.00 fill #ff000000 imageFilter(blur 2.00 3.00 decal)\n"
         u"drawRect 0.00,0.00,100.00,50.00 fill #ffff0000\nrestore"},
        {"disabled image filter",
         make<ImageFiltered>(
             {.imageFilter = ImageFilter::blur(2, 3), .enabled = false, .child = child}),
         u"drawRect 0.00,0.00,100.00,50.00 fill #ffff0000"},
        {"backdrop", make<BackdropFilter>({.filter = ImageFilter::blur(4, 4), .child = child}),
         u"saveLayer unbounded fill #ff000000 backdrop(blur 4.00 4.00 clamp)\n"
         u"drawRect 0.00,0.00,100.00,50.00 fill #ffff0000\nrestore"},
        {"shader mask",
         make<ShaderMask>(
             {.gradient = LinearGradient{.colors = {Color(0xFFFFFFFF), Color(0)}}, .child = child}),
         u"saveLayer 0.00,0.00,100.00,50.00 fill #ff000000\n"
         u"drawRect 0.00,0.00,100.00,50.00 fill #ffff0000\n"
         u"drawRect 0.00,0.00,100.00,50.00 fill #ff000000 modulate shader(linear 0.00,25.00 -> "
         u"100.00,25.00 [#ffffffff 0.00, #00000000 1.00] clamp)\nrestore"},
        {"oval clip", make<ClipOval>({.child = child}),
         u"save\nclipPath bounds=0.00,0.00,100.00,50.00 aa\n"
         u"drawRect 0.00,0.00,100.00,50.00 fill #ffff0000\nrestore"},
    };
    for (const Case& c : cases) {
        t.pumpView(c.view);
        EXPECT_EQ(t.dumpDisplayList(), QString::fromUtf16(c.expected)) << c.name;
    }
}

TEST(PaintEffectViews, PathClipsHitOnlyInsideTheirShape)
{
    ViewTester t({.size = {100, 100}});
    // The box fills the surface, so a miss at 5, 5 can come only from the star's outline. The hit
    // 3 px below the top edge shows that the star is fitted to the full height of the box.
    t.pumpView(make<ClipPath>({.shape = std::make_shared<StarBorder>(), .child = box(100, 100)}));
    EXPECT_TRUE(hits(t, Finder::byKey(Value(u"box"_qs)), {50, 50}));
    EXPECT_TRUE(hits(t, Finder::byKey(Value(u"box"_qs)), {50, 3})) << "the top point";
    EXPECT_FALSE(hits(t, Finder::byKey(Value(u"box"_qs)), {5, 5}));
}

TEST(PaintEffectViews, ChangingAnEffectReusesTheChildsPicture)
{
    ViewTester t({.size = {100, 100}});
    // The same view object is passed to each pump, and the boundary gives its content a picture of
    // its own. A change outside it can then be shown by recording the root again and replaying
    // that picture.
    const ViewPtr child = make<RepaintBoundary>({.child = make<ColoredBox>({.color = red})});
    t.pumpView(make<Opacity>({.opacity = 0.5, .child = child}));
    // Reset after the first pump, because mounting records the boundary's picture too and would be
    // counted.
    workCounters().reset();
    t.pumpView(make<Opacity>({.opacity = 0.25, .child = child}));
    EXPECT_EQ(workCounters().picturesRecorded, 1) << "the root only, not the boundary inside";
    // Going from Opacity to Transform changes the tree's structure, so this pump is left out of
    // the count and the next one, which changes just the angle, is measured.
    t.pumpView(make<Transform>({.transform = Matrix4::rotationZ(0.1), .child = child}));
    workCounters().reset();
    t.pumpView(make<Transform>({.transform = Matrix4::rotationZ(0.2), .child = child}));
    EXPECT_EQ(workCounters().picturesRecorded, 1);
}

} // namespace paint_effects_test
} // namespace tk
