/*
 * Computes the eased value of each curve kind and defines the shared curve constants with their
 * lookup table. A caller enters through Curve::transform, which settles the ends and hands the
 * open interval to the virtual transformInternal. Cubic solves one Bezier axis for its parameter
 * and evaluates the other axis there, and ThreePointCubic rescales t into one of two temporary
 * Cubic pieces. The bounce and elastic curves are reflections, shifts and halvings of two helper
 * functions. Evaluation changes no shared state.
 */
#include "toolkit/animation/curves.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tk {

// Answering both ends here frees the formulas from hitting them exactly: ElasticInCurve with
// period 0.4 would give about -0.001 at t = 0.
double Curve::transform(double t) const
{
    if (!(t > 0.0)) // also catches NaN
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    return transformInternal(t);
}

// --- Decelerate ----------------------------------------------------------------------------------

double DecelerateCurve::transformInternal(double t) const
{
    const double rest = 1.0 - t;
    // At t = 0.5 the rest is 0.5, so the result is already 0.75.
    return 1.0 - rest * rest;
}

// --- Cubic Bezier --------------------------------------------------------------------------------

namespace {

// One coordinate of the Bezier from 0 to 1 with inner control values p1 and p2, in polynomial
// form: ((k3 u + k2) u + k1) u.
struct BezierAxis {
    double k1, k2, k3;

    // The Bezier expanded into powers of u. The three coefficients sum to 1, so at(1) is 1
    // whatever p1 and p2 are: 0.42 and 1 give 1.26, 0.48 and -0.74.
    BezierAxis(double p1, double p2)
        : k1(3.0 * p1)
        , k2(3.0 * (p2 - p1) - 3.0 * p1)
        , k3(1.0 - 3.0 * p1 - (3.0 * (p2 - p1) - 3.0 * p1))
    {}

    double at(double u) const { return ((k3 * u + k2) * u + k1) * u; }
    double slopeAt(double u) const { return (3.0 * k3 * u + 2.0 * k2) * u + k1; }
};

// Bounds the error in x, not in u; where x is nearly flat, u itself may be further off.
constexpr double kSolveTolerance = 1e-10;

// The parameter u in [0, 1] with x(u) = t. Newton's method converges in a few steps where the
// slope is healthy; where it is flat or a step leaves [0, 1] bisection finishes the job, which
// always converges because x grows monotonically when the control x values lie in [0, 1].
double solveForParameter(const BezierAxis& x, double t)
{
    double u = t;
    for (int step = 0; step < 8; ++step) {
        const double error = x.at(u) - t;
        if (std::abs(error) < kSolveTolerance)
            return u;
        const double slope = x.slopeAt(u);
        // Dividing by a near-zero slope would throw the step far away. With inner values 1 and 0
        // the slope is 3(2u - 1)^2, which vanishes at u = 0.5.
        if (std::abs(slope) < 1e-6)
            break;
        const double next = u - error / slope;
        if (next < 0.0 || next > 1.0)
            break;
        u = next;
    }
    // Also reached when eight Newton steps were not enough. The search starts over from the full
    // interval and keeps the solution between low and high.
    double low = 0.0;
    double high = 1.0;
    u = t;
    // The cap ends the loop even if rounding keeps the error above the tolerance; by then the
    // halvings have exhausted the precision of a double.
    for (int step = 0; step < 100; ++step) {
        const double value = x.at(u);
        if (std::abs(value - t) < kSolveTolerance)
            break;
        // Relies on x growing with u: a value that is too small means the solution lies above u.
        if (value < t)
            low = u;
        else
            high = u;
        u = 0.5 * (low + high);
    }
    return u;
}

} // namespace

double Cubic::transformInternal(double t) const
{
    const BezierAxis x(m_a, m_c);
    const BezierAxis y(m_b, m_d);
    return y.at(solveForParameter(x, t));
}

// Exactly at midpoint.x the second piece is used; its transform(0) is 0, so the result is
// midpoint.y and the pieces join without a gap. The heights are divisors, so midpoint.y must be
// neither 0 nor 1.
double ThreePointCubic::transformInternal(double t) const
{
    const bool firstPiece = t < m_midpoint.x;
    const double scaleX = firstPiece ? m_midpoint.x : 1.0 - m_midpoint.x;
    const double scaleY = firstPiece ? m_midpoint.y : 1.0 - m_midpoint.y;
    if (firstPiece) {
        // Maps the control points into the piece's unit box: with the midpoint (0.166666, 0.4), b1
        // = (0.133333, 0.06) becomes about (0.8, 0.15).
        const Cubic piece(m_a1.x / scaleX, m_a1.y / scaleY, m_b1.x / scaleX, m_b1.y / scaleY);
        return piece.transform(t / scaleX) * scaleY;
    }
    const Cubic piece((m_a2.x - m_midpoint.x) / scaleX, (m_a2.y - m_midpoint.y) / scaleY,
                      (m_b2.x - m_midpoint.x) / scaleX, (m_b2.y - m_midpoint.y) / scaleY);
    return piece.transform((t - m_midpoint.x) / scaleX) * scaleY + m_midpoint.y;
}

// --- Bounce --------------------------------------------------------------------------------------

namespace {

// Four parabolic arcs of decreasing height, the last one ending at 1.
double bounce(double t)
{
    // k is 2.75 squared, so the first arc reaches 1 at t = 1 / 2.75. Each later arc is centred on
    // its shift and raised so that it starts and ends at 1 too: the second has half-width 0.5 /
    // 2.75, which adds 0.25 to its low point of 0.75.
    constexpr double k = 7.5625;
    if (t < 1.0 / 2.75)
        return k * t * t;
    if (t < 2.0 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}

} // namespace

// The bounce turned half round about (0.5, 0.5), which puts the small arcs first.
double BounceInCurve::transformInternal(double t) const
{
    return 1.0 - bounce(1.0 - t);
}

double BounceOutCurve::transformInternal(double t) const
{
    return bounce(t);
}

double BounceInOutCurve::transformInternal(double t) const
{
    // Each half runs a whole bounce at half size, and both meet at 0.5. At t = 0.25, bounce(0.5)
    // is 0.765625, giving about 0.117.
    if (t < 0.5)
        return (1.0 - bounce(1.0 - t * 2.0)) * 0.5;
    return bounce(t * 2.0 - 1.0) * 0.5 + 0.5;
}

// --- Elastic -------------------------------------------------------------------------------------

namespace {

// The quarter-period shift makes the sine -1 at u = 0, whatever the period. The elastic curves
// rely on this to land on their end values or join their halves there.
double swing(double u, double period)
{
    const double shift = period / 4.0;
    return std::sin((u - shift) * 2.0 * std::numbers::pi / period);
}

} // namespace

// u runs from -1 to 0 while the factor grows from 2^-10 to 1; at u = 0 the two minus signs give 1.
double ElasticInCurve::transformInternal(double t) const
{
    const double u = t - 1.0;
    return -std::pow(2.0, 10.0 * u) * swing(u, m_period);
}

// Starts at 1 * -1 + 1 = 0, then swings around 1 with a shrinking amplitude.
double ElasticOutCurve::transformInternal(double t) const
{
    return std::pow(2.0, -10.0 * t) * swing(t, m_period) + 1.0;
}

double ElasticInOutCurve::transformInternal(double t) const
{
    // u is 0 at half time, where both branches give 0.5. The period is measured in u, so a swing
    // takes half as much of t as in the one-sided curves.
    const double u = 2.0 * t - 1.0;
    if (u < 0.0)
        return -0.5 * std::pow(2.0, 10.0 * u) * swing(u, m_period);
    return std::pow(2.0, -10.0 * u) * swing(u, m_period) * 0.5 + 1.0;
}

// --- The named curves ----------------------------------------------------------------------------

namespace Curves {
// The constexpr constructors allow constant initialization, so static objects in other files can
// use these curves during their own start-up.
const LinearCurve linear;
const DecelerateCurve decelerate;
const Cubic fastLinearToSlowEaseIn(0.18, 1.0, 0.04, 1.0);
const ThreePointCubic fastEaseInToSlowEaseOut({0.056, 0.024}, {0.108, 0.3085}, {0.198, 0.541},
                                              {0.3655, 1.0}, {0.5465, 0.989});
const Cubic ease(0.25, 0.1, 0.25, 1.0);
const Cubic easeIn(0.42, 0.0, 1.0, 1.0);
const Cubic easeInToLinear(0.67, 0.03, 0.65, 0.09);
const Cubic easeInSine(0.47, 0.0, 0.745, 0.715);
const Cubic easeInQuad(0.55, 0.085, 0.68, 0.53);
const Cubic easeInCubic(0.55, 0.055, 0.675, 0.19);
const Cubic easeInQuart(0.895, 0.03, 0.685, 0.22);
const Cubic easeInQuint(0.755, 0.05, 0.855, 0.06);
const Cubic easeInExpo(0.95, 0.05, 0.795, 0.035);
const Cubic easeInCirc(0.6, 0.04, 0.98, 0.335);
// The negative second value pulls the curve below 0 at the start; easeOutBack mirrors the idea
// with 1.275, rising above 1 before the end.
const Cubic easeInBack(0.6, -0.28, 0.735, 0.045);
const Cubic easeOut(0.0, 0.0, 0.58, 1.0);
const Cubic linearToEaseOut(0.35, 0.91, 0.33, 0.97);
const Cubic easeOutSine(0.39, 0.575, 0.565, 1.0);
const Cubic easeOutQuad(0.25, 0.46, 0.45, 0.94);
const Cubic easeOutCubic(0.215, 0.61, 0.355, 1.0);
const Cubic easeOutQuart(0.165, 0.84, 0.44, 1.0);
const Cubic easeOutQuint(0.23, 1.0, 0.32, 1.0);
const Cubic easeOutExpo(0.19, 1.0, 0.22, 1.0);
const Cubic easeOutCirc(0.075, 0.82, 0.165, 1.0);
const Cubic easeOutBack(0.175, 0.885, 0.32, 1.275);
const Cubic easeInOut(0.42, 0.0, 0.58, 1.0);
const Cubic easeInOutSine(0.445, 0.05, 0.55, 0.95);
const Cubic easeInOutQuad(0.455, 0.03, 0.515, 0.955);
const Cubic easeInOutCubic(0.645, 0.045, 0.355, 1.0);
const ThreePointCubic easeInOutCubicEmphasized({0.05, 0.0}, {0.133333, 0.06}, {0.166666, 0.4},
                                               {0.208333, 0.82}, {0.25, 1.0});
const Cubic easeInOutQuart(0.77, 0.0, 0.175, 1.0);
const Cubic easeInOutQuint(0.86, 0.0, 0.07, 1.0);
const Cubic easeInOutExpo(1.0, 0.0, 0.0, 1.0);
const Cubic easeInOutCirc(0.785, 0.135, 0.15, 0.86);
const Cubic easeInOutBack(0.68, -0.55, 0.265, 1.55);
const Cubic fastOutSlowIn(0.4, 0.0, 0.2, 1.0);
// The x and y values are swapped around, so progress is quick at both ends and its slope falls to
// about 0.18 at the middle.
const Cubic slowMiddle(0.15, 0.85, 0.85, 0.15);
const BounceInCurve bounceIn;
const BounceOutCurve bounceOut;
const BounceInOutCurve bounceInOut;
const ElasticInCurve elasticIn;
const ElasticOutCurve elasticOut;
const ElasticInOutCurve elasticInOut;
} // namespace Curves

std::span<const NamedCurve> namedCurves()
{
    // A new curve needs its extern declaration, its definition, an entry here and a larger size. A
    // size above the number of entries would compile and leave entries with a null curve.
    static const std::array<NamedCurve, 43> table{{
        {"linear", &Curves::linear},
        {"decelerate", &Curves::decelerate},
        {"fastLinearToSlowEaseIn", &Curves::fastLinearToSlowEaseIn},
        {"fastEaseInToSlowEaseOut", &Curves::fastEaseInToSlowEaseOut},
        {"ease", &Curves::ease},
        {"easeIn", &Curves::easeIn},
        {"easeInToLinear", &Curves::easeInToLinear},
        {"easeInSine", &Curves::easeInSine},
        {"easeInQuad", &Curves::easeInQuad},
        {"easeInCubic", &Curves::easeInCubic},
        {"easeInQuart", &Curves::easeInQuart},
        {"easeInQuint", &Curves::easeInQuint},
        {"easeInExpo", &Curves::easeInExpo},
        {"easeInCirc", &Curves::easeInCirc},
        {"easeInBack", &Curves::easeInBack},
        {"easeOut", &Curves::easeOut},
        {"linearToEaseOut", &Curves::linearToEaseOut},
        {"easeOutSine", &Curves::easeOutSine},
        {"easeOutQuad", &Curves::easeOutQuad},
        {"easeOutCubic", &Curves::easeOutCubic},
        {"easeOutQuart", &Curves::easeOutQuart},
        {"easeOutQuint", &Curves::easeOutQuint},
        {"easeOutExpo", &Curves::easeOutExpo},
        {"easeOutCirc", &Curves::easeOutCirc},
        {"easeOutBack", &Curves::easeOutBack},
        {"easeInOut", &Curves::easeInOut},
        {"easeInOutSine", &Curves::easeInOutSine},
        {"easeInOutQuad", &Curves::easeInOutQuad},
        {"easeInOutCubic", &Curves::easeInOutCubic},
        {"easeInOutCubicEmphasized", &Curves::easeInOutCubicEmphasized},
        {"easeInOutQuart", &Curves::easeInOutQuart},
        {"easeInOutQuint", &Curves::easeInOutQuint},
        {"easeInOutExpo", &Curves::easeInOutExpo},
        {"easeInOutCirc", &Curves::easeInOutCirc},
        {"easeInOutBack", &Curves::easeInOutBack},
        {"fastOutSlowIn", &Curves::fastOutSlowIn},
        {"slowMiddle", &Curves::slowMiddle},
        {"bounceIn", &Curves::bounceIn},
        {"bounceOut", &Curves::bounceOut},
        {"bounceInOut", &Curves::bounceInOut},
        {"elasticIn", &Curves::elasticIn},
        {"elasticOut", &Curves::elasticOut},
        {"elasticInOut", &Curves::elasticInOut},
    }};
    // The span stays valid after the return because the table is static.
    return table;
}

} // namespace tk
