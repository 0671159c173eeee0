// Tooltips: the triggers, the timing of showing and hiding, and the placement rules.

#include "toolkit/material/tooltip.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/effect_views.h"
#include "toolkit/widgets/gesture_detector.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/overlay.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace tooltip_test {

// The child built by page() holds no text, so finding this string means that the tooltip is on
// screen.
const QString hello = QStringLiteral("Hello");

ViewPtr page(Tooltip::Props props, Alignment where = Alignment::center())
{
    // Message and child are overwritten here, so a caller's props matter only for the key, the
    // timing and the trigger.
    props.message = hello;
    props.child = make<SizedBox>(
        {.width = 100, .height = 40, .child = make<ColoredBox>({.color = Color(0xFF0000FF)})});
    // The entry's builder runs after page() has returned, and again on each rebuild, so it
    // captures props and alignment by value.
    return make<Overlay>({.initialEntries = {std::make_shared<OverlayEntry>(
                              OverlayEntry::Options{.builder = [props, where](BuildContext&) {
                                  return make<Align>(
                                      {.alignment = where, .child = make<Tooltip>(props)});
                              }})}});
}

bool shown(ViewTester& t)
{
    return !t.findAll(Finder::byText(hello)).empty();
}

TEST(Tooltip, HoverShowsItAfterTheWaitBelowTheChild)
{
    ViewTester t; // 800 × 600
    t.pumpView(page({.waitDuration = Duration::fromMilliseconds(500)}));
    // The middle of the 800 × 600 window, which is also the middle of the centred 100 × 40 child.
    t.hover({400, 300});
    t.pump(Duration::fromMilliseconds(400));
    EXPECT_FALSE(shown(t));
    // Brings the total to 500 ms, the full wait; settling then lets any entrance animation finish.
    t.pump(Duration::fromMilliseconds(100));
    t.pumpAndSettle();
    ASSERT_TRUE(shown(t));
    const Rect label = t.globalRect(Finder::byType<Text>());
    // Centred under the child's centre (400, 300), 24 below it, at least 24 high.
    EXPECT_NEAR(label.center().dx, 400, 0.5);
    // The text lies inside the tooltip's box, which spans 324 to 348, so its edges are bounded by
    // the box and not matched to it.
    EXPECT_GE(label.top, 324);
    EXPECT_LE(label.bottom, 324 + 24);
    // Leaving hides it after a moment.
    t.hover({10, 10});
    t.pump(Duration::fromMilliseconds(100));
    t.pumpAndSettle();
    EXPECT_FALSE(shown(t));
}

TEST(Tooltip, LongPressShowsItForTheShowDuration)
{
    ViewTester t;
    t.pumpView(page({.showDuration = Duration::fromMilliseconds(800)}));
    t.longPress(Finder::byType<ColoredBox>());
    // Settling would wait for the hide timer: step instead.
    t.pump(Duration::fromMilliseconds(200));
    EXPECT_TRUE(shown(t));
    // The pumps now add up to 700 ms, still short of the 800 ms show duration; the next 100 ms
    // reach it.
    t.pump(Duration::fromMilliseconds(500));
    EXPECT_TRUE(shown(t));
    t.pump(Duration::fromMilliseconds(100));
    t.pumpAndSettle();
    EXPECT_FALSE(shown(t));
}

TEST(Tooltip, ManualModeShowsOnlyWhenAsked)
{
    ViewTester t;
    const KeyPtr tooltipKey = globalKey();
    t.pumpView(page({.key = tooltipKey, .triggerMode = TooltipTriggerMode::manual}));
    // Both pointer triggers are tried first, so the later appearance can only come from the call
    // on the state.
    t.longPress(Finder::byType<ColoredBox>());
    t.hover({400, 300});
    t.pumpAndSettle();
    EXPECT_FALSE(shown(t));
    currentStateOf<TooltipStateBase>(tooltipKey)->ensureTooltipVisible();
    t.pumpAndSettle();
    EXPECT_TRUE(shown(t));
}

TEST(Tooltip, AShownTooltipFollowsAChangeOfItsMessage)
{
    ViewTester t;
    // The builder shares this string and reads it on each build, so the test can change the
    // message without pumping a new page.
    auto message = std::make_shared<QString>(QStringLiteral("Play"));
    const auto pageEntry = std::make_shared<OverlayEntry>(OverlayEntry::Options{
        .builder = [message](BuildContext&) {
            return make<Align>({.child = make<Tooltip>(
                                    {.message = *message,
                                     .child = make<SizedBox>({.width = 100, .height = 40})})});
        }});
    t.pumpView(make<Overlay>({.initialEntries = {pageEntry}}));
    t.hover({400, 300});
    t.pumpAndSettle();
    ASSERT_FALSE(t.findAll(Finder::byText(QStringLiteral("Play"))).empty());
    // The button under the pointer starts playing: its tooltip says so while it stays shown.
    *message = QStringLiteral("Pause");
    // Changing the string notifies nobody; the entry must be marked for the new message to be
    // read.
    pageEntry->markNeedsBuild();
    t.pumpAndSettle();
    EXPECT_FALSE(t.findAll(Finder::byText(QStringLiteral("Pause"))).empty());
    EXPECT_TRUE(t.findAll(Finder::byText(QStringLiteral("Play"))).empty());
    // Replacing the message of a tooltip already on screen must also raise no issue during the
    // rebuild.
    EXPECT_TRUE(t.takeIssues().empty());
}

TEST(Tooltip, EmptyMessageLeavesTheChildAlone)
{
    ViewTester t;
    Tooltip::Props props{.child = make<SizedBox>({.width = 10, .height = 10})};
    t.pumpView(make<Tooltip>(props));
    // The absence of a GestureDetector is the sign that the Tooltip put no trigger around its
    // child.
    EXPECT_TRUE(t.findAll(Finder::byType<GestureDetector>()).empty());
}

TEST(TooltipPosition, BelowAboveAndInsideTheEdges)
{
    const Size overlay{800, 600};
    const Size tip{100, 24};
    struct Case {
        const char* name;
        Offset target;
        bool preferBelow;
        Offset expected;
    };
    // The target is the child's centre, and 24 is both the offset from it and the tip's height.
    // Below, the top is 300 + 24 = 324; above, it is 300 - 24 - 24 = 252. A target at 580 would
    // end at 628, past 600, so the tip flips to 532; one at 20 would start at -28, so it flips to
    // 44. Sideways, 20 - 50 = -30 is pushed to a margin of 10, and on the right the limit is 800 -
    // 100 - 10 = 690.
    const Case cases[] = {
        {"below, centred", {400, 300}, true, {350, 324}},
        {"above when preferred", {400, 300}, false, {350, 252}},
        {"above when it does not fit below", {400, 580}, true, {350, 532}},
        {"below when it does not fit above", {400, 20}, false, {350, 44}},
        {"pushed in from the left edge", {20, 300}, true, {10, 324}},
        {"pushed in from the right edge", {790, 300}, true, {690, 324}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tooltipPosition(overlay, tip, c.target, 24, c.preferBelow), c.expected);
    }
    // Wider than the overlay: centred in it.
    EXPECT_EQ(tooltipPosition({100, 600}, {200, 24}, {50, 300}, 24, true), (Offset{-50, 324}));
}

} // namespace tooltip_test
} // namespace tk
