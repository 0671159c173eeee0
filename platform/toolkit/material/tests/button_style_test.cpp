// State-dependent values and button styles: which per-state value a state set picks, and how a
// button's style, its theme's and its defaults stack.

#include "toolkit/material/button_style.h"

#include <gtest/gtest.h>

namespace tk {
namespace button_style_test {

using S = WidgetState;

TEST(WidgetStateProperty, PerStateValuesAreTriedInTheFixedOrder)
{
    // Given in an order unlike the fixed one, with a fallback.
    const auto property = WidgetStateProperty<int>::byState({{S::scrolledUnder, 8},
                                                             {S::selected, 7},
                                                             {S::focused, 6},
                                                             {S::hovered, 5},
                                                             {S::dragged, 4},
                                                             {S::pressed, 3},
                                                             {S::error, 2},
                                                             {S::disabled, 1}},
                                                            0);
    struct Case {
        WidgetStates states;
        int expected;
    };
    const Case cases[] = {
        {{}, 0},
        {{S::disabled, S::hovered, S::pressed}, 1},
        {{S::error, S::pressed}, 2},
        {{S::pressed, S::hovered, S::focused}, 3},
        {{S::dragged, S::hovered}, 4},
        {{S::hovered, S::focused, S::selected}, 5},
        {{S::focused, S::selected}, 6},
        {{S::selected, S::scrolledUnder}, 7},
        {{S::scrolledUnder}, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(property.resolve(c.states), c.expected);
}

TEST(WidgetStateProperty, FormsWithoutAMatchGiveNothing)
{
    // Without a fallback a set that names none of the states resolves to nothing, as does a
    // map without entries (an object that names no state).
    const auto hoveredOnly = WidgetStateProperty<int>::byState({{S::hovered, 1}});
    EXPECT_EQ(hoveredOnly.resolve({S::hovered}), 1);
    EXPECT_EQ(hoveredOnly.resolve({S::pressed}), std::nullopt);
    EXPECT_EQ(WidgetStateProperty<int>::map({}).resolve({S::hovered}), std::nullopt);
    // The all-states form ignores the set; the resolver form computes from it.
    EXPECT_EQ(WidgetStateProperty<int>::all(4).resolve({S::disabled}), 4);
    const auto resolver =
        WidgetStateProperty<int>::resolveWith([](WidgetStates states) -> std::optional<int> {
            return states.contains(S::disabled) ? 0 : 1;
        });
    EXPECT_EQ(resolver.resolve({S::disabled}), 0);
    EXPECT_EQ(resolver.resolve(WidgetStates{S::disabled}.with(S::disabled, false)), 1);
}

TEST(ButtonStyle, OwnStyleOverThemeOverDefaults)
{
    const Color red(0xFFFF0000), green(0xFF00FF00), blue(0xFF0000FF), grey(0xFF888888);
    ButtonStyle defaults;
    defaults.backgroundColor = WidgetStateProperty<Color>::byState({{S::disabled, grey}}, blue);
    defaults.elevation = WidgetStateProperty<double>::all(1);
    defaults.padding = WidgetStateProperty<EdgeInsets>::all(EdgeInsets::all(8));
    ButtonStyle theme;
    theme.backgroundColor = WidgetStateProperty<Color>::all(green);
    theme.elevation = WidgetStateProperty<double>::all(3);
    ButtonStyle own;
    // Only the hovered colour: every other state falls through to the theme.
    own.backgroundColor = WidgetStateProperty<Color>::byState({{S::hovered, red}});

    const auto background = [&](WidgetStates states) {
        return resolveButtonStyleField({&own, &theme, &defaults}, &ButtonStyle::backgroundColor,
                                       states);
    };
    EXPECT_EQ(background({S::hovered}), red);
    EXPECT_EQ(background({}), green);
    EXPECT_EQ(background({S::disabled}), green); // the theme's all-states colour wins
    EXPECT_EQ(resolveButtonStyleField({&own, &theme, &defaults}, &ButtonStyle::elevation, {}), 3);
    EXPECT_EQ(resolveButtonStyleField({&own, &theme, &defaults}, &ButtonStyle::padding, {}),
              EdgeInsets::all(8));
    EXPECT_EQ(resolveButtonStyleField({&own, &theme, nullptr}, &ButtonStyle::iconSize, {}),
              std::nullopt);

    // Field-wise merge: the nearer style's field replaces the one beneath as a whole.
    const ButtonStyle merged = own.merge(theme).merge(defaults);
    EXPECT_EQ(resolveState(merged.backgroundColor, {}), std::nullopt);
    EXPECT_EQ(resolveState(merged.backgroundColor, {S::hovered}), red);
    EXPECT_EQ(resolveState(merged.elevation, {}), 3);
    EXPECT_EQ(resolveState(merged.padding, {}), EdgeInsets::all(8));
}

} // namespace button_style_test
} // namespace tk
