// Checkbox, radio, switch and slider: the values they report, disabled without a handler, key
// steps, and their semantics.

#include "toolkit/material/slider.h"
#include "toolkit/material/toggles.h"
#include "toolkit/rendering/render_box.h"
#include "toolkit/services/logical_keys.h"
#include "toolkit/testing/view_tester.h"
#include "toolkit/widgets/flex_views.h"
#include "toolkit/widgets/focus_manager.h"
#include "toolkit/widgets/layout_views.h"

#include <gtest/gtest.h>

namespace tk {
namespace controls_test {

using quorl::Value;

// Places the control at the origin with its own size, so that fixed points such as (20, 20) and
// (20, 24) fall on it.
ViewPtr topLeft(ViewPtr child)
{
    return make<Align>({.alignment = Alignment::topLeft(), .child = std::move(child)});
}

TEST(Checkbox, TristateCyclesFalseTrueNone)
{
    // The second argument is the tristate flag. With it true is followed by none and none by
    // false; without it true goes straight back to false.
    EXPECT_EQ(Checkbox::nextValue(false, true), true);
    EXPECT_EQ(Checkbox::nextValue(true, true), std::nullopt);
    EXPECT_EQ(Checkbox::nextValue(std::nullopt, true), false);
    EXPECT_EQ(Checkbox::nextValue(true, false), false);

    // Driven through taps, with the owner storing each reported value.
    ViewTester t;
    std::optional<bool> value = false;
    std::vector<std::optional<bool>> reported;
    const auto page = [&] {
        return topLeft(make<Checkbox>(
            {.value = value, .tristate = true, .onChanged = [&](std::optional<bool> v) {
                 reported.push_back(v);
                 value = v;
             }}));
    };
    t.pumpView(page());
    // The page is pumped after each tap so that the checkbox receives the value just stored. It is
    // built with false, true and none in turn, and so reports true, none and false.
    for (int i = 0; i < 3; ++i) {
        t.tap(Finder::byType<Checkbox>());
        t.pumpView(page());
    }
    EXPECT_EQ(reported, (std::vector<std::optional<bool>>{true, std::nullopt, false}));
    // The cycle above ended on false, so the none state is built directly to check its semantics.
    t.pumpView(topLeft(make<Checkbox>(
        {.value = std::nullopt, .tristate = true, .onChanged = [](std::optional<bool>) {}})));
    EXPECT_TRUE(t.dumpSemantics().contains(u"mixed: true"_qs)) << t.dumpSemantics().toStdString();
}

TEST(Controls, DisabledWithoutAHandler)
{
    const std::vector<ViewPtr> controls = {
        make<Checkbox>({.value = true}),
        make<Radio>({.value = Value(1), .groupValue = Value(1)}),
        make<Switch>({.value = true}),
        make<Slider>({.value = 0.5}),
    };
    for (const ViewPtr& control : controls) {
        // A fresh tester for each control keeps the pointer and hover state of one from reaching
        // the next.
        ViewTester t;
        t.pumpView(topLeft(make<SizedBox>({.width = 200, .child = control})));
        const QString before = t.dumpDisplayList();
        t.tapAt({20, 20});
        t.hover({20, 20});
        // Gives a splash or hover highlight time to show; comparing at once could pass merely
        // because no frame had been drawn.
        t.pump(Duration::fromMilliseconds(300));
        EXPECT_EQ(t.dumpDisplayList(), before);
        EXPECT_TRUE(t.dumpSemantics().contains(u"enabled: false"_qs))
            << t.dumpSemantics().toStdString();
    }
}

TEST(Radio, ExactlyOneOfAGroupIsSelected)
{
    ViewTester t;
    // Optional, because a toggleable radio reports none when it is switched off.
    std::vector<std::optional<Value>> reported;
    const auto group = [&](Value groupValue, bool toggleable) {
        std::vector<ViewPtr> radios;
        // "1" is a text: a value of another kind never matches the number 1.
        for (const Value& v : {Value(u"a"_qs), Value(u"b"_qs), Value(u"1"_qs)}) {
            // Each radio's key is its own value, so a tap can address it by that value. The
            // handler only records: the selection changes solely through the groupValue of the
            // next pump.
            radios.push_back(make<Radio>(
                {.key = valueKey(v),
                 .value = v,
                 .groupValue = groupValue,
                 .onChanged = [&](std::optional<Value> chosen) { reported.push_back(chosen); },
                 .toggleable = toggleable}));
        }
        return topLeft(make<Row>({.children = radios}));
    };
    t.pumpView(group(Value(u"a"_qs), false));
    EXPECT_EQ(t.dumpSemantics().count(u"checked: true"_qs), 1);
    t.tap(Finder::byKey(Value(u"b"_qs)));
    t.tap(Finder::byKey(Value(u"a"_qs))); // already selected, not toggleable: nothing
    // The report of "b" was not stored, so "a" is still the selected radio when it is tapped, and
    // the list keeps one entry.
    EXPECT_EQ(reported, (std::vector<std::optional<Value>>{Value(u"b"_qs)}));
    t.pumpView(group(Value(1), true));
    EXPECT_EQ(t.dumpSemantics().count(u"checked: true"_qs), 0);
    reported.clear();
    t.pumpView(group(Value(u"a"_qs), true));
    t.tap(Finder::byKey(Value(u"a"_qs))); // toggleable: switched off
    EXPECT_EQ(reported, (std::vector<std::optional<Value>>{std::nullopt}));
}

TEST(Switch, FlipsOnTapAndSpringsBackWhenIgnored)
{
    ViewTester t;
    bool value = false;
    int calls = 0;
    // `store` is captured by value because the handler outlives the call to page(); `value` and
    // `calls` belong to the test and are shared by reference.
    const auto page = [&](bool store) {
        return topLeft(make<Switch>({.value = value, .onChanged = [&, store](bool v) {
                                         ++calls;
                                         if (store)
                                             value = v;
                                     }}));
    };
    t.pumpView(page(true));
    const QString off = t.dumpDisplayList();
    t.tap(Finder::byType<Switch>());
    t.pumpView(page(true));
    t.pumpAndSettle();
    EXPECT_TRUE(value);
    EXPECT_TRUE(t.dumpSemantics().contains(u"toggled: true"_qs));
    // A drag to the other side reports it; a handler that stores nothing springs it back.
    t.pumpView(page(false));
    t.removeMouse(); // no hover layer in the pictures compared
    t.pumpAndSettle();
    const QString on = t.dumpDisplayList();
    // The switch is on, so dragging 40 to the left moves towards off. The handler counts the call
    // but leaves `value` true.
    t.drag(Finder::byType<Switch>(), {-40, 0});
    t.removeMouse();
    t.pumpAndSettle();
    // One call from the tap and one from the drag.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(value);
    EXPECT_EQ(t.dumpDisplayList(), on);
    // Guards the comparison above: if on and off looked alike, an equal picture would not show
    // that the thumb had returned.
    EXPECT_NE(on, off);
}

TEST(Slider, DivisionsSnapAndKeysStep)
{
    // The arguments are fraction, min, max and divisions. 0.3 of 4 divisions is 1.2, which rounds
    // to stop 1, or 0.25; 0.9 gives 3.6, which rounds to stop 4, or 1.0.
    EXPECT_EQ(Slider::valueAt(0.3, 0, 1, 4), 0.25);
    EXPECT_EQ(Slider::valueAt(0.9, 0, 1, 4), 1.0);
    EXPECT_EQ(Slider::valueAt(0.3, 0, 1, 0), 0.3); // 0 divisions: continuous
    EXPECT_EQ(Slider::valueAt(0.3, 0, 1, -2), 0.3);
    // 0.12345 of 10000 divisions is 1234.5, which rounds up to 1235.
    EXPECT_DOUBLE_EQ(Slider::valueAt(0.12345, 0, 1, 10000), 0.1235);
    // The fraction stays within 0 to 1: a value above the range gives 1, NaN gives 0, and an empty
    // range gives 0 instead of dividing by zero.
    EXPECT_EQ(Slider::fractionOf(5, 0, 1), 1);
    EXPECT_EQ(Slider::fractionOf(std::nan(""), 0, 1), 0);
    EXPECT_EQ(Slider::fractionOf(3, 3, 3), 0);

    // Dragging across a 4-division slider reports only the five stops.
    ViewTester t;
    double value = 0;
    std::vector<double> reported;
    const auto page = [&](std::optional<int> divisions, FocusNodePtr focus = {}) {
        return topLeft(make<SizedBox>({.width = 240,
                                       .child = make<Slider>({.value = value,
                                                              .divisions = divisions,
                                                              .onChanged =
                                                                  [&](double v) {
                                                                      reported.push_back(v);
                                                                      value = v;
                                                                  },
                                                              .focusNode = focus})}));
    };
    t.pumpView(page(4));
    // The pointer goes from x = 20 to 220 on a slider 240 wide. The page is not pumped again
    // during the drag, so the slider is still built with value 0 and must itself avoid repeating a
    // stop.
    t.dragFrom({20, 24}, {200, 0}, 40);
    t.pumpAndSettle();
    // Must stop the test when empty, as back() below needs an element.
    ASSERT_FALSE(reported.empty());
    for (double v : reported)
        EXPECT_TRUE(v == 0 || v == 0.25 || v == 0.5 || v == 0.75 || v == 1) << v;
    EXPECT_EQ(reported.back(), 1);
    // Stop 0 is missing because the slider already stood there.
    EXPECT_EQ(reported.size(), 4u); // 0.25, 0.5, 0.75, 1: each once

    // Arrow keys: one division with divisions, 5 % without.
    auto focus = std::make_shared<FocusNode>();
    // The drag left the value at 1; starting from the middle leaves room for a step either way.
    value = 0.5;
    reported.clear();
    t.pumpView(page(4, focus));
    focus->requestFocus();
    t.pump();
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::arrowRight));
    // Hands the slider the stored 0.75, so the down arrow steps from there back to 0.5.
    t.pumpView(page(4, focus));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::arrowDown));
    EXPECT_EQ(reported, (std::vector<double>{0.75, 0.5}));
    reported.clear();
    t.pumpView(page(std::nullopt, focus));
    EXPECT_TRUE(t.sendKey(LogicalKeyboardKey::arrowLeft));
    ASSERT_EQ(reported.size(), 1u);
    // The value was back at 0.5, and 5 % of the 0 to 1 range is 0.05. The comparison allows for
    // rounding in the subtraction.
    EXPECT_DOUBLE_EQ(reported[0], 0.45);
}

TEST(Slider, BadRangesAreDrawnClampedAndReported)
{
    ViewTester t;
    t.pumpView(topLeft(make<SizedBox>(
        {.width = 200, .child = make<Slider>({.value = 7, .onChanged = [](double) {}})})));
    // Taking the issues also clears them, so each later check sees only what was reported since.
    ASSERT_EQ(t.takeIssues().size(), 1u);
    EXPECT_TRUE(t.dumpSemantics().contains(u"value: \"100%\""_qs));
    // Reported once, not at every build.
    t.pumpView(topLeft(make<SizedBox>(
        {.width = 200, .child = make<Slider>({.value = 8, .onChanged = [](double) {}})})));
    // The value is a different one, 8 instead of 7, yet still out of range, so the slider stays
    // silent.
    EXPECT_TRUE(t.takeIssues().empty());
    // min equal to max: disabled, thumb at the start.
    t.pumpView(topLeft(make<SizedBox>(
        {.width = 200,
         .child = make<Slider>({.value = 2, .min = 2, .max = 2, .onChanged = [](double) {}})})));
    // The value 2 fits the range here; it is the empty range that is reported, even though this
    // slider has already reported a bad value.
    EXPECT_EQ(t.takeIssues().size(), 1u);
    // Disabled despite having a handler, as there is no other value to choose.
    EXPECT_TRUE(t.dumpSemantics().contains(u"enabled: false"_qs));
}

} // namespace controls_test
} // namespace tk

namespace tk {
namespace controls_test {

TEST(SliderTheme, SizesComeFromTheNearestTheme)
{
    // The video strip's slider: track 2, overlay 12, thumb 6, on a 200-wide slider at 0.5.
    ViewTester t;
    t.pumpView(topLeft(make<SliderTheme>(
        {.data = {.trackHeight = 2.0, .thumbRadius = 6.0, .overlayRadius = 12.0},
         .child = make<SizedBox>(
             {.width = 200, .child = make<Slider>({.value = 0.5, .onChanged = [](double) {}})})})));
    // The thumb's centre is at 12 + 0.5 * 176 = 100, so a radius of 6 spans 94 to 106; around the
    // middle height of 24 it spans 18 to 30.
    const QString dump = t.dumpDisplayList();
    // The track runs 12 in from each side (the overlay radius); the thumb is 12 across at its
    // middle.
    EXPECT_TRUE(dump.contains(u"drawOval 94.00,18.00,106.00,30.00"_qs)) << dump.toStdString();
    // The drawn track reaches 1 beyond 12 and 188, half its height of 2, which is also the radius
    // of its rounded ends.
    EXPECT_TRUE(dump.contains(u"drawRRect 11.00,23.00,189.00,25.00 r=1.00"_qs))
        << dump.toStdString();
}

} // namespace controls_test
} // namespace tk

namespace tk {
namespace controls_test {

TEST(Slider, DiscreteLabelShowsWhileDragging)
{
    ViewTester t;
    t.pumpView(topLeft(make<SizedBox>(
        {.width = 240,
         .child = make<Slider>(
             {.value = 0.5, .divisions = 4, .label = u"half"_qs, .onChanged = [](double) {}})})));
    // Recognises the bubble by a filled shape with corner radius 14, and dumps the picture anew at
    // each call.
    const auto bubble = [&] { return t.dumpDisplayList().contains(u" r=14.00 fill"_qs); };
    EXPECT_FALSE(bubble());
    // Presses at the middle of the 240 wide slider, where the thumb stands at 0.5.
    PointerEvent down{.kind = PointerEventKind::down,
                      .pointer = 5,
                      .position = {120, 24},
                      .buttons = kPrimaryButton};
    t.sendPointer(down);
    PointerEvent move = down;
    move.kind = PointerEventKind::move;
    // Six moves of 8 take the pointer to x = 168, with a frame after each. The pointer is still
    // down when the bubble is checked.
    for (int i = 1; i <= 6; ++i) {
        move.position = {120.0 + 8 * i, 24};
        t.sendPointer(move);
        t.pump(Duration::fromMilliseconds(16));
    }
    EXPECT_TRUE(bubble()) << t.dumpDisplayList().toStdString();
    // Copied from the last move, so the release happens with the same pointer at x = 168.
    PointerEvent up = move;
    up.kind = PointerEventKind::up;
    up.buttons = 0;
    t.sendPointer(up);
    t.pumpAndSettle();
    // Checked after settling, so that the bubble has had time to disappear.
    EXPECT_FALSE(bubble());
}

} // namespace controls_test
} // namespace tk
