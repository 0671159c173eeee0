#pragma once

// Tweens map an animation's value (0..1, perhaps curved) to a value of another type between a
// begin and an end: Tween<Color>{from, to}.evaluate(controller). The in-between comes from the
// lerp() of the type (lerp.h), so every animated value type works with the one template.
//
//   Tween<T>          lerp(begin, end, t); exactly begin at 0 and end at 1
//   ConstantTween<T>  always the same value
//   IntTween          whole numbers, rounded
//   CurveTween        t through a curve (to chain a curve in front of a tween)
//
// Immutable values; any thread.

#include "toolkit/animation/animation.h"
#include "toolkit/animation/lerp.h"

#include <cmath>

namespace tk {

template <class T> struct Tween {
    T begin{};
    T end{};

    T transform(double t) const
    {
        if (t == 0.0)
            return begin;
        if (t == 1.0)
            return end;
        return lerp(begin, end, t);
    }
    T evaluate(const Animation& animation) const { return transform(animation.value()); }
};

template <class T> struct ConstantTween {
    T value{};
    T transform(double) const { return value; }
    T evaluate(const Animation&) const { return value; }
};

struct IntTween {
    int begin = 0;
    int end = 0;
    int transform(double t) const { return int(std::lround(begin + (end - begin) * t)); }
    int evaluate(const Animation& animation) const { return transform(animation.value()); }
};

struct CurveTween {
    CurvePtr curve;
    double transform(double t) const
    {
        if (t == 0.0 || t == 1.0)
            return t;
        return applyCurve(curve, t);
    }
    double evaluate(const Animation& animation) const { return transform(animation.value()); }
};

} // namespace tk
