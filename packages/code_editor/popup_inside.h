#pragma once

// A popup placed at an origin inside the area of its layer, moved left only as far as it must to
// end inside that area: the hover card of a word near the right edge stays readable whole.

#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/widgets/view.h"

namespace quorl {

class PopupInsideDelegate final : public tk::SingleChildLayoutDelegate {
public:
    explicit PopupInsideDelegate(tk::Offset origin)
        : m_origin(origin)
    {}
    tk::BoxConstraints getConstraintsForChild(const tk::BoxConstraints& constraints) override
    {
        return constraints.loosen();
    }
    tk::Offset getPositionForChild(tk::Size size, tk::Size childSize) override;
    bool shouldRelayout(const tk::SingleChildLayoutDelegate& old) const override;

private:
    tk::Offset m_origin;
};

// The child at `origin` in the layer, kept inside it horizontally; for a Stack's children.
[[nodiscard]] tk::ViewPtr popupInside(tk::Offset origin, tk::ViewPtr child);

} // namespace quorl
