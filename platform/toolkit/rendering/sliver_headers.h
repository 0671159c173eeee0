#pragma once

// Headers that stay at the top of a viewport, or come back when scrolling towards it.
//
// RenderSliverPersistentHeader shrinks from its maximum extent to its minimum as the viewport
// scrolls past it; its box child is laid out at the header's current extent. Scrolling headers
// then scroll away; pinned ones stay at their minimum extent at the leading edge; floating ones
// come back as soon as the user scrolls towards the start (pinned and floating: they stay
// and grow back).
//
// RenderSliverPinnedHeader: a box child of its own extent that stays at the leading edge.

#include "toolkit/rendering/sliver_adapters.h"

namespace tk {

class RenderSliverPersistentHeader final : public RenderSliverSingleBoxAdapter {
public:
    // Negative or NaN extents count as 0; a minimum above the maximum counts as the maximum.
    void setExtents(double minExtent, double maxExtent);
    double minExtent() const { return m_minExtent; }
    double maxExtent() const { return m_maxExtent; }
    void setPinned(bool pinned);
    void setFloating(bool floating);
    // The extent the child was laid out at in the last layout.
    double childExtent() const { return m_childExtent; }
    // How much of a floating header is scrolled out of view (0: fully shown). Setting it moves
    // the header (a snap animates it) until the user scrolls again.
    double floatingHiddenExtent() const { return m_effectiveScrollOffset; }
    void setFloatingHiddenExtent(double extent);
    QString typeName() const override { return QStringLiteral("RenderSliverPersistentHeader"); }

protected:
    void performLayout() override;

private:
    // The scroll offset the header behaves as if it were at (floating headers lag behind).
    double effectiveScrollOffset();

    double m_minExtent = 0;
    double m_maxExtent = 0;
    bool m_pinned = false;
    bool m_floating = false;
    double m_childExtent = 0;
    std::optional<double> m_lastScrollOffset;
    double m_effectiveScrollOffset = 0;
};

class RenderSliverPinnedHeader final : public RenderSliverSingleBoxAdapter {
public:
    QString typeName() const override { return QStringLiteral("RenderSliverPinnedHeader"); }

protected:
    void performLayout() override;
};

} // namespace tk
