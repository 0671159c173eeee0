#pragma once

// "Popover": a floating panel (the "content" child) attached to a view (the "anchor" child),
// shown in the nearest overlay while "open" holds. The element never writes "open": a tap outside
// both anchor and panel reports to "onDismiss", and the document closes the popover by setting
// its variable to false.
//
// The panel is measured against the anchor's rectangle when it is built (QuorlPopoverLayout);
// before the anchor has been laid out it follows the anchor through a layer link instead. Showing
// and hiding never happen while a frame builds, lays out or paints: a change then waits for the
// end of that frame.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlPopoverBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    // Whether the content element declares its own width: a "width" parameter, or "constraints"
    // with a "maxWidth" or "minWidth" key (tested as written, not evaluated).
    [[nodiscard]] static bool declaresWidth(const QuorlElementRef& content);
};

} // namespace quorl
