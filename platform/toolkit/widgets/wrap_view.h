#pragma once

// Wrap: children in runs that break onto a new line when the main axis is full. See
// toolkit/rendering/wrap_box.h.

#include "toolkit/rendering/wrap_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <vector>

namespace tk {

class Wrap final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Axis direction = Axis::horizontal;
        WrapAlignment alignment = WrapAlignment::start;
        double spacing = 0;
        WrapAlignment runAlignment = WrapAlignment::start;
        double runSpacing = 0;
        WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
        // The ambient Directionality when absent.
        std::optional<TextDirection> textDirection{};
        VerticalDirection verticalDirection = VerticalDirection::down;
        Clip clipBehavior = Clip::none;
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(Wrap)
};

} // namespace tk
