/*
 * Describes animation curves in two forms: as numbers, for code that samples a curve at a moment
 * t, and as text for a CSS transition. The table of cubic curves serves both, so an entry changed
 * there changes the sampled motion and the written text together. Curves that one cubic cannot
 * express, such as the elastic and bouncing ones, exist only in curveValue, and easing answers
 * "ease" for them. transition joins the text form with the duration and delay read from an
 * element.
 */
#include "web_render/curves.h"

#include "base/number_text.h"
#include "base/value_text.h"
#include "web_render/element_read.h"

#include <QHash>

#include <cmath>
#include <numbers>

namespace quorl {

namespace {

// The two inner control points of a cubic from (0, 0) to (1, 1). The y values may leave the range
// 0 to 1, which makes the "Back" curves overshoot. `css` is dereferenced by easing and so must not
// be null.
struct CubicCurve {
    double x1;
    double y1;
    double x2;
    double y2;
    // The CSS timing function; empty for the cubic-bezier text of the control points.
    const char* css;
};

// Built on first use and then shared. The names are matched exactly, including case.
const QHash<QString, CubicCurve>& cubicCurves()
{
    static const QHash<QString, CubicCurve> curves = {
        {QStringLiteral("ease"), {0.25, 0.1, 0.25, 1, "ease"}},
        {QStringLiteral("easeIn"), {0.42, 0, 1, 1, "ease-in"}},
        {QStringLiteral("easeOut"), {0, 0, 0.58, 1, "ease-out"}},
        {QStringLiteral("easeInOut"), {0.42, 0, 0.58, 1, "ease-in-out"}},
        {QStringLiteral("easeInSine"), {0.47, 0, 0.745, 0.715, ""}},
        {QStringLiteral("easeInQuad"), {0.55, 0.085, 0.68, 0.53, ""}},
        {QStringLiteral("easeInCubic"), {0.55, 0.055, 0.675, 0.19, ""}},
        {QStringLiteral("easeInQuart"), {0.895, 0.03, 0.685, 0.22, ""}},
        {QStringLiteral("easeInQuint"), {0.755, 0.05, 0.855, 0.06, ""}},
        {QStringLiteral("easeInExpo"), {0.95, 0.05, 0.795, 0.035, ""}},
        {QStringLiteral("easeInCirc"), {0.6, 0.04, 0.98, 0.335, ""}},
        {QStringLiteral("easeInBack"), {0.6, -0.28, 0.735, 0.045, ""}},
        {QStringLiteral("easeOutSine"), {0.39, 0.575, 0.565, 1, ""}},
        {QStringLiteral("easeOutQuad"), {0.25, 0.46, 0.45, 0.94, ""}},
        {QStringLiteral("easeOutCubic"), {0.215, 0.61, 0.355, 1, ""}},
        {QStringLiteral("easeOutQuart"), {0.165, 0.84, 0.44, 1, ""}},
        {QStringLiteral("easeOutQuint"), {0.23, 1, 0.32, 1, ""}},
        {QStringLiteral("easeOutExpo"), {0.19, 1, 0.22, 1, ""}},
        {QStringLiteral("easeOutCirc"), {0.075, 0.82, 0.165, 1, ""}},
        {QStringLiteral("easeOutBack"), {0.175, 0.885, 0.32, 1.275, ""}},
        {QStringLiteral("easeInOutSine"), {0.445, 0.05, 0.55, 0.95, ""}},
        {QStringLiteral("easeInOutQuad"), {0.455, 0.03, 0.515, 0.955, ""}},
        {QStringLiteral("easeInOutCubic"), {0.645, 0.045, 0.355, 1, ""}},
        {QStringLiteral("easeInOutQuart"), {0.77, 0, 0.175, 1, ""}},
        {QStringLiteral("easeInOutQuint"), {0.86, 0, 0.07, 1, ""}},
        {QStringLiteral("easeInOutExpo"), {1, 0, 0, 1, ""}},
        {QStringLiteral("easeInOutCirc"), {0.785, 0.135, 0.15, 0.86, ""}},
        {QStringLiteral("easeInOutBack"), {0.68, -0.55, 0.265, 1.55, ""}},
        {QStringLiteral("fastOutSlowIn"), {0.4, 0, 0.2, 1, ""}},
        {QStringLiteral("slowMiddle"), {0.15, 0.85, 0.85, 0.15, ""}},
        {QStringLiteral("fastLinearToSlowEaseIn"), {0.18, 1, 0.04, 1, ""}},
        {QStringLiteral("linearToEaseOut"), {0.35, 0.91, 0.33, 0.97, ""}},
        {QStringLiteral("easeInToLinear"), {0.67, 0.03, 0.65, 0.09, ""}},
    };
    return curves;
}

QString cubicBezierText(const CubicCurve& curve)
{
    return QStringLiteral("cubic-bezier(") + formatShortestDouble(curve.x1) + QStringLiteral(", ") +
           formatShortestDouble(curve.y1) + QStringLiteral(", ") + formatShortestDouble(curve.x2) +
           QStringLiteral(", ") + formatShortestDouble(curve.y2) + u')';
}

constexpr double kElasticPeriod = 0.4;

// The 0.1 is a quarter of kElasticPeriod and has to change with it: it makes the sine -1 at t = 1,
// so the result there is exactly 1. At t = 0 the formula leaves about -0.001, not 0, which is why
// curveValue answers both ends itself.
double elasticIn(double t)
{
    return -std::pow(2, 10 * (t - 1)) *
           std::sin((t - 1 - 0.1) * 2 * std::numbers::pi / kElasticPeriod);
}

double elasticOut(double t)
{
    return std::pow(2, -10 * t) * std::sin((t - 0.1) * 2 * std::numbers::pi / kElasticPeriod) + 1;
}

double elasticInOut(double t)
{
    // Maps t to -1 to 1, with the halves meeting at u = 0. Both formulas give 0.5 there, so the
    // motion has no jump.
    const double u = 2 * t - 1;
    const double a = (u - 0.1) * 2 * std::numbers::pi / kElasticPeriod;
    if (u < 0)
        return -0.5 * std::pow(2, 10 * u) * std::sin(a);
    return std::pow(2, -10 * u) * std::sin(a) * 0.5 + 1;
}

// Four arcs of one parabola. 7.5625 is 2.75 squared, so the first arc reaches 1 at s = 1 / 2.75.
// Each later arc is shifted to its own centre and raised so that it starts and ends at 1, dipping
// to 0.75, 0.9375 and 0.984375 in turn.
double bounce(double s)
{
    if (s < 1 / 2.75)
        return 7.5625 * s * s;
    if (s < 2 / 2.75) {
        s -= 1.5 / 2.75;
        return 7.5625 * s * s + 0.75;
    }
    if (s < 2.5 / 2.75) {
        s -= 2.25 / 2.75;
        return 7.5625 * s * s + 0.9375;
    }
    s -= 2.625 / 2.75;
    return 7.5625 * s * s + 0.984375;
}

struct Point {
    double x;
    double y;
};

// Two cubics joined at `middle`, which must lie strictly between 0 and 1 in both directions,
// because threePoint divides by its distance from either end.
struct ThreePointCurve {
    Point a1;
    Point b1;
    Point middle;
    Point a2;
    Point b2;
};

// Stretches each half to the unit square, lets bezier solve it there and scales the answer back.
// At t = m.x the second half starts from bezier's 0 and gives m.y, so the halves join.
double threePoint(const ThreePointCurve& curve, double t)
{
    const Point& m = curve.middle;
    if (t < m.x) {
        const double sx = m.x;
        const double sy = m.y;
        return sy * WebCurves::bezier(curve.a1.x / sx, curve.a1.y / sy, curve.b1.x / sx,
                                      curve.b1.y / sy, t / sx);
    }
    const double sx = 1 - m.x;
    const double sy = 1 - m.y;
    return m.y + sy * WebCurves::bezier((curve.a2.x - m.x) / sx, (curve.a2.y - m.y) / sy,
                                        (curve.b2.x - m.x) / sx, (curve.b2.y - m.y) / sy,
                                        (t - m.x) / sx);
}

const ThreePointCurve kFastEaseInToSlowEaseOut = {
    {0.056, 0.024}, {0.108, 0.3085}, {0.198, 0.541}, {0.3655, 1.0}, {0.5465, 0.989}};
const ThreePointCurve kEaseInOutCubicEmphasized = {
    {0.05, 0}, {0.133333, 0.06}, {0.166666, 0.4}, {0.208333, 0.82}, {0.25, 1.0}};

} // namespace

// The curve gives x and y for a parameter u, while callers ask for y at x = t. Up to five Newton
// steps from u = t look for the u whose x is t, and y is then taken at that u. A t outside 0 to 1
// is held at the nearer end.
double WebCurves::bezier(double x1, double y1, double x2, double y2, double t)
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    double u = t;
    for (int step = 0; step < 5; ++step) {
        const double v = 1 - u;
        const double x = 3 * v * v * u * x1 + 3 * v * u * u * x2 + u * u * u;
        const double slope = 3 * v * v * x1 + 6 * v * u * (x2 - x1) + 3 * u * u * (1 - x2);
        // Dividing by a slope near zero would throw u far away. For easeInOutExpo at t = 0.5 the
        // slope is 0.75 - 1.5 + 0.75 = 0, and u = 0.5 is already the answer.
        if (std::fabs(slope) < 1e-6)
            break;
        u -= (x - t) / slope;
    }
    const double v = 1 - u;
    return 3 * v * v * u * y1 + 3 * v * u * u * y2 + u * u * u;
}

double WebCurves::curveValue(const QString& name, double t)
{
    if (name == u"linear")
        return t;
    if (const auto cubic = cubicCurves().constFind(name); cubic != cubicCurves().constEnd())
        return bezier(cubic->x1, cubic->y1, cubic->x2, cubic->y2, t);
    if (name == u"decelerate")
        return 1 - (1 - t) * (1 - t);
    if (name == u"elasticIn" || name == u"elasticOut" || name == u"elasticInOut") {
        if (t == 0 || t == 1)
            return t;
        return name == u"elasticIn"    ? elasticIn(t)
               : name == u"elasticOut" ? elasticOut(t)
                                       : elasticInOut(t);
    }
    if (name == u"bounceOut")
        return bounce(t);
    // The entry bounce is the exit bounce turned around in time and value.
    if (name == u"bounceIn")
        return 1 - bounce(1 - t);
    // Each half plays a whole bounce at double speed and half height: t = 0.25 gives (1 -
    // bounce(0.5)) * 0.5, which is (1 - 0.765625) * 0.5 = 0.1171875.
    if (name == u"bounceInOut")
        return t < 0.5 ? (1 - bounce(1 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5;
    if (name == u"fastEaseInToSlowEaseOut")
        return threePoint(kFastEaseInToSlowEaseOut, t);
    if (name == u"easeInOutCubicEmphasized")
        return threePoint(kEaseInOutCubicEmphasized, t);
    // An unknown name moves like "easeOut", whereas easing writes "ease" for it.
    return bezier(0, 0, 0.58, 1, t);
}

QString WebCurves::easing(const Value& value)
{
    if (value.isNull())
        return QStringLiteral("ease");
    const QString name = valueToText(value);
    if (name == u"linear")
        return name;
    const auto cubic = cubicCurves().constFind(name);
    if (cubic == cubicCurves().constEnd())
        return QStringLiteral("ease");
    if (*cubic->css)
        return QString::fromLatin1(cubic->css);
    return cubicBezierText(*cubic);
}

std::optional<std::int64_t> WebCurves::durationMsOf(const Value& value)
{
    if (value.isDuration())
        return value.toDuration().inMilliseconds();
    if (value.isInt())
        return value.toInt();
    if (value.isDouble()) {
        // The limit lies just under the largest 64-bit integer, about 9.22e18; converting a double
        // beyond that range is undefined behaviour.
        const double rounded = std::round(value.toDouble());
        // Infinities and not-a-number have no whole number; past the 64-bit range neither.
        if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18)
            return std::nullopt;
        return static_cast<std::int64_t>(rounded);
    }
    return std::nullopt;
}

std::int64_t WebCurves::durationMs(const QuorlElement& element)
{
    const std::optional<Value> duration = ElementRead::read(element, QStringLiteral("duration"));
    // A missing duration and one that cannot be read both fall back to 300 ms.
    return (duration ? durationMsOf(*duration) : std::nullopt).value_or(300);
}

QString WebCurves::transition(const QuorlElement& element, const QString& property)
{
    const std::optional<Value> curve = ElementRead::read(element, QStringLiteral("curve"));
    const std::optional<Value> delayValue = ElementRead::read(element, QStringLiteral("delay"));
    const std::int64_t delay = (delayValue ? durationMsOf(*delayValue) : std::nullopt).value_or(0);
    // CSS takes the first time as the duration and the second as the delay, so this order matters:
    // "opacity" with 300 ms, "easeIn" and a delay of 100 gives "opacity 300ms ease-in 100ms". A
    // delay of zero or less is left out.
    QString text = property + u' ' + intToText(durationMs(element)) + QStringLiteral("ms ") +
                   easing(curve.value_or(Value()));
    if (delay >= 1)
        text += u' ' + intToText(delay) + QStringLiteral("ms");
    return text;
}

} // namespace quorl
