#pragma once

// The geometry helpers of paint surfaces: points read from parameters, a series of values
// spread over the unit box, and the "points" attribute text. Every number is written in the
// SVG number format (WebNumber::svg).
//
// Pure functions; used on the compiling engine's thread (they read parameters' current values).

#include "base/value.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorl {

class QuorlElement;

struct SvgPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const SvgPoint&, const SvgPoint&) = default;
};

// The size of a shape's coordinate space; 1 by 1 unless the element declares a `viewBox`.
struct SvgCoordSpace {
    double width = 1;
    double height = 1;

    // The first point of the element's `viewBox` (read now); a coordinate that is not greater
    // than 0 counts as 1.
    [[nodiscard]] static SvgCoordSpace of(const QuorlElement& element);
    // "0 0 " + width + " " + height.
    [[nodiscard]] QString viewBox() const;
};

// The numbers of a list, in order (other items skipped); empty for anything but a list.
[[nodiscard]] std::vector<double> numListOfParam(const Value& value);

// A list of pairs ([[x, y], ...], items that are not lists of two numbers skipped), or a flat list
// of numbers taken two by two (an odd last number dropped); empty for anything but a list.
[[nodiscard]] std::vector<SvgPoint> pointListOfParam(const Value& value);

// The points of `points`; else the numbers of `values` spread over the unit box, the largest at
// the top (fewer than two values give none).
[[nodiscard]] std::vector<SvgPoint> resolvePointsParam(const QuorlElement& element);

// The values as points of the unit box: value i of n at x = i / (n - 1), y = 1 - (value - min) /
// span. Fewer than two values give none.
[[nodiscard]] std::vector<SvgPoint> seriesPoints(const std::vector<double>& values);

// "x,y x,y ..." with the points scaled to the space.
[[nodiscard]] QString svgPointsAttr(const std::vector<SvgPoint>& points,
                                    const SvgCoordSpace& space);

// The raw parameter when it follows variables (a variable, or an expression that is reactive);
// none otherwise. Every part of a paint tree that the page script keeps up to date asks this.
[[nodiscard]] std::optional<Value> paintReactiveRaw(const QuorlElement& element,
                                                    const QString& name);

// WebNumber::svg of a double; for a value, its number (0 when it is none).
[[nodiscard]] QString svgNum(double value);
[[nodiscard]] QString svgNum(const Value& value);

} // namespace quorl
