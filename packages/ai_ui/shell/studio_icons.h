#pragma once

// The studio's icon names and their glyphs in the Lucide icon font.

#include "toolkit/widgets/icon.h"

#include <QString>

namespace quorl {

// The glyph of an icon name ("house", "folder", "layout_template", ...); a dot for an unknown
// name.
[[nodiscard]] tk::IconData studioIcon(const QString& name);

} // namespace quorl
