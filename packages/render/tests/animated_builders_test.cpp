// The implicitly animated elements, the fixed transitions and the progress indicators through
// the page pipeline, on the tester's fake clock: the start delay folded into the curve, reduced
// motion, the cross-fade's state word, the transitions' fixed values and the indicators' values.

#include "text_input_fixture.h"

#include "render/builders/interaction/animated_builders.h"

#include "toolkit/animation/curves.h"
#include "toolkit/cupertino/cupertino_activity_indicator.h"
#include "toolkit/material/progress_indicator.h"
#include "toolkit/rendering/effect_boxes.h"
#include "toolkit/services/platform_settings.h"
#include "toolkit/widgets/animated_switcher.h"
#include "toolkit/widgets/binding.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/implicit_animations.h"
#include "toolkit/widgets/transitions.h"

namespace quorl::testing {
namespace {

// Each test mounts a small markup page with show(), changes a page variable or the platform
// settings, and steps the clock in short frames. It then checks either the settings a builder
// passed to its view or the geometry that came out of layout and painting. The expected values
// depend on how much time has run since the last change, so the calls to run() within one test add
// up and can't be reordered. Where a page leaves a parameter out, the expectation pins the
// builder's default.
class AnimatedBuildersTest : public TextInputTest {
protected:
    double shownOpacity() const
    {
        // Reads the Opacity that AnimatedOpacity builds beneath itself, since that one carries the
        // value of the current frame and not the target. A failed lookup or cast gives -1, which
        // no real opacity equals, so the expectation fails instead of the test crashing.
        const auto* box =
            dynamic_cast<const tk::RenderOpacity*>(tester.renderBox(tk::Finder::descendant(
                tk::Finder::byType<tk::AnimatedOpacity>(), tk::Finder::byType<tk::Opacity>())));
        return box ? box->opacity() : -1;
    }
    double widthOf(const QString& key) const { return rectOf(key).width(); }
    // Runs the clock on in frames of 10 ms.
    void run(int milliseconds)
    {
        // The frame count rounds up: run(95) would pump ten frames and move the clock 100 ms.
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
            tester.pump(Duration::fromMilliseconds(10));
    }
    void setReducedMotion(bool on)
    {
        // The settings are copied, changed in one field and written back, so the other platform
        // settings keep their values. The pump lets the mounted page see the change before the
        // test goes on.
        tk::PlatformSettings settings = tester.binding().platformSettings();
        settings.reducedMotion = on;
        tester.binding().setPlatformSettings(settings);
        tester.pump();
    }
};

TEST_F(AnimatedBuildersTest, TheDelayIsFoldedIntoTheCurve)
{
    // Without a delay the duration passes through and a null curve stays null; no linear curve is
    // put in its place.
    const QuorlTimedCurve plain = quorlWithDelay(Duration::fromMilliseconds(400), nullptr, {});
    EXPECT_EQ(plain.duration, Duration::fromMilliseconds(400));
    EXPECT_FALSE(plain.curve);
    // Below a millisecond counts as none.
    EXPECT_EQ(quorlWithDelay(Duration::fromMilliseconds(400), nullptr, Duration{900}).duration,
              Duration::fromMilliseconds(400));
    const QuorlTimedCurve delayed =
        quorlWithDelay(Duration::fromMilliseconds(400), nullptr, Duration::fromMilliseconds(100));
    // The delay lengthens the run: 400 + 100 = 500 ms, of which the first 100 / 500 = 0.2 is the
    // hold.
    EXPECT_EQ(delayed.duration, Duration::fromMilliseconds(500));
    ASSERT_TRUE(delayed.curve);
    // At 0.2 the hold has just ended, so the curve still gives 0. At 0.6 it gives (0.6 - 0.2) / (1
    // - 0.2) = 0.5, so a null curve counts as linear once there is a delay.
    EXPECT_DOUBLE_EQ(delayed.curve->transform(0.2), 0.0);
    EXPECT_DOUBLE_EQ(delayed.curve->transform(0.6), 0.5);
}

TEST_F(AnimatedBuildersTest, ADelayedOpacityHoldsStillForTheFirstFifth)
{
    show(u"@o:1\nAnimatedOpacity opacity:$o duration:400 delay:100\n  Text 'x'"_qs);
    EXPECT_DOUBLE_EQ(shownOpacity(), 1.0);
    set(u"o"_qs, Value(0));
    // 90 ms lies just inside the 100 ms hold.
    run(90);
    EXPECT_DOUBLE_EQ(shownOpacity(), 1.0) << "still during the delay";
    // 300 ms have now run: (300 - 100) / 400 = 0.5. The tolerance of 0.03 allows for 12 ms, about
    // one frame.
    run(210);
    EXPECT_NEAR(shownOpacity(), 0.5, 0.03) << "half way through the run after the delay";
    // The total is now 510 ms, one frame past the end, so the value can be compared exactly.
    run(210);
    EXPECT_DOUBLE_EQ(shownOpacity(), 0.0) << "done after 500 ms";
}

TEST_F(AnimatedBuildersTest, ReducedMotionJumpsAtOnceOrAfterTheDelay)
{
    setReducedMotion(true);
    show(u"@w:100\nAlign alignment:topLeft\n  Column\n"
         "    AnimatedContainer width:$w height:10 key:'now'\n"
         "    AnimatedContainer width:$w height:10 delay:200 key:'later'"_qs);
    set(u"w"_qs, Value(200));
    // One frame is enough for the container without a delay to reach 200, while the delayed one
    // must not have moved.
    tester.pump(Duration::fromMilliseconds(10));
    EXPECT_DOUBLE_EQ(widthOf(u"now"_qs), 200);
    EXPECT_DOUBLE_EQ(widthOf(u"later"_qs), 100);
    // 190 ms in total, still short of the delay of 200 ms.
    run(180);
    EXPECT_DOUBLE_EQ(widthOf(u"later"_qs), 100) << "the delay is kept";
    // At 220 ms the delay is over and the full width is there at once. An animated run would be
    // only about 20 ms into its way from 100 to 200.
    run(30);
    EXPECT_DOUBLE_EQ(widthOf(u"later"_qs), 200);

    setReducedMotion(false);
    set(u"w"_qs, Value(100));
    // The page names no duration, so 150 ms being half way from 200 to 100 pins a default of 300
    // ms. The tolerance of 5 stands for 15 ms of that run.
    run(150);
    EXPECT_NEAR(widthOf(u"now"_qs), 150, 5) << "animates again without reduced motion";
}

TEST_F(AnimatedBuildersTest, TheContainerClipsItsChildToItsDecorationWhenAsked)
{
    show(u"Column\n"
         "  AnimatedContainer width:40 height:40 clipBehavior:antiAlias\n"
         "    #decoration color:'#FF2196F3' borderRadius:20\n"
         "    SizedBox width:80 height:80\n"
         "  AnimatedContainer width:40 height:40\n"
         "    SizedBox width:80 height:80"_qs);
    const auto containers = viewsOf<tk::AnimatedContainer>();
    ASSERT_EQ(containers.size(), 2u);
    EXPECT_EQ(containers[0]->props().clipBehavior, tk::Clip::antiAlias);
    // Without the parameter nothing is clipped, so the clip looked for in the display list has to
    // come from the first container.
    EXPECT_EQ(containers[1]->props().clipBehavior, tk::Clip::none);
    EXPECT_NE(tester.dumpDisplayList().indexOf(u"clip"_qs, 0, Qt::CaseInsensitive), -1);
}

TEST_F(AnimatedBuildersTest, TheCrossFadeShowsTheSecondChildOnlyForShowSecond)
{
    // "second" stands for an unknown word: only the exact "showSecond" selects the second child,
    // and other words fall back to the first.
    for (const char* state : {"showSecond", "second", "showFirst"}) {
        SCOPED_TRACE(state);
        show(u"AnimatedCrossFade crossFadeState:'"_qs + QString::fromUtf8(state) +
             u"'\n  Text 'one' id:'first'\n  Text 'two' id:'second'"_qs);
        const auto views = viewsOf<tk::AnimatedCrossFade>();
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0]->props().crossFadeState, QString::fromUtf8(state) == u"showSecond"_qs
                                                        ? tk::CrossFadeState::showSecond
                                                        : tk::CrossFadeState::showFirst);
        // No alignment is written, so this is the element's default.
        EXPECT_EQ(views[0]->props().alignment, tk::Alignment::topCenter());
    }
}

TEST_F(AnimatedBuildersTest, AnAnimatedPositionedWithoutAChildPlacesAnEmptyBox)
{
    show(u"Stack\n  AnimatedPositioned left:10 top:20 width:30 height:40 key:'p'\n"
         "  SizedBox width:100 height:100"_qs);
    const auto views = viewsOf<tk::AnimatedPositioned>();
    ASSERT_EQ(views.size(), 1u);
    // The element has no child in the markup, so the one found here was supplied by the builder.
    EXPECT_TRUE(views[0]->props().child);
    EXPECT_EQ(views[0]->props().left, 10);
    // The default duration, as the page names none.
    EXPECT_EQ(views[0]->props().animation.duration, Duration::fromMilliseconds(300));
}

TEST_F(AnimatedBuildersTest, TransitionsHoldTheirFixedValue)
{
    show(u"@turns:0.25\nCenter\n  RotationTransition turns:$turns key:'r'\n"
         "    SizedBox width:100 height:50"_qs);
    // A quarter turn about the centre turns the 100 by 50 box upright.
    EXPECT_NEAR(rectOf(u"r"_qs).width(), 100, 0.01);
    const auto paintedBounds = [this] {
        // rectOf() gives the laid-out box, which the rotation leaves at 100 by 50. The painted
        // bounds come from mapping the child's own rectangle through the transforms up to the
        // root.
        const tk::RenderBox* box = tester.renderBox(tk::Finder::descendant(
            tk::Finder::byKey(Value(u"r"_qs)), tk::Finder::byType<tk::SizedBox>()));
        return box->transformToRoot().transformRect(tk::Rect::fromOffsetAndSize({}, box->size()));
    };
    // 0.25 turns are 90 degrees, so the height of 50 becomes the painted width.
    EXPECT_NEAR(paintedBounds().width(), 50, 0.01);
    // A second without a change must leave the angle alone, as the transition has no run of its
    // own.
    run(1000);
    EXPECT_NEAR(paintedBounds().width(), 50, 0.01) << "and keeps it";
    set(u"turns"_qs, Value(0.0));
    EXPECT_NEAR(paintedBounds().width(), 100, 0.01) << "a new value applies at once";
}

TEST_F(AnimatedBuildersTest, ScaleAboutADirectionalAlignmentScalesAboutTheCentre)
{
    show(u"Center\n  ScaleTransition scale:0.5 alignment:'centerStart' key:'s'\n"
         "    SizedBox width:100 height:100"_qs);
    const tk::RenderBox* box = tester.renderBox(tk::Finder::descendant(
        tk::Finder::byKey(Value(u"s"_qs)), tk::Finder::byType<tk::SizedBox>()));
    const tk::Rect painted =
        box->transformToRoot().transformRect(tk::Rect::fromOffsetAndSize({}, box->size()));
    // Scaling about the left edge would leave the painted box at 0 to 50 of its 100, with its
    // centre 25 to the left. An equal centre shows that the directional word was not applied as a
    // start edge.
    EXPECT_EQ(painted.center(), rectOf(u"s"_qs).center());
    EXPECT_DOUBLE_EQ(painted.width(), 50);
}

TEST_F(AnimatedBuildersTest, ProgressIndicatorsShowTheirValue)
{
    show(u"Column\n"
         "  CircularProgressIndicator value:0.3 size:24 key:'c'\n"
         "  CircularProgressIndicator\n"
         "  LinearProgressIndicator value:0.5 minHeight:6\n"
         "  CupertinoActivityIndicator radius:12"_qs);
    const auto circles = viewsOf<tk::CircularProgressIndicator>();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0]->props().value, 0.3);
    EXPECT_FALSE(circles[1]->props().value) << "without a value it spins";
    EXPECT_EQ(circles[0]->key(), circles[0]->props().key) << "the key stays on the indicator";
    // The size parameter sets both sides of the indicator's box.
    EXPECT_EQ(rectOf(u"c"_qs).size(), (tk::Size{24, 24}));
    EXPECT_EQ(viewsOf<tk::LinearProgressIndicator>()[0]->props().minHeight, 6);
    EXPECT_EQ(viewsOf<tk::CupertinoActivityIndicator>()[0]->props().radius, 12);
}

} // namespace
} // namespace quorl::testing
