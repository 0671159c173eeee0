#pragma once

// Curves made from other curves: Interval holds still before `begin`, runs `curve` between
// `begin` and `end`, and holds at 1 after `end` (a start delay folded into a run is an interval
// from delay / total to 1). Threshold jumps from 0 to 1 at its point.
//
// Immutable; any thread.

#include "toolkit/animation/animation.h"
#include "toolkit/animation/curves.h"

namespace tk {

class Interval final : public Curve {
public:
    Interval(double begin, double end, CurvePtr curve = {})
        : m_begin(begin)
        , m_end(end)
        , m_curve(std::move(curve))
    {}

protected:
    double transformInternal(double t) const override;

private:
    double m_begin, m_end;
    CurvePtr m_curve;
};

class Threshold final : public Curve {
public:
    explicit Threshold(double threshold)
        : m_threshold(threshold)
    {}

protected:
    double transformInternal(double t) const override { return t < m_threshold ? 0.0 : 1.0; }

private:
    double m_threshold;
};

// A shared handle on one of the static named curves (it owns nothing).
[[nodiscard]] inline CurvePtr curveRef(const Curve& curve)
{
    return CurvePtr(CurvePtr(), &curve);
}

} // namespace tk
