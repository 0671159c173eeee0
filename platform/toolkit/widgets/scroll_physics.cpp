/*
 * Turns a position's metrics and a user's input into the move that results: how far a drag pulls,
 * how much of a move is refused, and which motion follows a release. ScrollPhysics holds only
 * settings and keeps no state of a motion. The motion itself lives in the Simulation it returns,
 * which is asked for position and speed at a time in seconds. Simulations work on the range they
 * were created with, so later changes of the extents do not reach them.
 */
#include "toolkit/widgets/scroll_physics.h"

#include <cmath>

namespace tk {

namespace {

// The fraction of a fling's velocity left after one second.
constexpr double kFlingDrag = 0.135;
// How far past an end a bouncing drag may pull, at most, relative to the viewport.
constexpr double kOverscrollResistance = 0.52;

// One description, built on first use, serves page snaps and returns from past an end alike.
const SpringDescription& scrollSpring()
{
    static const SpringDescription spring = SpringDescription::withDampingRatio(0.5, 100, 1.1);
    return spring;
}

Tolerance scrollTolerance()
{
    return Tolerance{.distance = 1.0 / 1000, .time = 1.0 / 1000, .velocity = 1.0 / 100};
}

// Friction that stops at the ends of the range.
class ClampedFrictionSimulation final : public Simulation {
public:
    ClampedFrictionSimulation(double position, double velocity, double min, double max)
        : Simulation(scrollTolerance())
        , m_friction(kFlingDrag, position, velocity, scrollTolerance())
        , m_min(min)
        , m_max(max)
    {}
    // The friction runs on without knowing the range; only what is read from it is limited. In a
    // range of 0 to 1000, a friction value of 1040 reads as 1000, and its speed reads as 0.
    double x(double t) const override { return std::clamp(m_friction.x(t), m_min, m_max); }
    double dx(double t) const override
    {
        const double x = m_friction.x(t);
        return x <= m_min || x >= m_max ? 0 : m_friction.dx(t);
    }
    bool isDone(double t) const override
    {
        const double x = m_friction.x(t);
        return m_friction.isDone(t) || x <= m_min || x >= m_max;
    }

private:
    FrictionSimulation m_friction;
    double m_min;
    double m_max;
};

// Friction inside the range; a spring back to the end once it passes one.
class BouncingSimulation final : public Simulation {
public:
    BouncingSimulation(double position, double velocity, double min, double max)
        : Simulation(scrollTolerance())
        , m_min(min)
        , m_max(max)
    {
        // A start outside the range needs no friction phase: the spring runs from time 0 towards
        // the nearer end, and m_friction stays null.
        if (position < min || position > max) {
            m_spring = std::make_unique<SpringSimulation>(
                scrollSpring(), position, position < min ? min : max, velocity, scrollTolerance());
            m_springStart = 0;
            return;
        }
        m_friction =
            std::make_unique<FrictionSimulation>(kFlingDrag, position, velocity, scrollTolerance());
        // Whether the fling will leave the range is known beforehand from where friction alone
        // would stop. In a range of 0 to 1000, a fling that would stop at 1300 gets a spring that
        // takes over when friction reaches 1000; one that would stop at 800 gets none.
        const double end = m_friction->finalX();
        if (end > max || end < min) {
            const double boundary = end > max ? max : min;
            m_springStart = m_friction->timeAtX(boundary);
            // The spring starts at the boundary and also ends there, and takes over the friction's
            // speed at that instant, so the motion runs on past the end without a jump in speed
            // before it returns. If no finite crossing time is found, friction runs alone.
            if (std::isfinite(m_springStart))
                m_spring = std::make_unique<SpringSimulation>(scrollSpring(), boundary, boundary,
                                                              m_friction->dx(m_springStart),
                                                              scrollTolerance());
        }
    }
    double x(double t) const override
    {
        // The spring counts its time from the takeover, hence the subtraction; dx and isDone make
        // the same switch.
        if (m_spring && t >= m_springStart)
            return m_spring->x(t - m_springStart);
        return m_friction ? m_friction->x(t) : m_min;
    }
    double dx(double t) const override
    {
        if (m_spring && t >= m_springStart)
            return m_spring->dx(t - m_springStart);
        return m_friction ? m_friction->dx(t) : 0;
    }
    bool isDone(double t) const override
    {
        if (m_spring && t >= m_springStart)
            return m_spring->isDone(t - m_springStart);
        // While a spring is still waiting its turn the motion is not done, whatever the friction
        // says, or the return to the end could be cut off.
        return m_friction && !m_spring ? m_friction->isDone(t) : false;
    }

private:
    std::unique_ptr<FrictionSimulation> m_friction;
    std::unique_ptr<SpringSimulation> m_spring;
    double m_springStart = 0;
    double m_min;
    double m_max;
};

} // namespace

double ScrollMetrics::extentInside() const
{
    // Subtracts the part of the viewport that lies past each end. With a viewport of 600, a start
    // of 0 and pixels at -100, 100 is taken off and 500 remains. The viewport extent must not be
    // negative, since it is the upper bound of both clamps.
    return viewportDimension - std::clamp(minScrollExtent - pixels, 0.0, viewportDimension) -
           std::clamp(pixels - maxScrollExtent, 0.0, viewportDimension);
}

ScrollPhysics ScrollPhysics::fromKind(ScrollPhysicsKind kind)
{
    ScrollPhysics physics;
    // Each kind sets one flag at most; clamping is the state with no flag set, the same as a
    // default ScrollPhysics.
    switch (kind) {
    case ScrollPhysicsKind::alwaysScrollable:
        physics.m_always = true;
        break;
    case ScrollPhysicsKind::neverScrollable:
        physics.m_never = true;
        break;
    case ScrollPhysicsKind::bouncing:
        physics.m_bouncing = true;
        break;
    case ScrollPhysicsKind::clamping:
        break;
    }
    return physics;
}

ScrollPhysics ScrollPhysics::withPaging(double pageFraction) const
{
    ScrollPhysics physics = *this;
    physics.m_paging = true;
    // A zero, negative or non-finite fraction falls back to whole viewports, so the page extent is
    // positive whenever the viewport's is.
    physics.m_pageFraction = pageFraction > 0 && std::isfinite(pageFraction) ? pageFraction : 1;
    return physics;
}

bool ScrollPhysics::shouldAcceptUserOffset(const ScrollMetrics& metrics) const
{
    // Never wins over the other flags, paging included. Otherwise always and paging accept input
    // even when the content fits and the range is empty.
    if (m_never)
        return false;
    return m_always || m_paging || metrics.minScrollExtent != metrics.maxScrollExtent;
}

double ScrollPhysics::applyPhysicsToUserOffset(const ScrollMetrics& metrics, double offset) const
{
    if (!m_bouncing || !metrics.outOfRange())
        return offset;
    // Past an end, a pull moves less the farther it already went.
    const double overscrollPast = std::max(metrics.minScrollExtent - metrics.pixels,
                                           metrics.pixels - metrics.maxScrollExtent);
    const bool easing =
        (overscrollPast > 0 && metrics.pixels < metrics.minScrollExtent && offset > 0) ||
        (metrics.pixels > metrics.maxScrollExtent && offset < 0);
    // A pull back towards the range is not resisted, so content follows the drag fully on its way
    // home.
    if (easing)
        return offset;
    const double fraction =
        metrics.viewportDimension > 0 ? overscrollPast / metrics.viewportDimension : 0;
    // With a viewport of 600 and pixels at -150, the fraction is 0.25 and the factor 0.52 * 0.75 *
    // 0.75 = 0.2925, so a delta of -20 moves about -5.85. The cap at 1 brings the factor to 0 one
    // viewport past the end; without it the square would grow again beyond that.
    const double friction = kOverscrollResistance * std::pow(1 - std::min(1.0, fraction), 2);
    return offset * friction;
}

double ScrollPhysics::applyBoundaryConditions(const ScrollMetrics& m, double value) const
{
    // Bouncing refuses nothing here; its resistance is applied to the drag delta beforehand.
    if (m_bouncing)
        return 0;
    if (value < m.pixels && m.pixels <= m.minScrollExtent) // already at or past the start
        return value - m.pixels;
    if (m.maxScrollExtent <= m.pixels && m.pixels < value) // already at or past the end
        return value - m.pixels;
    // Only the part beyond the end is refused: a move from 30 to -10 with a start of 0 returns
    // -10, and the caller stops at 0. A move back towards the range from outside matches none of
    // the cases and is taken whole.
    if (value < m.minScrollExtent && m.minScrollExtent < m.pixels) // hits the start
        return value - m.minScrollExtent;
    if (m.pixels < m.maxScrollExtent && m.maxScrollExtent < value) // hits the end
        return value - m.maxScrollExtent;
    return 0;
}

std::unique_ptr<Simulation> ScrollPhysics::createBallisticSimulation(const ScrollMetrics& m,
                                                                     double velocity) const
{
    velocity = std::clamp(velocity, -kMaxFlingVelocity, kMaxFlingVelocity);
    const double pageExtent = m.viewportDimension * m_pageFraction;
    // Paging comes first, ahead of bouncing and of the out of range case, since its target is
    // clamped into the range anyway.
    if (m_paging && pageExtent > 0) {
        double page = m.pixels / pageExtent;
        if (velocity < -kMinFlingVelocity)
            page -= 0.5;
        else if (velocity > kMinFlingVelocity)
            page += 0.5;
        // Half a page added before rounding makes a fling go on to the next page. With pages of
        // 400 and pixels at 500, page is 1.25: at rest it rounds to 1 and settles on 400, while a
        // velocity of 100 makes it 1.75 and settles on 800.
        const double target =
            std::clamp(std::round(page) * pageExtent, m.minScrollExtent, m.maxScrollExtent);
        if (std::abs(target - m.pixels) < scrollTolerance().distance)
            return nullptr;
        return std::make_unique<SpringSimulation>(scrollSpring(), m.pixels, target, velocity,
                                                  scrollTolerance());
    }
    // Tested before the minimum fling speed, so that a release at zero velocity past an end still
    // gets a motion back.
    if (m.outOfRange()) {
        const double end = m.pixels < m.minScrollExtent ? m.minScrollExtent : m.maxScrollExtent;
        if (m_bouncing)
            return std::make_unique<BouncingSimulation>(m.pixels, velocity, m.minScrollExtent,
                                                        m.maxScrollExtent);
        return std::make_unique<SpringSimulation>(scrollSpring(), m.pixels, end,
                                                  std::min(0.0, velocity), scrollTolerance());
    }
    if (std::abs(velocity) < kMinFlingVelocity)
        return nullptr;
    if (m_bouncing)
        return std::make_unique<BouncingSimulation>(m.pixels, velocity, m.minScrollExtent,
                                                    m.maxScrollExtent);
    // Already at the end it is heading for: there is nothing left to move.
    if ((velocity > 0 && m.pixels >= m.maxScrollExtent) ||
        (velocity < 0 && m.pixels <= m.minScrollExtent))
        return nullptr;
    return std::make_unique<ClampedFrictionSimulation>(m.pixels, velocity, m.minScrollExtent,
                                                       m.maxScrollExtent);
}

} // namespace tk
