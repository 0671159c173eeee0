#pragma once

// Easing curves: maps from animation progress t in [0, 1] to eased progress.
//
// Every curve maps 0 to 0 and 1 to 1 exactly; in between a curve may leave [0, 1] (the "back"
// and elastic curves overshoot). The named curves under `Curves` are immutable constants with
// static storage: views, tweens and controllers hold them by reference or pointer and never own
// them. All types are immutable and safe to share between threads.

#include <span>
#include <string_view>

namespace tk {

class Curve {
public:
    constexpr Curve() = default;
    constexpr virtual ~Curve() = default;
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;

    // The eased value at t. t is clamped into [0, 1] (a NaN counts as 0); 0 and 1 come back
    // unchanged, every other t goes to transformInternal.
    [[nodiscard]] double transform(double t) const;

protected:
    [[nodiscard]] virtual double transformInternal(double t) const = 0;
};

class LinearCurve final : public Curve {
protected:
    double transformInternal(double t) const override { return t; }
};

// 1 - (1 - t)^2: starts fast and slows down to rest.
class DecelerateCurve final : public Curve {
protected:
    double transformInternal(double t) const override;
};

// The cubic Bezier easing from (0, 0) to (1, 1) with control points (a, b) and (c, d), as the CSS
// cubic-bezier timing function: the curve parameter whose x is t is solved for, its y is the
// result. a and c must lie in [0, 1] so x grows monotonically; b and d may leave it (overshoot).
class Cubic final : public Curve {
public:
    constexpr Cubic(double a, double b, double c, double d)
        : m_a(a)
        , m_b(b)
        , m_c(c)
        , m_d(d)
    {}

    double a() const { return m_a; }
    double b() const { return m_b; }
    double c() const { return m_c; }
    double d() const { return m_d; }

protected:
    double transformInternal(double t) const override;

private:
    double m_a, m_b, m_c, m_d;
};

struct CurvePoint {
    double x;
    double y;
};

// Two cubic Bezier pieces joined at `midpoint`, with all four control points given in the
// coordinates of the whole curve. Below midpoint.x the first piece runs from (0, 0) to the
// midpoint through a1 and b1; from there the second runs to (1, 1) through a2 and b2. Each piece
// is evaluated in its own box and scaled back.
class ThreePointCubic final : public Curve {
public:
    constexpr ThreePointCubic(CurvePoint a1, CurvePoint b1, CurvePoint midpoint, CurvePoint a2,
                              CurvePoint b2)
        : m_a1(a1)
        , m_b1(b1)
        , m_midpoint(midpoint)
        , m_a2(a2)
        , m_b2(b2)
    {}

protected:
    double transformInternal(double t) const override;

private:
    CurvePoint m_a1, m_b1, m_midpoint, m_a2, m_b2;
};

// A ball dropped and bouncing to rest: bounceOut ends with the bounces, bounceIn starts with
// them, bounceInOut bounces at both ends.
class BounceInCurve final : public Curve {
protected:
    double transformInternal(double t) const override;
};

class BounceOutCurve final : public Curve {
protected:
    double transformInternal(double t) const override;
};

class BounceInOutCurve final : public Curve {
protected:
    double transformInternal(double t) const override;
};

// An oscillation that grows (in) or decays (out) exponentially, with `period` the length of one
// swing in units of t.
class ElasticInCurve final : public Curve {
public:
    constexpr explicit ElasticInCurve(double period = 0.4)
        : m_period(period)
    {}

protected:
    double transformInternal(double t) const override;

private:
    double m_period;
};

class ElasticOutCurve final : public Curve {
public:
    constexpr explicit ElasticOutCurve(double period = 0.4)
        : m_period(period)
    {}

protected:
    double transformInternal(double t) const override;

private:
    double m_period;
};

class ElasticInOutCurve final : public Curve {
public:
    constexpr explicit ElasticInOutCurve(double period = 0.4)
        : m_period(period)
    {}

protected:
    double transformInternal(double t) const override;

private:
    double m_period;
};

// The standard named curves.
namespace Curves {
extern const LinearCurve linear;
extern const DecelerateCurve decelerate;
extern const Cubic fastLinearToSlowEaseIn;
extern const ThreePointCubic fastEaseInToSlowEaseOut;
extern const Cubic ease;
extern const Cubic easeIn;
extern const Cubic easeInToLinear;
extern const Cubic easeInSine;
extern const Cubic easeInQuad;
extern const Cubic easeInCubic;
extern const Cubic easeInQuart;
extern const Cubic easeInQuint;
extern const Cubic easeInExpo;
extern const Cubic easeInCirc;
extern const Cubic easeInBack;
extern const Cubic easeOut;
extern const Cubic linearToEaseOut;
extern const Cubic easeOutSine;
extern const Cubic easeOutQuad;
extern const Cubic easeOutCubic;
extern const Cubic easeOutQuart;
extern const Cubic easeOutQuint;
extern const Cubic easeOutExpo;
extern const Cubic easeOutCirc;
extern const Cubic easeOutBack;
extern const Cubic easeInOut;
extern const Cubic easeInOutSine;
extern const Cubic easeInOutQuad;
extern const Cubic easeInOutCubic;
extern const ThreePointCubic easeInOutCubicEmphasized;
extern const Cubic easeInOutQuart;
extern const Cubic easeInOutQuint;
extern const Cubic easeInOutExpo;
extern const Cubic easeInOutCirc;
extern const Cubic easeInOutBack;
extern const Cubic fastOutSlowIn;
extern const Cubic slowMiddle;
extern const BounceInCurve bounceIn;
extern const BounceOutCurve bounceOut;
extern const BounceInOutCurve bounceInOut;
extern const ElasticInCurve elasticIn;
extern const ElasticOutCurve elasticOut;
extern const ElasticInOutCurve elasticInOut;
} // namespace Curves

struct NamedCurve {
    std::string_view name;
    const Curve* curve;
};

// Every constant of `Curves` with its name, in declaration order: the table markup names are
// looked up in.
[[nodiscard]] std::span<const NamedCurve> namedCurves();

} // namespace tk
