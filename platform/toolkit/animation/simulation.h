#pragma once

// Simulations: a position and a velocity as functions of time in seconds, and when the motion is
// done. Animation controllers run them (fling and animateWith); scroll physics uses them too.
//
//   SpringSimulation    a damped spring from a start position and velocity to an end position
//   FrictionSimulation  motion slowed by a drag coefficient until it nearly stops
//
// Immutable after construction; any thread.

namespace tk {

// How close counts as arrived: distances and velocities below these are zero.
struct Tolerance {
    double distance = 1e-3;
    double time = 1e-3;
    double velocity = 1e-3;
};

class Simulation {
public:
    explicit Simulation(Tolerance tolerance = {})
        : m_tolerance(tolerance)
    {}
    virtual ~Simulation();

    virtual double x(double time) const = 0;
    virtual double dx(double time) const = 0;
    virtual bool isDone(double time) const = 0;
    const Tolerance& tolerance() const { return m_tolerance; }

private:
    Tolerance m_tolerance;
};

struct SpringDescription {
    double mass = 1;
    double stiffness = 100;
    double damping = 20;

    // The damping for a ratio of the critical damping: 1 is critically damped, below 1 it
    // oscillates, above 1 it creeps.
    static SpringDescription withDampingRatio(double mass, double stiffness, double ratio = 1.0);
};

// A spring pulling a mass from `start` (moving at `velocity`) towards `end`. A spring with a
// non-positive mass or stiffness cannot move: it sits at the end at once.
class SpringSimulation final : public Simulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                     Tolerance tolerance = {});

    double x(double time) const override;
    double dx(double time) const override;
    bool isDone(double time) const override;

    double end() const { return m_end; }
    enum class Kind { criticallyDamped, underDamped, overDamped, degenerate };
    Kind kind() const { return m_kind; }

private:
    double m_end;
    Kind m_kind = Kind::degenerate;
    // Roots and coefficients of the solution (their meaning depends on the kind).
    double m_r1 = 0, m_r2 = 0, m_c1 = 0, m_c2 = 0;
};

// Motion slowed by drag: velocity(t) = velocity * drag^t, for a drag coefficient between 0 and
// 1 (the fraction of the velocity left after one second). Done once the velocity falls below the
// tolerance.
class FrictionSimulation final : public Simulation {
public:
    FrictionSimulation(double drag, double position, double velocity, Tolerance tolerance = {});

    double x(double time) const override;
    double dx(double time) const override;
    bool isDone(double time) const override;
    // Where the motion ends.
    double finalX() const;
    // The time at which the motion reaches `x`, or infinity when it never does.
    double timeAtX(double x) const;

private:
    double m_drag;
    double m_dragLog;
    double m_position;
    double m_velocity;
};

} // namespace tk
