#pragma once

// Contrast ratios between tones (the WCAG ratio of relative luminances, (lighter + 5) /
// (darker + 5) on the 0..100 scale) and the tones that reach a ratio against another tone.
//
// Pure functions; thread-safe.

namespace tk::color_science::contrast {

[[nodiscard]] double ratioOfTones(double toneA, double toneB);
// The darkest tone lighter than `tone` with at least `ratio` against it; -1 when there is none.
[[nodiscard]] double lighter(double tone, double ratio);
// The lightest tone darker than `tone` with at least `ratio` against it; -1 when there is none.
[[nodiscard]] double darker(double tone, double ratio);
// lighter(), or 100 when there is none; darker(), or 0 when there is none.
[[nodiscard]] double lighterUnsafe(double tone, double ratio);
[[nodiscard]] double darkerUnsafe(double tone, double ratio);

} // namespace tk::color_science::contrast
