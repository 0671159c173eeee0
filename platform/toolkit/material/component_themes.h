#pragma once

// Per-component overrides a theme carries for Material components: app bars, buttons, input
// decorations, cards, navigation bars and sliders. An unset value leaves the component's
// default, which follows the colour scheme and the metrics table.

#include "toolkit/foundation/color.h"
#include "toolkit/material/button_style.h"

#include <memory>
#include <optional>

namespace tk {

struct AppBarThemeData {
    std::optional<Color> backgroundColor{};
    std::optional<Color> foregroundColor{};
    friend bool operator==(const AppBarThemeData&, const AppBarThemeData&) = default;
};

// A button kind's theme style, between the button's own style and its defaults. Themes compare
// by the style object they share.
struct ButtonThemeData {
    std::shared_ptr<const ButtonStyle> style{};
    friend bool operator==(const ButtonThemeData&, const ButtonThemeData&) = default;
};

// The standard elevated-button style with its two main colours replaced (and any further style).
struct ElevatedButtonThemeData {
    std::optional<Color> backgroundColor{};
    std::optional<Color> foregroundColor{};
    std::shared_ptr<const ButtonStyle> style{};
    friend bool operator==(const ElevatedButtonThemeData&,
                           const ElevatedButtonThemeData&) = default;
};

struct InputDecorationThemeData {
    bool filled = false;
    std::optional<Color> fillColor{};
    friend bool operator==(const InputDecorationThemeData&,
                           const InputDecorationThemeData&) = default;
};

struct CardThemeData {
    std::optional<Color> color{};
    friend bool operator==(const CardThemeData&, const CardThemeData&) = default;
};

struct NavigationBarThemeData {
    std::optional<Color> backgroundColor{};
    std::optional<Color> indicatorColor{};
    friend bool operator==(const NavigationBarThemeData&, const NavigationBarThemeData&) = default;
};

// How sliders look: track, thumb and overlay sizes and the colours of their parts. Unset fields
// take the slider's defaults.
struct SliderThemeData {
    std::optional<double> trackHeight{};
    std::optional<double> thumbRadius{};
    std::optional<double> overlayRadius{};
    std::optional<Color> activeTrackColor{};
    std::optional<Color> inactiveTrackColor{};
    std::optional<Color> secondaryActiveTrackColor{};
    std::optional<Color> thumbColor{};
    std::optional<Color> overlayColor{};
    std::optional<Color> activeTickMarkColor{};
    std::optional<Color> inactiveTickMarkColor{};
    std::optional<Color> valueIndicatorColor{};
    // Fields set in `over` replace this theme's.
    [[nodiscard]] SliderThemeData merged(const SliderThemeData& over) const
    {
        SliderThemeData out = *this;
        const auto take = [](auto& field, const auto& other) {
            if (other)
                field = other;
        };
        take(out.trackHeight, over.trackHeight);
        take(out.thumbRadius, over.thumbRadius);
        take(out.overlayRadius, over.overlayRadius);
        take(out.activeTrackColor, over.activeTrackColor);
        take(out.inactiveTrackColor, over.inactiveTrackColor);
        take(out.secondaryActiveTrackColor, over.secondaryActiveTrackColor);
        take(out.thumbColor, over.thumbColor);
        take(out.overlayColor, over.overlayColor);
        take(out.activeTickMarkColor, over.activeTickMarkColor);
        take(out.inactiveTickMarkColor, over.inactiveTickMarkColor);
        take(out.valueIndicatorColor, over.valueIndicatorColor);
        return out;
    }
    friend bool operator==(const SliderThemeData&, const SliderThemeData&) = default;
};

} // namespace tk
