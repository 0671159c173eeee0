#pragma once

// The product's default scheme: what a page shows when its project names no theme, the same on
// the command line, in the viewer, in the editor's preview and on the web. It is seeded with the
// violet of the editor's own interface, in a light and a dark mode.

#include "base/value.h"
#include "base/value_map.h"

#include "toolkit/foundation/color.h"

#include <QString>

#include <optional>

namespace quorl {

inline constexpr tk::Color kDefaultThemeSeed = tk::Color(0xFF6D3BF5);

// {"brightness": mode, "colors": {"primary": P}} for "light" or "dark" (or another mode, which
// is given the light colours): P is the seed in light mode and the primary role of the seed's
// dark scheme in dark mode.
[[nodiscard]] MapRef defaultThemeDocument(const QString& mode, tk::Color seed = kDefaultThemeSeed);

// "light" and "dark" to their default documents, in that order.
[[nodiscard]] ValueMap defaultThemeDocuments(tk::Color seed = kDefaultThemeSeed);

} // namespace quorl
