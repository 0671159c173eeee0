#pragma once

// A Material menu shown in the nearest overlay over a barrier that closes it: a column of items
// at a position in the overlay's coordinates, kept inside the overlay. Used by the dropdown button
// and the popup menu button, which decide where the menu goes.
//
// Engine thread only.

#include "toolkit/foundation/geometry.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>
#include <vector>

namespace tk {

class OverlayEntry;
class RenderBox;

struct MenuOverlayOptions {
    // Where the menu's top-left corner goes, in the overlay's coordinates.
    Offset position{};
    double minWidth = 112;
    std::vector<ViewPtr> items{};
    // A tap on the barrier or Escape.
    std::function<void()> onDismiss{};
};

// Opens the menu; null without an overlay. The caller removes the entry.
[[nodiscard]] std::shared_ptr<OverlayEntry> showMenuOverlay(BuildContext& context,
                                                            MenuOverlayOptions options);

// `box`'s rectangle in the coordinates of the overlay nearest `context` (empty without one).
[[nodiscard]] Rect rectInOverlay(BuildContext& context, const RenderBox& box);

} // namespace tk
