// CupertinoSwitch and CupertinoSlider: controlled values reported through onChanged by taps,
// drags and keys; disabled without a handler; divisions; bad ranges.

#include "toolkit/cupertino/cupertino_activity_indicator.h"
#include "toolkit/cupertino/cupertino_metrics.h"
#include "toolkit/cupertino/cupertino_slider.h"
#include "toolkit/cupertino/cupertino_switch.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

#include <set>

namespace tk {
namespace cupertino_controls_test {

using quorl::Duration;

// Places a control at its natural size, or at a fixed width when that is above 0. The sliders need
// the width, because their tests turn pixels into values. There is no CupertinoTheme here, so the
// controls run on their defaults.
ViewPtr controlAtTopLeft(ViewPtr child, double width = 0)
{
    if (width > 0)
        child = make<SizedBox>({.width = width, .child = std::move(child)});
    return make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)});
}

// The switch is controlled: a tap asks for the opposite of the value it was given, and what it
// shows changes when its owner passes a new value.
TEST(CupertinoSwitchTest, TapReportsTheOtherValueAndTheSwitchFollowsOnlyItsValue)
{
    ViewTester tester;
    std::vector<bool> reported;
    // Plays the owner that passes in a value. The handler records the request and does not store
    // it, so the switch keeps its old value until show is called again.
    const auto show = [&](bool value) {
        tester.pumpView(controlAtTopLeft(make<CupertinoSwitch>(
            {.value = value, .onChanged = [&](bool on) { reported.push_back(on); }})));
    };
    show(false);
    EXPECT_EQ(tester.renderBox(Finder::byType<CupertinoSwitch>())->size(),
              (Size{ios::kSwitchWidth, ios::kSwitchHeight}));
    tester.tap(Finder::byType<CupertinoSwitch>());
    tester.pumpAndSettle();
    EXPECT_EQ(reported, std::vector<bool>{true});
    // The owner stored nothing: tapping again asks for true again.
    tester.tap(Finder::byType<CupertinoSwitch>());
    EXPECT_EQ(reported, (std::vector<bool>{true, true}));
    show(true);
    // The value is now true, so the same tap asks for false, and the list becomes true, true,
    // false.
    tester.tap(Finder::byType<CupertinoSwitch>());
    EXPECT_EQ(reported.back(), false);
    tester.sendKey(LogicalKeyboardKey::space); // not focused: nothing
    EXPECT_EQ(reported.size(), 3u);
}

// A drag is judged by the side on which it ends, not by the fact that the thumb moved.
TEST(CupertinoSwitchTest, DragReleasedOnTheOtherSideReportsIt)
{
    ViewTester tester;
    std::vector<bool> reported;
    tester.pumpView(controlAtTopLeft(make<CupertinoSwitch>(
        {.value = false, .onChanged = [&](bool on) { reported.push_back(on); }})));
    tester.drag(Finder::byType<CupertinoSwitch>(), {40, 0});
    tester.pumpAndSettle();
    EXPECT_EQ(reported, std::vector<bool>{true});
    // The first report was not stored, so the switch is still off and this drag starts from the
    // off side again. Eight pixels do not carry the thumb across.
    tester.drag(Finder::byType<CupertinoSwitch>(), {8, 0});
    tester.pumpAndSettle();
    EXPECT_EQ(reported.size(), 1u) << "a short drag that ends on the same side reports nothing";
}

TEST(CupertinoSwitchTest, WithoutHandlerIsDisabledAndDimmed)
{
    ViewTester tester;
    tester.pumpView(controlAtTopLeft(make<CupertinoSwitch>({.value = true})));
    // There is no handler to call; calling an empty std::function would throw, so the tap also
    // shows that the switch checks for one.
    tester.tap(Finder::byType<CupertinoSwitch>());
    const std::vector<Element*> opacity = tester.findAll(Finder::byType<Opacity>());
    // Exactly one Opacity makes sure that the value read below is the switch's own dimming, and
    // that front() has an element.
    ASSERT_EQ(opacity.size(), 1u);
    EXPECT_EQ(static_cast<const Opacity&>(opacity.front()->view()).props().opacity,
              ios::kDisabledControlOpacity);
}

// Dragging over four divisions may report 0, 0.25, 0.5, 0.75 and 1, and nothing in between. The
// end handler fires once for the whole drag.
TEST(CupertinoSliderTest, DivisionsReportOnlyTheirSteps)
{
    ViewTester tester;
    // A set drops repeats, so its size counts the distinct steps that the drag reported.
    std::set<double> reported;
    std::vector<double> ends;
    tester.pumpView(controlAtTopLeft(
        make<CupertinoSlider>({.value = 0,
                               .divisions = 4,
                               .onChanged = [&](double v) { reported.insert(v); },
                               .onChangeEnd = [&](double v) { ends.push_back(v); }}),
        228));
    tester.drag(Finder::byType<CupertinoSlider>(), {200, 0}, 40);
    tester.pumpAndSettle();
    // Exact comparison works here because quarters have an exact binary form; tenths would need a
    // tolerance.
    for (double v : reported)
        EXPECT_TRUE(v == 0 || v == 0.25 || v == 0.5 || v == 0.75 || v == 1) << v;
    EXPECT_TRUE(reported.count(1.0));
    // Three distinct values show that steps are reported during the drag and not just at its end.
    EXPECT_GE(reported.size(), 3u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends.front(), 1.0);
}

TEST(CupertinoSliderTest, TapOnTheTrackReportsTheValueThere)
{
    ViewTester tester;
    std::vector<double> reported;
    tester.pumpView(controlAtTopLeft(
        make<CupertinoSlider>({.value = 0,
                               .min = 10,
                               .max = 20,
                               .onChanged = [&](double v) { reported.push_back(v); }}),
        228));
    const Rect box = tester.globalRect(Finder::byType<CupertinoSlider>());
    // The track runs from one thumb radius in to one thumb radius before the end.
    tester.tapAt({box.left + ios::kSliderThumbRadius + 100, box.center().dy});
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.front(), 15, 1e-9);
}

// One key press moves by one division, here 0.1. The owner never stores the new value, so both
// presses start from 0.5: right gives 0.6 and down gives 0.4, not 0.5 again.
TEST(CupertinoSliderTest, ArrowKeysStepAFocusedSlider)
{
    ViewTester tester;
    std::vector<double> reported;
    auto focus = std::make_shared<FocusNode>();
    tester.pumpView(controlAtTopLeft(
        make<CupertinoSlider>({.value = 0.5,
                               .divisions = 10,
                               .onChanged = [&](double v) { reported.push_back(v); },
                               .focusNode = focus}),
        200));
    focus->requestFocus();
    tester.pump();
    tester.sendKey(LogicalKeyboardKey::arrowRight);
    tester.sendKey(LogicalKeyboardKey::arrowDown);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NEAR(reported[0], 0.6, 1e-9);
    EXPECT_NEAR(reported[1], 0.4, 1e-9);
}

// With min equal to max no position has a meaning, so the slider records one issue and ignores
// taps. The helpers are then checked with bad input too.
TEST(CupertinoSliderTest, EmptyRangeIsReportedAndDisabled)
{
    ViewTester tester;
    int changes = 0;
    tester.pumpView(controlAtTopLeft(
        make<CupertinoSlider>(
            {.value = 3, .min = 5, .max = 5, .onChanged = [&](double) { ++changes; }}),
        200));
    EXPECT_EQ(tester.takeIssues().size(), 1u);
    tester.tap(Finder::byType<CupertinoSlider>());
    EXPECT_EQ(changes, 0);
    // A value above the range is limited to the end, and NaN counts as the start. With 4
    // divisions, 0.3 * 4 = 1.2 rounds to step 1, which is 0.25.
    EXPECT_EQ(CupertinoSlider::fractionOf(30, 0, 10), 1.0);
    EXPECT_EQ(CupertinoSlider::fractionOf(std::nan(""), 0, 10), 0.0);
    EXPECT_EQ(CupertinoSlider::valueAt(0.3, 0, 1, 4), 0.25);
}

// Eight spokes: the leading one is fully opaque, and each step behind it loses (1 - min) / 7, so
// the seventh behind is at the minimum. At turn 0 spoke 7 is one step behind, while spoke 1 is
// seven behind.
TEST(CupertinoActivityIndicatorTest, SpokesFadeBehindTheLeadingOne)
{
    struct Case {
        int spoke;
        double turn;
        double opacity;
    };
    const double min = ios::kActivityIndicatorMinOpacity;
    // The leader is the whole part of the turn's fraction times 8: 0.13 * 8 = 1.04 gives spoke 1,
    // and 1.40 drops the full turn, so 0.40 * 8 = 3.2 gives spoke 3. A NaN turn counts as 0.
    for (const Case c :
         {Case{0, 0.0, 1.0}, Case{7, 0.0, 1 - (1 - min) / 7}, Case{1, 0.0, min}, Case{1, 0.13, 1.0},
          Case{0, 0.13, 1 - (1 - min) / 7}, Case{3, 1.40, 1.0}, Case{0, std::nan(""), 1.0}}) {
        SCOPED_TRACE(c.spoke);
        SCOPED_TRACE(c.turn);
        EXPECT_NEAR(CupertinoActivityIndicator::spokeOpacity(c.spoke, c.turn), c.opacity, 1e-9);
    }
}

TEST(CupertinoActivityIndicatorTest, TurnsWhileAnimatingAndStandsStillOtherwise)
{
    ViewTester tester;
    tester.pumpView(controlAtTopLeft(make<CupertinoActivityIndicator>({})));
    EXPECT_EQ(tester.renderBox(Finder::byType<CupertinoActivityIndicator>())->size(),
              Size::square(20));
    // The display list as text stands for the picture, so two dumps differ when the spokes are
    // drawn differently.
    const QString first = tester.dumpDisplayList();
    tester.pump(Duration::fromMilliseconds(130));
    tester.pump(Duration::fromMilliseconds(130));
    EXPECT_NE(tester.dumpDisplayList(), first);

    tester.pumpView(controlAtTopLeft(
        make<CupertinoActivityIndicator>({.animating = false, .radius = std::nan("")})));
    EXPECT_EQ(tester.renderBox(Finder::byType<CupertinoActivityIndicator>())->size(),
              Size::square(20))
        << "a NaN radius counts as the default";
    // Taken after the view is replaced, so the comparison starts from the stopped indicator and
    // not from the last animated frame.
    const QString still = tester.dumpDisplayList();
    tester.pump(Duration::fromMilliseconds(300));
    EXPECT_EQ(tester.dumpDisplayList(), still);
}

} // namespace cupertino_controls_test
} // namespace tk
