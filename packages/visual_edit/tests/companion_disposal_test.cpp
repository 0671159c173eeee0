// What the inspector's and the edit board's views hold while shown, and that each gives it back
// when it leaves the tree: the bus listeners, the artboard's pending collections and the
// ambient theme's follow-the-platform switches.

#include "visual_edit/edit_board.h"
#include "visual_edit/guest_inspector_panel.h"
#include "visual_edit/guest_tree_view.h"
#include "visual_edit/in_process_artboard.h"

#include "editing/guest_inspector_bus.h"
#include "engine/fake_clock.h"
#include "render/ambient_theme.h"

#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

// Pumped in place of the view under test: that view leaves the tree while the tester lives on, so
// what it released can be checked.
tk::ViewPtr nothing()
{
    return tk::make<tk::SizedBox>({.width = 0, .height = 0});
}

TEST(CompanionDisposal, TheInspectorViewsStopListeningToTheBusWhenTheyLeave)
{
    const struct {
        const char* name;
        std::function<tk::ViewPtr(GuestInspectorBus*)> view;
    } cases[] = {
        {"tree view", [](GuestInspectorBus* bus) { return tk::make<GuestTreeView>({.bus = bus}); }},
        {"inspector panel",
         [](GuestInspectorBus* bus) { return tk::make<GuestInspectorPanel>({.bus = bus}); }},
    };
    for (const auto& c : cases) {
        // Declared before the tester, so the bus is destroyed after it and outlives any view still
        // mounted.
        GuestInspectorBus bus;
        tk::ViewTester t;
        t.pumpView(c.view(&bus), tk::Size{320, 500});
        // Proves the view did subscribe; without this the check after its removal could pass for a
        // view that never listened.
        EXPECT_TRUE(bus.hasListeners()) << c.name;
        t.pumpView(nothing(), tk::Size{320, 500});
        EXPECT_FALSE(bus.hasListeners()) << c.name;
        // A change after the view has gone reaches nobody and breaks nothing.
        bus.setData({}, {}, std::nullopt);
        t.pump();
    }
}

TEST(CompanionDisposal, AnArtboardLeavingBeforeItSettlesCancelsItsPendingCollections)
{
    int reports = 0;
    tk::ViewTester t;
    t.pump();
    // The baseline is taken after an empty pump, so timers that are not the artboard's do not
    // count against it.
    const std::size_t before = t.clock().pendingTimers();
    t.pumpView(tk::make<InProcessArtboard>(
                   {.source = u"Column\n  Text 'a'\n"_s,
                    .path = u"screens/home.quorl"_s,
                    .onTree = [&reports](std::vector<InspectorTreeNode>, QSizeF) { ++reports; }}),
               tk::Size{300, 400});
    ASSERT_GT(t.clock().pendingTimers(), before) << "the collections are scheduled on the clock";
    // Reports made while mounting are dropped, so the final zero speaks only of the time after the
    // artboard has left.
    reports = 0;
    t.pumpView(nothing(), tk::Size{300, 400});
    EXPECT_EQ(t.clock().pendingTimers(), before);
    // Two seconds of clock time, 20 steps of 100 ms, give a collection that was not cancelled the
    // chance to report.
    for (int i = 0; i < 20; ++i)
        t.pump(Duration::fromMilliseconds(100));
    EXPECT_EQ(reports, 0);
}

TEST(CompanionDisposal, TheBoardTurnsTheFollowSwitchesOffWhileShownAndGivesThemBackAsTheyWere)
{
    // The switches are static and shared by the whole process, so their values are kept here and
    // put back at the end for the tests that follow.
    const bool brightnessAtStart = QuorlAmbientTheme::followSystemBrightness;
    const bool localeAtStart = QuorlAmbientTheme::followSystemLocale;
    const bool widthAtStart = QuorlAmbientTheme::followViewWidth;
    // The uniform rows catch a board that gives back a fixed value; the mixed ones catch the
    // locale switch being confused with either of the others.
    const struct {
        bool brightness, locale, width;
    } before[] = {{true, true, true}, {false, false, false}, {true, false, true}, {false, true, false}};
    for (const auto& b : before) {
        // Set before the board is mounted, since the values it finds then are the ones it must
        // give back.
        QuorlAmbientTheme::followSystemBrightness = b.brightness;
        QuorlAmbientTheme::followSystemLocale = b.locale;
        QuorlAmbientTheme::followViewWidth = b.width;
        tk::ViewTester t;
        t.pumpView(tk::make<EditBoard>({.brightness = u"dark"_s, .locale = u"ru"_s}),
                   tk::Size{800, 600});
        EXPECT_FALSE(QuorlAmbientTheme::followSystemBrightness);
        EXPECT_FALSE(QuorlAmbientTheme::followSystemLocale);
        EXPECT_FALSE(QuorlAmbientTheme::followViewWidth)
            << "artboards are the device's width, not the editor window's";
        t.pumpView(nothing(), tk::Size{800, 600});
        EXPECT_EQ(QuorlAmbientTheme::followSystemBrightness, b.brightness);
        EXPECT_EQ(QuorlAmbientTheme::followSystemLocale, b.locale);
        EXPECT_EQ(QuorlAmbientTheme::followViewWidth, b.width);
    }
    // The checks above are EXPECTs, which do not end the test, so this is reached even when one of
    // them fails.
    QuorlAmbientTheme::followSystemBrightness = brightnessAtStart;
    QuorlAmbientTheme::followSystemLocale = localeAtStart;
    QuorlAmbientTheme::followViewWidth = widthAtStart;
}

} // namespace
} // namespace quorl
