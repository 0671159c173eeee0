#pragma once

// A Material menu shown in the nearest overlay over a barrier that closes it: a column of items
// at a position in the overlay's coordinates, kept inside the overlay (scrolling there when it
// is taller). Used by the dropdown button and the popup menu button, which decide where the menu
// goes.
//
// A menu of entries takes the keyboard when it opens, whatever had the focus before: the arrows
// (and Home/End) move a highlight over the enabled entries, Enter or Space picks the highlighted
// one, Escape closes the menu; when the menu goes away the focus goes back to where it was.
// Entries show a hover and a focus highlight.
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/foundation/rrect.h"
#include "toolkit/widgets/component.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk {

class OverlayEntry;
class RenderBox;

struct MenuOverlayEntry {
    ViewPtr child{};
    bool enabled = true;
    double height = 48;
    EdgeInsets padding{};
    std::function<void()> onSelected{};
};

struct MenuOverlayOptions {
    // Where the menu's top-left corner goes, in the overlay's coordinates.
    Offset position{};
    double minWidth = 112;
    // Exactly this wide instead of as wide as the widest item.
    std::optional<double> width{};
    // Taller menus scroll; a menu taller than the overlay scrolls inside it in any case.
    std::optional<double> maxHeight{};
    // The open menu takes the focus (so that Escape reaches it); a menu that a focused field
    // drives from its keys leaves the focus where it is.
    bool takesFocus = true;
    std::vector<ViewPtr> items{};
    // When set, gives the items at every build of the menu instead of `items` (the owner calls
    // the entry's markNeedsBuild when they change).
    std::function<std::vector<ViewPtr>()> buildItems{};
    // Entries the menu lays out, highlights and drives from the keys; when given, `items` and
    // `buildItems` are not used.
    std::vector<MenuOverlayEntry> entries{};
    // The entry highlighted when the menu opens (the first enabled one when absent).
    std::optional<std::size_t> initialHighlight{};
    double elevation = 3;
    // The surface colour (the theme's card colour when absent) and corners.
    std::optional<Color> color{};
    BorderRadius borderRadius = BorderRadius::circular(4);
    // A tap on the barrier or Escape.
    std::function<void()> onDismiss{};
};

// Opens the menu; null without an overlay. The caller removes the entry.
[[nodiscard]] std::shared_ptr<OverlayEntry> showMenuOverlay(BuildContext& context,
                                                            MenuOverlayOptions options);

// `box`'s rectangle in the coordinates of the overlay nearest `context` (empty without one).
[[nodiscard]] Rect rectInOverlay(BuildContext& context, const RenderBox& box);

} // namespace tk
