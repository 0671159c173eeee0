#pragma once

// The Material colour roles as dynamic colours, and the tonal-spot scheme: the default way a
// seed colour becomes a scheme (a calm primary of the seed's hue, muted secondary and neutral
// palettes, a tertiary a sixth of the hue circle away).
//
// Immutable tables; thread-safe.

#include "toolkit/material/color_science/dynamic_color.h"

#include <QString>

#include <cstdint>

namespace tk::color_science {

// The scheme inputs of the tonal-spot variant for a seed.
[[nodiscard]] DynamicScheme tonalSpotScheme(std::uint32_t seedArgb, bool isDark,
                                            double contrastLevel = 0.0);

// The role of that name ("primary", "onSurfaceVariant", ... as ColorScheme names them), or null.
[[nodiscard]] const DynamicColor* materialRole(const QString& name);

} // namespace tk::color_science
