/*
 * Checks how a guest view turns its layout, keys and pointer input into calls to the plug-in. The
 * first tests are tables over free functions that compute the window rectangle, the relayed key
 * and the virtual key code. The others pump a real view into a tester, with a fake plug-in
 * recording what arrives, and compare the calls with figures worked out from the layout. Focus
 * links the input tests: a tap or Tab gives the guest the keys, and only then does a key press
 * reach the plug-in.
 */
#include "fake_guest_plugin.h"

#include "guest_view/guest_view_view.h"

#include "toolkit/painting/paint.h"
#include "toolkit/services/key_event.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_views.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/media_query.h"
#include "toolkit/widgets/text_views.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorl {
namespace {

using testing::fieldOf;
using Keys = tk::LogicalKeyboardKey;

// Left and top edges round down, right and bottom edges round up, so the rectangle covers the
// whole view. At ratio 1.5 the left edge 10.5 becomes 15.75 and starts at 15. The right edge,
// (10.5 + 100.4) x 1.5 = 166.35, ends at 167, which gives the width 152.
TEST(GuestWindowRectTest, RoundsOutwardsToWholePhysicalPixels)
{
    struct Case {
        const char* name;
        tk::Size size;
        tk::Offset offset;
        double ratio;
        GuestWindowRect expected;
    };
    // NaN compares false with every number, so a plain test for a ratio of zero or less would let
    // it through. It needs a row of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding the edges, not the size, can widen a rectangle: with ratio 0 read as 1, the span
    // from 1.5 to 11.5 covers pixels 1 to 12, so a size of 10 gives 11. A negative width becomes 0
    // while the position and height stay as they are.
    const Case cases[] = {
        {"ratio 1.5", {100.4, 50.2}, {10.5, 20.5}, 1.5, {15, 30, 152, 77}},
        {"ratio 0 counts as 1", {10, 10}, {1.5, 2.5}, 0, {1, 2, 11, 11}},
        {"not a number counts as 1", {10, 10}, {0, 0}, nan, {0, 0, 10, 10}},
        {"negative width gives 0", {-5, 4}, {10, 0}, 1, {10, 0, 0, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guestWindowRect(c.size, c.offset, c.ratio), c.expected) << c.name;
    EXPECT_EQ(GuestWindowRect({10, 20, 300, 200}).toString(),
              u"GuestWindowRect(10, 20, 300 x 200)"_qs);
    // Two things hide a guest: the flag itself, or a rectangle without area, here one of height 0.
    EXPECT_FALSE(guestShouldBeVisible(true, {0, 0, 10, 10}));
    EXPECT_FALSE(guestShouldBeVisible(false, {0, 0, 10, 0}));
    EXPECT_TRUE(guestShouldBeVisible(false, {0, 0, 10, 10}));
}

// A relayed key carries either a virtual key code or typed text with code 0, not both. No result
// means that the event is not sent to the guest.
TEST(GuestKeyRelayTest, SendsVirtualKeysForNamedKeysAndTextForTypedOnes)
{
    struct Case {
        const char* name;
        tk::KeyEvent event;
        std::optional<RelayedKey> expected;
    };
    // The defaults let a row name only what it is about: no text, no modifiers and physical key 0.
    const auto key = [](tk::KeyEventKind kind, std::uint64_t logical, QString character = {},
                        int modifiers = 0, std::uint64_t physical = 0) {
        return tk::KeyEvent{.kind = kind,
                            .physical = physical,
                            .logical = logical,
                            .character = std::move(character),
                            .modifiers = modifiers};
    };
    using K = tk::KeyEventKind;
    // With Ctrl held, the text "c" is dropped and 67, the code of capital C, goes instead. A
    // repeat is sent as another "down". Releasing a plain letter sends nothing, as its text went
    // with the press. Enter arrives with text but is sent by its code 13 alone. The logical shift
    // key does not tell left from right, so 161 comes from the physical key.
    const Case cases[] = {
        {"Ctrl+C", key(K::down, 'c', u"c"_qs, tk::kControlModifier),
         RelayedKey{u"down"_qs, 67, std::nullopt}},
        {"plain a", key(K::down, 'a', u"a"_qs), RelayedKey{u"down"_qs, 0, u"a"_qs}},
        {"plain a released", key(K::up, 'a'), std::nullopt},
        {"a repeated", key(K::repeat, 'a', u"a"_qs), RelayedKey{u"down"_qs, 0, u"a"_qs}},
        {"F5", key(K::down, Keys::function(5)), RelayedKey{u"down"_qs, 116, std::nullopt}},
        {"F5 released", key(K::up, Keys::function(5)), RelayedKey{u"up"_qs, 116, std::nullopt}},
        {"F6 is the window's", key(K::down, Keys::function(6)), std::nullopt},
        {"Shift+F6 is the window's", key(K::down, Keys::function(6), {}, tk::kShiftModifier),
         std::nullopt},
        {"Enter with its text", key(K::down, Keys::enter, u"\r"_qs),
         RelayedKey{u"down"_qs, 13, std::nullopt}},
        {"right shift", key(K::down, Keys::shift, {}, tk::kShiftModifier, tk::kUsbRightShift),
         RelayedKey{u"down"_qs, 161, std::nullopt}},
        {"meta alone", key(K::down, Keys::meta, {}, tk::kMetaModifier), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RelayedKey> relayed = relayedKeyOf(c.event);
        // Stops the test when only one side has a value, since both are dereferenced below. Rows
        // where neither has one end at the check that follows.
        ASSERT_EQ(relayed.has_value(), c.expected.has_value());
        if (!relayed)
            continue;
        EXPECT_EQ(relayed->type, c.expected->type);
        EXPECT_EQ(relayed->virtualKey, c.expected->virtualKey);
        EXPECT_EQ(relayed->character, c.expected->character);
    }
}

// The numbers are Windows virtual key codes. Function keys count up from F1 at 112, so F12 is 112
// + 11 = 123. Enter on the number pad shares 13 with the main key, and control and alt give the
// codes of the left-hand keys. A plain letter gives 0, which means it has no named key and travels
// as text.
TEST(GuestVirtualKeyTest, CoversTheNavigationAndFunctionKeys)
{
    const std::pair<std::uint64_t, int> cases[] = {
        {Keys::backspace, 8},
        {Keys::tab, 9},
        {Keys::numpadEnter, 13},
        {Keys::escape, 27},
        {Keys::pageUp, 33},
        {Keys::pageDown, 34},
        {Keys::end, 35},
        {Keys::home, 36},
        {Keys::arrowLeft, 37},
        {Keys::arrowUp, 38},
        {Keys::arrowRight, 39},
        {Keys::arrowDown, 40},
        {Keys::insert, 45},
        {Keys::del, 46},
        {Keys::function(1), 112},
        {Keys::function(12), 123},
        {Keys::control, 162},
        {Keys::alt, 164},
        {tk::platformKey(Qt::Key_CapsLock), 20},
        {'x', 0},
    };
    for (const auto& [logical, code] : cases)
        EXPECT_EQ(windowsVirtualKey(logical), code) << logical;
}

class GuestViewViewTest : public ::testing::Test {
protected:
    // Places the view at (10.5, 20.5) with a size of 100.4 x 50.2 at ratio 1.5, the same numbers
    // as the first row of the rectangle table. Both the media query and the tester get the ratio
    // and the window size, and the two must agree. Changing any of these figures changes the
    // expected pixels and tap positions in the tests below.
    void show(std::shared_ptr<GuestViewEngine> engine, bool hidden = false,
              std::function<void(tk::Offset)> onTap = {})
    {
        tester.pumpView(
            tk::make<tk::MediaQuery>(
                {.data = {.size = {400, 300}, .devicePixelRatio = 1.5},
                 .child = tk::make<tk::Padding>(
                     {.padding = tk::EdgeInsets::fromLTRB(10.5, 20.5, 0, 0),
                      .child = tk::make<tk::Align>(
                          {.alignment = tk::Alignment::topLeft(),
                           .child = tk::make<tk::SizedBox>(
                               {.width = 100.4,
                                .height = 50.2,
                                .child = tk::make<GuestViewView>({.engine = std::move(engine),
                                                                  .onTap = std::move(onTap),
                                                                  .hidden = hidden})})})})}),
            tk::Size{400, 300}, 1.5);
        tester.pump();
    }

    tk::ViewTester tester;
    testing::FakeGuestPlugin plugin;
};

TEST_F(GuestViewViewTest, ATextureGuestGetsItsRectangleOnceAndItsPointerInput)
{
    auto engine = std::make_shared<GuestViewEngine>(2, std::nullopt, 11, false);
    show(engine);
    // Pumps an equal tree a second time, so that a repeated resize would show up in the count
    // below.
    show(engine);
    const std::vector<Value> resizes = plugin.argumentsOf(u"resize"_qs);
    ASSERT_EQ(resizes.size(), 1u) << "an unchanged rectangle is not sent again";
    EXPECT_EQ(fieldOf(resizes[0], u"xPx"_qs), Value(15));
    EXPECT_EQ(fieldOf(resizes[0], u"yPx"_qs), Value(30));
    EXPECT_EQ(fieldOf(resizes[0], u"widthPx"_qs), Value(152));
    EXPECT_EQ(fieldOf(resizes[0], u"heightPx"_qs), Value(77));
    EXPECT_EQ(fieldOf(resizes[0], u"dpr"_qs), Value(1.5));

    // The view's corner is at (10.5, 20.5), so this tap lands at (10, 10) inside it.
    tester.tapAt({20.5, 30.5});
    std::vector<QString> kinds;
    for (const Value& pointer : plugin.argumentsOf(u"sendPointer"_qs))
        kinds.push_back(fieldOf(pointer, u"kind"_qs).toString());
    // Other pointer events may come before the tap, so only the last two are looked at. The check
    // also keeps the unsigned size() - 2 from wrapping around.
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], u"down"_qs);
    EXPECT_EQ(kinds.back(), u"up"_qs);
    const Value down = plugin.argumentsOf(u"sendPointer"_qs)[kinds.size() - 2];
    EXPECT_EQ(fieldOf(down, u"x"_qs), Value(15.0)) << "10 logical pixels in, at ratio 1.5";

    // The tap focused the view: keys go to the guest.
    EXPECT_TRUE(tester.sendKey(Keys::function(5)));
    const std::vector<Value> keys = plugin.argumentsOf(u"sendKey"_qs);
    // One key stroke of the tester is a press and a release, hence two calls. 116 is the code of
    // F5.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(fieldOf(keys[0], u"virtualKey"_qs), Value(116));
    EXPECT_EQ(fieldOf(keys[1], u"type"_qs), Value(u"up"_qs));

    show(engine, true);
    ASSERT_FALSE(plugin.argumentsOf(u"setVisible"_qs).empty());
    EXPECT_EQ(fieldOf(plugin.argumentsOf(u"setVisible"_qs).back(), u"visible"_qs), Value(false))
        << "a hidden preview stops the guest's frames";
}

TEST_F(GuestViewViewTest, AGuestWithoutASurfaceSaysSoAndResizesAfterAQuietTime)
{
    // Neither a texture nor a native window: the view has nothing of the guest to draw and shows a
    // text in its place.
    auto engine = std::make_shared<GuestViewEngine>(2, std::nullopt, std::nullopt, false);
    std::optional<tk::Offset> tapped;
    show(engine, false, [&](tk::Offset at) { tapped = at; });
    EXPECT_FALSE(
        tester.findAll(tk::Finder::byText(u"Guest View: платформа не поддерживается"_qs)).empty());
    // Nothing is sent as long as the clock stands still. The 50 ms pumped next let the delayed
    // resize go out, and it goes once.
    EXPECT_TRUE(plugin.argumentsOf(u"resize"_qs).empty());
    tester.pump(Duration::fromMilliseconds(50));
    ASSERT_EQ(plugin.argumentsOf(u"resize"_qs).size(), 1u);
    // With no surface to place, the position is not sent as an integer, unlike the 15 a texture
    // guest gets for the same layout.
    EXPECT_FALSE(fieldOf(plugin.argumentsOf(u"resize"_qs)[0], u"xPx"_qs).isInt());
    tester.tapAt({20.5, 30.5});
    ASSERT_TRUE(tapped);
    // The callback gets the position inside the view, 20.5 - 10.5 = 10, and not the one in the
    // window.
    EXPECT_NEAR(tapped->dx, 10, 1e-9);
    EXPECT_FALSE(tester.sendKey('a')) << "keys are left to the focus chain";
}

TEST_F(GuestViewViewTest, ANativeWindowGuestFollowsTheHiddenFlagAndIsRevealed)
{
    auto engine = std::make_shared<GuestViewEngine>(2, std::nullopt, 11, false);
    int revealed = 0;
    // Both pumps use this tree, so they differ in the `hidden` flag alone.
    const auto view = [&](bool hidden) {
        return tk::make<tk::Center>(
            {.child = tk::make<tk::SizedBox>(
                 {.width = 100,
                  .height = 50,
                  .child = tk::make<GuestViewView>(
                      {.engine = engine, .hidden = hidden, .onRevealed = [&] { ++revealed; }})})});
    };
    tester.pumpView(view(false));
    tester.pump();
    plugin.deliver(u"surfaceChanged"_qs,
                   testing::mapOf({{u"engineHandle"_qs, 2}, {u"nativeChild"_qs, true}}));
    // Called on the engine itself, so the switch to a window does not hang on a bridge routing the
    // call above; this test makes none.
    engine->fallBackToWindow();
    tester.pump();
    tester.pump();
    // This is a copy of the calls recorded so far and must be fetched again after the next pump.
    // Only the last entry counts, since earlier frames may have sent others.
    std::vector<Value> visible = plugin.argumentsOf(u"setVisible"_qs);
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(fieldOf(visible.back(), u"visible"_qs), Value(true));
    EXPECT_EQ(revealed, 1);

    tester.pumpView(view(true));
    tester.pump();
    visible = plugin.argumentsOf(u"setVisible"_qs);
    EXPECT_EQ(fieldOf(visible.back(), u"visible"_qs), Value(false));
    // Hiding the guest must not count as a reveal, so the number stays at 1.
    EXPECT_EQ(revealed, 1);
}

// Tab reaching the guest shows a ring, since the guest then takes every key; a click into the
// app shows none, and the ring goes with the keys.
TEST_F(GuestViewViewTest, TabReachingTheGuestRingsItAndAClickDoesNot)
{
    auto engine = std::make_shared<GuestViewEngine>(2, std::nullopt, 11, false);
    // The ring is recognised by its colour in the display list, so nothing else in this tree may
    // be painted with it.
    const tk::Color ring(0xFF00FF00);
    const QString ringText = tk::colorText(ring);
    // A focus stop ahead of the guest in the column, so that Tab pressed here moves on to the
    // guest.
    tk::FocusNodePtr before = std::make_shared<tk::FocusNode>();
    tester.pumpView(tk::make<tk::Column>(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start,
         .children = {tk::make<tk::Focus>({.child = tk::make<tk::SizedBox>({.width = 10, .height = 10}),
                                           .focusNode = before}),
                      tk::make<tk::SizedBox>(
                          {.width = 100,
                           .height = 50,
                           .child = tk::make<GuestViewView>(
                               {.engine = engine, .focusRingColor = ring})})}}));
    tester.pump();
    before->requestFocus();
    tester.pump();
    EXPECT_FALSE(tester.dumpDisplayList().contains(ringText));
    EXPECT_TRUE(tester.sendKey(Keys::tab));
    tester.pump();
    EXPECT_TRUE(tester.dumpDisplayList().contains(ringText)) << "reached by Tab";

    // Takes the keys away from the guest, which also gives the click below a start without focus.
    before->requestFocus();
    tester.pump();
    EXPECT_FALSE(tester.dumpDisplayList().contains(ringText)) << "the keys went elsewhere";
    // The guest lies under the box of height 10 and spans y from 10 to 60, so (50, 35) is its
    // centre.
    tester.tapAt({50, 35});
    tester.pump();
    // Shows that the guest does hold the focus now. Without this, a missing ring could just mean
    // that the click had no effect.
    EXPECT_TRUE(tester.sendKey(Keys::function(5))) << "the click gave the guest the keys";
    EXPECT_FALSE(tester.dumpDisplayList().contains(ringText)) << "a click needs no ring";
}

} // namespace
} // namespace quorl
