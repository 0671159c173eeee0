#pragma once

// The "Image" element: a picture from the project folder, a network address or inline data. A
// path or address ending in ".svg" (in any case) is drawn as a vector, everything else as a
// raster image. Wherever there is nothing to show (no source, an invalid reference, a picture
// that failed, one still loading) a box of the requested width and height stands in, so the
// layout around the element does not jump. Project pictures are built again, with fresh
// providers, whenever the project's images change.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlImageBuilder final : public QuorlWidgetBuilder {
public:
    // The element ignores any child.
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;
};

} // namespace quorl
