#pragma once

// The placements of a popover's panel in the overlay.
//
// QuorlPopoverLayout (the measured placement) puts the panel below or above an anchor rectangle
// measured when the panel was built: on the preferred side when it fits there, else on the other
// side when it fits there, else on the preferred side; aligned to the anchor's left edge, centre
// or right edge; shifted by the offset; and clamped into the overlay minus the safe-area padding.
// When the content fits its own width the panel is at least as wide as the anchor. An overlay
// smaller than its padding (the clamp bounds cross) puts the panel at the padding's top-left.
//
// QuorlMatchWidth (the linked placement) gives the panel the width of the anchor at the other end
// of a layer link, read when the panel lays out (the anchor lies earlier in the overlay, so it is
// laid out by then); without a linked anchor the panel keeps its own width.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/rendering/layer_link_boxes.h"
#include "toolkit/rendering/shifted_boxes.h"
#include "toolkit/widgets/render_object_view.h"

#include <QString>

namespace quorl {

class QuorlPopoverLayout final : public tk::SingleChildLayoutDelegate {
public:
    struct Placement {
        // The anchor in the overlay's coordinates.
        tk::Rect anchor{};
        bool fitsContentWidth = true;
        bool above = false;
        // "center", "end"; anything else is the start (the left edge).
        QString align{};
        tk::Offset offset{};
        tk::EdgeInsets padding{};
        bool operator==(const Placement&) const = default;
    };
    explicit QuorlPopoverLayout(Placement placement)
        : m_placement(std::move(placement))
    {}
    const Placement& placement() const { return m_placement; }

    tk::BoxConstraints getConstraintsForChild(const tk::BoxConstraints& constraints) override;
    tk::Offset getPositionForChild(tk::Size size, tk::Size childSize) override;
    bool shouldRelayout(const tk::SingleChildLayoutDelegate& old) const override;

private:
    Placement m_placement;
};

class QuorlMatchWidth final : public tk::SingleChildRenderObjectView {
public:
    struct Props {
        tk::KeyPtr key{};
        tk::LayerLinkPtr link{};
        tk::ViewPtr child{};
    };
    TK_VIEW_CLASS(QuorlMatchWidth)
    TK_VIEW_FACTORY(QuorlMatchWidth)
    explicit QuorlMatchWidth(Props props)
        : tk::SingleChildRenderObjectView(props.key)
        , m_props(std::move(props))
    {}
    const tk::ViewPtr& child() const override { return m_props.child; }
    std::unique_ptr<tk::RenderObject> createRenderObject(tk::BuildContext& context) const override;
    void updateRenderObject(tk::BuildContext& context,
                            tk::RenderObject& renderObject) const override;

private:
    Props m_props;
};

} // namespace quorl
