#pragma once

// How a scroll position responds to the user: whether it takes drags and wheel turns at all,
// what happens at the ends (clamped, or bouncing past them and springing back), and how it
// settles after a fling (friction; with paging, a spring to the nearest page).
//
// A value type: a scroll view holds one and hands it to its position.

#include "toolkit/animation/simulation.h"
#include "toolkit/rendering/sliver.h"
#include "toolkit/widgets/scroll_physics_kind.h"

#include <memory>
#include <optional>

namespace tk {

// What physics needs to know of a position.
struct ScrollMetrics {
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
    double pixels = 0;
    double viewportDimension = 0;
    AxisDirection axisDirection = AxisDirection::down;

    bool outOfRange() const { return pixels < minScrollExtent || pixels > maxScrollExtent; }
    bool atEdge() const { return pixels == minScrollExtent || pixels == maxScrollExtent; }
    double extentBefore() const { return std::max(pixels - minScrollExtent, 0.0); }
    double extentInside() const;
    double extentAfter() const { return std::max(maxScrollExtent - pixels, 0.0); }
};

class ScrollPhysics {
public:
    // The platform's own: clamped at the ends on the desktop.
    ScrollPhysics() = default;
    static ScrollPhysics fromKind(ScrollPhysicsKind kind);
    static ScrollPhysics clamping() { return fromKind(ScrollPhysicsKind::clamping); }
    static ScrollPhysics bouncing() { return fromKind(ScrollPhysicsKind::bouncing); }
    static ScrollPhysics alwaysScrollable()
    {
        return fromKind(ScrollPhysicsKind::alwaysScrollable);
    }
    static ScrollPhysics neverScrollable() { return fromKind(ScrollPhysicsKind::neverScrollable); }
    // The same physics settling on whole pages (page views).
    // A page is `pageFraction` of the viewport.
    ScrollPhysics withPaging(double pageFraction = 1.0) const;

    bool bounces() const { return m_bouncing; }
    bool pages() const { return m_paging; }
    bool neverScrolls() const { return m_never; }

    // Whether the user may move the position (drag or wheel).
    bool shouldAcceptUserOffset(const ScrollMetrics& metrics) const;
    // A drag's delta as it moves the position (bouncing resists past the ends).
    double applyPhysicsToUserOffset(const ScrollMetrics& metrics, double offset) const;
    // How much of a move to `value` is refused at the ends (0: all of it is taken).
    double applyBoundaryConditions(const ScrollMetrics& metrics, double value) const;
    // The motion after a release at `velocity` (pixels per second along the scroll offset); null
    // when the position stays where it is.
    std::unique_ptr<Simulation> createBallisticSimulation(const ScrollMetrics& metrics,
                                                          double velocity) const;

    static constexpr double kMinFlingVelocity = 50;
    static constexpr double kMaxFlingVelocity = 8000;
    friend bool operator==(const ScrollPhysics&, const ScrollPhysics&) = default;

private:
    bool m_bouncing = false;
    bool m_always = false;
    bool m_never = false;
    bool m_paging = false;
    double m_pageFraction = 1;
};

} // namespace tk
