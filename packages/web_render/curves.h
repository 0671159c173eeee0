#pragma once

// Animation curves of the markup on the web: the value of a named curve at a time (for keyframe
// samples), its CSS timing function, and the duration, delay and transition texts of animated
// elements.

#include "base/value.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quorl {

class QuorlElement;

class WebCurves {
public:
    // The value at t (0 to 1) of a named curve; "linear" gives t; a name outside the table gives
    // the easeOut curve.
    [[nodiscard]] static double curveValue(const QString& name, double t);
    // The CSS timing function of a curve name ("ease" for curves CSS cannot write and for names
    // outside the table).
    [[nodiscard]] static QString easing(const Value& value);
    // A duration's whole milliseconds (truncated), a number rounded half away from zero; none for
    // anything else, texts included, and for values that have no whole number.
    [[nodiscard]] static std::optional<std::int64_t> durationMsOf(const Value& value);
    // The element's read "duration" in milliseconds, 300 when absent.
    [[nodiscard]] static std::int64_t durationMs(const QuorlElement& element);
    // property + " " + duration + "ms " + easing of "curve", and " " + delay + "ms" when the delay
    // is at least 1 ms.
    [[nodiscard]] static QString transition(const QuorlElement& element, const QString& property);
    // The value of the cubic-bezier curve from (0, 0) to (1, 1) with the two control points.
    [[nodiscard]] static double bezier(double x1, double y1, double x2, double y2, double t);
};

} // namespace quorl
