#pragma once

// The "Markdown" element: Markdown written inline, or loaded from a project file ("src") through
// the data loader of the element's runtime scope (else the host's), whose paths stay inside the
// project.
//
// Loads are remembered per engine by scope and path, so every element showing one file in one
// scope loads it once. A load that fails is not remembered (the next build tries again), and
// clearMemo() forgets every load, so a file edited or added later shows on the next render.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlMarkdownBuilder final : public QuorlWidgetBuilder {
public:
    // The element ignores any child.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

    // Forgets every remembered load of the current engine.
    static void clearMemo();
    // How many loads the current engine remembers (pending and finished).
    [[nodiscard]] static int memoSize();
    // How many loads of the current engine are still running.
    [[nodiscard]] static int pendingLoads();
};

} // namespace quorl
