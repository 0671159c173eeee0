/*
 * Evaluates spring and friction motion in closed form, so position and velocity can be asked for
 * at any time and in any order, without stepping through the time between. The constructors solve
 * the motion once and keep its coefficients; x and dx only evaluate them, and isDone compares the
 * outcome with the tolerance held by the base class.
 */
#include "toolkit/animation/simulation.h"

#include <cmath>
#include <limits>

namespace tk {

Simulation::~Simulation() = default;

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio)
{
    // Critical damping is 2 * sqrt(mass * stiffness): mass 1 and stiffness 100 give 20 at ratio 1
    // and 10 at ratio 0.5.
    return {mass, stiffness, ratio * 2.0 * std::sqrt(mass * stiffness)};
}

// The solution of m·x'' + c·x' + k·x = 0 with x(0) = distance and x'(0) = velocity, whose form
// depends on the sign of c² - 4mk.
SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end,
                                   double velocity, Tolerance tolerance)
    : Simulation(tolerance)
    , m_end(end)
{
    const double m = spring.mass, k = spring.stiffness, c = spring.damping;
    const double distance = start - end;
    // Writing !(m > 0) instead of m <= 0 also catches NaN. Past this point the divisions by 2 * m
    // have a positive divisor.
    if (!(m > 0) || !(k > 0) || !std::isfinite(m) || !std::isfinite(k) || !std::isfinite(c) ||
        !std::isfinite(distance) || !std::isfinite(velocity)) {
        m_kind = Kind::degenerate;
        return;
    }
    const double cmk = c * c - 4 * m * k;
    if (cmk == 0) {
        m_kind = Kind::criticallyDamped;
        m_r1 = -c / (2 * m);
        m_c1 = distance;
        m_c2 = velocity - m_r1 * distance;
    } else if (cmk > 0) {
        m_kind = Kind::overDamped;
        m_r1 = (-c - std::sqrt(cmk)) / (2 * m);
        m_r2 = (-c + std::sqrt(cmk)) / (2 * m);
        // Solves c1 + c2 = distance and r1 * c1 + r2 * c2 = velocity, the conditions at t = 0.
        m_c2 = (velocity - m_r1 * distance) / (m_r2 - m_r1);
        m_c1 = distance - m_c2;
    } else {
        m_kind = Kind::underDamped;
        // r1 is the decay, r2 the angular frequency.
        m_r1 = -c / (2 * m);
        m_r2 = std::sqrt(4 * m * k - c * c) / (2 * m);
        m_c1 = distance;
        m_c2 = (velocity - m_r1 * distance) / m_r2;
    }
}

double SpringSimulation::x(double t) const
{
    switch (m_kind) {
    case Kind::criticallyDamped:
        return m_end + (m_c1 + m_c2 * t) * std::exp(m_r1 * t);
    case Kind::overDamped:
        return m_end + m_c1 * std::exp(m_r1 * t) + m_c2 * std::exp(m_r2 * t);
    case Kind::underDamped:
        return m_end + std::exp(m_r1 * t) * (m_c1 * std::cos(m_r2 * t) + m_c2 * std::sin(m_r2 * t));
    case Kind::degenerate:
        break;
    }
    return m_end;
}

double SpringSimulation::dx(double t) const
{
    switch (m_kind) {
    case Kind::criticallyDamped: {
        const double power = std::exp(m_r1 * t);
        return m_r1 * (m_c1 + m_c2 * t) * power + m_c2 * power;
    }
    case Kind::overDamped:
        return m_c1 * m_r1 * std::exp(m_r1 * t) + m_c2 * m_r2 * std::exp(m_r2 * t);
    case Kind::underDamped: {
        const double power = std::exp(m_r1 * t);
        const double cosine = std::cos(m_r2 * t), sine = std::sin(m_r2 * t);
        return power * ((m_r1 * m_c1 + m_r2 * m_c2) * cosine + (m_r1 * m_c2 - m_r2 * m_c1) * sine);
    }
    case Kind::degenerate:
        break;
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const
{
    // Both tests are needed: an oscillating spring crosses the end at speed, and stands still for
    // an instant at the far point of a swing.
    return std::abs(x(t) - m_end) < tolerance().distance && std::abs(dx(t)) < tolerance().velocity;
}

// The logarithm is computed from the limited m_drag, so m_drag must stay declared before
// m_dragLog. It is negative, as the drag is below 1.
FrictionSimulation::FrictionSimulation(double drag, double position, double velocity,
                                       Tolerance tolerance)
    : Simulation(tolerance)
    // A drag of 0 or 1 (or outside) has no logarithm to divide by; keep it strictly inside.
    , m_drag(std::isfinite(drag) ? std::min(std::max(drag, 1e-12), 1.0 - 1e-12) : 0.5)
    , m_dragLog(std::log(m_drag))
    , m_position(position)
    , m_velocity(velocity)
{}

double FrictionSimulation::x(double t) const
{
    // The integral of the velocity, shifted so that x(0) is the start position.
    return m_position + m_velocity * std::pow(m_drag, t) / m_dragLog - m_velocity / m_dragLog;
}

double FrictionSimulation::dx(double t) const
{
    return m_velocity * std::pow(m_drag, t);
}

bool FrictionSimulation::isDone(double t) const
{
    return std::abs(dx(t)) < tolerance().velocity;
}

double FrictionSimulation::finalX() const
{
    // drag^t tends to 0, which leaves this limit: velocity 100 and drag 0.5 from position 0 end
    // near 144.3.
    return m_position - m_velocity / m_dragLog;
}

double FrictionSimulation::timeAtX(double target) const
{
    if (target == m_position)
        return 0;
    // The motion never turns round, so a target behind the start or beyond finalX is out of reach.
    // The zero test also guards the division below.
    if (m_velocity == 0 || (m_velocity > 0 ? (target < m_position || target > finalX())
                                           : (target > m_position || target < finalX())))
        return std::numeric_limits<double>::infinity();
    // Inverts x(t): a target halfway to finalX at drag 0.5 gives log(0.5) / log(0.5) = 1 second.
    return std::log(m_dragLog * (target - m_position) / m_velocity + 1.0) / m_dragLog;
}

} // namespace tk
