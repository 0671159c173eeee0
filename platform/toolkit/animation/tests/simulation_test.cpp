/*
 * Checks the spring and friction simulations, which give position x(t) and velocity dx(t) in
 * closed form. Springs are tested against their differential equation by
 * expectSolvesSpringEquation(), then for overshoot and settling. Friction is tested against its
 * decay law, its resting point and the inverse, timeAtX(). Inputs that would break the formulas,
 * such as no mass or an unusable drag, have tests of their own.
 */
#include "toolkit/animation/simulation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tk {
namespace simulation_test {

// The spring's position must satisfy m·x'' + c·x' + k·(x - end) = 0; checked numerically from
// dx, so the closed forms are compared against the equation rather than against themselves.
void expectSolvesSpringEquation(const SpringDescription& s, const SpringSimulation& sim, double end)
{
    // Central differences with this step have an error of order h squared. The earliest sample,
    // 0.05, is far larger than h, so t - h never falls before the start.
    const double h = 1e-5;
    for (double t : {0.05, 0.2, 0.5, 1.0}) {
        const double acceleration = (sim.dx(t + h) - sim.dx(t - h)) / (2 * h);
        const double residual =
            s.mass * acceleration + s.damping * sim.dx(t) + s.stiffness * (sim.x(t) - end);
        EXPECT_NEAR(residual, 0.0, 1e-3) << "t=" << t;
        // Ties dx to x; the residual alone would not show directly that one is the derivative of
        // the other.
        EXPECT_NEAR(sim.dx(t), (sim.x(t + h) - sim.x(t - h)) / (2 * h), 1e-4) << "t=" << t;
    }
}

TEST(SpringSimulation, EachDampingKindStartsRightAndSolvesTheEquation)
{
    struct Case {
        const char* name;
        SpringDescription spring;
        SpringSimulation::Kind kind;
    };
    // Critical damping for mass 1 and stiffness 100 is 2 * sqrt(100) = 20, so the ratios give
    // dampings of 20, 6 and 40.
    const Case cases[] = {
        {"critical", SpringDescription::withDampingRatio(1, 100, 1.0),
         SpringSimulation::Kind::criticallyDamped},
        {"under", SpringDescription::withDampingRatio(1, 100, 0.3),
         SpringSimulation::Kind::underDamped},
        {"over", SpringDescription::withDampingRatio(1, 100, 2.0),
         SpringSimulation::Kind::overDamped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpringSimulation sim(c.spring, 0, 100, 50);
        EXPECT_EQ(sim.kind(), c.kind);
        EXPECT_NEAR(sim.x(0), 0, 1e-9);
        EXPECT_NEAR(sim.dx(0), 50, 1e-9);
        expectSolvesSpringEquation(c.spring, sim, 100);
        EXPECT_FALSE(sim.isDone(0.1));
        EXPECT_TRUE(sim.isDone(10));
        // The overdamped spring is the slowest, decaying at about 2.68 per second, yet after 10
        // seconds almost nothing of the distance is left.
        EXPECT_NEAR(sim.x(10), 100, 1e-3);
    }
}

TEST(SpringSimulation, UnderdampedOvershootsAndCriticalDoesNot)
{
    SpringSimulation under(SpringDescription::withDampingRatio(1, 100, 0.2), 0, 1, 0);
    SpringSimulation critical(SpringDescription::withDampingRatio(1, 100, 1.0), 0, 1, 0);
    double maxUnder = 0, maxCritical = 0;
    for (double t = 0; t < 3; t += 0.01) {
        maxUnder = std::max(maxUnder, under.x(t));
        maxCritical = std::max(maxCritical, critical.x(t));
    }
    // At a ratio of 0.2 the first peak is about 1.53, near t = 0.32, well inside the sampled
    // range.
    EXPECT_GT(maxUnder, 1.3);
    EXPECT_LE(maxCritical, 1.0);
}

TEST(SpringSimulation, SpringWithoutMassSitsAtTheEnd)
{
    // The start is 0 but the mass is 0 too, and the motion divides by mass, so the spring is taken
    // as already at rest at 5.
    SpringSimulation sim({0, 100, 10}, 0, 5, 1);
    EXPECT_EQ(sim.x(0), 5);
    EXPECT_TRUE(sim.isDone(0));
}

TEST(FrictionSimulation, SlowsByTheDragAndStopsAtItsFinalPosition)
{
    FrictionSimulation sim(0.135, 100, 1000);
    EXPECT_DOUBLE_EQ(sim.x(0), 100);
    EXPECT_DOUBLE_EQ(sim.dx(0), 1000);
    // The velocity is 1000 * 0.135^t, so one second leaves 135.
    EXPECT_NEAR(sim.dx(1), 135, 1e-9);
    // The velocity summed over all time is 1000 / 2.0025, about 499.4, which puts the resting
    // point near 599.4.
    EXPECT_NEAR(sim.finalX(), 100 + 1000 / -std::log(0.135), 1e-9);
    EXPECT_FALSE(sim.isDone(1));
    EXPECT_TRUE(sim.isDone(20));
    EXPECT_NEAR(sim.x(20), sim.finalX(), 1e-3);
    // Going back from a position to the time the motion reaches it.
    EXPECT_NEAR(sim.x(sim.timeAtX(500)), 500, 1e-9);
    // Infinity means never reached: one target lies past the resting point, the other behind a
    // start that moves away from it.
    EXPECT_TRUE(std::isinf(sim.timeAtX(sim.finalX() + 1)));
    EXPECT_TRUE(std::isinf(sim.timeAtX(50)));
}

TEST(FrictionSimulation, DragWithoutLogarithmIsKeptUsable)
{
    // The logarithm is infinite for 0, zero for 1 (a division by zero) and NaN for the other two.
    for (double drag : {0.0, 1.0, -3.0, std::nan("")}) {
        FrictionSimulation sim(drag, 0, 10);
        EXPECT_TRUE(std::isfinite(sim.x(0.5))) << drag;
        EXPECT_TRUE(std::isfinite(sim.finalX())) << drag;
    }
}

} // namespace simulation_test
} // namespace tk
