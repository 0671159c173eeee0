#pragma once

// How compact a component lays itself out: each unit of density moves its size by 4 logical
// pixels, from -4 (most compact) to 4.

namespace tk {

struct VisualDensity {
    double horizontal = 0;
    double vertical = 0;

    static constexpr double minimumDensity = -4;
    static constexpr double maximumDensity = 4;

    static constexpr VisualDensity standard() { return {0, 0}; }
    static constexpr VisualDensity comfortable() { return {-1, -1}; }
    static constexpr VisualDensity compact() { return {-2, -2}; }
    // The density of the platform the application runs on: desktops are compact.
    static constexpr VisualDensity adaptivePlatformDensity() { return compact(); }

    friend constexpr bool operator==(VisualDensity, VisualDensity) = default;
};

} // namespace tk
