// Implicitly animated views: mid-way values on the fake clock, retargeting mid-way, the end
// handler, zero durations, and a start delay folded into the curve.

#include "toolkit/animation/curves.h"
#include "toolkit/animation/interval.h"
#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/stack_views.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace implicit_animations_test {

using quorl::Value;

const Duration ms100 = Duration::fromMilliseconds(100);

// A box with a fixed key and size. The tests find it by the key, and its 10 x 10 size enters the
// positions they expect.
ViewPtr probe()
{
    return make<SizedBox>(
        {.key = valueKey(Value(QStringLiteral("probe"))), .width = 10, .height = 10});
}

// Reads the opacity from the render box, that is, the value in effect on this frame and not the
// target given to the view. A box of another type gives -1, which no expected opacity equals, so
// the comparison fails without a null pointer being read.
double opacityShown(ViewTester& t)
{
    auto* box = dynamic_cast<RenderOpacity*>(t.renderBox(Finder::byType<Opacity>()));
    return box ? box->opacity() : -1;
}

// The default of 200 ms with no curve given runs linearly, so 50 ms is a quarter of the way.
// Pumping it twice with different opacities is what starts an animation.
ViewPtr fading(double opacity,
               ImplicitAnimation animation = {.duration = Duration::fromMilliseconds(200)})
{
    return make<AnimatedOpacity>({.opacity = opacity, .child = probe(), .animation = animation});
}

TEST(ImplicitAnimations, OpacityPassesThroughTheMiddle)
{
    ViewTester t;
    t.pumpView(fading(1.0));
    EXPECT_DOUBLE_EQ(opacityShown(t), 1.0); // nothing animates on the first build
    t.pumpView(fading(0.0));
    // A frame without any time passing, in which the animation starts. The times pumped after it
    // count from here.
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    EXPECT_DOUBLE_EQ(opacityShown(t), 0.75);
    // 150 of 200 ms have now passed: 1 - 0.75 = 0.25.
    t.pump(ms100);
    EXPECT_DOUBLE_EQ(opacityShown(t), 0.25);
    t.pumpAndSettle();
    EXPECT_DOUBLE_EQ(opacityShown(t), 0.0);
}

TEST(ImplicitAnimations, NewTargetMidwayStartsFromWhatIsShown)
{
    ViewTester t;
    t.pumpView(fading(0.0));
    t.pumpView(fading(1.0));
    t.pump();
    t.pump(ms100);
    EXPECT_DOUBLE_EQ(opacityShown(t), 0.5);
    t.pumpView(fading(0.0)); // back from 0.5 over a full duration
    t.pump();
    t.pump(ms100);
    // Half of the new run from 0.5 to 0 leaves 0.25. Starting again from the old target of 1.0
    // would give 0.5 here.
    EXPECT_DOUBLE_EQ(opacityShown(t), 0.25);
}

TEST(ImplicitAnimations, CurveAndEndHandler)
{
    ViewTester t;
    int ended = 0;
    // `onEnd` captures the counter by reference. The handler must stay silent for the first build
    // and at the midpoint, and run exactly once when the animation is over.
    const ImplicitAnimation animation{
        .duration = ms100, .curve = curveRef(Curves::easeIn), .onEnd = [&] { ++ended; }};
    t.pumpView(fading(0.0, animation));
    t.pumpView(fading(1.0, animation));
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    // Half of the time has passed and the range is 0 to 1, so the opacity equals the curve's own
    // value at 0.5.
    EXPECT_DOUBLE_EQ(opacityShown(t), Curves::easeIn.transform(0.5));
    EXPECT_EQ(ended, 0);
    t.pumpAndSettle();
    EXPECT_EQ(ended, 1);
}

TEST(ImplicitAnimations, ZeroDurationAppliesAtOnce)
{
    ViewTester t;
    const ImplicitAnimation instant{.duration = Duration{}};
    t.pumpView(fading(0.0, instant));
    t.pumpView(fading(1.0, instant));
    // There is no pump between the change and this check: with a zero duration the target must
    // already be in place in the frame that brought it.
    EXPECT_DOUBLE_EQ(opacityShown(t), 1.0);
}

TEST(ImplicitAnimations, DelayFoldedIntoTheCurveHoldsStill)
{
    // 400 ms of motion after 100 ms of delay: 500 ms in all, still for the first fifth.
    ViewTester t;
    // The interval maps the first 0.2 of the time to 0 and stretches the rest over 0 to 1. At 100
    // ms the time is 100 / 500 = 0.2, giving 0; at 300 ms it is 0.6, giving (0.6 - 0.2) / 0.8 =
    // 0.5.
    const ImplicitAnimation delayed{.duration = Duration::fromMilliseconds(500),
                                    .curve = std::make_shared<Interval>(0.2, 1.0)};
    t.pumpView(fading(0.0, delayed));
    t.pumpView(fading(1.0, delayed));
    t.pump();
    t.pump(Duration::fromMilliseconds(100));
    EXPECT_DOUBLE_EQ(opacityShown(t), 0.0);
    t.pump(Duration::fromMilliseconds(200));
    EXPECT_DOUBLE_EQ(opacityShown(t), 0.5);
}

TEST(ImplicitAnimations, ContainerSizeColourAndPaddingMidway)
{
    ViewTester t;
    // The Align lets the container have its own size. Directly under the tester it could be forced
    // to the size of the view, and `side` would not show.
    auto container = [](double side, Color color, double padding) {
        return make<Align>({.alignment = Alignment::topLeft(),
                            .child = make<AnimatedContainer>({.padding = EdgeInsets::all(padding),
                                                              .color = color,
                                                              .width = side,
                                                              .height = side,
                                                              .child = probe(),
                                                              .animation = {.duration = ms100}})});
    };
    t.pumpView(container(100, Color(0xFF000000), 0));
    t.pumpView(container(200, Color(0xFFFFFFFF), 20));
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    // Halfway between 100 and 200 is 150. The padding, halfway between 0 and 20, moves the probe
    // to (10, 10).
    EXPECT_EQ(t.renderBox(Finder::byType<AnimatedContainer>())->size(), (Size{150, 150}));
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(QStringLiteral("probe")))).topLeft(),
              (Offset{10, 10}));
    // Halfway between black and white is 127.5 per channel, which rounds to 0x80; alpha is ff at
    // both ends and stays so.
    EXPECT_TRUE(t.dumpDisplayList().contains(QStringLiteral("ff808080")))
        << t.dumpDisplayList().toStdString();
}

TEST(ImplicitAnimations, PositionedAndAlignMidway)
{
    ViewTester t({.size = {400, 400}});
    // Two animations run side by side in one stack: a box whose left edge moves, and a probe whose
    // alignment changes inside a fixed 200 x 200 area starting at y = 100.
    auto page = [](double left, Alignment alignment) {
        return make<Stack>(
            {.children = {make<AnimatedPositioned>({.left = left,
                                                    .top = 0.0,
                                                    .width = 50.0,
                                                    .height = 50.0,
                                                    .animation = {.duration = ms100}}),
                          make<Positioned>({.left = 0.0,
                                            .top = 100.0,
                                            .width = 200.0,
                                            .height = 200.0,
                                            .child = make<AnimatedAlign>(
                                                {.alignment = alignment,
                                                 .child = probe(),
                                                 .animation = {.duration = ms100}})})}});
    };
    t.pumpView(page(0, Alignment::topLeft()));
    t.pumpView(page(100, Alignment::bottomRight()));
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    const Rect positioned = t.globalRect(Finder::byType<AnimatedPositioned>());
    // The left edge is halfway from 0 to 100, and the width of 50 puts the right edge at 100.
    EXPECT_EQ(positioned, Rect::fromLTRB(50, 0, 100, 50));
    // Halfway between the top left and bottom right alignments is the centre. The area has 200 -
    // 10 = 190 units to spare, so the probe sits at 95 across and at 100 + 95 = 195 down.
    EXPECT_EQ(t.globalRect(Finder::byKey(Value(QStringLiteral("probe")))).topLeft(),
              (Offset{95, 195}));
}

TEST(ImplicitAnimations, DefaultTextStyleMidway)
{
    ViewTester t;
    // Written whenever the Builder runs, so it holds the size seen by the latest build. It stays
    // empty if the Builder never ran.
    std::optional<double> seen;
    auto page = [&](double size) {
        return make<AnimatedDefaultTextStyle>(
            {.style = TextStyle{.fontSize = size},
             .child = make<Builder>({.builder = [&](BuildContext& context) -> ViewPtr {
                 // The lookup goes through the context, so the Builder reads the style in effect
                 // below the animated view; at the midpoint that is (10 + 20) / 2 = 15.
                 seen = DefaultTextStyle::of(context).style.fontSize;
                 return make<SizedBox>({});
             }}),
             .animation = {.duration = ms100}});
    };
    t.pumpView(page(10));
    t.pumpView(page(20));
    t.pump();
    t.pump(Duration::fromMilliseconds(50));
    EXPECT_EQ(seen, 15.0);
}

} // namespace implicit_animations_test
} // namespace tk
