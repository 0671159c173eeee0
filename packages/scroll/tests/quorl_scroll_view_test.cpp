/*
 * Drives a complete scroll view with synthetic keys, taps, hovers, wheel turns and drags, and
 * checks what comes back out. Focus moves and selections are read from the lists that the view's
 * callbacks fill; positions are read from the rectangles of rendered items, found by their index
 * as key. A test adjusts the fixture's config first, mounts the view with show(), sends events,
 * and pumps 16 ms frames where the result depends on elapsed time.
 */
#include "scroll/quorl_scroll_view.h"

#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using tk::KeyEventKind;
using tk::LogicalKeyboardKey;

// A view of 100 items of 100 px in a 400 by 300 window, focused, recording what it reports.
struct ViewFixture {
    // view() copies config and count, so a test sets them before show(); a later change has no
    // effect until another view is built.
    ScrollConfig config;
    int count = 100;
    std::vector<int> changes;
    std::vector<int> selects;

    tk::ViewPtr view()
    {
        auto builders = std::make_shared<QuorlScrollBuilders>();
        builders->item = [](tk::BuildContext&, int index, bool) {
            return tk::make<tk::SizedBox>({.key = tk::valueKey(Value(index)), .height = 100});
        };
        builders->selector = [](tk::BuildContext&, bool) { return tk::make<tk::SizedBox>({}); };
        return tk::make<QuorlScrollView>(
            {.itemCount = count,
             .builders = builders,
             .config = std::make_shared<ScrollConfig>(config),
             .autofocus = true,
             .onIndexChanged = [this](int index, bool) { changes.push_back(index); },
             .onSelect = [this](int index) { selects.push_back(index); }});
    }

    // Pumps a second frame after the mount, so a test begins with the reports of creation and of
    // autofocus already recorded.
    void show(tk::ViewTester& tester)
    {
        tester.pumpView(view(), tk::Size{400, 300});
        tester.pump(Duration::fromMilliseconds(16));
    }

    // The result tells whether the view handled the key; false means it is left to whatever else
    // listens.
    static bool key(tk::ViewTester& tester, std::uint64_t logical, KeyEventKind kind)
    {
        return tester.sendKeyEvent({.kind = kind, .logical = logical});
    }

    int focused() const { return changes.empty() ? -1 : changes.back(); }
};

// Rounds up to whole frames: 300 ms takes 19 frames, 304 ms in all.
void frames(tk::ViewTester& tester, int milliseconds)
{
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 16)
        tester.pump(Duration::fromMilliseconds(16));
}

TEST(QuorlScrollViewTest, ArrowsStepOnceAndLeaveBoundariesToOthers)
{
    tk::ViewTester tester;
    ViewFixture fixture;
    fixture.show(tester);
    EXPECT_EQ(fixture.changes, (std::vector<int>{0, 0})); // created, then focused

    EXPECT_TRUE(ViewFixture::key(tester, LogicalKeyboardKey::arrowDown, KeyEventKind::down));
    EXPECT_EQ(fixture.focused(), 1);
    EXPECT_TRUE(ViewFixture::key(tester, LogicalKeyboardKey::arrowDown, KeyEventKind::repeat));
    EXPECT_EQ(fixture.focused(), 1); // repeats are swallowed
    EXPECT_TRUE(ViewFixture::key(tester, LogicalKeyboardKey::arrowDown, KeyEventKind::up));
    EXPECT_TRUE(ViewFixture::key(tester, LogicalKeyboardKey::arrowUp, KeyEventKind::down));
    ViewFixture::key(tester, LogicalKeyboardKey::arrowUp, KeyEventKind::up);
    EXPECT_EQ(fixture.focused(), 0);
    // At the first item Up is not handled, nor are Left and Right in a plain list.
    EXPECT_FALSE(ViewFixture::key(tester, LogicalKeyboardKey::arrowUp, KeyEventKind::down));
    EXPECT_FALSE(ViewFixture::key(tester, LogicalKeyboardKey::arrowRight, KeyEventKind::down));

    EXPECT_TRUE(ViewFixture::key(tester, LogicalKeyboardKey::space, KeyEventKind::down));
    EXPECT_EQ(fixture.selects, (std::vector<int>{0}));
}

TEST(QuorlScrollViewTest, HeldDownAcceleratesOneItemPerHundredPixels)
{
    tk::ViewTester tester;
    ViewFixture fixture;
    fixture.show(tester);
    ViewFixture::key(tester, LogicalKeyboardKey::arrowDown, KeyEventKind::down);
    EXPECT_EQ(fixture.focused(), 1);
    // Held for a second: 200 px/s ramping to 1500 px/s over 0.6 s moves several items more.
    frames(tester, 1000);
    const int held = fixture.focused();
    // A linear ramp with no delay at the start would cover about 510 px in 0.6 s and 600 px in the
    // rest, eleven items beyond the first step, so the bounds leave room for the delay and for
    // rounding.
    EXPECT_GT(held, 4);
    EXPECT_LT(held, 15);
    ViewFixture::key(tester, LogicalKeyboardKey::arrowDown, KeyEventKind::up);
    frames(tester, 300);
    EXPECT_EQ(fixture.focused(), held); // releasing stops it
}

TEST(QuorlScrollViewTest, GridsMoveAcrossAndPagesMoveAPage)
{
    tk::ViewTester tester;
    ViewFixture fixture;
    fixture.config.gridDelegate = FixedCountDelegate{2};
    fixture.show(tester);
    EXPECT_TRUE(ViewFixture::key(tester, LogicalKeyboardKey::arrowRight, KeyEventKind::down));
    ViewFixture::key(tester, LogicalKeyboardKey::arrowRight, KeyEventKind::up);
    EXPECT_EQ(fixture.focused(), 1);
    EXPECT_TRUE(ViewFixture::key(tester, tk::platformKey(Qt::Key_PageDown), KeyEventKind::down));
    ViewFixture::key(tester, tk::platformKey(Qt::Key_PageDown), KeyEventKind::up);
    EXPECT_EQ(fixture.focused(), 7); // three lines of 100 fit in 300: column kept
}

TEST(QuorlScrollViewTest, TapSelectsAndHoverAfterAKeyIsIgnoredOnce)
{
    tk::ViewTester tester;
    ViewFixture fixture;
    fixture.show(tester);
    // y 150 lies in item 1. Centring that item asks for offset 0, so the list does not move and
    // the second tap meets the same item.
    tester.tapAt({50, 150});
    EXPECT_EQ(fixture.focused(), 1);
    tester.tapAt({50, 150});
    EXPECT_EQ(fixture.selects, (std::vector<int>{1, 1})); // the focused item selects again

    ViewFixture::key(tester, LogicalKeyboardKey::arrowDown, KeyEventKind::down);
    ViewFixture::key(tester, LogicalKeyboardKey::arrowDown, KeyEventKind::up);
    EXPECT_EQ(fixture.focused(), 2);
    // Item 2 would be centred at offset 100, but the test pumps no frame after the key, so the
    // pointer is still over item 0: the first hover leaves the focus alone, the second takes it.
    tester.hover({50, 20});
    EXPECT_EQ(fixture.focused(), 2);
    tester.hover({50, 25});
    EXPECT_EQ(fixture.focused(), 0);
}

TEST(QuorlScrollViewTest, WheelScrollsAndDragPastTheStartRubberBands)
{
    tk::ViewTester tester;
    ViewFixture fixture;
    fixture.show(tester);
    tester.scroll({50, 50}, {0, 250});
    tester.pump();
    const tk::RenderBox* first = tester.renderBox(tk::Finder::byKey(Value(3)));
    ASSERT_NE(first, nullptr);

    // A second view, because the pull has to begin at offset 0 and the wheel has moved the first
    // one.
    tk::ViewTester dragTester;
    ViewFixture dragged;
    dragged.show(dragTester);
    dragTester.dragFrom({50, 50}, {0, 100}, 10);
    dragTester.pump(); // the frame of the release: the snap-back starts from here
    const tk::Rect item = dragTester.globalRect(tk::Finder::byKey(Value(0)));
    EXPECT_NEAR(item.top, 35, 1.5); // 0.35 of the pull past the start
    frames(dragTester, 1000);
    EXPECT_NEAR(dragTester.globalRect(tk::Finder::byKey(Value(0))).top, 0, 0.5); // snapped back
}

} // namespace
} // namespace quorl
