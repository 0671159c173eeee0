/*
 * Places a popover's panel in two independent ways. The layout delegate first bounds the panel's
 * size by the overlay and its padding, then turns the size the panel took into a position beside
 * the measured anchor. The width-matching box instead reads the anchor's width through a layer
 * link at layout, and checks it again at paint, because the anchor may appear or change in
 * between.
 */
#include "render/builders/overlays/popover_layout.h"

#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/scheduler/scheduler.h"
#include "toolkit/widgets/binding.h"

namespace quorl {

// ---- QuorlPopoverLayout

tk::BoxConstraints QuorlPopoverLayout::getConstraintsForChild(const tk::BoxConstraints& constraints)
{
    const tk::Size overlay = constraints.biggest();
    const tk::EdgeInsets& pad = m_placement.padding;
    // An overlay 400 wide with padding 10 on each side leaves 380. The clamp keeps the limit from
    // going negative when the padding is wider than the overlay.
    const double maxWidth = tk::safeClamp(overlay.width - pad.left - pad.right, 0, overlay.width);
    const double maxHeight =
        tk::safeClamp(overlay.height - pad.top - pad.bottom, 0, overlay.height);
    // Clamped to maxWidth so that the constraints stay valid: with a maximum of 380, an anchor of
    // 120 gives a minimum of 120, and one of 500 gives 380.
    const double minWidth =
        m_placement.fitsContentWidth ? tk::safeClamp(m_placement.anchor.width(), 0, maxWidth) : 0;
    return {minWidth, maxWidth, 0, maxHeight};
}

tk::Offset QuorlPopoverLayout::getPositionForChild(tk::Size size, tk::Size childSize)
{
    const tk::Rect& a = m_placement.anchor;
    const tk::EdgeInsets& pad = m_placement.padding;
    const tk::Offset& shift = m_placement.offset;
    const double w = childSize.width;
    const double h = childSize.height;

    // The offset moves both candidates the same way, so a positive dy lowers the panel even when
    // it sits above. For an overlay 600 high without padding or offset, an anchor from 500 to 540
    // and a panel 100 high, below ends at 640 and does not fit; above starts at 400 and is taken.
    const double below = a.bottom + shift.dy;
    const double above = a.top - h + shift.dy;
    const double bottomLimit = size.height - pad.bottom;
    const bool fitsBelow = below + h <= bottomLimit;
    const bool fitsAbove = above >= pad.top;
    double choice;
    if (m_placement.above)
        choice = fitsAbove ? above : fitsBelow ? below : above;
    else
        choice = fitsBelow ? below : fitsAbove ? above : below;
    // The largest y that still keeps the panel's bottom inside the limit, but not less than the
    // top padding: a limit of 580 and a height of 100 give 480.
    const double lowest = tk::safeClamp(bottomLimit - h, pad.top, bottomLimit);
    const double y = tk::safeClamp(choice, pad.top, lowest);

    // For an anchor from 100 to 200 and a panel 60 wide, start gives 100, center 120 and end 140,
    // before the offset and the clamp.
    double start = a.left;
    if (m_placement.align == u"center")
        start = (a.left + a.right) / 2 - w / 2;
    else if (m_placement.align == u"end")
        start = a.right - w;
    const double rightmost =
        tk::safeClamp(size.width - pad.right - w, pad.left, size.width - pad.right);
    const double x = tk::safeClamp(start + shift.dx, pad.left, rightmost);
    return {x, y};
}

// Every field of the placement takes part in the comparison, so a new field is covered without a
// change here.
bool QuorlPopoverLayout::shouldRelayout(const tk::SingleChildLayoutDelegate& old) const
{
    const auto* previous = dynamic_cast<const QuorlPopoverLayout*>(&old);
    return !previous || !(previous->m_placement == m_placement);
}

// ---- QuorlMatchWidth

namespace {

// Lays its child out at the linked anchor's width (within its own constraints) when the link
// knows that width; otherwise as a plain proxy.
class RenderQuorlMatchWidth final : public tk::RenderProxyBox {
public:
    ~RenderQuorlMatchWidth() override { *m_alive = false; }

    void setLink(tk::LayerLinkPtr link)
    {
        if (link == m_link)
            return;
        m_link = std::move(link);
        markNeedsLayout();
    }
    QString typeName() const override { return QStringLiteral("RenderQuorlMatchWidth"); }

    // The anchor may have changed its width (or appeared) after this box was laid out: then it
    // lays out again after this frame.
    void paint(tk::PaintingContext& context, tk::Offset offset) override
    {
        tk::RenderProxyBox::paint(context, offset);
        // Compares the width the child was laid out for with the one the link reports now. The
        // queued flag keeps repeated paints from adding more than one callback.
        if (anchorWidth() == m_laidOutFor || m_relayoutQueued)
            return;
        m_relayoutQueued = true;
        // The callback may run after this box is destroyed, so it holds its own share of the alive
        // flag and reads that before touching any member.
        tk::Binding::current().scheduler().addPostFrameCallback([this, alive = m_alive](Duration) {
            if (!*alive)
                return;
            // Cleared even when the box is detached, so that a later paint can queue again.
            m_relayoutQueued = false;
            if (attached())
                markNeedsLayout();
        });
    }

protected:
    void performLayout() override
    {
        tk::RenderBox* box = child();
        if (!box) {
            setSize(constraints().smallest());
            return;
        }
        m_laidOutFor = anchorWidth();
        box->layout(childConstraints(constraints()), tk::ParentUsesSize::Yes);
        setSize(constraints().constrain(box->size()));
    }
    // Uses the same child constraints as the real layout so that both agree on the size, but
    // leaves m_laidOutFor alone because nothing is laid out.
    tk::Size computeDryLayout(const tk::BoxConstraints& constraints) override
    {
        tk::RenderBox* box = child();
        return box ? constraints.constrain(box->dryLayout(childConstraints(constraints)))
                   : constraints.smallest();
    }

private:
    std::optional<double> anchorWidth() const
    {
        const std::optional<tk::Size> anchor = m_link ? m_link->leaderSize() : std::nullopt;
        return anchor ? std::optional<double>(anchor->width) : std::nullopt;
    }

    tk::BoxConstraints childConstraints(const tk::BoxConstraints& constraints) const
    {
        const std::optional<tk::Size> anchor = m_link ? m_link->leaderSize() : std::nullopt;
        if (!anchor)
            return constraints;
        tk::BoxConstraints tight = constraints;
        // Equal minimum and maximum force the width, held within the parent's range: an anchor of
        // 300 under a maximum of 200 gives 200. The height limits stay as they were.
        tight.minWidth = tight.maxWidth = constraints.constrainWidth(anchor->width);
        return tight;
    }

    tk::LayerLinkPtr m_link;
    // Empty also when the last layout found no anchor width, so an anchor that appears later
    // counts as a change.
    std::optional<double> m_laidOutFor;
    bool m_relayoutQueued = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

std::unique_ptr<tk::RenderObject>
QuorlMatchWidth::createRenderObject(tk::BuildContext& context) const
{
    return tk::createConfigured<RenderQuorlMatchWidth>(*this, context);
}

// Passing the same link again causes no layout, since setLink returns early.
void QuorlMatchWidth::updateRenderObject(tk::BuildContext&, tk::RenderObject& renderObject) const
{
    tk::renderObjectAs<RenderQuorlMatchWidth>(renderObject).setLink(m_props.link);
}

} // namespace quorl

TK_DEFINE_VIEW_FACTORY(quorl::QuorlMatchWidth)
