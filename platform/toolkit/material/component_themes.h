#pragma once

// Per-component colour overrides a theme carries for Material components: app bars, elevated
// buttons, input decorations, cards and navigation bars. An unset colour leaves the component's
// default, which follows the colour scheme.

#include "toolkit/foundation/color.h"

#include <optional>

namespace tk {

struct AppBarThemeData {
    std::optional<Color> backgroundColor{};
    std::optional<Color> foregroundColor{};
    friend bool operator==(const AppBarThemeData&, const AppBarThemeData&) = default;
};

// The standard elevated-button style with its two main colours replaced.
struct ElevatedButtonThemeData {
    std::optional<Color> backgroundColor{};
    std::optional<Color> foregroundColor{};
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

} // namespace tk
